#pragma once

// The common part every town object writes before its own fields: the
// scene-object block, version 0, with no fields yet.

#include <cstdint>

namespace vanto::io {
class OStream;
class IStream;
}

namespace vanto::quobel_game::vor_lane {

void write_scene_object_part(vanto::io::OStream& stream);
void read_scene_object_part(vanto::io::IStream& stream);

// Writes `version` and the scene-object part; reads them back, giving the
// version read.
void write_head(vanto::io::OStream& stream, std::uint32_t version);
std::uint32_t read_head(vanto::io::IStream& stream);

} // namespace vanto::quobel_game::vor_lane
