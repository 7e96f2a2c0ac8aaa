// The click and the button sounds of the sample content: short chirps
// with a breath of noise, 16-bit mono RIFF WAVE, made from fixed numbers
// so every run writes the same bytes.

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

// A falling chirp from `high` to `low` Hz with a breath of noise at its
// start, `millis` long, fading with `decay` seconds.
struct Chirp {
    double low, high;
    std::uint32_t millis;
    double decay;
};

bool WriteChirp(const std::string& path, const Chirp& chirp)
{
    constexpr std::uint32_t kRate = 22050;
    const std::uint32_t frames = kRate * chirp.millis / 1000;
    std::vector<std::uint8_t> pcm;
    double phase = 0;
    std::uint32_t noise = 12345;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        const double frequency = chirp.low + (chirp.high - chirp.low) * std::exp(-t / 0.015);
        phase += kTau * frequency / kRate;
        noise = noise * 1103515245u + 12345u;
        const double hiss = ((noise >> 16) & 0x7FFF) / 16384.0 - 1.0;
        const double v = 0.6 * std::exp(-t / chirp.decay) * std::sin(phase) + 0.15 * std::exp(-t / 0.004) * hiss;
        const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
        PutU16(pcm, static_cast<std::uint16_t>(sample));
    }

    return WritePcmWav(path, kRate, pcm);
}

// One chirp for each state a button plays a sound in, written as
// `<prefix><state>.wav`: activated, deactivated, selected, deselected.
bool WriteStateChirps(const std::string& prefix, const Chirp (&chirps)[4])
{
    const char* states[] = {"activated", "deactivated", "selected", "deselected"};
    for (std::size_t i = 0; i < std::size(chirps); ++i)
        if (!WriteChirp(prefix + states[i] + ".wav", chirps[i]))
            return false;
    return true;
}

} // namespace

bool WritePcmWav(const std::string& path, std::uint32_t rate, const std::vector<std::uint8_t>& pcm)
{
    std::vector<std::uint8_t> wav;
    PutTag(wav, "RIFF");
    PutU32(wav, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + pcm.size()));
    PutTag(wav, "WAVE");
    PutTag(wav, "fmt ");
    PutU32(wav, 16);
    PutU16(wav, 1); // PCM
    PutU16(wav, 1); // mono
    PutU32(wav, rate);
    PutU32(wav, rate * 2);
    PutU16(wav, 2);
    PutU16(wav, 16);
    PutTag(wav, "data");
    PutU32(wav, static_cast<std::uint32_t>(pcm.size()));
    wav.insert(wav.end(), pcm.begin(), pcm.end());
    return WriteBytes(path, wav);
}

bool WriteClick(const std::string& folder)
{
    return WriteChirp(folder + "/click.wav", {700, 1500, 90, 0.025});
}

bool WriteButtonSounds(const std::string& folder)
{
    // Hovering rises and leaving falls, softly; pressing and releasing click.
    return WriteStateChirps(folder + "/button_", {{1400, 1100, 60, 0.012},
                                                  {700, 900, 60, 0.012},
                                                  {500, 1200, 80, 0.020},
                                                  {900, 1600, 70, 0.015}});
}

bool WriteDefaultButtonSounds(const std::string& folder)
{
    // Drier and shorter than the sample buttons' own: a tick on hover, a
    // lower one on leaving, a knock on pressing and a lighter one on release.
    return WriteStateChirps(folder + "/default_button_", {{1800, 2400, 40, 0.008},
                                                          {1200, 1500, 40, 0.008},
                                                          {350, 900, 70, 0.018},
                                                          {600, 1300, 50, 0.012}});
}

bool WriteCheckBoxSounds(const std::string& folder)
{
    // The options' and the wizard's check boxes: lighter ticks than the
    // buttons', a bright one as the box is pressed and a softer one as it is
    // let go.
    return WriteStateChirps(folder + "/options_checkbox_", {{2200, 2800, 30, 0.006},
                                                            {1500, 1800, 30, 0.006},
                                                            {1000, 2200, 50, 0.012},
                                                            {1400, 2600, 40, 0.009}});
}

bool WriteMoneySpent(const std::string& folder)
{
    // Two coins dropping: a bright ping and a higher one 70 ms later, each
    // with a faint inharmonic ring, the whole a third of a second.
    constexpr std::uint32_t kRate = 22050;
    constexpr std::uint32_t frames = kRate / 3;
    const struct {
        double start, frequency;
    } pings[] = {{0.0, 1975.5}, {0.07, 2637.0}};
    std::vector<std::uint8_t> pcm;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        double v = 0;
        for (const auto& p : pings) {
            const double u = t - p.start;
            if (u < 0)
                continue;
            const double envelope = std::min(1.0, u / 0.002) * std::exp(-u / 0.06);
            v += 0.35 * envelope * (std::sin(kTau * p.frequency * u) + 0.3 * std::sin(kTau * p.frequency * 2.76 * u));
        }
        const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
        PutU16(pcm, static_cast<std::uint16_t>(sample));
    }
    return WritePcmWav(folder + "/money_spent.wav", kRate, pcm);
}

} // namespace samplegen
