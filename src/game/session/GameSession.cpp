/*
 * Connects the player's save and load requests to the saved-game functions. The action handlers
 * only raise flags, and on_update does the work later, because a save must not run while the
 * dispatcher is dispatching. A save first settles what the current scene owes the player, then
 * writes, and a failure goes to the log and to a message box. The remaining methods forward to the
 * functions of the namespace, whose names are qualified because the members of the same name would
 * hide them.
 */
#include "game/session/GameSession.h"

#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/scene/Scene.h"
#include "game/session/Game.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/User.h"
#include "platform/text/CodePage.h"
#include "platform/window/MessageBox.h"
#include "vanto/log/Channels.h"

namespace vanto::quobel_game::vor_lane {

namespace {

// What the player has won but a box still holds (a won duel's result) is
// his before the game is written: a game closed over that box comes back
// with it paid.  A global spell under way is settled too: the magic of a
// cast still playing is given back, a hero half way through a teleport
// stands at its building.
void pay_what_is_owed(logic::BaseGame& game)
{
    const auto* vorlane = dynamic_cast<const Game*>(&game);
    // A game of another class, or one without a current scene, is saved as it stands.
    if (vorlane == nullptr || !vorlane->current_scene)
        return;
    if (const std::shared_ptr<DuelOpponentsSceneObject>& duels = vorlane->current_scene->duel_opponents())
        duels->pay_owed_prize();
    if (const std::shared_ptr<SpellsSceneObject>& spells = vorlane->current_scene->spells())
        spells->settle_owed_cast();
}

} // namespace

GameSession::GameSession() : GameSession(profiles_folder()) {}

GameSession::GameSession(const std::string& profiles_folder)
    : user_manager_(profiles_folder),
      music_player_(this),
      registrator_(std::make_unique<logic::PacketActionRegistrator>(dispatcher()))
{
    // The handlers capture this session, so the registrator must not outlive it; the destructor
    // resets it explicitly.
    registrator_->add_handler(save_game_id, [this](const logic::BaseAction& action) { on_action(action); });
    registrator_->add_handler(load_game_id, [this](const logic::BaseAction& action) { on_action(action); });
}

GameSession::~GameSession()
{
    // Writes the user's own record; the game is not saved here.
    if (const std::shared_ptr<logic::User> current = user())
        user_manager_.save_user(*current);
    registrator_.reset();
}

void GameSession::on_action(const logic::BaseAction& action)
{
    // Several requests before the next update raise the same flag and lead to one save or one
    // load.
    if (action.id == save_game_id)
        save_requested_ = true;
    else if (action.id == load_game_id)
        load_requested_ = true;
}

void GameSession::on_update(float dt)
{
    (void)dt;
    if (music_player_.music_id() >= 0)
        music_player_.tick();
    // The save comes before the load: when both are requested in one frame, the load reads the
    // game that was just written.
    if (save_requested_) {
        // Cleared before the call, because save_game() raises the flag again when it has to defer;
        // clearing it afterwards would lose that request.
        save_requested_ = false;
        const std::shared_ptr<logic::User> current = user();
        // Without an attached game or a user the request is dropped, not kept for a later update.
        if (const std::shared_ptr<logic::BaseGame> attached = game(); attached && current)
            save_game(attached, *current);
    }
    if (load_requested_) {
        load_requested_ = false;
        if (const std::shared_ptr<logic::User> current = user()) {
            std::string reason;
            if (std::shared_ptr<logic::BaseGame> loaded = vor_lane::load_game(*current, &reason))
                attach_game(std::move(loaded), true);
            else if (!reason.empty())
                report_load_failure(saved_game_files(*current).game, reason);
        }
    }
}

SaveResult GameSession::save_game(const std::shared_ptr<logic::BaseGame>& game, const logic::User& user)
{
    if (dispatcher().dispatching()) {
        // The deferred save is made by on_update for the game and user the session has then, not
        // for the arguments of this call. The caller must read the deferred step as not written
        // yet.
        save_requested_ = true;
        SaveResult later;
        later.step = SaveStep::deferred;
        return later;
    }
    if (game)
        pay_what_is_owed(*game);
    SaveResult result = vor_lane::save_game(game, user);
    if (!result.saved())
        report_save_failure(result);
    return result;
}

void GameSession::report_save_failure(const SaveResult& result)
{
    vanto::error_log().line() << "the game was not saved: " << save_step_name(result.step) << " of '"
                              << result.file << "' failed: " << result.reason << std::endl;
    // Joins step and reason as "step: reason" for the box, which takes UTF-16, while the log line
    // above takes the UTF-8 text as it is.
    const std::u16string why = platform::Utf8ToWide(save_step_name(result.step)) + u": " +
                               platform::Utf8ToWide(result.reason);
    platform::MessageBoxRequest box;
    box.caption = u"Vorlane";
    // The wording depends on what the failed save left on the disk, not on the step that failed,
    // so the player learns which game a later load would find.
    switch (result.left) {
    case SaveLeft::previous:
        box.text = u"The game could not be saved (" + why + u"). The previous save is kept.";
        break;
    case SaveLeft::new_files:
        box.text = u"The game was saved, but the disk did not confirm it (" + why +
                   u"). The save may be lost if the computer stops now.";
        break;
    case SaveLeft::new_game:
        box.text = u"The game was saved, but not what the menu shows of it (" + why +
                   u"). The menu shows the previous game.";
        break;
    }
    box.icon = platform::MessageBoxIcon::Warning;
    platform::ShowMessageBox(box);
}

void GameSession::report_load_failure(const std::string& file, const std::string& reason)
{
    vanto::error_log().line() << "the saved game '" << file << "' was not loaded: " << reason << std::endl;
    platform::MessageBoxRequest box;
    box.caption = u"Vorlane";
    // The box gives only the reason; the file's path goes to the log alone.
    box.text = u"The saved game could not be read (" + platform::Utf8ToWide(reason) +
               u"). The file is kept as it is; a new game can be started.";
    box.icon = platform::MessageBoxIcon::Warning;
    platform::ShowMessageBox(box);
}

std::shared_ptr<logic::BaseGame> GameSession::load_game(const logic::User& user)
{
    // No reason is asked for here, so a failed load through this method shows no box, unlike one
    // requested by the load action.
    return vor_lane::load_game(user);
}

bool GameSession::has_saved_game(const logic::User& user)
{
    return vor_lane::has_saved_game(user);
}

void GameSession::delete_saved_game(const logic::User& user)
{
    vor_lane::delete_saved_game(user);
}

std::shared_ptr<LastGameInfo> GameSession::load_last_game_info(const std::shared_ptr<GameResources>& resources,
                                                               const std::shared_ptr<logic::User>& user)
{
    return vor_lane::load_last_game_info(resources, user);
}

} // namespace vanto::quobel_game::vor_lane
