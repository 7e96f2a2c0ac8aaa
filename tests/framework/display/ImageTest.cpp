/*
 * Covers sub-images that translate reads and locks into their parents, the hand-back of a parent
 * on destruction, base-class drawing built from FillRect, copied attributes, and the frame timing
 * of ImageAnimation. PatternImage gives pixels that can be worked out from their position and
 * counts its locks, while RecordingImage lists fills as text. In the destruction test the fake
 * application records the parents handed back.
 */
#include <gtest/gtest.h>

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/support/FakeApp.h"
#include "framework/support/RecordingImage.h"

namespace Kivo {
namespace {

using testing::RecordingImage;
using testing::ScopedFakeApp;

// An image of w x h whose pixel (x, y) is x + 100 * y; counts its locks.
class PatternImage : public MemoryImage {
 public:
  int locks = 0, unlocks = 0;
  Rect lastLockRect;
  PatternImage(int w, int h) {
    Create(w, h);
    uint32_t* b = GetBits();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b[y * w + x] = 0xFF000000u | static_cast<uint32_t>(x + 100 * y);
  }
  void do_lock(Lock& lock, const Rect& r, int mode) override {
    ++locks;
    lastLockRect = r;
    MemoryImage::do_lock(lock, r, mode);
  }
  void do_unlock(Lock& lock) override {
    ++unlocks;
    MemoryImage::do_unlock(lock);
  }
};

TEST(ImageTest, SubImagesForwardPixelReadsAndLocksToTheirParents) {
  ScopedFakeApp fake;
  PatternImage parent(60, 60);
  Image sub;
  sub.SetParentRect(&parent, Rect(10, 20, 30, 30));
  EXPECT_EQ(sub.GetWidth(), 30);
  EXPECT_EQ(sub.GetHeight(), 30);
  // Offsets add up along the chain: (3, 4) is (13, 24) in the parent, and through subsub it
  // becomes (3 + 1 + 10, 4 + 2 + 20) = (14, 26).
  EXPECT_EQ(sub.get_pixel(3, 4).ToInt(), 0xFF000000u | (13 + 100 * 24));
  Image subsub;
  subsub.SetParentRect(&sub, Rect(1, 2, 5, 5));
  EXPECT_EQ(subsub.get_pixel(3, 4).ToInt(), 0xFF000000u | (14 + 100 * 26));
  {
    Image::Lock lock(&subsub, Rect(0, 0, 2, 2), Image::Lock::ReadOnly);
    EXPECT_EQ(lock.image, &subsub);
    // The lock names the image it was asked for but gives its rectangle in the topmost parent's
    // coordinates.
    EXPECT_EQ(lock.rect, Rect(11, 22, 2, 2));
    ASSERT_NE(lock.pixels, nullptr);
    EXPECT_EQ(lock.pixels[0], 0xFF000000u | (11 + 2200));
    // pitch counts bytes, so a quarter of it steps one row of 32-bit pixels, here to (12, 23).
    EXPECT_EQ(lock.pixels[lock.pitch / 4 + 1], 0xFF000000u | (12 + 2300));
  }
  // The count is 1 because the two get_pixel calls before the lock did not lock the parent.
  EXPECT_EQ(parent.locks, 1);
  EXPECT_EQ(parent.unlocks, 1);
}

TEST(ImageTest, DestroyedSubImageHandsItsParentBackOnceAndCopiesDoNot) {
  ScopedFakeApp fake;
  Image parent;
  {
    Image sub;
    sub.SetParentRect(&parent, Rect(0, 0, 1, 1));
    Image copy(sub);
    EXPECT_EQ(copy.parent, &parent);
    EXPECT_EQ(copy.parentRect, Rect());
  }
  // The copy keeps the parent pointer without taking on the duty to hand it back; a second release
  // would appear here as a second entry.
  ASSERT_EQ(fake.app.releasedLinks.size(), 1u);
  EXPECT_EQ(fake.app.releasedLinks[0], &parent);
}

TEST(ImageTest, FailedLockIsNotUnlockedAndBaseReadGivesTransparentBlack) {
  // The base image has no pixels: do_lock leaves pixels null.
  class Counting : public Image {
   public:
    int unlocks = 0;
    Counting() { width = height = 4; }
    void do_unlock(Lock&) override { ++unlocks; }
  } img;
  EXPECT_EQ(img.get_pixel(1, 1), Color(0, 0, 0, 0));
  EXPECT_EQ(img.unlocks, 0);
}

TEST(ImageTest, BaseOutlineIsFourFillsAroundTheRectangle) {
  RecordingImage img(20, 20);
  img.Image::DrawRect(Rect(5, 5, 2, 2), Color(1, 2, 3), 1);
  // A 2 x 2 outline covers 3 x 3 pixels. The side fills leave out the top and bottom rows, so no
  // corner is painted twice, which would show in additive mode.
  const std::vector<std::string> expected = {
      "FillRect (5,5,3,1) FF010203 m1", "FillRect (5,7,3,1) FF010203 m1",
      "FillRect (5,6,1,1) FF010203 m1", "FillRect (7,6,1,1) FF010203 m1"};
  EXPECT_EQ(img.calls, expected);
  img.calls.clear();
  const ScanSpan spans[] = {{3, 1, 4}, {4, 2, 5}};
  img.Image::FillScanLines(spans, 2, Color::White, 0);
  EXPECT_EQ(img.calls, (std::vector<std::string>{"FillRect (1,3,4,1) FFFFFFFF m0", "FillRect (2,4,5,1) FFFFFFFF m0"}));
}

TEST(ImageTest, CopyCopiesTheAnimationRecord) {
  Image a;
  a.rows = 2;
  a.columns = 3;
  a.animation = std::make_unique<ImageAnimation>();
  a.animation->frameDelay = 7;
  Image b(a);
  ASSERT_NE(b.animation, nullptr);
  // Changing the copy's record must not reach the original, so the record has to be cloned, not
  // shared.
  b.animation->frameDelay = 9;
  EXPECT_EQ(a.animation->frameDelay, 7);
  EXPECT_EQ(b.rows, 2);
  Image c;
  c.CopyAttributes(a);
  EXPECT_EQ(c.columns, 3);
  EXPECT_EQ(c.animation->frameDelay, 7);
  c.CopyAttributes(Image());
  EXPECT_EQ(c.animation, nullptr);
}

// An empty expectMap or expectDelays stands for the plain case: frames follow the cells, and
// frameDelay applies to each.
struct AnimCase {
  const char* name;
  int type, cells, frameDelay, begin, end;
  std::vector<int> perFrame;
  std::vector<int> expectMap;
  int expectCount;
  std::vector<int> expectDelays;
  int expectTotal;
};

TEST(ImageAnimationTest, ComputeTable) {
  // Ping-pong leaves out both ends on the way back, so four cells give 2 * 4 - 2 = 6 frames; with
  // a begin delay of 20 the total is 20 + 5 * 5 = 45. An end delay goes to the last frame of the
  // map, not to the last cell. Zero cells and a zero delay both count as 1, which keeps the total
  // above zero.
  const AnimCase cases[] = {
      {"once 4 cells", ImageAnimation::Once, 4, 10, 0, 0, {}, {}, 4, {}, 40},
      {"pingpong begin delay", ImageAnimation::PingPong, 4, 5, 20, 0, {}, {0, 1, 2, 3, 2, 1}, 6,
       {20, 5, 5, 5, 5, 5}, 45},
      {"pingpong one cell", ImageAnimation::PingPong, 1, 3, 0, 0, {}, {}, 1, {}, 3},
      {"pingpong two cells", ImageAnimation::PingPong, 2, 3, 0, 0, {}, {0, 1}, 2, {}, 6},
      {"pingpong end delay uses map length", ImageAnimation::PingPong, 3, 2, 0, 7, {}, {0, 1, 2, 1}, 4,
       {2, 2, 2, 7}, 13},
      {"short list padded", ImageAnimation::Loop, 4, 5, 0, 0, {9}, {}, 4, {9, 5, 5, 5}, 24},
      {"long list cut", ImageAnimation::Loop, 2, 5, 0, 0, {1, 2, 3}, {}, 2, {1, 2}, 3},
      {"zero cells and delay", ImageAnimation::Once, 0, 0, 0, 0, {}, {}, 1, {}, 1},
  };
  for (const auto& c : cases) {
    ImageAnimation a;
    a.type = c.type;
    a.frameDelay = c.frameDelay;
    a.perFrameDelays = c.perFrame;
    a.Compute(c.cells, c.begin, c.end);
    EXPECT_EQ(a.frameMap, c.expectMap) << c.name;
    EXPECT_EQ(a.frameCount, c.expectCount) << c.name;
    EXPECT_EQ(a.perFrameDelays, c.expectDelays) << c.name;
    EXPECT_EQ(a.totalDuration, c.expectTotal) << c.name;
  }
}

}  // namespace
}  // namespace Kivo
