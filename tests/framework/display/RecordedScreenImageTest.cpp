// The screen image that writes a frame down and draws only what changed:
// whatever it leaves out, the back buffer ends each frame with the pixels a
// direct drawing of the same operations gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/RecordedScreenImage.h"
#include "framework/graphics/Matrix3.h"
#include "framework/raster/TriangleRasteriser.h"
#include "framework/support/DisplayFixture.h"

namespace Kivo::testing {
namespace {

constexpr int W = 160, H = 120;

std::vector<uint32_t> Pattern(int w, int h, uint32_t seed, bool translucent) {
  std::vector<uint32_t> px(static_cast<std::size_t>(w * h));
  for (std::size_t i = 0; i < px.size(); ++i) {
    const uint32_t alpha = translucent ? static_cast<uint32_t>((i * 53 + seed) % 256) : 0xFF;
    px[i] = alpha << 24 | static_cast<uint32_t>((i * 0x2F1B63u + seed) & 0xFFFFFF);
  }
  return px;
}

struct Screens : ::testing::Test {
  TestDisplay t;
  RecordedScreenImage* screen = nullptr;
  std::unique_ptr<DDImage> direct;  // the same frames drawn at once
  std::unique_ptr<MemoryImage> back, sprite, texture;
  bool background = true;

  void SetUp() override {
    t.state.width = W;
    t.state.height = H;
    ASSERT_EQ(t.Init(true), 0);
    screen = dynamic_cast<RecordedScreenImage*>(t.display.GetScreenImage());
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->GetWidth(), W);
    std::vector<uint32_t> black(static_cast<std::size_t>(W * H), 0xFF000000);
    direct = std::make_unique<DDImage>(&t.display);
    direct->SetBits(black.data(), W, H, true);
    ASSERT_TRUE(direct->GenerateDDSurface());
    back = Picture(W, H, 0x102030, false);
    sprite = Picture(12, 9, 0x405060, true);
    texture = Picture(16, 16, 0x708090, true);
  }
  std::unique_ptr<MemoryImage> Picture(int w, int h, uint32_t seed, bool translucent) {
    auto image = std::make_unique<MemoryImage>(&t.app);
    std::vector<uint32_t> px = Pattern(w, h, seed, translucent);
    image->SetBits(px.data(), w, h, true);
    return image;
  }

