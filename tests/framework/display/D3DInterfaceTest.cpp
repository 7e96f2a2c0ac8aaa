#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "D3DTestSupport.h"
#include "framework/display/D3DImage.h"
#include "framework/display/D3DResource.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/TextureData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Matrix3.h"
#include "framework/raster/TriangleRasteriser.h"

namespace Kivo {
namespace {

using namespace device3d;
using testing3d::D3DRoad;

// An image whose pixel (x, y) is opaque and different from its neighbours.
std::unique_ptr<MemoryImage> Pattern(AppImageServices* app, int w, int h, uint32_t alpha = 0xFF000000u) {
  auto image = std::make_unique<MemoryImage>(app);
  image->Create(w, h);
  uint32_t* b = image->GetBits();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b[y * w + x] = alpha | static_cast<uint32_t>((x * 7) & 0xFF) << 16 | static_cast<uint32_t>((y * 5) & 0xFF) << 8 |
                     static_cast<uint32_t>((x + y) & 0xFF);
  image->BitsChanged();
  return image;
}

TEST(D3DDevice, TextureLimitsFollowTheDeviceCaps) {
  struct Case {
    Caps caps;
    int minW, maxW, maxH, aspect;
  } cases[] = {
      {{0, 4096, 3}, 64, 64, 64, 1},
      {{4096, 4096, 0}, 2, 2048, 2048, 65536},
      {{1024, 512, 4}, 2, 1024, 512, 4},
  };
  for (const Case& c : cases) {
    D3DRoad road;
    road.caps = c.caps;
    ASSERT_TRUE(road.Init());
    EXPECT_EQ(gMinTextureWidth, c.minW);
    EXPECT_EQ(gMinTextureHeight, c.minW);
    EXPECT_EQ(gMaxTextureWidth, c.maxW);
    EXPECT_EQ(gMaxTextureHeight, c.maxH);
    EXPECT_EQ(gMaxTextureAspectRatio, c.aspect);
    EXPECT_EQ(gTextureFormats, 7);
  }
}

TEST(D3DDevice, FailuresAreRecordedWithTheirLabelEveryTime) {
  std::vector<std::string> written;
  SetD3DErrorSink([&](const std::string& t) { written.push_back(t); });
  EXPECT_FALSE(CheckD3DError(Result::Ok, "x"));
  EXPECT_TRUE(CheckD3DError(Result::InvalidCall, "Lock Texture"));
  EXPECT_TRUE(CheckD3DError(Result::DeviceLost, ""));
  SetD3DErrorSink(nullptr);
  EXPECT_EQ(written, (std::vector<std::string>{"Lock Texture: D3DERR_INVALIDCALL", ": D3DERR_DEVICELOST"}));
  EXPECT_EQ(gD3DErrorText, ": D3DERR_DEVICELOST");
  gD3DErrorText.clear();

  D3DRoad road;
  road.faults->Inject("CreateDevice", Result::NotAvailable);
  EXPECT_FALSE(road.Init());
  EXPECT_EQ(gD3DErrorText, "CreateDevice: D3DERR_NOTAVAILABLE");
}

TEST(D3DDevice, DrawStateFollowsTheGraphicsAndBeginsOneSceneAFrame) {
  D3DRoad road;
  ASSERT_TRUE(road.Init());
  Graphics g;
  g.SetCullNone(false);
  road.record->Clear();
  ASSERT_TRUE(road.d3d->SetupDrawState(&g));
  EXPECT_TRUE(road.record->Has("SetRenderState 22 3"));  // counter-clockwise culling
  EXPECT_TRUE(road.record->Has("SetTextureStageState 0 1 4"));
  ASSERT_TRUE(road.d3d->SetupDrawState(nullptr));
  EXPECT_EQ(road.record->Count("BeginScene"), 1);
  EXPECT_EQ(road.record->lines.back(), "SetRenderState 20 6");
  EXPECT_TRUE(road.record->Has("SetRenderState 22 1"));  // a null Graphics never culls
  EXPECT_TRUE(road.record->Has("SetTextureStageState 0 1 8"));

  // Blend pairs by draw mode; another mode keeps the last pair.
  struct Case {
    int mode;
    uint32_t src, dst;
  } cases[] = {{1, 5, 2}, {2, 1, 3}, {3, 1, 3}, {0, 5, 6}};
  for (const Case& c : cases) {
    road.d3d->SetBlendMode(c.mode, nullptr, nullptr, &g);
    EXPECT_EQ(road.Dev().GetRenderState(RS_SrcBlend), c.src) << c.mode;
    EXPECT_EQ(road.Dev().GetRenderState(RS_DestBlend), c.dst) << c.mode;
  }

  // The filter cache: a first false call of the frame and a repeat set nothing.
  road.record->Clear();
  road.d3d->SetLinearFilter(&road.Dev(), false);
  road.d3d->SetLinearFilter(&road.Dev(), true);
  road.d3d->SetLinearFilter(&road.Dev(), true);
  EXPECT_EQ(road.record->Count("SetTextureStageState 0"), 3);

  road.state.minimized = true;
  EXPECT_FALSE(road.d3d->SetupDrawState(&g));
}

TEST(D3DDevice, FlushPresentsClearsTwiceAndWaitsOutALostDevice) {
  D3DRoad road;
  ASSERT_TRUE(road.Init());
  road.record->Clear();
  EXPECT_TRUE(road.d3d->Flush());  // no draw: no EndScene, still presented
  EXPECT_EQ(road.record->Count("EndScene"), 0);
  EXPECT_EQ(road.record->Count("Present"), 1);
  EXPECT_TRUE(road.d3d->Flush());
  EXPECT_TRUE(road.d3d->Flush());
  EXPECT_EQ(road.record->Count("Clear 1 00000000"), 2);

  // A render target in the default pool lives on through the loss: the
  // reset gives it up first.
  Graphics g;
  RTImage rt(&road.app, road.d3d.get());
  rt.SetCurrentGraphics(&g);
  rt.Create(16, 16);
  ASSERT_NE(rt.GetRenderTexture(), nullptr);
  road.Dev().SetDeviceState(DeviceState::Lost);
  road.record->Clear();
  EXPECT_FALSE(road.d3d->Flush());
  EXPECT_FALSE(road.d3d->Flush());
  EXPECT_EQ(road.record->Count("Present"), 0);
  road.Dev().SetDeviceState(DeviceState::NotReset);
  EXPECT_TRUE(road.d3d->Flush());
  EXPECT_EQ(road.record->Count("Present"), 0);
  EXPECT_EQ(rt.GetRenderTexture(), nullptr);
  EXPECT_TRUE(road.d3d->Flush());
  EXPECT_EQ(road.record->Count("Present"), 1);
  rt.begin_draw();  // the render texture comes back on demand
  EXPECT_NE(rt.GetRenderTexture(), nullptr);
  rt.end_draw();
}

TEST(TexturePieces, SizesFollowTheSizeTableAndTheFlags) {
  D3DRoad road;
  road.caps.maxTextureAspectRatio = 8;
  ASSERT_TRUE(road.Init());
  const int table[][2] = {{100, 128}, {129, 128}, {192, 256}, {300, 256}, {600, 64},
                          {640, 512}, {800, 256}, {1000, 1024}, {1100, 64}, {2000, 2048}};
  for (const auto& row : table) {
    int w = row[0], h = 64;
    GetBestTextureDimensions(w, h, false, 8);
    EXPECT_EQ(w, row[1]) << row[0];
  }
  int w = 1100, h = 300;
  GetBestTextureDimensions(w, h, false, ImageFlag_MinimizePieces);
  EXPECT_EQ(w, 2048);
  w = h = 10;
  GetBestTextureDimensions(w, h, false, ImageFlag_Pieces64);
  EXPECT_EQ(w, 64);
  w = 2;
  h = 1000;  // aspect ratio 8: the narrow side doubles
  GetBestTextureDimensions(w, h, true, 8);
  EXPECT_EQ(w, 128);

  auto image = Pattern(&road.app, 640, 480);
  ASSERT_TRUE(road.d3d->CreateImageTexture(image.get()));
  TextureData& td = *image->textureData;
  EXPECT_EQ(td.columns, 2);
  EXPECT_EQ(td.rows, 1);
  EXPECT_EQ(td.pieces[0].width, 512);
  EXPECT_EQ(td.pieces[1].width, 128);
  EXPECT_EQ(td.pieces[1].height, 512);
  EXPECT_EQ(td.textureBytes, (512 * 512 + 128 * 512) * 4);

  auto wide = Pattern(&road.app, 2100, 4);
  ASSERT_TRUE(road.d3d->CreateImageTexture(wide.get()));
  EXPECT_EQ(wide->textureData->pieces[0].width, 2048);
  EXPECT_EQ(wide->textureData->pieces[1].width, 64);
}

TEST(TexturePieces, FormatsConvertByTruncationAndEdgesRepeatTheLastPixel) {
  EXPECT_EQ(TexelToPixel(0x8F0F, kTexFormatA4R4G4B4), 0x80F000F0u);
  EXPECT_EQ(PixelToTexel(0x12345678u, kTexFormatA4R4G4B4), 0x1357u);

  D3DRoad road;
  ASSERT_TRUE(road.Init());
  auto opaque = Pattern(&road.app, 3, 3);
  opaque->textureFlags = 0;  // no A8R8G8B8 wish: an opaque image gets R5G6B5
  ASSERT_TRUE(road.d3d->CreateImageTexture(opaque.get()));
  EXPECT_EQ(opaque->textureData->format, kTexFormatR5G6B5);
  Texture& t = *opaque->textureData->pieces[0].texture;
  EXPECT_EQ(t.Width(), 4);
  EXPECT_EQ(t.PixelAt(3, 1), t.PixelAt(2, 1));  // right column repeats the last pixel
  EXPECT_EQ(t.Height(), 4);
  EXPECT_EQ(t.PixelAt(1, 3), t.PixelAt(1, 2));  // the row below repeats the last row
  // Read back through purged bits: opaque, the low bits dropped.
  const uint32_t original = opaque->GetBits()[4];
  uint32_t back[10] = {};
  ASSERT_TRUE(road.d3d->ReadBackImage(opaque.get(), back));
  EXPECT_EQ(back[4], 0xFF000000u | (original & 0xF8FCF8u));

  auto translucent = Pattern(&road.app, 2, 2, 0x80000000u);
  translucent->textureFlags = 8 | ImageFlag_UseA4R4G4B4;
  ASSERT_TRUE(road.d3d->CreateImageTexture(translucent.get()));
  EXPECT_EQ(translucent->textureData->format, kTexFormatA4R4G4B4);
}

TEST(TexturePieces, UnchangedPixelsUploadNothingAndPurgedImagesReadBack) {
  D3DRoad road;
  ASSERT_TRUE(road.Init());
  auto image = Pattern(&road.app, 8, 8);
  image->purgeBits = true;
  ASSERT_TRUE(road.d3d->CreateImageTexture(image.get()));
  EXPECT_EQ(image->bits, nullptr);  // purged once the pieces hold the pixels
  road.record->Clear();
  ASSERT_TRUE(road.d3d->CreateImageTexture(image.get()));
  EXPECT_EQ(road.record->Count("CreateTexture"), 0);
  // A change of the pixels brings the bits back from the pieces, then refills.
  uint32_t* b = image->GetBits();
  EXPECT_EQ(b[9] & 0xFFFFFFu, (7u << 16) | (5u << 8) | 2u);
  b[0] = 0xFF0000FFu;
  image->BitsChanged();
  ASSERT_TRUE(road.d3d->CreateImageTexture(image.get()));
  EXPECT_EQ(road.record->Count("CreateTexture"), 0);
  EXPECT_EQ(image->textureData->pieces[0].texture->PixelAt(0, 0), 0xFF0000FFu);
  road.d3d->RemoveImage(image.get());
  EXPECT_EQ(image->textureData, nullptr);
  EXPECT_TRUE(road.d3d->textureImages.empty());
}

// Bits read back from pieces of which one cannot be locked: the pieces read
// before it keep their pixels, the rest is zero.
TEST(TexturePieces, ReadBackKeepsThePiecesReadBeforeALockFails) {
  D3DRoad road(320, 240);
  ASSERT_TRUE(road.Init());
  auto image = Pattern(&road.app, 300, 200);
  const uint32_t left = image->GetBits()[10 * 300 + 10];
  image->purgeBits = true;
  ASSERT_TRUE(road.d3d->CreateImageTexture(image.get()));
  ASSERT_EQ(image->bits, nullptr);
  ASSERT_EQ(image->textureData->columns, 2);
  LockedRect held;
  ASSERT_EQ(image->textureData->pieces[1].texture->LockRect(held, nullptr, 0), Result::Ok);
  const uint32_t* b = image->GetBits();
  EXPECT_EQ(b[10 * 300 + 10], left);
  EXPECT_EQ(b[10 * 300 + 290], 0u);
  EXPECT_FALSE(gD3DErrorText.empty());
  image->textureData->pieces[1].texture->UnlockRect();
  gD3DErrorText.clear();
}

TEST(D3DDrawing, BlitsOverSeveralPiecesReproduceTheImage) {
  D3DRoad road(320, 240);
  ASSERT_TRUE(road.Init());
  auto image = Pattern(&road.app, 300, 200);
  Graphics g;
  const Rect src(0, 0, 300, 200);
  const Color white(255, 255, 255);
  road.d3d->Blt(image.get(), 5, 7, &src, &white, 0, &g, false);
  ASSERT_EQ(image->textureData->columns, 2);
  const uint32_t* b = image->GetBits();
  int wrong = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) wrong += road.At(5 + x, 7 + y) != b[y * 300 + x];
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(road.At(4, 7), 0xFF000000u);
  EXPECT_EQ(road.At(305, 7), 0xFF000000u);
  EXPECT_TRUE(gD3DErrorText.empty());
}

// One scene on the 2D road (a memory image and the software rasteriser) and
// on the 3D road (a render target of the device): unscaled drawing agrees
// within 2 levels a channel, filtered (stretched, rotated) within 8.
TEST(D3DDrawing, OneSceneAgreesOnBothRoads) {
  TriangleRasteriser::FillTable();
  constexpr int w = 96, h = 64;
  D3DRoad road(w, h);
  ASSERT_TRUE(road.Init());
  auto image = Pattern(&road.app, 16, 12);
  auto glow = Pattern(&road.app, 8, 8, 0x80000000u);
  auto scene = [&](Image& dest) {
    Graphics g(&dest);
    g.begin_draw();
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, w, h);
    g.SetColor(Color(30, 60, 200));
    g.FillRect(2, 2, 20, 10);
    g.DrawImage(image.get(), 4, 14);
    g.SetDrawMode(1);  // additive
    g.DrawImage(glow.get(), 10, 18);
    g.SetDrawMode(0);
    g.SetColorizeImages(true);
    g.SetColor(Color(255, 128, 255, 200));
    g.DrawImage(image.get(), 24, 2);
    // Textured quads 1:1 whose vertex colours meet a tint: opaque white
    // vertices fading with the tint's alpha, and shaded vertices under a
    // coloured tint.
    auto quad = [&](float x, float y, const uint32_t (&c)[4]) {
      const TriVertex v[6] = {{x - 0.5f, y - 0.5f, 0, 1, 0, 0, 0, 0, c[0]},
                              {x + 15.5f, y - 0.5f, 0, 1, 1, 0, 0, 0, c[1]},
                              {x - 0.5f, y + 11.5f, 0, 1, 0, 1, 0, 0, c[2]},
                              {x + 15.5f, y - 0.5f, 0, 1, 1, 0, 0, 0, c[1]},
                              {x + 15.5f, y + 11.5f, 0, 1, 1, 1, 0, 0, c[3]},
                              {x - 0.5f, y + 11.5f, 0, 1, 0, 1, 0, 0, c[2]}};
      g.DrawTrianglesTex(image.get(), v, 2);
    };
    g.SetLinearFilter(false);
    g.SetColor(Color(255, 255, 255, 128));
    quad(4, 30, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
    g.SetColor(Color(200, 255, 160));
    quad(24, 30, {0xFFFFC080u, 0xFFC0FFC0u, 0xFFFFFFFFu, 0xFFE0E0FFu});
    g.SetLinearFilter(true);
    g.SetColorizeImages(false);
    // Filtered: stretched to twice the size and turned by a quarter circle.
    g.DrawImage(image.get(), Rect(44, 4, 32, 24), Rect(0, 0, 16, 12));
    g.DrawImageRotatedF(image.get(), 60, 40, 0.5, 8, 6);
    g.end_draw();
  };
  MemoryImage soft(&road.app);
  soft.Create(w, h);
  scene(soft);
  RTImage hard(&road.app, road.d3d.get());
  hard.Create(w, h);
  scene(hard);
  ASSERT_TRUE(gD3DErrorText.empty()) << gD3DErrorText;
  const uint32_t* a = soft.GetBits();
  const uint32_t* b = hard.GetBits();
  auto distance = [](uint32_t p, uint32_t q) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
      most = std::max(most, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)));
    return most;
  };
  int worstFiltered = 0, filteredOver = 0, rim = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = distance(a[y * w + x], b[y * w + x]);
      if (x < 42) {
        EXPECT_LE(d, 2) << x << "," << y << std::hex << " " << a[y * w + x] << " " << b[y * w + x];
      } else {
        // The 2D road's rotated blit leaves out a rim of the picture that
        // the device draws: pixels one road left black are counted apart.
        const bool oneLeftBlack = (a[y * w + x] & 0xFFFFFF) == 0 || (b[y * w + x] & 0xFFFFFF) == 0;
        if (oneLeftBlack && d > 8) {
          ++rim;
        } else {
          worstFiltered = std::max(worstFiltered, d);
          filteredOver += d > 8;
        }
      }
    }
  EXPECT_EQ(filteredOver, 0) << "worst " << worstFiltered;
  EXPECT_LE(rim, 2 * (16 + 12) + 8);
}

