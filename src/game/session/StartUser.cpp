/*
 * Settles which profile a run begins with by trying three sources in turn: the recorded name, the
 * listed profile with the newest file, and a freshly made one. Whichever user is found or made
 * becomes the session's user. The two fallbacks also rewrite the last-user record, so that the
 * next start can go by the name again.
 */
#include "game/session/StartUser.h"

#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/User.h"
#include "game_framework/logic/UserManager.h"
#include "platform/files/FileSystem.h"
#include "platform/text/CodePage.h"
#include "platform/window/MessageBox.h"
#include "vanto/log/Channels.h"

#include <cstdint>
#include <string>

namespace vanto::quobel_game::vor_lane {

namespace {

void tell_player(const std::u16string& text)
{
    platform::MessageBoxRequest box;
    box.caption = u"Vorlane";
    box.text = text;
    box.icon = platform::MessageBoxIcon::Warning;
    platform::ShowMessageBox(box);
}

// Of the listed users, the one whose profile file was written last.
std::shared_ptr<logic::User> played_last(logic::UserManager& users)
{
    std::shared_ptr<logic::User> best;
    std::uint64_t best_time = 0;
    for (const std::u16string& name : users.names()) {
        std::shared_ptr<logic::User> user = users.load_user(name);
        if (!user)
            continue;
        const std::uint64_t written = platform::FileWriteTime(users.user_folder(user->key()) + "/user.dat");
        // The first profile that loads is taken even when its write time is 0. After that only a
        // later time wins, so on a tie the profile listed first stays.
        if (!best || written > best_time) {
            best = std::move(user);
            best_time = written;
        }
    }
    return best;
}

} // namespace

void tell_unreadable_profiles(const logic::UserManager& users)
{
    if (!users.names_recovered() || users.unreadable_profiles().empty())
        return;
    std::u16string folders;
    for (const std::string& key : users.unreadable_profiles())
        folders += (folders.empty() ? u"" : u", ") + platform::Cp1251ToWide(users.user_folder(key));
    tell_player(u"The list of players was damaged and has been made again from the players' folders. "
                u"These profiles could not be read and start afresh; their folders and saved games are kept: " +
                folders + u".");
}

std::shared_ptr<logic::User> create_default_user(logic::UserManager& users, logic::BaseGameSession& session)
{
    int n = 0;
    auto name_of = [](int i) {
        const std::string digits = std::to_string(i);
        return u"User_" + std::u16string(digits.begin(), digits.end());
    };
    std::u16string name = name_of(n);
    // The lowest free number is taken, gaps included: with User_0 and User_2 listed, the loop
    // stops at User_1.
    while (users.has_user(name))
        name = name_of(++n);
    std::shared_ptr<logic::User> user = users.create_user(name);
    users.save_user(*user);
    session.set_user(user);
    users.set_last_user(name);
    return user;
}

std::shared_ptr<logic::User> log_in_last_user(logic::UserManager& users, logic::BaseGameSession& session)
{
    // This comes before any return, so the player hears of unreadable profiles whichever way the
    // user is then found.
    tell_unreadable_profiles(users);
    const std::u16string last = users.last_user_name();
    // A recorded name that is listed but does not load falls through to the search below, just as
    // a missing record does.
    if (!last.empty() && users.has_user(last)) {
        if (std::shared_ptr<logic::User> user = users.load_user(last)) {
            session.set_user(user);
            return user;
        }
    }
    if (users.names().empty())
        return nullptr;
    std::shared_ptr<logic::User> user = played_last(users);
    // Names can be listed without any of them loading. log_in_start_user then makes a default
    // profile, whose name differs from the listed ones, so it does not take over an unreadable
    // profile.
    if (!user)
        return nullptr;
    vanto::warning_log().line() << "the last user is not on record; '" << user->name() << "' played last"
                                << std::endl;
    // With a single listed name there was nothing to choose between, so only the log notes it.
    if (users.names().size() > 1)
        tell_player(u"The record of who played last could not be read. The game goes on with " + user->name() +
                    u", whose profile was saved last.");
    session.set_user(user);
    users.set_last_user(user->name());
    return user;
}

std::shared_ptr<logic::User> log_in_start_user(logic::UserManager& users, logic::BaseGameSession& session)
{
    if (std::shared_ptr<logic::User> user = log_in_last_user(users, session))
        return user;
    return create_default_user(users, session);
}

} // namespace vanto::quobel_game::vor_lane
