/*
 * Settles on one backend name, then opens the matching device. The headless device is made here
 * once its control reports audio as available; SDL's own function does the opening and reports its
 * reason.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/Backend.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/sdl/SdlAudio.h"

#include <cstdlib>

namespace platform {

AudioDevice::~AudioDevice() = default;

std::shared_ptr<AudioDevice> OpenAudioDevice(std::string_view backend, std::string* why)
{
    std::string name(backend);
    if (name.empty())
        name = std::string(BackendName());
    if (name.empty()) {
        // getenv gives null for an unset variable, which a std::string must not be assigned.
        const char* environment = std::getenv("VORLANE_BACKEND");
        name = environment ? environment : "";
    }
    if (name == "headless") {
        if (headless::AudioAvailable())
            return std::make_shared<HeadlessAudioDevice>();
        if (why)
            *why = "no audio device";
        return nullptr;
    }
    if (!name.empty() && name != "sdl") {
        if (why)
            *why = "unknown audio backend \"" + name + "\"";
        return nullptr;
    }
    return OpenSdlAudioDevice(why);
}

} // namespace platform