  // One frame of a small screen: a background, a translucent fill, a
  // sprite at `x` under a coverage fill, and the pictures that cannot be
  // drawn clipped to a part of themselves: a stretched, a shifted, a turned
  // and a textured one, each with the clip of a widget.
  void DrawFrame(Image& to, int x) {
    const Rect all(0, 0, W, H);
    if (background) to.Blt(back.get(), 0, 0, all, Color::White, 0);
    to.StretchBlt(texture.get(), Rect(120, 80, 30, 30), Rect(0, 0, 16, 16), all, Color::White, 0, true);
    to.FillRect(Rect(5, 5, 100, 60), Color(0, 0, 40, 120), 0);
    to.Blt(sprite.get(), x, 20, Rect(0, 0, 12, 9), Color::White, 0);
    to.BltF(sprite.get(), 30.5f, 40.25f, Rect(0, 0, 12, 9), Rect(0, 0, 120, 100), Color(255, 200, 100, 200), 0);
    Matrix3 m;
    m.RotateRad(0.4f);
    to.BltMatrix(texture.get(), 50.0f, 28.0f, m, Rect(20, 10, 100, 60), Color::White, 0, Rect(0, 0, 16, 16), true);
    const TriVertex tri[3] = {{20, 60, 0, 1, 0, 0, 0, 0, 0},
                              {90, 66, 0, 1, 1, 0, 0, 0, 0},
                              {40, 110, 0, 1, 0.5f, 1, 0, 0, 0xC0FFFFFF}};
    to.DrawTrianglesTex(texture.get(), tri, 1, Rect(0, 0, W, H), Color::White, 0, 0.5f, 0.0f, false);
    std::vector<ScanSpan> spans;
    std::vector<uint8_t> coverage(30 * 10);
    for (std::size_t i = 0; i < coverage.size(); ++i) coverage[i] = static_cast<uint8_t>(i * 7);
    for (int row = 0; row < 10; ++row) spans.push_back(ScanSpan{25 + row, 10, 30});
    to.FillScanLinesWithCoverage(spans.data(), static_cast<int>(spans.size()), Color(200, 255, 0, 255), 0,
                                 coverage.data(), 10, 25, 30, 10);
  }
  void Frame(int x) {
    screen->BeginFrame();
    DrawFrame(*screen, x);
    screen->EndFrame();
    DrawFrame(*direct, x);
  }
  // Pixels where the recorded screen differs from the direct drawing.
  int Differences() {
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (screen->surface->PixelAt(x, y) != direct->surface->PixelAt(x, y)) ++n;
    return n;
  }
};

// A run of frames in which the sprite stands, moves a little, stands,
// jumps, and moves under the turned picture (which a clip would draw
// otherwise): each ends as the direct drawing does, a frame like the last
// draws no pixel, and a move draws a small part of the screen.
TEST_F(Screens, EachFrameEndsAsTheDirectDrawingAndOnlyWhatChangedIsDrawn) {
  struct Step {
    int x;
    bool whole;
    long long most;  // the most pixels drawn
  } steps[] = {
      {10, true, W * H},  // nothing to hold it against
      {10, false, 0},     {13, false, W * H / 4}, {13, false, 0},
      {14, false, W * H / 4}, {90, false, W * H / 2}, {90, false, 0},
      {45, false, W * H / 2}, {45, false, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "sprite at " << s.x);
    Frame(s.x);
    EXPECT_EQ(Differences(), 0);
    EXPECT_EQ(screen->LastFrame().whole, s.whole);
    EXPECT_LE(screen->LastFrame().pixels, s.most);
    EXPECT_EQ(screen->LastFrame().operations, 8);
  }
}

// What a frame does not write down still shows: a picture whose pixels
// changed, the back buffer drawn into between frames, a picture made and
// freed within the frame, the screen read part way through a frame, and
// translucent drawing over the last frame's pixels where no opaque
// background lies under it.
TEST_F(Screens, ChangesOutsideTheOperationsRedrawWhatTheyTouch) {
  Frame(10);
  Frame(10);
  ASSERT_EQ(screen->LastFrame().pixels, 0);

  std::vector<uint32_t> fresh = Pattern(12, 9, 0x0A0B0C, true);
  sprite->SetBits(fresh.data(), 12, 9, true);
  Frame(10);
  EXPECT_EQ(Differences(), 0) << "the sprite's new pixels";
  EXPECT_GT(screen->LastFrame().pixels, 0);

  screen->FillRect(Rect(100, 80, 20, 20), Color(255, 0, 0, 255), 0);
  Frame(10);
  EXPECT_EQ(Differences(), 0) << "a fill between frames";
  EXPECT_TRUE(screen->LastFrame().whole);
  // Where no operation of the frame draws but the background, written by
  // a fill, a blit, both, straight into the surface, or straight into it
  // and then by a fill.
  for (int write = 0; write < 5; ++write) {
    if (write >= 3) screen->surface->SetPixelAt(150, 8, 0x00FF00);
    if (write == 0 || write == 2) screen->FillRect(Rect(140, 5, 10, 10), Color(255, 0, 0, 255), 0);
    if (write == 1 || write == 2) screen->Blt(sprite.get(), 136, 12, Rect(0, 0, 12, 9), Color::White, 0);
    if (write == 4) screen->FillRect(Rect(140, 40, 10, 10), Color(255, 0, 0, 255), 0);
    Frame(10);
    EXPECT_EQ(Differences(), 0) << "a write where only the background draws, case " << write;
    EXPECT_TRUE(screen->LastFrame().whole);
  }

  for (Image* to : {static_cast<Image*>(screen), static_cast<Image*>(direct.get())}) {
    if (to == screen) screen->BeginFrame();
    DrawFrame(*to, 10);
    {
      std::unique_ptr<MemoryImage> passing = Picture(8, 8, 0x334455, true);
      to->Blt(passing.get(), 120, 90, Rect(0, 0, 8, 8), Color::White, 0);
    }
    if (to == screen) screen->EndFrame();
  }
  EXPECT_EQ(Differences(), 0) << "a picture freed before the frame ended";

  screen->BeginFrame();
  screen->FillRect(Rect(0, 0, 4, 4), Color(0, 255, 0, 255), 0);
  const Color read = screen->get_pixel(1, 1);
  DrawFrame(*screen, 10);
  screen->EndFrame();
  DrawFrame(*direct, 10);
  EXPECT_EQ(read.green, 255);
  EXPECT_EQ(read.red, 0);
  EXPECT_EQ(Differences(), 0) << "the screen read part way through";

  background = false;
  for (int i = 0; i < 3; ++i) {
    Frame(10);
    EXPECT_EQ(Differences(), 0) << "frame " << i << " without a background";
    EXPECT_TRUE(screen->LastFrame().whole);
  }
}

// Textured triangles as the ground and as a window over it, as the menus
// and the shops draw them: a frame over an opaque textured ground is held
// against the last one like a frame over a picture, and a window that moved
// by less than a texel is drawn again only when its pixels change.
struct TriangleScreens : Screens {
  std::unique_ptr<MemoryImage> ground, window;

