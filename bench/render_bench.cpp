// A render layer of 1,000 image renderables of 32 x 32 updated and drawn
// onto a 1024 x 768 memory image, beside the same 1,000 draws made directly
// ("ratio" is the layer's time over the direct draws', interleaved in the
// same run); and an outer glow of radius 8 around a 256 x 256 picture, whose
// "step_share" is its time as a share of the 10 ms framework step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "framework/display/AppImageServices.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/NativeDisplay.h"
#include "framework/graphics/Graphics.h"
#include "game_framework/render/ImageRenderable.h"
#include "game_framework/render/ImageUtils.h"
#include "game_framework/render/RenderLayer.h"
#include "quobel/utils.h"

namespace {

constexpr double kStepSeconds = 0.010;

// Hands out a 32-bit format with red, green and blue masks of eight bits each. Both benchmarks
// install it through SetAppImageServices before they create an image and put null back before it
// goes out of scope, so the registered pointer never outlives the object.
class BenchApp : public Kivo::AppImageServices {
 public:
  BenchApp() { format.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF); }
  Kivo::NativeDisplay format;
  Kivo::NativeDisplay* GetNativeDisplay() override { return &format; }
};

// An opaque disc with a soft edge on a transparent ground.
std::vector<uint32_t> Disc(int size, uint32_t colour) {
  std::vector<uint32_t> px(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The half pixel puts the centre between the two middle pixels: at size 32, x = 15 gives
      // -0.5 and x = 16 gives 0.5, so the disc is symmetric.
      const double r = std::hypot(x - size / 2 + 0.5, y - size / 2 + 0.5);
      // Alpha falls from full to none over the last 3 pixels of the radius. At size 32 the radius
      // is 14.4: r = 11.4 gives 1, r = 12.9 gives 0.5 (alpha 127), and from 14.4 outwards it is 0.
      const double edge = std::fmin(std::fmax((size * 0.45 - r) / 3.0, 0.0), 1.0);
      px[static_cast<std::size_t>(y * size + x)] = static_cast<uint32_t>(edge * 255) << 24 | (colour & 0xFFFFFF);
    }
  return px;
}

template <class F>
double seconds_of(F&& f) {
  // A steady clock, so that a change of the system time can't distort a sum of short spans.
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LayerBesideDirectDraws(benchmark::State& state) {
  BenchApp app;
  Kivo::SetAppImageServices(&app);
  {
    // The inner block destroys the layer, the images and the Graphics while the services are still
    // installed.
    constexpr int W = 1024, H = 768, kCount = 1000;
    Kivo::MemoryImage target;
    target.Create(W, H);
    target.Clear();
    auto sprite = std::make_shared<Kivo::MemoryImage>();
    const std::vector<uint32_t> disc = Disc(32, 0x3080C0);
    sprite->SetBits(disc.data(), 32, 32, true);
    Kivo::Graphics g(&target);

    // The fixed seed repeats the same places and orders on each run of a build, which keeps its
    // figures comparable.
    std::mt19937 random(7);
    // Both bounds are inclusive: the largest x is 992, so a sprite 32 wide still ends on column
    // 1023 and none is clipped.
    std::uniform_int_distribution<int> xs(0, W - 32), ys(0, H - 32), orders(0, 9);
    struct Place {
      int x, y;
    };
    std::vector<Place> places;
    vanto::quobel_game::RenderLayer layer;
    const Kivo::Color colour(255, 255, 255, 200);
    for (int i = 0; i < kCount; ++i) {
      places.push_back({xs(random), ys(random)});
      auto r = std::make_shared<vanto::quobel_game::ImageRenderable>(sprite, orders(random));
      r->set_position({places.back().x, places.back().y});
      r->set_color(colour);
      layer.add(r, i % 3);
    }
    layer.update(0.01f);  // the renderables join and are sorted once

    double ours = 0, peer = 0;
    for (auto _ : state) {
      ours += seconds_of([&] {
        layer.update(0.01f);
        layer.draw(g);
      });
      peer += seconds_of([&] {
        for (const Place& p : places)
          vanto::quobel::draw_image_colored(sprite.get(), &g, static_cast<float>(p.x), static_cast<float>(p.y),
                                            colour, 0);
      });
      benchmark::ClobberMemory();
    }
    // The library's own time per iteration covers both halves, so the split is reported through
    // these counters.
    const double n = static_cast<double>(state.iterations());
    state.counters["layer_ms"] = ours / n * 1e3;
    state.counters["direct_ms"] = peer / n * 1e3;
    state.counters["ratio"] = ours / peer;
  }
  Kivo::SetAppImageServices(nullptr);
}
BENCHMARK(BM_LayerBesideDirectDraws)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_OutlineOf256(benchmark::State& state) {
  BenchApp app;
  Kivo::SetAppImageServices(&app);
  {
    Kivo::MemoryImage source;
    const std::vector<uint32_t> disc = Disc(256, 0x806040);
    source.SetBits(disc.data(), 256, 256, true);
    for (auto _ : state) {
      vanto::math::Point2<int> offset;
      auto glow = vanto::quobel_game::make_outline(source, Kivo::Color(255, 240, 120), vanto::quobel_game::OutlineOuter,
                                                   128, 8, true, &offset);
      benchmark::DoNotOptimize(glow.get());
    }
    // kIsRate divides the value by the elapsed time and kInvert takes the reciprocal, leaving time
    // / (iterations * 0.010). For 100 iterations in 0.5 s: 1 / 0.5 = 2, inverted 0.5, half a step
    // each.
    state.counters["step_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * kStepSeconds,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
  Kivo::SetAppImageServices(nullptr);
}
BENCHMARK(BM_OutlineOf256)->Unit(benchmark::kMillisecond);

}  // namespace
