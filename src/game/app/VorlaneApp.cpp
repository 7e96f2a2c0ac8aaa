/*
 * Decides what closing the window does and which exit code a run ends with. A close first saves
 * the running game, then consults the survey hooks, and only then lets the window go. Early ends
 * requested by the framework go through DoExit, whose stored code later feeds the start's outcome.
 */
#include "game/app/VorlaneApp.h"

#include "game/app/VorlaneScreenSystem.h"
#include "game/base/ExitSurveyOffer.h"
#include "game/session/GameSession.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/User.h"
#include "vanto/log/Channels.h"

namespace vanto::quobel_game::vor_lane {

// The menu's exit and the end of the task sets offer the survey through the
// game's one offer, which is this application's for as long as it lives.
VorlaneApp::VorlaneApp() : url_opener_(platform_url_opener())
{
    set_exit_survey_offer([this] { return show_exit_survey(); });
}

VorlaneApp::~VorlaneApp()
{
    // The offer captures this, so it must not outlive the application.
    set_exit_survey_offer({});
}

VorlaneScreenSystem* VorlaneApp::vorlane_screen_system() const
{
    return dynamic_cast<VorlaneScreenSystem*>(game_screen_system());
}

gui::GameScreenSystem* VorlaneApp::make_game_screen_system()
{
    return new VorlaneScreenSystem(*this);
}

bool VorlaneApp::save_running_game()
{
    VorlaneScreenSystem* screens = vorlane_screen_system();
    // Nothing to save counts as success, so a close from the menus is not held up.
    if (screens == nullptr || !screens->game_screen_shown())
        return true;
    GameSession* session = screens->game_session();
    if (session == nullptr)
        return true;
    const std::shared_ptr<logic::User> user = session->user();
    const std::shared_ptr<logic::BaseGame> game = session->game();
    if (!user || !game)
        return true;
    return session->save_game(game, *user).saved();
}

bool VorlaneApp::on_close_request()
{
    if (!save_running_game()) {
        // The first failed save refuses the close, the next lets it through, so a save that keeps
        // failing cannot trap the player. A successful save in between resets this.
        if (!refused_after_failed_save_) {
            refused_after_failed_save_ = true;
            vanto::warning_log().line() << "the window stays open: the game could not be saved" << std::endl;
            return false;
        }
        vanto::warning_log().line() << "closing again: the game is left unsaved" << std::endl;
        return true;
    }
    refused_after_failed_save_ = false;
    if (survey_.made && survey_.made()) {
        if (survey_.open_link)
            survey_.open_link();
        else
            open_survey_url(survey_url_path_.empty() ? survey_url_path() : survey_url_path_, url_opener_);
        return true;
    }
    // Returning false keeps the window open for the survey; when none is put up, the close goes
    // ahead.
    if (survey_.show && survey_.show())
        return false;
    return true;
}

void VorlaneApp::EndSessionHook()
{
    if (!save_running_game())
        vanto::warning_log().line() << "the session ends: the game could not be saved" << std::endl;
}

void VorlaneApp::HandleCmdLineParam(const std::string& name, const std::string& value)
{
    const bool was_ending = shutdown;
    KivoAppBase::HandleCmdLineParam(name, value);
    // Only a parameter that itself caused the shutdown counts as a failure; the 1 then replaces a
    // stored 0.
    if (shutdown && !was_ending)
        DoExit(1);
}

void VorlaneApp::DoExit(int code)
{
    // Codes 0 then 1 leave 1, and 2 then 0 leave 2, so a later clean exit cannot hide a failure.
    if (!exit_code_ || *exit_code_ == 0)
        exit_code_ = code;
    shutdown = true;
}

} // namespace vanto::quobel_game::vor_lane
