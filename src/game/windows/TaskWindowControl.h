#pragma once

// What the statistics, task list and task race windows share: a window
// over its layout node (the whole layout unless the layout says otherwise),
// an exit button and a title laid out under the node, and the way they
// take input: every event nobody else took is theirs, but the pointer on
// the HUD's buttons passes through; Escape, the exit button and a press
// the window counts as beside it ask for "close_screen".

#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class PropertyControlHolder;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

class TaskWindowControl : public quobel::Control {
public:
    ~TaskWindowControl() override;

    // Runs "close_screen" at once.
    void close();

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;

    gui::ButtonWithSpots& exit_button() { return exit_; }

protected:
    // Bound to the layout node `path` when both layouts are there; the
    // exit button closes the window.
    TaskWindowControl(Scene* scene, std::string path);

    // The exit button at "<path>/exit": its back, then the language's text
    // at the key; its size in design mode the back's extent.  Nothing
    // without the layouts, and only the binding without a scene.  The
    // caller attaches the button.
    void build_exit(const std::string& text_key);
    // The title at "<path>/title/text" in the title style.
    void build_title(const std::string& text_key);
    // A press at the point (screen coordinates) that no control took
    // closes the window: on a transparent pixel of the background, or
    // anywhere without one.
    virtual bool press_closes(const math::Point2<int>& point);

    Scene* scene_;
    const std::string path_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    std::shared_ptr<Kivo::Image> background_;
    gui::ButtonWithSpots exit_;
    std::unique_ptr<quobel::PropertyControlHolder> exit_holder_;
    gui::SpotsPanel title_;
};

} // namespace vanto::quobel_game::vor_lane
