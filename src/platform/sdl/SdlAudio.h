#pragma once
// The SDL audio device: 44100 Hz stereo 16-bit, fed by the mixer from SDL's
// audio callback.

#include "platform/audio/AudioDevice.h"

#include <memory>
#include <string>

namespace platform {

// Null when SDL's audio cannot start or refuses the device; `why` (optional)
// then holds SDL's reason.
std::shared_ptr<AudioDevice> OpenSdlAudioDevice(std::string* why);

} // namespace platform
