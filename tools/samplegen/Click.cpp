// The click of the sample content: a short falling chirp with a breath
// of noise, 16-bit mono RIFF WAVE, made from fixed numbers so every run
// writes the same bytes.

#include "SampleMedia.h"

#include "platform/text/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace samplegen {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(platform::Cp1251ToUtf8(path).c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

bool WriteClick(const std::string& folder)
{
    constexpr std::uint32_t kRate = 22050;
    constexpr std::uint32_t kFrames = kRate * 9 / 100; // 90 ms
    std::vector<std::uint8_t> pcm;
    double phase = 0;
    std::uint32_t noise = 12345;
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        const double t = double(i) / kRate;
        const double frequency = 700 + 800 * std::exp(-t / 0.015); // a falling chirp
        phase += kTau * frequency / kRate;
        noise = noise * 1103515245u + 12345u;
        const double hiss = ((noise >> 16) & 0x7FFF) / 16384.0 - 1.0;
        const double v = 0.6 * std::exp(-t / 0.025) * std::sin(phase) + 0.15 * std::exp(-t / 0.004) * hiss;
        const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
        PutU16(pcm, static_cast<std::uint16_t>(sample));
    }

    std::vector<std::uint8_t> wav;
    PutTag(wav, "RIFF");
    PutU32(wav, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + pcm.size()));
    PutTag(wav, "WAVE");
    PutTag(wav, "fmt ");
    PutU32(wav, 16);
    PutU16(wav, 1); // PCM
    PutU16(wav, 1); // mono
    PutU32(wav, kRate);
    PutU32(wav, kRate * 2);
    PutU16(wav, 2);
    PutU16(wav, 16);
    PutTag(wav, "data");
    PutU32(wav, static_cast<std::uint32_t>(pcm.size()));
    wav.insert(wav.end(), pcm.begin(), pcm.end());
    return WriteBytes(folder + "/click.wav", wav);
}

} // namespace samplegen
