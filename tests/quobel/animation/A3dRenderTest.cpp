// Drawing a3d animations into memory images through the software rasteriser.
#include "AnimationFixtures.h"

#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace anim_test;

class A3dRender : public RasterTest {};

// An image that records the textured-triangle calls it gets.
class TriangleLog : public Kivo::Image {
public:
    // Allocates no pixels. The size is enough for the drawing code to tell which triangles miss
    // the destination.
    TriangleLog(int w, int h)
    {
        width = w;
        height = h;
    }
    struct Call {
        // Not owned: the test has to keep the texture alive if it wants to follow this pointer.
        Kivo::Image* texture;
        int triangles;
        Kivo::Color colour;
        int mode;
    };
    // Draws nothing and drops the vertices and the clip rectangle; the tests read only what is
    // kept in calls.
    void DrawTrianglesTex(Kivo::Image* texture, const Kivo::TriVertex*, int count, const Kivo::Rect&,
                          const Kivo::Color& colour, int mode, float, float, bool) override
    {
        calls.push_back({texture, count, colour, mode});
    }
    std::vector<Call> calls;
};

// Nearly the colour: the bilinear filter softens the texture's edges.
::testing::AssertionResult Near(std::uint32_t got, std::uint32_t want)
{
    // All four channels are compared, alpha included. A difference of 24 still passes: 231 is near
    // 255, 230 is not.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(a - b) > 24)
            return ::testing::AssertionFailure() << std::hex << got << " is not near " << want;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(A3dRender, QuadDrawsItsTextureAtThePlacement)
{
    Animation a;
    add_quad(a, 0, 0, 8, 6, solid_image(4, 4, 0xFFFF0000));
    Kivo::MemoryImage dest;
    dest.Create(20, 16);
    Kivo::Graphics g(&dest);
    // The 8 x 6 quad placed at (5, 4) covers x 5 to 12 and y 4 to 9. The first three probes lie
    // inside, two of them close to opposite corners; the other three lie just left of it, right of
    // it and below it.
    a.render_at(g, 5, 4, 0, 1, Animation::Rgba{}, -1);
    const std::uint32_t* px = dest.GetBits();
    auto at = [&](int x, int y) { return px[y * 20 + x]; };
    EXPECT_TRUE(Near(at(8, 7), 0xFFFF0000u));
    EXPECT_TRUE(Near(at(6, 5), 0xFFFF0000u));
    EXPECT_TRUE(Near(at(11, 8), 0xFFFF0000u));
    EXPECT_EQ(at(4, 4) >> 24, 0u);
    EXPECT_EQ(at(14, 7) >> 24, 0u);
    EXPECT_EQ(at(8, 11) >> 24, 0u);
    // The drawing must not leave its draw mode or colorizing behind for whatever uses the same
    // graphics next.
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_FALSE(g.GetColorizeImages());

    // Mirrored at scale 2: x runs leftward from the position.
    Kivo::MemoryImage mirrored;
    mirrored.Create(40, 20);
    Kivo::Graphics gm(&mirrored);
    // At scale 2 the quad is 16 pixels wide and reaches from x 30 down to 14, so x 20 is covered.
    // Without mirroring it would run from 30 to 46 and cover x 32, which has to stay empty.
    a.render_mirrored_at(gm, 30, 0, 0, 2, Animation::Rgba{});
    EXPECT_TRUE(Near(mirrored.GetBits()[5 * 40 + 20], 0xFFFF0000u));
    EXPECT_EQ(mirrored.GetBits()[5 * 40 + 32] >> 24, 0u);
}

TEST_F(A3dRender, ChunksAreBuiltOncePerTimeAndSortedBackToFront)
{
    Animation a;
    auto tex = solid_image(4, 4, 0xFF00FF00);
    add_quad(a, 0, 0, 4, 4, tex).transform.default_position = {0, 0, -5};  // depth 5 after the flip
    add_quad(a, 0, 0, 4, 4, tex).transform.default_position = {0, 0, 5};
    TriangleLog dest(64, 64);
    Kivo::Graphics g(&dest);
    // Drawn twice at the same time on purpose: the second call has to reuse the chunks of the
    // first, which chunk_builds() shows.
    a.render_t(g, vanto::math::Matrix4::identity(), 1, Animation::Rgba{}, -1, -1);
    a.render_t(g, vanto::math::Matrix4::identity(), 1, Animation::Rgba{}, -1, -1);
    EXPECT_EQ(a.chunk_builds(), 1);
    ASSERT_EQ(a.render_chunks.size(), 2u);
    // The greater depth is farther away and comes first, so nearer meshes are painted over it.
    EXPECT_GT(a.render_chunks[0]->depth, a.render_chunks[1]->depth);
    // Two meshes of one power-of-two texture and colour: one call per draw.
    EXPECT_EQ(dest.calls.size(), 2u);
    // Two quads of two triangles each, joined into one call.
    EXPECT_EQ(dest.calls[0].triangles, 4);
}

TEST_F(A3dRender, BatchingColourAlphaAndFilters)
{
    Animation a;
    auto odd = solid_image(100, 60, 0xFFFFFFFF);
    Mesh& first = add_quad(a, 0, 0, 4, 4, odd);
    add_quad(a, 10, 0, 4, 4, odd);
    // Each channel is the product of material and tint over 255. The first is 200 * 128 / 255 =
    // 100; alpha is 255 * 0.5 * 128 / 255 = 64. The second mesh is white and opaque, so the tint
    // passes through unchanged.
    first.material.diffuse_color = Kivo::Color(200, 255, 255, 255);
    first.material.alpha = 0.5f;
    TriangleLog dest(64, 64);
    Kivo::Graphics g(&dest);
    a.render_t(g, vanto::math::Matrix4::identity(), 0, Animation::Rgba{128, 255, 255, 128}, -1, -1);
    ASSERT_EQ(dest.calls.size(), 2u);  // a 100 x 60 texture is never batched
    EXPECT_EQ(dest.calls[0].colour, Kivo::Color(100, 255, 255, 64));
    EXPECT_EQ(dest.calls[1].colour, Kivo::Color(128, 255, 255, 128));

    dest.calls.clear();
    a.meshes[1].material.blend_mode = 1;
    // The last argument picks meshes by blend mode, here only the second mesh; -1 takes them all.
    // The argument before it replaces the meshes' own mode unless it is -1, as the next draw with
    // 2 shows.
    a.render_t(g, vanto::math::Matrix4::identity(), 0, Animation::Rgba{}, -1, 1);
    ASSERT_EQ(dest.calls.size(), 1u);
    EXPECT_EQ(dest.calls[0].mode, 1);
    dest.calls.clear();
    a.render_t(g, vanto::math::Matrix4::identity(), 0, Animation::Rgba{}, 2, -1);
    EXPECT_EQ(dest.calls[0].mode, 2);

    // Wholly left of the destination: discarded.
    dest.calls.clear();
    // The quads reach from x 0 to 14; moved by -200 they end at -186, far outside the 64 pixel
    // wide destination.
    a.render_t(g, vanto::math::Matrix4::translation({-200, 0, 0}), 0, Animation::Rgba{}, -1, -1);
    EXPECT_TRUE(dest.calls.empty());
}

TEST_F(A3dRender, VisibilityAndTriangleLimit)
{
    Animation a;
    auto tex = solid_image(4, 4, 0xFFFFFFFF);
    Mesh& m = add_quad(a, 0, 0, 4, 4, tex);
    m.visibility = std::make_shared<vanto::g::VisibilityController>();
    m.visibility->track = vanto::PtrRefsHandle<vanto::g::VisibilityTrack>(new vanto::g::VisibilityTrack);
    // Value first, then time: visibility falls from 0.5 at 0 s to 0 at 1 s.
    m.visibility->track->add_key({0.5f, 0});
    m.visibility->track->add_key({0, 1});
    m.visibility->range_end = 1;
    // The controller holds its last value after range_end. A repeating one would take 2 s back to
    // the start, where the value is 0.5, and the mesh would show again.
    m.visibility->loop_mode = 0;
    TriangleLog dest(64, 64);
    Kivo::Graphics g(&dest);
    a.render_t(g, vanto::math::Matrix4::identity(), 0, Animation::Rgba{}, -1, -1);
    ASSERT_EQ(dest.calls.size(), 1u);
    // Visibility scales the alpha and the fraction is cut off: 255 * 0.5 = 127.5 becomes 127.
    EXPECT_EQ(dest.calls[0].colour.alpha, 127);
    // A hidden mesh adds nothing to the box and cannot be hit, although its geometry is unchanged.
    EXPECT_EQ(a.dimensions(2), vanto::math::FloatRect(0, 0, 0, 0));  // hidden from 1 s on
    EXPECT_EQ(a.get_pixel({1, 1}, 2, true, 1), 0u);

    Animation big;
    Mesh& huge = add_quad(big, 0, 0, 4, 4, tex);
    // 5001 triangles, all built on the valid index 0, so it is their number that keeps the mesh
    // from being drawn. Such a mesh is left out whole, not cut down to the limit.
    huge.static_geometry.indices.assign(5001 * 3, 0);
    TriangleLog dest2(64, 64);
    Kivo::Graphics g2(&dest2);
    big.render_t(g2, vanto::math::Matrix4::identity(), 0, Animation::Rgba{}, -1, -1);
    EXPECT_TRUE(dest2.calls.empty());
}

TEST_F(A3dRender, HitTestAndBox)
{
    Animation a;
    add_quad(a, 2, 3, 6, 4, solid_image(4, 4, 0xFF2040FF));
    const vanto::math::FloatRect box = a.dimensions(0);
    // The box includes the half pixel shift of the drawing: 2 - 0.5 = 1.5 on the left, 3 - 0.5 =
    // 2.5 at the top and 2 + 6 - 0.5 = 7.5 on the right.
    EXPECT_FLOAT_EQ(box.min.x, 1.5f);
    EXPECT_FLOAT_EQ(box.min.y, 2.5f);
    EXPECT_FLOAT_EQ(box.max.x, 7.5f);
    EXPECT_TRUE(Near(a.get_pixel({4, 4}, 0, true, 1), 0xFF2040FFu));
    // Passing false asks for the device's hit test. This fixture sets up no device, and the answer
    // still has to be the texture's colour.
    EXPECT_TRUE(Near(a.get_pixel({4, 4}, 0, false, 1), 0xFF2040FFu));
    EXPECT_EQ(a.get_pixel({0, 0}, 0, true, 1), 0u);
    // The hit test's target is kept outside the animation, so destroying the animation does not
    // give it back.
    release_hit_test_target();
}

TEST_F(A3dRender, CameraDropsMeshesBehindIt)
{
    Animation a;
    auto tex = solid_image(4, 4, 0xFFFFFFFF);
    Mesh& front = add_quad(a, -1, -1, 2, 2, tex);
    front.transform.default_position = {0, -10, 0};  // the camera looks along -y
    Mesh& behind = add_quad(a, -1, -1, 2, 2, tex);
    behind.transform.default_position = {0, 10, 0};
    auto camera = std::make_shared<Camera>();
    camera->transform.default_rotation = {0, 0, 0, 1};
    a.cameras["cam"] = camera;
    a.camera_track = std::make_shared<vanto::g::StepTextTrack>();
    // The track holds a camera name, not a pointer; the name is looked up in a.cameras when the
    // chunks are built.
    a.camera_track->add_key({"cam", 0});
    a.get_render_chunks(0);
    ASSERT_EQ(a.render_chunks.size(), 1u);
    // Comparing addresses tells which of the two equal quads survived. It also shows that a chunk
    // points at its mesh's material without copying it, so a chunk must not be used after its mesh
    // is gone.
    EXPECT_EQ(a.render_chunks[0]->material, &front.material);

    // A camera name with no camera: drawn without camera.
    Animation b;
    add_quad(b, 0, 0, 2, 2, tex);
    b.camera_track = std::make_shared<vanto::g::StepTextTrack>();
    // An unknown name leaves current_camera null and the mesh is kept, so a bad camera key does
    // not make the animation vanish.
    b.camera_track->add_key({"missing", 0});
    b.get_render_chunks(0);
    EXPECT_EQ(b.current_camera, nullptr);
    EXPECT_EQ(b.render_chunks.size(), 1u);
}

TEST_F(A3dRender, MorphShowsTheFramesAroundItsTime)
{
    Animation a;
    Mesh& m = a.meshes.emplace_back();
    m.material.diffuse_color = Kivo::Color(255, 255, 255, 255);
    m.material.map1.current_texture = solid_image(4, 4, 0xFFFFFFFF);
    auto frame = [](float size) {
        return std::vector<MeshVertex>{{{0, 0, 0}, {0, 0}, 0xFF000000}, {{size, 0, 0}, {1, 0}, 0xFF000000},
                                       {{0, -size, 0}, {0, 1}, 0xFF0000FF}};
    };
    m.morph.frames = {frame(2), frame(6)};
    m.morph.indices = {0, 1, 2};
    // Value first, then time: frame 0 belongs to time 1 and frame 1 to time 2. Before the first
    // key and after the last the nearest frame holds. At 1.5 the two are mixed evenly, so the
    // width is (2 + 6) / 2 = 4.
    m.morph.frame_keys.add_key({0, 1});
    m.morph.frame_keys.add_key({1, 2});
    for (auto [t, x] : {std::pair{0.0f, 2.0f}, {1.5f, 4.0f}, {5.0f, 6.0f}}) {
        m.morph.set_morph_time(t);
        // Chunks and evaluation are skipped for a time already handled. -1 is none of the times
        // used here, so each round really builds.
        a.chunks_time = -1;
        a.last_time = -1;
        a.get_render_chunks(t);
        ASSERT_EQ(a.render_chunks.size(), 1u);
        EXPECT_FLOAT_EQ(a.render_chunks[0]->vertices[1].x, x - 0.5f) << t;
    }
}

TEST_F(A3dRender, ChunkVerticesFollowTheIndicesAsTheChunkIsRebuilt)
{
    Animation a;
    Mesh& m = add_quad(a, 10, 20, 4, 4, solid_image(4, 4, 0xFFFFFFFF));
    const std::vector<MeshVertex> source = m.static_geometry.vertices;
    // Shared vertices, an index past the vertices (an empty vertex), fewer
    // indices than vertices; each rebuild reuses the last chunk.
    const std::vector<std::vector<std::uint16_t>> cases = {{0, 1, 2, 1, 3, 2}, {3, 3, 0, 7}, {2}, {1, 0, 3, 2, 0, 1}};
    for (const auto& indices : cases) {
        m.static_geometry.indices = indices;
        // The time stays 1 throughout, so without this the chunk of the first round would be kept
        // and the new indices ignored.
        a.chunks_time = -1;
        a.get_render_chunks(1);
        ASSERT_EQ(a.render_chunks.size(), 1u);
        const auto& got = a.render_chunks[0]->vertices;
        ASSERT_EQ(got.size(), indices.size());
        for (std::size_t k = 0; k < indices.size(); ++k) {
            const MeshVertex want = indices[k] < source.size() ? source[indices[k]] : MeshVertex{};
            // x loses half a pixel; y is negated first. Index 0 is stored as (10, -20) and comes
            // out as (9.5, 19.5), while index 7 takes the empty vertex and gives (-0.5, -0.5).
            EXPECT_FLOAT_EQ(got[k].x, want.position.x - 0.5f) << k;
            EXPECT_FLOAT_EQ(got[k].y, -want.position.y - 0.5f) << k;
            EXPECT_FLOAT_EQ(got[k].u, want.uv.x) << k;
            EXPECT_EQ(got[k].color, want.color) << k;
        }
    }
}

} // namespace

