/*
 * Checks which files GetImage opens for a path and how it merges a separate alpha image. The tests
 * fill a ScratchDir with small one-colour files, load through Get, and read the first pixel to see
 * which file won. Files are added and overwritten between calls, so the steps build on each other
 * and cannot be freely reordered.
 */
#include "framework/imagelib/ImageFixtures.h"
#include "framework/imagelib/ImageLib.h"

#include <gtest/gtest.h>

using namespace imagefixtures;
namespace IL = Kivo::ImageLib;

namespace {

// A file of each format holding one colour, so the result shows which file
// was read.
Bytes PngOf(int w, int h, uint32_t colour)
{
    std::vector<uint32_t> px(size_t(w * h), colour);
    IL::Image image(w, h, new uint32_t[px.size()]);
    std::copy(px.begin(), px.end(), image.mBits);
    Bytes out;
    EXPECT_TRUE(IL::EncodePNGImage(&image, out));
    return out;
}

Bytes TgaOf(int w, int h, uint32_t colour)
{
    return MakeTga(w, h, 32, std::vector<uint32_t>(size_t(w * h), colour));
}

Bytes GifOf(int w, int h, uint32_t rgb)
{
    GifLayout s;
    s.width = w;
    s.height = h;
    // Index 0 fills the whole picture and the second entry stays unused. GIF colours carry no
    // alpha, so the tests expect 0xFF there.
    s.globalTable = {rgb, 0};
    s.indices.assign(size_t(w * h), 0);
    return MakeGif(s);
}

Bytes JpegOf(int w, int h, uint32_t colour)
{
    IL::Image image(w, h, new uint32_t[size_t(w * h)]);
    std::fill(image.mBits, image.mBits + w * h, colour);
    Bytes out;
    EXPECT_TRUE(IL::EncodeJPEGImage(&image, 100, out));
    return out;
}

// A null image yields a value that no test expects, so a failed load shows as a mismatch instead
// of a crash.
uint32_t First(const std::unique_ptr<IL::Image>& image)
{
    return image ? image->mBits[0] : 0xDEADBEEF;
}

std::unique_ptr<IL::Image> Get(const std::string& path, bool alpha = true)
{
    return std::unique_ptr<IL::Image>(IL::GetImage(path, alpha));
}

} // namespace

TEST(GetImage, ProbesExtensionsInOrder)
{
    ScratchDir dir;
    dir.Write("a.gif", GifOf(2, 2, 0x00FF00));
    dir.Write("a.png", PngOf(2, 2, 0xFF0000FF));
    EXPECT_EQ(First(Get(dir / "a")), 0xFF00FF00u) << "a.gif comes before a.png";
    dir.Write("a.tga", TgaOf(2, 2, 0x80123456));
    EXPECT_EQ(First(Get(dir / "a")), 0x80123456u) << "a.tga comes first";
    // Overwrites the good file with one whose header says 24 bits, which the reader turns down.
    dir.Write("a.tga", MakeTga(2, 2, 24, std::vector<uint32_t>(4, 0)));
    EXPECT_EQ(First(Get(dir / "a")), 0xFF00FF00u) << "an undecodable a.tga lets the next one try";
    dir.Write("a.jpg", JpegOf(2, 2, 0xFF000000));
    // JPEG is lossy, so the low byte is masked off before comparing.
    EXPECT_EQ(First(Get(dir / "a")) & 0xFFFFFF00u, 0xFF000000u) << "a.jpg before a.gif";

    EXPECT_EQ(First(Get(dir / "a.png")), 0xFF0000FFu) << "an explicit extension reads only that file";
    dir.Write("b.png", PngOf(1, 1, 0xFFABCDEF));
    EXPECT_EQ(First(Get(dir / "b.PNG")), 0xFFABCDEFu) << "extensions match without regard to case";
    EXPECT_FALSE(Get(dir / "b.bmp")) << "an unlisted extension selects no reader";
    EXPECT_FALSE(Get(dir / "missing"));

    // Taking the last dot of the whole path would make old/pic the extension here.
    dir.Write("maps.old/pic.gif", GifOf(1, 1, 0x0000FF));
    EXPECT_EQ(First(Get(dir / "maps.old/pic")), 0xFF0000FFu) << "a dot in a folder name is no extension";
    EXPECT_EQ(First(Get((dir.path() / "maps.old").string() + "\\pic")), 0xFF0000FFu) << "backslash separators";
}

TEST(GetImage, MergesSeparateAlphaImages)
{
    ScratchDir dir;
    dir.Write("img/x.png", PngOf(2, 2, 0xFF112233));
    dir.Write("img/_x.png", PngOf(2, 2, 0xFF000080));
    EXPECT_EQ(First(Get(dir / "img/x.png")), 0x80112233u) << "alpha from the blue channel of _x.png";
    EXPECT_EQ(First(Get(dir / "img/x.png", false)), 0xFF112233u) << "no probing without look-for-alpha";

    dir.Write("img/y.png", PngOf(2, 2, 0xFF445566));
    dir.Write("img/y_.gif", GifOf(2, 2, 0x000040));
    EXPECT_EQ(First(Get(dir / "img/y.png")), 0x40445566u) << "base + \"_\" probes every extension";

    dir.Write("img/z.png", PngOf(2, 2, 0x7F445566));
    // 3x2 against 2x2, so z keeps its own alpha 0x7F.
    dir.Write("img/_z.png", PngOf(3, 2, 0xFF000010));
    EXPECT_EQ(First(Get(dir / "img/z.png")), 0x7F445566u) << "an alpha image of another size is ignored";
}

TEST(GetImage, AlphaOnlyImagesTakeTheAlphaOnlyColour)
{
    ScratchDir dir;
    dir.Write("img/_w.png", PngOf(2, 1, 0xFF0000C0));
    EXPECT_EQ(First(Get(dir / "img/w.png")), 0xC0FFFFFFu);
    // a.bmp gives no colour image, but the base name plus an underscore still leads to this file,
    // whose blue 0x33 becomes the alpha over white.
    dir.Write("a_.png", PngOf(1, 1, 0xFF000033));
    EXPECT_EQ(First(Get(dir / "a.bmp")), 0x33FFFFFFu) << "found although a.bmp decodes nothing";

    IL::AlphaOnlyColor = 0x123456;
    EXPECT_EQ(First(Get(dir / "img/w")), 0xC0123456u);
    // The colour is shared by the whole process, so it must go back to white or later tests would
    // see 0x123456.
    IL::AlphaOnlyColor = 0xFFFFFF;
}
