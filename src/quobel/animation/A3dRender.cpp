/*
 * Draws an animation's meshes at a given time and finds its colour at a point. On one path
 * get_render_chunks moves the vertices to 2D positions on the CPU and render_t joins neighbouring
 * chunks into batches; on the other get_render_chunks_ut leaves the vertices in mesh space and
 * render_ut hands the matrices to Graphics. render chooses by ut, and render_ut falls back to
 * render_t when the display is not 3D. dimensions and get_pixel build on the CPU chunks. Both
 * chunk lists are members cached by time and point into the meshes' materials, so the meshes must
 * stay in place while chunks are in use.
 */
#include "quobel/animation/A3dModel.h"

#include "framework/display/AppImageServices.h"
#include "framework/display/D3DImage.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <array>
#include <memory>

namespace vanto::quobel::a3d {

namespace {

// Also the largest chunk render_t draws, since one chunk is not split over two batches.
constexpr int max_batch_triangles = 5000;
// Tested before a chunk is added, so a batch may grow well past it: 900 triangles take 3000 more
// to make 3900, and the next chunk then forces a flush.
constexpr int batch_flush_triangles = 1000;

std::array<Kivo::TriVertex, max_batch_triangles * 3>& batch_buffer()
{
    // Made on first use and kept for the life of the process. The one buffer serves all
    // animations, so two render_t calls must not overlap.
    static auto* buffer = new std::array<Kivo::TriVertex, max_batch_triangles * 3>();
    return *buffer;
}

// The hit-test target and the 3D device it was made on (none: a memory
// image drawn by the software rasteriser).
struct HitTestTarget {
    std::unique_ptr<Kivo::MemoryImage> image;
    Kivo::D3DInterface* device = nullptr;
};

HitTestTarget& hit_test_target()
{
    // Shared by all animations; get_pixel fills it when needed and release_hit_test_target empties
    // it.
    static HitTestTarget target;
    return target;
}

// (x, y, z, 1) x M with the sums of Vector4::transform (double precision,
// in the same order), the matrix widened once.
struct PointTransform {
    double m[16];
    explicit PointTransform(const math::Matrix4& matrix)
    {
        for (int i = 0; i < 16; ++i)
            m[i] = matrix.m[i];
    }
    void apply(const math::Vector3<float>& p, float out[4]) const
    {
        const double x = p.x, y = p.y, z = p.z;
        // Points are row vectors, so elements 12 to 14 hold the translation, and out[3] is the w
        // that the perspective divide needs. The sum is rounded to float once, at the end.
        for (int j = 0; j < 4; ++j)
            out[j] = static_cast<float>(x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j]);
    }
};

// (u, v, 1, 1) x the texture matrix; an identity gives them back exactly.
void texture_coordinates(const math::Vector2<float>& uv, const math::Matrix4& m, bool identity, float& u, float& v)
{
    if (identity) {
        u = uv.x;
        v = uv.y;
        return;
    }
    math::Vector4 t;
    // With z and w both 1, the third and the fourth row of the matrix both shift the coordinates.
    // There is no divide by w afterwards.
    t.set(uv.x, uv.y, 1, 1);
    t.transform(m);
    u = t.x;
    v = t.y;
}

bool is_power_of_two(int n)
{
    // A power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4. Zero
    // would pass that test, hence n > 0.
    return n > 0 && (n & (n - 1)) == 0;
}

Kivo::GraphicsMatrix graphics_matrix(const math::Matrix4& m)
{
    Kivo::GraphicsMatrix r;
    std::copy(std::begin(m.m), std::end(m.m), r.begin());
    return r;
}

bool display_is_3d()
{
    const Kivo::AppImageServices* app = Kivo::GetAppImageServices();
    return app != nullptr && app->Is3DAccelerated();
}

bool drawable(const Mesh& mesh)
{
    // A mesh without a current texture or with no alpha gives no chunk. Visibility is tested for
    // exactly 0 here; chunk_state later rejects a product that is not above zero.
    if (!mesh.material.map1.current_texture || mesh.material.alpha <= 0)
        return false;
    return !(mesh.visibility && mesh.visibility->visibility == 0);
}

float chunk_alpha(const Mesh& mesh)
{
    // The two factors multiply: alpha 0.5 at visibility 0.5 gives 0.25.
    return mesh.visibility ? mesh.material.alpha * mesh.visibility->visibility : mesh.material.alpha;
}

// The vertices a mesh's indices pick from: its static vertices, or the
// morph's frames blended at the current time; an index past them reads an
// empty vertex.
struct SourceVertices {
    // These pointers borrow from the mesh, so this object must not outlive it or a change of its
    // geometry.
    const std::vector<std::uint16_t>* indices = nullptr;
    const std::vector<MeshVertex>* vertices = nullptr;
    MeshMorph::Blend blend;
    std::size_t count = 0;