TEST(D3DDrawing, MatrixBlitsCentreStretchMirrorAndClip) {
  D3DRoad road;
  ASSERT_TRUE(road.Init());
  auto image = Pattern(&road.app, 10, 4);
  const uint32_t* b = image->GetBits();
  Graphics g;
  const Rect src(0, 0, 10, 4);
  const Color white(255, 255, 255);
  // Centred: the source's centre lands on (20, 20).
  Matrix3 identity;
  road.d3d->BltMatrix(image.get(), nullptr, &white, 0, &src, &identity, false, &g, 20, 20, true);
  EXPECT_EQ(road.At(15, 18), b[0]);
  EXPECT_EQ(road.At(24, 21), b[39]);
  // Stretched 10 to 25 wide and mirrored: source column 0 at the right edge.
  const Rect dest(0, 30, 25, 4);
  const Rect clip(0, 0, 64, 64);
  road.d3d->StretchBlt(image.get(), &dest, &src, &clip, &white, 0, true, &g, true);
  EXPECT_EQ(road.At(24, 30), b[0]);
  EXPECT_EQ(road.At(0, 30), b[9]);
  // Clipped: nothing leaves the clip rectangle.
  const Rect small(40, 40, 3, 2);
  road.d3d->BltF(image.get(), 38, 39, &src, &small, &white, 0, &g);
  for (int y = 36; y < 46; ++y)
    for (int x = 36; x < 50; ++x) {
      const bool inside = x >= 40 && x < 43 && y >= 40 && y < 42;
      EXPECT_EQ(road.At(x, y) != 0xFF000000u, inside) << x << "," << y;
    }
}

