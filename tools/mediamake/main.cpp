// mediamake: files in the formats the build reads through outside codecs,
// made from fixed numbers.
//
//   mediamake test <folder>        writes the test files into <folder>:
//     picture.jp2, picture.j2k     a 24 x 16 picture, lossless JPEG 2000 (a
//                                  JP2 file and a raw codestream); pixel
//                                  (x, y) is red (x * 37 + y * 11) & 255,
//                                  green (x * 5 ^ y * 29) & 255, blue
//                                  (x * y * 7 + 3) & 255
//     grey.j2k                     the same size, one component:
//                                  (x * 10 + y) & 255
//     tune.mod                     a four-channel module of three orders
//                                  (patterns 0, 1, 2 of 8 rows each) playing
//                                  one looped 32-byte sine cycle on channel 1
//                                  at periods 428, 214 and 107 (about 259,
//                                  518 and 1036 Hz)
//     tone.mp3                     one second of a 440 Hz sine, mono,
//                                  44100 Hz, 128 kbit/s
//   mediamake jp2 <in.png> <out.jp2>   an opaque PNG picture as a lossless
//                                  JP2 file
//   mediamake menutune <out>       the sample's menu tune, a four-channel
//                                  module of four orders, 5.76 s

#include <lame/lame.h>
#include <openjpeg.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Rows run from the top with no padding, so samples must hold width * height * components bytes;
// WriteJpeg2000 relies on this without checking.
struct Rgb {
    int width = 0, height = 0, components = 3;
    std::vector<std::uint8_t> samples; // interleaved
};

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // A short write is remembered rather than returned at once, so the file is closed in either
    // case.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// Swallows the codec's messages; callers learn of a failure from the returned bool and print their
// own line.
void Quiet(const char*, void*) {}

// Copies the picture into an OpenJPEG image, chooses reversible settings and encodes it as a JP2
// file or a raw codestream, as format says. Components must be 1 or 3 for the colour space to fit.
bool WriteJpeg2000(const std::string& path, const Rgb& picture, OPJ_CODEC_FORMAT format)
{
    std::vector<opj_image_cmptparm_t> parameters(std::size_t(picture.components));
    for (opj_image_cmptparm_t& p : parameters) {
        std::memset(&p, 0, sizeof p);
        // A step of 1 both ways gives each component the full picture size, with no subsampling.
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(picture.width);
        p.h = OPJ_UINT32(picture.height);
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(OPJ_UINT32(picture.components), parameters.data(),
                                          picture.components == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    if (!image)
        return false;
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(picture.width);
    image->y1 = OPJ_UINT32(picture.height);
    std::size_t pixels = std::size_t(picture.width) * std::size_t(picture.height);
    // The library keeps each component in a plane of its own, so the interleaved bytes are split:
    // green of pixel 2 in an RGB picture comes from samples[2 * 3 + 1], index 7.
    for (int c = 0; c < picture.components; ++c)
        for (std::size_t i = 0; i < pixels; ++i)
            image->comps[c].data[i] = picture.samples[i * std::size_t(picture.components) + std::size_t(c)];

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = 0; // lossless
    settings.cp_disto_alloc = 1;
    // Zero selects the integer wavelet, which can be undone exactly; the other one rounds and
    // would lose the lossless result.
    settings.irreversible = 0;
    int smallest = picture.width < picture.height ? picture.width : picture.height;
    int resolutions = 1;
    // Each further resolution halves the picture, so the count stops before the shorter side would
    // fall below one pixel, and at 6 at the latest. A 24 x 16 picture passes 2, 4, 8 and 16 and
    // gets 5; a side of 1 leaves 1.
    while (resolutions < 6 && (1 << resolutions) <= smallest)
        ++resolutions;
    settings.numresolution = resolutions;
    // The colour transform mixes the first three components, so a grey picture must go without it.
    if (picture.components == 3)
        settings.tcp_mct = 1;

    opj_codec_t* codec = opj_create_compress(format);
    opj_set_error_handler(codec, Quiet, nullptr);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_info_handler(codec, Quiet, nullptr);
    bool ok = opj_setup_encoder(codec, &settings, image);
    opj_stream_t* stream = ok ? opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE) : nullptr;
    // Each step runs only if the one before succeeded, and the objects below are released either
    // way.
    ok = stream && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
         opj_end_compress(codec, stream);
    if (stream)
        opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok;
}

Rgb TestPicture()
{
    Rgb picture;
    picture.width = 24;
    picture.height = 16;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            picture.samples.push_back(std::uint8_t((x * 37 + y * 11) & 255));
            // Multiplication binds tighter than ^, so pixel (3, 2) has green 15 ^ 58 = 53, beside
            // red 133 and blue 45.
            picture.samples.push_back(std::uint8_t((x * 5 ^ y * 29) & 255));
            picture.samples.push_back(std::uint8_t((x * y * 7 + 3) & 255));
        }
    return picture;
}

