/*
 * Two town goals finish by different means: the visit goal polls the hero's walker on each update,
 * while the performance goal counts events it listens for once activated. Both report success
 * through the complete flag, and once it is set neither checks any further. Their filter names are
 * bound to properties in activate, so activation has to come before updates, events or
 * descriptions can use the configured values.
 */
#include "game/tasks/VisitWatchTasks.h"

#include "game/base/GameEvents.h"
#include "game/catalogues/PerformancesSceneObject.h"
#include "game/base/DesignPickers.h"
#include "game/hero/HeroSceneObject.h"
#include "game/tasks/EventTaskHelpers.h"
#include "game/tasks/SavedParts.h"
#include "game/town/MapObjects.h"
#include "vanto/ScopeProfiler.h"

namespace vanto::quobel_game::vor_lane {

using namespace task_helpers;

void VisitBuildingTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    bind_text(property_holder, "building_name", building_name);
    if (property_holder && design_selecters_on())
        register_selecter(property_holder->name(), "building_name", make_picker("building"));
}

void VisitBuildingTaskSceneObject::on_update(float dt)
{
    (void)dt;
    vanto::ScopeProfiler scope("VisitBuildingTaskSceneObject::on_update");
    check_resources_loaded();
    if (complete)
        return;
    const Scene* town = town_of(*this);
    if (town == nullptr || !town->hero())
        return;
    const BuildingSceneObject* building = town->find_building(building_name);
    if (building == nullptr)
        return;
    // Standing there: the last point passed is the door's, with no walk
    // under way and no next point.  A walk cut short past the door leaves
    // the next point set, and the hero is not at the building.
    const WayWalkController& walker = town->hero()->walker;
    if (walker.target().empty() && walker.to().empty() && walker.from() == building->subject_point())
        complete = true;
}

std::u16string VisitBuildingTaskSceneObject::description() const
{
    const quobel::Skin::Replacements replacements{
        {u"%building_name%", skin_text("root/building_names/@" + building_name)}};
    return skin_format("root/tasks/@visit_building", replacements);
}

void WatchPerformanceTaskSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    BaseTaskSceneObject::write(stream);
    // Of this kind's own data only the progress is saved; the filters and the needed count are
    // bound from the properties in activate.
    stream.write_u32(viewed_count);
}

void WatchPerformanceTaskSceneObject::read(io::IStream& stream)
{
    read_untested_version(stream);
    if (!stream.good())
        return;
    BaseTaskSceneObject::read(stream);
    // Read into a local, so a failed read leaves viewed_count as it was.
    std::uint32_t viewed = 0;
    if (stream.read_u32(viewed))
        viewed_count = viewed;
}

void WatchPerformanceTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    bind_text(property_holder, "performance_group", performance_group);
    bind_text(property_holder, "performance_sub_group", performance_sub_group);
    bind_text(property_holder, "performance_name", performance_name);
    bind_count(property_holder, "count", 1, count);
    register_group_selecters(property_holder.get(), "performance_group", "performance_name",
                             "performance_groups", "performance");
    // The handler captures this, so the subscription kept in action_registrator must not outlive
    // the task.
    action_registrator = listen(*this, performance_viewed_id, [this](const logic::BaseAction& a) { on_action(a); });
}

void WatchPerformanceTaskSceneObject::deactivate()
{
    deactivate_with_registrator();
}

void WatchPerformanceTaskSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.id != performance_viewed_id || complete)
        return;
    // The cast relies on the id test above: only performance_viewed_id events are taken as
    // ItemEventAction.
    const auto* viewed = static_cast<const ItemEventAction*>(&action);
    bool matches = performance_name.empty() || performance_name == viewed->name;
    // The event carries a group and a name but no sub-group, so that comes from the town's
    // performance catalogue. With no town, no catalogue or no such record the performance does not
    // match.
    if (matches && !performance_sub_group.empty()) {
        const Scene* town = town_of(*this);
        const PerformanceDataProp* record =
            town && town->performances() ? town->performances()->find_item(viewed->group, viewed->name) : nullptr;
        matches = record != nullptr && record->sub_group == performance_sub_group;
    }
    if (matches && !performance_group.empty())
        matches = performance_group == viewed->group;
    if (matches)
        ++viewed_count;
    // With count 3 and two viewed, one more match makes viewed_count 3 and completes the task; a
    // mismatch leaves it at 2 and the task open.
    complete = viewed_count >= count;
}

std::u16string WatchPerformanceTaskSceneObject::description() const
{
    const quobel::Skin::Replacements replacements{
        {u"%name%", skin_text("root/performance_names/@" + performance_name)},
        {u"%group_name%", skin_text("root/performance_buildings/@" + performance_group)},
        {u"%count%", decimal(count)},
    };
    // The key follows the narrowest filter: a name wins over a sub-group, and a group alone only
    // fills %group_name%. No name, sub-group "x" and count 3 give
    // "root/tasks/@watch_any_performance_x_count".
    std::string key;
    if (!performance_name.empty())
        key = "root/tasks/@watch_performance";
    else if (performance_sub_group.empty())
        key = "root/tasks/@watch_any_performance";
    else
        key = "root/tasks/@watch_any_performance_" + performance_sub_group;
    if (count > 1)
        key += "_count";
    return skin_format(key, replacements);
}

} // namespace vanto::quobel_game::vor_lane