  void SetUp() override {
    Screens::SetUp();
    TriangleRasteriser::FillTable();  // as the application does at its start
    ground = Picture(W, H, 0x213243, false);
    window = Picture(40, 30, 0x546576, true);
  }
  static void Quad(Image& to, Image* texture, float x, float y, float w, float h, const Color& color) {
    const TriVertex v[6] = {{x, y, 0, 1, 0, 0, 0, 0, 0},         {x + w, y, 0, 1, 1, 0, 0, 0, 0},
                            {x, y + h, 0, 1, 0, 1, 0, 0, 0},     {x + w, y, 0, 1, 1, 0, 0, 0, 0},
                            {x + w, y + h, 0, 1, 1, 1, 0, 0, 0}, {x, y + h, 0, 1, 0, 1, 0, 0, 0}};
    to.DrawTrianglesTex(texture, v, 2, Rect(0, 0, W, H), color, 0, 0, 0, false);
  }
  void DrawFrame(Image& to, float windowY, int spriteX, int glow) {
    Quad(to, ground.get(), 0, 0, W, H, Color::White);
    Quad(to, window.get(), 50.5f, windowY, 40, 30, Color::White);
    to.Blt(sprite.get(), spriteX, 90, Rect(0, 0, 12, 9), Color::White, 0);
    Quad(to, texture.get(), 120, 10, 16, 16, Color(255, 255, 255, glow));
  }
  void Frame(float windowY, int spriteX, int glow) {
    screen->BeginFrame();
    DrawFrame(*screen, windowY, spriteX, glow);
    screen->EndFrame();
    DrawFrame(*direct, windowY, spriteX, glow);
  }
};

TEST_F(TriangleScreens, OnlyWhatChangedIsDrawnOverTexturedGround) {
  struct Step {
    float windowY;
    int spriteX, glow;
    bool whole;
    long long least, most;  // pixels drawn
  } steps[] = {
      {20.1f, 10, 200, true, W * H, W * H},  // nothing to hold it against
      {20.3f, 10, 200, false, 0, 0},         // the window's pixels stay: nothing drawn
      {20.6f, 10, 200, false, 0, 0},
      {21.2f, 10, 200, false, 40 * 30, 45 * 40},  // a row further down
      {21.2f, 14, 200, false, 12 * 9, 16 * 9},    // the sprite moved
      {21.2f, 14, 120, false, 16 * 16, 21 * 21},  // the glow fades
      {21.2f, 14, 120, false, 0, 0},
      {24.9f, 60, 120, false, 40 * 30, W * H / 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "window at " << s.windowY << ", sprite at " << s.spriteX);
    Frame(s.windowY, s.spriteX, s.glow);
    EXPECT_EQ(Differences(), 0);
    EXPECT_EQ(screen->LastFrame().whole, s.whole);
    EXPECT_GE(screen->LastFrame().pixels, s.least);
    EXPECT_LE(screen->LastFrame().pixels, s.most);
    // What is drawn again lies on the ground as the whole frame left it.
    EXPECT_EQ(screen->LastFrame().groundCopies > 0, !s.whole && s.most > 0);
  }
}

// The ground kept is the one the frames lie on: another ground is drawn,
// and kept in its turn.
TEST_F(TriangleScreens, ChangedAreasTakeTheGroundUntilItIsAnother) {
  Frame(20.1f, 10, 200);
  Frame(21.2f, 10, 200);
  EXPECT_EQ(Differences(), 0);
  EXPECT_GT(screen->LastFrame().groundCopies, 0);
  ground = Picture(W, H, 0x998877, false);
  Frame(21.2f, 10, 200);
  EXPECT_EQ(Differences(), 0);
  EXPECT_EQ(screen->LastFrame().groundCopies, 0);
  Frame(22.4f, 10, 200);
  EXPECT_EQ(Differences(), 0);
  EXPECT_GT(screen->LastFrame().groundCopies, 0);
}

// A ground that leaves a gap, or one whose texture is translucent, holds
// nothing still: such frames are drawn whole, as they would be at once.
TEST_F(TriangleScreens, GroundWithAGapOrTranslucentIsNoGround) {
  for (const bool translucent : {false, true}) {
    SCOPED_TRACE(translucent ? "translucent" : "with a gap");
    ground = Picture(W, H, 0x213243, translucent);
    for (int i = 0; i < 3; ++i) {
      for (Image* to : {static_cast<Image*>(screen), static_cast<Image*>(direct.get())}) {
        if (to == screen) screen->BeginFrame();
        // Without a gap only when translucent.
        Quad(*to, ground.get(), 0, 0, translucent ? W : W / 2, H, Color::White);
        if (!translucent) Quad(*to, ground.get(), W / 2 + 3, 0, W / 2 - 3, H, Color::White);
        Quad(*to, window.get(), 50.5f, 20.0f + i, 40, 30, Color(255, 255, 255, 160));
        if (to == screen) screen->EndFrame();
      }
      EXPECT_EQ(Differences(), 0);
      EXPECT_TRUE(screen->LastFrame().whole);
    }
  }
}

// A filtered picture is drawn again where it moved by a fraction of a
// pixel, as the buildings' screens draw their interiors, over sprites that
// move under it: inside its opaque texels it sets every pixel, so what lies
// under it there is left undrawn, and a move over most of the screen is
// not drawn whole; at its translucent rim, a hole in it, or at a colour
// too faint to keep its samples opaque, what lies under it shows.
struct FilteredCovers : Screens {
  enum class Texels { Opaque, Rim, Hole };
  std::unique_ptr<MemoryImage> picture;

  void SetUp() override {
    Screens::SetUp();
    TriangleRasteriser::FillTable();
  }
  void MakePicture(Texels texels, int w, int h) {
    std::vector<uint32_t> px = Pattern(w, h, 0x3A5C7E, false);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
        uint32_t alpha = 0xFF;
        if (texels == Texels::Rim && edge < 2) alpha = (x < 2 && y < 2) ? 0 : 0x80;
        if (texels == Texels::Hole && std::abs(x - w / 2) < 3 && std::abs(y - h / 2) < 4) alpha = 0x60;
        uint32_t& p = px[static_cast<std::size_t>(y * w + x)];
        p = (p & 0xFFFFFF) | alpha << 24;
      }
    picture = std::make_unique<MemoryImage>(&t.app);
    picture->SetBits(px.data(), w, h, true);
  }
  // The picture over most of the screen at (x, y), mirrored or not, over
  // a darkened ground with a sprite, and another sprite over it.
  void Draw(Image& to, float x, float y, bool mirrored, int alpha, int spriteX) {
    to.Blt(back.get(), 0, 0, Rect(0, 0, W, H), Color::White, 0);
    to.Blt(sprite.get(), spriteX, 50, Rect(0, 0, 12, 9), Color::White, 0);
    to.FillRect(Rect(0, 0, W, H), Color(0, 0, 0, 150), 0);
    const float w = 128, h = 96, u0 = mirrored ? 1.0f : 0.0f, u1 = 1.0f - u0;
    const TriVertex v[6] = {{x, y, 0, 1, u0, 0, 0, 0, 0},         {x + w, y, 0, 1, u1, 0, 0, 0, 0},
                            {x, y + h, 0, 1, u0, 1, 0, 0, 0},     {x + w, y, 0, 1, u1, 0, 0, 0, 0},
                            {x + w, y + h, 0, 1, u1, 1, 0, 0, 0}, {x, y + h, 0, 1, u0, 1, 0, 0, 0}};
    to.DrawTrianglesTex(picture.get(), v, 2, Rect(0, 0, W, H), Color(255, 255, 255, alpha), 0, 0, 0, true);
    to.Blt(sprite.get(), 70, 8, Rect(0, 0, 12, 9), Color::White, 0);
  }
};