    explicit SourceVertices(const Mesh& mesh)
    {
        // Static geometry wins whenever it has indices; the morph is blended only without it.
        if (!mesh.static_geometry.indices.empty()) {
            indices = &mesh.static_geometry.indices;
            vertices = &mesh.static_geometry.vertices;
            count = vertices->size();
        } else {
            indices = &mesh.morph.indices;
            blend = mesh.morph.blend();
            // A blend without a first frame counts as no vertices, so each index then falls to the
            // empty vertex.
            count = blend.first != nullptr ? blend.first->size() : 0;
        }
    }
    // There is no range check here: callers compare i with count first.
    MeshVertex at(std::size_t i) const { return vertices != nullptr ? (*vertices)[i] : MeshMorph::vertex_at(blend, i); }
};

struct MadeVertex {
    Kivo::TriVertex vertex;
    float depth = 0;
};

// Scratch room for the vertices of one mesh, kept between frames.
std::vector<MadeVertex>& made_vertices()
{
    // One list per thread. Old contents stay in it, so whoever fills an entry must write all the
    // fields that are read later.
    thread_local std::vector<MadeVertex> made;
    return made;
}

// Every indexed source vertex of a mesh's geometry, in index order.
template <class F>
void for_each_source_vertex(const Mesh& mesh, F&& f)
{
    const SourceVertices source(mesh);
    // A bad index still yields a vertex rather than being skipped, which keeps the following
    // triples lined up as triangles.
    for (std::uint16_t i : *source.indices)
        f(i < source.count ? source.at(i) : MeshVertex{});
}

// The drawing state a chunk asks for.
struct DrawState {
    Kivo::Color colour{-1, -1, -1, -1};
    int draw_mode = -1;
    bool cull_none = false;
    Kivo::Image* texture = nullptr;
    Kivo::Image* mask = nullptr;
    bool operator==(const DrawState& o) const
    {
        // Images are compared by address, so two equal pictures in different objects still split a
        // batch.
        return colour == o.colour && draw_mode == o.draw_mode && cull_none == o.cull_none && texture == o.texture &&
               mask == o.mask;
    }
};

// Alpha, colour, textures and mode of a chunk; false when it is not drawn.
bool chunk_state(const Material& material, float alpha_of_chunk, const Animation::Rgba& colour, int draw_mode,
                 DrawState& state)
{
    // The fraction is cut off: with colour.a at 255, an alpha of 0.5 gives 127, and 0.003 gives
    // 0.765, which becomes 0 and drops the chunk.
    const int alpha = static_cast<int>(colour.a * (alpha_of_chunk * 255) / 255);
    if (alpha <= 0 || !material.map1.current_texture)
        return false;
    // Both colours run to 255, so dividing by it keeps the product in range: 128 with 128 gives
    // 64.
    state.colour = Kivo::Color(material.diffuse_color.red * colour.r / 255, material.diffuse_color.green * colour.g / 255,
                               material.diffuse_color.blue * colour.b / 255, alpha);
    // Borrowed pointers: the material must keep its textures until the batch using this state has
    // been drawn.
    state.texture = material.map1.current_texture.get();
    state.mask = material.map2.current_texture.get();
    // A draw_mode of -1 means the material's own blend mode.
    state.draw_mode = draw_mode == -1 ? material.blend_mode : draw_mode;
    state.cull_none = material.cull_none;
    return true;
}

} // namespace

void release_hit_test_target()
{
    // The next get_pixel that needs the target finds no image and makes a new one.
    hit_test_target().image.reset();
    hit_test_target().device = nullptr;
}

