#pragma once

// The scene's task list: the task set in progress, when each set was begun,
// the days the opponents need per finishing place, and the current tasks.

#include "game_framework/logic/BaseSceneObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel_game::vor_lane {

class BaseTaskSceneObject;

class TasksSceneObject : public logic::BaseSceneObject {
public:
    static constexpr std::uint32_t version = 0;

    // One activation of a task set: its name and its start in days.
    struct Activation {
        std::string task_set;
        float start_day = 0.0f;
    };

    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;

    // The set in progress; empty when none is.
    const std::string& current_task_set() const { return current_task_set_; }
    const std::vector<Activation>& activation_history() const { return activation_history_; }
    // Days per finishing place of the opponents.
    const std::vector<float>& opponent_days() const { return opponent_days_; }
    const std::vector<std::shared_ptr<BaseTaskSceneObject>>& tasks() const { return tasks_; }
    // A task screen is shown or about to be (the clouds of an unlocked
    // building wait for it); none is yet.
    virtual bool task_screen_shown_or_due() const { return false; }

private:
    std::string current_task_set_;
    std::vector<Activation> activation_history_;
    std::vector<float> opponent_days_;
    std::vector<std::shared_ptr<BaseTaskSceneObject>> tasks_;
};

} // namespace vanto::quobel_game::vor_lane