TEST(D3DDrawing, RectanglesPolygonsAndLinesKeepTheirPixelRules) {
  D3DRoad road;
  ASSERT_TRUE(road.Init());
  Graphics g;
  const Color red(255, 0, 0);
  const Rect r(10, 20, 5, 3);
  road.d3d->FillRect(&r, &red, 0, &g);
  for (int y = 18; y < 25; ++y)
    for (int x = 8; x < 17; ++x)
      EXPECT_EQ(road.At(x, y) == 0xFFFF0000u, x >= 10 && x < 15 && y >= 20 && y < 23) << x << "," << y;
  const IntPoint two[2] = {{0, 0}, {30, 30}};
  road.record->Clear();
  road.d3d->FillPolygon(two, 2, nullptr, &red, 0, 0, 0, &g);
  EXPECT_EQ(road.record->Count("DrawPrimitiveUP"), 0);
  const IntPoint tri[3] = {{0, 40}, {8, 40}, {0, 48}};
  const Rect away(50, 50, 4, 4);
  road.d3d->FillPolygon(tri, 3, &away, &red, 0, 0, 0, &g);
  EXPECT_EQ(road.record->Count("DrawPrimitiveUP"), 0);
  EXPECT_TRUE(gD3DErrorText.empty());
}

// An entry given no source rectangle draws the whole source; one given no
// rectangle, destination, matrix or vertices to draw, or fewer than no
// triangles, draws nothing.
TEST(D3DDrawing, MissingArgumentsDrawTheWholeSourceOrNothing) {
  D3DRoad road(64, 48);
  ASSERT_TRUE(road.Init());
  auto image = Pattern(&road.app, 10, 8);
  Graphics g;
  const Color white(255, 255, 255);
  const uint32_t* b = image->GetBits();
  auto shows = [&](int x0, int y0) {
    int wrong = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x) wrong += road.At(x0 + x, y0 + y) != b[y * 10 + x];
    return wrong == 0;
  };
  road.d3d->Blt(image.get(), 2, 3, nullptr, &white, 0, &g, false);
  EXPECT_TRUE(shows(2, 3));
  road.d3d->BltF(image.get(), 20, 3, nullptr, nullptr, &white, 0, &g);
  EXPECT_TRUE(shows(20, 3));
  const Rect dest(40, 30, 10, 8);
  road.d3d->StretchBlt(image.get(), &dest, nullptr, nullptr, &white, 0, true, &g, false);
  EXPECT_TRUE(shows(40, 30));
  road.d3d->BltRotated(image.get(), 20, 30, nullptr, &white, 0, 0.0, 7.0f, 3.0f, nullptr, &g);
  EXPECT_TRUE(shows(20, 30));  // no angle: the centre does not matter, as for BltF
  road.d3d->BltMirror(image.get(), 2, 30, nullptr, &white, 0, &g, false);
  EXPECT_EQ(road.At(11, 30), b[0]);

  road.record->Clear();
  road.d3d->StretchBlt(image.get(), nullptr, nullptr, nullptr, &white, 0, true, &g, false);
  road.d3d->BltMatrix(image.get(), nullptr, &white, 0, nullptr, nullptr, false, &g, 0, 0, false);
  road.d3d->FillRect(nullptr, &white, 0, &g);
  road.d3d->DrawTrianglesTex(nullptr, 2, &white, 0, image.get(), &g, 0, 0, false, 0, 0, 1, 1, 0, 0, 1, 1);
  road.d3d->DrawTrianglesTexUT(nullptr, 2, &white, 0, image.get(), &g, 0, 0, false, 0, 0, 1, 1, 0, 0, 1, 1);
  road.d3d->Blt(nullptr, 0, 0, nullptr, &white, 0, &g, false);
  road.d3d->BltMirror(nullptr, 0, 0, nullptr, &white, 0, &g, false);
  EXPECT_EQ(road.record->Count("DrawPrimitive"), 0);
  // A negative triangle count draws nothing and counts nothing.
  const TriVertex one[3] = {{0, 0, 0, 1, 0, 0, 0, 0, 0}, {4, 0, 0, 1, 1, 0, 0, 0, 0}, {0, 4, 0, 1, 0, 1, 0, 0, 0}};
  gD3DFrame = {};
  road.d3d->DrawTrianglesTex(one, -3, &white, 0, image.get(), &g, 0, 0, false, 0, 0, 1, 1, 0, 0, 1, 1);
  road.d3d->DrawTrianglesTexUT(one, -3, &white, 0, image.get(), &g, 0, 0, false, 0, 0, 1, 1, 0, 0, 1, 1);
  EXPECT_EQ(gD3DFrame.triangles, 0);
  EXPECT_EQ(gD3DFrame.drawCalls, 0);
  EXPECT_TRUE(gD3DErrorText.empty());
}

