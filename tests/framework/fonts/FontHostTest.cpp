#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/fonts/FontHost.h"
#include "framework/imagelib/ImageLib.h"
#include "FontScratch.h"

namespace {

using namespace Kivo;

// The built-in host is the first thing a font loaded without an application
// touches, so it comes to life before the image services its glyph images
// report to. Its shared images must not be destroyed after those services
// when the process exits.
TEST(FontHostDeathTest, BuiltInHostSharedImagesSurviveProcessExit) {
  const std::string path = ::testing::FontScratchDir() + "/layer.png";
  {
    ImageLib::Image strip(2, 2, new uint32_t[4]{0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF});
    ASSERT_TRUE(ImageLib::WritePNGImage(path, &strip));
  }
  // A fresh process, so the order in which the statics come to life is the
  // one a real program has.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        FontHost* host = GetFontHost();
        bool created = false;
        SharedImageRef ref = host->GetSharedImage(path, "", &created);
        if (!created || ref.GetImage() == nullptr) std::_Exit(2);
        ref.Release();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
