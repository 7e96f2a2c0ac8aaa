/*
 * Runs the TGA, GIF, PNG and JPEG readers on files built in memory and compares the decoded pixels
 * with separately computed values. A test makes the bytes with a fixture, by hand or with the
 * library's own writer, Decode hands them to a reader, and the result is checked as 32-bit words
 * with alpha in the top byte, then red, green and blue. Cut GIF and JPEG data may still give an
 * image, while the refusal tests expect none at all.
 */
#include "framework/imagelib/ImageFixtures.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/imagelib/ImageSource.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>

using namespace imagefixtures;
namespace IL = Kivo::ImageLib;

namespace {

// Varies alpha as well as colour: (1, 2) gives 0x33143C0D. Red passes 255 from x = 13 and green
// from y = 9, and the surplus bits are OR-ed into the next channel. The PNG round trip compares
// with the same words, so this does not matter there.
uint32_t Pattern(int x, int y)
{
    return uint32_t(0x11000000u * uint32_t((x + y) % 16)) | uint32_t(x * 20) << 16 | uint32_t(y * 30) << 8 |
           uint32_t((x * 7 + y * 3) & 0xFF);
}

uint32_t Px(const IL::Image& image, int x, int y)
{
    // Rows follow one another without padding, top row first. There is no range check, so x and y
    // must lie inside the image.
    return image.mBits[size_t(y) * size_t(image.mWidth) + size_t(x)];
}

int Channel(uint32_t p, int shift)
{
    return int((p >> shift) & 0xFF);
}

} // namespace

// ---------------------------------------------------------------- TGA

TEST(TgaReader, ThirtyTwoBitRowsAreStoredBottomUp)
{
    // The list starts with the top row, while MakeTga writes the bottom row first; a match by
    // plain index shows that the reader turned the rows over. Alpha comes through as stored, even
    // zero, as in 0x000000FF.
    const std::vector<uint32_t> pixels = {0x80FF0000, 0xFF00FF00, 0x000000FF, 0x12345678, 0xFFFFFFFF, 0x01020304};
    const auto image = Decode(IL::ReadTGAImage, MakeTga(3, 2, 32, pixels));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mWidth, 3);
    EXPECT_EQ(image->mHeight, 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image->mBits[i], pixels[size_t(i)]) << "pixel " << i;
}

TEST(TgaReader, RefusedFiles)
{
    const std::vector<uint32_t> four(4, 0xFF808080);
    Bytes cutShort = MakeTga(2, 2, 32, four);
    cutShort.resize(cutShort.size() - 1);
    Bytes hugeClaim = MakeTga(1, 1, 32, {0xFFFFFFFF});
    hugeClaim[12] = hugeClaim[13] = 0xFF; // 65535 wide, one pixel of data
    Bytes tallClaim = MakeTga(1, 1, 32, {0xFFFFFFFF});
    tallClaim[14] = 0x01;
    tallClaim[15] = 0x40; // 16385 rows
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"24-bit pixels", MakeTga(2, 2, 24, four)},
        {"header cut short", Bytes(17, 0)},
        {"rows cut short", cutShort},
        {"wider than the file holds", hugeClaim},
        {"taller than the largest side", tallClaim},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Decode(IL::ReadTGAImage, c.bytes)) << c.name;
}

// ---------------------------------------------------------------- GIF

