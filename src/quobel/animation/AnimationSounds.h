#pragma once

// The sound functions animations play their cues through: sound ids count
// references, play ids name playing instances.  The layer installs its own;
// without one, cues load nothing and play nothing.

#include <string>

namespace vanto::quobel::a3d {

class AnimationSounds {
public:
    static constexpr int invalid_sound_id = -1;

    virtual ~AnimationSounds() = default;
    virtual int load_sound(const std::string& path_without_extension, bool create) = 0;
    virtual void release_sound(int sound_id) = 0;
    virtual int play_sound(int sound_id, bool loop) = 0;
    virtual void stop_sound(int play_id) = 0;
    virtual void set_sound_position(int play_id, float seconds) = 0;
    virtual float get_sound_length(int sound_id) = 0;
    virtual void fade_out_sound(int play_id, bool stop, float speed) = 0;
    virtual void fade_in_sound(int play_id, float speed) = 0;
};

// The process-wide sound functions (null: silent).
AnimationSounds* animation_sounds();
void set_animation_sounds(AnimationSounds* sounds);

} // namespace vanto::quobel::a3d
