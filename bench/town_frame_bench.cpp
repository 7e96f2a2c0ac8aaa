// The town's frame: the packed sample content played headless from a
// scratch install up to the running town (a first start: a new game at
// once), then its whole picture (map, buildings with their shadows, the
// tree, the HUD) drawn through the game screen and presented to the headless
// window, frame after frame. Beside it, the same images at the same places
// blitted by SDL_BlitSurface with blending onto a surface of the display's
// format, in the same run. "step_share" is the time as a share of the
// framework's 10 ms step; "vs_sdl" the game's frame over SDL's blits.
// BM_TownFrameChanged draws each frame after a write into the back buffer
// outside the frames, so that it is drawn whole, and counts its share of
// the step and the pixels it drew ("pixels", a frame's mean); BM_TownFrame
// draws frames like the last, which draw no pixel.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "TownBenchRun.h"
#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/RecordedScreenImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/VorlaneApp.h"
#include "platform/headless/HeadlessControl.h"

namespace vl = vanto::quobel_game::vor_lane;

namespace {

constexpr double kStepSeconds = 0.010;

// A screen image that notes every image it is given to draw (and every
// fill) and draws it as a memory image would.
class RecordingImage final : public Kivo::MemoryImage {
 public:
  struct Draw {
    Kivo::Image* source = nullptr;  // null: a fill
    int x = 0, y = 0;
    Kivo::Rect rect;  // the source part, or the filled area
    Kivo::Color color;
  };
  std::vector<Draw> draws;
  int others = 0;  // drawing operations the SDL side does not repeat

  void Blt(Kivo::Image* src, int x, int y, const Kivo::Rect& srcRect, const Kivo::Color& color,
           int drawMode) override {
    draws.push_back({src, x, y, srcRect, color});
    if (drawMode != 0) ++others;
    Kivo::MemoryImage::Blt(src, x, y, srcRect, color, drawMode);
  }
  void BltF(Kivo::Image* src, float x, float y, const Kivo::Rect& srcRect, const Kivo::Rect& clipRect,
            const Kivo::Color& color, int drawMode) override {
    // Clipped as the drawing context clips it.
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    Kivo::Rect part = srcRect;
    const int left = std::max(ix, clipRect.x), top = std::max(iy, clipRect.y);
    const int right = std::min(ix + srcRect.width, clipRect.x + clipRect.width);
    const int bottom = std::min(iy + srcRect.height, clipRect.y + clipRect.height);
    if (right > left && bottom > top) {
      part = Kivo::Rect(srcRect.x + left - ix, srcRect.y + top - iy, right - left, bottom - top);
      draws.push_back({src, left, top, part, color});
    }
    if (drawMode != 0) ++others;
    Kivo::MemoryImage::BltF(src, x, y, srcRect, clipRect, color, drawMode);
  }
  void FillRect(const Kivo::Rect& rect, const Kivo::Color& color, int drawMode) override {
    draws.push_back({nullptr, rect.x, rect.y, rect, color});
    if (drawMode != 0) ++others;
    Kivo::MemoryImage::FillRect(rect, color, drawMode);
  }
  void StretchBlt(Kivo::Image* src, const Kivo::Rect& destRect, const Kivo::Rect& srcRect,
                  const Kivo::Rect& clipRect, const Kivo::Color& color, int drawMode, bool fastStretch) override {
    ++others;
    Kivo::MemoryImage::StretchBlt(src, destRect, srcRect, clipRect, color, drawMode, fastStretch);
  }
  void BltRotated(Kivo::Image* src, float x, float y, const Kivo::Rect& srcRect, const Kivo::Rect& clipRect,
                  const Kivo::Color& color, int drawMode, double angle, float centerX, float centerY) override {
    ++others;
    Kivo::MemoryImage::BltRotated(src, x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY);
  }
  void BltMirror(Kivo::Image* src, int x, int y, const Kivo::Rect& srcRect, const Kivo::Color& color,
                 int drawMode) override {
    ++others;
    Kivo::MemoryImage::BltMirror(src, x, y, srcRect, color, drawMode);
  }
};

// The game as the benchmarks see it, from inside its own frame hook.
struct Town {
  vl::VorlaneApp* app = nullptr;
  double game_seconds = 0;  // mean of the last game-frame run
  double sdl_seconds = 0;   // mean of the last SDL run
};
Town town;

void DrawGameFrame() {
  Kivo::KivoAppBase& app = *town.app;
  app.widgetManager->MarkAllDirty();
  app.widgetManager->DrawDirtyWidgets();
  app.Redraw();
}

void BM_TownFrame(benchmark::State& state) {
  DrawGameFrame();
  const int before = platform::headless::FramesPresented();
  for (auto _ : state) DrawGameFrame();
  if (platform::headless::FramesPresented() - before != static_cast<int>(state.iterations()))
    state.SkipWithError("not every frame was presented");
}

// A frame after the back buffer was written outside the frames (as a
// window exposed or a picture drawn straight to the screen writes it): the
// frame cannot be held against the last and is drawn whole, every widget's
// pixels anew.  The frame above, with nothing changed since the last, draws
// no pixel.
long long changedPixels = 0;  // what the changed frames drew

void DrawChangedFrame() {
  Kivo::KivoAppBase& app = *town.app;
  Kivo::Image* screen = app.widgetManager->mImage;
  screen->FillRect(Kivo::Rect(0, 0, 1, 1), Kivo::Color(0, 0, 0, 255), 0);
  DrawGameFrame();
  if (auto* recorded = dynamic_cast<Kivo::RecordedScreenImage*>(screen))
    changedPixels += recorded->LastFrame().pixels;
}

void BM_TownFrameChanged(benchmark::State& state) {
  DrawChangedFrame();
  changedPixels = 0;
  const std::clock_t t0 = std::clock();
  for (auto _ : state) DrawChangedFrame();
  const double seconds = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
  if (state.iterations() > 0) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = 1000 * seconds / frames;
    state.counters["step_share"] = seconds / frames / kStepSeconds;
    state.counters["pixels"] = static_cast<double>(changedPixels) / frames;
  }
}

