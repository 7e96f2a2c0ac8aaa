// The JPEG 2000 reader through the codec module beside the test program.

#include "framework/imagelib/ImageLib.h"
#include "framework/imagelib/ImageSource.h"
#include "platform/ScratchFolder.h"
#include "platform/files/FileSystem.h"
#include "support/TestMedia.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace IL = Kivo::ImageLib;

// Each test starts with the codec module loaded and has it unloaded afterwards. A test that
// unloads the codec itself must load it again if it still wants to read pictures.
class Jpeg2000ReaderTest : public ::testing::Test {
protected:
    void SetUp() override { IL::LoadJPEG2000Codec(); }
    void TearDown() override { IL::UnloadJPEG2000Codec(); }

    // A value-returning function cannot use the ASSERT macros, so a failed read is only recorded
    // as a failure and the caller goes on with whatever bytes came back.
    static std::vector<std::uint8_t> Media(const std::string& name)
    {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(platform::ReadWholeFile(test_media::Path(name), bytes)) << name;
        return bytes;
    }
};

// Compares the whole picture with a function that gives the expected value at each x and y. The
// ASSERT macros leave only this helper, so the calling test carries on after a failure.
void ExpectPixels(const IL::Image* image, std::uint32_t (*pixel)(int, int), const std::string& what)
{
    // This has to come first, because the size checks and the pixel loop dereference the image.
    ASSERT_NE(image, nullptr) << what;
    ASSERT_EQ(image->mWidth, test_media::kPictureWidth) << what;
    ASSERT_EQ(image->mHeight, test_media::kPictureHeight) << what;
    // The counter goes up only on a mismatch, since the increment stands behind the &&. The first
    // three wrong pixels are reported one by one, while the final check still shows the full
    // count.
    int wrong = 0;
    for (int y = 0; y < image->mHeight; ++y)
        for (int x = 0; x < image->mWidth; ++x)
            if (image->mBits[y * image->mWidth + x] != pixel(x, y) && wrong++ < 3)
                ADD_FAILURE() << what << " pixel " << x << "," << y << ": " << std::hex
                              << image->mBits[y * image->mWidth + x] << " instead of " << pixel(x, y);
    EXPECT_EQ(wrong, 0) << what;
}

TEST_F(Jpeg2000ReaderTest, BothContainersDecodeToTheirExactPixels)
{
    struct Case {
        const char* file;
        std::uint32_t (*pixel)(int, int);
    };
    // Each entry pairs a file with the picture it must decode to, so the same colour picture is
    // expected from the .jp2 container and from the raw .j2k stream.
    for (const Case& c : {Case{"picture.jp2", test_media::PicturePixel}, Case{"picture.j2k", test_media::PicturePixel},
                          Case{"grey.j2k", test_media::GreyPixel}}) {
        std::unique_ptr<IL::Image> image(IL::ReadJPEG2000Image(test_media::Path(c.file)));
        ExpectPixels(image.get(), c.pixel, c.file);
    }
}

TEST_F(Jpeg2000ReaderTest, TheProbingLoaderFindsJpeg2000AfterTheOtherFormats)
{
    platform_test::ScratchFolder folder;
    std::vector<std::uint8_t> jp2 = Media("picture.jp2");
    std::vector<std::uint8_t> j2k = Media("grey.j2k");
    ASSERT_TRUE(platform_test::WriteFileBytes(folder / "pic.jp2", std::string(jp2.begin(), jp2.end())));
    // The name has no extension, so the loader has to find pic.jp2 by trying extensions.
    std::unique_ptr<IL::Image> probed(IL::GetImage(folder / "pic", true));
    ExpectPixels(probed.get(), test_media::PicturePixel, "pic probed");
    // .j2k comes before .jp2; an explicit extension reads only its own file.
    ASSERT_TRUE(platform_test::WriteFileBytes(folder / "pic.j2k", std::string(j2k.begin(), j2k.end())));
    // The two files hold different pictures, colour in .jp2 and grey in .j2k, so the pixels tell
    // which one was read.
    std::unique_ptr<IL::Image> first(IL::GetImage(folder / "pic", true));
    ExpectPixels(first.get(), test_media::GreyPixel, "pic with both");
    // The file on disk is pic.jp2, so the upper-case extension must be matched without regard to
    // case.
    std::unique_ptr<IL::Image> named(IL::GetImage(folder / "pic.JP2", true));
    ExpectPixels(named.get(), test_media::PicturePixel, "pic.JP2");
}