const std::vector<std::shared_ptr<Animation::RenderChunk>>& Animation::get_render_chunks(float t)
{
    // The time is the sole key and is compared exactly. While t stays the same, the stored list
    // comes back without looking at the camera or the meshes.
    if (t == chunks_time)
        return render_chunks;
    ScopeProfiler scope("a3d::Animation::get_render_chunks");
    chunks_time = t;
    ++chunk_builds_;
    // Must come before the loop, which reads the meshes' materials, visibility and matrices as
    // they stand.
    set_time(t);
    // The chunks of the last time give their storage to the new ones.
    std::vector<std::shared_ptr<RenderChunk>> spare;
    spare.swap(render_chunks);
    for (const Mesh& mesh : meshes) {
        if (!drawable(mesh))
            continue;
        std::shared_ptr<RenderChunk> chunk;
        while (!spare.empty() && !chunk) {
            // A count of 1 means that spare holds the last reference. A chunk someone else still
            // holds is let go unchanged rather than overwritten under its user.
            if (spare.back().use_count() == 1) {
                chunk = std::move(spare.back());
                // Depth is gathered as a maximum below, so a value left from the last time would
                // win over smaller new ones.
                chunk->depth = -1000000;
            }
            spare.pop_back();
        }
        if (!chunk)
            chunk = std::make_shared<RenderChunk>();
        chunk->material = &mesh.material;
        chunk->alpha = chunk_alpha(mesh);
        const math::Matrix4 w = mesh.world_matrix();
        math::Matrix4 m;
        // Row vectors pass through the product from left to right: world, view, axis flip,
        // projection, viewport. Without a camera y and z merely change sign, so a world point (10,
        // 20, 5) becomes (10, -20, -5).
        if (current_camera != nullptr) {
            const Camera& c = *current_camera;
            m = w * c.view_matrix() * math::Matrix4::scaling(-1, 1, -1) * c.projection_matrix() *
                viewport_matrix(c.viewport.min.x, c.viewport.min.y, c.viewport.width(), c.viewport.height(), 0, 1);
        } else {
            m = w * math::Matrix4::scaling(1, -1, -1);
        }
        const bool has_mask = mesh.material.map2.has_texture_names();
        const math::Matrix4& tm0 = mesh.material.map1.texture_matrix;
        const math::Matrix4& tm1 = mesh.material.map2.texture_matrix;
        const bool camera = current_camera != nullptr;
        const math::Matrix4 identity = math::Matrix4::identity();
        const bool plain0 = tm0 == identity, plain1 = tm1 == identity;
        chunk->vertices.reserve(mesh.static_geometry.indices.empty() ? mesh.morph.indices.size()
                                                                     : mesh.static_geometry.indices.size());
        ScopeProfiler build(mesh.static_geometry.indices.empty() ? "a3d::Animation::render.create_morph_mesh_chunks"
                                                                  : "a3d::Animation::render.create_static_mesh_chunks");
        const PointTransform transform(m);
        // One source vertex made into a drawing vertex; gives its depth key.
        auto make_vertex = [&](const MeshVertex& v, Kivo::TriVertex& out) {
            float q[4];
            transform.apply(v.position, q);
            // The perspective divide. Vertices in view have a negative q[3] here: q[0] = -200 with
            // q[3] = -2 gives s = -0.5 and x = 100 - 0.5 = 99.5, with rhw 0.5 and depth key 2.
            const float s = camera ? 1 / q[3] : 1;
            out.x = q[0] * s - 0.5f;
            out.y = q[1] * s - 0.5f;
            out.z = q[2] * s;
            out.rhw = camera ? -s : 1;
            texture_coordinates(v.uv, tm0, plain0, out.u, out.v);
            // Without a second map the second stage reads nothing: its
            // coordinates are 0 (the scratch vertices keep older ones).
            if (has_mask) {
                texture_coordinates(v.uv, tm1, plain1, out.u2, out.v2);
            } else {
                out.u2 = 0;
                out.v2 = 0;
            }
            out.color = v.color;
            return camera ? -q[3] : -out.z;
        };
        const SourceVertices source(mesh);
        // Takes whichever way transforms fewer vertices: 100 vertices under 300 indices are made
        // 100 times, while 1000 vertices under 30 indices go to the other branch and are made 30
        // times.
        if (source.count <= source.indices->size()) {
            // Indices share their vertices: each is made once, then gathered.
            auto& made = made_vertices();
            // The extra last slot is for the empty vertex that out-of-range indices share.
            made.resize(source.count + 1);
            for (std::size_t i = 0; i < source.count; ++i)
                made[i].depth = make_vertex(source.at(i), made[i].vertex);
            bool fallback_made = false;
            chunk->vertices.resize(source.indices->size());  // a reused chunk mostly has the size already
            Kivo::TriVertex* out = chunk->vertices.data();
            float depth = chunk->depth;  // kept in a register, not in the chunk
            for (std::uint16_t i : *source.indices) {
                // The address is taken before the fallback may be filled in, which is fine because
                // the slot does not move; it is read after that.
                const MadeVertex* v = &made[i < source.count ? i : source.count];
                if (i >= source.count && !fallback_made) {
                    made[source.count].depth = make_vertex(MeshVertex{}, made[source.count].vertex);
                    fallback_made = true;
                }
                *out++ = v->vertex;
                // Going by indices rather than by made vertices keeps vertices that no triangle
                // uses out of the depth, as in the other branch.
                depth = std::max(depth, v->depth);
            }
            chunk->depth = depth;
        } else {
            // A reused chunk still holds its old vertices, and push_back would add to them.
            chunk->vertices.clear();
            for_each_source_vertex(mesh, [&](const MeshVertex& v) {
                Kivo::TriVertex out;
                const float depth = make_vertex(v, out);
                chunk->vertices.push_back(out);
                chunk->depth = std::max(chunk->depth, depth);
            });
        }
        // The depth is the largest -q[3], so a negative one means that the whole mesh is behind
        // the camera. One vertex in front is enough to keep it.
        if (camera && chunk->depth < 0)
            continue;
        render_chunks.push_back(std::move(chunk));
    }
    // Larger depths come first, so nearer chunks are painted over farther ones. Chunks of equal
    // depth keep the order of the meshes, which a plain sort would not promise.
    std::stable_sort(render_chunks.begin(), render_chunks.end(),
                     [](const auto& a, const auto& b) { return a->depth > b->depth; });
    return render_chunks;
}

