/*
 * Makes new images from pixels or controls, and tests, masks and saves existing ones. read_pixels
 * copies an image into a vector of 32-bit pixels with alpha in the top byte, the effects compute
 * on such vectors, and write_pixels stores the result in a fresh image from new_image, so their
 * sources stay unchanged. apply_alpha_mask differs: it changes its destination in place.
 * make_outline takes its brush from make_radial_gradient, and the control images are drawn through
 * a Graphics instead of a vector.
 */
#include "game_framework/render/ImageUtils.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/imagelib/ImageLib.h"
#include "quobel/gui/Control.h"
#include "quobel/xml/Document.h"
#include "vanto/util/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace vanto::quobel_game {

namespace {

using Pixels = std::vector<std::uint32_t>;

constexpr std::uint32_t alpha_of(std::uint32_t p)
{
    return p >> 24;
}

constexpr std::uint32_t pack(int a, int r, int g, int b)
{
    // The masks keep a value outside 0 to 255 from spilling into the neighbouring channels, but
    // they wrap it instead of limiting it; callers that add to channels use clamp_byte first.
    return (static_cast<std::uint32_t>(a & 0xFF) << 24) | (static_cast<std::uint32_t>(r & 0xFF) << 16) |
           (static_cast<std::uint32_t>(g & 0xFF) << 8) | static_cast<std::uint32_t>(b & 0xFF);
}

int clamp_byte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The image's pixels, row after row; transparent where nothing can be read.
Pixels read_pixels(Kivo::Image& image)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    if (w <= 0 || h <= 0)
        return {};
    Pixels out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    Kivo::Image::Lock lock(&image, Kivo::Rect(0, 0, w, h), Kivo::Image::Lock::ReadOnly);
    if (!lock.pixels)
        return out;
    // Copied row by row because the lock's pitch, a distance in bytes, may differ from the width
    // times 4. The vector itself has no gaps between rows.
    for (int y = 0; y < h; ++y)
        std::memcpy(&out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)],
                    reinterpret_cast<const std::uint8_t*>(lock.pixels) + static_cast<std::ptrdiff_t>(y) * lock.pitch,
                    static_cast<std::size_t>(w) * 4);
    return out;
}

void write_pixels(Kivo::Image& image, const Pixels& pixels)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // A vector smaller than the image would be read past its end, so nothing is written then. This
    // also covers the empty vector read_pixels returns for an image without area.
    if (w <= 0 || h <= 0 || pixels.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
        return;
    Kivo::Image::Lock lock(&image, Kivo::Rect(0, 0, w, h), Kivo::Image::Lock::ReadWrite);
    if (!lock.pixels)
        return;
    for (int y = 0; y < h; ++y)
        std::memcpy(reinterpret_cast<std::uint8_t*>(lock.pixels) + static_cast<std::ptrdiff_t>(y) * lock.pitch,
                    &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)],
                    static_cast<std::size_t>(w) * 4);
}

std::shared_ptr<Kivo::MemoryImage> new_image(int width, int height)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    // A negative size becomes 0, so callers can pass on a source's size unchecked.
    image->Create(std::max(width, 0), std::max(height, 0));
    image->Clear();
    return image;
}

// Rounds halves away from zero.
int nearest(float v)
{
    return static_cast<int>(std::lround(v));
}

std::shared_ptr<Kivo::MemoryImage> draw_control(vanto::quobel::Control& control, bool framed)
{
    const math::Dimensions2<int> size = control.dimensions();
    auto image = new_image(size.width, size.height);
    Kivo::Graphics g(image.get());
    // The begin_draw and end_draw pair must enclose the control's drawing; it is the one
    // difference between the two public functions that end here.
    if (framed)
        g.begin_draw();
    control.draw_to(g, 0, 0);
    if (framed)
        g.end_draw();
    return image;
}

} // namespace

std::shared_ptr<Kivo::MemoryImage> make_grayscale(Kivo::Image& source, float amount)
{
    // The work is done on a copy. For a source without area the loop has nothing to do,
    // write_pixels returns early and the caller still gets an image, never null.
    Pixels p = read_pixels(source);
    auto out = new_image(source.GetWidth(), source.GetHeight());
    for (std::uint32_t& px : p) {
        const int a = static_cast<int>(px >> 24);
        int r = static_cast<int>((px >> 16) & 0xFF);
        int g = static_cast<int>((px >> 8) & 0xFF);
        int b = static_cast<int>(px & 0xFF);
        // The plain mean of the three channels, rounded: 10, 20 and 40 add up to 70 and give 23.
        const int grey = static_cast<int>(static_cast<float>(r + g + b) / 3.0f + 0.5f);
        if (amount == 1.0f) {
            r = g = b = grey;
        } else {
            // Moves the channel by a share of its distance to the grey. With a grey of 23 and an
            // amount of 0.5, red 10 moves by 6.5, rounded to 7, and becomes 17. Amounts below 0 or
            // above 1 can leave the byte range, hence the clamp before packing.
            r = clamp_byte(r + nearest(static_cast<float>(grey - r) * amount));
            g = clamp_byte(g + nearest(static_cast<float>(grey - g) * amount));
            b = clamp_byte(b + nearest(static_cast<float>(grey - b) * amount));
        }
        px = pack(a, r, g, b);
    }
    write_pixels(*out, p);
    return out;
}

