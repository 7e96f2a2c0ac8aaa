#pragma once

// The scene's task race: the task set in progress and its tasks, when each
// set was begun and the hero's place in it, the days the opponents need per
// finishing place, the rewards per place and the trophies of the finished
// sets.  When the hero has done every task (or, in hardcore mode, the
// opponents have all finished first) and the map is quiet, the set ends:
// the rewards are paid once, a trophy is kept, the set's "on_complete"
// actions run and the game is saved.

#include "game/scene/SceneObject.h"
#include "game/tasks/Trophies.h"
#include "game_framework/NamedProperties.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class Control;
class QuobelPropertyHolder;
}

namespace vanto::quobel_game::logic {
struct BaseAction;
class PacketActionRegistrator;
}

namespace vanto::quobel_game::vor_lane {

class BaseTaskSceneObject;
class CurrentTasksIconRenderable;
class FinalScreenControl;
class MoveControlsController;
class Scene;
class TaskProgressScreenControl;
class TasksScreenControl;
class TaskWinnerScreenControl;
class TrophyRoomScreenControl;

class TasksSceneObject : public SceneObject {
public:
    static constexpr std::uint32_t version = 7;

    // One activation of a task set: its name, its start in days (the part of
    // that day already spent as a fraction) and the hero's 0-based place,
    // -1 until the set ends.
    struct TaskSetRecord {
        std::string name;
        float start_day = 0.0f;
        std::int32_t place = -1;
    };

    TasksSceneObject();
    TasksSceneObject(const TasksSceneObject&) = delete;
    TasksSceneObject& operator=(const TasksSceneObject&) = delete;
    ~TasksSceneObject() override;

    void write(io::OStream& stream) const override;
    // Versions 0 to 7; what an older version lacks keeps its value.
    void read(io::IStream& stream) override;

    // Binds the rewards table, hears the set's actions, and reloads the
    // current set's action lists (and its day limits, when a save had none).
    void activate() override;
    void deactivate() override;
    void on_update(float dt) override;
    // Posts the task icons on the map (layer 0, level 1) in place of those
    // posted before.
    void on_resources_loaded() override;

    // Makes the named set the current one: its tasks from the set's node,
    // a new record, the opponents' day limits.  An empty name empties the
    // task list only.
    void activate_task_set(const std::string& name);
    // Rebuilds the task list from the ";"-separated ids.
    void read_task_list(const std::string& text);
    // Puts a task made by hand (for instance a kind the factory lacks) at
    // the end of the current list; it joins the scene as the set's own do.
    void add_task(const std::shared_ptr<BaseTaskSceneObject>& task);

    // The set in progress; empty when none is.
    std::string current_task_set() const;
    const std::vector<TaskSetRecord>& task_set_history() const { return task_set_history_; }
    // Days per finishing place of the opponents.
    const std::vector<float>& opponent_days() const { return opponent_days_; }
    const std::vector<std::shared_ptr<BaseTaskSceneObject>>& tasks() const { return tasks_; }
    const Trophies& trophies() const { return trophies_; }
    bool final_set() const { return final_set_; }
    // The game's end has been reached and its final screen not yet left.
    bool final_screen_due() const { return final_screen_due_; }
    bool set_finished() const { return set_finished_; }
    bool rewarded() const { return rewarded_; }
    bool on_start_pending() const { return on_start_pending_; }
    bool tasks_screen_due() const { return tasks_screen_due_; }
    bool tasks_screen_shown() const { return tasks_screen_ != nullptr; }
    bool winner_screen_shown() const { return winner_screen_shown_; }
    bool task_progress_screen_shown() const { return task_progress_screen_ != nullptr; }
    bool trophy_room_shown() const { return trophy_room_ != nullptr; }
    // The screens as the start's makers made them, each as its own class
    // where that class is known (or as any other it is, empty when it is
    // not).  The task list, the race and the winner screen while they exist.
    template <class Screen = TasksScreenControl>
    std::shared_ptr<Screen> tasks_screen() const
    {
        return std::dynamic_pointer_cast<Screen>(tasks_screen_);
    }
    template <class Screen = TaskProgressScreenControl>
    std::shared_ptr<Screen> task_progress_screen() const
    {
        return std::dynamic_pointer_cast<Screen>(task_progress_screen_);
    }
    template <class Screen = TaskWinnerScreenControl>
    std::shared_ptr<Screen> winner_screen() const
    {
        return std::dynamic_pointer_cast<Screen>(winner_screen_);
    }
    // The end of the game's screen after the last set, while it is there.
    template <class Screen = FinalScreenControl>
    std::shared_ptr<Screen> final_screen() const
    {
        return std::dynamic_pointer_cast<Screen>(final_screen_);
    }
    // The trophy room of the set that ended, until it is done.
    template <class Screen = TrophyRoomScreenControl>
    std::shared_ptr<Screen> trophy_room() const
    {
        return std::dynamic_pointer_cast<Screen>(trophy_room_);
    }
    static constexpr const char* tasks_screen_name = "tasks_screen";
    static constexpr const char* task_progress_screen_name = "task_progress_screen";
    // The makers of the screens the set opens: the task list and the race
    // (for the scene), the winner screen, the trophy room (given a
    // TrophyRoomValues, a TrophyCeremony) and the end of the game's screen
    // (given the function its close runs; none where the windows cannot be
    // laid out).
    static constexpr const char* tasks_screen_maker = "tasks";
    static constexpr const char* task_progress_screen_maker = "task_progress";
    static constexpr const char* winner_screen_maker = "task_winner";
    static constexpr const char* trophy_room_maker = "trophy_room";
    static constexpr const char* final_screen_maker = "final_screen";
    struct TrophyRoomValues {
        std::shared_ptr<Kivo::Image> hero_picture;
        std::string character_set;
        const Trophies* trophies = nullptr;
        std::function<void()> on_exit;
    };
    // The task icons now on the map; empty until the resources load.
    const std::shared_ptr<CurrentTasksIconRenderable>& tasks_icon() const { return tasks_icon_; }

