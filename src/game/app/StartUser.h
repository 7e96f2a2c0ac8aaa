#pragma once

// The user a run starts with: the last logged user when the list still has
// that name, else a new default profile.

#include <memory>

namespace vanto::quobel_game::logic {
class BaseGameSession;
class User;
class UserManager;
}

namespace vanto::quobel_game::vor_lane {

// "User_0", or the first "User_<n>" not taken yet: created, saved, made the
// session's user and recorded as the last user.
std::shared_ptr<logic::User> create_default_user(logic::UserManager& users, logic::BaseGameSession& session);

// The last logged user (loaded, made the session's user), or the default
// profile when there is none.
std::shared_ptr<logic::User> log_in_start_user(logic::UserManager& users, logic::BaseGameSession& session);

} // namespace vanto::quobel_game::vor_lane