std::shared_ptr<Kivo::MemoryImage> shift_channels(Kivo::Image& source, int da, int dr, int dg, int db)
{
    Pixels p = read_pixels(source);
    auto out = new_image(source.GetWidth(), source.GetHeight());
    // Deltas beyond a byte's range saturate every channel alike; clamping
    // them first keeps the sums inside int.
    da = std::clamp(da, -256, 256);
    dr = std::clamp(dr, -256, 256);
    dg = std::clamp(dg, -256, 256);
    db = std::clamp(db, -256, 256);
    for (std::uint32_t& px : p) {
        // Channels stop at the ends of their range instead of wrapping: 250 shifted by 10 gives
        // 255, and 5 shifted by -20 gives 0.
        px = pack(clamp_byte(static_cast<int>(px >> 24) + da), clamp_byte(static_cast<int>((px >> 16) & 0xFF) + dr),
                  clamp_byte(static_cast<int>((px >> 8) & 0xFF) + dg), clamp_byte(static_cast<int>(px & 0xFF) + db));
    }
    write_pixels(*out, p);
    return out;
}

namespace {

// a x m / 255 is never exactly half way, so the integer rounding gives the
// nearest alpha.
void scale_alpha_row(std::uint32_t* d, const std::uint32_t* m, int w)
{
    for (int x = 0; x < w; ++x) {
        const std::uint32_t a = d[x] >> 24;
        const std::uint32_t factor = m[x] >> 24;
        // Replaces the alpha and keeps the colour bits. Alphas of 128 and 128 give (16384 + 127) /
        // 255, which is 64. Both alphas were read before this write, so the two rows may be the
        // same memory.
        d[x] = (d[x] & 0x00FFFFFFu) | (((a * factor + 127u) / 255u) << 24);
    }
}

} // namespace

void apply_alpha_mask(Kivo::Image& destination, Kivo::Image& mask)
{
    const int w = destination.GetWidth();
    const int h = destination.GetHeight();
    // Images of different sizes are left alone; the loops below use one width and height for both.
    if (w != mask.GetWidth() || h != mask.GetHeight() || w <= 0 || h <= 0)
        return;
    // In place: the drawing control cuts its trail with it at every cursor
    // move.  A plain memory image is changed in its own pixels and takes
    // the change into account when it is next drawn.
    auto* direct = dynamic_cast<Kivo::MemoryImage*>(&destination);
    auto* direct_mask = dynamic_cast<Kivo::MemoryImage*>(&mask);
    // The short way needs both images to be memory images with no parent and with bits present;
    // anything else goes through the locks below.
    if (direct != nullptr && direct_mask != nullptr && direct->parent == nullptr && direct_mask->parent == nullptr &&
        direct->GetBits() != nullptr && direct_mask->GetBits() != nullptr) {
        // One call handles the whole image as a single long row, since the bits are taken as w * h
        // pixels without gaps.
        scale_alpha_row(direct->GetBits(), direct_mask->GetBits(), w * h);
        direct->BitsChanged();
        return;
    }
    // An image used as its own mask is locked once, and its lock serves as the source too. Its
    // alphas are then multiplied by themselves, so 128 becomes 64.
    const bool same = &destination == &mask;
    Kivo::Image::Lock to(&destination, Kivo::Rect(0, 0, w, h), Kivo::Image::Lock::ReadWrite);
    std::unique_ptr<Kivo::Image::Lock> from;
    if (!same)
        from = std::make_unique<Kivo::Image::Lock>(&mask, Kivo::Rect(0, 0, w, h), Kivo::Image::Lock::ReadOnly);
    const Kivo::Image::Lock& source = same ? to : *from;
    if (!to.pixels || !source.pixels)
        return;
    // Destination and mask step by their own pitch, which need not be equal.
    for (int y = 0; y < h; ++y)
        scale_alpha_row(reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(to.pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * to.pitch),
                        reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(source.pixels) +
                                                               static_cast<std::ptrdiff_t>(y) * source.pitch),
                        w);
}

