/*
 * Draws an image in a way chosen at draw time from the stored state. on_draw tests in a fixed
 * order: no alpha draws nothing, corners in use win over position, scale and rotation, a scale of
 * 0 draws nothing, and then scale and rotation pick the drawing helper. make_corners and
 * image_center work from outside, through the public getters and setters, and follow the same rule
 * that corners in use come first.
 */
#include "game_framework/render/ImageRenderable.h"

#include "framework/display/Image.h"
#include "quobel/utils.h"

#include <cmath>

namespace vanto::quobel_game {

using math::Vector2;

ImageRenderable::ImageRenderable(std::shared_ptr<Kivo::Image> image, int level) : image_(std::move(image))
{
    set_level(level);
}

void ImageRenderable::set_alpha(float alpha)
{
    // NaN fails both comparisons and becomes 0. The half added below rounds to the nearest step:
    // 0.5 gives 127.5 + 0.5, stored as 128.
    const float a = alpha > 1.0f ? 1.0f : (alpha > 0.0f ? alpha : 0.0f);
    color_.alpha = static_cast<int>(a * 255.0f + 0.5f);
}

void ImageRenderable::set_scale(float scale)
{
    // NaN passes through here; on_draw's negated test then draws nothing for it.
    scale_ = scale < 0.0f ? 0.0f : scale;
}

void ImageRenderable::set_rotation(float angle)
{
    rotation_ = angle;
    rotation_center_.reset();
}

void ImageRenderable::set_rotation(float angle, float cx, float cy)
{
    rotation_ = angle;
    if (angle == 0.0f)
        return;
    rotation_center_ = Vector2<float>(cx, cy);
}

void ImageRenderable::set_corners(const Vector2<float>& top_left, const Vector2<float>& top_right,
                                  const Vector2<float>& bottom_right, const Vector2<float>& bottom_left)
{
    corners_ = {top_left, top_right, bottom_right, bottom_left};
    use_corners_ = true;
}

math::Dimensions2<int> ImageRenderable::image_size() const
{
    if (!image_)
        return {0, 0};
    return {image_->GetWidth(), image_->GetHeight()};
}

Vector2<float> ImageRenderable::rotation_center() const
{
    return rotation_center_.value_or(Vector2<float>(0, 0));
}

bool ImageRenderable::get_corners(Vector2<float>& top_left, Vector2<float>& top_right, Vector2<float>& bottom_right,
                                  Vector2<float>& bottom_left) const
{
    top_left = corners_[0];
    top_right = corners_[1];
    bottom_right = corners_[2];
    bottom_left = corners_[3];
    // The corners are copied even when they are not in use, so a caller must look at the result
    // before trusting them.
    return use_corners_;
}

void ImageRenderable::on_draw(Kivo::Graphics& g)
{
    using namespace vanto::quobel;
    Kivo::Image* image = image_.get();
    const float x = static_cast<float>(position_.x);
    const float y = static_cast<float>(position_.y);
    if (color_.alpha <= 0)
        return;
    if (use_corners_) {
        draw_image_quad(image, &g, corners_[0], corners_[1], corners_[2], corners_[3], color_, draw_mode_);
        return;
    }
    if (!(scale_ > 0.0f))
        return;
    if (scale_ != 1.0f) {
        if (rotation_ == 0.0f) {
            draw_image_scaled_colored(image, &g, x, y, color_, scale_, draw_mode_);
            return;
        }
        // The size is read from the image below, so null has to stop here; the other paths hand
        // the pointer on to the helpers.
        if (!image)
            return;
        const float w = static_cast<float>(image->GetWidth()) * scale_;
        const float h = static_cast<float>(image->GetHeight()) * scale_;
        const float c = std::cos(rotation_);
        const float s = std::sin(rotation_);
        const Vector2<float> middle(x + w / 2, y + h / 2);
        // Corner offsets from the middle of the scaled image, in the order draw_image_quad gets
        // them above. Turning them about the middle keeps it in place. With y pointing down, a
        // positive angle turns clockwise: a quarter turn takes the offset (-w/2, -h/2) to (h/2,
        // -w/2).
        const Vector2<float> offsets[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
        Vector2<float> p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = Vector2<float>(offsets[i].x * c - offsets[i].y * s + middle.x,
                                  offsets[i].x * s + offsets[i].y * c + middle.y);
        draw_image_quad(image, &g, p[0], p[1], p[2], p[3], color_, draw_mode_);
        return;
    }
    if (rotation_ == 0.0f) {
        draw_image_colored(image, &g, x, y, color_, draw_mode_);
        return;
    }
    if (!rotation_center_) {
        draw_image_rotated(image, &g, x, y, color_, rotation_, draw_mode_);
        return;
    }
    draw_image_rotated_at(image, &g, x, y, color_, rotation_, rotation_center_->x, rotation_center_->y, draw_mode_);
}

void make_corners(ImageRenderable& renderable)
{
    // Corners already in use are kept, so a second call cannot overwrite a shape set since the
    // first.
    if (renderable.uses_corners() || !renderable.image())
        return;
    const math::Dimensions2<int> size = renderable.image_size();
    const float x = static_cast<float>(renderable.x());
    const float y = static_cast<float>(renderable.y());
    const float right = x + static_cast<float>(size.width) * renderable.scale();
    const float bottom = y + static_cast<float>(size.height) * renderable.scale();
    renderable.set_corners({x, y}, {right, y}, {right, bottom}, {x, bottom});
}

Vector2<float> image_center(const ImageRenderable& renderable)
{
    Vector2<float> tl, tr, br, bl;
    if (renderable.get_corners(tl, tr, br, bl)) {
        // Solves tl + d1 * t = tr + d2 * u for t with cross products. For a square from (0, 0) to
        // (10, 10), d1 is (10, 10), d2 is (-10, 10), cross is 200 and t is 100 / 200, which gives
        // (5, 5).
        const Vector2<float> d1 = br - tl;
        const Vector2<float> d2 = bl - tr;
        const float cross = d1.x * d2.y - d1.y * d2.x;
        // Near 0 the diagonals are parallel or have no length; dividing would blow up, so the
        // position and image size decide instead.
        if (std::fabs(cross) >= 1e-6f) {
            const Vector2<float> w = tr - tl;
            const float t = (w.x * d2.y - w.y * d2.x) / cross;
            return tl + d1 * t;
        }
    }
    const Vector2<float> position(static_cast<float>(renderable.x()), static_cast<float>(renderable.y()));
    if (!renderable.image())
        return position;
    const math::Dimensions2<int> size = renderable.image_size();
    return position + Vector2<float>(static_cast<float>(size.width), static_cast<float>(size.height)) / 2.0f;
}

} // namespace vanto::quobel_game
