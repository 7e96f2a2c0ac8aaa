#include "game/hero/HeroSceneObject.h"

#include "game/tasks/SavedParts.h"

namespace vanto::quobel_game::vor_lane {

void HeroSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    write_scene_object_part(stream);
}

void HeroSceneObject::read(io::IStream& stream)
{
    read_version(stream, version);
    if (stream.good())
        read_scene_object_part(stream);
}

void HeroSceneObject::set_appearance(std::shared_ptr<SubjectImage> picture, const std::string& set_name)
{
    image = std::move(picture);
    look_set = set_name;
}

void HeroSceneObject::apply_faculty()
{
    faculty_applied = true;
}

void HeroSceneObject::set_money(float amount)
{
    if (amount > money_)
        money_earned_ += amount - money_;
    money_ = amount;
}

float HeroSceneObject::max_time_units() const
{
    return base_max_time_units + 2.0f * skills.value("discipline");
}

} // namespace vanto::quobel_game::vor_lane