TEST_F(FilteredCovers, WhatLiesUnderOpaqueTexelsIsLeftUndrawn) {
  enum Whole { Drawn, InPart, Either };  // how a move over most of the screen is drawn
  struct Case {
    const char* name;
    Texels texels;
    int width, height;  // the texture's, drawn 128 x 96
    bool mirrored;
    int alpha;
    Whole whole;
  } cases[] = {
      {"opaque", Texels::Opaque, 40, 30, false, 255, InPart},
      {"translucent rim", Texels::Rim, 40, 30, false, 255, InPart},
      {"hole in the middle", Texels::Hole, 40, 30, false, 255, Either},
      {"mirrored", Texels::Rim, 40, 30, true, 255, InPart},
      {"a texel a pixel", Texels::Rim, 128, 96, false, 255, InPart},
      {"faint enough to stay opaque", Texels::Rim, 40, 30, false, 245, InPart},
      {"too faint", Texels::Rim, 40, 30, false, 244, Drawn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakePicture(c.texels, c.width, c.height);
    for (int i = 0; i < 6; ++i) {
      const float x = 15.0f + 0.3f * static_cast<float>(i), y = 12.0f + 0.45f * static_cast<float>(i);
      const int spriteX = 20 + 25 * i;  // under the picture, the last partly beside it
      screen->BeginFrame();
      Draw(*screen, x, y, c.mirrored, c.alpha, spriteX);
      screen->EndFrame();
      Draw(*direct, x, y, c.mirrored, c.alpha, spriteX);
      SCOPED_TRACE(::testing::Message() << "frame " << i);
      EXPECT_EQ(Differences(), 0);
      // The first frame of a case is held against the last case's, which
      // drew another picture.
      if (i > 0 && c.whole != Either) {
        EXPECT_EQ(screen->LastFrame().whole, c.whole == Drawn);
      }
    }
  }
}

// A list of several triangles whose spans come in several runs of rows
// (rectangles of the window's texels side by side, of two triangles each
// and one of three) that moves by less than a texel draws nothing again;
// moved by a pixel, it draws its place.
TEST_F(TriangleScreens, AManyTriangleListMovedLessThanATexelDrawsNothing) {
  for (const int pairs : {0, 1, 2, 3}) {
    SCOPED_TRACE(::testing::Message() << pairs << " rectangles of two triangles and one of three");
    auto draw = [&](Image& to, float y) {
      Quad(to, ground.get(), 0, 0, W, H, Color::White);
      // Texels 10 x 30 from column 10 * k, a texel a pixel.
      std::vector<TriVertex> v;
      auto corner = [&](int k, float dx, float dy) {
        const float x = 20.5f + 10.0f * static_cast<float>(k);
        v.push_back({x + dx, y + dy, 0, 1, (10.0f * static_cast<float>(k) + dx) / 40.0f, dy / 30.0f, 0, 0, 0});
      };
      static constexpr float two[][2] = {{0, 0}, {10, 0}, {0, 30}, {10, 0}, {10, 30}, {0, 30}};
      static constexpr float three[][2] = {{0, 0}, {10, 0}, {10, 15}, {0, 0}, {10, 15}, {10, 30}, {0, 0}, {10, 30}, {0, 30}};
      for (int k = 0; k < pairs; ++k)
        for (const auto& c : two) corner(k, c[0], c[1]);
      for (const auto& c : three) corner(pairs, c[0], c[1]);
      to.DrawTrianglesTex(window.get(), v.data(), static_cast<int>(v.size() / 3), Rect(0, 0, W, H), Color::White,
                          0, 0, 0, false);
    };
    const struct {
      float y;
      bool none;
    } steps[] = {{40.1f, false}, {40.3f, true}, {40.45f, true}, {41.3f, false}, {41.35f, true}};
    for (const auto& step : steps) {
      for (Image* to : {static_cast<Image*>(screen), static_cast<Image*>(direct.get())}) {
        if (to == screen) screen->BeginFrame();
        draw(*to, step.y);
        if (to == screen) screen->EndFrame();
      }
      EXPECT_EQ(Differences(), 0) << "at " << step.y;
      EXPECT_EQ(screen->LastFrame().pixels == 0, step.none) << "at " << step.y;
    }
  }
}

// A picture drawn at twice its size that bobs by fractions of a pixel, as
// the townsfolk breathe: a frame whose pixels change is drawn again, and
// some moves whose rows all take the same texels draw nothing.
TEST_F(TriangleScreens, AScaledPictureIsDrawnAgainWhenItTakesOtherTexels) {
  const float ys[] = {30.0f, 30.05f, 30.1f, 30.2f, 30.3f, 30.45f, 30.6f, 30.8f, 31.0f, 31.02f, 31.3f, 31.33f};
  std::vector<uint32_t> last;
  int still = 0, redrawn = 0;
  for (const float y : ys) {
    SCOPED_TRACE(::testing::Message() << "at " << y);
    for (Image* to : {static_cast<Image*>(screen), static_cast<Image*>(direct.get())}) {
      if (to == screen) screen->BeginFrame();
      Quad(*to, ground.get(), 0, 0, W, H, Color::White);
      Quad(*to, window.get(), 30.5f, y, 80, 60, Color::White);
      if (to == screen) screen->EndFrame();
    }
    EXPECT_EQ(Differences(), 0);
    std::vector<uint32_t> now;
    for (int py = 0; py < H; ++py)
      for (int px = 0; px < W; ++px) now.push_back(direct->surface->PixelAt(px, py));
    if (!last.empty()) {
      const bool drawn = screen->LastFrame().pixels > 0;
      if (now != last) {
        EXPECT_TRUE(drawn);
      }
      (drawn ? redrawn : still) += 1;
    }
    last = now;
  }
  EXPECT_GT(still, 0) << "some moves take the same texels";
  EXPECT_GT(redrawn, 0);
}

// A plate drawn over a pulsing glow, as the menu's buttons lie on theirs:
// where the unchanged plate sets its pixels from opaque texels, whatever
// lay under them, nothing is drawn again; a plate that moved, that is drawn
// translucent or under the glow, or whose texels are not opaque there
// keeps nothing. Each frame ends as the direct drawing does.
TEST_F(TriangleScreens, AnUnchangedOpaquePlateKeepsThePixelsItCovers) {
  // 30 x 20: transparent corners, a translucent rim, an opaque inside;
  // the holed one has a translucent texel in the middle.
  auto plate = [&](bool holed) {
    std::vector<uint32_t> px = Pattern(30, 20, 0x13579B, false);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) {
        const bool rim = x < 3 || x >= 27 || y < 3 || y >= 17;
        const bool corner = (x < 3 || x >= 27) && (y < 3 || y >= 17);
        uint32_t& p = px[static_cast<std::size_t>(y * 30 + x)];
        if (corner) p &= 0x00FFFFFFu;
        else if (rim || (holed && x == 15 && y == 10)) p = (p & 0x00FFFFFFu) | 0x80000000u;
      }
    auto image = std::make_unique<MemoryImage>(&t.app);
    image->SetBits(px.data(), 30, 20, true);
    return image;
  };
  const std::unique_ptr<MemoryImage> solid = plate(false), holed = plate(true);
  struct Step {
    const char* name;
    int glow;
    MemoryImage* plate;
    float plateX;
    int plateAlpha;
    bool under;  // the plate drawn before the glow
    long long least, most;  // pixels drawn
  };
  // The glow's box (its pixels and a margin of two), and what is left of
  // it with the plate's opaque inside (24 x 14 pixels) kept.
  const long long glowBox = 45 * 35, kept = glowBox - 24 * 14;
  const Step steps[] = {
      {"the first frame", 200, solid.get(), 55.5f, 255, false, W * H, W * H},
      {"the glow fades under the plate", 150, solid.get(), 55.5f, 255, false, 1, kept},
      {"and again", 120, solid.get(), 55.5f, 255, false, 1, kept},
      {"the plate moved", 100, solid.get(), 56.5f, 255, false, glowBox, W * H / 2},
      {"the glow fades, the plate still", 90, solid.get(), 56.5f, 255, false, 1, kept},
      {"a plate with a hole", 80, holed.get(), 56.5f, 255, false, glowBox, W * H / 2},
      {"the glow fades under it", 70, holed.get(), 56.5f, 255, false, 1, glowBox - 12 * 14},
      {"a translucent plate", 60, solid.get(), 56.5f, 200, false, glowBox, W * H / 2},
      {"the glow fades under it", 50, solid.get(), 56.5f, 200, false, glowBox, glowBox + 100},
      {"the plate under the glow", 40, solid.get(), 56.5f, 255, true, glowBox, W * H / 2},
      {"the glow fades over it", 30, solid.get(), 56.5f, 255, true, glowBox, glowBox + 100},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    for (Image* to : {static_cast<Image*>(screen), static_cast<Image*>(direct.get())}) {
      if (to == screen) screen->BeginFrame();
      Quad(*to, ground.get(), 0, 0, W, H, Color::White);
      if (s.under) Quad(*to, s.plate, s.plateX, 25, 30, 20, Color(255, 255, 255, s.plateAlpha));
      Quad(*to, window.get(), 50.5f, 20, 40, 30, Color(255, 255, 255, s.glow));
      if (!s.under) Quad(*to, s.plate, s.plateX, 25, 30, 20, Color(255, 255, 255, s.plateAlpha));
      if (to == screen) screen->EndFrame();
    }
    EXPECT_EQ(Differences(), 0);
    EXPECT_GE(screen->LastFrame().pixels, s.least);
    EXPECT_LE(screen->LastFrame().pixels, s.most);
  }
}