TEST(D3DDrawing, TriangleListsCountTheirDrawsAndSplitLargeBuckets) {
  D3DRoad road(256, 256);
  ASSERT_TRUE(road.Init());
  Graphics g;
  const Color white(255, 255, 255);
  auto image = Pattern(&road.app, 16, 16);
  std::vector<TriVertex> v(250 * 3);
  for (int i = 0; i < 250; ++i) {
    v[3 * i] = {0, 0, 0, 1, 0, 0, 0, 0, 0};
    v[3 * i + 1] = {4, 0, 0, 1, 1, 0, 0, 0, 0};
    v[3 * i + 2] = {0, 4, 0, 1, 0, 1, 0, 0, 0};
  }
  gD3DFrame = {};
  road.d3d->DrawTrianglesTexUT(v.data(), 250, &white, 0, image.get(), &g, 0, 0, false, 0, 0, 1, 1, 0, 0, 1, 1);
  EXPECT_EQ(gD3DFrame.triangles, 250);
  EXPECT_EQ(gD3DFrame.drawCalls, 3);
  gD3DFrame = {};
  road.d3d->DrawTrianglesTex(v.data(), 0, &white, 0, image.get(), &g, 0, 0, false, 0, 0, 1, 1, 0, 0, 1, 1);
  EXPECT_EQ(gD3DFrame.drawCalls, 1);

  // 200 triangles in one piece of a four-piece image: 600 vertices, more
  // than a batch holds, go out whole in two batches.
  road.caps.maxTextureWidth = road.caps.maxTextureHeight = 64;
  D3DRoad small(256, 256);
  small.caps.maxTextureWidth = small.caps.maxTextureHeight = 64;
  ASSERT_TRUE(small.Init());
  auto big = Pattern(&small.app, 128, 128);
  std::vector<TriVertex> t(200 * 3);
  for (int i = 0; i < 200; ++i) {
    t[3 * i] = {0, 0, 0, 1, 0, 0, 0, 0, 0};
    t[3 * i + 1] = {32, 0, 0, 1, 0.25f, 0, 0, 0, 0};
    t[3 * i + 2] = {0, 32, 0, 1, 0, 0.25f, 0, 0, 0};
  }
  gD3DFrame = {};
  small.record->Clear();
  small.d3d->DrawTrianglesTex(t.data(), 200, &white, 0, big.get(), &g, 0, 0, false, 0, 0, 1, 1, 0, 0, 1, 1);
  EXPECT_EQ(gD3DFrame.triangles, 200);
  EXPECT_EQ(small.record->Count("DrawPrimitive 4"), 2);
  EXPECT_EQ(small.At(1, 1), big->GetBits()[129]);
  EXPECT_TRUE(gD3DErrorText.empty());

  // A null texture draws the vertex colours.
  TriVertex coloured[3] = {{100, 100, 0, 1, 0, 0, 0, 0, 0xFF00FF00u},
                           {120, 100, 0, 1, 0, 0, 0, 0, 0xFF00FF00u},
                           {100, 120, 0, 1, 0, 0, 0, 0, 0xFF00FF00u}};
  small.d3d->DrawTrianglesTex(coloured, 1, &white, 0, nullptr, &g, 0, 0, false, 0, 0, 1, 1, 0, 0, 1, 1);
  EXPECT_EQ(small.At(102, 102), 0xFF00FF00u);
}

