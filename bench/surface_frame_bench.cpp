// A synthetic 1024 x 768 frame drawn onto a display surface image: a
// background, 200 sprites of 64 x 64, 2,000 glyph-sized blits and 5 rotated
// sprites, each part alone and the whole frame; the glyphs also drawn by
// SDL_BlitSurface with the same colour modulation; and, beside the frame, the
// 200 sprites stretched by half and one sprite stretched over the whole
// screen, each also drawn by SDL_BlitScaled with blending on the same pixels.
// Beside the time per frame, "step_share" gives the time as a share of the
// 10 ms framework step (1.0 is the whole step). The argument chooses the
// surface format: 32 for X8R8G8B8, 16 for R5G6B5. The frame is also drawn on
// the 3D road, alone and in turn with the 2D one.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "framework/display/AppImageServices.h"
#include "framework/display/D3DInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/raster/TriangleRasteriser.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/NativeDisplay.h"
#include "platform/display/DisplayDevice.h"

#include "Turns.h"

namespace {

constexpr int W = 1024, H = 768;
constexpr double kStepSeconds = 0.010;

// Hands out a pointer to its own format member, so it must outlive the images built on it. Frame
// replaces the format with its display's; Frame3D and BM_QuadFill2D leave it as constructed.
class BenchApp : public Kivo::AppImageServices {
 public:
  Kivo::NativeDisplay format;
  Kivo::NativeDisplay* GetNativeDisplay() override { return &format; }
};

// An opaque disc with a soft edge on a transparent ground.
std::vector<uint32_t> Sprite(int size, uint32_t colour) {
  std::vector<uint32_t> px(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Measured from pixel centres: with an even size of 64, columns 31 and 32 lie at -0.5 and
      // 0.5, so the disc is symmetric.
      const double r = std::hypot(x - size / 2 + 0.5, y - size / 2 + 0.5);
      // Alpha falls from full to none over the last 3 pixels of a radius of 0.45 of the size. For
      // 64 the radius is 28.8: full up to 25.8, half at 27.3, zero from 28.8 outwards.
      const double edge = std::fmin(std::fmax((size * 0.45 - r) / 3.0, 0.0), 1.0);
      // The shift binds tighter than the or, so alpha lands in the top byte. The colour bits stay
      // even where alpha is 0.
      px[static_cast<std::size_t>(y * size + x)] = static_cast<uint32_t>(edge * 255) << 24 | (colour & 0xFFFFFF);
    }
  return px;
}

// The 2D scene. Members are destroyed in reverse order, so the images go before the display, and
// the display before the app and state whose addresses it was given. Those addresses and the
// factory's captured this also mean that a Frame must stay where it was built.
struct Frame {
  BenchApp app;
  Kivo::DisplayAppState state;
  std::shared_ptr<platform::DisplayFaults> faults = std::make_shared<platform::DisplayFaults>();
  platform::DisplayDeviceConfig config;
  std::unique_ptr<Kivo::DDInterface> display;
  std::unique_ptr<Kivo::DDImage> target, background;
  std::unique_ptr<Kivo::MemoryImage> sprite, glyph;
  struct Place {
    int x, y;
  };
  std::vector<Place> sprites, glyphs;

