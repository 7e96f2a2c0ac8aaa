#pragma once

// The exit survey: with "app/@survey_mode" on, leaving the game shows the
// picture "survey" alone on the screen stack for 5 seconds or until a
// click; when it goes, the survey's link opens.  The survey is shown at most
// once in a run and its link opens at most once; a close after it quits.

#include "game/app/SurveyUrl.h"
#include "game/app/VorlaneApp.h"
#include "quobel/gui/BasicScreen.h"

#include <functional>
#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game::gui {
class GameScreenSystem;
}

namespace vanto::quobel_game::vor_lane {

class SurveyScreen : public quobel::BasicScreen {
public:
    static constexpr float shown_seconds = 5.0f;

    // `on_gone` runs when the screen loses the focus (it is popped).
    SurveyScreen(std::shared_ptr<Kivo::Image> picture, gui::GameScreenSystem& system, std::function<void()> on_gone);
    ~SurveyScreen() override;

    void on_calculate() override;
    void on_focus_lost() override;
    void on_draw(Kivo::Graphics& g) override;

    float time_left() const { return time_left_; }

private:
    class SurveyInputHandler;

    gui::GameScreenSystem& system_;
    float time_left_ = shown_seconds;
    std::shared_ptr<Kivo::Image> picture_;
    std::unique_ptr<SurveyInputHandler> input_handler_;
    std::function<void()> on_gone_;
};

// The survey of one run, over the application's screen system.
class ExitSurveyRun {
public:
    ExitSurveyRun(gui::GameScreenSystem& system, UrlOpener opener, std::string url_path = {});
    ~ExitSurveyRun();
    ExitSurveyRun(const ExitSurveyRun&) = delete;
    ExitSurveyRun& operator=(const ExitSurveyRun&) = delete;

    // Puts the survey up when the setting is on, no survey was made yet and
    // the picture loads: every screen is popped and the survey pushed.
    bool show();
    bool made() const { return screen_ != nullptr; }
    // Opens the link unless it was opened before in this run.
    void open_link();
    bool link_opened() const { return link_opened_; }
    // The hooks the application's close asks.
    ExitSurvey hooks();
    const std::shared_ptr<SurveyScreen>& screen() const { return screen_; }

private:
    gui::GameScreenSystem& system_;
    UrlOpener opener_;
    std::string url_path_;
    std::shared_ptr<SurveyScreen> screen_;
    bool link_opened_ = false;
};

// Puts the survey of the run up (the run made last and still alive):
// true when the survey screen was pushed, false when the setting is off,
// a survey was shown before, the picture does not load or no run exists.
bool show_survey_screen();

} // namespace vanto::quobel_game::vor_lane