// The frame's draws recorded once, and their images as SDL surfaces.
struct SdlFrame {
  SDL_Surface* screen = nullptr;
  struct Blit {
    SDL_Surface* source;
    SDL_Rect from;
    SDL_Rect to;
  };
  std::vector<Blit> blits;
  std::vector<SDL_Surface*> owned;
  int others = 0;

  SdlFrame() {
    Kivo::KivoAppBase& app = *town.app;
    const int w = app.width, h = app.height;
    RecordingImage recorder;
    recorder.Create(w, h);
    Kivo::Image* screenImage = app.widgetManager->mImage;
    app.widgetManager->mImage = &recorder;
    app.widgetManager->MarkAllDirty();
    app.widgetManager->DrawDirtyWidgets();
    app.widgetManager->mImage = screenImage;
    app.widgetManager->MarkAllDirty();
    others = recorder.others;

    screen = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    for (const RecordingImage::Draw& d : recorder.draws) {
      SDL_Surface* source = nullptr;
      SDL_Rect from{d.rect.x, d.rect.y, d.rect.width, d.rect.height};
      if (d.source == nullptr) {
        // A fill: a surface of its colour, blended like the rest.
        source = SDL_CreateRGBSurfaceWithFormat(0, d.rect.width, d.rect.height, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(source, nullptr,
                     SDL_MapRGBA(source->format, static_cast<Uint8>(d.color.red), static_cast<Uint8>(d.color.green),
                                 static_cast<Uint8>(d.color.blue), static_cast<Uint8>(d.color.alpha)));
        from = SDL_Rect{0, 0, d.rect.width, d.rect.height};
      } else {
        auto* memory = dynamic_cast<Kivo::MemoryImage*>(d.source);
        const uint32_t* bits = memory ? memory->GetBits() : nullptr;
        if (!bits) {
          ++others;
          continue;
        }
        const int sw = memory->GetWidth(), sh = memory->GetHeight();
        SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(bits), sw, sh, 32, sw * 4,
                                                               SDL_PIXELFORMAT_ARGB8888);
        source = SDL_ConvertSurfaceFormat(view, SDL_PIXELFORMAT_ARGB8888, 0);  // a copy of its own
        SDL_FreeSurface(view);
        if (d.color.red != 255 || d.color.green != 255 || d.color.blue != 255)
          SDL_SetSurfaceColorMod(source, static_cast<Uint8>(d.color.red), static_cast<Uint8>(d.color.green),
                                 static_cast<Uint8>(d.color.blue));
        if (d.color.alpha != 255) SDL_SetSurfaceAlphaMod(source, static_cast<Uint8>(d.color.alpha));
      }
      // An image without a transparent pixel is copied, as the game copies it.
      bool opaque = d.color.alpha == 255;
      for (int y = 0; opaque && y < from.h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source->pixels) +
                                                            static_cast<std::ptrdiff_t>(from.y + y) * source->pitch);
        for (int x = 0; opaque && x < from.w; ++x) opaque = (row[from.x + x] >> 24) == 0xFF;
      }
      SDL_SetSurfaceBlendMode(source, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      owned.push_back(source);
      blits.push_back({source, from, SDL_Rect{d.x, d.y, from.w, from.h}});
    }
  }
  ~SdlFrame() {
    for (SDL_Surface* s : owned) SDL_FreeSurface(s);
    SDL_FreeSurface(screen);
  }
  void Draw() {
    for (Blit& b : blits) {
      SDL_Rect to = b.to;
      SDL_BlitSurface(b.source, &b.from, screen, &to);
    }
  }
};

