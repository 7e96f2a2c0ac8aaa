#pragma once

// Four goals of a task set: win duels at the stadium, eat a food, hold a
// job, and the town's fun, which has a text and a place but no goal.

#include "game/tasks/BaseTaskSceneObject.h"

#include <cstdint>
#include <string>

namespace vanto::quobel_game::logic {
struct BaseAction;
}

namespace vanto::quobel_game::vor_lane {

// Win "need_win" duels (again from nought each day with "during_one_day"),
// or one against "opponent_name", who also counts as beaten when the
// regular order has already passed him.
class DuelWinTaskSceneObject : public BaseTaskSceneObject {
public:
    static constexpr std::uint32_t version = 0;

    DuelWinTaskSceneObject() = default;
    DuelWinTaskSceneObject(std::string task_set, std::string id) : BaseTaskSceneObject(std::move(task_set), std::move(id)) {}
    DuelWinTaskSceneObject(const DuelWinTaskSceneObject&) = delete;
    DuelWinTaskSceneObject& operator=(const DuelWinTaskSceneObject&) = delete;
    ~DuelWinTaskSceneObject() override;

    // The kind's version, the task part, then the wins counted.
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
    void activate() override;
    void deactivate() override;
    void on_action(const logic::BaseAction& action);
    std::u16string description() const override;
    std::string target_name() const override;

    std::string opponent_name;
    std::uint32_t need_win = 1;
    bool during_one_day = false;
    std::uint32_t wins = 0;

private:
    void check_already_beaten();
};

// Eat "food_name" of "food_group"; an empty key takes any.
class EatFoodTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;
    EatFoodTaskSceneObject() = default;
    EatFoodTaskSceneObject(const EatFoodTaskSceneObject&) = delete;
    EatFoodTaskSceneObject& operator=(const EatFoodTaskSceneObject&) = delete;
    ~EatFoodTaskSceneObject() override;

    void activate() override;
    void deactivate() override { deactivate_with_registrator(); }
    void on_action(const logic::BaseAction& action);
    std::u16string description() const override;
    // The food group, empty for any.
    std::string target_name() const override { return food_group; }

    std::string food_group;
    std::string food_name;
};

// Hold "job_name" (any job when empty) paying at least "min_wage".  The
// hero's job is looked at on every update, so the goal is withdrawn when he
// changes to a job that does not meet it.
class GetJobTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void activate() override;
    void on_update(float dt) override;
    std::u16string description() const override;
    std::string target_name() const override { return "ratusha"; }

    std::string job_name;
    float min_wage = 0.0f;
};

// The end of the race: the town's fun.  It never completes by itself.
class HaveFunTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    std::u16string description() const override;
    std::string target_name() const override { return "have_fun"; }
};

} // namespace vanto::quobel_game::vor_lane