namespace {

const std::vector<uint32_t> kFourColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

std::vector<uint8_t> Indices(int width, int height, int modulo)
{
    std::vector<uint8_t> v;
    // Runs of three equal indices give the encoder strings to compress, and adding y makes
    // neighbouring rows differ, so a misplaced row shows up. For width 8 and modulo 4, row 0 is 0
    // 0 0 1 1 1 2 2 and row 1 is 1 1 1 2 2 2 3 3.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            v.push_back(uint8_t((x / 3 + y) % modulo));
    return v;
}

uint32_t Opaque(uint32_t rgb)
{
    return 0xFF000000u | rgb;
}

// The caller passes the table that applies to the image. A transparent index gives 0 even when the
// table has a colour for it, so it is tested first. A failing ASSERT leaves this helper, not the
// calling test.
void ExpectGifPixels(const IL::Image& image, const GifLayout& layout, const std::vector<uint32_t>& table)
{
    ASSERT_EQ(image.mWidth, layout.width);
    ASSERT_EQ(image.mHeight, layout.height);
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x) {
            const int index = layout.indices[size_t(y * layout.width + x)];
            const uint32_t want = index == layout.transparentIndex ? 0u
                                  : size_t(index) < table.size() ? Opaque(table[size_t(index)])
                                                                 : 0u;
            ASSERT_EQ(Px(image, x, y), want) << "pixel " << x << "," << y;
        }
}

} // namespace

