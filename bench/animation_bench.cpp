// a3d animations: a 5,000-triangle morph evaluated and transformed at a new
// time per frame, beside glm doing the same 15,000 vector-by-matrix products
// (goal: within 2x); and the software path drawing it into a 1024 x 768
// memory image, beside DrawTrianglesTex of the same pre-built vertices (goal:
// within 1.25x).
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/raster/TriangleRasteriser.h"
#include "quobel/animation/A3dModel.h"
#include "quobel/animation/MethodControllers.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace vanto::quobel::a3d;

// This has to equal 2 * kColumns * kColumns. It is the count handed to DrawTrianglesTex and behind
// the item counters, and nothing derives it, so change both constants together.
constexpr int kTriangles = 5000;
constexpr int kColumns = 50;  // a 50 x 50 grid of quads: 5,000 triangles

// A sheet of small quads over the screen, morphing between a flat and a
// rippled frame, with a position track.
struct Scene {
    Animation animation;
    std::shared_ptr<Kivo::MemoryImage> texture = std::make_shared<Kivo::MemoryImage>();
    Kivo::MemoryImage dest;

    Scene()
    {
        Kivo::TriangleRasteriser::FillTable();
        std::vector<std::uint32_t> texels(64 * 64);
        // The product wraps at 32 bits and the shift leaves 24, so the top byte stays free for
        // full alpha. Texel 0 is 0xFF000000 and texel 1 is 0xFF9E3779.
        for (int i = 0; i < 64 * 64; ++i)
            texels[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
        texture->SetBits(texels.data(), 64, 64, true);
        dest.Create(1024, 768);

        Mesh& m = animation.meshes.emplace_back();
        m.material.diffuse_color = Kivo::Color(255, 255, 255, 255);
        m.material.map1.texture_name = "sheet.png";
        m.material.map1.current_texture = texture;
        for (int frame = 0; frame < 2; ++frame) {
            std::vector<MeshVertex> vertices;
            for (int y = 0; y <= kColumns; ++y)
                for (int x = 0; x <= kColumns; ++x) {
                    // Both frames list their vertices in the same row order, so one index names
                    // the same point in each. Frame 1 moves a point by at most 6 units, right and
                    // down or left and up.
                    const float ripple = frame == 0 ? 0.0f : 6.0f * std::sin(x * 0.5f + y * 0.3f);
                    vertices.push_back({{x * 18.0f + ripple, -(y * 14.0f) - ripple, 0},
                                        {x / float(kColumns), y / float(kColumns)},
                                        0xFFFFFFFF});
                }
            m.morph.frames.push_back(vertices);
            // The sheet spans 50 * 18 = 900 by 50 * 14 = 700 with y running negative, which puts
            // its middle here. The ripple is left out, so both frames share the centre.
            m.morph.frame_centres.push_back({450, -350, 0});
        }
        for (int y = 0; y < kColumns; ++y)
            for (int x = 0; x < kColumns; ++x) {
                // A row holds kColumns + 1 = 51 vertices, so the point below is 51 further on. The
                // first quad becomes triangles 0, 1, 51 and 1, 52, 51. The largest index is 51 *
                // 51 - 1 = 2600, well inside 16 bits; a grid of 256 columns or more would overflow
                // it.
                const auto i = static_cast<std::uint16_t>(y * (kColumns + 1) + x);
                const auto below = static_cast<std::uint16_t>(i + kColumns + 1);
                for (std::uint16_t k : {i, static_cast<std::uint16_t>(i + 1), below, static_cast<std::uint16_t>(i + 1),
                                        static_cast<std::uint16_t>(below + 1), below})
                    m.morph.indices.push_back(k);
            }
        m.morph.frame_keys.add_key({0, 0});
        m.morph.frame_keys.add_key({1, 1});
        // The controller is a bare pointer until ControllerRef takes it below, so its track and
        // range are set first.
        auto* morph_time = new MorphTimeController;
        morph_time->track = vanto::PtrRefsHandle<vanto::g::FloatTrack>(new vanto::g::FloatTrack);
        morph_time->track->add_key({0, 0});
        morph_time->track->add_key({1, 1});
        morph_time->range_end = 1;
        m.morph.add_controller(vanto::g::ControllerRef(morph_time));
        m.transform.position_track = vanto::PtrRefsHandle<vanto::g::VectorTrack>(new vanto::g::VectorTrack);
        m.transform.position_track->add_key({{0, 0, 0}, 0});
        m.transform.position_track->add_key({{40, -20, 0}, 1});
        m.transform.range_end = 1;
    }
};

// Built on the first call and shared by the benchmarks here. Each calls it before its timed loop,
// which keeps construction out of the figures. The drawing benchmarks also share dest, which is
// not cleared between frames.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

float g_time = 0;

// The clock runs on across benchmarks and repeated runs and is not reset, so the evaluation and
// its glm peer get a new time each frame instead of repeating one.
float NextTime()
{
    g_time += 0.0137f;
    return g_time;
}

void BM_A3dEvaluateAndTransform(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        const auto& chunks = scene.animation.get_render_chunks(NextTime());
        benchmark::DoNotOptimize(chunks.front()->vertices.data());
    }
    // Counted in triangle corners, 5,000 * 3 = 15,000 a frame, to match the number of vectors the
    // glm peer reports.
    state.SetItemsProcessed(state.iterations() * kTriangles * 3);
}
BENCHMARK(BM_A3dEvaluateAndTransform);