// A panel and a window's frame blitted over a fading glow, as a building's
// screen lies over its animation: where an unchanged blit's picture is
// opaque, whatever lay under it stays as it was and is not drawn again (a
// frame's four sides each a box); a blit drawn translucent, added,
// mirrored, from a volatile picture or from one whose pixels change keeps
// nothing. Each frame ends as the direct drawing does.
TEST_F(TriangleScreens, AnUnchangedBlitKeepsThePixelsItsOpaquePictureCovers) {
  // 36 x 26: transparent corners and a translucent rim round an opaque
  // inside (34 x 24 but its corners).
  std::vector<uint32_t> panelPixels = Pattern(36, 26, 0x2468AC, false);
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 36; ++x) {
      uint32_t& p = panelPixels[static_cast<std::size_t>(y * 36 + x)];
      const bool rim = x == 0 || x == 35 || y == 0 || y == 25;
      const bool corner = (x < 2 || x >= 34) && (y < 2 || y >= 24);
      if (corner) p &= 0x00FFFFFFu;
      else if (rim) p = (p & 0x00FFFFFFu) | 0x90000000u;
    }
  auto picture = [&](const std::vector<uint32_t>& px, int w, int h) {
    auto image = std::make_unique<MemoryImage>(&t.app);
    image->SetBits(px.data(), w, h, true);
    return image;
  };
  const std::unique_ptr<MemoryImage> panel = picture(panelPixels, 36, 26);
  std::unique_ptr<MemoryImage> changing = picture(panelPixels, 36, 26);
  const std::unique_ptr<MemoryImage> volatilePanel = picture(panelPixels, 36, 26);
  volatilePanel->SetVolatile(true);
  // 52 x 42: four opaque sides 6 wide round a clear middle, its outer
  // corners clear.
  std::vector<uint32_t> framePixels = Pattern(52, 42, 0x13579B, false);
  for (int y = 0; y < 42; ++y)
    for (int x = 0; x < 52; ++x) {
      uint32_t& p = framePixels[static_cast<std::size_t>(y * 52 + x)];
      const bool side = x < 6 || x >= 46 || y < 6 || y >= 36;
      const bool corner = (x == 0 || x == 51) && (y == 0 || y == 41);
      if (!side || corner) p &= 0x00FFFFFFu;
    }
  const std::unique_ptr<MemoryImage> frame = picture(framePixels, 52, 42);
  enum Kept { Panel, Sides, Part, None };
  struct Case {
    const char* name;
    MemoryImage* picture;
    Color color;
    int mode;
    bool mirrored;
    Rect part;  // of the picture
    Kept kept;
  };
  const Case cases[] = {
      {"an opaque panel", panel.get(), Color::White, 0, false, Rect(0, 0, 36, 26), Panel},
      {"a frame's four sides", frame.get(), Color::White, 0, false, Rect(0, 0, 52, 42), Sides},
      {"tinted, opaque", panel.get(), Color(200, 150, 100, 255), 0, false, Rect(0, 0, 36, 26), Panel},
      {"a part of it", panel.get(), Color::White, 0, false, Rect(5, 3, 24, 17), Part},
      {"translucent", panel.get(), Color(255, 255, 255, 200), 0, false, Rect(0, 0, 36, 26), None},
      {"added", panel.get(), Color::White, 1, false, Rect(0, 0, 36, 26), None},
      {"mirrored", panel.get(), Color::White, 0, true, Rect(0, 0, 36, 26), None},
      {"volatile", volatilePanel.get(), Color::White, 0, false, Rect(0, 0, 36, 26), None},
      {"its pixels changing", changing.get(), Color::White, 0, false, Rect(0, 0, 36, 26), None},
  };
  // The glow's box (its pixels and a margin of two), and what the opaque
  // boxes leave of it.
  const long long glowBox = 45 * 35;
  const long long leftOf[] = {glowBox - 32 * 22, glowBox - 4 * 35 - 40 * 4, glowBox - 22 * 15, glowBox};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(::testing::Message() << "frame " << i);
      if (c.picture == changing.get()) {
        panelPixels[static_cast<std::size_t>(40 + i)] ^= 0x00102030u;
        changing->SetBits(panelPixels.data(), 36, 26, true);
      }
      for (Image* to : {static_cast<Image*>(screen), static_cast<Image*>(direct.get())}) {
        if (to == screen) screen->BeginFrame();
        Quad(*to, ground.get(), 0, 0, W, H, Color::White);
        Quad(*to, window.get(), 50.5f, 20, 40, 30, Color(255, 255, 255, 250 - 20 * i));
        // The glow's pixels from 50 to 90 and 20 to 50; the frame's sides
        // lie over its edges.
        const int x = c.picture == frame.get() ? 45 : 52, y = c.picture == frame.get() ? 15 : 22;
        if (c.mirrored)
          to->BltMirror(c.picture, x, y, c.part, c.color, c.mode);
        else
          to->Blt(c.picture, x, y, c.part, c.color, c.mode);
        if (to == screen) screen->EndFrame();
      }
      EXPECT_EQ(Differences(), 0);
      // The first frames are held against the last case's, and a picture's
      // boxes are found when it is seen again.
      if (i < 2) continue;
      if (c.kept == None) {
        EXPECT_GE(screen->LastFrame().pixels, glowBox);
      } else {
        EXPECT_GE(screen->LastFrame().pixels, 1);
        EXPECT_LE(screen->LastFrame().pixels, leftOf[c.kept]);
      }
    }
  }
}

