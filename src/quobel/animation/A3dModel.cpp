/*
 * Brings an animation to a point in time and answers questions about it. set_time runs the
 * controllers of the meshes that can be seen, then chooses and updates the camera; morph blending
 * and texture queries read the state that leaves behind, while track queries compose a matrix for
 * the time they are given. Shared resources are counted: a map takes its textures from the cache
 * once and gives them back in its destructor, and the animation's destructor gives back the sound
 * ids of its cues.
 */
#include "quobel/animation/A3dModel.h"

#include "quobel/animation/AnimationSounds.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vanto::quobel::a3d {

namespace {

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

math::Vector3<float> lerp3(const math::Vector3<float>& a, const math::Vector3<float>& b, float f)
{
    return a * (1 - f) + b * f;
}

} // namespace

// ---- MeshMorph

MeshMorph::Blend MeshMorph::blend() const
{
    // Starts with null frames and indices of -1, which vertex_at() and centre() both take as no
    // frame.
    Blend b;
    auto [k0, k1] = frame_keys.keys_around(morph_time);
    auto frame = [this](int f) -> const std::vector<MeshVertex>* {
        return f >= 0 && static_cast<std::size_t>(f) < frames.size() ? &frames[static_cast<std::size_t>(f)] : nullptr;
    };
    if (!k0)
        return b;
    b.first_index = k0->value;
    b.first = frame(k0->value);
    // The fraction is the share of the way between the two keys: with keys at 10 and 20, a morph
    // time of 12 gives (12 - 10) / (20 - 10) = 0.2. A key that names no existing frame leaves its
    // pointer null.
    if (k1 && b.first != nullptr) {
        b.second_index = k1->value;
        b.second = frame(k1->value);
        b.f = (morph_time - k0->time) / (k1->time - k0->time);
    }
    return b;
}

// Falls back in steps: without a first frame, or past its end, a default vertex with colour 0;
// without a matching vertex in the second frame, the first one unblended.
MeshVertex MeshMorph::vertex_at(const Blend& b, std::size_t index)
{
    if (b.first == nullptr || index >= b.first->size())
        return {};
    const MeshVertex& v0 = (*b.first)[index];
    if (b.second == nullptr || index >= b.second->size())
        return v0;
    const MeshVertex& v1 = (*b.second)[index];
    const float f = b.f, g = 1 - f;
    MeshVertex v;
    v.position = {v0.position.x * g + v1.position.x * f, v0.position.y * g + v1.position.y * f,
                  v0.position.z * g + v1.position.z * f};
    v.uv = {v0.uv.x * g + v1.uv.x * f, v0.uv.y * g + v1.uv.y * f};
    if (v0.color == v1.color) {
        v.color = v0.color;
    } else {
        // Widened to signed 64 bits because the second colour may be the smaller number, and an
        // unsigned difference would wrap.
        const auto c0 = static_cast<std::int64_t>(v0.color);
        const auto d = static_cast<double>(static_cast<std::int64_t>(v1.color) - c0);
        v.color = static_cast<std::uint32_t>(c0 + static_cast<std::int64_t>(d * f));
    }
    return v;
}

// Uses the frame indices of the blend, not its pointers, since the centres sit in their own list,
// which may be shorter than the frames. A missing second centre gives the first one alone.
math::Vector3<float> MeshMorph::centre() const
{
    const Blend b = blend();
    auto at = [this](int f) -> const math::Vector3<float>* {
        return f >= 0 && static_cast<std::size_t>(f) < frame_centres.size()
                   ? &frame_centres[static_cast<std::size_t>(f)]
                   : nullptr;
    };
    const math::Vector3<float>* a = at(b.first_index);
    if (a == nullptr)
        return {};
    const math::Vector3<float>* c = at(b.second_index);
    return c == nullptr ? *a : lerp3(*a, *c, b.f);
}

// ---- Map

