// Software triangle rasteriser: fill rate of a full-screen rotated quad and
// sprite-quad throughput, beside memcpy of the same bytes and SDL2's software
// renderer drawing the same textured triangles with SDL_RenderGeometry; and
// the sprites drawn by both in turn in one run, their ratio counted.
#include "framework/raster/TriangleRasteriser.h"

#include "Turns.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kTexture = 256;

struct Scene {
    std::vector<uint32_t> dest = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, 0xFF203040u);
    std::vector<uint32_t> texels = std::vector<uint32_t>(static_cast<size_t>(kTexture) * kTexture);
    Scene()
    {
        Kivo::TriangleRasteriser::FillTable();
        // A sprite: an opaque disc with a soft edge on a transparent ground.
        for (int y = 0; y < kTexture; ++y)
            for (int x = 0; x < kTexture; ++x) {
                const double r = std::hypot(x - kTexture / 2 + 0.5, y - kTexture / 2 + 0.5);
                const double edge = std::clamp((kTexture * 0.45 - r) / 12.0, 0.0, 1.0);
                const auto alpha = static_cast<uint32_t>(edge * 255);
                texels[static_cast<size_t>(y * kTexture + x)] =
                    alpha << 24 | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 | 0x80u;
            }
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// A quad rotated by 0.3 rad about the screen centre, big enough to cover it.
void RotatedQuad(Kivo::RasterVertex out[4], float cx, float cy, float half, float angle, uint32_t color)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float corners[4][4] = {{-half, -half, 0, 0}, {half, -half, 1, 0}, {-half, half, 0, 1}, {half, half, 1, 1}};
    for (int k = 0; k < 4; ++k) {
        out[k].x = cx + corners[k][0] * c - corners[k][1] * s;
        out[k].y = cy + corners[k][0] * s + corners[k][1] * c;
        out[k].u = corners[k][2];
        out[k].v = corners[k][3];
        out[k].color = color;
    }
}

enum Variant { Textured, Filtered, TextureAlpha, Tinted, VertexColoured };

const char* VariantName(Variant variant)
{
    switch (variant) {
    case Textured: return "textured";
    case Filtered: return "filtered";
    case TextureAlpha: return "texture alpha";
    case Tinted: return "tinted";
    default: return "vertex-coloured";
    }
}

// Draws the full-screen quad of the variant in the state's first argument
// onto the target, each iteration.
void DrawFullScreen(benchmark::State& state, const Kivo::RasterTarget& target, const std::string& prefix)
{
    Scene& scene = TheScene();
    const auto variant = static_cast<Variant>(state.range(0));
    Kivo::RasterSource texture{scene.texels.data(), kTexture, kTexture, variant != Textured && variant != Filtered,
                               false};
    const Kivo::Color tint = variant == Tinted ? Kivo::Color(255, 200, 150, 220) : Kivo::Color::White;
    Kivo::RasterVertex quad[4];
    RotatedQuad(quad, kWidth / 2.f, kHeight / 2.f, 700.f, 0.3f, variant == VertexColoured ? 0xC0FFA060u : ~0u);
    for (auto _ : state) {
        Kivo::TriangleRasteriser::DrawTriangles(quad, 4, &texture, tint, 0, Kivo::Rect(0, 0, kWidth, kHeight),
                                                target, variant == Filtered, variant == VertexColoured);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
    state.SetLabel(prefix + VariantName(variant));
}

void BM_RasterFullScreen(benchmark::State& state)
{
    Kivo::RasterTarget target{TheScene().dest.data(), kWidth * 4, kWidth, kHeight, Kivo::kRasterXrgb888};
    DrawFullScreen(state, target, "");
}
BENCHMARK(BM_RasterFullScreen)->DenseRange(0, 4);

// The same quad onto a 16-bit surface, R5G6B5 (second argument 0) or
// X1R5G5B5 (1), as a locked 16-bit display surface takes it.
void BM_RasterFullScreen16(benchmark::State& state)
{
    const bool r5g6b5 = state.range(1) == 0;
    std::vector<uint16_t> dest(static_cast<size_t>(kWidth) * kHeight, r5g6b5 ? 0x2188u : 0x10C8u);
    Kivo::RasterTarget target{dest.data(), kWidth * 2, kWidth, kHeight,
                              r5g6b5 ? Kivo::kRasterRgb565 : Kivo::kRasterRgb555};
    DrawFullScreen(state, target, r5g6b5 ? "R5G6B5, " : "X1R5G5B5, ");
}
BENCHMARK(BM_RasterFullScreen16)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}});

void BM_MemcpyFullScreen(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<uint32_t> copy(scene.dest.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), scene.dest.data(), copy.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_MemcpyFullScreen);

// The n-th sprite of a run: a quad of the given size, turned and placed
// anew for each n.
void SpriteQuad(Kivo::RasterVertex quad[4], int n, float size)
{
    RotatedQuad(quad, 40.f + static_cast<float>(n * 37 % 940), 40.f + static_cast<float>(n * 53 % 690), size / 2,
                0.1f * static_cast<float>(n % 31), ~0u);
}