const std::vector<std::shared_ptr<Animation::RenderChunkUT>>& Animation::get_render_chunks_ut(float t)
{
    // This list has its own time, apart from the CPU list, so building one does not refresh the
    // other.
    if (t == chunks_ut_time)
        return render_chunks_ut;
    ScopeProfiler scope("a3d::Animation::get_render_chunks_ut");
    chunks_ut_time = t;
    set_time(t);
    render_chunks_ut.clear();
    const math::Matrix4 view = current_camera != nullptr ? current_camera->view_matrix() : math::Matrix4::identity();
    for (const Mesh& mesh : meshes) {
        if (!drawable(mesh))
            continue;
        // Made anew for each build, unlike the CPU chunks, so a chunk that a caller still holds
        // stays as it was.
        auto chunk = std::make_shared<RenderChunkUT>();
        chunk->material = &mesh.material;
        chunk->alpha = chunk_alpha(mesh);
        chunk->world = mesh.world_matrix();
        chunk->texture_matrix0 = &mesh.material.map1.texture_matrix;
        chunk->texture_matrix1 = &mesh.material.map2.texture_matrix;
        math::Vector3<float> p;
        // An unnamed mesh is not looked up, so it cannot match a track stored under an empty name.
        auto track = mesh.name.empty() ? tracks.end() : tracks.find(mesh.name);
        // One point stands for the whole mesh in the sort: the origin carried through the track's
        // pivot and transformation at t, or else the centre of the geometry carried through the
        // mesh's own matrix.
        if (track != tracks.end()) {
            g::TransformationController& c = track->second;
            p = (c.pivot * c.compose(c.local_time(t)) * view).transform_point({0, 0, 0});
        } else {
            const math::Vector3<float> centre =
                mesh.static_geometry.indices.empty() ? mesh.morph.centre() : mesh.static_geometry.centre;
            p = (mesh.transform.matrix * view).transform_point(centre);
        }
        // A positive bias makes the mesh draw earlier: z 10 with bias 5 gives 15 and goes before a
        // mesh at 12.
        chunk->depth = p.z + static_cast<float>(mesh.depth_bias);
        for_each_source_vertex(mesh, [&](const MeshVertex& v) {
            Kivo::TriVertex out;
            out.x = v.position.x;
            out.y = v.position.y;
            out.z = v.position.z;
            out.rhw = 1;
            // Both stages start from the same raw coordinates; render_ut sets a separate texture
            // matrix for each.
            out.u = out.u2 = v.uv.x;
            out.v = out.v2 = v.uv.y;
            out.color = v.color;
            chunk->vertices.push_back(out);
        });
        render_chunks_ut.push_back(std::move(chunk));
    }
    std::stable_sort(render_chunks_ut.begin(), render_chunks_ut.end(),
                     [](const auto& a, const auto& b) { return a->depth > b->depth; });
    return render_chunks_ut;
}

