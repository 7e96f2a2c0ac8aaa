#pragma once
// The layout of PCM sample data: 1 or 2 interleaved channels of 8-bit
// unsigned or 16-bit signed little-endian samples at any rate.

#include <cstdint>

namespace platform {

// The rate, channels and sample size of the mixer's output.
constexpr std::uint32_t kMixRate = 44100;
constexpr std::uint16_t kMixChannels = 2;
constexpr std::uint16_t kMixBits = 16;

struct PcmFormat {
    std::uint16_t channels = 1;
    std::uint16_t bitsPerSample = 16;
    std::uint32_t samplesPerSecond = 22050;

    // Bytes of one frame (one sample of every channel).
    constexpr std::uint32_t BlockAlign() const { return std::uint32_t(channels) * bitsPerSample / 8; }
    constexpr std::uint32_t BytesPerSecond() const { return BlockAlign() * samplesPerSecond; }
    // 1 or 2 channels of 8 or 16 bits at a non-zero rate.
    constexpr bool IsValid() const
    {
        return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
               samplesPerSecond != 0;
    }
    friend constexpr bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

} // namespace platform
