// Software blitters and fills of memory images on 1024 x 768 pixels, in
// megapixels per second (items/s), beside memcpy of the same bytes and SDL's
// own blitter (blended, colour-modulated) and software renderer's blended
// fill on the same pixels, measured in the same run.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "framework/display/MemoryImage.h"

namespace {

// Every destination is W x H, whatever the source's size. One full pass covers 786,432 pixels, or
// 3,145,728 bytes at four bytes each.
constexpr int W = 1024, H = 768;

// Source pixels: `partial` percent translucent, the rest in runs of 16 that
// alternate opaque and transparent.
std::vector<uint32_t> SourcePixels(int partialPercent, int w = W, int h = H) {
  // The seed is fixed, so equal arguments give equal pixels and the Kivo and SDL runs blend the
  // same picture.
  std::mt19937 rng(7);
  std::uniform_int_distribution<uint32_t> word(0, 0xFFFFFF), alpha(1, 254), pct(0, 99);
  std::vector<uint32_t> px(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < px.size(); ++i) {
    uint32_t a;
    // pct yields 0 to 99, so 0 percent makes no pixel translucent and 100 makes all of them so.
    // alpha leaves out 0 and 255, which keeps these pixels truly translucent. In the other branch
    // pixels 0 to 15 are transparent, 16 to 31 opaque, and so on, counted through the whole array
    // and not per row.
    if (static_cast<int>(pct(rng)) < partialPercent) a = alpha(rng);
    else a = ((i / 16) % 2) ? 255 : 0;
    // Alpha sits in the top byte, as SDL_PIXELFORMAT_ARGB8888 expects. Transparent pixels keep a
    // random colour too.
    px[i] = a << 24 | word(rng);
  }
  return px;
}

// A w x h source beside a full-size destination; w and h must match the size srcPx was made with,
// because SetBits gets only a bare pointer.
struct Images {
  Kivo::MemoryImage src, dst;
  Images(const std::vector<uint32_t>& srcPx, int w = W, int h = H) {
    src.SetBits(srcPx.data(), w, h, true);
    std::vector<uint32_t> d(static_cast<std::size_t>(W) * H, 0xFF336699u);
    dst.SetBits(d.data(), W, H, true);  // opaque destination
  }
};

// Call it after the timing loop, when state.iterations() holds the final count. pixelsPerIteration
// is the work of a single iteration, not the running total.
void Report(benchmark::State& state, long long pixelsPerIteration) {
  state.SetItemsProcessed(state.iterations() * pixelsPerIteration);
  state.SetBytesProcessed(state.iterations() * pixelsPerIteration * 4);
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint32_t> a(static_cast<std::size_t>(W) * H, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    // These two make the copied bytes count as used, so the compiler cannot drop the memcpy.
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  Report(state, static_cast<long long>(W) * H);
}
BENCHMARK(BM_Memcpy);

void BM_OpaqueCopy(benchmark::State& state) {
  // Every source pixel has alpha 255, so blending would give just the source colour; BM_Memcpy
  // moves the same number of bytes.
  std::vector<uint32_t> px(static_cast<std::size_t>(W) * H, 0xFF804020u);
  Images im(px);
  for (auto _ : state) {
    im.dst.Blt(&im.src, 0, 0, Kivo::Rect(0, 0, W, H), Kivo::Color::White, 0);
    benchmark::ClobberMemory();
  }
  Report(state, static_cast<long long>(W) * H);
}
BENCHMARK(BM_OpaqueCopy);

void BM_AlphaBlit(benchmark::State& state) {
  // The argument is the translucent percentage. The images are built once, outside the timing, and
  // the destination is not reset, so each pass blends over the result of the one before.
  Images im(SourcePixels(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    im.dst.Blt(&im.src, 0, 0, Kivo::Rect(0, 0, W, H), Kivo::Color::White, 0);
    benchmark::ClobberMemory();
  }
  Report(state, static_cast<long long>(W) * H);
}
BENCHMARK(BM_AlphaBlit)->Arg(0)->Arg(50)->Arg(100);

// The same blend over a translucent destination: the per-pixel road.
void BM_AlphaBlitPlainRoad(benchmark::State& state) {
  Images im(SourcePixels(static_cast<int>(state.range(0))));
  // Only this flag differs from BM_AlphaBlit: the destination's pixels still start with alpha 255,
  // so a gap between the two timings comes from the flag.
  im.dst.hasAlpha = true;
  for (auto _ : state) {
    im.dst.Blt(&im.src, 0, 0, Kivo::Rect(0, 0, W, H), Kivo::Color::White, 0);
    benchmark::ClobberMemory();
  }
  Report(state, static_cast<long long>(W) * H);
}
BENCHMARK(BM_AlphaBlitPlainRoad)->Arg(0)->Arg(50)->Arg(100);

// SDL's blended blit of the whole source onto an opaque destination, the
// source's modulation set by modulate(source).
template <typename Modulate>
void SdlFullScreenBlit(benchmark::State& state, int partialPercent, Modulate modulate) {
  std::vector<uint32_t> srcPx = SourcePixels(partialPercent);
  std::vector<uint32_t> dstPx(static_cast<std::size_t>(W) * H, 0xFF336699u);
  // SDL does not copy these pixels: the surfaces point into the vectors, which must stay alive and
  // unresized until both are freed. The pitch is in bytes, hence W * 4.
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(srcPx.data(), W, H, 32, W * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(dstPx.data(), W, H, 32, W * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  // Runs once before timing, so setting the modulation costs the measurement nothing.
  modulate(src);
  for (auto _ : state) {
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
  Report(state, static_cast<long long>(W) * H);
}

void BM_SDLBlendBlit(benchmark::State& state) {
  SdlFullScreenBlit(state, static_cast<int>(state.range(0)), [](SDL_Surface*) {});
}
BENCHMARK(BM_SDLBlendBlit)->Arg(0)->Arg(50)->Arg(100);

void BM_AdditiveBlit(benchmark::State& state) {
  Images im(SourcePixels(50));
  for (auto _ : state) {
    im.dst.Blt(&im.src, 0, 0, Kivo::Rect(0, 0, W, H), Kivo::Color::White, 1);
    benchmark::ClobberMemory();
  }
  Report(state, static_cast<long long>(W) * H);
}
BENCHMARK(BM_AdditiveBlit);

void BM_ColourisedBlit(benchmark::State& state) {
  Images im(SourcePixels(50));
  for (auto _ : state) {
    // The same factors as in BM_SDLColourisedBlit, over the same 50 percent source, so the two
    // results can be compared.
    im.dst.Blt(&im.src, 0, 0, Kivo::Rect(0, 0, W, H), Kivo::Color(255, 128, 64, 200), 0);
    benchmark::ClobberMemory();
  }
  Report(state, static_cast<long long>(W) * H);
}
BENCHMARK(BM_ColourisedBlit);

// SDL's colour- and alpha-modulated blended blit of the same pixels.
void BM_SDLColourisedBlit(benchmark::State& state) {
  SdlFullScreenBlit(state, 50, [](SDL_Surface* src) {
    // SDL scales each channel by value / 255: red is kept, green and blue shrink. With the alpha
    // factor of 200 below, a source alpha of 100 becomes about 78.
    SDL_SetSurfaceColorMod(src, 255, 128, 64);
    SDL_SetSurfaceAlphaMod(src, 200);
  });
}
BENCHMARK(BM_SDLColourisedBlit);

void BM_FillRect(benchmark::State& state) {
  // Only the destination is used here; the source merely satisfies the constructor.
  Images im(SourcePixels(0));
  const Kivo::Color c(10, 20, 30, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    im.dst.FillRect(Kivo::Rect(0, 0, W, H), c, 0);
    benchmark::ClobberMemory();
  }
  Report(state, static_cast<long long>(W) * H);
}
BENCHMARK(BM_FillRect)->Arg(255)->Arg(128);

// SDL's software renderer filling the same rectangle, blended.
void BM_SDLFillRect(benchmark::State& state) {
  std::vector<uint32_t> dstPx(static_cast<std::size_t>(W) * H, 0xFF336699u);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(dstPx.data(), W, H, 32, W * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = dst != nullptr ? SDL_CreateSoftwareRenderer(dst) : nullptr;
  // A null renderer covers both failures, no surface and no renderer, so the surface is freed only
  // if it exists.
  if (renderer == nullptr) {
    state.SkipWithError("no SDL software renderer");
    if (dst != nullptr) SDL_FreeSurface(dst);
    return;
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 10, 20, 30, static_cast<Uint8>(state.range(0)));
  const SDL_Rect all{0, 0, W, H};
  for (auto _ : state) {
    SDL_RenderFillRect(renderer, &all);
    // SDL may queue draw calls; flushing inside the loop makes each iteration pay for its own fill
    // rather than for queueing it.
    SDL_RenderFlush(renderer);
    benchmark::ClobberMemory();
  }
  // The renderer draws into dst, so it goes first.
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(dst);
  Report(state, static_cast<long long>(W) * H);
}
BENCHMARK(BM_SDLFillRect)->Arg(255)->Arg(128);

// Glyph-sized blits: w x h sources (16 x 16, and 10 x 14 as a line of text
// has them) tiling the whole destination.
void BM_GlyphBlits(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Images im(SourcePixels(50, w, h), w, h);
  long long pixels = 0;
  for (auto _ : state) {
    // Restarted each iteration, since Report multiplies by the iteration count.
    pixels = 0;
    // Only whole tiles are drawn. 16 x 16 fits exactly, with 64 x 48 blits; 10 x 14 gives 102 x 54
    // = 5,508 blits and 771,120 pixels, leaving 4 columns and 12 rows untouched. Counting pixels
    // in the loop keeps the rate right for both.
    for (int y = 0; y + h <= H; y += h)
      for (int x = 0; x + w <= W; x += w, pixels += w * h)
        im.dst.Blt(&im.src, x, y, Kivo::Rect(0, 0, w, h), Kivo::Color::White, 0);
    benchmark::ClobberMemory();
  }
  Report(state, pixels);
}
BENCHMARK(BM_GlyphBlits)->Args({16, 16})->Args({10, 14});

void BM_SDLGlyphBlits(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<uint32_t> srcPx = SourcePixels(50, w, h);
  std::vector<uint32_t> dstPx(static_cast<std::size_t>(W) * H, 0xFF336699u);
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(srcPx.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(dstPx.data(), W, H, 32, W * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  long long pixels = 0;
  for (auto _ : state) {
    pixels = 0;
    for (int y = 0; y + h <= H; y += h)
      for (int x = 0; x + w <= W; x += w, pixels += w * h) {
        // Built anew for every blit because SDL_BlitSurface writes the clipped rectangle back into
        // it.
        SDL_Rect r{x, y, w, h};
        SDL_BlitSurface(src, nullptr, dst, &r);
      }
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
  Report(state, pixels);
}
BENCHMARK(BM_SDLGlyphBlits)->Args({16, 16})->Args({10, 14});

}  // namespace
