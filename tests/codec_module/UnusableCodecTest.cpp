// The JPEG 2000 reader with no usable codec module beside the program: built
// once into a folder without a module and once beside a module that is too
// old (VORLANE_OLD_CODEC).  Either way no picture is read and the reader
// stays off; without a module the file is not even opened.

#include "framework/imagelib/ImageLib.h"
#include "platform/system/Module.h"
#include "support/TestMedia.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace IL = Kivo::ImageLib;

TEST(UnusableJpeg2000Codec, NoPictureAndTheReaderStaysOff)
{
    const std::string picture = test_media::Path("picture.jp2");
    const bool moduleThere = platform::LoadModule("j2k-codec") != nullptr;
#ifdef VORLANE_OLD_CODEC
    ASSERT_TRUE(moduleThere) << "the old module should lie beside the program";
#else
    ASSERT_FALSE(moduleThere);
#endif
    IL::LoadJPEG2000Codec();
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(std::unique_ptr<IL::Image>(IL::ReadJPEG2000Image(picture)), nullptr);
        EXPECT_EQ(std::unique_ptr<IL::Image>(IL::GetImage(picture, true)), nullptr);
    }
    // Refused or absent, the module is not held, and loading again keeps
    // the reader off.
    EXPECT_FALSE(IL::UnloadJPEG2000Codec());
    IL::LoadJPEG2000Codec();
    EXPECT_EQ(std::unique_ptr<IL::Image>(IL::ReadJPEG2000Image(picture)), nullptr);
}

} // namespace
