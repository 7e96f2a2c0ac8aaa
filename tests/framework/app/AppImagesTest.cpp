#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include "AppTestSupport.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontHost.h"
#include "framework/imagelib/ImageLinkCache.h"
#include "platform/display/PngWriter.h"

namespace Kivo::testing {
namespace {

// A 6 x 4 opaque picture whose pixels all differ: green tells the row and
// blue the column, each in steps of 16 so that a blend's rounding keeps them.
uint32_t Pixel(int x, int y) { return 0xFF000000u | static_cast<uint32_t>((y * 16 + 8) << 8 | (x * 16 + 8)); }
std::vector<uint32_t> Gradient() {
  std::vector<uint32_t> pixels(6 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) pixels[static_cast<size_t>(y * 6 + x)] = Pixel(x, y);
  return pixels;
}
// The picture position a drawn pixel came from.
std::pair<int, int> Cell(uint32_t p) { return {static_cast<int>(p & 0xFF) / 16, static_cast<int>((p >> 8) & 0xFF) / 16}; }

class AppImages : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    app = std::make_unique<TestApp>(folder);
    app->singleInstance = false;
    app->Init();
    ASSERT_NE(app->GetDDInterface(), nullptr);
    const std::vector<uint32_t> pixels = Gradient();
    ASSERT_TRUE(platform::WritePng(folder + "/pic.png", pixels.data(), 6, 4, 6 * 4));
  }
  void TearDown() override {
    app.reset();
    AppTest::TearDown();
  }
  std::unique_ptr<TestApp> app;
};

TEST_F(AppImages, EveryMemoryImageIsRegisteredWhileItLives) {
  const size_t before = app->MemoryImageCount();
  auto* plain = new MemoryImage();
  auto* onDisplay = new DDImage(app->GetDDInterface());
  EXPECT_EQ(app->MemoryImageCount(), before + 2);
  EXPECT_EQ(app->memoryImages.count(plain), 1u);
  delete plain;
  delete onDisplay;
  EXPECT_EQ(app->MemoryImageCount(), before);
  // The application serves the fonts and resources too.
  EXPECT_EQ(GetFontHost(), app.get());
}