// The code width changes within this small stream. Clear, 0, 1 and 1 take 3 bits each; the second
// 1 adds entry 7, the last that fits 3 bits, so 0 and end take 4 bits each. That makes 12 + 8 = 20
// bits, held in three data bytes.
TEST(GifReader, HandMadeTwoByTwo)
{
    // Screen 2 x 2, a global table of four colours, one image whose LZW data
    // (code size 2) reads clear, 0, 1, 1, 0, end.
    const Bytes gif = {'G', 'I', 'F', '8', '7', 'a', 2, 0, 2, 0, 0x81, 0, 0,
                       0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                       ',', 0, 0, 0, 0, 2, 0, 2, 0, 0,
                       2, 3, 0x44, 0x02, 0x05, 0, ';'};
    const auto image = Decode(IL::ReadGIFImage, gif);
    ASSERT_TRUE(image);
    EXPECT_EQ(Px(*image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Px(*image, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(Px(*image, 0, 1), 0xFF00FF00u);
    EXPECT_EQ(Px(*image, 1, 1), 0xFFFF0000u);
}

TEST(GifReader, DecodesCompressedImages)
{
    struct Case {
        const char* name;
        GifLayout layout;
    };
    std::vector<Case> cases;
    {
        GifLayout s;
        s.width = 40;
        s.height = 30;
        s.globalTable = kFourColours;
        s.indices = Indices(40, 30, 4);
        s.withComment = true;
        cases.push_back({"plain with comment", s});
    }
    {
        GifLayout s;
        s.width = 200;
        s.height = 150;
        s.minCodeSize = 8;
        for (int i = 0; i < 256; ++i)
            s.globalTable.push_back(uint32_t(i * 0x010101));
        for (int i = 0; i < 200 * 150; ++i)
            s.indices.push_back(uint8_t((i * 7 / 13) % 256));
        cases.push_back({"table fills and clears", s});
    }
    {
        GifLayout s;
        s.width = 64;
        s.height = 64;
        s.globalTable = kFourColours;
        // In a long run the encoder uses a string right after defining it, so the decoder meets
        // codes that are not in its table yet and has to build them from the previous string.
        s.indices.assign(64 * 64, 2);
        cases.push_back({"one long run", s});
    }
    // Interlaced rows come in four passes starting at rows 0, 4, 2 and 1, with steps 8, 8, 4 and
    // 2. Height 1 has just the first pass, height 2 skips the two in the middle, and height 5 uses
    // all four, in the row order 0, 4, 2, 1, 3. Heights 9 and 17 give the first pass a second and
    // a third row.
    for (int height : {1, 2, 3, 5, 9, 17}) {
        GifLayout s;
        s.width = 5;
        s.height = height;
        s.interlaced = true;
        s.globalTable = kFourColours;
        s.indices = Indices(5, height, 4);
        cases.push_back({"interlaced", s});
    }
    {
        GifLayout s;
        s.width = 12;
        s.height = 4;
        // Using this table in place of the local one would give wrong colours for indices 0 and 1
        // and zero for 2 and 3.
        s.globalTable = {0x111111, 0x222222};
        s.localTable = kFourColours;
        s.indices = Indices(12, 4, 4);
        cases.push_back({"local table wins", s});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " height " + std::to_string(c.layout.height));
        const auto image = Decode(IL::ReadGIFImage, MakeGif(c.layout));
        ASSERT_TRUE(image);
        ExpectGifPixels(*image, c.layout, c.layout.localTable.empty() ? c.layout.globalTable : c.layout.localTable);
    }
}

TEST(GifReader, TransparentIndexGivesZero)
{
    GifLayout s;
    s.width = 8;
    s.height = 8;
    s.globalTable = kFourColours;
    s.transparentIndex = 1;
    s.indices = Indices(8, 8, 4);
    const auto image = Decode(IL::ReadGIFImage, MakeGif(s));
    ASSERT_TRUE(image);
    ExpectGifPixels(*image, s, s.globalTable);
    // The index here is (3 / 3 + 0) % 4 = 1. The whole word is 0, so the table's green does not
    // remain under zero alpha.
    EXPECT_EQ(Px(*image, 3, 0), 0u);
}

TEST(GifReader, MissingTableEntriesAreTransparentBlack)
{
    // Indices 0-3 against a table of two entries, and against no table.
    GifLayout small;
    small.width = 8;
    small.height = 2;
    small.globalTable = {0xABCDEF, 0x123456};
    small.indices = Indices(8, 2, 4);
    auto image = Decode(IL::ReadGIFImage, MakeGif(small));
    ASSERT_TRUE(image);
    ExpectGifPixels(*image, small, small.globalTable);

    GifLayout none = small;
    none.globalTable.clear();
    image = Decode(IL::ReadGIFImage, MakeGif(none));
    ASSERT_TRUE(image);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(image->mBits[i], 0u);

    // Code size 8 lets every index up to 255 through a four-entry table.
    GifLayout wide;
    wide.width = 16;
    wide.height = 16;
    wide.minCodeSize = 8;
    wide.globalTable = kFourColours;
    // The indices run down from 255, so just the last four pixels, with indices 3 to 0, find a
    // colour.
    for (int i = 0; i < 256; ++i)
        wide.indices.push_back(uint8_t(255 - i));
    image = Decode(IL::ReadGIFImage, MakeGif(wide));
    ASSERT_TRUE(image);
    ExpectGifPixels(*image, wide, wide.globalTable);
}

TEST(GifReader, DataEndingEarlyKeepsTheRowsDecoded)
{
    GifLayout s;
    s.width = 60;
    s.height = 60;
    s.minCodeSize = 4;
    s.globalTable = kFourColours;
    uint32_t seed = 12345;
    for (int i = 0; i < 3600; ++i) {
        // Pseudo-random indices compress badly, which keeps the data long. Unsigned overflow
        // wraps, so the sequence is the same on each run. The index comes from the higher bits
        // because the low bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        s.indices.push_back(uint8_t((seed >> 16) % 4));
    }
    const Bytes whole = MakeGif(s);
    ASSERT_GT(whole.size(), 600u) << "the data must span several sub-blocks";
    // Drop the end of the last data sub-block, its terminator and the trailer.
    const Bytes cut(whole.begin(), whole.end() - 12);
    const auto image = Decode(IL::ReadGIFImage, cut);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->mWidth, 60);
    for (int x = 0; x < 60; ++x)
        ASSERT_EQ(Px(*image, x, 0), Opaque(kFourColours[s.indices[size_t(x)]]));
    EXPECT_EQ(Px(*image, 59, 59), 0u) << "rows never reached stay transparent black";

    // Cut right after the image descriptor: the file cannot hold its rows.
    const size_t descriptor = 13 + 3 * 4;
    ASSERT_EQ(whole[descriptor], ',');
    const Bytes headerOnly(whole.begin(), whole.begin() + long(descriptor + 10));
    EXPECT_FALSE(Decode(IL::ReadGIFImage, headerOnly));
}

TEST(GifReader, RefusedFiles)
{
    GifLayout s;
    s.width = 4;
    s.height = 4;
    s.globalTable = kFourColours;
    s.indices = Indices(4, 4, 4);
    const Bytes good = MakeGif(s);

    Bytes badSignature = good;
    badSignature[4] = '8';
    GifLayout zero = s;
    zero.height = 0;
    zero.indices.clear();
    GifLayout bigCode = s;
    // Codes start one bit wider than this value and may not exceed 12 bits, so 11 is the largest
    // usable size.
    bigCode.minCodeSize = 12;
    GifLayout huge = s;
    // The claimed size would need about 1 GB of 32-bit pixels, while the data holds sixteen
    // indices.
    huge.width = 16000;
    huge.height = 16000;
    huge.indices.assign(16, 0);
    GifLayout tooWide = s;
    tooWide.width = 16385;
    tooWide.height = 1;
    tooWide.indices.assign(4, 0);
    const Bytes trailerFirst = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
    // The comment block announces three bytes and one follows, so the data runs out inside a block
    // that has to be skipped.
    const Bytes endsBeforeImage = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, '!', 0xFE, 3, 'a'};

    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"signature", badSignature},
        {"zero height", MakeGif(zero)},
        {"code size above 11", MakeGif(bigCode)},
        {"rows the data cannot hold", MakeGif(huge)},
        {"wider than the largest side", MakeGif(tooWide)},
        {"trailer before any image", trailerFirst},
        {"file ends before any image", endsBeforeImage},
        {"empty file", Bytes()},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Decode(IL::ReadGIFImage, c.bytes)) << c.name;
}

