#pragma once

// The task list: one line per task of the current set, each with its back,
// check box, description and the icon of the task's place; a click on a
// line offers help (a walk to the building, a hint for other kinds, a note
// for a finished task).  Escape, the exit button and a click beside the
// window's shape ask for "close_screen"; clicks on the HUD's buttons pass
// through.

#include "game/windows/TaskWindowControl.h"
#include "game_framework/gui/ButtonWithSpots.h"

#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class PropertyControlHolder;
}

namespace vanto::quobel_game::gui {
class MessageBoxControl;
}

namespace vanto::quobel_game::vor_lane {

class BaseTaskSceneObject;
class Scene;

class TasksScreenControl : public TaskWindowControl {
public:
    explicit TasksScreenControl(Scene* scene);
    ~TasksScreenControl() override;

    // Walks to the building when the help box was answered "yes".
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

    // The help of the line's task.
    void on_help(const std::weak_ptr<BaseTaskSceneObject>& task);

    const std::vector<std::shared_ptr<gui::ButtonWithSpots>>& lines() const { return lines_; }
    const std::shared_ptr<gui::MessageBoxControl>& help_box() const { return help_box_; }

private:
    std::vector<std::shared_ptr<gui::ButtonWithSpots>> lines_;
    std::vector<std::unique_ptr<quobel::PropertyControlHolder>> line_holders_;
    std::shared_ptr<gui::MessageBoxControl> help_box_;
    std::weak_ptr<BaseTaskSceneObject> help_task_;
};

} // namespace vanto::quobel_game::vor_lane
