#pragma once

// The user a run starts with: the last logged user when the list still has
// that name, else the profile played last, else a new default profile.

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

// When the user list had to be made again from the profile folders and some
// of them could not be read, the player is told which (once per list).
void tell_unreadable_profiles(const logic::UserManager& users);

// The last logged user, loaded and made the session's user.  When the record
// of the last user is missing, damaged or names nobody listed, the profile
// played last stands in (the only one listed, or of several the one whose
// "user.dat" was written last; the player is told then) and is recorded as
// the last user.  Empty when no user is listed.  Profiles that the user list
// had lost and whose "user.dat" cannot be read are told to the player.
std::shared_ptr<logic::User> log_in_last_user(logic::UserManager& users, logic::BaseGameSession& session);

// The last logged user as above, or the default profile when there is none.
std::shared_ptr<logic::User> log_in_start_user(logic::UserManager& users, logic::BaseGameSession& session);

} // namespace vanto::quobel_game::vor_lane
