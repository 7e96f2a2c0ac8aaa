/*
 * Keeps the state of one playback apart from the animation data, so several players can show the
 * same animation at different times and places. The inline setters only store values, which
 * drawing, bounds and transformation read when they are called. The clock moves in two ways:
 * update steps it and handles the cues it crosses, while set_time jumps and rebuilds the running
 * sounds. Attached players form a chain of parent pointers that get_transformation follows
 * outward.
 */
#pragma once

// A player of one shared a3d animation: its own clock, place, scale, colour,
// mirror flag and draw modes; it starts and stops the animation's sound cues
// as its clock passes them and can follow a named track of another player.

#include "quobel/animation/A3dModel.h"
#include "quobel/animation/AnimationSounds.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vanto::quobel::a3d {

class AnimationRender {
public:
    AnimationRender() = default;
    // A copy would hold the same play ids, and both destructors would then fade out the same
    // sounds.
    AnimationRender(const AnimationRender&) = delete;
    AnimationRender& operator=(const AnimationRender&) = delete;
    ~AnimationRender();

    // Leaves the clock, the texture overrides and the running sounds as they are; follow it with
    // set_time to restart sounds for the new animation.
    void set_animation(const AnimationRef& a) { animation_ = a; }
    const AnimationRef& get_animation() const { return animation_; }
    bool has_animation() const { return animation_ != nullptr; }
    void set_position(const math::Vector2<float>& p) { set_position(p.x, p.y); }
    void set_position(float x, float y)
    {
        x_ = x;
        y_ = y;
    }
    math::Vector2<float> get_position() const { return {x_, y_}; }
    void set_scale(float s) { scale_ = s; }
    float get_scale() const { return scale_; }
    void set_color(int r, int g, int b, int a) { colour_ = {r, g, b, a}; }
    const Animation::Rgba& get_color() const { return colour_; }
    void set_mirror(bool on) { mirror_ = on; }
    bool is_mirrored() const { return mirror_; }
    void set_draw_mode(int mode) { draw_mode_ = mode; }
    int draw_mode() const { return draw_mode_; }
    void set_draw_mode_filter(int mode) { filter_ = mode; }
    int draw_mode_filter() const { return filter_; }
    float get_time() const { return time_; }
    bool sounds_enabled() const { return sounds_; }

    // The parent is not owned: detach before it is destroyed, and never attach players in a
    // circle.
    void attach_to(AnimationRender* parent, const std::string& node)
    {
        parent_ = parent;
        node_ = node;
    }
    void detach() { attach_to(nullptr, ""); }

    void update(float dt);
    void set_time(float t);
    void enable_sounds();
    void disable_sounds();
    void stop_sounds(bool fade);

    float play_time() const;
    bool is_finished() const;
    bool is_looping() const;
    void set_texture(const std::string& name, const ImageRef& image) { textures_[name] = image; }
    ImageRef get_texture(const std::string& name) const;

    void draw(Kivo::Graphics& g);
    void draw_t(Kivo::Graphics& g);
    void draw_ut(Kivo::Graphics& g);

    math::Matrix4 get_transformation() const;
    math::FloatRect out_box() const;
    math::Vector2<float> screen_position() const;
    std::uint32_t get_pixel(int x, int y) const;

    // The cues this player started, with their play ids.
    const std::vector<std::pair<std::shared_ptr<Animation::SoundInfo>, int>>& playing() const { return playing_; }

private:
    bool prepare_draw();
    void start_cue(const std::shared_ptr<Animation::SoundInfo>& cue, AnimationSounds& sounds);

    // Not folded into the play time, so it keeps growing over the loops of a looped animation.
    float time_ = 0;
    float x_ = 0;
    float y_ = 0;
    float scale_ = 1;
    Animation::Rgba colour_;
    bool mirror_ = false;
    bool sounds_ = true;
    AnimationRef animation_;
    AnimationRender* parent_ = nullptr;
    std::string node_;
    int draw_mode_ = -1;
    int filter_ = -1;
    // The shared pointers keep a cue alive even after the player switches to another animation.
    std::vector<std::pair<std::shared_ptr<Animation::SoundInfo>, int>> playing_;
    // Overrides looked up before the animation's own textures.
    std::map<std::string, ImageRef> textures_;
};

} // namespace vanto::quobel::a3d