void Animation::render(Kivo::Graphics& g, const math::Matrix4& placement, float t, const Rgba& colour, int draw_mode,
                       int filter)
{
    ScopeProfiler scope("a3d::Animation::render");
    if (ut)
        render_ut(g, placement, t, colour, draw_mode, filter);
    else
        render_t(g, placement, t, colour, draw_mode, filter);
}

void Animation::render_t(Kivo::Graphics& g, const math::Matrix4& placement, float t, const Rgba& colour,
                         int draw_mode, int filter)
{
    ScopeProfiler scope("a3d::Animation::render_t");
    const int saved_mode = g.GetDrawMode();
    const bool saved_colorize = g.GetColorizeImages();
    const bool saved_cull = g.GetCullNone();
    g.SetColorizeImages(true);
    // Called for its effect on render_chunks, which the loop below walks.
    get_render_chunks(t);

    auto& batch = batch_buffer();
    int triangles = 0;
    DrawState previous;
    // Starts inside out so that the first included point sets all four sides.
    math::FloatRect box(1000000, 1000000, -1000000, -1000000);
    // The box is kept in destination pixels, so the translation of g is added to it but not to the
    // batched vertices.
    const float tx = g.transX, ty = g.transY;
    Kivo::Image* dest = g.destImage;
    const float dest_w = dest ? static_cast<float>(dest->GetWidth()) : 0;
    const float dest_h = dest ? static_cast<float>(dest->GetHeight()) : 0;

    auto flush = [&] {
        // A batch whose box misses the destination is dropped without a draw call, but the count
        // and the box are reset either way.
        if (triangles > 0 && box.max.x >= 0 && box.max.y >= 0 && box.min.x <= dest_w && box.min.y <= dest_h) {
            ScopeProfiler draw("a3d::Animation::render.DrawTrianglesTex");
            g.SetColor(previous.colour);
            g.SetDrawMode(previous.draw_mode);
            g.SetCullNone(previous.cull_none);
            g.SetMaskImage(previous.mask);
            g.DrawTrianglesTex(previous.texture, batch.data(), triangles);
            g.SetMaskImage(nullptr);
        }
        triangles = 0;
        box.set(1000000, 1000000, -1000000, -1000000);
    };

    for (const auto& chunk : render_chunks) {
        const int count = static_cast<int>(chunk->vertices.size() / 3);
        if (count > max_batch_triangles)
            continue;
        // The filter looks at the material's own blend mode, even when draw_mode overrides it; -1
        // lets all through.
        if (filter != -1 && chunk->material->blend_mode != filter)
            continue;
        DrawState state;
        if (!chunk_state(*chunk->material, chunk->alpha, colour, draw_mode, state))
            continue;
        if (triangles > 0) {
            // Only neighbours in depth order are joined, which keeps the painting order. A texture
            // whose sides are not both powers of two is not shared between chunks, and 800
            // triangles with 4500 more would pass 5000, so the batch is drawn first.
            const bool pow2 = previous.texture != nullptr && is_power_of_two(previous.texture->GetWidth()) &&
                              is_power_of_two(previous.texture->GetHeight());
            if (!pow2 || !(state == previous) || triangles > batch_flush_triangles ||
                triangles + count > max_batch_triangles)
                flush();
        }
        // Must follow the flush, which draws the waiting triangles with the state they were added
        // under.
        previous = state;
        ScopeProfiler copy("a3d::Animation::render.copy_triangles");
        Kivo::TriVertex* out = batch.data() + triangles * 3;
        for (const Kivo::TriVertex& v : chunk->vertices) {
            *out = v;
            // Placement acts in 2D, after any perspective, and z and rhw stay as they are. With
            // m[0] = m[5] = 2, m[12] = 100 and m[13] = 50, the vertex (10, 20) lands at (120, 90).
            const float x = v.x * placement.m[0] + v.y * placement.m[4] + placement.m[12];
            const float y = v.x * placement.m[1] + v.y * placement.m[5] + placement.m[13];
            out->x = x;
            out->y = y;
            box.include({x + tx, y + ty});
            ++out;
        }
        triangles += count;
    }
    // The last batch is still waiting when the loop ends.
    flush();
    g.SetCullNone(saved_cull);
    g.SetColorizeImages(saved_colorize);
    g.SetDrawMode(saved_mode);
    g.SetMaskImage(nullptr);
}

