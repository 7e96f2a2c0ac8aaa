/*
 * Holds the installed sound layer in an atomic pointer without owning it, so it must outlive its
 * use.
 */
#include "quobel/animation/AnimationSounds.h"

#include <atomic>

namespace vanto::quobel::a3d {

namespace {
std::atomic<AnimationSounds*> installed{nullptr};
}

AnimationSounds* animation_sounds()
{
    return installed.load();
}

void set_animation_sounds(AnimationSounds* sounds)
{
    installed.store(sounds);
}

} // namespace vanto::quobel::a3d
