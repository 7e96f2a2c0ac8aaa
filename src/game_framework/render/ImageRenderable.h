#pragma once

// A renderable that draws one image with a modulation colour (whose alpha is
// the renderable's alpha), a draw mode, a scale and a rotation, or stretched
// onto four free corner points.

#include "game_framework/render/BaseRenderable.h"
#include "framework/graphics/Color.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"
#include "vanto/math/Vector2.h"

#include <array>
#include <memory>
#include <optional>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game {

class ImageRenderable : public BaseRenderable {
public:
    using Corners = std::array<math::Vector2<float>, 4>; // top-left, top-right, bottom-right, bottom-left

    explicit ImageRenderable(std::shared_ptr<Kivo::Image> image = nullptr, int level = 0);

    void set_image(std::shared_ptr<Kivo::Image> image) { image_ = std::move(image); }
    void set_position(const math::Point2<int>& position) { position_ = position; }
    void set_x(int x) { position_.x = x; }
    void set_y(int y) { position_.y = y; }
    void set_color(const Kivo::Color& color) { color_ = color; }
    // Clamped to [0, 1] and stored as the colour's alpha, rounded.
    void set_alpha(float alpha);
    // A negative scale is stored as 0.
    void set_scale(float scale);
    // About the image's centre: removes a rotation centre.
    void set_rotation(float angle);
    // About (cx, cy) from the image's top-left corner; an angle of 0 leaves
    // the centre as it was.
    void set_rotation(float angle, float cx, float cy);
    void set_draw_mode(int mode) { draw_mode_ = mode; }
    // From now on the image is drawn onto the corners; position, scale and
    // rotation are ignored until clear_corners.
    void set_corners(const math::Vector2<float>& top_left, const math::Vector2<float>& top_right,
                     const math::Vector2<float>& bottom_right, const math::Vector2<float>& bottom_left);
    void clear_corners() { use_corners_ = false; }

    const std::shared_ptr<Kivo::Image>& image() const { return image_; }
    const math::Point2<int>& position() const { return position_; }
    int x() const { return position_.x; }
    int y() const { return position_.y; }
    const Kivo::Color& color() const { return color_; }
    float alpha() const { return static_cast<float>(color_.alpha) / 255.0f; }
    float scale() const { return scale_; }
    float rotation() const { return rotation_; }
    int draw_mode() const { return draw_mode_; }
    // (0, 0) without an image.
    math::Dimensions2<int> image_size() const;
    // (0, 0) when none is set.
    math::Vector2<float> rotation_center() const;
    bool has_rotation_center() const { return rotation_center_.has_value(); }
    // Copies the corners; true only while they are in use.
    bool get_corners(math::Vector2<float>& top_left, math::Vector2<float>& top_right,
                     math::Vector2<float>& bottom_right, math::Vector2<float>& bottom_left) const;
    bool uses_corners() const { return use_corners_; }

protected:
    void on_draw(Kivo::Graphics& g) override;

private:
    std::shared_ptr<Kivo::Image> image_;
    int draw_mode_ = 0;
    math::Point2<int> position_;
    Kivo::Color color_{255, 255, 255, 255};
    float scale_ = 1.0f;
    float rotation_ = 0.0f;
    std::optional<math::Vector2<float>> rotation_center_;
    Corners corners_{};
    bool use_corners_ = false;
};

// Switches the renderable to corner drawing with the corners of its current
// scaled, unrotated rectangle; nothing without an image or when corners are
// already in use.
void make_corners(ImageRenderable& renderable);

// In corner mode with diagonals that cross, their crossing point; otherwise
// the middle of the unscaled image at the position (the position itself
// without an image).
math::Vector2<float> image_center(const ImageRenderable& renderable);

} // namespace vanto::quobel_game
