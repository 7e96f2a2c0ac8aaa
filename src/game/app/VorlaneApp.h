#pragma once

// The game's application: the framework's game application with the game's
// screen system, and what happens when the player closes the window.  A
// close while the game screen is shown saves the running game first; a close
// whose save failed is refused once (the session has told the player), and
// the next close quits.  With the exit survey on, the first close shows the
// survey and stays open; a close after it opens the survey's link and quits.
//
// The framework's fatal start failures do not leave the process at once:
// they end the run, so the shutdown steps still run, and the start's
// outcome gives the process's exit status.

#include "game/app/StartOutcome.h"
#include "game/app/SurveyUrl.h"
#include "game_framework/screens/GameApp.h"

#include <functional>
#include <optional>
#include <string>

namespace vanto::quobel_game::vor_lane {

class VorlaneScreenSystem;

// The exit survey screen, as the menus provide it.
struct ExitSurvey {
    // Whether the survey screen has been made in this run.
    std::function<bool()> made;
    // Offers the survey; true when its screen was put up.
    std::function<bool()> show;
    // Opens the survey's link once in a run; without it a close after the
    // survey opens the link itself.
    std::function<void()> open_link;
};

class VorlaneApp : public gui::App {
public:
    VorlaneApp();
    ~VorlaneApp() override;

    // Without these there is no survey, and a close after one opens nothing.
    void set_exit_survey(ExitSurvey survey) { survey_ = std::move(survey); }
    void set_url_opener(UrlOpener opener) { url_opener_ = std::move(opener); }
    // "survey.url" beside the executable unless set.
    void set_survey_url_path(std::string path) { survey_url_path_ = std::move(path); }
    // Offers the survey once the player leaves (the menu's exit); true when
    // its screen was put up.
    bool show_exit_survey() { return survey_.show && survey_.show(); }

    // Null before the screen system is made.
    VorlaneScreenSystem* vorlane_screen_system() const;

    // The exit code the framework asked for, if it did.
    std::optional<int> exit_code() const { return exit_code_; }
    StartOutcome start_outcome() const { return vor_lane::start_outcome(initialized, exit_code_); }

    gui::GameScreenSystem* make_game_screen_system() override;
    bool on_close_request() override;
    // The session ends without asking: the running game is saved first.
    void EndSessionHook() override;
    // Keeps the first non-zero code and ends the run.
    void DoExit(int code) override;
    // A parameter the framework refuses ends the start as a failure: the
    // framework ends it with code 0, as it ends a hand-over to a running
    // copy, but this start did nothing.
    void HandleCmdLineParam(const std::string& name, const std::string& value) override;

private:
    // Saves the game of the shown game screen for the current user; true
    // when it was saved or there was nothing to save.
    bool save_running_game();

    ExitSurvey survey_;
    UrlOpener url_opener_;
    std::string survey_url_path_;
    std::optional<int> exit_code_;
    bool refused_after_failed_save_ = false;
};

} // namespace vanto::quobel_game::vor_lane
