#pragma once

// New images derived from others by direct work on their 32-bit ARGB pixels,
// a control drawn into an image, an overlap test of opaque pixels and a PNG
// writer. Every new image is a memory image in a shared reference.

#include "framework/graphics/Color.h"
#include "vanto/math/Point2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kivo {
class Image;
class MemoryImage;
} // namespace Kivo

namespace vanto::quobel {
class Control;
}

namespace vanto::quobel_game {

// Each colour channel moved towards the grey of the pixel by amount (1 makes
// it grey, 0 leaves it); alpha kept.
std::shared_ptr<Kivo::MemoryImage> make_grayscale(Kivo::Image& source, float amount);

// Each channel shifted by its delta, clamped to 0..255.
std::shared_ptr<Kivo::MemoryImage> shift_channels(Kivo::Image& source, int da, int dr, int dg, int db);

// The destination's alpha scaled by the mask's alpha, in place; nothing when
// the sizes differ.
void apply_alpha_mask(Kivo::Image& destination, Kivo::Image& mask);

// Whether the two images, placed at their positions, have a pixel in common
// where both alphas reach the threshold.
bool images_overlap(Kivo::Image& a, const math::Point2<int>& position_a, Kivo::Image& b,
                    const math::Point2<int>& position_b, std::uint8_t threshold);

// The control with its children drawn at its own origin into a cleared image
// of its size.
std::shared_ptr<Kivo::MemoryImage> create_control_image(vanto::quobel::Control& control);
// The same, framed as a drawing into a render target; the 2D road has none,
// so the picture is a memory image too.
std::shared_ptr<Kivo::MemoryImage> create_control_render_image(vanto::quobel::Control& control);

// A disc of 2 x radius pixels a side in the colour's red, green and blue,
// opaque at the centre and fading to transparent at the radius. A negative
// radius counts as 0.
std::shared_ptr<Kivo::MemoryImage> make_radial_gradient(const Kivo::Color& color, int radius);

// Kinds of make_outline: inside the opaque part, outside it, or both.
enum OutlineType { OutlineInner = 0, OutlineOuter = 1, OutlineBoth = 2 };

// A glow of the colour along the edges of the part of the source whose
// alpha reaches the threshold: a radial brush of the radius stamped on
// every edge pixel where the type allows. Outer and both-sided glows are
// radius pixels larger on every side; offset (when given) receives the
// result's place relative to the source. With copy_soft_edges the source's
// pixels below the threshold are copied in the colour with their own alpha.
// A negative radius counts as 0.
std::shared_ptr<Kivo::MemoryImage> make_outline(Kivo::Image& source, const Kivo::Color& color, int type,
                                                std::uint8_t threshold, int radius, bool copy_soft_edges,
                                                math::Point2<int>* offset = nullptr);

// Writes the image as a 32-bit PNG file, creating the folders of the path;
// false when it could not be written.  The file is written whole under
// path + ".tmp", always made new, and then renamed into place, so a link at
// either name is replaced, never followed.
bool save_png(const std::string& path, Kivo::Image& image);

} // namespace vanto::quobel_game