// ---------------------------------------------------------------- PNG

TEST(PngReader, ReadsWhatThePngWriterWrote)
{
    // PNG is lossless, so the words must match exactly, even colours under zero alpha: (12, 4) is
    // 0x00F07860.
    const auto original = MakeImage(37, 21, Pattern);
    std::vector<uint8_t> file;
    ASSERT_TRUE(IL::EncodePNGImage(original.get(), file));
    const auto image = Decode(IL::ReadPNGImage, file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->mWidth, 37);
    ASSERT_EQ(image->mHeight, 21);
    for (int i = 0; i < 37 * 21; ++i)
        ASSERT_EQ(image->mBits[i], original->mBits[i]) << "pixel " << i;
}

namespace {

unsigned Grey16(int x, int y, int) { return unsigned(x * 4000 + y * 300) & 0xFFFF; }
unsigned Rgb16(int x, int y, int c) { return unsigned((x * 5000 + y * 700 + c * 20000) & 0xFFFF); }
unsigned RgbaSample(int x, int y, int c) { return unsigned((x * 13 + y * 29 + c * 60) & 0xFF); }
unsigned PaletteIndex(int x, int y, int) { return unsigned((x + y) % 3); }
unsigned Grey2(int x, int y, int) { return unsigned((x + 2 * y) % 4); }
unsigned GreyAlpha(int x, int y, int c) { return c == 0 ? unsigned(x * 10) : unsigned(y * 40); }

} // namespace