    // The rewards of a 0-based place; 0 beyond the tables.
    float morale_reward(unsigned place) const;
    std::uint32_t score_reward(unsigned place) const;

    // The task list screen is shown or about to be.
    virtual bool task_screen_shown_or_due() const { return tasks_screen_ != nullptr || tasks_screen_due_; }

    void on_action(const logic::BaseAction& action);

protected:
    // The winner screen of the set that just ended has finished.
    virtual bool winner_screen_done() const;

private:
    Scene* town() const;
    std::string scene_name() const;
    std::string sets_path() const;
    std::shared_ptr<quobel::QuobelPropertyHolder> make_holder(const std::string& node) const;
    void load_action_list(const std::string& key, std::vector<NamedProperties>& actions,
                          std::shared_ptr<quobel::QuobelPropertyHolder>& holder);
    void bind_opponent_days();
    void remove_tasks();
    bool map_quiet() const;
    bool opponents_complete() const;
    void end_set();
    Trophies::Trophy make_trophy() const;
    void run_named_action(const std::string& name, const std::vector<std::pair<std::string, std::string>>& params);
    bool in_session() const;
    void post(const logic::BaseAction& action);
    // Attaches the screen and slides it in from above the screen.
    void slide_in(const char* name, quobel::Control& screen);
    // Lets go of the screens that have slid out.
    void release_hidden_screens();
    // The set's task list, slid in over the town.
    void open_tasks_screen();
    // The last set's end: the final screen over the town.
    void open_final_screen(Scene& scene);
    // The trophy room's ceremony; null without a room.
    TrophyCeremony* ceremony() const;

    std::vector<std::shared_ptr<BaseTaskSceneObject>> tasks_;
    std::vector<TaskSetRecord> task_set_history_;
    bool final_set_ = false;
    Trophies trophies_;
    std::vector<float> opponent_days_;
    bool tasks_screen_due_ = false;
    // Read from a save made while the task list was up or coming.
    bool list_due_when_saved_ = false;
    bool winner_screen_shown_ = false;
    // The final screen was opened and has not been left: a game closed on
    // it (or in the last trophy room) shows it again when it goes on.
    bool final_screen_due_ = false;
    bool final_screen_to_reopen_ = false;
    std::shared_ptr<quobel::Control> tasks_screen_;
    std::shared_ptr<quobel::Control> task_progress_screen_;
    std::shared_ptr<quobel::Control> winner_screen_;
    std::shared_ptr<quobel::Control> final_screen_;
    std::shared_ptr<quobel::Control> trophy_room_;
    std::shared_ptr<MoveControlsController> screen_mover_;
    std::shared_ptr<quobel::QuobelPropertyHolder> set_holder_;
    std::vector<NamedProperties> on_complete_actions_;
    std::shared_ptr<quobel::QuobelPropertyHolder> on_complete_holder_;
    std::vector<NamedProperties> on_start_actions_;
    std::shared_ptr<quobel::QuobelPropertyHolder> on_start_holder_;
    bool on_start_pending_ = false;
    bool set_finished_ = false;
    bool rewarded_ = false;
    bool cheat_pending_ = false;
    bool cheat_with_screens_ = false;
    std::vector<float> morale_bonuses_;
    std::vector<std::uint32_t> score_bonuses_;
    std::shared_ptr<quobel::QuobelPropertyHolder> tasks_holder_;
    std::shared_ptr<logic::PacketActionRegistrator> action_registrator_;
    std::shared_ptr<CurrentTasksIconRenderable> tasks_icon_;
};

} // namespace vanto::quobel_game::vor_lane
