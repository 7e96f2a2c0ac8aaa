#pragma once

// The a3d file records and the ".snd" sound list, every version readable,
// the newest written.

#include "quobel/animation/A3dModel.h"

namespace vanto::quobel::a3d {

void read_a3d_animation(io::IStream& s, Animation& a);
void write_a3d_animation(io::OStream& s, const Animation& a);
void read_a3d_mesh_object(io::IStream& s, Mesh& m);
void write_a3d_mesh_object(io::OStream& s, const Mesh& m);
void read_a3d_static_mesh(io::IStream& s, StaticMesh& m);
void write_a3d_static_mesh(io::OStream& s, const StaticMesh& m);
void read_a3d_morph_mesh(io::IStream& s, MeshMorph& m);
void write_a3d_morph_mesh(io::OStream& s, const MeshMorph& m);
void read_a3d_material(io::IStream& s, Material& m);
void write_a3d_material(io::OStream& s, const Material& m);
void read_a3d_color(io::IStream& s, Kivo::Color& c);
void write_a3d_color(io::OStream& s, const Kivo::Color& c);
void read_a3d_map(io::IStream& s, Map& m);
void write_a3d_map(io::OStream& s, const Map& m);
void read_a3d_vertex(io::IStream& s, MeshVertex& v);
void write_a3d_vertex(io::OStream& s, const MeshVertex& v);
void read_a3d_sound_list(io::IStream& s, Animation& a);
void write_a3d_sound_list(io::OStream& s, const Animation& a);
void read_a3d_sound_info(io::IStream& s, Animation::SoundInfo& info);
void write_a3d_sound_info(io::OStream& s, const Animation::SoundInfo& info);

// True when every index names a vertex of its geometry and every frame key a
// frame of the morph; drawing relies on it.
bool mesh_is_consistent(const Mesh& m);

} // namespace vanto::quobel::a3d
