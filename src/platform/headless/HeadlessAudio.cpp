/*
 * Pulls the mix on request as interleaved 16-bit stereo: 480 frames give 960 samples.
 */
#include "platform/headless/HeadlessAudio.h"

namespace platform {

std::vector<std::int16_t> HeadlessAudioDevice::Render(std::size_t frames)
{
    std::vector<std::int16_t> out(frames * 2);
    Mixer().Render(out.data(), frames);
    rendered_ += frames;
    return out;
}

} // namespace platform
