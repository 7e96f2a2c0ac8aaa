// Writes a short Ogg Vorbis tone for the tests and the sample content:
//   oggtone <out.ogg> <channels 1|2> <rate> <frames> [frequency]
// The left channel holds a sine of the frequency (440 Hz by default), the
// right channel the same an octave higher.

#include "../common/OggVorbisWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: oggtone <out.ogg> <channels 1|2> <rate> <frames> [frequency]\n");
        return 2;
    }
    int channels = std::atoi(argv[2]);
    long rate = std::atol(argv[3]);
    long frames = std::atol(argv[4]);
    double frequency = argc > 5 ? std::atof(argv[5]) : 440.0;
    if ((channels != 1 && channels != 2) || rate <= 0 || frames <= 0) {
        std::fprintf(stderr, "oggtone: bad arguments\n");
        return 2;
    }
    std::vector<std::vector<float>> samples(static_cast<std::size_t>(channels),
                                            std::vector<float>(static_cast<std::size_t>(frames)));
    for (long i = 0; i < frames; ++i) {
        double t = double(i) / double(rate);
        for (int c = 0; c < channels; ++c)
            samples[c][i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * frequency * (c + 1) * t));
    }
    OggVorbisOptions options; // quality 0.1, serial 1: the output is the same every run
    if (!WriteOggVorbis(argv[1], rate, samples, options)) {
        std::fprintf(stderr, "oggtone: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
