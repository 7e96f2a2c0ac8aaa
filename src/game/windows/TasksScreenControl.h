#pragma once

// The task list: one line per task of the current set, each with its back,
// check box, description and the icon of the task's place; a click on a
// line offers help (a walk to the building, a hint for other kinds, a note
// for a finished task).  Escape, the exit button and a click beside the
// window's shape ask for "close_screen"; clicks on the HUD's buttons pass
// through.

#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"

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

class TasksScreenControl : public quobel::Control {
public:
    explicit TasksScreenControl(Scene* scene);
    ~TasksScreenControl() override;

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    // Walks to the building when the help box was answered "yes".
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

    // The help of the line's task.
    void on_help(const std::weak_ptr<BaseTaskSceneObject>& task);
    // Runs "close_screen" at once.
    void close();

    const std::vector<std::shared_ptr<gui::ButtonWithSpots>>& lines() const { return lines_; }
    gui::ButtonWithSpots& exit_button() { return exit_; }
    const std::shared_ptr<gui::MessageBoxControl>& help_box() const { return help_box_; }

private:
    Scene* scene_;
    std::shared_ptr<Kivo::Image> background_;
    gui::SpotsPanel title_;
    std::vector<std::shared_ptr<gui::ButtonWithSpots>> lines_;
    std::vector<std::unique_ptr<quobel::PropertyControlHolder>> line_holders_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    gui::ButtonWithSpots exit_;
    std::unique_ptr<quobel::PropertyControlHolder> exit_holder_;
    std::shared_ptr<gui::MessageBoxControl> help_box_;
    std::weak_ptr<BaseTaskSceneObject> help_task_;
};

} // namespace vanto::quobel_game::vor_lane