// A vertex colour is tinted by the call's colour on both triangle entries;
// a colour of 0 takes the tint alone, and a white tint leaves it as it is.
TEST(D3DDrawing, VertexColoursAreTintedByTheCallsColour) {
  struct Case {
    uint32_t vertex;
    Color tint;
    uint32_t drawn;  // over opaque black, from an opaque white texture
  };
  const Case cases[] = {
      {0xFFFFFFFFu, Color(255, 255, 255, 128), 0xFF808080u},  // the fade of an opaque white mesh
      {0xFF808080u, Color(255, 0, 255), 0xFF800080u},
      {0x80FFFFFFu, Color(255, 255, 255, 128), 0xFF404040u},
      {0u, Color(0, 255, 0, 255), 0xFF00FF00u},
      {0xFF336699u, Color(255, 255, 255), 0xFF336699u},
  };
  for (const bool untransformed : {false, true}) {
    for (const Case& c : cases) {
      D3DRoad road(16, 16);
      ASSERT_TRUE(road.Init());
      auto white = std::make_unique<MemoryImage>(&road.app);
      white->Create(4, 4);
      std::fill(white->GetBits(), white->GetBits() + 16, 0xFFFFFFFFu);
      white->BitsChanged();
      Graphics g;
      // The projection maps pixels to the clip square, so untransformed
      // vertices land where transformed ones do.
      const GraphicsMatrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      GraphicsMatrix pixels = identity;
      pixels[0] = 2.0f / 16;
      pixels[5] = -2.0f / 16;
      pixels[12] = -1;
      pixels[13] = 1;
      g.SetWorldMatrix(identity);
      g.SetViewMatrix(identity);
      g.SetProjectionMatrix(pixels);
      g.SetTexture0Matrix(identity);
      g.SetTexture1Matrix(identity);
      const TriVertex v[3] = {{-0.5f, -0.5f, 0, 1, 0, 0, 0, 0, c.vertex},
                              {15.5f, -0.5f, 0, 1, 1, 0, 0, 0, c.vertex},
                              {-0.5f, 15.5f, 0, 1, 0, 1, 0, 0, c.vertex}};
      if (untransformed)
        road.d3d->DrawTrianglesTexUT(v, 1, &c.tint, 0, white.get(), &g, 0, 0, false, 0, 0, 1, 1, 0, 0, 1, 1);
      else
        road.d3d->DrawTrianglesTex(v, 1, &c.tint, 0, white.get(), &g, 0, 0, false, 0, 0, 1, 1, 0, 0, 1, 1);
      EXPECT_EQ(road.At(2, 2), c.drawn) << std::hex << c.vertex << (untransformed ? " untransformed" : "");
      EXPECT_TRUE(gD3DErrorText.empty()) << gD3DErrorText;
    }
  }
}

