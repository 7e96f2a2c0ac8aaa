/*
 * Reads and writes a binary animation format built from nested records: an animation holds mesh
 * objects, a mesh object holds a static mesh, a morph mesh and a material, and a material holds
 * two maps. A record begins with a version word on which its reader may branch, while its writer
 * puts out one fixed version, so older layouts are read but not written. Fields carry no tags, so
 * reader and writer must keep the same order. Failure shows in the stream's state and not in a
 * return value. Meshes are checked for consistency before an animation keeps them; sounds form a
 * separate list.
 */
#include "quobel/animation/A3dFormat.h"

#include "vanto/LogSink.h"

#include <algorithm>
#include <cfloat>

namespace vanto::quobel::a3d {

namespace {

// Version word, position, texture coordinates and colour make 28 bytes, the least a vertex takes
// in the stream. It serves as the bound for vertex counts.
constexpr std::uint32_t vertex_bytes = 4 + 12 + 8 + 4;

// Vector counts take the 0xFFFFFFFE escape, map counts do not; both are
// bounded by what the stream still holds.
template <class T, class ReadOne>
void read_vector(io::IStream& s, std::vector<T>& out, std::uint32_t min_bytes, ReadOne read_one)
{
    // Cleared before the count is read, so a refused count leaves an empty vector and not the old
    // contents.
    out.clear();
    std::uint32_t count = 0;
    if (!s.read_count(count, true, min_bytes))
        return;
    // The count comes from the file, so the memory reserved up front is capped: a count of 1000000
    // reserves 65536 entries, and the rest grows as entries really arrive.
    out.reserve(std::min<std::uint32_t>(count, 65536));
    for (std::uint32_t i = 0; i < count; ++i) {
        T value{};
        read_one(value);
        // An entry cut short is not appended; the complete ones before it stay.
        if (!s.good())
            break;
        out.push_back(std::move(value));
    }
}

void read_indices(io::IStream& s, std::vector<std::uint16_t>& out, bool wide)
{
    // Wide indices take 4 bytes each in the stream, but only their low 16 bits are kept.
    if (wide)
        read_vector(s, out, 4, [&](std::uint16_t& v) {
            std::uint32_t w = 0;
            s >> w;
            v = static_cast<std::uint16_t>(w);
        });
    else
        read_vector(s, out, 2, [&](std::uint16_t& v) { s >> v; });
}

void write_indices(io::OStream& s, const std::vector<std::uint16_t>& in)
{
    // Indices go out as 16-bit values, so the mesh writers must store a version that their readers
    // do not treat as wide: 2 for static meshes, 3 for morph meshes.
    s.write_u32(static_cast<std::uint32_t>(in.size()));
    for (std::uint16_t v : in)
        s << v;
}

void read_vertices(io::IStream& s, std::vector<MeshVertex>& out)
{
    read_vector(s, out, vertex_bytes, [&](MeshVertex& v) { read_a3d_vertex(s, v); });
}

void write_vertices(io::OStream& s, const std::vector<MeshVertex>& in)
{
    s.write_u32(static_cast<std::uint32_t>(in.size()));
    for (const MeshVertex& v : in) {
        if (!s.good())
            break;
        write_a3d_vertex(s, v);
    }
}

void read_vec3(io::IStream& s, math::Vector3<float>& v)
{
    g::read_key_value(s, v);
}

// The middle of the bounding box, not the average of the vertices: x values -2, 5 and 6 give (-2 +
// 6) / 2 = 2. Stands in for centres that old versions do not store.
math::Vector3<float> box_middle(const std::vector<MeshVertex>& vertices)
{
    if (vertices.empty())
        return {0, 0, 0};
    math::Vector3<float> lo = vertices.front().position, hi = lo;
    for (const MeshVertex& v : vertices) {
        lo.set(std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z));
        hi.set(std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z));
    }
    return {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
}

// Picks the controllers that old materials held themselves and that now belong to a map.
bool is_texture_controller(const g::Controller* c)
{
    return dynamic_cast<const TextureTransformationController*>(c) != nullptr ||
           dynamic_cast<const TextureAnimationController*>(c) != nullptr ||
           dynamic_cast<const DiscreteTextureTransformationController*>(c) != nullptr;
}

} // namespace

void read_a3d_vertex(io::IStream& s, MeshVertex& v)
{
    // The word is consumed to stay in step with the layout, but no branch depends on it.
    std::uint32_t version = 0;
    s >> version;
    read_vec3(s, v.position);
    s >> v.uv.x >> v.uv.y >> v.color;
}

void write_a3d_vertex(io::OStream& s, const MeshVertex& v)
{
    s.write_u32(0);
    g::write_key_value(s, v.position);
    s << v.uv.x << v.uv.y << v.color;
}