// A small picture that drifts by fractions of a pixel under a panel, as
// the town's clouds and signs move under a building's screen: while the
// panel's opaque pixels hide all it reaches, then and now, its spans are
// not walked and nothing is drawn; partly out from under the panel it is
// walked, and drawn again only where its pixels change; under a plate that
// drifted without changing its pixels too, only the plate is walked. Each
// frame ends as the direct drawing does.
TEST_F(TriangleScreens, AListMovedUnderAnUnchangedCoverIsNotWalked) {
  // 36 x 26: transparent corners and a translucent rim round an opaque
  // inside, blitted at (52, 22).
  std::vector<uint32_t> px = Pattern(36, 26, 0x2468AC, false);
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 36; ++x) {
      uint32_t& p = px[static_cast<std::size_t>(y * 36 + x)];
      if ((x < 2 || x >= 34) && (y < 2 || y >= 24)) p &= 0x00FFFFFFu;
      else if (x == 0 || x == 35 || y == 0 || y == 25) p = (p & 0x00FFFFFFu) | 0x90000000u;
    }
  auto panel = std::make_unique<MemoryImage>(&t.app);
  panel->SetBits(px.data(), 36, 26, true);
  const struct Step {
    const char* name;
    float x, y;
    int walks;
    bool drawn;
  } steps[] = {
      {"the first frame", 60.5f, 27.1f, 0, true},
      // The panel's boxes are found when it is seen again.
      {"the panel seen again", 60.5f, 27.15f, 1, false},
      {"drifting under the panel", 60.5f, 27.3f, 0, false},
      {"a pixel down, still under it", 60.5f, 28.3f, 0, false},
      {"partly out from under it", 80.5f, 28.3f, 1, true},
      {"drifting there", 80.5f, 28.4f, 1, false},
      {"a pixel down there", 80.5f, 29.4f, 1, true},
      {"back under it", 60.5f, 27.4f, 1, true},
      {"drifting under it again", 60.5f, 27.45f, 0, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    for (Image* to : {static_cast<Image*>(screen), static_cast<Image*>(direct.get())}) {
      if (to == screen) screen->BeginFrame();
      Quad(*to, ground.get(), 0, 0, W, H, Color::White);
      // A texel a pixel.
      Quad(*to, texture.get(), s.x, s.y, 16, 16, Color::White);
      to->Blt(panel.get(), 52, 22, Rect(0, 0, 36, 26), Color::White, 0);
      if (to == screen) screen->EndFrame();
    }
    EXPECT_EQ(Differences(), 0);
    EXPECT_EQ(screen->LastFrame().spanWalks, s.walks);
    EXPECT_EQ(screen->LastFrame().pixels > 0, s.drawn);
  }
  // Under an opaque plate that drifts too, by less than a texel: the plate
  // is told first, and once found unchanged it hides the picture under it.
  const std::unique_ptr<MemoryImage> plate = Picture(30, 24, 0x0F1E2D, false);
  const float drift[] = {0.0f, 0.05f, 0.1f, 0.2f, 0.3f};
  for (const float d : drift) {
    SCOPED_TRACE(::testing::Message() << "both drifted by " << d);
    for (Image* to : {static_cast<Image*>(screen), static_cast<Image*>(direct.get())}) {
      if (to == screen) screen->BeginFrame();
      Quad(*to, ground.get(), 0, 0, W, H, Color::White);
      Quad(*to, texture.get(), 60.5f, 25.1f + d, 16, 16, Color::White);
      Quad(*to, plate.get(), 55.5f, 20.1f + d / 2, 30, 24, Color::White);
      if (to == screen) screen->EndFrame();
    }
    EXPECT_EQ(Differences(), 0);
    if (d == 0.0f) continue;
    EXPECT_EQ(screen->LastFrame().spanWalks, 1);
    EXPECT_EQ(screen->LastFrame().pixels, 0);
  }
}