void Animation::render_ut(Kivo::Graphics& g, const math::Matrix4& placement, float t, const Rgba& colour,
                          int draw_mode, int filter)
{
    // Without 3D acceleration the matrices are applied on the CPU instead, through render_t's own
    // chunk list.
    if (!display_is_3d()) {
        render_t(g, placement, t, colour, draw_mode, filter);
        return;
    }
    ScopeProfiler scope("a3d::Animation::render_ut");
    const int saved_mode = g.GetDrawMode();
    const bool saved_colorize = g.GetColorizeImages();
    const bool saved_cull = g.GetCullNone();
    g.SetColorizeImages(true);
    get_render_chunks_ut(t);
    math::Matrix4 p = placement;
    math::Matrix4 v = math::Matrix4::identity();
    if (current_camera != nullptr) {
        // With a camera the placement stays in front of the view matrix, so it moves the world
        // rather than the finished picture.
        v = current_camera->view_matrix();
        g.SetProjectionMatrix(graphics_matrix(current_camera->projection_matrix()));
    } else {
        // Shifts by half a pixel before the placement, as the CPU vertices are, so the placement's
        // scale acts on the shift too.
        p = math::Matrix4::translation({-0.5f, -0.5f, 0}) * p;
        const math::Matrix4 flip = math::Matrix4::scaling(1, -1, 1);
        // Placement works with y pointing down, so p flips y before it and v flips it back after.
        // The pixel (512, 384) becomes (512, -384), straight ahead of the eye, which is the middle
        // of the 1024 x 768 view.
        v = flip * math::look_at({512, -384, -10000}, {512, -384, 0}, {0, 1, 0});
        g.SetProjectionMatrix(graphics_matrix(math::orthographic_matrix(0, 1000000, 1024, 768)));
        p = flip * p;
    }
    g.SetViewMatrix(graphics_matrix(p * v));
    for (const auto& chunk : render_chunks_ut) {
        if (!chunk)
            continue;
        if (filter != -1 && chunk->material->blend_mode != filter)
            continue;
        DrawState state;
        if (!chunk_state(*chunk->material, chunk->alpha, colour, draw_mode, state))
            continue;
        g.SetColor(state.colour);
        g.SetDrawMode(state.draw_mode);
        g.SetCullNone(state.cull_none);
        g.SetMaskImage(state.mask);
        g.SetWorldMatrix(graphics_matrix(chunk->world));
        g.SetTexture0Matrix(graphics_matrix(*chunk->texture_matrix0));
        g.SetTexture1Matrix(graphics_matrix(*chunk->texture_matrix1));
        g.DrawTrianglesTexUT(state.texture, chunk->vertices.data(), static_cast<int>(chunk->vertices.size()),
                             static_cast<int>(chunk->vertices.size() / 3));
        // Put back after each chunk, so a skipped chunk or the end of the loop leaves nothing to
        // undo but the colorize flag.
        g.SetDrawMode(saved_mode);
        g.SetMaskImage(nullptr);
        g.SetCullNone(saved_cull);
    }
    g.SetColorizeImages(saved_colorize);
}

void Animation::render_at(Kivo::Graphics& g, float x, float y, float t, float scale, const Rgba& colour,
                          int draw_mode)
{
    render(g, math::Matrix4::scaling(scale, scale, scale).translate({x, y, 0}), t, colour, draw_mode, -1);
}