TEST(D3DDrawing, TrianglesCrossingPieceBordersAreCutPerPiece) {
  D3DRoad road(128, 128);
  road.caps.maxTextureWidth = road.caps.maxTextureHeight = 64;
  ASSERT_TRUE(road.Init());
  auto image = Pattern(&road.app, 128, 128);
  Graphics g;
  const Color white(255, 255, 255);
  // One triangle over the whole image, drawn 1:1.
  TriVertex v[6] = {{-0.5f, -0.5f, 0, 1, 0, 0, 0, 0, 0},  {127.5f, -0.5f, 0, 1, 1, 0, 0, 0, 0},
                    {-0.5f, 127.5f, 0, 1, 0, 1, 0, 0, 0}, {127.5f, -0.5f, 0, 1, 1, 0, 0, 0, 0},
                    {127.5f, 127.5f, 0, 1, 1, 1, 0, 0, 0}, {-0.5f, 127.5f, 0, 1, 0, 1, 0, 0, 0}};
  road.d3d->DrawTrianglesTex(v, 2, &white, 0, image.get(), &g, 0, 0, false, 0, 0, 1, 1, 0, 0, 1, 1);
  const uint32_t* b = image->GetBits();
  int wrong = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) wrong += road.At(x, y) != b[y * 128 + x];
  EXPECT_EQ(wrong, 0);
}