Rgb GreyPicture()
{
    Rgb picture;
    picture.width = 24;
    picture.height = 16;
    picture.components = 1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.samples.push_back(std::uint8_t((x * 10 + y) & 255));
    return picture;
}

bool ReadPng(const std::string& path, Rgb& out)
{
    png_image image;
    // The library expects the structure zeroed, apart from the version, before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The format must be set before PNG_IMAGE_SIZE is used, as the size follows from it: three
    // bytes a pixel. The stride of 0 passed below means rows without padding.
    image.format = PNG_FORMAT_RGB;
    out.width = int(image.width);
    out.height = int(image.height);
    out.components = 3;
    out.samples.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.samples.data(), 0, nullptr) != 0;
}

// The plain four-channel module layout, written byte by byte.
class ModuleWriter {
public:
    // Sample numbers count from 1, and 0 in sample or period means no new sample or note. Period
    // has room for 12 bits, effect for 4 and parameter for 8; higher bits are cut off on writing.
    struct Cell {
        int sample = 0, period = 0, effect = 0, parameter = 0;
    };
    using Pattern = std::vector<std::vector<Cell>>; // 64 rows of 4 cells

    void Byte(int v) { bytes_.push_back(std::uint8_t(v)); }
    // Module files store the high byte first: 428 is written as 01 AC.
    void Word(int v)
    {
        Byte(v >> 8 & 0xFF);
        Byte(v & 0xFF);
    }
    // Writes exactly length bytes, cutting longer text and filling shorter text with zeros, so the
    // fields behind it keep their fixed offsets.
    void Text(const std::string& text, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i)
            Byte(i < text.size() ? text[i] : 0);
    }

    // Lays out a header of 1084 bytes, then 1024 bytes a pattern, then the sample data; the test
    // tune comes to 1084 + 3 * 1024 + 32 = 4188. Callers must pass at most 31 samples and 128
    // orders, and patterns of 64 rows by 4 cells. Players take the number of patterns from the
    // highest order, so the list must end with that pattern.
    std::vector<std::uint8_t> Write(const std::string& title, const std::vector<std::vector<std::int8_t>>& samples,
                                    const std::vector<int>& orders, const std::vector<Pattern>& patterns)
    {
        bytes_.clear();
        Text(title, 20);
        for (int s = 0; s < 31; ++s) {
            bool used = std::size_t(s) < samples.size();
            // Lengths are counted in 16-bit words, so 32 bytes give 16. Samples need an even
            // length: an odd last byte would be left out of the count but still written, shifting
            // the samples after it.
            int words = used ? int(samples[std::size_t(s)].size() / 2) : 0;
            Text(used ? "cycle" : "", 22);
            Word(words);
            Byte(0);              // finetune
            Byte(used ? 64 : 0);  // volume
            Word(0);              // loop start (words)
            // A loop length of one word is the format's way of saying that a sample does not loop.
            Word(used ? words : 1); // loop length (words): the whole cycle repeats
        }
        Byte(int(orders.size()));
        Byte(127);
        for (int i = 0; i < 128; ++i)
            Byte(std::size_t(i) < orders.size() ? orders[std::size_t(i)] : 0);
        Text("M.K.", 4);
        for (const Pattern& pattern : patterns)
            for (int row = 0; row < 64; ++row)
                for (int channel = 0; channel < 4; ++channel) {
                    Cell cell = pattern[std::size_t(row)][std::size_t(channel)];
                    // The sample number is split between the first and third bytes. Sample 2 at
                    // period 856 (0x358) with effect 0xC and parameter 40 becomes 03 58 2C 28.
                    Byte((cell.sample & 0xF0) | (cell.period >> 8 & 0x0F));
                    Byte(cell.period & 0xFF);
                    Byte((cell.sample & 0x0F) << 4 | (cell.effect & 0x0F));
                    Byte(cell.parameter & 0xFF);
                }
        // Nothing separates the samples, so they must follow in the order of their records above.
        for (const std::vector<std::int8_t>& sample : samples)
            for (std::int8_t v : sample)
                Byte(std::uint8_t(v));
        return bytes_;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// The point at i = length is left out because it equals the first one, so the loop joins without a
// doubled zero. The amplitude must not exceed 127, or the cast to 8 bits would wrap.
std::vector<std::int8_t> SineCycle(int length, double amplitude)
{
    std::vector<std::int8_t> cycle;
    for (int i = 0; i < length; ++i)
        cycle.push_back(std::int8_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * i / length))));
    return cycle;
}