void BM_SdlBlitsOfTheSameImages(benchmark::State& state) {
  SdlFrame frame;
  frame.Draw();
  for (auto _ : state) {
    frame.Draw();
    benchmark::DoNotOptimize(frame.screen->pixels);
  }
  state.counters["blits"] = static_cast<double>(frame.blits.size());
  state.counters["opaque"] = static_cast<double>(std::count_if(frame.blits.begin(), frame.blits.end(), [](const SdlFrame::Blit& b) {
    SDL_BlendMode mode;
    SDL_GetSurfaceBlendMode(b.source, &mode);
    return mode == SDL_BLENDMODE_NONE;
  }));
  state.counters["not_repeated"] = frame.others;
}

// Both in one run, alternating, so that the ratio compares like with like;
// timed by the processor time the process spends, which a busy machine's
// other work does not lengthen.
void BM_TownFrameVersusSdl(benchmark::State& state) {
  SdlFrame frame;
  double game = 0, sdl = 0;
  long rounds = 0;
  for (auto _ : state) {
    const std::clock_t t0 = std::clock();
    for (int i = 0; i < 10; ++i) DrawGameFrame();
    const std::clock_t t1 = std::clock();
    for (int i = 0; i < 10; ++i) frame.Draw();
    const std::clock_t t2 = std::clock();
    game += static_cast<double>(t1 - t0) / CLOCKS_PER_SEC;
    sdl += static_cast<double>(t2 - t1) / CLOCKS_PER_SEC;
    rounds += 10;
  }
  if (rounds > 0) {
    state.counters["game_ms"] = 1000 * game / rounds;
    state.counters["sdl_ms"] = 1000 * sdl / rounds;
    state.counters["vs_sdl"] = sdl > 0 ? game / sdl : 0;
    state.counters["step_share"] = game / rounds / kStepSeconds;
  }
}

BENCHMARK(BM_TownFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TownFrameChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlBlitsOfTheSameImages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TownFrameVersusSdl)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  return town_bench::run_in_town(argc, argv, "vorlane-town-bench-", [](const vl::GameRunView& view, vl::Game&) {
    town.app = &view.app;
    benchmark::RunSpecifiedBenchmarks();
    return true;
  });
}
