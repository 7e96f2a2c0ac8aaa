#pragma once
// The audio output device of the running backend, with the mixer that feeds
// it.  The "sdl" device plays through SDL's audio from its callback; the
// "headless" device plays nothing and renders the mix only when asked
// (headless/HeadlessAudio.h), so tests can check the samples exactly.

#include "platform/audio/AudioMixer.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class AudioDevice {
public:
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // "sdl" or "headless".
    virtual const char* Name() const = 0;

    AudioMixer& Mixer() const { return *mixer_; }
    const std::shared_ptr<AudioMixer>& MixerRef() const { return mixer_; }

protected:
    AudioDevice() : mixer_(AudioMixer::Create()) {}

private:
    std::shared_ptr<AudioMixer> mixer_;
};

// Opens the device of the backend named, or, for an empty name, of the
// running backend (Backend.h), else of the one that VORLANE_BACKEND names
// ("sdl" when it names none).  Null when the
// device cannot be opened; `why` (optional) then tells the reason.
std::shared_ptr<AudioDevice> OpenAudioDevice(std::string_view backend = {}, std::string* why = nullptr);

} // namespace platform