TEST(BatchRenderer, CapacityRangesAndFailedLocks) {
  D3DRoad road;
  ASSERT_TRUE(road.Init());
  const int cases[][2] = {{100, 300}, {21844, 65532}, {21845, 60000}, {30000, 60000}};
  for (const auto& c : cases) {
    BatchRenderer<_D3DTLVERTEX> batch(PT_TriangleList);
    road.d3d->SetupDrawState(nullptr);
    batch.Begin(road.d3d.get(), c[0]);
    EXPECT_EQ(batch.Capacity(), c[1]);
    road.record->Clear();
    batch.Flush();
    EXPECT_EQ(road.record->Count("DrawPrimitive"), 0);
    EXPECT_TRUE(batch.IsLocked());
  }
  {
    BatchRenderer<_D3DTLVERTEX> strip(PT_LineStrip);
    strip.Begin(road.d3d.get(), 1);
    strip.Reserve(2);
    *strip.AddVertex() = _D3DTLVERTEX{};
    *strip.AddVertex() = _D3DTLVERTEX{};
    EXPECT_THROW(strip.End(), std::exception);
  }
  // Thrown from a flush inside the drawing call, the exception leaves the
  // call through the renderer's destructor, which draws nothing again.
  for (const bool byReserve : {false, true}) {
    bool thrown = false;
    try {
      BatchRenderer<_D3DTLVERTEX> strip(PT_LineStrip);
      strip.Begin(road.d3d.get(), 1);
      strip.Reserve(2);
      *strip.AddVertex() = _D3DTLVERTEX{};
      *strip.AddVertex() = _D3DTLVERTEX{};
      if (byReserve)
        strip.Reserve(strip.Capacity());
      else
        strip.Flush();
    } catch (const std::exception& e) {
      thrown = std::string(e.what()).find("UNREACHABLE POINT REACHED") != std::string::npos;
    }
    EXPECT_TRUE(thrown);
  }
  // A range whose lock fails takes no vertices and draws nothing.
  road.d3d->ReleaseTextures();
  road.faults->Inject("CreateVertexBuffer", Result::OutOfVideoMemory, 5);
  road.record->Clear();
  {
    BatchRenderer<_D3DTLVERTEX> batch(PT_TriangleList);
    batch.Begin(road.d3d.get(), 1);
    EXPECT_FALSE(batch.IsLocked());
    for (int i = 0; i < 3; ++i) *batch.AddVertex() = _D3DTLVERTEX{};
    batch.End();
  }
  EXPECT_EQ(road.record->Count("DrawPrimitive "), 0);
  gD3DErrorText.clear();
}

TEST(VertexBufferPool, BuffersAreSharedGrownAndReleasedByPool) {
  D3DRoad road;
  ASSERT_TRUE(road.Init());
  Kivo::VertexBuffer* a = road.d3d->GetVertexBuffer(0x2C4, 40, 300, 0);
  EXPECT_EQ(a->GetSize(), 400500u);
  ASSERT_NE(a->Lock(0, 10, 0), nullptr);
  EXPECT_EQ(a->GetWritePosition(), 0);  // a lock without no-overwrite or discard
  Kivo::VertexBuffer* b = road.d3d->GetVertexBuffer(0x2C4, 40, 300, 0);
  EXPECT_NE(a, b);
  a->Unlock();
  EXPECT_EQ(road.d3d->GetVertexBuffer(0x2C4, 40, 300, 0), a);
  Kivo::VertexBuffer* grown = road.d3d->GetVertexBuffer(0x2C4, 40, 20000, 0);
  EXPECT_EQ(grown->GetSize(), 800000u);
  EXPECT_EQ(road.d3d->vertexBufferPool.size(), 2u);

  Kivo::VertexBuffer managed(road.d3d.get());
  managed.Init(400, 40, 0, 0x2C4, static_cast<uint32_t>(Pool::Managed));
  managed.CreateDeviceObjects();
  road.d3d->ReleaseTextures();
  EXPECT_TRUE(managed.HasDeviceBuffer());
  EXPECT_TRUE(road.d3d->vertexBufferPool.empty());
  const size_t registered = road.d3d->resources.size();
  managed.SetOwner(road.d3d.get());
  EXPECT_EQ(road.d3d->resources.size(), registered);
}

TEST(PolygonClip, PlanesKeepTheLowerSideAndInterpolateColoursByChannel) {
  VertexList<_D3DTLVERTEX> in, out;
  _D3DTLVERTEX a, b, c;
  a.x = 0;
  a.diffuse = 0xFF000000u;
  b.x = 10;
  b.diffuse = 0xFFFFFFFFu;
  c.x = 0;
  c.y = 10;
  c.diffuse = 0xFF000000u;
  for (auto* v : {&a, &b, &c}) in.Append(*v);
  ClipPolygonToPlane(0, 5.0f, true, in, out);  // x < 5
  ASSERT_EQ(out.Count(), 4);
  EXPECT_EQ(out[0].x, 0);
  EXPECT_EQ(out[1].diffuse, 0xFF7F7F7Fu);
  out.Clear();
  ClipPolygonToPlane(0, 10.0f, true, in, out);  // on the upper plane: outside, replaced by its crossings
  EXPECT_EQ(out.Count(), 4);
  out.Clear();
  ClipPolygonToPlane(0, 0.0f, false, in, out);  // on the lower plane: inside
  ASSERT_EQ(out.Count(), 3);
  EXPECT_EQ(out[0].diffuse, a.diffuse);
  out.Clear();
  ClipPolygonToPlane(0, 20.0f, false, in, out);
  EXPECT_EQ(out.Count(), 0);
}

TEST(PolygonClip, PieceSquareCutsOnTextureCoordinatesAndThePositionFollows) {
  // A triangle whose texture coordinates run from -0.5 to 1.5 across x 0..20:
  // only the part with tu in [0, 1) stays, at x 5..15.
  VertexList<UntransformedVertex> list;
  UntransformedVertex a, b, c;
  a.x = 0, a.y = 0, a.tu = -0.5f, a.tv = 0.25f;
  b.x = 20, b.y = 0, b.tu = 1.5f, b.tv = 0.25f;
  c.x = 0, c.y = 10, c.tu = -0.5f, c.tv = 0.75f;
  for (auto* v : {&a, &b, &c}) list.Append(*v);
  ClipToPieceSquare(list);
  ASSERT_GE(list.Count(), 3);
  for (int i = 0; i < list.Count(); ++i) {
    EXPECT_GE(list[i].tu, 0.0f);
    EXPECT_LE(list[i].tu, 1.0f);
    EXPECT_NEAR(list[i].x, 5.0f + 10.0f * list[i].tu, 1e-4f);
  }
  // Wholly outside the square: nothing is left.
  VertexList<_D3DTLVERTEX> outside;
  _D3DTLVERTEX p, q, r;
  p.tu = 1.5f, q.tu = 2.0f, r.tu = 1.5f;
  p.tv = 0.1f, q.tv = 0.1f, r.tv = 0.9f;
  for (auto* v : {&p, &q, &r}) outside.Append(*v);
  ClipToPieceSquare(outside);
  EXPECT_EQ(outside.Count(), 0);
}

