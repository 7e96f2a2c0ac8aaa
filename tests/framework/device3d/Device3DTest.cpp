/*
 * Draws small scenes on a software-readable Direct3D 8 style device and compares the pixels,
 * result codes and recorded calls with values worked out by hand or by a second drawing path. Make
 * builds a new device with an open scene, the helpers set up textures and stages, Quad submits
 * four screen-space vertices, and At reads a pixel back from the current render target. Make must
 * therefore run before the other helpers, and state set on one device does not carry over to the
 * next. The call record and the fault list belong to the fixture and outlive each device, so a
 * test can inspect or steer the device from outside.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "framework/device3d/Device3D.h"

namespace Kivo::device3d {
namespace {

// Passed to the device as raw bytes with sizeof(TL) as the stride. Its ten four-byte members make
// 40 bytes, and their order has to match the layout named by kFvfTransformed. The two coordinate
// pairs feed separate texture stages.
struct TL {  // transformed vertex, 0x2C4
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v, u2, v2;
};
// Has no rhw, so it is 36 bytes long and its position goes through the transforms before it
// reaches the screen. It must be drawn with kFvfUntransformed and its own stride.
struct UT {  // untransformed vertex, 0x2C2
  float x, y, z;
  uint32_t diffuse, specular;
  float u, v, u2, v2;
};

// dev is null until Make has run. Tests that loop over cases call Make again for each one, which
// replaces the device and so drops blending, filter and culling settings left by the case before.
struct DeviceFixture : ::testing::Test {
  std::unique_ptr<Device> dev;
  // Shared with the driver through its config, so calls made on the device show up here. Entries
  // from Make are included unless a test clears them.
  std::shared_ptr<CallRecord> record = std::make_shared<CallRecord>();
  std::shared_ptr<CallFaults> faults = std::make_shared<CallFaults>();

  // The ASSERT lines leave only this function when they fail, not the calling test. On success the
  // scene is left open, because with strict scenes a draw outside one is refused; tests that go on
  // to Present or Reset end it first.
  void Make(int w = 16, int h = 16, Format f = Format::X8R8G8B8) {
    DriverConfig config;
    config.strictScenes = true;
    config.record = record;
    config.faults = faults;
    Driver driver(config);
    PresentParams p;
    p.backBufferWidth = w;
    p.backBufferHeight = h;
    p.backBufferFormat = f;
    p.backBufferCount = 2;
    ASSERT_EQ(driver.CreateDevice(nullptr, p, dev), Result::Ok);
    // With culling off, both triangles of a quad are drawn whichever way they turn. Tests of
    // culling set their own mode after Make.
    dev->SetRenderState(RS_CullMode, CULL_None);
    dev->SetRenderState(RS_Lighting, 0);
    // Opaque black is the ground that many checks compare with. Tests that need another ground
    // clear again after Make.
    dev->Clear(kClearTarget, 0xFF000000u, 1, 0);
    ASSERT_EQ(dev->BeginScene(), Result::Ok);
  }
  // Asks the device on each call instead of keeping a surface, since Present changes which back
  // buffer is the target.
  SurfacePtr Target() {
    SurfacePtr s;
    dev->GetRenderTarget(s);
    return s;
  }
  uint32_t At(int x, int y) { return Target()->PixelAt(x, y); }
  // A quad covering pixels x .. x + w - 1, y .. y + h - 1 with texture
  // coordinates u0..u1, v0..v1.
  Result Quad(float x, float y, float w, float h, uint32_t colour, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1) {
    // Pixel centres lie on whole coordinates, so the edges go halfway between them. For x = 10 and
    // w = 5 the edges are 9.5 and 14.5, which take in pixels 10 to 14 and leave no centre on an
    // edge.
    const float x0 = x - 0.5f, y0 = y - 0.5f;
    // Strip order: top left, top right, bottom left, bottom right, with the shared diagonal from
    // top right to bottom left. Both coordinate sets get the same values, so a second stage can
    // sample over the same area. An rhw of 1 at all corners keeps the interpolation linear.
    TL q[4] = {{x0, y0, 0, 1, colour, 0, u0, v0, u0, v0},
               {x0 + w, y0, 0, 1, colour, 0, u1, v0, u1, v0},
               {x0, y0 + h, 0, 1, colour, 0, u0, v1, u0, v1},
               {x0 + w, y0 + h, 0, 1, colour, 0, u1, v1, u1, v1}};
    dev->SetVertexShader(kFvfTransformed);
    return dev->DrawPrimitiveUP(PT_TriangleStrip, 2, q, sizeof(TL));
  }
  // Takes texels row by row and reads w * h of them, so the vector must hold at least that many.
  // The creation check is an EXPECT because an ASSERT cannot be used in a function that returns a
  // value.
  TexturePtr MakeTexture(int w, int h, const std::vector<uint32_t>& texels, Format f = Format::A8R8G8B8,
                         Pool pool = Pool::Managed) {
    TexturePtr t;
    EXPECT_EQ(dev->CreateTexture(w, h, 1, 0, f, pool, t), Result::Ok);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) t->SetPixelAt(x, y, texels[static_cast<size_t>(y * w + x)]);
    return t;
  }
  // With a white diffuse colour the product is the texel itself, alpha included, so tests can
  // compare pixels with texels directly. Tests that want another operation override single states
  // after this call.
  void TextureModulate() {
    dev->SetTextureStageState(0, TSS_ColorOp, TOP_Modulate);
    dev->SetTextureStageState(0, TSS_ColorArg1, TA_Texture);
    dev->SetTextureStageState(0, TSS_ColorArg2, TA_Diffuse);
    dev->SetTextureStageState(0, TSS_AlphaOp, TOP_Modulate);
    dev->SetTextureStageState(0, TSS_AlphaArg1, TA_Texture);
    dev->SetTextureStageState(0, TSS_AlphaArg2, TA_Diffuse);
  }
  // Sets both directions, so the choice holds whether the texture is shrunk or stretched.
  void Filter(uint32_t f) {
    for (uint32_t s : {TSS_MinFilter, TSS_MagFilter}) dev->SetTextureStageState(0, s, f);
  }
};

using Device3DTest = DeviceFixture;

TEST_F(Device3DTest, QuadsShiftedByHalfAPixelCoverExactlyTheirPixelsAndNeighboursNeverOverlap) {
  Make();
  // Additive blending shows any pixel drawn twice.
  dev->SetRenderState(RS_AlphaBlendEnable, 1);
  // One plus One on black leaves 0x40 per channel after a single draw; a pixel covered twice would
  // read 0x80, and a gap would stay 0.
  dev->SetRenderState(RS_SrcBlend, BLEND_One);
  dev->SetRenderState(RS_DestBlend, BLEND_One);
  ASSERT_EQ(Quad(10, 2, 5, 3, 0xFF404040u), Result::Ok);
  ASSERT_EQ(Quad(2, 2, 4, 4, 0xFF404040u), Result::Ok);
  // It ends at x = 9.5, which is also where the first quad starts, so that edge is tested as well,
  // with the right-hand neighbour drawn first.
  ASSERT_EQ(Quad(6, 2, 4, 4, 0xFF404040u), Result::Ok);  // shares the edge x = 5.5 with the one before
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool first = x >= 10 && x <= 14 && y >= 2 && y <= 4;
      const bool pair = x >= 2 && x <= 9 && y >= 2 && y <= 5;
      EXPECT_EQ(At(x, y), first || pair ? 0xFF404040u : 0xFF000000u) << x << "," << y;
    }
}

TEST_F(Device3DTest, TexturesMapOneToOneWithPointAndBilinearFiltering) {
  for (uint32_t filter : {TEXF_Point, TEXF_Linear}) {
    Make();
    std::vector<uint32_t> texels;
    // The factors are small enough that no channel carries into the next: at i = 15 they reach
    // 225, 165 and 105. Each texel is thus distinct in all three channels.
    for (uint32_t i = 0; i < 16; ++i) texels.push_back(0xFF000000u | i * 0x0F0B07u);
    TexturePtr t = MakeTexture(4, 4, texels);
    dev->SetTexture(0, t);
    TextureModulate();
    Filter(filter);
    // The quad starts at 2.5, so pixel 3 samples u = 0.5 / 4 = 0.125, the centre of texel 0. At a
    // texel centre the bilinear weights of the neighbours are zero, which is why both filters must
    // give the same result.
    ASSERT_EQ(Quad(3, 5, 4, 4, 0xFFFFFFFFu), Result::Ok);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(At(3 + x, 5 + y), texels[static_cast<size_t>(y * 4 + x)]) << filter;
  }
}

TEST_F(Device3DTest, BilinearFilteringMixesTheTwoNearestTexelsAtTheMidpoint) {
  Make();
  TexturePtr t = MakeTexture(2, 1, {0xFF000000u, 0xFFC8C8C8u});
  dev->SetTexture(0, t);
  TextureModulate();
  Filter(TEXF_Linear);
  // The outer pixels sample beyond the outer texel centres. At position -0.25 a wrapped lookup
  // would mix in a quarter of the bright texel and give 50 instead of black; clamping mixes the
  // edge texel with itself.
  dev->SetTextureStageState(0, TSS_AddressU, TADDRESS_Clamp);
  dev->SetTextureStageState(0, TSS_AddressV, TADDRESS_Clamp);
  // Four pixels over two texels: centres at texel positions -0.25, 0.25, 0.75, 1.25.
  ASSERT_EQ(Quad(0, 0, 4, 1, 0xFFFFFFFFu), Result::Ok);
  EXPECT_EQ(At(0, 0), 0xFF000000u);
  // 200 / 4 = 50, which is 0x32, and the next pixel gets 150, which is 0x96.
  EXPECT_EQ(At(1, 0), 0xFF323232u);  // a quarter of 200
  EXPECT_EQ(At(2, 0), 0xFF969696u);  // three quarters
  EXPECT_EQ(At(3, 0), 0xFFC8C8C8u);
}

TEST_F(Device3DTest, WrapRepeatsMirrorReflectsAndClampHoldsTheEdges) {
  struct Case {
    uint32_t mode;
    uint32_t expected[6];
  } cases[] = {
      {TADDRESS_Wrap, {0xFF0000FFu, 0xFF00FF00u, 0xFF0000FFu, 0xFF00FF00u, 0xFF0000FFu, 0xFF00FF00u}},
      {TADDRESS_Clamp, {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u}},
      // texels -2 .. 3 reflected at every edge: 1 0 | 0 1 | 1 0
      {TADDRESS_Mirror, {0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu, 0xFF00FF00u, 0xFF00FF00u, 0xFF0000FFu}},
  };
  for (const Case& c : cases) {
    Make();
    TexturePtr t = MakeTexture(2, 1, {0xFF0000FFu, 0xFF00FF00u});
    dev->SetTexture(0, t);
    TextureModulate();
    dev->SetTextureStageState(0, TSS_AddressU, c.mode);
    // Three texture widths over six pixels make one texel per pixel. Pixel 0 samples u = -0.75,
    // which is texel -2, and pixel 3 samples u = 0.75, which is texel 1, so the two middle pixels
    // lie inside the texture and the others test the address mode.
    ASSERT_EQ(Quad(0, 0, 6, 1, 0xFFFFFFFFu, -1, 0, 2, 1), Result::Ok);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(At(x, 0), c.expected[x]) << c.mode << " x " << x;
  }
}

TEST_F(Device3DTest, BlendPairsApplyToColourAndAlpha) {
  // Source: texel 0x80 alpha, colour (200, 100, 50); destination cleared to
  // (a 0x40, 60, 120, 240) on a target that keeps alpha.
  struct Case {
    uint32_t src, dst;
    // In the additive case blue is 25 + 240 = 265 and is held at 255. In both multiplying cases
    // the colour products are equal, 200 * 60 = 100 * 120 = 50 * 240 = 12000, and 12000 / 255
    // rounds to 47, or 0x2F; alpha is 128 * 64 / 255 = 32, or 0x20.
    uint32_t expected;
  } cases[] = {
      // a: 128*128/255 + 64*127/255 = 64 + 32; r: 200*128/255 + 60*127/255 = 100 + 30 ...
      {BLEND_SrcAlpha, BLEND_InvSrcAlpha, 0x60826E91u},
      // saturating add of the weighted source
      {BLEND_SrcAlpha, BLEND_One, 0x80A0AAFFu},
      // multiply: destination times source
      {BLEND_Zero, BLEND_SrcColor, 0x202F2F2Fu},
      // the generic road: destination colour times source, nothing of the destination
      {BLEND_DestColor, BLEND_Zero, 0x202F2F2Fu},
  };
  for (const Case& c : cases) {
    Make(4, 4, Format::A8R8G8B8);
    // Replaces the black ground from Make, since the destination factors need known, differing
    // channels to tell one blend from another.
    dev->Clear(kClearTarget, 0x403C78F0u, 1, 0);
    TexturePtr t = MakeTexture(1, 1, {0x80C86432u});
    dev->SetTexture(0, t);
    TextureModulate();
    dev->SetRenderState(RS_AlphaBlendEnable, 1);
    dev->SetRenderState(RS_SrcBlend, c.src);
    dev->SetRenderState(RS_DestBlend, c.dst);
    ASSERT_EQ(Quad(0, 0, 2, 2, 0xFFFFFFFFu), Result::Ok);
    EXPECT_EQ(At(1, 1), c.expected) << std::hex << c.src << "/" << c.dst << " got " << At(1, 1);
    // This pixel is outside the 2 by 2 quad and must keep the clear colour, its alpha of 0x40
    // included.
    EXPECT_EQ(At(3, 3), 0x403C78F0u);
  }
}

// One-to-one blended rows of opaque, transparent and half-covered texels:
// each pixel takes its own texel, transparent texels leave the target as it
// was (its alpha included) and half-covered ones mix, at any start column
// and width, tinted or not, under source-over and additive blending, on a
// target that keeps alpha and on one that reads and writes it opaque. The
// expected pixels are worked out channel by channel, alpha included, each
// product rounded.
TEST_F(Device3DTest, OneToOneBlendedRowsTakeEachTexelInPlace) {
  constexpr uint32_t kGround = 0x403C78F0u;
  std::vector<uint32_t> texels;
  // Runs of nine opaque, transparent and half-covered texels, each texel
  // of its own colour, and a last one opaque.
  constexpr int kWidth = 40, kRows = 4;
  for (uint32_t i = 0; i < kWidth; ++i) {
    // Indices 0 to 8 are opaque, 9 to 17 transparent, 18 to 26 half covered, and then the pattern
    // starts again. Nine is not a multiple of common block sizes, so changes of run fall at
    // varying places in a row.
    const uint32_t alpha = (i / 9) % 3 == 0 ? 0xFFu : ((i / 9) % 3 == 1 ? 0u : 0x80u);
    texels.push_back(alpha << 24 | (i * 0x050301u + 0x200408u));
  }
  // By the pattern, index 39 would be transparent (39 / 9 = 4, and 4 % 3 = 1) and a row that
  // stopped one pixel early would go unnoticed.
  texels.back() = 0xFF102030u;
  auto mul = [](uint32_t x, uint32_t y) { return static_cast<uint32_t>(std::lround(x * y / 255.0)); };
  auto channel = [](uint32_t c, int shift) { return (c >> shift) & 0xFFu; };
  // An opaque target reads its pixels with alpha 255 and writes every
  // pixel it draws opaque.
  auto expect = [&](uint32_t texel, uint32_t tint, bool additive, bool opaqueTarget) {
    uint32_t src = 0;
    // The tint scales alpha as well as colour, before blending: a half-covered texel under a tint
    // alpha of 0xC0 gets 128 * 192 / 255 = 96.
    for (int shift = 0; shift < 32; shift += 8) src |= mul(channel(texel, shift), channel(tint, shift)) << shift;
    const uint32_t a = src >> 24;
    const uint32_t ground = opaqueTarget ? kGround | 0xFF000000u : kGround;
    // The sums below would give the same pixel, as the source adds nothing and the destination is
    // kept in full.
    if (a == 0) return ground;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t d = channel(ground, shift);
      // Alpha is treated like a colour channel, so the source alpha is weighted by itself: 128
      // becomes 128 * 128 / 255 = 64 before the destination's share is added.
      const uint32_t v = mul(channel(src, shift), a) + (additive ? d : mul(d, 255 - a));
      out |= std::min(v, 255u) << shift;
    }
    return opaqueTarget ? out | 0xFF000000u : out;
  };
  // The oracle agrees with the hand-worked blend pairs.
  ASSERT_EQ(expect(0x80C86432u, 0xFFFFFFFFu, false, false), 0x60826E91u);
  ASSERT_EQ(expect(0x80C86432u, 0xFFFFFFFFu, true, false), 0x80A0AAFFu);
  struct Case {
    bool additive;
    uint32_t tint;
    int x;
    Format format;
  } cases[] = {{false, 0xFFFFFFFFu, 0, Format::A8R8G8B8}, {false, 0xFFFFFFFFu, 3, Format::A8R8G8B8},
               {false, 0xFF808040u, 1, Format::A8R8G8B8}, {true, 0xFFFFFFFFu, 2, Format::A8R8G8B8},
               {true, 0xC0FF8080u, 5, Format::A8R8G8B8},  {false, 0xFFFFFFFFu, 1, Format::X8R8G8B8},
               {false, 0xC0FF8080u, 2, Format::X8R8G8B8}, {true, 0xFF808040u, 3, Format::X8R8G8B8}};
  for (const Case& c : cases) {
    // Eight spare columns leave ground to the right of the row at each start column: from column 5
    // the row ends at 44 and columns 45 to 47 must stay untouched. The two spare lines do the same
    // above and below.
    constexpr int kTarget = kWidth + 8;
    const bool opaqueTarget = c.format == Format::X8R8G8B8;
    const uint32_t ground = opaqueTarget ? kGround | 0xFF000000u : kGround;
    Make(kTarget, kRows + 2, c.format);
    dev->Clear(kClearTarget, kGround, 1, 0);
    std::vector<uint32_t> rows;
    for (int r = 0; r < kRows; ++r) rows.insert(rows.end(), texels.begin(), texels.end());
    TexturePtr t = MakeTexture(kWidth, kRows, rows);
    dev->SetTexture(0, t);
    TextureModulate();
    dev->SetRenderState(RS_AlphaBlendEnable, 1);
    dev->SetRenderState(RS_SrcBlend, BLEND_SrcAlpha);
    dev->SetRenderState(RS_DestBlend, c.additive ? BLEND_One : BLEND_InvSrcAlpha);
    ASSERT_EQ(Quad(static_cast<float>(c.x), 1, kWidth, kRows, c.tint), Result::Ok);
    for (int x = 0; x < kTarget; ++x) {
      const int i = x - c.x;
      const uint32_t expected =
          i >= 0 && i < kWidth ? expect(texels[static_cast<size_t>(i)], c.tint, c.additive, opaqueTarget) : ground;
      for (int y = 1; y <= kRows; ++y)
        EXPECT_EQ(At(x, y), expected) << "start " << c.x << " pixel " << x << "," << y << std::hex << " got "
                                      << At(x, y);
      EXPECT_EQ(At(x, 0), ground);
      EXPECT_EQ(At(x, kRows + 1), ground);
    }
  }
}

// A quad drawn as a strip, as blits and fills draw theirs, shows exactly
// what its two triangles drawn as a list show, pixel for pixel: one to one
// with pixel centres on texel centres, on texel edges, between them and
// just short of the next texel, partly outside the target and the
// viewport, over a piece of its texture, on a texture of odd sides,
// stretched, beyond the texture's edge and culled; point-sampled, filtered
// and untextured, tinted or not, unblended, blended and additive, on
// targets with and without alpha and on a 16-bit one, over a ground of
// every colour.
TEST_F(Device3DTest, StripQuadsDrawAsTheirTwoTrianglesDrawnAsAList) {
  constexpr int kW = 40, kH = 32;
  // The fixed seed gives the same colours on each run, so a failing combination can be repeated.
  std::mt19937 rng(3);
  // Transparent, opaque or between, and of any colour.
  auto anyColour = [&]() -> uint32_t {
    const uint32_t rgb = static_cast<uint32_t>(rng()) & 0xFFFFFFu;
    const uint32_t pick = static_cast<uint32_t>(rng()) % 3;
    return (pick == 0 ? 0u : (pick == 1 ? 0xFFu : static_cast<uint32_t>(rng()) & 0xFFu)) << 24 | rgb;
  };
  std::vector<uint32_t> ground(kW * kH);
  for (uint32_t& p : ground) p = anyColour();
  // Position and size are in the same terms as for Quad, with the half-pixel shift applied later.
  // The start 2.5009765625 becomes 2 + 1/1024, which puts pixel 3 at 0.999 of a texel, still in
  // texel 0, while a start of 2.5 puts it exactly on the edge of texel 1. Shapes that name no cull
  // mode or viewport draw unculled on the whole target.
  struct Shape {
    float x, y, w, h, u0, v0, u1, v1;
    int texW, texH;
    uint32_t cull = CULL_None;
    Viewport viewport{0, 0, kW, kH};
  } shapes[] = {
      {3, 2, 16, 16, 0, 0, 1, 1, 16, 16},
      {5, 7, 8, 4, 0.25f, 0.5f, 0.75f, 0.75f, 16, 16},
      {2.5f, 3.5f, 16, 16, 0, 0, 1, 1, 16, 16},
      {3.25f, 2.75f, 16, 8, 0, 0, 1, 1, 16, 8},
      {2.5009765625f, 3, 16, 16, 0, 0, 1, 1, 16, 16},
      {-5, -3, 16, 16, 0, 0, 1, 1, 16, 16},
      {30, 22, 16, 16, 0, 0, 1, 1, 16, 16},
      {4, 6, 12, 6, 0, 0, 1, 1, 12, 6},
      {4, 6, 5, 3, 2.0f / 12, 1.0f / 6, 7.0f / 12, 4.0f / 6, 12, 6},
      {4, 4, 32, 16, 0, 0, 1, 1, 16, 16},
      {6, 5, 10, 10, 0.5f, 0.5f, 1.125f, 1.125f, 16, 16},
      {3, 2, 16, 16, 0, 0, 1, 1, 16, 16, CULL_CW},
      {3, 2, 16, 16, 0, 0, 1, 1, 16, 16, CULL_CCW},
      {-2, 1, 32, 16, 0, 0, 1, 1, 32, 16, CULL_None, Viewport{4, 3, 22, 11}},
  };
  enum Sampler { Untextured, Point, Linear };
  const uint32_t tints[] = {0xFFFFFFFFu, 0xC0FF8040u};
  const int blends[] = {0, 1, 2};  // none, source over, additive
  for (const Format format : {Format::A8R8G8B8, Format::X8R8G8B8, Format::R5G6B5})
    for (const Shape& shape : shapes)
      for (const Sampler sampler : {Untextured, Point, Linear})
        for (const uint32_t tint : tints)
          for (const int blend : blends) {
            // Made outside the strip loop, so that both ways of drawing sample the same texels
            // over the same ground.
            std::vector<uint32_t> texels(static_cast<size_t>(shape.texW * shape.texH));
            for (uint32_t& t : texels) t = anyColour();
            // Indexed by the bool below: 0 holds the pixels of the list, 1 those of the strip.
            std::vector<uint32_t> shown[2];
            for (const bool strip : {true, false}) {
              Make(kW, kH, format);
              // Kept for both the setup and the readback; nothing is presented in between, so it
              // remains the surface drawn to.
              const SurfacePtr target = Target();
              for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) target->SetPixelAt(x, y, ground[static_cast<size_t>(y * kW + x)]);
              TexturePtr t;
              if (sampler != Untextured) {
                t = MakeTexture(shape.texW, shape.texH, texels);
                dev->SetTexture(0, t);
                TextureModulate();
                Filter(sampler == Linear ? TEXF_Linear : TEXF_Point);
              }
              // With blending off the two factors below are still set but must have no effect.
              dev->SetRenderState(RS_AlphaBlendEnable, blend != 0);
              dev->SetRenderState(RS_SrcBlend, BLEND_SrcAlpha);
              dev->SetRenderState(RS_DestBlend, blend == 2 ? BLEND_One : BLEND_InvSrcAlpha);
              dev->SetRenderState(RS_CullMode, shape.cull);
              dev->SetViewport(shape.viewport);
              const float x0 = shape.x - 0.5f, y0 = shape.y - 0.5f;
              const TL tl{x0, y0, 0, 1, tint, 0, shape.u0, shape.v0, shape.u0, shape.v0};
              const TL tr{x0 + shape.w, y0, 0, 1, tint, 0, shape.u1, shape.v0, shape.u1, shape.v0};
              const TL bl{x0, y0 + shape.h, 0, 1, tint, 0, shape.u0, shape.v1, shape.u0, shape.v1};
              const TL br{x0 + shape.w, y0 + shape.h, 0, 1, tint, 0, shape.u1, shape.v1, shape.u1, shape.v1};
              const TL quad[4] = {tl, tr, bl, br};
              // The second triangle is written bottom left, top right, bottom right, so it turns
              // the same way as the first and culling drops both or neither. It splits along the
              // same diagonal as the strip.
              const TL list[6] = {tl, tr, bl, bl, tr, br};
              dev->SetVertexShader(kFvfTransformed);
              ASSERT_EQ(strip ? dev->DrawPrimitiveUP(PT_TriangleStrip, 2, quad, sizeof(TL))
                              : dev->DrawPrimitiveUP(PT_TriangleList, 2, list, sizeof(TL)),
                        Result::Ok);
              for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) shown[strip].push_back(target->PixelAt(x, y));
            }
            ASSERT_EQ(shown[1], shown[0]) << "format " << static_cast<int>(format) << " shape " << (&shape - shapes)
                                          << " sampler " << sampler << " tint " << std::hex << tint << " blend "
                                          << blend;
          }
}

TEST_F(Device3DTest, ModulateAndAddSignedCombineTextureAndDiffuse) {
  struct Case {
    uint32_t op;
    uint32_t expected;
  } cases[] = {
      {TOP_Modulate, 0xFF643219u},   // (200, 100, 50) times half
      {TOP_AddSigned, 0xFFC86432u},  // plus 128 - 128
      {TOP_SelectArg1, 0xFFC86432u},
      {TOP_SelectArg2, 0xFF808080u},
  };
  for (const Case& c : cases) {
    Make();
    TexturePtr t = MakeTexture(1, 1, {0xFFC86432u});
    dev->SetTexture(0, t);
    TextureModulate();
    // Has to follow TextureModulate, which sets the same state. The alpha operation stays
    // Modulate, and 255 times 255 keeps the results opaque.
    dev->SetTextureStageState(0, TSS_ColorOp, c.op);
    ASSERT_EQ(Quad(0, 0, 1, 1, 0xFF808080u), Result::Ok);
    EXPECT_EQ(At(0, 0), c.expected) << c.op;
  }
}

TEST_F(Device3DTest, TheSecondStageMultipliesAlphaByTheMask) {
  // The result shows only in the alpha channel, so the target has to keep alpha.
  Make(4, 4, Format::A8R8G8B8);
  dev->Clear(kClearTarget, 0x00000000u, 1, 0);
  TexturePtr colour = MakeTexture(1, 1, {0xFFFFFFFFu});
  TexturePtr mask = MakeTexture(2, 1, {0xFF000000u, 0x00000000u});
  dev->SetTexture(0, colour);
  dev->SetTexture(1, mask);
  TextureModulate();
  dev->SetTextureStageState(1, TSS_TexCoordIndex, 1);
  dev->SetTextureStageState(1, TSS_ColorArg1, TA_Texture);
  dev->SetTextureStageState(1, TSS_ColorArg2, TA_Current);
  // Stage 1 hands on the colour of stage 0 unchanged; only its alpha operation uses the mask. The
  // mask's black colour would otherwise turn the white pixels black.
  dev->SetTextureStageState(1, TSS_ColorOp, TOP_SelectArg2);
  dev->SetTextureStageState(1, TSS_AlphaArg1, TA_Current);
  dev->SetTextureStageState(1, TSS_AlphaArg2, TA_Texture);
  dev->SetTextureStageState(1, TSS_AlphaOp, TOP_Modulate);
  ASSERT_EQ(Quad(0, 0, 2, 1, 0xFFFFFFFFu), Result::Ok);
  EXPECT_EQ(At(0, 0), 0xFFFFFFFFu);
  // Blending is off, so the pixel is written although its alpha is 0; the white colour over a
  // cleared target of zeros proves that it was drawn.
  EXPECT_EQ(At(1, 0), 0x00FFFFFFu);
}

TEST_F(Device3DTest, CullingDropsTrianglesByTheirTurnOnScreen) {
  // (0,0) (8,0) (0,8) turns clockwise on a screen whose y grows downwards.
  struct Case {
    uint32_t cull;
    bool clockwiseDrawn, counterDrawn;
  } cases[] = {{CULL_None, true, true}, {CULL_CCW, true, false}, {CULL_CW, false, true}};
  for (const Case& c : cases) {
    Make();
    dev->SetRenderState(RS_CullMode, c.cull);
    dev->SetVertexShader(kFvfTransformed);
    TL cw[3] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0, 0},
                {8, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0, 0},
                {0, 8, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0, 0}};
    // Most of these positions are placeholders overwritten below. The finished triangle lies right
    // of x = 8 and below y = 8, apart from the clockwise one, so each probe pixel can be coloured
    // by one triangle only.
    TL ccw[3] = {cw[0], {8, 8, 0, 1, 0xFFFF0000u, 0, 0, 0, 0, 0}, {8, 0, 0, 1, 0xFFFF0000u, 0, 0, 0, 0, 0}};
    ccw[0].diffuse = 0xFFFF0000u;
    ccw[0].x = 8.5f;
    ccw[0].y = 8;
    ccw[1].x = 15;
    ccw[1].y = 15;
    ccw[2].x = 15;
    ccw[2].y = 8;
    // ccw: (8.5,8) (15,15) (15,8) turns counter-clockwise on the screen
    ASSERT_EQ(dev->DrawPrimitiveUP(PT_TriangleList, 1, cw, sizeof(TL)), Result::Ok);
    ASSERT_EQ(dev->DrawPrimitiveUP(PT_TriangleList, 1, ccw, sizeof(TL)), Result::Ok);
    // A culled triangle leaves the black ground, so comparing with its colour tells whether it was
    // drawn. (1, 1) lies well inside the first triangle and (14, 9) inside the second.
    EXPECT_EQ(At(1, 1) == 0xFFFFFFFFu, c.clockwiseDrawn) << c.cull;
    EXPECT_EQ(At(14, 9) == 0xFFFF0000u, c.counterDrawn) << c.cull;
  }
}

TEST_F(Device3DTest, WireframeDrawsOnlyTheEdgesAndLinesLeaveOutTheirLastPixel) {
  Make();
  dev->SetRenderState(RS_FillMode, FILL_Wireframe);
  // Quad takes off half a pixel, which turns 2.5 into 2 and puts the lines on pixel centres.
  ASSERT_EQ(Quad(2.5f, 2.5f, 8, 8, 0xFFFFFFFFu), Result::Ok);  // corners at whole pixels 2 and 10
  EXPECT_EQ(At(2, 2), 0xFFFFFFFFu);
  EXPECT_EQ(At(6, 2), 0xFFFFFFFFu);
  EXPECT_EQ(At(5, 7), 0xFFFFFFFFu);  // the diagonal x + y = 12
  EXPECT_EQ(At(5, 5), 0xFF000000u);
  EXPECT_EQ(At(4, 7), 0xFF000000u);  // inside, off the diagonal
  EXPECT_EQ(At(7, 4), 0xFF000000u);

  // A new device also drops the wireframe mode set above.
  Make();
  TL line[2] = {{1, 1, 0, 1, 0xFF00FF00u, 0, 0, 0, 0, 0}, {6, 1, 0, 1, 0xFF00FF00u, 0, 0, 0, 0, 0}};
  dev->SetVertexShader(kFvfTransformed);
  ASSERT_EQ(dev->DrawPrimitiveUP(PT_LineList, 1, line, sizeof(TL)), Result::Ok);
  // The line runs from 1 to 6, so pixels 1 to 5 are lit and 6 stays black. Lines that meet end to
  // end then do not draw their joint twice.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(At(x, 1) == 0xFF00FF00u, x >= 1 && x <= 5) << x;
}

TEST_F(Device3DTest, UntransformedTrianglesArePerspectiveCorrect) {
  Make(64, 64);
  // A quad leaning away from the viewer: z from 1 (near, bottom) to 3 (far, top).
  Matrix4 proj{};
  proj[0] = 1;
  proj[5] = 1;
  proj[10] = 1;
  proj[11] = 1;  // w = z
  // Shifts depth so that z / w is 0.5 / 1 at the near edge and 2.5 / 3 at the far one, both within
  // 0 to 1.
  proj[14] = -0.5f;
  dev->SetTransform(TS_Projection, proj);
  std::vector<uint32_t> texels;
  // Row i holds 4 * i in blue, at most 252, so dividing a pixel's blue by 4 gives back the texture
  // row it came from.
  for (int i = 0; i < 64; ++i) texels.push_back(0xFF000000u | static_cast<uint32_t>(i * 4));
  TexturePtr t = MakeTexture(1, 64, texels);
  dev->SetTexture(0, t);
  TextureModulate();
  // The far corners are three times as wide as the near ones, and dividing by w = 3 brings them to
  // -1 and 1 as well. The quad therefore fills the screen, and only the texture rows reveal the
  // perspective.
  UT q[4] = {{-1, -1, 1, 0xFFFFFFFFu, 0, 0, 1, 0, 0},
             {1, -1, 1, 0xFFFFFFFFu, 0, 1, 1, 0, 0},
             {-3, 3, 3, 0xFFFFFFFFu, 0, 0, 0, 0, 0},
             {3, 3, 3, 0xFFFFFFFFu, 0, 1, 0, 0, 0}};
  dev->SetVertexShader(kFvfUntransformed);
  ASSERT_EQ(dev->DrawPrimitiveUP(PT_TriangleStrip, 2, q, sizeof(UT)), Result::Ok);
  // Screen rows run from y 0 (far, v 0) to 64 (near, v 1); at the middle
  // row 1/z is halfway: 1/z = (1/3 + 1)/2 = 2/3, so z = 1.5 and
  // v = (3 - 1.5) / 2 = 0.75 (affine would give 0.5).
  const uint32_t mid = At(32, 32) & 0xFF;
  // The expected row is 47.5 with room for rounding to a texel. Interpolating without perspective
  // would land near row 31.5, far outside the tolerance.
  EXPECT_NEAR(static_cast<double>(mid) / 4.0, 0.75 * 64 - 0.5, 1.5);
}

TEST_F(Device3DTest, ResetIsRefusedWhileDefaultPoolObjectsLiveAndManagedTexturesSurvive) {
  Make();
  TexturePtr managed = MakeTexture(1, 1, {0xFF123456u});
  TexturePtr target;
  ASSERT_EQ(dev->CreateTexture(8, 8, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, target), Result::Ok);
  // Make left the scene open; it is closed before the device is lost and reset.
  dev->EndScene();
  dev->SetDeviceState(DeviceState::Lost);
  EXPECT_EQ(dev->TestCooperativeLevel(), Result::DeviceLost);
  EXPECT_EQ(dev->Present(), Result::DeviceLost);
  dev->SetDeviceState(DeviceState::NotReset);
  PresentParams p;
  p.backBufferWidth = p.backBufferHeight = 16;
  p.backBufferFormat = Format::X8R8G8B8;
  EXPECT_EQ(dev->Reset(p), Result::InvalidCall);
  // Dropping this reference frees the Default pool texture, the only thing that changes between
  // the refused Reset and the accepted one. The managed texture is still held and does not stand
  // in the way.
  target.reset();
  EXPECT_EQ(dev->Reset(p), Result::Ok);
  EXPECT_EQ(dev->TestCooperativeLevel(), Result::Ok);
  EXPECT_EQ(dev->Present(), Result::Ok);
  EXPECT_EQ(managed->PixelAt(0, 0), 0xFF123456u);
}

TEST_F(Device3DTest, StrictScenesLocksAndRecordsRefuseWhatTheDeviceDoesNotAllow) {
  Make();
  // Drops the calls recorded while Make ran, so the counts below cover this test alone.
  record->Clear();
  dev->EndScene();
  EXPECT_EQ(Quad(0, 0, 2, 2, 0xFFFFFFFFu), Result::InvalidCall);
  EXPECT_EQ(dev->EndScene(), Result::InvalidCall);
  TexturePtr t = MakeTexture(2, 2, {0, 0, 0, 0});
  EXPECT_EQ(t->UnlockRect(), Result::InvalidCall);  // never locked
  LockedRect lr;
  RectI r{1, 1, 2, 2};
  ASSERT_EQ(t->LockRect(lr, &r, 0), Result::Ok);
  // The locked pointer starts at the rectangle's corner (1, 1): one row of two 4-byte texels plus
  // one texel, 12 bytes from row 0.
  EXPECT_EQ(static_cast<uint8_t*>(lr.bits) - t->Row(0), 2 * 4 + 4);
  EXPECT_EQ(t->LockRect(lr, nullptr, 0), Result::InvalidCall);
  EXPECT_EQ(t->UnlockRect(), Result::Ok);
  // The fault is used up by one call: the first draw in the reopened scene fails and the same draw
  // after it succeeds.
  faults->Inject("DrawPrimitiveUP", Result::InvalidCall);
  dev->BeginScene();
  EXPECT_EQ(Quad(0, 0, 2, 2, 0xFFFFFFFFu), Result::InvalidCall);
  EXPECT_EQ(Quad(0, 0, 2, 2, 0xFFFFFFFFu), Result::Ok);
  EXPECT_TRUE(record->Has("EndScene"));
  // Refused draws are recorded too: one outside the scene, one with the injected fault and one
  // that succeeded. The text holds the primitive type, the primitive count and the stride,
  // sizeof(TL) = 40.
  EXPECT_EQ(record->Count("DrawPrimitiveUP 5 2 40"), 3);
  TexturePtr big;
  EXPECT_EQ(dev->CreateTexture(4096, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, big), Result::InvalidCall);
}

TEST_F(Device3DTest, VertexBufferDrawsCheckTheirRangeAndLock) {
  Make();
  VertexBufferPtr vb;
  // Room for exactly three vertices, one triangle, so that a draw starting at vertex 1 would need
  // a fourth that does not exist.
  ASSERT_EQ(dev->CreateVertexBuffer(3 * sizeof(TL), kUsageDynamic, kFvfTransformed, Pool::Default, vb), Result::Ok);
  uint8_t* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, p, kLockDiscard), Result::Ok);
  TL tri[3] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0, 0},
               {8, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0, 0},
               {0, 8, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0, 0}};
  std::memcpy(p, tri, sizeof tri);
  dev->SetVertexShader(kFvfTransformed);
  dev->SetStreamSource(0, vb, sizeof(TL));
  // Everything but the lock is in order here, so the refusal can only come from the lock. The same
  // draw passes after Unlock.
  EXPECT_EQ(dev->DrawPrimitive(PT_TriangleList, 0, 1), Result::InvalidCall);  // still locked
  vb->Unlock();
  EXPECT_EQ(dev->DrawPrimitive(PT_TriangleList, 1, 1), Result::InvalidCall);  // past the end
  EXPECT_EQ(dev->DrawPrimitive(PT_TriangleList, 0, 1), Result::Ok);
  EXPECT_EQ(At(1, 1), 0xFFFFFFFFu);
}

TEST_F(Device3DTest, PresentCopiesTheBackBufferAndTurnsToTheNextOne) {
  Make(4, 4);
  ASSERT_EQ(Quad(0, 0, 1, 1, 0xFF112233u), Result::Ok);
  SurfacePtr first = Target();
  dev->EndScene();
  ASSERT_EQ(dev->Present(), Result::Ok);
  // The handle taken before Present still points to the old surface, so the comparison shows that
  // the device moved on to another buffer.
  EXPECT_NE(Target(), first);
  SurfacePtr back;
  // Make asks for two back buffers. After one turn the buffer just drawn stands at index 1, behind
  // the new target.
  dev->GetBackBuffer(1, back);
  EXPECT_EQ(back, first);
}

}  // namespace
}  // namespace Kivo::device3d