void read_a3d_static_mesh(io::IStream& s, StaticMesh& m)
{
    std::uint32_t version = 0;
    s >> version;
    if (!s.good())
        return;
    // Version 0 has wide indices and no centre, version 1 adds the centre, and version 2 narrows
    // the indices.
    read_indices(s, m.indices, version <= 1);
    read_vertices(s, m.vertices);
    if (version > 0)
        read_vec3(s, m.centre);
    else
        m.centre = box_middle(m.vertices);
}

void write_a3d_static_mesh(io::OStream& s, const StaticMesh& m)
{
    s.write_u32(2);
    write_indices(s, m.indices);
    write_vertices(s, m.vertices);
    g::write_key_value(s, m.centre);
}

void read_a3d_morph_mesh(io::IStream& s, MeshMorph& m)
{
    std::uint32_t version = 0;
    s >> version;
    // Nothing more is read for version 0, and the mesh keeps what it held.
    if (!s.good() || version == 0)
        return;
    // A frame without vertices still takes 4 bytes for its own count, hence the minimum.
    read_vector(s, m.frames, 4, [&](std::vector<MeshVertex>& frame) { read_vertices(s, frame); });
    m.frame_keys.read(s);
    // Narrow indices start with version 3 here, one later than in the static mesh.
    read_indices(s, m.indices, version <= 2);
    if (version > 1) {
        read_vector(s, m.frame_centres, 12, [&](math::Vector3<float>& c) { read_vec3(s, c); });
    } else {
        // Older files get one computed centre per frame, so the two vectors stay the same length.
        m.frame_centres.clear();
        for (const auto& frame : m.frames)
            m.frame_centres.push_back(box_middle(frame));
    }
    // Naming the base class calls exactly its read, without virtual dispatch; the writer does the
    // same.
    m.g::ControlledObj::read(s);
}

void write_a3d_morph_mesh(io::OStream& s, const MeshMorph& m)
{
    s.write_u32(3);
    s.write_u32(static_cast<std::uint32_t>(m.frames.size()));
    for (const auto& frame : m.frames) {
        if (!s.good())
            break;
        write_vertices(s, frame);
    }
    m.frame_keys.write(s);
    write_indices(s, m.indices);
    s.write_u32(static_cast<std::uint32_t>(m.frame_centres.size()));
    for (const auto& c : m.frame_centres)
        g::write_key_value(s, c);
    m.g::ControlledObj::write(s);
}

void read_a3d_color(io::IStream& s, Kivo::Color& c)
{
    // Alpha is not stored and becomes 255. If the stream fails, the colour keeps its old value.
    std::uint32_t version = 0, r = 0, g = 0, b = 0;
    s >> version >> r >> g >> b;
    if (s.good())
        c = Kivo::Color(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), 255);
}

void write_a3d_color(io::OStream& s, const Kivo::Color& c)
{
    s.write_u32(0);
    s.write_u32(static_cast<std::uint32_t>(c.red));
    s.write_u32(static_cast<std::uint32_t>(c.green));
    s.write_u32(static_cast<std::uint32_t>(c.blue));
}

void read_a3d_map(io::IStream& s, Map& m)
{
    std::uint32_t version = 0;
    s >> version;
    s.read_string(m.texture_name);
    s.read_strings(m.texture_list);
    m.g::ControlledObj::read(s);
}

void write_a3d_map(io::OStream& s, const Map& m)
{
    s.write_u32(0);
    s.write_string(m.texture_name);
    s.write_strings(m.texture_list);
    m.g::ControlledObj::write(s);
}

void read_a3d_material(io::IStream& s, Material& m)
{
    std::uint32_t version = 0;
    s >> version;
    if (!s.good())
        return;
    // Before version 6 the material had a single texture, which goes to map1; from version 6 on,
    // the maps are read as records of their own further down.
    if (version < 6)
        s.read_string(m.map1.texture_name);
    s >> m.alpha;
    if (version > 0) {
        std::uint32_t mode = 0;
        s >> mode;
        // Modes above 2 are accepted from version 3 on; in versions 1 and 2 a stored 5 turns into
        // 0.
        if (version < 3 && mode > 2)
            mode = 0;
        m.blend_mode = static_cast<int>(mode);
    } else {
        m.blend_mode = 0;
    }
    // The list was part of the material only in versions 2 to 5; later it comes with the map.
    if (version >= 2 && version <= 5)
        s.read_strings(m.map1.texture_list);
    m.g::ControlledObj::read(s);
    if (version > 3)
        read_a3d_color(s, m.diffuse_color);
    else
        m.diffuse_color = Kivo::Color(255, 255, 255, 255);
    if (version > 4)
        s >> m.cull_none;
    else
        m.cull_none = true;
    if (version > 5) {
        read_a3d_map(s, m.map1);
        read_a3d_map(s, m.map2);
    } else {
        // The matches are collected first, because removing a controller while looping over the
        // material's own list would disturb that loop.
        std::vector<g::ControllerRef> moving;
        for (const g::ControllerRef& c : m.controllers())
            if (is_texture_controller(c.get()))
                moving.push_back(c);
        for (const g::ControllerRef& c : moving) {
            m.map1.add_controller(c);
            m.remove_controller(c.get());
        }
    }
}