namespace {

TEST_F(A3dRender, SecondStageCoordinatesComeFromTheSecondMapOrAreZero)
{
    // A mesh whose second map names a texture takes its second coordinates
    // through that map's matrix; a mesh without one has them at 0, also
    // right after a mesh that had them.
    Animation with_mask;
    Mesh& masked = add_quad(with_mask, 0, 0, 4, 4, solid_image(4, 4, 0xFFFFFFFF));
    // Only the name is set and no image is loaded: the name alone switches the second coordinates
    // on.
    masked.material.map2.texture_name = "mask.png";
    masked.material.map2.texture_matrix = vanto::math::Matrix4::identity();
    masked.material.map2.texture_matrix.at(3, 0) = 0.25f; // u + 0.25
    with_mask.get_render_chunks(1);
    ASSERT_EQ(with_mask.render_chunks.size(), 1u);
    const auto& masked_vertices = with_mask.render_chunks[0]->vertices;
    ASSERT_EQ(masked_vertices.size(), 6u);
    // Vertex 1 is the top right corner, so u is 1 + 0.25 and v stays 0. Vertex 2 is the bottom
    // left one with v 1.
    EXPECT_FLOAT_EQ(masked_vertices[1].u2, 1.25f);
    EXPECT_FLOAT_EQ(masked_vertices[1].v2, 0.0f);
    EXPECT_FLOAT_EQ(masked_vertices[2].v2, 1.0f);

    Animation plain;
    add_quad(plain, 0, 0, 4, 4, solid_image(4, 4, 0xFFFFFFFF));
    plain.get_render_chunks(1);
    ASSERT_EQ(plain.render_chunks.size(), 1u);
    for (const Kivo::TriVertex& v : plain.render_chunks[0]->vertices) {
        EXPECT_EQ(v.u2, 0.0f);
        EXPECT_EQ(v.v2, 0.0f);
    }
}

} // namespace
