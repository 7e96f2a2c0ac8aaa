#pragma once
// The headless audio device: nothing reaches a speaker; the mix is rendered
// when a caller asks, so the samples can be checked exactly.

#include "platform/audio/AudioDevice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class HeadlessAudioDevice final : public AudioDevice {
public:
    const char* Name() const override { return "headless"; }

    // The next `frames` stereo frames of the mix (2 x frames samples, left
    // first).
    std::vector<std::int16_t> Render(std::size_t frames);
    // Frames rendered so far.
    std::uint64_t RenderedFrames() const { return rendered_; }

private:
    std::uint64_t rendered_ = 0;
};

} // namespace platform