// A ground and a strip along the top over a glow under its far end, each
// one triangle list put on the pixels' centres (half a pixel up and left),
// as the animations draw a picture the size of the window, or put as
// columns of quads given out of order: clipped at the screen's far sides
// they fill the last column and row, and however a row's spans come, the
// ground is the one the frames lie on and the strip hides what it covers
// of the glow. Each frame ends as the direct drawing does, with nothing
// left of what lay on the screen before.
TEST_F(TriangleScreens, AGroundAndACoverFillTheLastColumnAndRowHoweverTheirSpansCome) {
  const std::unique_ptr<MemoryImage> strip = Picture(30, 20, 0x0F1E2D, false);
  struct Piece {
    float x, y, w, h;
  };
  // The quads of one list, each over the whole texture.
  auto quads = [](Image& to, Image* texture, const std::vector<Piece>& pieces) {
    std::vector<TriVertex> v;
    for (const Piece& p : pieces) {
      const TriVertex corner[4] = {{p.x, p.y, 0, 1, 0, 0, 0, 0, 0},
                                   {p.x + p.w, p.y, 0, 1, 1, 0, 0, 0, 0},
                                   {p.x, p.y + p.h, 0, 1, 0, 1, 0, 0, 0},
                                   {p.x + p.w, p.y + p.h, 0, 1, 1, 1, 0, 0, 0}};
      for (const int k : {0, 1, 2, 1, 3, 2}) v.push_back(corner[k]);
    }
    to.DrawTrianglesTex(texture, v.data(), static_cast<int>(v.size() / 3), Rect(0, 0, W, H), Color::White, 0, 0,
                        0, false);
  };
  // The columns left, right, then middle: a row's second span meets none
  // before the third joins them.
  auto columns = [](float x, float y, float w, float h) {
    return std::vector<Piece>{{x, y, w / 3, h}, {x + 2 * w / 3, y, w - 2 * w / 3, h}, {x + w / 3, y, w / 3, h}};
  };
  const struct Lists {
    const char* name;
    std::vector<Piece> ground, strip;
  } lists[] = {
      {"on the pixels' centres", {{-0.5f, -0.5f, W, H}}, {{-0.5f, -0.5f, W, 15}}},
      {"in columns out of order", columns(-0.5f, -0.5f, W, H), columns(-0.5f, -0.5f, W, 15)},
  };
  // The glow's box (its pixels and a margin of two, held to the screen),
  // and what the strip's pixels, its first 15 rows, leave of it.
  const long long glowBox = 32 * 28, kept = glowBox - 32 * 15;
  const struct Step {
    const char* name;
    float windowY;
    int glow;
    bool whole;
    long long least, most;  // pixels drawn
  } steps[] = {
      {"the first frame", 20.1f, 200, true, W * H, W * H},
      {"the same again", 20.1f, 200, false, 0, 0},
      {"the window a row down", 21.2f, 200, false, 40 * 30, 45 * 40},
      {"the glow fades under the strip's end", 21.2f, 150, false, kept, kept},
      {"and again", 21.2f, 100, false, kept, kept},
  };
  for (const Lists& l : lists) {
    SCOPED_TRACE(l.name);
    for (Image* to : {static_cast<Image*>(screen), static_cast<Image*>(direct.get())})
      to->FillRect(Rect(0, 0, W, H), Color(255, 0, 0, 255), 0);
    const uint32_t before = screen->surface->PixelAt(W - 1, H - 1);
    for (const Step& s : steps) {
      SCOPED_TRACE(s.name);
      for (Image* to : {static_cast<Image*>(screen), static_cast<Image*>(direct.get())}) {
        if (to == screen) screen->BeginFrame();
        quads(*to, ground.get(), l.ground);
        Quad(*to, window.get(), 50.5f, s.windowY, 40, 30, Color::White);
        Quad(*to, texture.get(), W - 30, 0, 30, 25, Color(255, 255, 255, s.glow));
        quads(*to, strip.get(), l.strip);
        if (to == screen) screen->EndFrame();
      }
      EXPECT_EQ(Differences(), 0);
      EXPECT_EQ(screen->LastFrame().whole, s.whole);
      EXPECT_GE(screen->LastFrame().pixels, s.least);
      EXPECT_LE(screen->LastFrame().pixels, s.most);
      EXPECT_EQ(screen->LastFrame().groundCopies > 0, !s.whole && s.most > 0);
      int stale = 0;
      for (int x = 0; x < W; ++x) stale += screen->surface->PixelAt(x, H - 1) == before ? 1 : 0;
      for (int y = 0; y < H; ++y) stale += screen->surface->PixelAt(W - 1, y) == before ? 1 : 0;
      EXPECT_EQ(stale, 0) << "pixels of the last column and row left as they were";
    }
  }
}

