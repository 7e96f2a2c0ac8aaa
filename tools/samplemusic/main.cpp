// samplemusic: the tune of the sample content, a few bars in C major
// synthesised from fixed numbers and encoded as Ogg Vorbis.
//
//   samplemusic <out.ogg>
//
// A program of its own: the framework's libraries carry the integer Vorbis
// decoder, whose entry points share their names with the encoder's.

#include <vorbis/vorbisenc.h>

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

// Encodes planar stereo samples (-1..1) as Ogg Vorbis.
bool WriteOgg(const std::string& path, long rate, const std::vector<float>& left, const std::vector<float>& right)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool ok = true;
    auto writePage = [&](const ogg_page& page) {
        ok = ok && std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out) ==
                       static_cast<std::size_t>(page.header_len);
        ok = ok && std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out) ==
                       static_cast<std::size_t>(page.body_len);
    };

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, rate, 0.2f) != 0) {
        vorbis_info_clear(&info);
        std::fclose(out);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Vorlane sample theme");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 12); // a fixed serial keeps the file the same every run

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);

    const std::size_t frames = left.size();
    std::size_t done = 0;
    bool eos = false;
    while (!eos) {
        const std::size_t n = std::min<std::size_t>(frames - done, 1024);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            std::copy_n(left.begin() + static_cast<std::ptrdiff_t>(done), n, buffer[0]);
            std::copy_n(right.begin() + static_cast<std::ptrdiff_t>(done), n, buffer[1]);
            done += n;
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n)); // 0 marks the end
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (!eos && ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    eos = ogg_page_eos(&page) != 0;
                }
            }
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return std::fclose(out) == 0 && ok;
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
    return WriteOgg(path, kRate, left, right);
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
