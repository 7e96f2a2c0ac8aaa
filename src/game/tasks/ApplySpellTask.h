#pragma once

// The goal of casting spells on the town map: a spell, any spell of a group
// or any spell at all, a number of times while the task is active.

#include "game/tasks/BaseTaskSceneObject.h"

#include <cstdint>
#include <string>

namespace vanto::quobel_game::logic {
struct BaseAction;
}

namespace vanto::quobel_game::vor_lane {

class ApplySpellTaskSceneObject : public BaseTaskSceneObject {
public:
    static constexpr std::uint32_t version = 0;

    using BaseTaskSceneObject::BaseTaskSceneObject;

    // The kind's version, the task part, then the applications counted.
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
    // Reads the goal and listens; neither resets the count nor tests it.
    void activate() override;
    void deactivate() override;
    std::u16string description() const override;
    // Spells are cast from the spell book, not in a building.
    std::string target_name() const override { return "apply_spell"; }

    // Every application re-tests the count, matching or not.
    void on_action(const logic::BaseAction& action);

    std::string spell_group;
    std::string spell_name;
    std::uint32_t count = 1;
    std::uint32_t applied_count = 0;
};

} // namespace vanto::quobel_game::vor_lane
