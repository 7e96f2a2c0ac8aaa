#include "game/hero/HeroSceneObject.h"

#include "game/scene/Scene.h"
#include "game/tasks/SavedParts.h"
#include "game/town/TownScene.h"
#include "game/ways/SubjectWays.h"
#include "game_framework/logic/BaseScene.h"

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

void HeroSceneObject::on_resources_loaded()
{
    SubjectSceneObject::on_resources_loaded();
    TownScene* town = town_scene_of(*this);
    if (town == nullptr || !walker.from().empty() || scene() == nullptr)
        return;
    const std::optional<std::string> start =
        town->property_text("root/scenes/" + scene()->name() + "/params", "hero_point");
    if (!start)
        return;
    walker.set_target(*start, true);
    const Scene* town_scene = dynamic_cast<const Scene*>(scene());
    const SubjectPointsHolder* points = town_scene ? town_scene->subject_points().get() : nullptr;
    if (points != nullptr && points->size() > 0 && !walker.from().empty())
        walker.set_target(point_name(static_cast<int>(points->size())), false);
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
