/*
 * Holds the scene that loading fills, controllers change over time and drawing reads. An Animation
 * owns its meshes, tracks, cameras and cues, and its set_time passes the time on to the
 * controllers attached to them, whose results stay in plain fields of the material, morph and
 * camera. Maps and cues also stand for counts held elsewhere, in the texture cache and the sound
 * system, which is why copying is restricted.
 */
#pragma once

// The in-memory form of an a3d animation: meshes with placement, material,
// texture maps and static or morphing geometry; named tracks; cameras; cues.

#include "quobel/animation/Controllers.h"
#include "quobel/animation/TextureAnimation.h"
#include "quobel/animation/TextureCache.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/TriVertex.h"
#include "vanto/math/Matrix4.h"
#include "vanto/math/Rect.h"
#include "vanto/math/Vector2.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Graphics;
}

namespace vanto::quobel::a3d {

// The vertex the triangle draws take: screen or model position, 1/w, two
// texture-coordinate pairs and a packed colour.
using TexVertex = Kivo::TriVertex;

struct MeshVertex {
    math::Vector3<float> position;
    math::Vector2<float> uv;
    std::uint32_t color = 0;
};

struct StaticMesh {
    std::vector<MeshVertex> vertices;
    // Each entry is a position in vertices; 16 bits reach no further than vertex 65535.
    std::vector<std::uint16_t> indices;
    math::Vector3<float> centre;
};

// Geometry given as whole vertex lists, one for each frame, of which blend() picks up to two to
// mix. One index list serves all frames, so an index has to mean the same vertex in each of them.
class MeshMorph : public g::ControlledObj {
public:
    void set_morph_time(float t) { morph_time = t; }

    // The two frames around the current morph time and the blend fraction
    // (second frame null: the first alone; first null: no frame).
    struct Blend {
        // Both point into frames, so a Blend must not be kept past a change to that list.
        const std::vector<MeshVertex>* first = nullptr;
        const std::vector<MeshVertex>* second = nullptr;
        // The weight of the second frame: 0 gives the first alone, 1 the second alone.
        float f = 0;
        // Kept beside the pointers because centre() looks up the same frames in frame_centres; -1
        // means none.
        int first_index = -1, second_index = -1;
    };
    Blend blend() const;
    // The vertex at the index for the current morph time (frames blended),
    // and the matching centre.
    MeshVertex vertex_at(std::size_t index) const { return vertex_at(blend(), index); }
    // For loops over many vertices: one blend() passed to each call spares a key search for every
    // vertex.
    static MeshVertex vertex_at(const Blend& b, std::size_t index);
    math::Vector3<float> centre() const;

    std::vector<std::vector<MeshVertex>> frames;
    // Keyed by morph time, not animation time. Each value is an index into frames, and one out of
    // range counts as no frame.
    g::IntTrack frame_keys;
    std::vector<std::uint16_t> indices;
    // Runs parallel to frames: entry n is the centre of frame n.
    std::vector<math::Vector3<float>> frame_centres;
    float morph_time = 0;
};

// Works with either one texture or a sequence: as soon as texture_list has an entry, it replaces
// texture_name for loading and releasing, and the map no longer answers to a name.
class Map : public g::ControlledObj {
public:
    Map() : texture_matrix(math::Matrix4::identity()) {}
    // Shares the textures; the copy holds no cache counts.
    Map(const Map& other);
    // Assigning over a loaded map would overwrite the names its destructor needs for the release.
    Map& operator=(const Map&) = delete;
    ~Map() override;

    void set_texture_name(const std::string& name) { texture_name = name; }
    void add_texture_name(const std::string& name) { texture_list.push_back(name); }
    void clear_texture_names() { texture_list.clear(); }
    void set_texture_name_at(std::size_t index, const std::string& name);
    // A frame outside the texture list keeps the current texture.
    void set_frame(int index);
    void set_texture_matrix(const math::Matrix4& m) { texture_matrix = m; }
    ImageRef get_texture(const std::string& name) const;
    bool set_texture(const std::string& name, const ImageRef& image);
    // Takes effect once; later calls return without loading, even with another source or folder.
    void load_textures(TextureImageSource* source, const std::string& folder, int mode);
    bool has_texture_names() const { return !texture_name.empty() || !texture_list.empty(); }