Map::Map(const Map& other)
    : g::ControlledObj(other), texture_name(other.texture_name), texture_list(other.texture_list),
      textures(other.textures), current_texture(other.current_texture), folder(other.folder), frame(other.frame),
      texture_matrix(other.texture_matrix)
{
}

// Returns exactly one count for each name that load_textures() asked for. The release goes by the
// names and folder held now, so they must still be the ones used for loading. A copied map never
// loaded anything itself and releases nothing.
Map::~Map()
{
    if (!loaded_)
        return;
    if (texture_list.empty())
        release_a3d_texture(texture_name, folder);
    else
        for (const std::string& name : texture_list)
            release_a3d_texture(name, folder);
}

void Map::set_texture_name_at(std::size_t index, const std::string& name)
{
    // The list does not grow: an index past its end is ignored.
    if (index < texture_list.size())
        texture_list[index] = name;
}

void Map::set_frame(int index)
{
    // Stored even when it is out of range; only the choice of texture below is guarded.
    frame = index;
    if (index >= 0 && static_cast<std::size_t>(index) < textures.size())
        current_texture = textures[static_cast<std::size_t>(index)];
}

// Ignores case and lets the caller leave out the extension: for a map named "Body.tga", both
// "body" and "BODY.TGA" match, but "body.png" does not. A map with a texture list matches no name.
bool Map::matches(const std::string& name) const
{
    if (!texture_list.empty())
        return false;
    const std::string wanted = lower(name);
    const std::string own = lower(texture_name);
    if (wanted == own)
        return true;
    const std::size_t dot = own.rfind('.');
    return dot != std::string::npos && wanted == own.substr(0, dot);
}

ImageRef Map::get_texture(const std::string& name) const
{
    return matches(name) ? current_texture : ImageRef();
}

bool Map::set_texture(const std::string& name, const ImageRef& image)
{
    if (!matches(name))
        return false;
    // texture_name stays as it is, so the same name finds this map again and the destructor still
    // releases the cache entry that was loaded.
    current_texture = image;
    return true;
}

void Map::load_textures(TextureImageSource* source, const std::string& folder_, int mode)
{
    if (loaded_)
        return;  // one set of counts per map
    folder = folder_;
    // Set whatever the lookups return, so the destructor gives back every name asked for,
    // including those that yielded an empty image.
    loaded_ = true;
    if (texture_list.empty()) {
        current_texture = get_a3d_texture(texture_name, folder, source, mode);
        return;
    }
    textures.clear();
    for (const std::string& name : texture_list)
        textures.push_back(get_a3d_texture(name, folder, source, mode));
    // front() is valid here: the list has at least one name, and each name pushed one entry, empty
    // or not.
    current_texture = textures.front();
}

// ---- Material

void Material::update(float now)
{
    g::ControlledObj::update(now);
    map1.update(now);
    map2.update(now);
}

void Material::set_diffuse_color(g::RgbaF c)
{
    // Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128.
    // Components are expected in 0 to 1, as nothing is clamped. The stored colour is opaque;
    // transparency is kept in the material's own alpha.
    diffuse_color = Kivo::Color(static_cast<int>(c.red * 255 + 0.5f), static_cast<int>(c.green * 255 + 0.5f),
                                static_cast<int>(c.blue * 255 + 0.5f), 255);
}

void Material::load_textures(TextureImageSource* source, const std::string& folder, int mode)
{
    map1.load_textures(source, folder, mode);
    map2.load_textures(source, folder, mode);
}

// ---- Camera

Camera::Camera()
    : full_matrix(math::Matrix4::identity()), view(math::Matrix4::identity()), projection(math::Matrix4::identity())
{
}

// Maps -1..1 onto the rectangle and depth 0..1 onto zmin..zmax. With x = 0 and w = 1024, -1 lands
// at -512 + 512 = 0 and 1 at 1024. The y axis keeps its direction.
math::Matrix4 viewport_matrix(float x, float y, float w, float h, float zmin, float zmax)
{
    math::Matrix4 m = math::Matrix4::identity();
    m.at(0, 0) = w / 2;
    m.at(1, 1) = h / 2;
    m.at(2, 2) = zmax - zmin;
    m.at(3, 0) = x + w / 2;
    m.at(3, 1) = y + h / 2;
    m.at(3, 2) = zmin;
    return m;
}

