#include "game/tasks/BaseTaskSceneObject.h"

#include "game/tasks/SavedParts.h"

namespace vanto::quobel_game::vor_lane {

BaseTaskSceneObject::BaseTaskSceneObject(std::string task_set, std::string id)
    : task_set_name(std::move(task_set)), task_id(std::move(id))
{
}

void BaseTaskSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(0);
    write_scene_object_part(stream);
    stream.write_string(task_set_name);
    stream.write_string(task_id);
    stream << complete;
}

void BaseTaskSceneObject::read(io::IStream& stream)
{
    std::uint32_t version = 0;
    stream.read_u32(version);
    read_scene_object_part(stream);
    stream.read_string(task_set_name);
    stream.read_string(task_id);
    stream >> complete;
}

void PlainTaskSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    BaseTaskSceneObject::write(stream);
}

void PlainTaskSceneObject::read(io::IStream& stream)
{
    read_version(stream, version);
    if (stream.good())
        BaseTaskSceneObject::read(stream);
}

} // namespace vanto::quobel_game::vor_lane