bool images_overlap(Kivo::Image& a, const math::Point2<int>& position_a, Kivo::Image& b,
                    const math::Point2<int>& position_b, std::uint8_t threshold)
{
    // In 64 bits, so that far-off positions cannot overflow.
    const std::int64_t left = std::max<std::int64_t>(position_a.x, position_b.x);
    const std::int64_t top = std::max<std::int64_t>(position_a.y, position_b.y);
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t{position_a.x} + a.GetWidth(), std::int64_t{position_b.x} + b.GetWidth());
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{position_a.y} + a.GetHeight(),
                                                       std::int64_t{position_b.y} + b.GetHeight());
    // Also ends the call when either image has no area. That matters because read_pixels gives an
    // empty vector then, and the loops below index without a check.
    if (left >= right || top >= bottom)
        return false;
    const Pixels pa = read_pixels(a);
    const Pixels pb = read_pixels(b);
    const std::int64_t wa = a.GetWidth();
    const std::int64_t wb = b.GetWidth();
    for (std::int64_t y = top; y < bottom; ++y) {
        for (std::int64_t x = left; x < right; ++x) {
            // Converts the shared point into a place in the image: with the image at (10, 5) and 8
            // wide, the point (12, 6) is row 1, column 2, index 10.
            const std::uint32_t ca = pa[static_cast<std::size_t>((y - position_a.y) * wa + (x - position_a.x))];
            const std::uint32_t cb = pb[static_cast<std::size_t>((y - position_b.y) * wb + (x - position_b.x))];
            // A threshold of 0 accepts fully transparent pixels too, so touching rectangles must
            // share at least one pixel and nothing more.
            if (alpha_of(ca) >= threshold && alpha_of(cb) >= threshold)
                return true;
        }
    }
    return false;
}

std::shared_ptr<Kivo::MemoryImage> create_control_image(vanto::quobel::Control& control)
{
    return draw_control(control, false);
}

std::shared_ptr<Kivo::MemoryImage> create_control_render_image(vanto::quobel::Control& control)
{
    return draw_control(control, true);
}

std::shared_ptr<Kivo::MemoryImage> make_radial_gradient(const Kivo::Color& color, int radius)
{
    // Half the largest side, so that the doubled radius still fits an image.
    radius = std::clamp(radius, 0, Kivo::ImageLib::kMaxImageSide / 2);
    const int side = 2 * radius;
    auto image = new_image(side, side);
    if (radius == 0)
        return image;
    Pixels p(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    const float r = static_cast<float>(radius);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float dx = static_cast<float>(x - radius);
            const float dy = static_cast<float>(y - radius);
            // Falls off linearly from the pixel at (radius, radius). With a radius of 4 that pixel
            // gets 255, its direct neighbour 0.75 and so 191, and a pixel 4 away nothing. Row 0
            // and column 0 therefore stay transparent. The colour's own alpha is not used.
            const float t = 1.0f - std::sqrt(dx * dx + dy * dy) / r;
            if (t > 0.0f && t <= 1.0f)
                p[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)] =
                    pack(static_cast<int>(t * 255.0f + 0.5f), color.red, color.green, color.blue);
        }
    }
    write_pixels(*image, p);
    return image;
}