// The camera looks along its local negative y axis with local z as up. All three matrices are
// rebuilt here, so a change to the transform, viewport, planes or fov shows only after the next
// update.
void Camera::update(float now)
{
    g::ControlledObj::update(now);
    const math::Matrix4 m = transform.compose(now);
    const math::Vector3<float> eye = m.transform_point({0, 0, 0});
    const math::Vector3<float> target = m.transform_point({0, -1, 0});
    // transform_point() includes the translation; subtracting the eye leaves a pure direction that
    // does not depend on where the camera stands.
    const math::Vector3<float> up = m.transform_point({0, 0, 1}) - eye;
    view = math::look_at(eye, target, up);
    const float w = viewport.width(), h = viewport.height();
    projection = math::perspective_matrix(near_plane, far_plane, fov, w / h);
    full_matrix = view * projection * viewport_matrix(viewport.min.x, viewport.min.y, w, h, 0, 1);
}

// The field order has to match read(). The matrices are not stored, as update() derives them.
void Camera::write(io::OStream& s) const
{
    s << std::uint8_t(0);
    g::ControlledObj::write(s);
    transform.write(s);
    s << viewport.min.x << viewport.min.y << viewport.max.x << viewport.max.y << fov << fov2 << near_plane
      << far_plane;
}

void Camera::read(io::IStream& s)
{
    // Read to keep the stream in step; its value does not change what follows.
    std::uint8_t version = 0;
    s >> version;
    g::ControlledObj::read(s);
    transform.read(s);
    s >> viewport.min.x >> viewport.min.y >> viewport.max.x >> viewport.max.y >> fov >> fov2 >> near_plane >>
        far_plane;
}

// ---- Mesh

math::Matrix4 Mesh::world_matrix() const
{
    // Factors apply from left to right, as in the camera's view * projection * viewport, so the
    // pre-transform acts first.
    return has_pre_transform ? pre_transform.matrix * transform.matrix : transform.matrix;
}

// ---- Animation

Animation::~Animation()
{
    // The sound system may be absent by now, in which case there is nobody to return the ids to.
    if (AnimationSounds* s = animation_sounds())
        for (const auto& cue : sounds)
            for (int id : cue->sound_ids)
                s->release_sound(id);
}

void Animation::set_time(float t)
{
    // A repeated time does no work, so a controller or key changed in between takes effect only
    // once the time differs.
    if (t == last_time)
        return;
    ScopeProfiler scope("a3d::Animation::set_time");
    for (Mesh& mesh : meshes) {
        // Visibility and material are updated first because their results decide whether the rest
        // is needed. A mesh skipped here keeps the transform and morph values from the last time
        // it was updated.
        if (mesh.visibility) {
            mesh.visibility->update(t);
            if (mesh.visibility->visibility == 0)
                continue;
        }
        mesh.material.update(t);
        if (mesh.material.alpha == 0 || !mesh.material.map1.current_texture)
            continue;
        mesh.transform.update(t);
        if (mesh.has_pre_transform)
            mesh.pre_transform.update(t);
        mesh.morph.update(t);
    }
    if (camera_track && camera_track->key_count() > 0) {
        const std::string name = camera_track->value_at(t);
        if (name != current_camera_name) {
            auto it = cameras.find(name);
            current_camera = it != cameras.end() ? it->second.get() : nullptr;
            // Remembered even when no such camera exists, so the failed lookup is not repeated on
            // every call while the name stays the same.
            current_camera_name = name;
        }
    }
    if (current_camera != nullptr)
        current_camera->update(t);
    last_time = t;
}