TEST_F(AppImages, GetImageLoadsOntoTheDisplayOrGivesNone) {
  std::unique_ptr<DDImage> image(app->GetImage(folder + "/pic.png"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->display, app->GetDDInterface());
  EXPECT_EQ(image->filePath, folder + "/pic.png");
  ASSERT_EQ(image->width, 6);
  ASSERT_EQ(image->height, 4);
  const uint32_t* bits = image->GetBits();
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(bits[0], Pixel(0, 0));
  EXPECT_EQ(bits[3 * 6 + 5], Pixel(5, 3));

  const size_t before = app->MemoryImageCount();
  EXPECT_EQ(app->GetImage(folder + "/missing.png"), nullptr);
  EXPECT_EQ(app->MemoryImageCount(), before);  // nothing left registered
}

TEST_F(AppImages, CopyOfARectangleStartsAtTheOrigin) {
  std::unique_ptr<DDImage> source(app->GetImage(folder + "/pic.png"));
  ASSERT_NE(source, nullptr);
  source->rows = 2;
  std::unique_ptr<DDImage> part(app->CopyImageRect(source.get(), Rect(2, 1, 3, 2)));
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(part->width, 3);
  ASSERT_EQ(part->height, 2);
  const uint32_t* bits = part->GetBits();
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(Cell(bits[0]), std::make_pair(2, 1));
  EXPECT_EQ(Cell(bits[1 * 3 + 2]), std::make_pair(4, 2));
  EXPECT_EQ(bits[0] >> 24, 0xFFu);
  EXPECT_EQ(part->rows, 2);  // attributes come along
  std::unique_ptr<DDImage> whole(app->CopyImage(source.get()));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(Cell(whole->GetBits()[3 * 6 + 5]), std::make_pair(5, 3));
}

TEST_F(AppImages, SharedImagesAreOnePerPathAndVariantInAnyCase) {
  bool created = false;
  SharedImageRef first = app->GetSharedImage(folder + "/pic.png", "small", &created);
  EXPECT_TRUE(created);
  ASSERT_NE(first.GetImage(), nullptr);
  EXPECT_EQ(first.GetImage()->width, 6);
  std::string upper = folder + "/PIC.PNG";
  SharedImageRef second = app->GetSharedImage(upper, "SMALL", &created);
  EXPECT_FALSE(created);
  EXPECT_EQ(second.GetShared(), first.GetShared());
  SharedImageRef other = app->GetSharedImage(folder + "/pic.png", "big", &created);
  EXPECT_TRUE(created);
  EXPECT_NE(other.GetShared(), first.GetShared());

  // A name starting with '!' is an empty image for the caller to fill.
  SharedImageRef blank = app->GetSharedImage("!scratch", "", &created);
  EXPECT_TRUE(created);
  ASSERT_NE(blank.GetImage(), nullptr);
  EXPECT_EQ(blank.GetImage()->width, 0);

  // A file that does not load still gets its record, without an image.
  SharedImageRef missing = app->GetSharedImage(folder + "/missing.png", "", &created);
  EXPECT_TRUE(created);
  EXPECT_EQ(missing.GetImage(), nullptr);
}

TEST_F(AppImages, UnusedSharedImagesGoAtTheNextUpdate) {
  SharedImageRef ref = app->GetSharedImage(folder + "/pic.png");
  SharedImage* record = ref.GetShared();
  const size_t withImage = app->MemoryImageCount();
  ref.Release();
  EXPECT_TRUE(app->sharedImagesNeedCleaning);
  // Taken again before the update: the same record and image.
  bool created = true;
  ref = app->GetSharedImage(folder + "/pic.png", "", &created);
  EXPECT_FALSE(created);
  EXPECT_EQ(ref.GetShared(), record);
  app->UpdateFrames();
  EXPECT_EQ(app->sharedImages.size(), 1u);  // still referenced
  ref.Release();
  app->UpdateFrames();
  EXPECT_TRUE(app->sharedImages.empty());
  EXPECT_FALSE(app->sharedImagesNeedCleaning);
  EXPECT_EQ(app->MemoryImageCount(), withImage - 1);
}

TEST_F(AppImages, LinkedImagesAreDisplayImagesAndGiveTheirTextureBack) {
  ASSERT_TRUE(platform::WritePng(folder + "/atlas.png", Gradient().data(), 6, 4, 6 * 4));
  std::ofstream(folder + "/sprite.ilnk", std::ios::binary) << "texture=atlas\r\nrect=1,2,3,2\r\n";
  const std::string texture = folder + "/atlas";
  DDImage* sprite = app->GetImage(folder + "/sprite.png");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->width, 3);
  EXPECT_EQ(sprite->height, 2);
  ImageLinkCache& cache = ImageLinkCache::Instance();
  MemoryImage* shared = dynamic_cast<DDImage*>(sprite->parent);
  ASSERT_NE(shared, nullptr);  // the texture is a display image too
  const std::string resolved = shared->filePath;
  EXPECT_EQ(cache.TextureUseCount(resolved), 1);
  delete sprite;  // its destructor hands the texture back through the application
  EXPECT_EQ(cache.TextureUseCount(resolved), 0);
  EXPECT_EQ(cache.FindTexture(resolved), nullptr);

  // Shared, the sub-image gives the texture back when it is cleaned up.
  SharedImageRef ref = app->GetSharedImage(folder + "/sprite.png");
  ASSERT_NE(ref.GetImage(), nullptr);
  EXPECT_EQ(cache.TextureUseCount(resolved), 1);
  ref.Release();
  app->UpdateFrames();
  EXPECT_EQ(cache.TextureUseCount(resolved), 0);
}

TEST_F(AppImages, PurgeAppliesEachImagesLoadFlags) {
  std::unique_ptr<DDImage> image(app->GetImage(folder + "/pic.png"));
  ASSERT_NE(image, nullptr);
  image->wantPalette = true;
  app->PurgeAllImages();
  EXPECT_NE(image->palette, nullptr);
  app->DeleteAllExtraImageData();
  EXPECT_EQ(image->GetBits()[3 * 6 + 5], Pixel(5, 3));  // the picture survives
}

}  // namespace
}  // namespace Kivo::testing

namespace Kivo::testing {
namespace {

TEST_F(AppTest, SharedImageHeldPastTheApplicationIsReleasedSafely) {
  SharedImageRef late;
  {
    TestApp app(folder);
    const std::vector<uint32_t> pixels(4, 0xFFFFFFFFu);
    ASSERT_TRUE(platform::WritePng(folder + "/dot.png", pixels.data(), 2, 2, 8));
    late = app.GetSharedImage(folder + "/dot.png");
    ASSERT_NE(late.GetImage(), nullptr);
  }
  EXPECT_EQ(late.GetImage(), nullptr);  // the image went with the application
  late.Release();                       // the record is still there to let go of
  EXPECT_EQ(late.GetShared(), nullptr);
}

}  // namespace
}  // namespace Kivo::testing
