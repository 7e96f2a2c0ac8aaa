#pragma once

// The users of one profiles folder: "user_names.dat" lists them (the next
// key, then name and key per user), "last_logged_user.dat" names the last
// one to log in, and each user's folder, named after the user's key, holds
// the user's "user.dat" and saved game.
//
// Every file is written beside its place as "<name>.tmp", always made new
// (whatever stood under that name, a symbolic link too, is removed first and
// never followed), and put in place only when it was written whole, so a
// failed write leaves the old file; a write whose folder the disk did not
// confirm counts as failed.  Failures are logged and never thrown.  Only
// regular files are read: a pipe or device reads as a damaged file.  Only folders whose name is a key
// (decimal digits) directly in the profiles folder are ever deleted.

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vanto::quobel_game::logic {

class User;

class UserManager {
public:
    explicit UserManager(std::string profiles_folder);
    ~UserManager();
    UserManager(const UserManager&) = delete;
    UserManager& operator=(const UserManager&) = delete;

    // Reads the user list; users read before a damage stay.  A list that
    // cannot be read whole, holds an entry whose key is not a key, or lists
    // a key twice (the first name keeps it) is damaged: it is kept aside as
    // "user_names.dat.damaged" and the list is made again: every key folder
    // holding a "user.dat" or "game.sav" that the list lost is a user again,
    // named "User_<key>" (or the first free "User_<n>"), and the new list is
    // saved.  A missing list is made again the same way when such folders
    // are there.
    void load_names();
    // Whether the last load_names made the list again, and the keys of the
    // users found again whose "user.dat" cannot be read (they start fresh
    // and keep their folders).
    bool names_recovered() const;
    const std::vector<std::string>& unreadable_profiles() const;
    bool save_names();

    // The last logged user's name, empty when none is recorded.
    std::u16string last_user_name();
    bool set_last_user(const std::u16string& name);

    bool has_user(const std::u16string& name) const;
    // A new user under the next key whose folder does not exist yet; the
    // list is saved, the user's own file is not.
    std::shared_ptr<User> create_user(const std::u16string& name);
    // The user read from its file; empty when the name is not listed.  A
    // missing or damaged file gives a fresh user under the same key, whose
    // folder stays as it is.
    std::shared_ptr<User> load_user(const std::u16string& name);
    bool save_user(const User& user);
    // Deletes the user's folder and entry (the last entry takes its place),
    // then saves the list.  A folder that another listed user has the key of
    // stays.
    void remove_user(const std::u16string& name);

    // The user names in name order.
    const std::multiset<std::u16string>& names() const;
    const std::string& folder() const;
    // The folder of a user's key.
    std::string user_folder(const std::string& key) const;

private:
    void recover_names();
    // The key folders holding a "user.dat" or a "game.sav", shortest and
    // then lowest key first.
    std::vector<std::string> profile_keys() const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether a text can be a user's key: one or more decimal digits.
bool is_user_key(const std::string& key);

} // namespace vanto::quobel_game::logic
