#include "quobel/animation/AnimationSounds.h"

#include "quobel/Sound.h"

#include <atomic>

namespace vanto::quobel::a3d {

namespace {
std::atomic<AnimationSounds*> installed{nullptr};

// The layer's sound functions.
class LayerSounds : public AnimationSounds {
public:
    int load_sound(const std::string& path, bool create) override { return quobel::load_sound(path, create); }
    void release_sound(int id) override { quobel::release_sound(id); }
    int play_sound(int id, bool loop) override { return quobel::play_sound(id, loop); }
    void stop_sound(int play) override { quobel::stop_sound(play); }
    void set_sound_position(int play, float s) override { quobel::set_sound_position(play, s); }
    float get_sound_length(int id) override { return static_cast<float>(quobel::sound_length(id)); }
    void fade_out_sound(int play, bool stop, float speed) override { quobel::fade_out_sound(play, stop, speed); }
    void fade_in_sound(int play, float speed) override { quobel::fade_in_sound(play, speed); }
};

} // namespace

AnimationSounds* animation_sounds()
{
    static LayerSounds layer;
    AnimationSounds* s = installed.load();
    return s != nullptr ? s : &layer;
}

void set_animation_sounds(AnimationSounds* sounds)
{
    installed.store(sounds);
}

} // namespace vanto::quobel::a3d
