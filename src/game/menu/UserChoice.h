#pragma once

// Who plays when the main menu comes up, and how a new game starts without
// the character wizard: the hero takes the login name and the boy's look.

#include <memory>
#include <string>

namespace vanto::quobel_game::vor_lane {

class Game;
class GameSession;

// The look a new hero gets.
inline constexpr const char* new_hero_look_set = "boy_set";

enum class StartChoice {
    // The session has a user, or the player picks one from the menu.
    show_menu,
    // No profile at all: User_0 was made and a new game is to start at once.
    start_new_game,
};

// With no current user: the last logged user (or the profile played last,
// see log_in_last_user) and the menu, else the default profile and a new
// game.  Profiles that cannot be read are left on disk.
StartChoice choose_start_user(GameSession& session);

// Builds the game's main scene, names its hero `hero_name` with the new
// hero's look, and attaches the game with its screen pushed at once.  False
// (nothing attached) when the main scene cannot be made.  A saved game of
// the user stays until the new game is saved over it.
bool start_new_game(GameSession& session, const std::shared_ptr<Game>& game, const std::u16string& hero_name);

} // namespace vanto::quobel_game::vor_lane