void write_a3d_material(io::OStream& s, const Material& m)
{
    s.write_u32(6);
    s << m.alpha;
    s.write_u32(static_cast<std::uint32_t>(m.blend_mode));
    m.g::ControlledObj::write(s);
    write_a3d_color(s, m.diffuse_color);
    s << m.cull_none;
    write_a3d_map(s, m.map1);
    write_a3d_map(s, m.map2);
}

void read_a3d_mesh_object(io::IStream& s, Mesh& m)
{
    std::uint32_t version = 0;
    s >> version;
    if (!s.good())
        return;
    // The parts follow each other without lengths, so none can be skipped: each must consume
    // exactly what its writer wrote.
    read_a3d_static_mesh(s, m.static_geometry);
    read_a3d_morph_mesh(s, m.morph);
    read_a3d_material(s, m.material);
    m.transform.read(s);
    // Version 1 adds the pre-transform, 2 the visibility, 3 the depth bias and name. Fields an
    // older file lacks keep the values the mesh came with.
    if (version > 0) {
        m.pre_transform.read(s);
        s >> m.has_pre_transform;
    }
    if (version > 1)
        s >> m.visibility;
    if (version > 2) {
        s >> m.depth_bias;
        s.read_string(m.name);
    }
}

void write_a3d_mesh_object(io::OStream& s, const Mesh& m)
{
    s.write_u32(3);
    write_a3d_static_mesh(s, m.static_geometry);
    write_a3d_morph_mesh(s, m.morph);
    write_a3d_material(s, m.material);
    m.transform.write(s);
    m.pre_transform.write(s);
    s << m.has_pre_transform << m.visibility;
    s << static_cast<std::int32_t>(m.depth_bias);
    s.write_string(m.name);
}

// Tells whether the index lists can be followed without leaving the vertex arrays. Both lists must
// also consist of whole triangles, so 7 indices are refused.
bool mesh_is_consistent(const Mesh& m)
{
    const std::size_t vertices = m.static_geometry.vertices.size();
    for (std::uint16_t i : m.static_geometry.indices)
        if (i >= vertices)
            return false;
    if (m.static_geometry.indices.size() % 3 != 0 || m.morph.indices.size() % 3 != 0)
        return false;
    // A mesh without morph indices passes here, and its frames and keys are not looked at.
    if (m.morph.indices.empty())
        return true;
    // Key values are frame numbers: with 4 frames, 0 to 3 are valid.
    const std::size_t frames = m.morph.frames.size();
    for (const auto& key : m.morph.frame_keys.keys)
        if (key.value < 0 || static_cast<std::size_t>(key.value) >= frames)
            return false;
    // One index list serves all frames, so the shortest frame decides which indices are valid.
    for (const auto& frame : m.morph.frames)
        for (std::uint16_t i : m.morph.indices)
            if (i >= frame.size())
                return false;
    // A morph needs at least one key, and since keys were checked against the frames, that implies
    // at least one frame.
    return m.morph.frame_keys.key_count() > 0;
}

