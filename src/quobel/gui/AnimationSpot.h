#pragma once

// A spot that plays a 2D frame animation cut from one image: forward or
// backward over a play time, once or in a loop, drawn mirrored or not,
// additively or not, tinted, at a sub-pixel position with a rotation, a
// uniform scale and an extra transform.  Its owner calls update with the
// frame time and draws it; the spot has no timer of its own.

#include "quobel/gui/Spots.h"

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "vanto/math/Matrix4.h"
#include "vanto/math/Rect.h"
#include "vanto/math/Vector2.h"

#include <memory>
#include <string>

namespace Kivo {
class SharedImageRef;
}

namespace vanto::quobel {

class AnimationData;
struct AnimationSpot_Impl_;

class AnimationSpot : public BasicSpot {
public:
    AnimationSpot();
    ~AnimationSpot() override;

    // A new spot made from this one by copy_from.
    virtual std::unique_ptr<AnimationSpot> clone() const;
    // Restarts idle with the other's image, play time, loop, additive (only
    // when set), alpha, hide-when-stopped, direction, placement, rotation,
    // scale and transform; mirror and tint are not taken over.
    void copy_from(const AnimationSpot& other);

    // --- Image and timing -------------------------------------------------------
    // The image is not owned; its frames come from the skin's animation data.
    // The spot takes the size of a full frame.  Time, play time and the
    // playing state are kept: set the play time after the image.
    void set_image(Kivo::Image* image);
    // The same, holding the resource so that it outlives the spot's use.
    void set_image(const Kivo::SharedImageRef& image);
    Kivo::Image* image() const;
    bool has_image() const;
    const std::shared_ptr<AnimationData>& animation() const;
    int frame_count() const;
    int current_frame() const;
    const Kivo::Rect& source_rect() const;

    // Seconds; the frame time is the play time shared by the frames, at
    // least 100 ms.
    void set_play_time(float seconds);
    float play_time() const;
    // Takes the frame of that time; a non-looping pass beyond its end stops.
    void set_time(float seconds);
    float time() const;

    // From time 0 in every state; needs an image.
    void play();
    // Back to time 0, shown only when not hidden while stopped.
    void stop();
    void pause();
    void resume();
    bool is_playing() const;

    void set_loop(bool loop);
    bool loop() const;
    // 0 forward, 1 backward; any other makes update throw.
    void set_play_direction(int direction);
    int play_direction() const;
    void set_hide_when_stopped(bool hide);
    bool hide_when_stopped() const;

    // --- Look and placement -----------------------------------------------------
    void set_mirror(bool mirror);
    bool mirror() const;
    void set_additive(bool additive);
    bool additive() const;
    void set_color(const Kivo::Color& color);
    const Kivo::Color& color() const;
    // 0..1 onto the colour's alpha channel.
    void set_alpha(float alpha);
    float alpha() const;
    void set_rotation(float radians);
    float rotation() const;
    void set_scale(float scale);
    float scale() const;
    // The whole part becomes the spot's position, the rest its sub-pixel part;
    // a plain set_position drops the fraction.
    void set_float_position(float x, float y);
    math::Vector2<float> float_position() const;
    // Applied after the spot's own placement.
    void set_transform(const math::Matrix4& transform);
    const math::Matrix4& transform() const;

    // The current frame's cut-out carried through the spot's placement and
    // transform; all 0 without frames.
    math::FloatRect bounding_rect() const;

    // True when the owner should draw again: the frame changed or a pass ended.
    bool update(float seconds) override;

protected:
    void on_draw(Kivo::Graphics* g) override;
    void on_position_changed() override;

private:
    // Takes the current frame's cut-out; true when the frame changed.
    bool sync_frame();
    // Moves the time on; false when a non-looping pass ended.
    bool advance(float seconds);
    // The current frame's placement (before the extra transform).
    math::Matrix4 placement() const;
    math::Matrix4 full_matrix() const;

    std::unique_ptr<AnimationSpot_Impl_> impl_;
};

// Position, image (the path is the resource id), "play_time" (required),
// "loop" and "additive" from the skin.
void load_animation_spot(AnimationSpot& spot, const std::string& path);
// The size of a full frame; the spot needs an animation.
math::Dimensions2<int> animation_frame_size(const AnimationSpot& spot);
// A full frame's size at the top-left of the current source rectangle.
math::CornerRect animation_frame_area(const AnimationSpot& spot);

} // namespace vanto::quobel
