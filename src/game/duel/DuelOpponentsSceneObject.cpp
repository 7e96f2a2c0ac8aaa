#include "game/duel/DuelOpponentsSceneObject.h"

#include "game/tasks/SavedParts.h"

namespace vanto::quobel_game::vor_lane {

void DuelOpponentsSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    write_scene_object_part(stream);
}

void DuelOpponentsSceneObject::read(io::IStream& stream)
{
    read_version(stream, version);
    if (stream.good())
        read_scene_object_part(stream);
}

} // namespace vanto::quobel_game::vor_lane