    std::string texture_name;
    std::vector<std::string> texture_list;
    // Parallel to texture_list after loading, so set_frame() can use one index for both.
    std::vector<ImageRef> textures;
    // Set by loading, set_frame() or set_texture(). While it is empty in a material's first map,
    // set_time() leaves the mesh's transform and morph alone.
    ImageRef current_texture;
    // Remembered from loading because cache entries are released by name and folder together.
    std::string folder;
    int frame = 0;
    math::Matrix4 texture_matrix;

private:
    bool matches(const std::string& name) const;
    // True once this map itself holds cache counts. Copies start with false, so each count is
    // given back only once.
    bool loaded_ = false;
};

class Material : public g::ControlledObj {
public:
    Material() = default;
    // Goes through the copy constructor of Map, so a copied material shares the images but holds
    // no counts.
    Material(const Material&) = default;
    Material& operator=(const Material&) = delete;

    void update(float now) override;
    void set_alpha(float a) { alpha = a; }
    void set_diffuse_color(g::RgbaF c);
    void set_blend_mode(int mode) { blend_mode = mode; }
    void set_cull_none(bool on) { cull_none = on; }
    // Looking up and replacing by name reach map1 alone; map2 is loaded and updated but not
    // searched.
    ImageRef get_texture(const std::string& name) const { return map1.get_texture(name); }
    bool set_texture(const std::string& name, const ImageRef& image) { return map1.set_texture(name, image); }
    void load_textures(TextureImageSource* source, const std::string& folder, int mode);

    float alpha = 1;
    Kivo::Color diffuse_color{0, 0, 0, 255};
    bool cull_none = false;
    int blend_mode = 0;
    Map map1;
    Map map2;
};

// The three matrices are results: they start as identity and become valid with the first update().
// Reading a camera changes only its inputs, so an update has to follow.
class Camera : public g::ControlledObj {
public:
    Camera();
    void write(io::OStream& s) const override;
    void read(io::IStream& s) override;
    void update(float now) override;
    // Keeps the second value at 0.67 of the first: 1.5 gives 1.005. Writing fov directly leaves
    // fov2 behind, and both are stored by write().
    void set_fov(float f)
    {
        fov = f;
        fov2 = f * 0.67f;
    }
    const math::Matrix4& view_matrix() const { return view; }
    const math::Matrix4& projection_matrix() const { return projection; }

    g::TransformationController transform;
    math::Matrix4 full_matrix;
    math::Matrix4 view;
    math::Matrix4 projection;
    // The height must not be zero, since update() divides the width by it.
    math::FloatRect viewport{0, 0, 1024, 768};
    float fov = 1;
    float fov2 = 0.67f;
    float near_plane = 1;
    float far_plane = 10000;
};

math::Matrix4 viewport_matrix(float x, float y, float w, float h, float zmin, float zmax);

struct Mesh {
    g::TransformationController transform;
    g::DiscreteTransformationController pre_transform;
    Material material;
    StaticMesh static_geometry;
    MeshMorph morph;
    // While false, pre_transform is neither updated nor visited nor multiplied into
    // world_matrix().
    bool has_pre_transform = false;
    // Null for a mesh without visibility control, which set_time() then treats as visible.
    std::shared_ptr<g::VisibilityController> visibility;
    int depth_bias = 0;
    std::string name;