void DrawSprite(const Kivo::RasterSource& texture, const Kivo::RasterTarget& target, int n, float size)
{
    Kivo::RasterVertex quad[4];
    SpriteQuad(quad, n, size);
    Kivo::TriangleRasteriser::DrawTriangles(quad, 4, &texture, Kivo::Color::White, 0,
                                            Kivo::Rect(0, 0, kWidth, kHeight), target, true, false);
}

struct SpriteTarget {
    Kivo::RasterSource texture;
    Kivo::RasterTarget target;
    SpriteTarget()
    {
        Scene& scene = TheScene();
        texture = Kivo::RasterSource{scene.texels.data(), kTexture, kTexture, true, false};
        target = Kivo::RasterTarget{scene.dest.data(), kWidth * 4, kWidth, kHeight, Kivo::kRasterXrgb888};
    }
};

void BM_RasterSprites(benchmark::State& state)
{
    const SpriteTarget sprites;
    const Kivo::RasterSource& texture = sprites.texture;
    const Kivo::RasterTarget& target = sprites.target;
    const float size = static_cast<float>(state.range(0));
    int n = 0;
    for (auto _ : state) {
        DrawSprite(texture, target, n++, size);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetLabel("triangles, filtered texture alpha");
}
BENCHMARK(BM_RasterSprites)->Arg(16)->Arg(64);

// SDL2's software renderer on the same destination and texture.
struct SdlScene {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SdlScene()
    {
        Scene& scene = TheScene();
        surface = SDL_CreateRGBSurfaceWithFormatFrom(scene.dest.data(), kWidth, kHeight, 32, kWidth * 4,
                                                     SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!renderer)
            return;
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kTexture, kTexture);
        if (texture) {
            SDL_UpdateTexture(texture, nullptr, scene.texels.data(), kTexture * 4);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
    }
    ~SdlScene()
    {
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (surface)
            SDL_FreeSurface(surface);
    }
};

void DrawSdl(SdlScene& sdl, const Kivo::RasterVertex quad[4])
{
    SDL_Vertex v[4];
    for (int k = 0; k < 4; ++k) {
        v[k].position = {quad[k].x, quad[k].y};
        v[k].color = {255, 255, 255, 255};
        v[k].tex_coord = {quad[k].u, quad[k].v};
    }
    const int indices[6] = {0, 1, 2, 1, 3, 2};
    SDL_RenderGeometry(sdl.renderer, sdl.texture, v, 4, indices, 6);
    SDL_RenderFlush(sdl.renderer);
}

void BM_SdlFullScreen(benchmark::State& state)
{
    static SdlScene sdl;
    if (!sdl.texture) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    SDL_SetTextureScaleMode(sdl.texture, state.range(0) ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    Kivo::RasterVertex quad[4];
    RotatedQuad(quad, kWidth / 2.f, kHeight / 2.f, 700.f, 0.3f, ~0u);
    for (auto _ : state) {
        DrawSdl(sdl, quad);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
    state.SetLabel(state.range(0) ? "texture alpha, linear" : "texture alpha, nearest");
}
BENCHMARK(BM_SdlFullScreen)->Arg(0)->Arg(1);

void BM_SdlSprites(benchmark::State& state)
{
    static SdlScene sdl;
    if (!sdl.texture) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    SDL_SetTextureScaleMode(sdl.texture, SDL_ScaleModeLinear);
    const float size = static_cast<float>(state.range(0));
    int n = 0;
    for (auto _ : state) {
        Kivo::RasterVertex quad[4];
        SpriteQuad(quad, n++, size);
        DrawSdl(sdl, quad);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_SdlSprites)->Arg(16)->Arg(64);

// The same sprites drawn by the rasteriser and by SDL's renderer with linear
// filtering in turn, a run of them a turn, in processor time, the shortest
// turn of each counting: "sdl_over_ours" is how many times the rasteriser's
// rate SDL's is, the figure its goal is set in, with each side's time per
// sprite beside it.
void BM_SpritesBesideSdl(benchmark::State& state)
{
    static SdlScene sdl;
    if (!sdl.texture) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    SDL_SetTextureScaleMode(sdl.texture, SDL_ScaleModeLinear);
    const SpriteTarget sprites;
    const float size = static_cast<float>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    const turns::Best best = turns::BestOfTurns(
        state,
        [&] {
            for (int n = 0; n < count; ++n)
                DrawSprite(sprites.texture, sprites.target, n, size);
        },
        [&] {
            for (int n = 0; n < count; ++n) {
                Kivo::RasterVertex quad[4];
                SpriteQuad(quad, n, size);
                DrawSdl(sdl, quad);
            }
        });
    state.counters["ours_ns"] = best.ours / count * 1e9;
    state.counters["sdl_ns"] = best.peer / count * 1e9;
    state.counters["sdl_over_ours"] = best.peer / best.ours;
    state.SetLabel("sprites, filtered texture alpha");
}
BENCHMARK(BM_SpritesBesideSdl)->Args({16, 1000})->Args({64, 100})->MinTime(1.0);

} // namespace
