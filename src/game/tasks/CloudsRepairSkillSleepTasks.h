#pragma once

// Five task kinds: the storm clouds over one building that the spell
// "fanatizm" blows away, the repaired home, a skill value, a night's sleep
// and a duel won against one named opponent.

#include "game/tasks/BaseTaskSceneObject.h"

#include <cstdint>
#include <string>

namespace vanto::quobel_game::logic {
struct BaseAction;
}

namespace vanto::quobel_game::vor_lane {

class BuildingSceneObject;
class Scene;

// Close a building under black storm clouds until the hero casts the map
// spell "fanatizm"; the task completes five seconds after the spell.
class RemoveCloudsTaskSceneObject : public BaseTaskSceneObject {
public:
    static constexpr std::uint32_t version = 1;
    static constexpr float completion_seconds = 5.0f;
    static constexpr const char* clouds = "clouds_black";
    static constexpr const char* dialog = "remove_storm_clouds";

    using BaseTaskSceneObject::BaseTaskSceneObject;

    // Version 1: the task part, `clouds_placed`, `dialog_shown` and the
    // delay; version 0 has `clouds_placed` only.  A save made while the
    // delay ran loads complete.
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;

    void on_update(float dt) override;
    // Binds "building_name", hears the spell, the opponents' early finish
    // and the cheat, and gives the building its tooltip hint.
    void activate() override;
    // Takes the hint away; the building stays as it is.
    void deactivate() override;
    // Closes the building under the clouds, once per game.
    void on_resources_loaded() override;

    std::u16string description() const override;
    std::string target_name() const override { return "remove_clouds"; }

    void on_action(const logic::BaseAction& action);

    std::string building_name;
    bool clouds_placed = false;
    bool dialog_shown = false;
    // Seconds left before the task completes; 0 while none run.
    float completion_delay = 0.0f;

private:
    BuildingSceneObject* building() const;
    void reopen_building();
};

// Repair the home ("home_repaired").
class RepairHomeTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void activate() override;
    void deactivate() override { deactivate_with_registrator(); }
    std::u16string description() const override;
    std::string target_name() const override { return home_target_name(); }

    void on_action(const logic::BaseAction& action);
};

// Bring a skill up to a value.
class SkillValueTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void on_update(float dt) override;
    void activate() override;
    std::u16string description() const override;
    std::string target_name() const override { return "skill_value"; }

    std::string skill_name;
    float value = 0.0f;
};

// Sleep at home ("sleepped").
class SleepTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void activate() override;
    void deactivate() override { deactivate_with_registrator(); }
    std::u16string description() const override;
    std::string target_name() const override { return home_target_name(); }

    void on_action(const logic::BaseAction& action);
};

// Win a duel against one opponent of the stadium.
class SpecialDuelWinTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void activate() override;
    void deactivate() override { deactivate_with_registrator(); }
    std::u16string description() const override;
    // Duels are fought at the stadium.
    std::string target_name() const override { return "stadion"; }

    void on_action(const logic::BaseAction& action);

    std::string opponent_name;
};

} // namespace vanto::quobel_game::vor_lane
