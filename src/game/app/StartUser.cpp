/*
 * Settles which user a run begins with and makes that user the session's. The last user is tried
 * first; a fresh default profile is the fallback, so a user is set on both paths.
 */
#include "game/app/StartUser.h"

#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/User.h"
#include "game_framework/logic/UserManager.h"

#include <string>

namespace vanto::quobel_game::vor_lane {

std::shared_ptr<logic::User> create_default_user(logic::UserManager& users, logic::BaseGameSession& session)
{
    int n = 0;
    auto name_of = [](int i) {
        const std::string digits = std::to_string(i);
        return u"User_" + std::u16string(digits.begin(), digits.end());
    };
    std::u16string name = name_of(n);
    // With "User_0" and "User_1" taken, the loop stops at "User_2"; existing profiles are not
    // reused.
    while (users.has_user(name))
        name = name_of(++n);
    std::shared_ptr<logic::User> user = users.create_user(name);
    users.save_user(*user);
    session.set_user(user);
    users.set_last_user(name);
    return user;
}

std::shared_ptr<logic::User> log_in_start_user(logic::UserManager& users, logic::BaseGameSession& session)
{
    const std::u16string last = users.last_user_name();
    if (!last.empty() && users.has_user(last)) {
        // A listed name whose load yields null also falls through to a new profile.
        if (std::shared_ptr<logic::User> user = users.load_user(last)) {
            session.set_user(user);
            return user;
        }
    }
    return create_default_user(users, session);
}

} // namespace vanto::quobel_game::vor_lane
