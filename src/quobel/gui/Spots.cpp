/*
 * Keeps a spot's rectangle and visible flag and draws an image in it. draw() checks the flag and
 * calls the virtual on_draw, where ImageSpot works out place, cut, tint and scale from its
 * settings at that moment. Moving or resizing a spot runs hooks, but the image setters only store
 * values and update() returns false here, so the holder must arrange the redraw itself.
 */
#include "quobel/gui/Spots.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"

#include <algorithm>

namespace vanto::quobel {

// --- BasicSpot ---------------------------------------------------------------------

BasicSpot::BasicSpot() : placement_(std::make_unique<Placement>()) {}

BasicSpot::~BasicSpot() = default;

void BasicSpot::set_visible(bool visible)
{
    placement_->visible = visible;
}

bool BasicSpot::visible() const
{
    return placement_->visible;
}

void BasicSpot::set_position(const math::Point2<int>& position)
{
    Kivo::Rect& r = placement_->rect;
    if (r.x != position.x || r.y != position.y) {
        r.x = position.x;
        r.y = position.y;
    }
    on_position_changed();
}

math::Point2<int> BasicSpot::position() const
{
    return {placement_->rect.x, placement_->rect.y};
}

void BasicSpot::set_dimensions(const math::Dimensions2<int>& dimensions)
{
    Kivo::Rect& r = placement_->rect;
    if (r.width == dimensions.width && r.height == dimensions.height)
        return;
    r.width = dimensions.width;
    r.height = dimensions.height;
    on_dimensions_changed();
}

math::Dimensions2<int> BasicSpot::dimensions() const
{
    return {placement_->rect.width, placement_->rect.height};
}

void BasicSpot::set_rect(const Kivo::Rect& rect)
{
    // The old rectangle is copied and the new one stored whole before a hook runs, so the position
    // hook already sees the new size. Going from (0, 0, 10, 10) to (0, 5, 10, 10) runs the
    // position hook alone.
    const Kivo::Rect old = placement_->rect;
    if (old == rect)
        return;
    placement_->rect = rect;
    if (old.x != rect.x || old.y != rect.y)
        on_position_changed();
    if (old.width != rect.width || old.height != rect.height)
        on_dimensions_changed();
}

Kivo::Rect BasicSpot::rect() const
{
    return placement_->rect;
}

void BasicSpot::draw(Kivo::Graphics* g)
{
    // Tested here so that overrides of on_draw need not check the flag.
    if (placement_->visible)
        on_draw(g);
}

bool BasicSpot::update(float)
{
    return false;
}

// The base hooks are empty, so a derived spot overrides only those it needs.
void BasicSpot::on_draw(Kivo::Graphics*) {}

void BasicSpot::on_position_changed() {}

void BasicSpot::on_dimensions_changed() {}

// --- ImageSpot ---------------------------------------------------------------------

struct ImageSpot::Impl {
    // The pointer used for drawing, whichever setter supplied it.
    Kivo::Image* image = nullptr;
    // Only keeps the image alive. It is null after set_image, and the image's owner must then keep
    // it valid while the spot uses it.
    std::shared_ptr<Kivo::Image> shared_image;
    Kivo::Color color = Kivo::Color::White;
    float scale = 1.0f;
    bool centered = false;
    bool mirrored = false;
};

ImageSpot::ImageSpot() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
ImageSpot::~ImageSpot() = default;

void ImageSpot::set_image(Kivo::Image* image)
{
    impl_->image = image;
    impl_->shared_image.reset();
}

void ImageSpot::set_shared_image(const std::shared_ptr<Kivo::Image>& image)
{
    // This must come first: set_image resets shared_image, so the other order would drop the
    // reference just stored.
    set_image(image.get());
    impl_->shared_image = image;
}

Kivo::Image* ImageSpot::image() const
{
    return impl_->image;
}

void ImageSpot::set_color(const Kivo::Color& color)
{
    impl_->color = color;
}

const Kivo::Color& ImageSpot::color() const
{
    return impl_->color;
}

void ImageSpot::set_scale(float scale)
{
    impl_->scale = scale;
}

float ImageSpot::scale() const
{
    return impl_->scale;
}

void ImageSpot::set_centered(bool centered)
{
    impl_->centered = centered;
}

void ImageSpot::set_mirrored(bool mirrored)
{
    impl_->mirrored = mirrored;
}

bool ImageSpot::mirrored() const
{
    return impl_->mirrored;
}

math::Dimensions2<int> ImageSpot::image_dimensions() const
{
    if (!impl_->image)
        return {0, 0};
    return {impl_->image->GetWidth(), impl_->image->GetHeight()};
}

void ImageSpot::on_draw(Kivo::Graphics* g)
{
    Kivo::Image* image = impl_->image;
    if (!image || !g)
        return;
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    const math::Dimensions2<int> d = dimensions();
    math::Point2<int> at = position();
    // In a spot 100 wide, an image 40 wide moves right by (100 - 40) / 2 = 30.
    if (impl_->centered) {
        at.x += (d.width - w) / 2;
        at.y += (d.height - h) / 2;
    }
    // The cut keeps the top left part: a spot 40 wide takes 40 columns of an image 100 wide. A
    // spot larger than the image takes the whole image and does not stretch it.
    const Kivo::Rect source(0, 0, std::min(d.width, w), std::min(d.height, h));

    // White counts as no tint. Later drawing uses the same Graphics, so the colour and the
    // colorize flag are saved here and put back after a tinted draw.
    const bool tinted = impl_->color != Kivo::Color::White;
    const Kivo::Color saved_color = g->GetColor();
    const bool saved_colorize = g->GetColorizeImages();
    if (tinted) {
        g->SetColor(impl_->color);
        g->SetColorizeImages(true);
    }
    const float scale = impl_->scale;
    if (scale == 1.0f) {
        g->DrawImageMirror(image, at.x, at.y, source, impl_->mirrored);
    } else {
        // The offset keeps the centre in place: with w = 100 and scale 0.5 it is 25 and the width
        // is 50, so the image covers 25 to 75 around the old centre 50. Adding 0.5 before the cast
        // rounds a positive value to the nearest integer.
        const Kivo::Rect target(at.x + static_cast<int>((1.0f - scale) * static_cast<float>(w) / 2 + 0.5f),
                                at.y + static_cast<int>((1.0f - scale) * static_cast<float>(h) / 2 + 0.5f),
                                static_cast<int>(scale * static_cast<float>(w) + 0.5f),
                                static_cast<int>(scale * static_cast<float>(h) + 0.5f));
        g->DrawImageMirror(image, target, source, impl_->mirrored);
    }
    if (tinted) {
        g->SetColor(saved_color);
        g->SetColorizeImages(saved_colorize);
    }
}

void ImageSpot::on_dimensions_changed()
{
    BasicSpot::on_dimensions_changed();
}

} // namespace vanto::quobel
