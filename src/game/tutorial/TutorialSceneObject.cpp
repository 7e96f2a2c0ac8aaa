#include "game/tutorial/TutorialSceneObject.h"

#include "game/tasks/SavedParts.h"

namespace vanto::quobel_game::vor_lane {

namespace {
const SavedClass<TutorialSceneObject> tutorial_scene_object("TutorialSceneObject");
} // namespace

void TutorialSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    write_scene_object_part(stream);
}

void TutorialSceneObject::read(io::IStream& stream)
{
    read_version(stream, version);
    if (stream.good())
        read_scene_object_part(stream);
}

bool tutorial_classes_linked()
{
    return true;
}

} // namespace vanto::quobel_game::vor_lane
