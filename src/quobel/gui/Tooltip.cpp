/*
 * Draws a frame around a content control and works out the size and place of the whole. The image
 * is cut into eight border parts and a centre ahead of time, and on_draw only composes these, so a
 * new image or mirror state needs a new cut. Mirroring swaps paddings and borders, cuts again from
 * a flipped copy of the frame and then lays out the content anew. impl_ holds this class's own
 * state, while impl() gives the underlying widget with its manager.
 */
#include "quobel/gui/Tooltip.h"

#include "framework/display/MemoryImage.h"
#include "framework/display/SharedImageRef.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "quobel/gui/Skin.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vanto::quobel {

namespace {

// The order gives the indices into Impl::parts; part_count is the array's size and has to stay
// last.
enum Part { left_edge, top_edge, right_edge, bottom_edge, top_left, top_right, bottom_left, bottom_right, part_count };

// A rectangle of the frame image as a memory image of its own; null when the
// rectangle is empty (a frame smaller than its borders).
std::unique_ptr<Kivo::MemoryImage> cut(Kivo::Image& source, const Kivo::Rect& rect)
{
    if (rect.width <= 0 || rect.height <= 0)
        return nullptr;
    auto part = std::make_unique<Kivo::MemoryImage>();
    part->Create(rect.width, rect.height);
    part->Clear();
    Kivo::Graphics g(part.get());
    g.DrawImage(&source, 0, 0, rect);
    return part;
}

// Flips the image's pixels in place.
void flip(Kivo::MemoryImage& image, bool horizontal, bool vertical)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    uint32_t* bits = image.GetBits();
    if (!bits)
        return;
    if (horizontal)
        for (int y = 0; y < h; ++y)
            std::reverse(bits + y * w, bits + (y + 1) * w);
    // Only half of the rows are visited, as a full pass would swap them back. With a height of 5,
    // rows 0 and 4 and rows 1 and 3 change places and row 2 stays.
    if (vertical)
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(bits + y * w, bits + (y + 1) * w, bits + (h - 1 - y) * w);
    image.BitsChanged();
}

} // namespace

struct Tooltip::Impl {
    int border_left = 0, border_top = 0, border_right = 0, border_bottom = 0;
    int padding_left = 0, padding_top = 0, padding_right = 0, padding_bottom = 0;
    Kivo::Image* frame = nullptr;
    Kivo::SharedImageRef frame_ref; // keeps the skin's frame image loaded
    std::array<std::unique_ptr<Kivo::MemoryImage>, part_count> parts;
    std::unique_ptr<Kivo::MemoryImage> centre;
    std::shared_ptr<Control> content;
    std::string skin_path;
    bool mirrored_horizontally = false;
    bool mirrored_vertically = false;

    void cut_parts(Kivo::Image& source)
    {
        const int W = source.GetWidth();
        const int H = source.GetHeight();
        const int L = border_left, T = border_top, R = border_right, B = border_bottom;
        // The edges leave out the corners. A 30 by 20 frame with borders left 4, top 5, right 6
        // and bottom 7 gives a left edge of 4 by 8 at (0, 5) and a centre of 20 by 8 at (4, 5).
        parts[left_edge] = cut(source, {0, T, L, H - T - B});
        parts[top_edge] = cut(source, {L, 0, W - L - R, T});
        parts[right_edge] = cut(source, {W - R, T, R, H - T - B});
        parts[bottom_edge] = cut(source, {L, H - B, W - L - R, B});
        centre = cut(source, {L, T, W - L - R, H - T - B});
        parts[top_left] = cut(source, {0, 0, L, T});
        parts[top_right] = cut(source, {W - R, 0, R, T});
        parts[bottom_left] = cut(source, {0, H - B, L, B});
        parts[bottom_right] = cut(source, {W - R, H - B, R, B});
    }

    // Swaps the two sides, turns the flag and cuts the parts again.
    void mirror(int& padding_a, int& padding_b, int& border_a, int& border_b, bool& flag)
    {
        std::swap(padding_a, padding_b);
        // The borders are swapped before the cut because cut_parts measures the flipped image with
        // them: what was the right border now lies on the left.
        std::swap(border_a, border_b);
        flag = !flag;
        cut_mirrored();
    }

    // The parts cut from a copy of the frame in the current mirror state.
    void cut_mirrored()
    {
        if (!frame)
            return;
        // Starts from the unflipped frame each time and applies both flags, so mirroring twice
        // along one axis gives the first picture again and the two axes combine.
        Kivo::MemoryImage copy;
        copy.Create(frame->GetWidth(), frame->GetHeight());
        copy.Clear();
        {
            Kivo::Graphics g(&copy);
            g.DrawImage(frame, 0, 0);
        }
        flip(copy, mirrored_horizontally, mirrored_vertically);
        cut_parts(copy);
    }
};

Tooltip::Tooltip(const std::string& skin_path) : impl_(std::make_unique<Impl>())
{
    Impl& d = *impl_;
    d.skin_path = skin_path;
    if (Skin* skin = Skin::common_instance()) {
        const std::string border = skin_path + "/border";
        const std::string padding = skin_path + "/padding";
        d.border_left = skin->int_value(border, "left", 0);
        d.border_top = skin->int_value(border, "top", 0);
        d.border_right = skin->int_value(border, "right", 0);
        d.border_bottom = skin->int_value(border, "bottom", 0);
        // A padding missing from the skin falls back to the border, which puts the content right
        // inside the frame.
        d.padding_left = skin->int_value(padding, "left", d.border_left);
        d.padding_top = skin->int_value(padding, "top", d.border_top);
        d.padding_right = skin->int_value(padding, "right", d.border_right);
        d.padding_bottom = skin->int_value(padding, "bottom", d.border_bottom);
        d.frame_ref = skin->find_image(skin_path);
        d.frame = d.frame_ref.GetImage();
        if (d.frame)
            d.cut_parts(*d.frame);
    }
    impl()->mTranslucent = true; // what lies beneath is redrawn with it
}