// The peer: 15,000 row vectors by one 4 x 4 matrix in glm, with the blend of
// two frames that the morph does too.
void BM_GlmVectorByMatrix(benchmark::State& state)
{
    Scene& scene = TheScene();
    const Mesh& m = scene.animation.meshes.front();
    std::vector<glm::vec4> a, b;
    // The 2,601 shared vertices are expanded to one entry per index before timing starts, so the
    // loop makes 15,000 products and no index lookups. Entry n of a and of b is the same corner in
    // the two frames.
    for (std::uint16_t i : m.morph.indices) {
        const auto& p = m.morph.frames[0][i].position;
        const auto& q = m.morph.frames[1][i].position;
        a.emplace_back(p.x, p.y, p.z, 1);
        b.emplace_back(q.x, q.y, q.z, 1);
    }
    std::vector<glm::vec4> out(a.size());
    glm::mat4 matrix(1.0f);
    for (auto _ : state) {
        // Wrapping the time gives a blend weight from 0 up to but not including 1. A time of 1.37
        // gives about 0.37, which mixes 0.63 of the flat frame with 0.37 of the rippled one.
        const float f = std::fmod(NextTime(), 1.0f);
        // One element changes every frame, so the product cannot be reduced to one by a constant
        // identity.
        matrix[3][0] = f;
        for (std::size_t i = 0; i < a.size(); ++i)
            out[i] = (a[i] * (1 - f) + b[i] * f) * matrix;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(a.size()));
}
BENCHMARK(BM_GlmVectorByMatrix);

void BM_A3dRenderT(benchmark::State& state)
{
    Scene& scene = TheScene();
    Kivo::Graphics g(&scene.dest);
    const vanto::math::Matrix4 placement = vanto::math::Matrix4::translation({40, 40, 0});
    const float t = 0.37f;
    // One draw ahead of the loop keeps work that only a first draw needs out of the timing. The
    // time stays at 0.37, the same pose the prebuilt peer draws.
    scene.animation.render_t(g, placement, t, Animation::Rgba{}, -1, -1);
    for (auto _ : state)
        scene.animation.render_t(g, placement, t, Animation::Rgba{}, -1, -1);
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_A3dRenderT);

// The peer: the same vertices, placed, handed to the drawing context at once.
void BM_DrawTrianglesTexPrebuilt(benchmark::State& state)
{
    Scene& scene = TheScene();
    Kivo::Graphics g(&scene.dest);
    const float t = 0.37f;
    // This is a copy, so the shift below leaves the animation's own chunk alone. It must hold
    // three vertices for each of kTriangles.
    std::vector<Kivo::TriVertex> vertices = scene.animation.get_render_chunks(t).front()->vertices;
    for (Kivo::TriVertex& v : vertices) {
        // The same 40 by 40 offset as the placement matrix in BM_A3dRenderT, so both cover the
        // same pixels.
        v.x += 40;
        v.y += 40;
    }
    // Drawing state is set once, outside the loop. Opaque white matches the material's diffuse
    // colour.
    g.SetColorizeImages(true);
    g.SetColor(Kivo::Color(255, 255, 255, 255));
    g.SetCullNone(false);
    for (auto _ : state)
        g.DrawTrianglesTex(scene.texture.get(), vertices.data(), kTriangles);
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_DrawTrianglesTexPrebuilt);

} // namespace