void Animation::render_mirrored_at(Kivo::Graphics& g, float x, float y, float t, float scale, const Rgba& colour)
{
    // The negative x scale mirrors the picture about its own origin, not about the middle of its
    // box. It also reverses the winding of the triangles, which matters where culling is on.
    render(g, math::Matrix4::scaling(-scale, scale, scale).translate({x, y, 0}), t, colour, -1, -1);
}

math::FloatRect Animation::dimensions(float t)
{
    ScopeProfiler scope("a3d::Animation::dimensions");
    get_render_chunks(t);
    // Without this the inside-out starting box below would be returned as the size.
    if (render_chunks.empty())
        return {0, 0, 0, 0};
    math::FloatRect box(9999999, 9999999, -999999, -999999);
    // Measured before any placement or scale, with the half-pixel shift already in the vertices.
    for (const auto& chunk : render_chunks)
        for (const Kivo::TriVertex& v : chunk->vertices)
            box.include({v.x, v.y});
    return box;
}

std::uint32_t Animation::get_pixel(const math::Vector2<float>& p, float t, bool software, float scale)
{
    ScopeProfiler scope("a3d::Animation::get_pixel()");
    const math::FloatRect box = dimensions(t);
    // A cheap way out: a point outside the bounds costs no drawing.
    if (!box.valid() || !box.contains(p))
        return 0;
    if (software) {
        Kivo::MemoryImage image;
        image.Create(2, 2);
        // Clearing one pixel is enough, as no other is read. Drawing at (-p.x, -p.y) brings the
        // point to it.
        image.GetBits()[0] = 0;
        Kivo::Graphics g(&image);
        render_at(g, -p.x, -p.y, t, scale, Rgba{}, -1);
        return image.GetBits()[0];
    }
    // On a 3D display the target is a render target of the device, so the
    // probe is drawn as the screen is; it is made again when the display
    // has changed roads since.
    ScopeProfiler global("Animation::get_pixel() [global]");
    HitTestTarget& target = hit_test_target();
    Kivo::AppImageServices* app = Kivo::GetAppImageServices();
    Kivo::D3DInterface* device = app != nullptr && app->Is3DAccelerated() ? app->GetD3DInterface() : nullptr;
    // A null device stands for the software target, so a switch either way between software and 3D
    // shows up as a different device.
    if (!target.image || target.device != device) {
        target.image.reset();
        if (device != nullptr)
            target.image = std::make_unique<Kivo::RTImage>(app, device);
        else
            target.image = std::make_unique<Kivo::MemoryImage>();
        target.device = device;
        target.image->Create(2, 2);
    }
    // Draws the animation over an opaque fill, so any change of the pixel must come from the
    // animation. The pixel is read after end_draw, when the drawing is complete.
    auto probe = [&](const Kivo::Color& fill) {
        Kivo::Graphics g(target.image.get());
        g.begin_draw();
        g.SetColor(fill);
        g.FillRect(0, 0, 2, 2);
        render_at(g, -p.x, -p.y, t, scale, Rgba{}, -1);
        g.end_draw();
        // Both roads put the point's pixel at (0, 0): the vertices are
        // shifted by half a pixel onto the device's pixel centres.
        return target.image->get_pixel(0, 0);
    };
    auto with_alpha = [](Kivo::Color c) {
        // The alpha left by the opaque fill says nothing about the animation, so the brightest
        // channel takes its place: (200, 50, 0) gets alpha 200.
        c.alpha = std::max({0, c.red, c.green, c.blue});
        return static_cast<std::uint32_t>(c.ToInt());
    };
    const Kivo::Color on_black = probe(Kivo::Color(0, 0, 0, 255));
    if (on_black != Kivo::Color(0, 0, 0, 255))
        return with_alpha(on_black);
    // Dark pixels can vanish against black, so an unchanged result is tried again over white. A
    // pixel that leaves both fills as they were counts as empty.
    const Kivo::Color on_white = probe(Kivo::Color(255, 255, 255, 255));
    if (on_white == Kivo::Color(255, 255, 255, 255))
        return 0;
    return with_alpha(on_white);
}

} // namespace vanto::quobel::a3d