Tooltip::Tooltip(const std::string& skin_path, std::shared_ptr<Control> content) : Tooltip(skin_path)
{
    set_content(std::move(content));
}

Tooltip::~Tooltip()
{
    if (is_shown())
        impl()->mWidgetManager->RemovePopup();
}

void Tooltip::on_hidden() {}

void Tooltip::set_content(std::shared_ptr<Control> content)
{
    // add_child comes before the move, which leaves content empty. layout comes last because it
    // measures the stored content.
    add_child(content.get());
    impl_->content = std::move(content);
    layout();
}

const std::shared_ptr<Control>& Tooltip::content() const { return impl_->content; }

void Tooltip::set_background(Kivo::Image* image)
{
    impl_->frame = image;
    // Lets go of the skin's image. The new one is held by plain pointer only, and the caller has
    // to keep it alive while a mirror call can still read it.
    impl_->frame_ref = Kivo::SharedImageRef();
    if (image)
        impl_->cut_parts(*image);
}

void Tooltip::layout()
{
    const Impl& d = *impl_;
    if (!d.content)
        return;
    d.content->set_position({d.padding_left, d.padding_top});
    const math::Dimensions2<int> inner = d.content->dimensions();
    // The larger sum wins, so the size covers at least both borders. With paddings of 10 and 12,
    // borders of 4 and 6 and content 100 wide, the width is max(122, 10) = 122.
    set_dimensions({std::max(d.padding_left + d.padding_right + inner.width, d.border_left + d.border_right),
                    std::max(d.padding_top + d.padding_bottom + inner.height, d.border_top + d.border_bottom)});
}

void Tooltip::mirror_horizontal()
{
    Impl& d = *impl_;
    d.mirror(d.padding_left, d.padding_right, d.border_left, d.border_right, d.mirrored_horizontally);
    layout();
}

void Tooltip::mirror_vertical()
{
    Impl& d = *impl_;
    d.mirror(d.padding_top, d.padding_bottom, d.border_top, d.border_bottom, d.mirrored_vertically);
    layout();
}

bool Tooltip::mirrored_horizontally() const { return impl_->mirrored_horizontally; }
bool Tooltip::mirrored_vertically() const { return impl_->mirrored_vertically; }
int Tooltip::border_left() const { return impl_->border_left; }
int Tooltip::border_top() const { return impl_->border_top; }
int Tooltip::border_right() const { return impl_->border_right; }
int Tooltip::border_bottom() const { return impl_->border_bottom; }
int Tooltip::padding_left() const { return impl_->padding_left; }
int Tooltip::padding_top() const { return impl_->padding_top; }
int Tooltip::padding_right() const { return impl_->padding_right; }
int Tooltip::padding_bottom() const { return impl_->padding_bottom; }

bool Tooltip::is_shown() const
{
    const Kivo::WidgetManager* manager = impl()->mWidgetManager;
    return manager && manager->mPopupWidget == impl();
}

void Tooltip::place_at_anchor(const std::shared_ptr<Tooltip>& tooltip, const math::Point2<int>& anchor, int gap)
{
    if (!tooltip)
        return;
    const math::Dimensions2<int> size = tooltip->dimensions();
    const bool h = tooltip->mirrored_horizontally();
    const bool v = tooltip->mirrored_vertically();
    // Unmirrored, the anchor lies on the bottom edge, gap pixels in from the right; mirroring
    // moves it to the top edge or measures from the left. A tooltip of 100 by 40 with gap 10 and
    // anchor (200, 150) goes to (110, 110), and mirrored both ways to (190, 150).
    const math::Point2<int> corner(h ? gap : size.width - gap, v ? 0 : size.height);
    tooltip->set_position(anchor - corner);
}

void Tooltip::on_draw(Kivo::Graphics& g)
{
    ScopeProfiler profile("Tooltip::on_draw");
    const Impl& d = *impl_;
    const math::Dimensions2<int> size = dimensions();
    const int Wt = size.width, Ht = size.height;
    const int L = d.border_left, T = d.border_top, R = d.border_right, B = d.border_bottom;
    const int cw = d.parts[top_right] ? d.parts[top_right]->GetWidth() : 0;
    const int ch = d.parts[bottom_left] ? d.parts[bottom_left]->GetHeight() : 0;

    auto corner = [&g](const std::unique_ptr<Kivo::MemoryImage>& part, int x, int y) {
        if (part)
            g.DrawImage(part.get(), x, y);
    };
    corner(d.parts[top_left], 0, 0);
    corner(d.parts[top_right], Wt - cw, 0);
    corner(d.parts[bottom_left], 0, Ht - ch);
    corner(d.parts[bottom_right], Wt - cw, Ht - ch);

    auto stretched = [&g](const std::unique_ptr<Kivo::MemoryImage>& part, int x, int y, int w, int h) {
        // A part is null when its rectangle in the frame had no area, and the width or height left
        // between the borders is zero when the tooltip is only as large as they are. Both cases
        // draw nothing.
        if (part && w > 0 && h > 0)
            g.DrawImage(part.get(), x, y, w, h);
    };
    stretched(d.parts[left_edge], 0, T, L, Ht - T - B);
    stretched(d.parts[top_edge], L, 0, Wt - L - R, T);
    stretched(d.parts[right_edge], Wt - R, T, R, Ht - T - B);
    stretched(d.parts[bottom_edge], L, Ht - B, Wt - L - R, B);
    stretched(d.centre, L, T, Wt - L - R, Ht - T - B);
}

} // namespace vanto::quobel
