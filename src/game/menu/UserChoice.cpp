/*
 * Works out who plays by a chain of early returns, the cheapest answer first: the session's own
 * user, then the remembered one, then any listed name, then a new default user. The caller's
 * last-game pointer is emptied at the start, so the profile list and new-game results leave it
 * empty.
 */
#include "game/menu/UserChoice.h"

#include "game/base/Options.h"
#include "game/session/StartUser.h"
#include "game/session/GameSession.h"
#include "game_framework/logic/User.h"

namespace vanto::quobel_game::vor_lane {

StartChoice choose_start_user(GameSession& session, std::shared_ptr<LastGameInfo>& last_game)
{
    last_game.reset();
    if (session.user()) {
        last_game = GameSession::load_last_game_info(session.resources(), session.user());
        return fast_start_value.value() ? StartChoice::fast_start : StartChoice::show_menu;
    }
    logic::UserManager& users = session.user_manager();
    tell_unreadable_profiles(users);
    const std::u16string last = users.last_user_name();
    if (!last.empty() && users.has_user(last))
        if (std::shared_ptr<logic::User> user = users.load_user(last)) {
            std::shared_ptr<LastGameInfo> game = GameSession::load_last_game_info(session.resources(), user);
            if (game) {
                // The session gets the user only after his last game has read, so a failed restore
                // leaves it without one.
                session.set_user(user);
                last_game = std::move(game);
                return StartChoice::show_menu;
            }
        }
    if (!users.names().empty())
        return StartChoice::show_profiles;
    create_default_user(users, session);
    return StartChoice::start_new_game;
}

} // namespace vanto::quobel_game::vor_lane
