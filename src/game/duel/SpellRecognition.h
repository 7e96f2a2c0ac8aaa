#pragma once

// Spell drawings: a mouse stroke is scaled from its bounding box into a
// 64 x 64 box and drawn with a brush into a new image (72 x 72 with the
// 8 x 8 brush), which is then compared pixel by pixel with the masks of the
// spells.  Masks are made from a spell's way points by the same routines,
// so drawings and masks always share their geometry.  Only the alpha byte
// of a pixel counts: 0 is clear, anything else painted.

#include "vanto/math/Point2.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kivo {
class Graphics;
class Image;
class MemoryImage;
} // namespace Kivo

namespace vanto::properties {
class PropertyManager;
}

namespace vanto::quobel_game::vor_lane {

// A point of a spell's drawing: the name, the place and the names of the
// points it is linked to, read from the spell's way-point nodes.
struct SpellWayPoint {
    std::string name;
    math::Point2<int> position{0, 0};
    std::vector<std::string> links;
};

using StrokePoints = std::vector<math::Point2<int>>;

// The side of the box a stroke is scaled into.
constexpr int spell_drawing_box = 64;
// No drawing or mask image is made larger than this on a side.
constexpr int max_spell_image_side = 4096;

// An 8 x 8 opaque black brush.
std::shared_ptr<Kivo::MemoryImage> make_spell_brush();

// The share of the mask's opaque pixels that the drawing paints; not_equal
// receives the share of its clear pixels that the drawing paints, and is
// left as it was for a mask without clear pixels.  A mask without opaque
// pixels gives NaN, which never qualifies.  Drawing pixels outside the
// drawing count as clear.
float compare_with_mask(Kivo::Image& drawing, Kivo::Image& mask, float& not_equal);

// The stroke scaled into the 64 x 64 box at its top-left corner and drawn;
// none without a brush, or when the stroke has no width or no height.
std::shared_ptr<Kivo::MemoryImage> normalize_spell_drawing(const StrokePoints& points, Kivo::Image* brush);

// The points drawn as one stroke into an image of their bounding box plus
// the brush; none without a brush or points, or when the image would exceed
// max_spell_image_side (logged).
std::shared_ptr<Kivo::MemoryImage> create_mask_image(const StrokePoints& points, Kivo::Image* brush);

// Stamps the image along the segment at every whole pixel of distance from
// `from`; the end point is left to the next segment.
void stamp_stroke_segment(const math::Point2<int>& to, Kivo::Image* image, Kivo::Graphics& g,
                          const math::Point2<int>& from);

struct RecognitionThresholds {
    float min_equal_prc = 0.7f;
    float max_not_equal_prc = 0.3f;
};

// One spell of the book as the recognition sees it.
struct SpellCandidate {
    std::string id;
    bool learned = false;
    Kivo::Image* mask = nullptr;
};

// The best qualifying candidate for the drawing (ties keep the earlier
// one); none when no learned candidate with a mask qualifies.
std::optional<std::size_t> select_spell(Kivo::Image& drawing, const std::vector<SpellCandidate>& candidates,
                                        const RecognitionThresholds& thresholds = {});
// Normalises the stroke and selects; none also when the stroke gives no
// drawing.
std::optional<std::size_t> recognise_spell(const StrokePoints& stroke, Kivo::Image* brush,
                                           const std::vector<SpellCandidate>& candidates,
                                           const RecognitionThresholds& thresholds = {});

// The stroke of a spell's way points: from the first point on to the first
// link not yet visited, until there is none; closed back to the first point
// when the last one visited is among the first one's links.
void make_position_list(const std::vector<SpellWayPoint>& points, StrokePoints& out);
// The way points under a spell's "points" node of the manager, in name
// order: each "point_<n>" child with its "position" and "linked_points".
std::vector<SpellWayPoint> spell_way_points(const properties::PropertyManager& manager, const std::string& points_path);
// The mask of the way points: their stroke normalised with the brush.
std::shared_ptr<Kivo::MemoryImage> way_points_mask(const std::vector<SpellWayPoint>& points, Kivo::Image* brush);

// The smallest x and the smallest y over the points; (0, 0) without any.
math::Point2<int> points_min_corner(const std::vector<SpellWayPoint>& points);

} // namespace vanto::quobel_game::vor_lane