  // Any value but 16 selects X8R8G8B8.
  explicit Frame(int bits) {
    config.desktopFormat = bits == 16 ? platform::PixelFormat::R5G6B5() : platform::PixelFormat::X8R8G8B8();
    config.desktopSize = platform::Size{W, H};
    config.refreshRate = 60;
    state.width = W;
    state.height = H;
    display = std::make_unique<Kivo::DDInterface>(&app, &state);
    // Set before Init. The lambda reads config and faults from this Frame when it is called, not
    // when it is stored.
    display->SetDeviceFactory([this](std::unique_ptr<platform::DisplayDevice>& out) {
      return platform::DisplayDevice::Create(config, faults, out);
    });
    display->Init(nullptr, true);
    // Copied only after Init, and before any MemoryImage is built on the app.
    app.format = *display;

    std::vector<uint32_t> bg(static_cast<std::size_t>(W) * H);
    // Opaque, with neighbouring pixels of different colours: index 1 gives 0xFF9E3779, and index 2
    // gives 0xFF3C6EF2 once the product is cut to 24 bits.
    for (std::size_t i = 0; i < bg.size(); ++i) bg[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x9E3779u & 0xFFFFFF);
    target = std::make_unique<Kivo::DDImage>(display.get());
    target->SetBits(bg.data(), W, H, true);
    target->GenerateDDSurface();
    // The background gets a surface through the same display as the target, unlike the sprite and
    // glyph, which are memory images.
    background = std::make_unique<Kivo::DDImage>(display.get());
    background->SetBits(bg.data(), W, H, true);
    background->GenerateDDSurface();

    sprite = std::make_unique<Kivo::MemoryImage>(&app);
    const auto s = Sprite(64, 0xC08040);
    sprite->SetBits(s.data(), 64, 64, true);
    glyph = std::make_unique<Kivo::MemoryImage>(&app);
    const auto g = Sprite(12, 0xFFFFFF);
    glyph->SetBits(g.data(), 12, 12, true);

    // The fixed seed, the same ranges and the same order of draws are repeated in SdlFrame and
    // Frame3D, so that all three get identical places. Changing one alone would make their timings
    // incomparable.
    std::mt19937 rng(11);
    // Both ends are included. A 64-pixel sprite at -32 or at 992 hangs half off the screen, so
    // clipping is part of the work; a glyph at 1012 still ends exactly at 1024.
    std::uniform_int_distribution<int> px(-32, W - 32), py(-32, H - 32), gx(0, W - 12), gy(0, H - 12);
    // Braces evaluate left to right, so x is drawn from the generator before y.
    for (int i = 0; i < 200; ++i) sprites.push_back({px(rng), py(rng)});
    for (int i = 0; i < 2000; ++i) glyphs.push_back({gx(rng), gy(rng)});
  }

