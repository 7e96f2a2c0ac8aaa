#pragma once

// Spots: drawable items that are not controls.  A spot has a rectangle and a
// visible flag; the control holding it draws it from its own drawing with
// coordinates relative to that control.

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"

#include <memory>

namespace Kivo {
class Graphics;
class Image;
} // namespace Kivo

namespace vanto::quobel {

class BasicSpot {
public:
    BasicSpot();
    virtual ~BasicSpot();
    BasicSpot(const BasicSpot&) = delete;
    BasicSpot& operator=(const BasicSpot&) = delete;

    // No notification.
    void set_visible(bool visible);
    void hide() { set_visible(false); }
    bool visible() const;

    // Stores a new point; the position hook runs also when it was unchanged.
    void set_position(const math::Point2<int>& position);
    math::Point2<int> position() const;
    // Only a new size is stored, and only then the dimensions hook runs.
    void set_dimensions(const math::Dimensions2<int>& dimensions);
    math::Dimensions2<int> dimensions() const;
    // Only a new rectangle is stored; then the position hook when the point
    // changed and the dimensions hook when the size changed, in that order.
    void set_rect(const Kivo::Rect& rect);
    Kivo::Rect rect() const;

    // on_draw while the spot is visible.
    void draw(Kivo::Graphics* g);
    // True when the spot changed and wants to be drawn again.
    virtual bool update(float seconds);

protected:
    virtual void on_draw(Kivo::Graphics* g);
    virtual void on_position_changed();
    virtual void on_dimensions_changed();

private:
    struct Placement {
        Kivo::Rect rect;
        bool visible = true;
    };
    std::unique_ptr<Placement> placement_;
};

// An image drawn at the spot's position, cut to the spot's size, optionally
// tinted, scaled about its centre, centred in the spot or mirrored.
class ImageSpot : public BasicSpot {
public:
    ImageSpot();
    ~ImageSpot() override;

    // The image is not owned; any shared image is dropped.
    void set_image(Kivo::Image* image);
    // Keeps the image alive while the spot shows it.
    void set_shared_image(const std::shared_ptr<Kivo::Image>& image);
    Kivo::Image* image() const;

    void set_color(const Kivo::Color& color);
    const Kivo::Color& color() const;
    void set_scale(float scale);
    float scale() const;
    void set_centered(bool centered);
    void set_mirrored(bool mirrored);
    bool mirrored() const;

    // (0, 0) without an image.
    math::Dimensions2<int> image_dimensions() const;

protected:
    void on_draw(Kivo::Graphics* g) override;
    void on_dimensions_changed() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vanto::quobel
