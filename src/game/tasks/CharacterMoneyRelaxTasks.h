#pragma once

// Four goals of a task set: meet what a person on the map asks for, change
// the hero's look, hold a sum of money, and relax at a place.

#include "game/tasks/BaseTaskSceneObject.h"

#include <cstdint>
#include <string>

namespace vanto::quobel_game::logic {
struct BaseAction;
}

namespace vanto::quobel_game::vor_lane {

class MapCharacterSceneObject;
class Scene;

// The first update shows the character "character_name" at its way point
// with its demand (money, else a goods item, else a skill course) and keeps
// the hero on his home's side of it; the character's
// "map_character_complete" hides it again and completes the task.
class MapCharacterTaskSceneObject : public BaseTaskSceneObject {
public:
    static constexpr std::uint32_t version = 0;

    MapCharacterTaskSceneObject() = default;
    MapCharacterTaskSceneObject(std::string task_set, std::string id)
        : BaseTaskSceneObject(std::move(task_set), std::move(id))
    {
    }
    MapCharacterTaskSceneObject(const MapCharacterTaskSceneObject&) = delete;
    MapCharacterTaskSceneObject& operator=(const MapCharacterTaskSceneObject&) = delete;
    ~MapCharacterTaskSceneObject() override;

    // The kind's version, the task part, then started and settled.
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
    void activate() override;
    void deactivate() override { deactivate_with_registrator(); }
    void on_update(float dt) override;
    void on_action(const logic::BaseAction& action);
    std::u16string description() const override;
    std::string target_name() const override { return character_name; }

    bool started = false;
    bool settled = false;
    std::string character_name;
    float need_money = 0.0f;
    std::string item_group_name;
    std::string item_name;
    std::string skill_course_group_name;
    std::string skill_course_name;

private:
    void start();
    void keep_hero_on_home_side(Scene& town, const MapCharacterSceneObject& character);
    bool map_idle() const;
};

// Completes at the next change of the hero's look.
class ModifyCharacterTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;
    ModifyCharacterTaskSceneObject() = default;
    ModifyCharacterTaskSceneObject(const ModifyCharacterTaskSceneObject&) = delete;
    ModifyCharacterTaskSceneObject& operator=(const ModifyCharacterTaskSceneObject&) = delete;
    ~ModifyCharacterTaskSceneObject() override;

    void activate() override;
    void deactivate() override { deactivate_with_registrator(); }
    void on_action(const logic::BaseAction& action);
    std::u16string description() const override;
    std::string target_name() const override { return "morf"; }
};

// Completes on an update at which the hero holds at least "value".
class MoneyTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void activate() override;
    void on_update(float dt) override;
    std::u16string description() const override;
    // The building of the hero's job; the town hall without one.
    std::string target_name() const override;

    float value = 0.0f;
};

// Completes after "count" relaxations at "place".
class RelaxTaskSceneObject : public BaseTaskSceneObject {
public:
    static constexpr std::uint32_t version = 0;

    RelaxTaskSceneObject() = default;
    RelaxTaskSceneObject(std::string task_set, std::string id) : BaseTaskSceneObject(std::move(task_set), std::move(id))
    {
    }
    RelaxTaskSceneObject(const RelaxTaskSceneObject&) = delete;
    RelaxTaskSceneObject& operator=(const RelaxTaskSceneObject&) = delete;
    ~RelaxTaskSceneObject() override;

    // The kind's version, the task part, then the relaxations counted.
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
    void activate() override;
    void deactivate() override { deactivate_with_registrator(); }
    void on_action(const logic::BaseAction& action);
    std::u16string description() const override;
    std::string target_name() const override { return place; }

    std::uint32_t count = 1;
    std::string place = "dom";
    std::uint32_t relaxed_count = 0;
};

} // namespace vanto::quobel_game::vor_lane
