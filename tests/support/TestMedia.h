#pragma once

// The files mediamake makes for the codec tests at build time, in the
// "media" folder of the test programs' output folder, and what they hold.

#include "support/TestPaths.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_media {

inline std::string Path(const std::string& name)
{
    return std::string(VORLANE_TEST_OUTPUT_DIR) + "/media/" + name;
}

constexpr int kPictureWidth = 24;
constexpr int kPictureHeight = 16;

// picture.jp2 and picture.j2k, as 0xAARRGGBB.
inline std::uint32_t PicturePixel(int x, int y)
{
    return 0xFF000000u | std::uint32_t((x * 37 + y * 11) & 255) << 16 | std::uint32_t((x * 5 ^ y * 29) & 255) << 8 |
           std::uint32_t((x * y * 7 + 3) & 255);
}

// grey.j2k, as 0xAARRGGBB.
inline std::uint32_t GreyPixel(int x, int y)
{
    return 0xFF000000u | std::uint32_t((x * 10 + y) & 255) * 0x010101u;
}

// tone.mp3: one second of 440 Hz.
constexpr double kToneHz = 440.0;
// tune.mod: orders 0, 1 and 2 each sound one tone for 8 rows of 0.12 s.
constexpr double kTuneHz[3] = {259.0, 518.0, 1036.0};
constexpr double kTuneOrderSeconds = 0.96;

// The frequency of a tone in `samples` (one channel) at `rate`, from the
// rising zero crossings between the first and the last.
inline double ToneFrequency(const std::vector<std::int16_t>& samples, double rate)
{
    std::ptrdiff_t first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0)
                first = std::ptrdiff_t(i);
            else
                ++crossings;
            last = std::ptrdiff_t(i);
        }
    }
    if (crossings == 0)
        return 0.0;
    return crossings * rate / double(last - first);
}

// Every `channels`-th sample from `channel` on.
inline std::vector<std::int16_t> Channel(const std::vector<std::int16_t>& samples, int channels, int channel)
{
    std::vector<std::int16_t> out;
    for (std::size_t i = std::size_t(channel); i < samples.size(); i += std::size_t(channels))
        out.push_back(samples[i]);
    return out;
}

inline double Rms(const std::vector<std::int16_t>& samples)
{
    double sum = 0;
    for (std::int16_t s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

} // namespace test_media
