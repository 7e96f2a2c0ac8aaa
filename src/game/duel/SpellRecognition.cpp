/*
 * Recognises a spell by comparing the pixels a mouse stroke paints with the pixels of spell masks.
 * normalize_spell_drawing stretches the stroke into a fixed box, create_mask_image paints it, and
 * select_spell scores the image against the learned candidates through compare_with_mask. Masks
 * come through the same painting code: spell_way_points reads the nodes, make_position_list turns
 * their links into a stroke, and way_points_mask paints it. Nothing is kept between calls, and
 * both sides need a brush of the same size for their pixels to line up.
 */
#include "game/duel/SpellRecognition.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/ways/SubjectWays.h"
#include "game_framework/NamedProperties.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/ValueText.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Channels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>

namespace vanto::quobel_game::vor_lane {

namespace {

// The bounding box in 64 bits: points may lie anywhere in the int range.
struct Box {
    // The inverted start values let the first point set all four sides. Without points they stay
    // inverted, so right - left is -4294967295, a negative width that normalize_spell_drawing
    // refuses without a separate test for an empty stroke.
    std::int64_t left = std::numeric_limits<int>::max();
    std::int64_t top = std::numeric_limits<int>::max();
    std::int64_t right = std::numeric_limits<int>::min();
    std::int64_t bottom = std::numeric_limits<int>::min();
};

Box box_of(const StrokePoints& points)
{
    Box box;
    for (const math::Point2<int>& p : points) {
        box.left = std::min<std::int64_t>(box.left, p.x);
        box.top = std::min<std::int64_t>(box.top, p.y);
        box.right = std::max<std::int64_t>(box.right, p.x);
        box.bottom = std::max<std::int64_t>(box.bottom, p.y);
    }
    return box;
}

int to_int(double value)
{
    // Halves away from zero, saturated.
    const double rounded = std::round(value);
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

// The destination a fully opaque memory brush may be copied into, pixel
// for pixel (the same result as drawing it): a plain memory image drawn
// without translation, scale or mask.
Kivo::MemoryImage* direct_target(Kivo::Graphics& g, Kivo::Image* brush)
{
    auto* target = dynamic_cast<Kivo::MemoryImage*>(g.destImage);
    auto* source = dynamic_cast<Kivo::MemoryImage*>(brush);
    if (target == nullptr || source == nullptr || target->parent != nullptr || source->parent != nullptr ||
        g.maskImage != nullptr || g.transX != 0.0f || g.transY != 0.0f || g.scaleX != 1.0f || g.scaleY != 1.0f ||
        g.drawMode != 0 || g.colorizeImages)
        return nullptr;
    const std::uint32_t* bits = source->GetBits();
    if (bits == nullptr)
        return nullptr;
    // A single brush pixel that is not fully opaque rules out the copy, which replaces target
    // pixels and cannot blend. The scan reads the whole brush, so callers run it before stamping
    // and not for each stamp.
    const std::size_t count = static_cast<std::size_t>(source->width) * static_cast<std::size_t>(source->height);
    for (std::size_t i = 0; i < count; ++i)
        if ((bits[i] >> 24) != 0xFF)
            return nullptr;
    return target->GetBits() != nullptr ? target : nullptr;
}

// x and y are the brush's top-left corner and may lie outside the target; only the overlap of
// brush, clip rectangle and target is copied. With x = -4 and an 8 pixel brush on an unclipped
// target, left is 0, right is 4, and each row is read from brush column left - x = 4. The caller
// must call BitsChanged after its last stamp.
void copy_stamp(Kivo::MemoryImage& target, const Kivo::Rect& clip, Kivo::MemoryImage& brush, int x, int y)
{
    const int left = std::max({x, clip.x, 0});
    const int top = std::max({y, clip.y, 0});
    const int right = std::min({x + brush.width, clip.x + clip.width, target.width});
    const int bottom = std::min({y + brush.height, clip.y + clip.height, target.height});
    if (left >= right || top >= bottom)
        return;
    std::uint32_t* to = target.GetBits();
    const std::uint32_t* from = brush.GetBits();
    for (int row = top; row < bottom; ++row)
        std::copy_n(from + static_cast<std::ptrdiff_t>(row - y) * brush.width + (left - x), right - left,
                    to + static_cast<std::ptrdiff_t>(row) * target.width + left);
}

// Stamps along the segment, copying the brush into `direct` when given.
void stamp_segment(const math::Point2<int>& to, Kivo::Image* image, Kivo::Graphics& g, const math::Point2<int>& from,
                   Kivo::MemoryImage* direct)
{
    const float dx = static_cast<float>(static_cast<std::int64_t>(to.x) - from.x);
    const float dy = static_cast<float>(static_cast<std::int64_t>(to.y) - from.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f))
        return;
    const int half_w = image->width / 2;
    const int half_h = image->height / 2;
    // From (0, 0) to (3, 4) the length is 5, so t runs from 0 to 4. The last share is 0.8, which
    // gives (2.4, 3.2) and a stamp at (2, 3); (3, 4) itself gets none.
    for (std::int64_t t = 0; static_cast<float>(t) < length; ++t) {
        const float share = static_cast<float>(t) / length;
        const int x = to_int(static_cast<double>(static_cast<float>(from.x) + dx * share));
        const int y = to_int(static_cast<double>(static_cast<float>(from.y) + dy * share));
        if (direct != nullptr)
            copy_stamp(*direct, g.clipRect, static_cast<Kivo::MemoryImage&>(*image), x - half_w, y - half_h);
        else
            g.DrawImage(image, x - half_w, y - half_h);
    }
}

} // namespace

std::shared_ptr<Kivo::MemoryImage> make_spell_brush()
{
    auto brush = std::make_shared<Kivo::MemoryImage>();
    brush->Create(8, 8);
    // The full alpha in every pixel is what lets direct_target choose the plain copy.
    std::fill_n(brush->GetBits(), 64, 0xFF000000u);
    brush->BitsChanged();
    return brush;
}

namespace {

// The counts over the mask's pixels, rows from the top.
struct MaskCounts {
    std::uint64_t opaque = 0;
    std::uint64_t painted_opaque = 0;
    std::uint64_t clear = 0;
    std::uint64_t painted_clear = 0;
};

// Only the first `inside` pixels of the drawing are read, so it may be null when inside is 0; the
// rest of the row counts as unpainted. m and d are 0 or 1, which replaces branches: a clear mask
// pixel under a painted one adds (0 ^ 1) & 1 = 1 to painted_clear.
void count_row(const std::uint32_t* mask, const std::uint32_t* drawing, int inside, int width, MaskCounts& counts)
{
    std::uint32_t opaque = 0;
    std::uint32_t painted_opaque = 0;
    std::uint32_t painted_clear = 0;
    for (int x = 0; x < inside; ++x) {
        const std::uint32_t m = (mask[x] >> 24) != 0 ? 1u : 0u;
        const std::uint32_t d = (drawing[x] >> 24) != 0 ? 1u : 0u;
        opaque += m;
        painted_opaque += m & d;
        painted_clear += (m ^ 1u) & d;
    }
    for (int x = inside; x < width; ++x)
        opaque += (mask[x] >> 24) != 0 ? 1u : 0u;
    counts.opaque += opaque;
    counts.painted_opaque += painted_opaque;
    counts.clear += static_cast<std::uint32_t>(width) - opaque;
    counts.painted_clear += painted_clear;
}

} // namespace

// The loop runs over the mask, so painted pixels beyond its width or height count neither way.
// With 1000 opaque and 4184 clear mask pixels, a drawing that paints 800 of the first and 523 of
// the second returns 0.8 and sets not_equal to 0.125.
float compare_with_mask(Kivo::Image& drawing, Kivo::Image& mask, float& not_equal)
{
    const int mw = mask.width;
    const int mh = mask.height;
    const int dw = drawing.width;
    const int dh = drawing.height;
    Kivo::Image::Lock mask_lock(&mask, Kivo::Rect(0, 0, mw, mh), Kivo::Image::Lock::ReadOnly);
    Kivo::Image::Lock drawing_lock(&drawing, Kivo::Rect(0, 0, dw, dh), Kivo::Image::Lock::ReadOnly);
    MaskCounts counts;
    if (mask_lock.pixels != nullptr) {
        for (int y = 0; y < mh; ++y) {
            const std::uint32_t* mask_row = mask_lock.pixels + static_cast<std::ptrdiff_t>(y) * (mask_lock.pitch / 4);
            const std::uint32_t* drawing_row =
                drawing_lock.pixels != nullptr && y < dh
                    ? drawing_lock.pixels + static_cast<std::ptrdiff_t>(y) * (drawing_lock.pitch / 4)
                    : nullptr;
            count_row(mask_row, drawing_row, drawing_row != nullptr ? std::min(mw, dw) : 0, mw, counts);
        }
    }
    // A mask that is all shape leaves the caller's value as it was.
    if (counts.clear != 0)
        not_equal = static_cast<float>(counts.painted_clear) / static_cast<float>(counts.clear);
    // The division would be 0 / 0. A mask whose lock gives no pixels also ends here, as all counts
    // are still 0.
    if (counts.opaque == 0)
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(counts.painted_opaque) / static_cast<float>(counts.opaque);
}

// Each axis has its own scale, so the stroke's proportions do not matter: a wide and a tall
// version of a shape fill the same square. For x from 100 to 228 the scale is 0.5, and x = 164
// becomes 100 + 64 * 0.5 = 132. The box keeps its top-left corner; create_mask_image moves it to
// the image's origin.
std::shared_ptr<Kivo::MemoryImage> normalize_spell_drawing(const StrokePoints& stroke, Kivo::Image* brush)
{
    if (brush == nullptr)
        return {};
    StrokePoints points = stroke;
    const Box box = box_of(points);
    const std::int64_t width = box.right - box.left;
    const std::int64_t height = box.bottom - box.top;
    // A zero side would divide by zero below. Clicks and exactly horizontal or vertical lines end
    // here.
    if (width <= 0 || height <= 0)
        return {};
    const float scale_x = static_cast<float>(spell_drawing_box) / static_cast<float>(width);
    const float scale_y = static_cast<float>(spell_drawing_box) / static_cast<float>(height);
    for (math::Point2<int>& p : points) {
        const float dx = static_cast<float>(p.x - box.left) * scale_x;
        const float dy = static_cast<float>(p.y - box.top) * scale_y;
        p.x = to_int(static_cast<double>(box.left) + static_cast<double>(dx));
        p.y = to_int(static_cast<double>(box.top) + static_cast<double>(dy));
    }
    return create_mask_image(points, brush);
}

std::shared_ptr<Kivo::MemoryImage> create_mask_image(const StrokePoints& points, Kivo::Image* brush)
{
    if (brush == nullptr || points.empty())
        return {};
    const Box box = box_of(points);
    const std::int64_t width = box.right - box.left + brush->width;
    const std::int64_t height = box.bottom - box.top + brush->height;
    // Checked in 64 bits and before any memory is taken, so the casts of the sizes to int below
    // cannot overflow.
    if (width <= 0 || height <= 0 || width > max_spell_image_side || height > max_spell_image_side) {
        vanto::warning_log().line() << "a spell drawing of " << width << " x " << height
                                    << " pixels is larger than " << max_spell_image_side
                                    << " pixels a side and is not drawn" << std::endl;
        return {};
    }
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(static_cast<int>(width), static_cast<int>(height));
    std::fill_n(image->GetBits(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    image->BitsChanged();
    // Puts the leftmost and topmost points half a brush from the edge. For a box 64 wide and an 8
    // pixel brush the points lie between 4 and 68, and a stamp at 68 covers columns 64 to 71, the
    // last of the 72.
    const std::int64_t shift_x = brush->width / 2 - box.left;
    const std::int64_t shift_y = brush->height / 2 - box.top;
    Kivo::Graphics g(image.get());
    // Decided once for the whole stroke, since neither the brush nor the state of g changes
    // between its segments.
    Kivo::MemoryImage* direct = direct_target(g, brush);
    math::Point2<int> previous{0, 0};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const math::Point2<int> p{static_cast<int>(points[i].x + shift_x), static_cast<int>(points[i].y + shift_y)};
        // The first point has no segment behind it and only sets `previous`, so a single point
        // gives an image with nothing painted.
        if (i > 0)
            stamp_segment(p, brush, g, previous, direct);
        previous = p;
    }
    if (direct != nullptr)
        direct->BitsChanged();
    return image;
}

void stamp_stroke_segment(const math::Point2<int>& to, Kivo::Image* image, Kivo::Graphics& g,
                          const math::Point2<int>& from)
{
    if (image == nullptr)
        return;
    Kivo::MemoryImage* direct = direct_target(g, image);
    stamp_segment(to, image, g, from, direct);
    if (direct != nullptr)
        direct->BitsChanged();
}

std::optional<std::size_t> select_spell(Kivo::Image& drawing, const std::vector<SpellCandidate>& candidates,
                                        const RecognitionThresholds& thresholds)
{
    // With the defaults this is -0.7 + 0.3 - 1 = -1.4. Both terms of a qualifying score are at
    // least 0, so the first candidate to qualify then beats it.
    float best = (0.0f - thresholds.min_equal_prc) + thresholds.max_not_equal_prc - 1.0f;
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const SpellCandidate& candidate = candidates[i];
        if (!candidate.learned || candidate.mask == nullptr)
            continue;
        // A mask without clear pixels has nothing around its shape to
        // paint: nothing is painted there.
        float not_equal = 0.0f;
        const float equal = compare_with_mask(drawing, *candidate.mask, not_equal);
        // Negated comparisons make a NaN share fail; a plain equal < min_equal_prc is false for
        // NaN and would let the candidate through.
        if (!(equal >= thresholds.min_equal_prc) || !(not_equal <= thresholds.max_not_equal_prc))
            continue;
        // Adds the margins to both limits. With the defaults, shares of 0.9 and 0.1 score 0.2 +
        // 0.2 = 0.4 and beat 0.8 and 0.05, which score 0.1 + 0.25 = 0.35.
        const float score = (equal - thresholds.min_equal_prc) + (thresholds.max_not_equal_prc - not_equal);
        if (score > best) {
            best = score;
            chosen = i;
        }
    }
    return chosen;
}

std::optional<std::size_t> recognise_spell(const StrokePoints& stroke, Kivo::Image* brush,
                                           const std::vector<SpellCandidate>& candidates,
                                           const RecognitionThresholds& thresholds)
{
    const std::shared_ptr<Kivo::MemoryImage> drawing = normalize_spell_drawing(stroke, brush);
    if (!drawing)
        return std::nullopt;
    return select_spell(*drawing, candidates, thresholds);
}

// The walk does not go back to try another branch. If A links to B and C, and those two link only
// to A, the stroke is A, B, A and C is left out.
void make_position_list(const std::vector<SpellWayPoint>& points, StrokePoints& out)
{
    vanto::ScopeProfiler scope("UseSpellScreenControl::make_position_list");
    out.clear();
    if (points.empty())
        return;
    auto find = [&](const std::string& name) -> const SpellWayPoint* {
        for (const SpellWayPoint& p : points)
            if (p.name == name)
                return &p;
        return nullptr;
    };
    std::set<const SpellWayPoint*> visited;
    const SpellWayPoint* first = &points.front();
    const SpellWayPoint* current = first;
    const SpellWayPoint* last = first;
    while (current != nullptr) {
        visited.insert(current);
        out.push_back(current->position);
        last = current;
        const SpellWayPoint* next = nullptr;
        for (const std::string& link : current->links) {
            const SpellWayPoint* linked = find(link);
            // Names that no point has are passed over. Each step needs a point not yet visited, so
            // circular links cannot keep the loop running.
            if (linked != nullptr && visited.count(linked) == 0) {
                next = linked;
                break;
            }
        }
        current = next;
    }
    // A triangle of linked points A, B, C becomes A, B, C, A. A walk that stayed on its first
    // point is not closed.
    if (last != first && !first->name.empty() && !last->name.empty() &&
        std::find(first->links.begin(), first->links.end(), last->name) != first->links.end())
        out.push_back(first->position);
}

math::Point2<int> points_min_corner(const std::vector<SpellWayPoint>& points)
{
    if (points.empty())
        return {0, 0};
    math::Point2<int> corner = points.front().position;
    for (const SpellWayPoint& p : points) {
        corner.x = std::min(corner.x, p.position.x);
        corner.y = std::min(corner.y, p.position.y);
    }
    return corner;
}

} // namespace vanto::quobel_game::vor_lane

