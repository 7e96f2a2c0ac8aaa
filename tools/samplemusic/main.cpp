// samplemusic: the tune of the sample content, a few bars in C major
// synthesised from fixed numbers and encoded as Ogg Vorbis.
//
//   samplemusic <out.ogg>
//
// A program of its own: the framework's libraries carry the integer Vorbis
// decoder, whose entry points share their names with the encoder's.

#include "../common/OggVorbisWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kTau = 2 * std::numbers::pi;

double NoteFrequency(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

bool WriteTheme(const std::string& path)
{
    constexpr long kRate = 22050;
    constexpr double kBeat = 0.5; // seconds per quarter note
    struct Note {
        int midi;
        double start, beats; // in quarter notes
    };
    // Four bars in C major: the tune in quarter notes, the bass in halves.
    const int tune[] = {72, 76, 79, 76, 77, 81, 79, 76, 74, 77, 76, 72, 74, 71, 72};
    const int bass[] = {48, 55, 53, 48, 43, 48, 43, 48};
    std::vector<Note> melody, low;
    for (int i = 0; i < 15; ++i)
        melody.push_back({tune[i], double(i), i == 14 ? 2.0 : 0.9}); // the closing note is held
    for (int i = 0; i < 8; ++i)
        low.push_back({bass[i], 2.0 * i, 1.9});

    const double seconds = 16 * kBeat + 0.6;
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
    auto voice = [&](const Note& n, double level, double pan, int harmonics, double decay) {
        const auto first = static_cast<std::size_t>(n.start * kBeat * kRate);
        const double length = n.beats * kBeat;
        const double frequency = NoteFrequency(n.midi);
        for (std::size_t i = first; i < frames; ++i) {
            const double t = double(i - first) / kRate;
            if (t > length + 0.3)
                break;
            const double attack = std::min(1.0, t / 0.01);
            const double release = t > length ? std::max(0.0, 1.0 - (t - length) / 0.3) : 1.0;
            const double envelope = attack * release * std::exp(-t / decay);
            double v = 0;
            for (int h = 1; h <= harmonics; ++h)
                v += std::sin(kTau * frequency * h * t) / (h * h);
            v *= level * envelope;
            left[i] += static_cast<float>(v * (1.0 - pan));
            right[i] += static_cast<float>(v * (1.0 + pan));
        }
    };
    for (const Note& n : melody)
        voice(n, 0.28, 0.25, 3, 0.9);
    for (const Note& n : low)
        voice(n, 0.30, -0.3, 2, 1.6);
    OggVorbisOptions options;
    options.quality = 0.2f;
    options.serial = 12; // a fixed serial keeps the file the same every run
    options.title = "Vorlane sample theme";
    return WriteOggVorbis(path, kRate, {left, right}, options);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: samplemusic <out.ogg>\n");
        return 2;
    }
    if (!WriteTheme(argv[1])) {
        std::fprintf(stderr, "samplemusic: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