TEST_F(Jpeg2000ReaderTest, DamagedStreamsGiveNoImageAndTheReaderStaysUsable)
{
    const std::vector<std::uint8_t> good = Media("picture.jp2");
    const std::vector<std::uint8_t> raw = Media("picture.j2k");
    // Keeps the cuts below within the data: with fewer than three bytes, good.size() - 3 would
    // wrap round to a huge offset.
    ASSERT_GT(good.size(), 200u);
    std::vector<std::vector<std::uint8_t>> damaged;
    // The cuts run from an empty stream through a few header bytes to a file that lacks only its
    // last three bytes.
    for (std::size_t cut : {std::size_t(0), std::size_t(8), std::size_t(40), good.size() / 2, good.size() - 3})
        damaged.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(cut));
    damaged.emplace_back(raw.begin(), raw.begin() + 60); // the raw codestream's header only
    std::vector<std::uint8_t> notJpeg2000(64, 1);
    damaged.push_back(notJpeg2000);
    // The size marker claims a picture of 0 x 0.
    std::vector<std::uint8_t> empty = raw;
    // Two marker codes, the segment length and the capabilities field take bytes 0 to 7 of the raw
    // stream. Bytes 8 to 23 are four 32-bit fields, the extents and offsets of the image, and
    // zeroing them leaves a width and height of 0 - 0 = 0.
    for (std::size_t i = 8; i < 24; ++i)
        empty[i] = 0;
    damaged.push_back(empty);
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        IL::MemoryImageSource source(damaged[i].data(), damaged[i].size());
        std::unique_ptr<IL::Image> image(IL::ReadJPEG2000Image(source));
        EXPECT_EQ(image, nullptr) << "case " << i;
    }
    // Scrambled picture data may decode to other pixels but must not fail
    // the process.
    for (std::size_t at = good.size() / 3; at < good.size(); at += 97) {
        std::vector<std::uint8_t> flipped = good;
        // XOR with a nonzero value changes the byte whatever it held. Each round flips one byte of
        // a fresh copy, so damage does not add up.
        flipped[at] ^= 0x5A;
        IL::MemoryImageSource source(flipped.data(), flipped.size());
        std::unique_ptr<IL::Image> image(IL::ReadJPEG2000Image(source));
        if (image) {
            EXPECT_EQ(image->mWidth, test_media::kPictureWidth);
        }
    }
    // A good picture decoded last shows that the failed reads left nothing behind that spoils the
    // next one.
    IL::MemoryImageSource source(good.data(), good.size());
    std::unique_ptr<IL::Image> image(IL::ReadJPEG2000Image(source));
    ExpectPixels(image.get(), test_media::PicturePixel, "after the damaged ones");
}

TEST_F(Jpeg2000ReaderTest, UnloadingTurnsTheReaderOffUntilTheNextLoad)
{
    // The fixture loaded the codec once, so the first unload has something to release and the
    // second reports that nothing was left.
    EXPECT_TRUE(IL::UnloadJPEG2000Codec());
    EXPECT_FALSE(IL::UnloadJPEG2000Codec());
    EXPECT_EQ(IL::ReadJPEG2000Image(test_media::Path("picture.jp2")), nullptr);
    // Loading again must fully restore the reader, and it also leaves a loaded codec for TearDown
    // to unload.
    IL::LoadJPEG2000Codec();
    std::unique_ptr<IL::Image> image(IL::ReadJPEG2000Image(test_media::Path("picture.jp2")));
    ExpectPixels(image.get(), test_media::PicturePixel, "after loading again");
}

} // namespace
