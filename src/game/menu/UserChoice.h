#pragma once

// Who plays when the main menu comes up.  The last logged user when his
// user file and his last game both read; otherwise the profiles screen when
// any profile is listed, or, with none at all, the default profile User_0
// and a new game.  No profile is deleted on the way: one that cannot be
// read is listed on the profiles screen like the others.

#include <memory>

namespace vanto::quobel_game::vor_lane {

class GameSession;
struct LastGameInfo;

enum class StartChoice {
    // The session has a user: the menu with the welcome text.
    show_menu,
    // Profiles are listed but the last user cannot be restored.
    show_profiles,
    // No profile at all: User_0 was made current and a new game is to start.
    start_new_game,
    // The session had a user already and "debug/@fast_start" is set.
    fast_start,
};

// With no current user: as above.  `last_game` receives the current user's
// last game (empty unless the choice is show_menu or fast_start).
StartChoice choose_start_user(GameSession& session, std::shared_ptr<LastGameInfo>& last_game);

} // namespace vanto::quobel_game::vor_lane
