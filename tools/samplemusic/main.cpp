// samplemusic: the music of the sample content, short tunes synthesised
// from fixed numbers and encoded as Ogg Vorbis.
//
//   samplemusic <out.ogg>         writes the sample theme, a few bars in C major
//   samplemusic --tracks <folder> writes the music player's tunes into <folder>:
//                                 music_iw1 .. music_iw5, music_duel and
//                                 music_credits (".ogg"), each a few seconds
//                                 long in a key and tempo of its own
//
// A program of its own: the framework's libraries carry the integer Vorbis
// decoder, whose entry points share their names with the encoder's.

#include "../common/OggVorbisWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kTau = 2 * std::numbers::pi;
constexpr long kRate = 22050;

double NoteFrequency(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

struct Note {
    int midi;
    double start, beats; // in beats
};

// One voice of the mix: the notes as decaying tones with a few harmonics.
struct Voice {
    std::vector<Note> notes;
    double level, pan; // pan: -1 left .. 1 right
    int harmonics;
    double decay; // seconds
};

// The voices over `seconds` at `beat` seconds a beat, one channel or two.
// A looping mix is played again from its start as it ends: what sounds past
// its end goes on over its beginning, so the loop has no seam.
std::vector<std::vector<float>> Mix(const std::vector<Voice>& voices, double beat, double seconds, bool stereo,
                                    bool loops = false)
{
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::vector<float>> out(stereo ? 2 : 1, std::vector<float>(frames, 0.0f));
    for (const Voice& voice : voices) {
        for (const Note& n : voice.notes) {
            const auto first = static_cast<std::size_t>(n.start * beat * kRate);
            const double length = n.beats * beat;
            const double frequency = NoteFrequency(n.midi);
            for (std::size_t k = first; loops || k < frames; ++k) {
                const double t = double(k - first) / kRate;
                if (t > length + 0.3)
                    break;
                const std::size_t i = k % frames;
                const double attack = std::min(1.0, t / 0.01);
                const double release = t > length ? std::max(0.0, 1.0 - (t - length) / 0.3) : 1.0;
                const double envelope = attack * release * std::exp(-t / voice.decay);
                double v = 0;
                for (int h = 1; h <= voice.harmonics; ++h)
                    v += std::sin(kTau * frequency * h * t) / (h * h);
                v *= voice.level * envelope;
                if (stereo) {
                    out[0][i] += static_cast<float>(v * (1.0 - voice.pan));
                    out[1][i] += static_cast<float>(v * (1.0 + voice.pan));
                } else {
                    out[0][i] += static_cast<float>(v);
                }
            }
        }
    }
    return out;
}

bool WriteTheme(const std::string& path)
{
    constexpr double kBeat = 0.5; // seconds per quarter note
    // Four bars in C major: the tune in quarter notes, the bass in halves.
    const int tune[] = {72, 76, 79, 76, 77, 81, 79, 76, 74, 77, 76, 72, 74, 71, 72};
    const int bass[] = {48, 55, 53, 48, 43, 48, 43, 48};
    Voice melody{{}, 0.28, 0.25, 3, 0.9}, low{{}, 0.30, -0.3, 2, 1.6};
    for (int i = 0; i < 15; ++i)
        melody.notes.push_back({tune[i], double(i), i == 14 ? 2.0 : 0.9}); // the closing note is held
    for (int i = 0; i < 8; ++i)
        low.notes.push_back({bass[i], 2.0 * i, 1.9});

    OggVorbisOptions options;
    options.quality = 0.2f;
    options.serial = 12; // a fixed serial keeps the file the same every run
    options.title = "Vorlane sample theme";
    return WriteOggVorbis(path, kRate, Mix({melody, low}, kBeat, 16 * kBeat + 0.6, true), options);
}

// A tune of the music player: a melody over the steps of a scale from a
// root note, one note a beat, and a bass on the root and the fifth every
// two beats.
struct Track {
    const char* name;
    int root;              // midi note of the scale's first step
    const int* scale;      // semitones of the seven steps above the root
    std::vector<int> steps; // the melody, in scale steps (7 is the octave)
    double beat;           // seconds a beat
    int harmonics;
    bool loops;            // played over and over: the file is its bars, no ending
};

int ScaleNote(const Track& track, int step)
{
    const int octave = step >= 0 ? step / 7 : (step - 6) / 7;
    return track.root + 12 * octave + track.scale[step - 7 * octave];
}

bool WriteTrack(const std::string& folder, const Track& track, int serial)
{
    Voice melody{{}, 0.32, 0.0, track.harmonics, 0.7}, low{{}, 0.26, 0.0, 2, 1.2};
    const int count = static_cast<int>(track.steps.size());
    // A tune that ends holds its closing note; a loop goes straight on.
    for (int i = 0; i < count; ++i)
        melody.notes.push_back({ScaleNote(track, track.steps[static_cast<std::size_t>(i)]), double(i),
                                i == count - 1 && !track.loops ? 1.5 : 0.85});
    for (int i = 0; i < count; i += 2)
        low.notes.push_back({ScaleNote(track, (i / 2) % 2 == 0 ? -7 : -3), double(i), 1.8});

    OggVorbisOptions options;
    options.quality = 0.0f;
    options.serial = serial;
    options.title = std::string("Vorlane sample ") + track.name;
    // A loop lasts its beats exactly, so that its beat runs on across the
    // seam; a tune that ends gets its last note's fading tail.
    const double seconds = track.loops ? count * track.beat : (count + 1) * track.beat + 0.4;
    return WriteOggVorbis(folder + "/" + track.name + ".ogg", kRate,
                          Mix({melody, low}, track.beat, seconds, false, track.loops), options);
}

bool WriteTracks(const std::string& folder)
{
    static const int major[] = {0, 2, 4, 5, 7, 9, 11};
    static const int minor[] = {0, 2, 3, 5, 7, 8, 10};
    static const int dorian[] = {0, 2, 3, 5, 7, 9, 10};
    const Track tracks[] = {
        {"music_iw1", 67, major, {0, 2, 4, 2, 3, 5, 4, 1, 0, 1}, 0.40, 3, true},
        {"music_iw2", 69, minor, {4, 2, 0, 2, 4, 4, 4, 3, 1, 0}, 0.36, 2, true},
        {"music_iw3", 65, major, {0, 4, 7, 4, 5, 3, 1, 2, 0, -1}, 0.31, 3, true},
        {"music_iw4", 62, dorian, {0, 1, 2, 4, 3, 1, 2, 0, -1, 0}, 0.32, 4, true},
        {"music_iw5", 64, minor, {7, 6, 4, 5, 3, 4, 2, 1, 0, 1}, 0.34, 2, true},
        {"music_duel", 57, minor, {0, 0, 3, 0, 4, 3, 2, 0, 0, 0, 6, 7}, 0.20, 5, false},
        {"music_credits", 60, major, {0, 4, 7, 9, 7, 4, 5, 2, 0}, 0.48, 3, false},
    };
    int serial = 20;
    for (const Track& track : tracks)
        if (!WriteTrack(folder, track, serial++))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--tracks") == 0) {
        if (!WriteTracks(argv[2])) {
            std::fprintf(stderr, "samplemusic: cannot write the tracks into %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: samplemusic <out.ogg> | samplemusic --tracks <folder>\n");
        return 2;
    }
    if (!WriteTheme(argv[1])) {
        std::fprintf(stderr, "samplemusic: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