TEST(PngReader, ColourTypesAndDepthsBecomeBgraWords)
{
    struct Case {
        const char* name;
        PngLayout layout;
        SampleFn sample;
        uint32_t (*want)(int x, int y);
    };
    // 16-bit samples keep their high byte and are not rounded: Grey16(1, 0) is 4000 = 0x0FA0 and
    // must give 0x0F, where scaling to the nearest value would give 0x10. 2-bit grey is spread
    // over the byte by 0x55, so 0 to 3 become 0, 0x55, 0xAA and 0xFF.
    const Case cases[] = {
        {"16-bit grey", {19, 7, PNG_COLOR_TYPE_GRAY, 16, false, {}, {}}, Grey16,
         [](int x, int y) { const uint32_t v = Grey16(x, y, 0) >> 8; return 0xFF000000u | v * 0x010101u; }},
        {"16-bit RGB interlaced", {23, 17, PNG_COLOR_TYPE_RGB, 16, true, {}, {}}, Rgb16,
         [](int x, int y) {
             return 0xFF000000u | (Rgb16(x, y, 0) >> 8) << 16 | (Rgb16(x, y, 1) >> 8) << 8 | (Rgb16(x, y, 2) >> 8);
         }},
        {"8-bit RGBA interlaced", {33, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, {}, {}}, RgbaSample,
         [](int x, int y) {
             return RgbaSample(x, y, 3) << 24 | RgbaSample(x, y, 0) << 16 | RgbaSample(x, y, 1) << 8 |
                    RgbaSample(x, y, 2);
         }},
        {"palette with tRNS", {6, 5, PNG_COLOR_TYPE_PALETTE, 8, false, {0x102030, 0x405060, 0x708090}, {0, 128}},
         PaletteIndex,
         [](int x, int y) {
             // tRNS lists two alphas for three colours, so the third entry is opaque. Entry 0
             // keeps its colour at alpha 0.
             const uint32_t table[3] = {0x00102030, 0x80405060, 0xFF708090};
             return table[(x + y) % 3];
         }},
        {"2-bit grey", {9, 3, PNG_COLOR_TYPE_GRAY, 2, false, {}, {}}, Grey2,
         [](int x, int y) { return 0xFF000000u | uint32_t(Grey2(x, y, 0) * 0x55) * 0x010101u; }},
        {"grey with alpha", {8, 4, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}}, GreyAlpha,
         [](int x, int y) { return uint32_t(y * 40) << 24 | uint32_t(x * 10) * 0x010101u; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = Decode(IL::ReadPNGImage, MakePng(c.layout, c.sample));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->mWidth, c.layout.width);
        ASSERT_EQ(image->mHeight, c.layout.height);
        for (int y = 0; y < c.layout.height; ++y)
            for (int x = 0; x < c.layout.width; ++x)
                ASSERT_EQ(Px(*image, x, y), c.want(x, y)) << "pixel " << x << "," << y;
    }
}

TEST(PngReader, RefusedFiles)
{
    const auto original = MakeImage(16, 16, Pattern);
    std::vector<uint8_t> good;
    ASSERT_TRUE(IL::EncodePNGImage(original.get(), good));

    Bytes truncated(good.begin(), good.begin() + long(good.size() / 2));
    Bytes corrupt = good;
    // XOR with a non-zero value is sure to change the byte. Unlike the GIF reader, the PNG reader
    // gives no partial image for cut data.
    corrupt[good.size() / 2] ^= 0x5A;
    const Bytes huge = MakePng({16385, 1, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}}, [](int, int, int) { return 0u; });
    // A large image whose data stream was cut to a few bytes.
    Bytes big = MakePng({2000, 2000, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}}, [](int, int, int) { return 0u; });
    // The signature and header chunk take 8 + 25 = 33 bytes, so the size can still be read and the
    // missing pixel data is what must lead to the refusal.
    big.resize(60);

    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"cut short", truncated},
        {"corrupt data", corrupt},
        {"wider than the largest side", huge},
        {"rows the file cannot hold", big},
        {"not a PNG", Bytes(64, 'x')},
        {"empty", Bytes()},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Decode(IL::ReadPNGImage, c.bytes)) << c.name;
}

// ---------------------------------------------------------------- JPEG