namespace vanto::quobel_game::vor_lane {

std::vector<SpellWayPoint> spell_way_points(const properties::PropertyManager& manager, const std::string& points_path)
{
    // Read as the scene's way-point holder reads a node: "count" points
    // named point_1 ..., each at the centre of its rectangle (the
    // dimensions default to 15 x 15), in byte-wise name order, every link
    // made both ways and the links of a point in name order.
    const auto text_of = [&](const std::string& node, const char* key) -> std::string {
        const properties::Properties* n = manager.find(node);
        const properties::Property* p = n ? n->find(key) : nullptr;
        return p ? p->value() : std::string();
    };
    const auto pair_of = [](const std::string& text, math::Point2<int> fallback) {
        const std::vector<int> v = properties::parse_int_list(text);
        return v.size() >= 2 ? math::Point2<int>(v[0], v[1]) : fallback;
    };
    const int count = std::min(properties::text_to_int(text_of(points_path, "count")), SubjectPointsHolder::max_points);
    // The map supplies the name order, in which point_10 comes before point_2. The order shapes
    // the drawing, because make_position_list starts at the first point and follows the first free
    // link.
    std::map<std::string, SpellWayPoint> points;
    for (int i = 1; i <= count; ++i) {
        const std::string name = point_name(i);
        const std::string node = points_path + "/" + name;
        const math::Point2<int> top_left = pair_of(text_of(node, "position"), {0, 0});
        const math::Point2<int> size = pair_of(text_of(node, "dimensions"), {15, 15});
        SpellWayPoint& point = points[name];
        point.name = name;
        // The halves are whole numbers: a 15 x 15 rectangle at (10, 20) has its centre at (17,
        // 27).
        point.position = {top_left.x + size.x / 2, top_left.y + size.y / 2};
    }
    // The sets merge a link that is given at both ends. They may also hold names without a point,
    // which the last loop drops.
    std::map<std::string, std::set<std::string>> links;
    for (const auto& [name, point] : points)
        for (const std::string& other : split_list(text_of(points_path + "/" + name, "linked_points"))) {
            links[name].insert(other);
            links[other].insert(name);
        }
    std::vector<SpellWayPoint> out;
    out.reserve(points.size());
    for (auto& [name, point] : points) {
        for (const std::string& other : links[name])
            if (points.count(other) != 0)
                point.links.push_back(other);
        // Moving the point out leaves its key in the map, so points.count still finds it for the
        // points that follow.
        out.push_back(std::move(point));
    }
    return out;
}

// Gives null when there are no way points or they lie on one horizontal or vertical line;
// select_spell skips a candidate with a null mask.
std::shared_ptr<Kivo::MemoryImage> way_points_mask(const std::vector<SpellWayPoint>& points, Kivo::Image* brush)
{
    StrokePoints stroke;
    make_position_list(points, stroke);
    return normalize_spell_drawing(stroke, brush);
}

} // namespace vanto::quobel_game::vor_lane