ModuleWriter::Pattern EmptyPattern()
{
    return ModuleWriter::Pattern(64, std::vector<ModuleWriter::Cell>(4));
}

std::vector<std::uint8_t> TestTune()
{
    std::vector<ModuleWriter::Pattern> patterns;
    // Halving the period doubles the playback rate, so each order sounds an octave above the one
    // before.
    for (int period : {428, 214, 107}) {
        ModuleWriter::Pattern pattern = EmptyPattern();
        pattern[0][0] = {1, period, 0, 0};
        // Parameter 0 enters the next order at its first row; rows 8 to 63 are stored but not
        // reached.
        pattern[7][1] = {0, 0, 0xD, 0}; // pattern break: 8 rows an order
        patterns.push_back(pattern);
    }
    return ModuleWriter().Write("vorlane test tune", {SineCycle(32, 100)}, {0, 1, 2}, patterns);
}

// The menu tune: an arpeggio in A minor over a bass, four orders (A minor,
// F, C, G) of 12 rows, 1.44 s each.
std::vector<std::uint8_t> MenuTune()
{
    // Periods from C-1 to B-3 (finetune 0).
    const int periods[] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                           428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                           214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
    // Semitones above C, used as indexes into periods. With the 12 added below the highest is 28,
    // well inside the 36 entries.
    const int chords[4][3] = {{9, 12, 16}, {5, 9, 12}, {0, 4, 7}, {7, 11, 14}};
    const int bass[4] = {9, 5, 0, 7};
    const int steps[4] = {0, 1, 2, 1}; // up and back down the chord
    std::vector<ModuleWriter::Pattern> patterns;
    for (int p = 0; p < 4; ++p) {
        ModuleWriter::Pattern pattern = EmptyPattern();
        // Effect 0xC sets the volume, up to 64; the bass is struck at 40 and again, softer, at 30
        // halfway through the order.
        pattern[0][0] = {2, periods[bass[p]], 0xC, 40};
        pattern[6][0] = {2, periods[bass[p]], 0xC, 30};
        for (int row = 0; row < 12; row += 3) {
            // Rows 0, 3, 6 and 9 take steps 0, 1, 2 and 1. In A minor that gives indexes 21, 24,
            // 28 and 24, or periods 254, 214, 170 and 214.
            int tone = chords[p][steps[row / 3]] + 12;
            pattern[std::size_t(row)][1] = {1, periods[tone], 0xC, row == 0 ? 48 : 36};
        }
        // The chord's top tone sounds quietly in a channel of its own beneath the arpeggio.
        pattern[0][2] = {1, periods[chords[p][2] + 12], 0xC, 16};
        pattern[11][3] = {0, 0, 0xD, 0}; // 12 rows an order
        patterns.push_back(pattern);
    }
    std::vector<std::int8_t> soft = SineCycle(32, 90);
    std::vector<std::int8_t> deep;
    // One cycle takes 64 bytes against 32 for the other sample, so the same period sounds an
    // octave lower. The two amplitudes add up to 90 at most, which fits a signed byte.
    for (int i = 0; i < 64; ++i) // a rounder bass: a sine with a little of its octave
        deep.push_back(std::int8_t(std::lround(70 * std::sin(2 * std::numbers::pi * i / 64) +
                                               20 * std::sin(4 * std::numbers::pi * i / 64))));
    // The list order fixes the numbers used in the cells: soft is sample 1 and deep is sample 2.
    return ModuleWriter().Write("vorlane menu", {soft, deep}, {0, 1, 2, 3}, patterns);
}

