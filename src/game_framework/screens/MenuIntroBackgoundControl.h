#pragma once

// The control under the main menu.  It draws, in this order of preference,
// a running intro, the loading progress (once it is above 0) or the menu
// background, and calls its finish callback once the menu may show: when
// the intro ends or is skipped with no load running, or when the background
// comes while no intro plays.  Its owner updates it once per frame.

#include "quobel/gui/Control.h"

#include <functional>
#include <memory>

namespace vanto::quobel_game {
class BaseProgressRenderable;
class BaseRenderable;
} // namespace vanto::quobel_game

namespace vanto::quobel_game::gui {

class BaseIntro;

class MenuIntroBackgoundControl : public quobel::Control {
public:
    MenuIntroBackgoundControl();
    ~MenuIntroBackgoundControl() override;

    void update(float dt);

    // Forwarded to the progress renderable, when there is one.
    void set_progress(float progress);
    void set_progress_renderable(std::shared_ptr<BaseProgressRenderable> progress);
    void set_intro(std::shared_ptr<BaseIntro> intro);
    // Calls the finish callback when no intro plays, then drops the progress
    // renderable.
    void set_background(std::shared_ptr<BaseRenderable> background);
    void set_finish_callback(std::function<void()> on_finished);

    const std::shared_ptr<BaseIntro>& intro() const { return intro_; }
    const std::shared_ptr<BaseRenderable>& background() const { return background_; }
    const std::shared_ptr<BaseProgressRenderable>& progress_renderable() const { return progress_; }
    bool has_intro() const { return intro_ != nullptr; }
    bool has_progress() const { return progress_ != nullptr; }
    bool has_background() const { return background_ != nullptr; }
    bool shows_background() const { return !progress_ && !intro_ && background_; }

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_draw(Kivo::Graphics& g) override;

private:
    // The intro is over: the callback, unless a load still runs.
    void intro_ended();

    std::shared_ptr<BaseProgressRenderable> progress_;
    std::shared_ptr<BaseIntro> intro_;
    std::shared_ptr<BaseRenderable> background_;
    std::function<void()> on_finished_;
    bool draw_background_once_ = true;
};

} // namespace vanto::quobel_game::gui
