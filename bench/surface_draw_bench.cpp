// Drawing onto a 1024 x 768 display surface image in its own format: an
// opaque and a translucent fill, an opaque copy, a blended blit and an
// additive blit, each beside memcpy of the same number of surface bytes in
// the same run. Bytes per second count the surface bytes written; the
// "memcpy_share" counter is the drawing's speed as a share of memcpy's (1.0
// is memcpy bandwidth). The argument chooses the format: 32 for X8R8G8B8,
// 16 for R5G6B5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/display/AppImageServices.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/NativeDisplay.h"
#include "platform/display/DisplayDevice.h"

namespace {

constexpr int W = 1024, H = 768;

class BenchApp : public Kivo::AppImageServices {
 public:
  Kivo::NativeDisplay format;
  Kivo::NativeDisplay* GetNativeDisplay() override { return &format; }
};

struct Scene {
  BenchApp app;
  Kivo::DisplayAppState state;
  std::shared_ptr<platform::DisplayFaults> faults = std::make_shared<platform::DisplayFaults>();
  platform::DisplayDeviceConfig config;
  std::unique_ptr<Kivo::DDInterface> display;
  std::unique_ptr<Kivo::DDImage> target;
  std::unique_ptr<Kivo::MemoryImage> opaque, blended;
  int bytesPerPixel = 4;

  explicit Scene(int bits) {
    config.desktopFormat = bits == 16 ? platform::PixelFormat::R5G6B5() : platform::PixelFormat::X8R8G8B8();
    config.desktopSize = platform::Size{W, H};
    config.refreshRate = 60;
    state.width = W;
    state.height = H;
    bytesPerPixel = bits / 8;
    display = std::make_unique<Kivo::DDInterface>(&app, &state);
    display->SetDeviceFactory([this](std::unique_ptr<platform::DisplayDevice>& out) {
      return platform::DisplayDevice::Create(config, faults, out);
    });
    display->Init(nullptr, true);
    app.format = *display;

    std::vector<uint32_t> px(static_cast<std::size_t>(W) * H);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x9E3779u & 0xFFFFFF);
    target = std::make_unique<Kivo::DDImage>(display.get());
    target->SetBits(px.data(), W, H, true);
    target->GenerateDDSurface();
    opaque = std::make_unique<Kivo::MemoryImage>(&app);
    opaque->SetBits(px.data(), W, H, true);
    // Translucent everywhere, in runs of a few pixels of each alpha.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = (px[i] & 0xFFFFFF) | static_cast<uint32_t>(1 + (i / 5) % 254) << 24;
    blended = std::make_unique<Kivo::MemoryImage>(&app);
    blended->SetBits(px.data(), W, H, true);
    // The display-format data are built once, as for any image drawn often.
    opaque->GetNativeAlphaData(display.get());
    blended->GetNativeAlphaData(display.get());
  }
  std::size_t SurfaceBytes() const { return static_cast<std::size_t>(W) * H * static_cast<std::size_t>(bytesPerPixel); }
};

// Seconds per memcpy of n bytes, measured now.
double MemcpySeconds(std::size_t n) {
  std::vector<uint8_t> from(n, 1), to(n, 0);
  const int rounds = 20;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    std::memcpy(to.data(), from.data(), n);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

template <typename Draw>
void Run(benchmark::State& state, Draw draw) {
  Scene scene(static_cast<int>(state.range(0)));
  const std::size_t bytes = scene.SurfaceBytes();
  const double copy = MemcpySeconds(bytes);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    draw(scene);
    benchmark::ClobberMemory();
  }
  const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["memcpy_share"] = copy / each;
}

void BM_Memcpy(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(W) * H * static_cast<std::size_t>(state.range(0) / 8);
  std::vector<uint8_t> from(n, 1), to(n, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), n);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_Memcpy)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_FillOpaque(benchmark::State& state) {
  Run(state, [](Scene& s) { s.target->FillRect(Kivo::Rect(0, 0, W, H), Kivo::Color(40, 90, 200), 0); });
}
BENCHMARK(BM_FillOpaque)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_FillTranslucent(benchmark::State& state) {
  Run(state, [](Scene& s) { s.target->FillRect(Kivo::Rect(0, 0, W, H), Kivo::Color(40, 90, 200, 100), 0); });
}
BENCHMARK(BM_FillTranslucent)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_BlitOpaque(benchmark::State& state) {
  Run(state, [](Scene& s) { s.target->Blt(s.opaque.get(), 0, 0, Kivo::Rect(0, 0, W, H), Kivo::Color::White, 0); });
}
BENCHMARK(BM_BlitOpaque)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_BlitBlended(benchmark::State& state) {
  Run(state, [](Scene& s) { s.target->Blt(s.blended.get(), 0, 0, Kivo::Rect(0, 0, W, H), Kivo::Color::White, 0); });
}
BENCHMARK(BM_BlitBlended)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_BlitAdditive(benchmark::State& state) {
  Run(state, [](Scene& s) { s.target->Blt(s.blended.get(), 0, 0, Kivo::Rect(0, 0, W, H), Kivo::Color::White, 1); });
}
BENCHMARK(BM_BlitAdditive)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
