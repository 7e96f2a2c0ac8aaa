#pragma once

// Two goals of the town's sights: standing at a building, and watching a
// number of performances at the theatres that match a filter.

#include "game/tasks/BaseTaskSceneObject.h"

#include <cstdint>
#include <string>

namespace vanto::quobel_game::logic {
struct BaseAction;
}

namespace vanto::quobel_game::vor_lane {

// Done once the hero stands at the building's way point: no walk under way
// and no next point, so a walk that stopped between two points does not
// count.
class VisitBuildingTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void activate() override;
    void on_update(float dt) override;
    std::u16string description() const override;
    std::string target_name() const override { return building_name; }

    std::string building_name;
};

// Done once `count` performances that pass the group, sub-group and name
// filters (an empty one passes all) were watched while the task was active.
class WatchPerformanceTaskSceneObject : public BaseTaskSceneObject {
public:
    static constexpr std::uint32_t version = 0;

    using BaseTaskSceneObject::BaseTaskSceneObject;

    // The kind's version, the task part, then the performances counted.
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
    void activate() override;
    void deactivate() override;
    std::u16string description() const override;
    std::string target_name() const override { return performance_group; }

    void on_action(const logic::BaseAction& action);

    std::string performance_group;
    std::string performance_sub_group;
    std::string performance_name;
    std::uint32_t count = 1;
    std::uint32_t viewed_count = 0;
};

} // namespace vanto::quobel_game::vor_lane