TEST(RTImages, DrawClearReadBackAndSurviveARelease) {
  {
    testing3d::D3DApp noDevice;
    RTImage rt(&noDevice, nullptr);
    rt.Create(1024, 1024);
    EXPECT_EQ(rt.width, 0);
    EXPECT_EQ(rt.GetRenderTexture(), nullptr);
  }
  D3DRoad road;
  ASSERT_TRUE(road.Init());
  Graphics g;
  RTImage rt(&road.app, road.d3d.get());
  rt.SetCurrentGraphics(&g);
  rt.begin_draw();  // a never-created image makes its texture at 0 x 0: none
  EXPECT_EQ(rt.GetRenderTexture(), nullptr);
  rt.Create(16, 16);
  void* first = rt.GetRenderTexture();
  rt.Create(16, 16);  // the old texture is let go, not leaked
  EXPECT_NE(rt.GetRenderTexture(), nullptr);
  (void)first;
  const Color red(255, 0, 0), blue(0, 0, 255);
  rt.begin_draw();
  rt.FillRect(Rect(0, 0, 4, 4), red, 0);
  rt.end_draw();
  EXPECT_FALSE(road.d3d->sceneBegun);
  rt.begin_draw();
  rt.FillRect(Rect(10, 10, 4, 4), blue, 0);
  rt.end_draw();
  uint32_t* bits = rt.GetBits();
  EXPECT_EQ(bits[0], 0u);  // cleared to transparent black by the second begin_draw
  EXPECT_EQ(bits[10 * 16 + 10], 0xFF0000FFu);
  {
    Image::Lock lock(&rt, Rect(10, 10, 4, 4), Image::Lock::ReadOnly);
    ASSERT_NE(lock.pixels, nullptr);
    EXPECT_EQ(lock.pixels[0], 0xFF0000FFu);
    EXPECT_EQ(lock.pitch, 16 * 4);
  }
  EXPECT_TRUE(gD3DErrorText.empty());  // nothing unlocked that was not locked
  road.d3d->ReleaseTextures();
  EXPECT_EQ(rt.GetRenderTexture(), nullptr);
  EXPECT_EQ(rt.GetBits()[10 * 16 + 10], 0xFF0000FFu);

  // A render target drawn as a texture uses its own texture, one record.
  rt.begin_draw();
  rt.FillRect(Rect(0, 0, 2, 2), red, 0);
  rt.end_draw();
  ASSERT_TRUE(road.d3d->CreateImageTexture(&rt));
  TextureData* record = rt.textureData;
  ASSERT_TRUE(road.d3d->CreateImageTexture(&rt));
  EXPECT_EQ(rt.textureData, record);
  EXPECT_TRUE(road.d3d->textureImages.empty());
}

TEST(D3DImages, BlitsClipToTheImageFlagSourcesAndMapMasksPerCall) {
  D3DRoad road;
  ASSERT_TRUE(road.Init());
  Graphics g;
  RTImage target(&road.app, road.d3d.get());
  target.SetCurrentGraphics(&g);
  target.Create(32, 32);
  auto src = Pattern(&road.app, 10, 10);
  const Color white(255, 255, 255);
  target.begin_draw();
  target.Blt(src.get(), -4, 0, Rect(0, 0, 10, 10), white, 0);
  EXPECT_EQ(src->drawn, 1);
  src->drawn = 0;
  target.BltMirror(src.get(), 20, 20, Rect(0, 0, 10, 10), white, 0);
  EXPECT_EQ(src->drawn, 0);
  // The mask's parent stands in for a sub-image mask only during the call.
  MemoryImage parent(&road.app);
  parent.Create(4, 4);
  std::fill(parent.GetBits(), parent.GetBits() + 16, 0xFFFFFFFFu);
  parent.BitsChanged();
  MemoryImage window(&road.app);
  window.SetParentRect(&parent, Rect(2, 2, 2, 2));
  g.SetMaskImage(&window);
  TriVertex v[3] = {{0, 30, 0, 1, 0, 0, 0, 0, 0}, {1, 30, 0, 1, 0, 0, 0, 0, 0}, {0, 31, 0, 1, 0, 0, 0, 0, 0}};
  target.DrawTrianglesTex(src.get(), v, 1, Rect(0, 0, 32, 32), white, 0, 0, 0, false);
  EXPECT_EQ(g.GetMaskImage(), &window);
  g.SetMaskImage(nullptr);
  target.end_draw();
  const uint32_t* b = target.GetBits();
  const uint32_t* s = src->GetBits();
  EXPECT_EQ(b[0], s[4]);  // a 6 x 10 part from source column 4 at (0, 0)
  EXPECT_EQ(b[5], s[9]);
  EXPECT_EQ(b[6], 0u);
  EXPECT_EQ(b[20 * 32 + 20], s[9]);  // mirrored
}

}  // namespace
}  // namespace Kivo