TEST(JpegReader, ReadsWhatTheJpegWriterWrote)
{
    // Smooth ramps that stay below 256 lose little in compression, so a tolerance of 8 per channel
    // is enough at quality 95. Source alpha is 0x10, which makes the opaque result below a real
    // check.
    const auto original = MakeImage(40, 24, [](int x, int y) {
        return 0x10000000u | uint32_t(x * 6) << 16 | uint32_t(y * 10) << 8 | uint32_t(200 - x * 2);
    });
    std::vector<uint8_t> file;
    ASSERT_TRUE(IL::EncodeJPEGImage(original.get(), 95, file));
    const auto image = Decode(IL::ReadJPEGImage, file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->mWidth, 40);
    ASSERT_EQ(image->mHeight, 24);
    for (int i = 0; i < 40 * 24; ++i) {
        const uint32_t got = image->mBits[i], want = original->mBits[i];
        ASSERT_EQ(got >> 24, 0xFFu) << "JPEG pixels are opaque";
        for (int shift : {0, 8, 16})
            ASSERT_NEAR(Channel(got, shift), Channel(want, shift), 8) << "pixel " << i;
    }

    std::vector<uint8_t> low;
    ASSERT_TRUE(IL::EncodeJPEGImage(original.get(), 10, low));
    EXPECT_LT(low.size(), file.size()) << "quality reaches the encoder";
}

TEST(JpegReader, GreyFilesGiveOpaqueGrey)
{
    const auto image = Decode(IL::ReadJPEGImage, MakeGreyJpeg(16, 8, [](int x, int y, int) { return unsigned(x * 15 + y); }));
    ASSERT_TRUE(image);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t p = Px(*image, x, y);
            EXPECT_EQ(p >> 24, 0xFFu);
            EXPECT_EQ(Channel(p, 0), Channel(p, 8));
            EXPECT_EQ(Channel(p, 0), Channel(p, 16));
            EXPECT_NEAR(Channel(p, 0), x * 15 + y, 3);
        }
}

TEST(JpegReader, CutShortFilesStillGiveTheirSize)
{
    const auto original = MakeImage(64, 64, Pattern);
    std::vector<uint8_t> file;
    ASSERT_TRUE(IL::EncodeJPEGImage(original.get(), 90, file));
    // libjpeg fills in missing image data by itself, so a cut file still gives a full-size image.
    // The pixels are not compared, since those of the lost part are not the original ones.
    file.resize(file.size() * 2 / 3);
    const auto image = Decode(IL::ReadJPEGImage, file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mWidth, 64);
    EXPECT_EQ(image->mHeight, 64);
}

TEST(JpegReader, RefusedFiles)
{
    const auto original = MakeImage(16, 16, Pattern);
    std::vector<uint8_t> good;
    ASSERT_TRUE(IL::EncodeJPEGImage(original.get(), 80, good));
    Bytes headerOnly(good.begin(), good.begin() + 20);
    // A header that claims 16000 x 16000 pixels in a file of a few hundred bytes.
    Bytes huge = good;
    // After the marker FF C0 come two bytes of length, one of precision, then height and width,
    // high byte first, hence offsets 5 to 8; 0x3E80 is 16000. The loop bound keeps the last write
    // inside the file. With no such marker the copy would stay a good JPEG and the test would
    // fail.
    for (size_t i = 0; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = 0x3E;
            huge[i + 6] = 0x80;
            huge[i + 7] = 0x3E;
            huge[i + 8] = 0x80;
            break;
        }
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", Bytes()},
        {"not a JPEG", Bytes(100, 0x42)},
        {"header cut short", headerOnly},
        {"rows the file cannot hold", huge},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Decode(IL::ReadJPEGImage, c.bytes)) << c.name;
}

TEST(ImageWriters, RefuseEmptyImagesAndUnwritableFiles)
{
    IL::Image empty;
    std::vector<uint8_t> out;
    EXPECT_FALSE(IL::EncodePNGImage(&empty, out));
    EXPECT_FALSE(IL::EncodeJPEGImage(&empty, 80, out));
    EXPECT_FALSE(IL::EncodePNGImage(nullptr, out));
    const auto image = MakeImage(2, 2, Pattern);
    // The image itself can be encoded, so the failure has to come from the folder that does not
    // exist.
    EXPECT_FALSE(IL::WritePNGImage("/nonexistent-folder/x.png", image.get()));
    EXPECT_FALSE(IL::WriteJPEGImage("/nonexistent-folder/x.jpg", image.get(), 80));
}