bool WriteTone(const std::string& path)
{
    const int rate = 44100;
    std::vector<short> pcm(rate);
    for (int i = 0; i < rate; ++i)
        pcm[std::size_t(i)] = short(std::lround(12000 * std::sin(2 * std::numbers::pi * 440.0 * i / rate)));
    lame_global_flags* lame = lame_init();
    if (!lame)
        return false;
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 128);
    // Without the tag no extra information frame is put in front of the sound.
    lame_set_bWriteVbrTag(lame, 0);
    lame_set_quality(lame, 5);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return false;
    }
    // LAME's worst case for one call is 1.25 bytes a sample plus 7200; the second 7200 leaves room
    // for the flush.
    std::vector<unsigned char> out(std::size_t(rate) * 5 / 4 + 7200 + 7200);
    int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), rate, out.data(), int(out.size()));
    // The encoder holds back unfinished frames, so the flush adds them behind the first n bytes. A
    // negative n is an error code and must not be used as an offset.
    int m = n >= 0 ? lame_encode_flush(lame, out.data() + n, int(out.size()) - n) : -1;
    lame_close(lame);
    if (n < 0 || m < 0)
        return false;
    out.resize(std::size_t(n + m));
    return WriteFile(path, std::vector<std::uint8_t>(out.begin(), out.end()));
}

int Fail(const std::string& what)
{
    std::fprintf(stderr, "mediamake: %s\n", what.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "test" && argc == 3) {
        std::string folder = std::string(argv[2]) + "/";
        // The first failure ends the run, and files written before it stay. The folder must
        // already exist, as nothing here creates it.
        if (!WriteJpeg2000(folder + "picture.jp2", TestPicture(), OPJ_CODEC_JP2) ||
            !WriteJpeg2000(folder + "picture.j2k", TestPicture(), OPJ_CODEC_J2K) ||
            !WriteJpeg2000(folder + "grey.j2k", GreyPicture(), OPJ_CODEC_J2K))
            return Fail("cannot write the JPEG 2000 pictures in " + folder);
        if (!WriteFile(folder + "tune.mod", TestTune()))
            return Fail("cannot write " + folder + "tune.mod");
        if (!WriteTone(folder + "tone.mp3"))
            return Fail("cannot write " + folder + "tone.mp3");
        return 0;
    }
    if (mode == "jp2" && argc == 4) {
        Rgb picture;
        if (!ReadPng(argv[2], picture))
            return Fail(std::string("cannot read ") + argv[2]);
        if (!WriteJpeg2000(argv[3], picture, OPJ_CODEC_JP2))
            return Fail(std::string("cannot write ") + argv[3]);
        return 0;
    }
    if (mode == "menutune" && argc == 3) {
        if (!WriteFile(argv[2], MenuTune()))
            return Fail(std::string("cannot write ") + argv[2]);
        return 0;
    }
    std::fprintf(stderr, "usage: mediamake test <folder> | jp2 <in.png> <out.jp2> | menutune <out>\n");
    return 2;
}