// Finds the edge pixels of the solid area, those at or above the threshold, and stamps a soft
// round brush on them, limited to the side the type allows. Outer and both enlarge the result by
// the radius on all sides, and offset then tells where to place it relative to the source. For
// other types offset is not written, so the caller must give it a starting value.
std::shared_ptr<Kivo::MemoryImage> make_outline(Kivo::Image& source, const Kivo::Color& color, int type,
                                                std::uint8_t threshold, int radius, bool copy_soft_edges,
                                                math::Point2<int>* offset)
{
    radius = std::clamp(radius, 0, Kivo::ImageLib::kMaxImageSide / 2);
    const int margin = (type == OutlineOuter || type == OutlineBoth) ? radius : 0;
    if (offset && (type == OutlineOuter || type == OutlineBoth))
        *offset = {-margin, -margin};
    const int w = source.GetWidth();
    const int h = source.GetHeight();
    const int rw = std::max(w, 0) + 2 * margin;
    const int rh = std::max(h, 0) + 2 * margin;
    auto result = new_image(rw, rh);
    if (radius == 0 || w <= 0 || h <= 0)
        return result;
    Pixels out(static_cast<std::size_t>(rw) * static_cast<std::size_t>(rh), 0);
    // With a threshold of 0 every pixel counts as solid, so no edge is looked for: the whole
    // result, margin included, gets the colour with its own alpha, whatever the type.
    if (threshold == 0) {
        std::fill(out.begin(), out.end(), pack(color.alpha, color.red, color.green, color.blue));
        write_pixels(*result, out);
        return result;
    }
    const Pixels src = read_pixels(source);
    const auto at = [w](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x); };
    // Takes source coordinates, which may be negative down to -margin: with a margin of 3, the
    // source's (0, 0) lies at (3, 3) in the result.
    const auto out_at = [rw, margin](int x, int y) {
        return static_cast<std::size_t>(y + margin) * static_cast<std::size_t>(rw) + static_cast<std::size_t>(x + margin);
    };
    const auto solid = [&](int x, int y) { return alpha_of(src[at(x, y)]) >= threshold; };

    // Edge marks: the first and the last pixel of every run at or above the
    // threshold, along the rows and along the columns.
    std::vector<std::uint8_t> marked(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const std::uint32_t soft_colour = pack(0, color.red, color.green, color.blue);
    for (int y = 0; y < h; ++y) {
        bool in_run = false;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = alpha_of(src[at(x, y)]);
            if (a >= threshold) {
                if (!in_run)
                    marked[at(x, y)] = 1;
                in_run = true;
            } else {
                // The run ended one pixel earlier. For alphas 0, 200, 200, 200, 0 and a threshold
                // of 128, the marks fall on x = 1 and x = 3.
                if (in_run)
                    marked[at(x - 1, y)] = 1;
                in_run = false;
                // Pixels below the threshold but not empty keep their alpha in the outline's
                // colour. They are written before the brush, which replaces them only where it is
                // stronger.
                if (copy_soft_edges && a > 0)
                    out[out_at(x, y)] = soft_colour | (a << 24);
            }
        }
        // A run that reaches the border has no pixel after it to close it.
        if (in_run)
            marked[at(w - 1, y)] = 1;
    }
    // The rows alone miss level edges: in a solid 5 x 5 block they mark just the left and right
    // columns. This pass adds the top and bottom rows, 16 marks in all.
    for (int x = 0; x < w; ++x) {
        bool in_run = false;
        for (int y = 0; y < h; ++y) {
            if (solid(x, y)) {
                if (!in_run)
                    marked[at(x, y)] = 1;
                in_run = true;
            } else {
                if (in_run)
                    marked[at(x, y - 1)] = 1;
                in_run = false;
            }
        }
        if (in_run)
            marked[at(x, h - 1)] = 1;
    }

    // The brush's alphas, once.
    const int side = 2 * radius;
    std::vector<std::uint8_t> brush(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    {
        auto gradient = make_radial_gradient(color, radius);
        const Pixels g = read_pixels(*gradient);
        for (std::size_t i = 0; i < brush.size() && i < g.size(); ++i)
            brush[i] = static_cast<std::uint8_t>(alpha_of(g[i]));
    }
    const std::uint32_t brush_colour = pack(0, color.red, color.green, color.blue);
    const auto allowed = [&](int sx, int sy) {
        // Must come before solid, which indexes the source without a check. Points in the margin
        // count as not solid, so an outer outline may cover them.
        const bool inside = sx >= 0 && sy >= 0 && sx < w && sy < h;
        switch (type) {
        case OutlineInner:
            return inside && solid(sx, sy);
        case OutlineOuter:
            return !inside || !solid(sx, sy);
        case OutlineBoth:
            return true;
        default:
            return false;
        }
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!marked[at(x, y)])
                continue;
            for (int k = 0; k < side; ++k) {
                // The brush's strongest pixel, at k = n = radius, lands on the marked pixel
                // itself.
                const int sy = y + k - radius;
                // Clips the brush to the result; without a margin that is the source's own area.
                if (sy + margin < 0 || sy + margin >= rh)
                    continue;
                for (int n = 0; n < side; ++n) {
                    const int sx = x + n - radius;
                    if (sx + margin < 0 || sx + margin >= rw)
                        continue;
                    const std::uint32_t a = brush[static_cast<std::size_t>(k) * static_cast<std::size_t>(side) +
                                                  static_cast<std::size_t>(n)];
                    std::uint32_t& dest = out[out_at(sx, sy)];
                    // The strongest alpha wins and nothing adds up, so overlapping stamps do not
                    // darken and their order does not matter: 127 over 191 leaves 191.
                    if (a > alpha_of(dest) && allowed(sx, sy))
                        dest = brush_colour | (a << 24);
                }
            }
        }
    }
    write_pixels(*result, out);
    return result;
}

bool save_png(const std::string& path, Kivo::Image& image)
{
    create_directories(path);
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    if (w <= 0 || h <= 0)
        return false;
    // An image whose pixels cannot be locked comes back transparent here and is saved that way.
    const Pixels p = read_pixels(image);
    auto* bits = new std::uint32_t[p.size()];
    std::memcpy(bits, p.data(), p.size() * 4);
    const Kivo::ImageLib::Image file_image(w, h, bits);
    std::vector<std::uint8_t> bytes;
    // The PNG is encoded in memory first, so a failed encoding leaves a file already at the path
    // untouched.
    if (!Kivo::ImageLib::EncodePNGImage(&file_image, bytes))
        return false;
    // Through a new temporary file renamed into place: a link standing under
    // either name is never written through.
    return quobel::xml::write_file_replacing(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace vanto::quobel_game