// The single walk behind play_time() and is_looping(), so that both judge the same set of
// controllers. Empty controller references and absent visibility are skipped.
template <class F>
void Animation::visit_controllers(F&& f) const
{
    auto list = [&f](const g::ControlledObj& o) {
        for (const g::ControllerRef& c : o.controllers())
            if (c)
                f(*c);
    };
    for (const Mesh& mesh : meshes) {
        f(mesh.transform);
        if (mesh.has_pre_transform)
            f(mesh.pre_transform);
        list(mesh.material);
        list(mesh.material.map1);
        list(mesh.material.map2);
        if (mesh.visibility)
            f(*mesh.visibility);
        list(mesh.morph);
    }
    for (const auto& [name, track] : tracks)
        f(track);
    // Only the camera named by the last key takes part: with keys naming A and then B, the
    // controllers of B are visited and those of A are not.
    if (camera_track && camera_track->key_count() > 0) {
        auto it = cameras.find(camera_track->key_at(camera_track->key_count() - 1).value);
        if (it != cameras.end() && it->second) {
            f(it->second->transform);
            list(*it->second);
        }
    }
}

float Animation::play_time() const
{
    ScopeProfiler scope("Animation::play_time()");
    float earliest = FLT_MAX, latest = FLT_MIN;
    visit_controllers([&](const g::Controller& c) {
        // Equal start and end mean the controller spans no time, so it has no say in the length.
        if (c.range_start != c.range_end) {
            earliest = std::min(earliest, c.range_start);
            latest = std::max(latest, c.range_end);
        }
    });
    if (camera_track && camera_track->key_count() > 0 && camera_track->start_time != camera_track->end_time) {
        earliest = std::min(earliest, camera_track->start_time);
        latest = std::max(latest, camera_track->end_time);
    }
    if (earliest == FLT_MAX || latest == FLT_MIN)
        return 0;
    // The end on the time axis, not a duration: ranges 2 to 5 and 3 to 9 give 9, not 7.
    return latest;
}

bool Animation::is_looping() const
{
    bool looping = false;
    visit_controllers([&](const g::Controller& c) { looping = looping || c.loop_mode != 0; });
    return looping;
}

ImageRef Animation::get_texture(const std::string& name) const
{
    // The first non-empty image wins; a mesh that matches but holds no image lets the search go
    // on.
    for (const Mesh& mesh : meshes)
        if (ImageRef image = mesh.material.get_texture(name))
            return image;
    return {};
}

bool Animation::set_texture(const std::string& name, const ImageRef& image)
{
    ScopeProfiler scope("Animation::set_texture()");
    bool any = false;
    for (Mesh& mesh : meshes)
        any = mesh.material.set_texture(name, image) || any;
    return any;
}

math::Matrix4 Animation::track_matrix(const std::string& track, float t, bool& found)
{
    auto it = tracks.find(track);
    found = it != tracks.end();
    if (!found)
        return math::Matrix4::identity();
    g::TransformationController& c = it->second;
    // The pivot is on the left and so applies before the composed motion.
    return c.pivot * c.compose(c.local_time(t));
}

math::Matrix4 Animation::get_transformation(const std::string& track, float t)
{
    bool found = false;
    math::Matrix4 m = track_matrix(track, t, found);
    if (!found)
        return m;
    // Turns y over before the camera's view is applied; track_position() does the same by negating
    // p.y. The camera is the one chosen by the last set_time(), whatever t is passed here.
    m = m * math::Matrix4::scaling(1, -1, 1);
    if (current_camera != nullptr)
        m = m * current_camera->view_matrix();
    return m;
}

math::Vector2<float> Animation::track_position(const std::string& track, float t)
{
    bool found = false;
    const math::Matrix4 m = track_matrix(track, t, found);
    if (!found)
        return {0, 0};
    // The track's position is where its matrix puts the origin.
    const math::Vector3<float> p = m.transform_point({0, 0, 0});
    return {p.x, -p.y};
}

void Animation::load_textures(TextureImageSource* source, const std::string& folder, int mode)
{
    for (Mesh& mesh : meshes)
        mesh.material.load_textures(source, folder, mode);
}

} // namespace vanto::quobel::a3d
