/*
 * Frames the saved form of town objects: a version number, then a nested block holding only a
 * version of its own. Reads must follow the same order as writes, since the stream carries no
 * field names.
 */
#include "game/town/SceneObjectPart.h"
#include "game/town/TownScene.h"

#include "game_framework/logic/BaseScene.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

namespace vanto::quobel_game::vor_lane {

void write_scene_object_part(vanto::io::OStream& stream)
{
    stream << std::uint32_t{0};
}

void read_scene_object_part(vanto::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream >> version;
}

void write_head(vanto::io::OStream& stream, std::uint32_t version)
{
    stream << version;
    write_scene_object_part(stream);
}

std::uint32_t read_head(vanto::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream >> version;
    read_scene_object_part(stream);
    return version;
}

TownScene* town_scene_of(const logic::BaseSceneObject& object)
{
    // The cast goes sideways from the scene's own base to TownScene; an object in no scene gives
    // null.
    return dynamic_cast<TownScene*>(object.scene());
}

} // namespace vanto::quobel_game::vor_lane
