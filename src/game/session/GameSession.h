#pragma once

// The game's session: besides the framework's session it owns the user
// list, the high-score table and the music player, and carries out the
// "save_game" and "load_game" requests at its next update.

#include "game/music/MusicPlayer.h"
#include "game/session/HighScores.h"
#include "game/session/SavedGames.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/UserManager.h"

#include <memory>

namespace vanto::quobel_game::logic {
struct BaseAction;
class PacketActionRegistrator;
} // namespace vanto::quobel_game::logic

namespace vanto::quobel_game::vor_lane {

class GameSession : public logic::BaseGameSession {
public:
    // The user list of the profiles folder.
    GameSession();
    // Another profiles folder (the tests' own).
    explicit GameSession(const std::string& profiles_folder);
    // Saves the current user first.
    ~GameSession() override;

    logic::UserManager& user_manager() { return user_manager_; }
    HighScoresTable& high_scores() { return high_scores_; }
    MusicPlayer& music_player() { return music_player_; }
    const MusicPlayer& music_player() const { return music_player_; }
    bool save_requested() const { return save_requested_; }
    bool load_requested() const { return load_requested_; }

    // "save_game" and "load_game" only ask; the next update acts.
    void on_action(const logic::BaseAction& action);

    // Writes the game and its summary.  Asked while an action is being
    // dispatched, it only asks for a save at the next update (the state may
    // be half changed).  A failure is logged and the player is told what the
    // disk keeps.
    SaveResult save_game(const std::shared_ptr<logic::BaseGame>& game, const logic::User& user);
    static std::shared_ptr<logic::BaseGame> load_game(const logic::User& user);
    static bool has_saved_game(const logic::User& user);
    static void delete_saved_game(const logic::User& user);
    static std::shared_ptr<LastGameInfo> load_last_game_info(const std::shared_ptr<GameResources>& resources,
                                                             const std::shared_ptr<logic::User>& user);

protected:
    void on_user_changed() override {}
    // The music's tick, then the save and load requests.
    void on_update(float dt) override;
    // Logs the failure and shows a message box to the player that says what
    // the disk now holds.
    virtual void report_save_failure(const SaveResult& result);
    // A load request that found no game it could take: logged, and the
    // player told why (the file stays as it is).
    virtual void report_load_failure(const std::string& file, const std::string& reason);

private:
    logic::UserManager user_manager_;
    HighScoresTable high_scores_;
    MusicPlayer music_player_;
    bool save_requested_ = false;
    bool load_requested_ = false;
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace vanto::quobel_game::vor_lane