void read_a3d_animation(io::IStream& s, Animation& a)
{
    std::uint32_t version = 0;
    s >> version;
    if (!s.good())
        return;
    a.meshes.clear();
    std::uint32_t count = 0;
    if (s.read_count(count, true, 4)) {
        for (std::uint32_t i = 0; i < count; ++i) {
            // The mesh is read in place and taken off again when inconsistent, so later meshes
            // move up: if mesh 1 of 0 to 2 is dropped, mesh 2 ends at position 1. The log gives
            // the number in the file.
            a.meshes.emplace_back();
            read_a3d_mesh_object(s, a.meshes.back());
            if (!mesh_is_consistent(a.meshes.back())) {
                log_sink("animationA3d", LogSeverity::error, 0,
                         "Mesh " + std::to_string(i) + " dropped: an index or frame number is out of range.");
                a.meshes.pop_back();
            }
            if (!s.good())
                break;
        }
    }
    if (version > 0 && s.good()) {
        a.tracks.clear();
        if (s.read_count(count, false, 4)) {
            for (std::uint32_t i = 0; i < count; ++i) {
                std::string name;
                s.read_string(name);
                g::TransformationController track;
                track.read(s);
                if (!s.good())
                    break;
                // When a name occurs twice, the later track replaces the earlier one.
                a.tracks.insert_or_assign(name, track);
            }
        }
    }
    // Version 2 alone holds a single unnamed camera. It gets a fixed name, and a one-key track
    // naming it is made unless a track exists, so the result resembles that of later versions.
    if (version == 2 && s.good()) {
        bool has_camera = false;
        s >> has_camera;
        if (has_camera) {
            auto camera = std::make_shared<Camera>();
            camera->read(s);
            a.cameras["camera_1"] = camera;
            if (!a.camera_track) {
                a.camera_track = std::make_shared<g::StepTextTrack>();
                a.camera_track->add_key({"camera_1", 0});
            }
        }
    }
    if (version > 2 && s.good()) {
        a.cameras.clear();
        if (s.read_count(count, false, 8)) {
            for (std::uint32_t i = 0; i < count; ++i) {
                std::string name;
                s.read_string(name);
                std::shared_ptr<Camera> camera;
                s >> camera;
                if (!s.good())
                    break;
                a.cameras[name] = camera;
            }
        }
        if (s.good())
            s >> a.camera_track;
    }
    if (version <= 3)
        a.ut = false;  // the flag came with version 4
    else if (s.good())
        s >> a.ut;
    // The playback state belongs to the contents held before, so it is reset even when the stream
    // failed partway.
    a.current_camera = nullptr;
    a.current_camera_name.clear();
    a.chunks_time = -1;
    a.chunks_ut_time = -1;
    a.last_time = -1;
}

void write_a3d_animation(io::OStream& s, const Animation& a)
{
    // The number promises the version 4 layout: named cameras, the camera track and the final
    // flag, in the order the reader expects.
    s.write_u32(4);
    s.write_u32(static_cast<std::uint32_t>(a.meshes.size()));
    for (const Mesh& m : a.meshes) {
        if (!s.good())
            break;
        write_a3d_mesh_object(s, m);
    }
    s.write_u32(static_cast<std::uint32_t>(a.tracks.size()));
    for (const auto& [name, track] : a.tracks) {
        s.write_string(name);
        track.write(s);
    }
    s.write_u32(static_cast<std::uint32_t>(a.cameras.size()));
    for (const auto& [name, camera] : a.cameras) {
        s.write_string(name);
        s << camera;
    }
    s << a.camera_track << a.ut;
}

void read_a3d_sound_info(io::IStream& s, Animation::SoundInfo& info)
{
    std::uint32_t version = 0;
    s >> version;
    s.read_string(info.name);
    // Versions 0 and 1 hold the name only, 2 adds start, loop and fade, 3 the stop time. What is
    // missing keeps its value in the record.
    if (version > 1)
        s >> info.start_time >> info.loop >> info.fade;
    if (version > 2)
        s >> info.stop_time;
}

void write_a3d_sound_info(io::OStream& s, const Animation::SoundInfo& info)
{
    s.write_u32(3);
    s.write_string(info.name);
    s << info.start_time << info.loop << info.fade << info.stop_time;
}

void read_a3d_sound_list(io::IStream& s, Animation& a)
{
    std::uint32_t version = 0;
    s >> version;
    if (!s.good())
        return;
    std::uint32_t count = 0;
    // Only version 2 lists take the escape in their count; the writer stores version 3 with a
    // plain count.
    const bool escape = version == 2;
    // The smallest entry: a time and a name (version 0), a time and a cue
    // (version 1), or a cue alone, a version word and a name (later ones).
    if (s.read_count(count, escape, version == 1 ? 12 : 8)) {
        for (std::uint32_t i = 0; i < count; ++i) {
            auto info = std::make_shared<Animation::SoundInfo>();
            if (version <= 1) {
                float start = 0;
                s >> start;
                if (version == 0) {
                    s.read_string(info->name);
                } else {
                    read_a3d_sound_info(s, *info);
                    // In version 1 the time in front of the cue replaces the cue's own start, and
                    // loop, fade and stop time are reset whatever the cue held.
                    info->fade = info->loop = false;
                    info->stop_time = 0;
                }
                info->start_time = start;
            } else {
                read_a3d_sound_info(s, *info);
            }
            if (!s.good())
                break;
            // Entries are appended, as nothing here clears the list; a caller that wants only the
            // file's sounds must start with an empty one.
            a.sounds.push_back(info);
        }
    }
    if (s.good()) {
        bool looped = false;
        s >> looped;
        // Applied only after a successful read, so a stream that ends early leaves the looping
        // state as it was.
        if (s.good())
            a.set_looped(looped);
    }
}

void write_a3d_sound_list(io::OStream& s, const Animation& a)
{
    s.write_u32(3);
    s.write_u32(static_cast<std::uint32_t>(a.sounds.size()));
    for (const auto& info : a.sounds)
        write_a3d_sound_info(s, *info);
    s << a.looped();
}

} // namespace vanto::quobel::a3d