// The present holds only what the frames drew against the primary: the
// primary shows every frame, and its changed rows are those drawn; a write
// into the back buffer between frames is presented too.
TEST_F(TriangleScreens, PresentCopiesWhatTheFramesDrew) {
  platform::Surface& primary = *t.display.primarySurface;
  auto shows = [&]() {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (primary.PixelAt(x, y) != t.display.drawSurface->PixelAt(x, y)) return false;
    return true;
  };
  Frame(20.1f, 10, 200);
  ASSERT_TRUE(t.display.Redraw());
  EXPECT_TRUE(shows());
  primary.TakeDirtyRows();

  Frame(20.1f, 10, 200);
  ASSERT_TRUE(t.display.Redraw());
  EXPECT_TRUE(shows());
  const std::pair<int, int> none = primary.TakeDirtyRows();
  EXPECT_GE(none.first, none.second) << "an unchanged frame changes no row";

  Frame(20.1f, 30, 200);
  Frame(20.1f, 40, 200);  // two frames for one present
  ASSERT_TRUE(t.display.Redraw());
  EXPECT_TRUE(shows());
  // The window is told the sprite's places, not the rows under them.
  std::vector<platform::Rect> areas;
  primary.TakeDirtyRects(areas);
  ASSERT_FALSE(areas.empty());
  platform::Rect bounds = areas[0];
  for (const platform::Rect& a : areas)
    bounds = platform::Rect{std::min(bounds.left, a.left), std::min(bounds.top, a.top), std::max(bounds.right, a.right),
                            std::max(bounds.bottom, a.bottom)};
  EXPECT_EQ(bounds, (platform::Rect{10, 90, 52, 99}));

  screen->FillRect(Rect(0, 0, 8, 8), Color(255, 0, 0, 255), 0);
  ASSERT_TRUE(t.display.Redraw());
  EXPECT_TRUE(shows()) << "a fill between frames";
  primary.TakeDirtyRows();

  // A frame after a write into the back buffer is drawn whole, and
  // presents what changed from the last frame alone: nothing, then the
  // sprite's places; after a present that showed the write, its area too.
  Frame(20.1f, 40, 200);
  ASSERT_TRUE(t.display.Redraw());
  primary.TakeDirtyRows();
  screen->FillRect(Rect(0, 0, 8, 8), Color(255, 0, 0, 255), 0);
  Frame(20.1f, 40, 200);
  EXPECT_TRUE(screen->LastFrame().whole);
  ASSERT_TRUE(t.display.Redraw());
  EXPECT_TRUE(shows()) << "a frame drawn whole as the last";
  const std::pair<int, int> same = primary.TakeDirtyRows();
  EXPECT_GE(same.first, same.second) << "a frame drawn whole as the last changes no row";
  screen->FillRect(Rect(0, 0, 8, 8), Color(255, 0, 0, 255), 0);
  Frame(20.1f, 50, 200);
  EXPECT_TRUE(screen->LastFrame().whole);
  ASSERT_TRUE(t.display.Redraw());
  EXPECT_TRUE(shows()) << "a frame drawn whole with the sprite moved";
  EXPECT_EQ(primary.TakeDirtyRows(), (std::pair<int, int>{90, 99}));
  for (const bool known : {true, false}) {
    SCOPED_TRACE(known ? "a fill shown" : "a pixel shown");
    if (known)
      screen->FillRect(Rect(0, 0, 8, 8), Color(255, 0, 0, 255), 0);
    else
      screen->surface->SetPixelAt(3, 3, 0xFF00FF);
    ASSERT_TRUE(t.display.Redraw());
    EXPECT_TRUE(shows());
    Frame(20.1f, 50, 200);
    ASSERT_TRUE(t.display.Redraw());
    EXPECT_TRUE(shows()) << "the write drawn over";
  }
  // Without a ground under it, all of it.
  screen->FillRect(Rect(0, 0, 8, 8), Color(255, 0, 0, 255), 0);
  screen->BeginFrame();
  Quad(*screen, window.get(), 50.5f, 20.0f, 40, 30, Color::White);
  screen->EndFrame();
  ASSERT_TRUE(t.display.Redraw());
  EXPECT_TRUE(shows()) << "a frame without a ground";
  primary.SetPixelAt(100, 5, 0x123456);
  ASSERT_TRUE(t.display.Redraw());
  EXPECT_TRUE(shows()) << "the primary written by another";
}

}  // namespace
}  // namespace Kivo::testing