  void Background() {
    target->Blt(background.get(), 0, 0, Kivo::Rect(0, 0, W, H), Kivo::Color::White, 0);
  }
  void Sprites() {
    for (const Place& p : sprites) target->Blt(sprite.get(), p.x, p.y, Kivo::Rect(0, 0, 64, 64), Kivo::Color::White, 0);
  }
  void Glyphs() {
    // The same tint that SdlFrame sets as its glyph's colour modulation; keep the two equal.
    const Kivo::Color ink(250, 240, 200);
    for (const Place& p : glyphs) target->Blt(glyph.get(), p.x, p.y, Kivo::Rect(0, 0, 12, 12), ink, 0);
  }
  void Rotated() {
    const Kivo::Rect clip(0, 0, W, H);
    // Columns 100, 280, 460, 640 and 820, each at another angle from 0.3 to 4.3, turned about (32,
    // 32), the sprite's middle.
    for (int i = 0; i < 5; ++i)
      target->BltRotated(sprite.get(), 100.0f + 180.0f * i, 300.0f, Kivo::Rect(0, 0, 64, 64), clip, Kivo::Color::White,
                         0, 0.3 + i, 32.0f, 32.0f);
  }
  // Not part of the frame: 200 sprites scaled up by half, and one over the
  // whole screen.
  void Stretched() {
    const Kivo::Rect clip(0, 0, W, H);
    // 64 x 1.5 is 96. The places are those of the unscaled sprites, so one at x 992 would reach
    // 1088 and is cut by clip.
    for (const Place& p : sprites)
      target->StretchBlt(sprite.get(), Kivo::Rect(p.x, p.y, 96, 96), Kivo::Rect(0, 0, 64, 64), clip,
                         Kivo::Color::White, 0, true);
  }
  void StretchedFullScreen() {
    const Kivo::Rect all(0, 0, W, H);
    // Scales unevenly, 16 times across and 12 times down. The last argument asks for the fast
    // stretch, as in Stretched.
    target->StretchBlt(sprite.get(), all, Kivo::Rect(0, 0, 64, 64), all, Kivo::Color::White, 0, true);
  }
};

// The same stretches by SDL_BlitScaled onto a surface of the same format,
// the sprite blended by its alpha.
struct SdlFrame {
  // SDL does not copy these pixels: the sprite and glyph surfaces point into the vectors, which
  // must be neither resized nor freed while the surfaces live.
  std::vector<uint32_t> spritePixels = Sprite(64, 0xC08040), glyphPixels = Sprite(12, 0xFFFFFF);
  SDL_Surface* sprite = nullptr;
  SDL_Surface* glyph = nullptr;
  SDL_Surface* target = nullptr;
  std::vector<Frame::Place> sprites, glyphs;
  explicit SdlFrame(int bits) {
    sprite = SDL_CreateRGBSurfaceWithFormatFrom(spritePixels.data(), 64, 64, 32, 64 * 4, SDL_PIXELFORMAT_ARGB8888);
    glyph = SDL_CreateRGBSurfaceWithFormatFrom(glyphPixels.data(), 12, 12, 32, 12 * 4, SDL_PIXELFORMAT_ARGB8888);
    if (glyph != nullptr) {
      SDL_SetSurfaceBlendMode(glyph, SDL_BLENDMODE_BLEND);
      SDL_SetSurfaceColorMod(glyph, 250, 240, 200);
    }
    // SDL's RGB888 is a 32-bit format with an unused top byte, the match of X8R8G8B8. A failed
    // creation leaves null here, which RunSdl tests before drawing.
    target = SDL_CreateRGBSurfaceWithFormat(0, W, H, bits, bits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888);
    if (sprite != nullptr) SDL_SetSurfaceBlendMode(sprite, SDL_BLENDMODE_BLEND);
    if (target != nullptr) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0x30, 0x50, 0x70));
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> px(-32, W - 32), py(-32, H - 32), gx(0, W - 12), gy(0, H - 12);
    for (int i = 0; i < 200; ++i) sprites.push_back({px(rng), py(rng)});
    for (int i = 0; i < 2000; ++i) glyphs.push_back({gx(rng), gy(rng)});
  }
  // The body runs before the members are destroyed, so the surfaces are freed while their pixel
  // vectors still exist.
  ~SdlFrame() {
    if (sprite != nullptr) SDL_FreeSurface(sprite);
    if (glyph != nullptr) SDL_FreeSurface(glyph);
    if (target != nullptr) SDL_FreeSurface(target);
  }
};