    math::Matrix4 world_matrix() const;
};

class Animation {
public:
    struct SoundInfo {
        std::string name;
        // One id for each variant that loaded. The animation's destructor releases them, so no
        // other owner may do so.
        std::vector<int> sound_ids;
        bool fade = false;
        bool loop = false;
        float start_time = 0;
        float stop_time = 0;
    };
    struct RenderChunk {
        std::vector<Kivo::TriVertex> vertices;
        // Not owned: the material has to outlive the chunk.
        const Material* material = nullptr;
        float depth = -1000000;
        float alpha = 1;
    };
    struct RenderChunkUT {
        std::vector<Kivo::TriVertex> vertices;
        const Material* material = nullptr;
        math::Matrix4 world;
        // Borrowed like the material, whereas world is the chunk's own copy.
        const math::Matrix4* texture_matrix0 = nullptr;
        const math::Matrix4* texture_matrix1 = nullptr;
        float depth = -1000000;
        float alpha = 1;
    };
    // Four ints red, green, blue, alpha from 0 to 255.
    struct Rgba {
        int r = 255, g = 255, b = 255, a = 255;
    };

    Animation() = default;
    // The destructor releases the sound ids of the cues, so a copy would release them a second
    // time.
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;
    ~Animation();

    void set_time(float t);
    float play_time() const;
    bool is_looping() const;
    ImageRef get_texture(const std::string& name) const;
    bool set_texture(const std::string& name, const ImageRef& image);
    // An unknown track gives the identity here and (0, 0) from track_position(). A track at rest
    // on the origin can give the same, so ask has_track() to tell them apart.
    math::Matrix4 get_transformation(const std::string& track, float t);
    math::Vector2<float> track_position(const std::string& track, float t);
    bool has_track(const std::string& track) const { return tracks.count(track) != 0; }
    void load_textures(TextureImageSource* source, const std::string& folder, int mode);
    bool looped() const { return looped_; }
    void set_looped(bool on) { looped_ = on; }

    // Drawing (software path; the untransformed path hands over to it
    // without a 3D display).
    void render(Kivo::Graphics& g, const math::Matrix4& placement, float t, const Rgba& colour, int draw_mode,
                int filter);
    void render_t(Kivo::Graphics& g, const math::Matrix4& placement, float t, const Rgba& colour, int draw_mode,
                  int filter);
    void render_ut(Kivo::Graphics& g, const math::Matrix4& placement, float t, const Rgba& colour, int draw_mode,
                   int filter);
    void render_at(Kivo::Graphics& g, float x, float y, float t, float scale, const Rgba& colour, int draw_mode);
    void render_mirrored_at(Kivo::Graphics& g, float x, float y, float t, float scale, const Rgba& colour);
    const std::vector<std::shared_ptr<RenderChunk>>& get_render_chunks(float t);
    const std::vector<std::shared_ptr<RenderChunkUT>>& get_render_chunks_ut(float t);
    math::FloatRect dimensions(float t);
    std::uint32_t get_pixel(const math::Vector2<float>& p, float t, bool software, float scale);
    // How many times the vertices were transformed (for callers that check sharing).
    int chunk_builds() const { return chunk_builds_; }

    // Not owned: it points to a camera held in cameras, which has to stay there while it is
    // current.
    Camera* current_camera = nullptr;
    std::map<std::string, std::shared_ptr<Camera>> cameras;
    std::shared_ptr<g::StepTextTrack> camera_track;
    std::string current_camera_name;
    // Appending to a deque leaves its elements where they are, so a pointer to a mesh or its
    // material survives further additions.
    std::deque<Mesh> meshes;
    std::map<std::string, g::TransformationController> tracks;
    float chunks_time = -1;
    float chunks_ut_time = -1;
    // Starts at -1 for no time set yet, so set_time(-1) on a fresh animation returns at once.
    float last_time = -1;
    std::vector<std::shared_ptr<RenderChunk>> render_chunks;
    std::vector<std::shared_ptr<RenderChunkUT>> render_chunks_ut;
    bool ut = false;
    std::vector<std::shared_ptr<SoundInfo>> sounds;

private:
    // Defined in the source file, so it can only be used there.
    template <class F>
    void visit_controllers(F&& f) const;
    math::Matrix4 track_matrix(const std::string& track, float t, bool& found);

    // Set from outside; is_looping() goes by the controllers and does not read it.
    bool looped_ = false;
    int chunk_builds_ = 0;
};

using AnimationRef = std::shared_ptr<Animation>;

void release_hit_test_target();

} // namespace vanto::quobel::a3d