// Times draw(scene) and gives its share of the step.
template <typename Scene, typename Draw>
void RunScene(benchmark::State& state, Scene& scene, Draw draw) {
  for (auto _ : state) {
    draw(scene);
    // Makes the compiler treat the drawn memory as read, so that it cannot drop the drawing's
    // writes.
    benchmark::ClobberMemory();
  }
  // The rate is iterations x 0.010 over the measured time, then inverted. 1,000 frames in 2 s give
  // 10 / 2 = 5, inverted 0.2: a 2 ms frame takes a fifth of the step.
  state.counters["step_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kStepSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename Draw>
void RunFrame(benchmark::State& state, Draw draw) {
  // Built before the timed loop, so image and display setup is not counted.
  Frame frame(static_cast<int>(state.range(0)));
  RunScene(state, frame, draw);
}

// Order matters: the opaque background covers the previous frame, and the rest blends over it in
// layers.
void DrawFrame(Frame& f) {
  f.Background();
  f.Sprites();
  f.Glyphs();
  f.Rotated();
}

void BM_SurfaceFrame(benchmark::State& state) { RunFrame(state, DrawFrame); }
BENCHMARK(BM_SurfaceFrame)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_SurfaceBackground(benchmark::State& state) { RunFrame(state, [](Frame& f) { f.Background(); }); }
BENCHMARK(BM_SurfaceBackground)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

// No background is drawn between iterations, so the sprites blend onto what earlier iterations
// left. The glyph, rotated and stretched runs do the same.
void BM_SurfaceSprites(benchmark::State& state) { RunFrame(state, [](Frame& f) { f.Sprites(); }); }
BENCHMARK(BM_SurfaceSprites)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_SurfaceGlyphs(benchmark::State& state) { RunFrame(state, [](Frame& f) { f.Glyphs(); }); }
BENCHMARK(BM_SurfaceGlyphs)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_SurfaceRotated(benchmark::State& state) { RunFrame(state, [](Frame& f) { f.Rotated(); }); }
BENCHMARK(BM_SurfaceRotated)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_SurfaceStretched(benchmark::State& state) { RunFrame(state, [](Frame& f) { f.Stretched(); }); }
BENCHMARK(BM_SurfaceStretched)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_SurfaceStretchedFullScreen(benchmark::State& state) {
  RunFrame(state, [](Frame& f) { f.StretchedFullScreen(); });
}
BENCHMARK(BM_SurfaceStretchedFullScreen)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

template <typename Draw>
void RunSdl(benchmark::State& state, Draw draw) {
  SdlFrame frame(static_cast<int>(state.range(0)));
  // The draw lambdas use the surfaces without testing them, so a failed creation has to end the
  // run here.
  if (frame.sprite == nullptr || frame.glyph == nullptr || frame.target == nullptr) {
    state.SkipWithError("no SDL surface");
    return;
  }
  RunScene(state, frame, draw);
}

// The 2,000 glyphs, tinted by the same colour through SDL's colour modulation.
void BM_SdlGlyphs(benchmark::State& state) {
  RunSdl(state, [](SdlFrame& f) {
    for (const Frame::Place& p : f.glyphs) {
      // Built anew for each blit because SDL writes the clipped rectangle back into it.
      // SDL_BlitSurface takes only the position from it, not the size.
      SDL_Rect to{p.x, p.y, 12, 12};
      SDL_BlitSurface(f.glyph, nullptr, f.target, &to);
    }
  });
}
BENCHMARK(BM_SdlGlyphs)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_SdlStretched(benchmark::State& state) {
  RunSdl(state, [](SdlFrame& f) {
    for (const Frame::Place& p : f.sprites) {
      // Here the width and height set the scale, 64 to 96, and SDL may alter the rectangle, so it
      // is not reused.
      SDL_Rect to{p.x, p.y, 96, 96};
      SDL_BlitScaled(f.sprite, nullptr, f.target, &to);
    }
  });
}
BENCHMARK(BM_SdlStretched)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_SdlStretchedFullScreen(benchmark::State& state) {
  RunSdl(state, [](SdlFrame& f) {
    // Made inside the lambda so that each iteration starts from the full screen rectangle.
    SDL_Rect to{0, 0, W, H};
    SDL_BlitScaled(f.sprite, nullptr, f.target, &to);
  });
}
BENCHMARK(BM_SdlStretchedFullScreen)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

// The frame on the 3D road.
struct Frame3D {
  BenchApp app;
  Kivo::DisplayAppState state;
  Kivo::D3DInterface d3d;
  Kivo::Graphics g;
  std::unique_ptr<Kivo::MemoryImage> background, sprite, glyph, quad;
  std::vector<Frame::Place> sprites, glyphs;

  Frame3D() {
    // The size, state and driver factory are all in place before InitDevice. No surface format is
    // chosen, which is why the 3D benchmarks take no bit depth.
    d3d.width = W;
    d3d.height = H;
    d3d.appState = &state;
    d3d.SetDriverFactory([](Kivo::D3DInterface&) { return std::make_unique<Kivo::device3d::Driver>(); });
    d3d.InitDevice();
    std::vector<uint32_t> bg(static_cast<std::size_t>(W) * H);
    for (std::size_t i = 0; i < bg.size(); ++i) bg[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x9E3779u & 0xFFFFFF);
    background = std::make_unique<Kivo::MemoryImage>(&app);
    background->SetBits(bg.data(), W, H, true);
    sprite = std::make_unique<Kivo::MemoryImage>(&app);
    const auto s = Sprite(64, 0xC08040);
    sprite->SetBits(s.data(), 64, 64, true);
    glyph = std::make_unique<Kivo::MemoryImage>(&app);
    const auto gl = Sprite(12, 0xFFFFFF);
    glyph->SetBits(gl.data(), 12, 12, true);
    // Used by Quads only; the frame itself does not draw it.
    quad = std::make_unique<Kivo::MemoryImage>(&app);
    const auto q = Sprite(256, 0x4080C0);
    quad->SetBits(q.data(), 256, 256, true);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> px(-32, W - 32), py(-32, H - 32), gx(0, W - 12), gy(0, H - 12);
    for (int i = 0; i < 200; ++i) sprites.push_back({px(rng), py(rng)});
    for (int i = 0; i < 2000; ++i) glyphs.push_back({gx(rng), gy(rng)});
  }
  ~Frame3D() {
    // Takes each image out of the device while both still exist; the members are destroyed only
    // after this body.
    for (auto* image : {background.get(), sprite.get(), glyph.get(), quad.get()}) d3d.RemoveImage(image);
  }
  // The whole frame, or the parts of it whose bits are set: 1 the
  // background, 2 the sprites, 4 the glyphs, 8 the rotated sprites.
  void Draw(int parts = 15) {
    const Kivo::Color white = Kivo::Color::White, ink(250, 240, 200);
    const Kivo::Rect full(0, 0, W, H), s64(0, 0, 64, 64), s12(0, 0, 12, 12);
    if (parts & 1) d3d.Blt(background.get(), 0, 0, &full, &white, 0, &g, false);
    if (parts & 2) {
      for (const auto& p : sprites)
        d3d.Blt(sprite.get(), static_cast<float>(p.x), static_cast<float>(p.y), &s64, &white, 0, &g, false);
    }
    if (parts & 4) {
      for (const auto& p : glyphs)
        d3d.Blt(glyph.get(), static_cast<float>(p.x), static_cast<float>(p.y), &s12, &ink, 0, &g, false);
    }
    if (parts & 8) {
      for (int i = 0; i < 5; ++i)
        d3d.BltRotated(sprite.get(), 100.0f + 180.0f * i, 300.0f, &full, &white, 0, 0.3 + i, 32.0f, 32.0f, &s64, &g);
    }
    // Inside the timed draw, so that any work the device has held back counts towards the frame
    // that asked for it.
    d3d.Flush();
  }
  void Quads() {
    const Kivo::Color white = Kivo::Color::White;
    const Kivo::Rect s256(0, 0, 256, 256);
    // A grid of 4 by 3, exactly 1024 x 768. Quad 5 goes to column 1, row 1, at (256, 256).
    for (int i = 0; i < 12; ++i)
      d3d.Blt(quad.get(), static_cast<float>((i % 4) * 256), static_cast<float>((i / 4) * 256), &s256, &white, 0, &g,
              false);
    d3d.Flush();
  }
};

void BM_SurfaceFrame3D(benchmark::State& state) {
  Frame3D frame;
  for (auto _ : state) {
    frame.Draw();
    benchmark::ClobberMemory();
  }
  state.counters["step_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kStepSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SurfaceFrame3D)->Unit(benchmark::kMillisecond);

// Each part of the frame alone on the 3D road, as the 2D parts above.
void BM_SurfacePart3D(benchmark::State& state) {
  Frame3D frame;
  // Here the argument is the mask of parts for Draw, not a bit depth as in the 2D benchmarks.
  const int parts = static_cast<int>(state.range(0));
  for (auto _ : state) {
    frame.Draw(parts);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SurfacePart3D)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The frame on the 3D road and on the 2D road (X8R8G8B8) in turn, in
// processor time, the shortest turn of each counting: "ratio_3d_2d" is the
// 3D frame's time over the 2D frame's.
void BM_Frame3DBeside2D(benchmark::State& state) {
  Frame3D frame3d;
  // 32 bits only, since the comparison takes one 2D format. Both scenes are built before the turns
  // begin.
  Frame frame(32);
  const turns::Best best = turns::BestOfTurns(state, [&] { frame3d.Draw(); }, [&] { DrawFrame(frame); });
  state.counters["ms_3d"] = best.ours * 1e3;
  state.counters["ms_2d"] = best.peer * 1e3;
  // Above 1 the 3D road is slower: 3 ms against 2 ms gives 1.5. The times are in seconds, hence
  // the factor of 1e3 above.
  state.counters["ratio_3d_2d"] = best.ours / best.peer;
}
BENCHMARK(BM_Frame3DBeside2D)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Twelve 256 x 256 textured, blended quads covering the screen: on the 3D
// road and through the 2D triangle rasteriser into 32-bit memory.
void BM_QuadFill3D(benchmark::State& state) {
  Frame3D frame;
  for (auto _ : state) {
    frame.Quads();
    benchmark::ClobberMemory();
  }
  // Counts the quads' full area, transparent corners included: 12 x 256 x 256 is 786,432 pixels an
  // iteration, one screenful. The product is a double from its first factor, so it cannot overflow
  // an int.
  state.counters["pixels_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 12 * 256 * 256, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QuadFill3D)->Unit(benchmark::kMillisecond);

void BM_QuadFill2D(benchmark::State& state) {
  // Called ahead of the timed loop, so its cost stays out of the pixel rate.
  Kivo::TriangleRasteriser::FillTable();
  BenchApp app;
  Kivo::MemoryImage quad(&app);
  const auto q = Sprite(256, 0x4080C0);
  quad.SetBits(q.data(), 256, 256, true);
  std::vector<uint32_t> dest(static_cast<std::size_t>(W) * H, 0xFF000000u);
  // The target points into dest, which must stay alive and unresized. The pitch is in bytes, 4096
  // for 1024 pixels of 4 bytes.
  Kivo::RasterTarget target{dest.data(), W * 4, W, H, Kivo::kRasterXrgb888};
  const Kivo::Rect clip(0, 0, W, H);
  for (auto _ : state) {
    for (int i = 0; i < 12; ++i) {
      // Moved by half a pixel, the first quad spans -0.5 to 255.5: it holds the whole positions 0
      // to 255 with none on an edge, and the next quad starts at the same 255.5.
      const float x = static_cast<float>((i % 4) * 256) - 0.5f, y = static_cast<float>((i / 4) * 256) - 0.5f;
      // Corners in strip order: top left, top right, bottom left, bottom right. Texture
      // coordinates run from 0 to 1 over the whole image, and the white vertex colour goes with
      // the white tint below.
      const Kivo::RasterVertex v[4] = {{x, y, 0, 0, 0xFFFFFFFFu},
                                       {x + 256, y, 1, 0, 0xFFFFFFFFu},
                                       {x, y + 256, 0, 1, 0xFFFFFFFFu},
                                       {x + 256, y + 256, 1, 1, 0xFFFFFFFFu}};
      Kivo::TriangleRasteriser::DrawTriangles(v, 4, &quad, Kivo::Color::White, 0, clip, target, false, false);
    }
    benchmark::ClobberMemory();
  }
  // The same pixel count as BM_QuadFill3D, so the two rates can be compared directly.
  state.counters["pixels_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 12 * 256 * 256, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QuadFill2D)->Unit(benchmark::kMillisecond);

}  // namespace
