/*
 * Keeps the list of users, each a name with a numeric key, and the files behind it: the names
 * file, the last user's name and a folder per key with that user's profile. The constructor loads
 * the list; if it is missing or damaged, it is rebuilt from the key folders and saved. The entries
 * and the multiset of names describe the same users and must change together. Files are written
 * under a temporary name and then swapped in. Stream failures arrive as exceptions, which are
 * logged and become false, an empty name or a fresh user.
 */
#include "game_framework/logic/UserManager.h"

#include "game_framework/logic/User.h"
#include "platform/files/FileSystem.h"
#include "platform/system/DebugOutput.h"
#include "platform/text/CodePage.h"
#include "vanto/Exception.h"
#include "vanto/io/FileStream.h"
#include "vanto/log/Channels.h"
#include "vanto/util/Paths.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace vanto::quobel_game::logic {

namespace {

constexpr std::uint32_t kMask = vanto::io::Stream::default_exceptions;

struct Entry {
    std::u16string name;
    std::string key;
};

// Writes path + ".tmp" and puts it in place only when the stream closed whole.
template <class Body>
bool write_replacing(const std::string& path, Body&& body)
{
    const std::string tmp = path + ".tmp";
    try {
        if (!vanto::create_directories(path))
            throw vanto::io::Failure("its folder cannot be made");
        // Always a new file: nothing that stood under the name is written through.
        if (!platform::MakeRoomForNewFile(tmp))
            throw vanto::io::Failure("a folder stands where its temporary file goes");
        {
            // The inner block destroys the stream before the file is moved. The explicit close
            // lets a failure to write the last data throw while the old file is still in place.
            vanto::io::OFStream out(tmp, vanto::FileMode::trunc | vanto::FileMode::noreplace, kMask);
            body(out);
            out.close();
        }
        bool renamed = false;
        // The flag tells two failures apart: false means the old file still stands, true means the
        // new content is in place and only the confirmation is lacking.
        if (!platform::ReplaceFile(tmp, path, &renamed)) {
            if (!renamed)
                throw vanto::io::Failure("the new file could not replace the old one");
            // In place, but the disk did not confirm it: not reported done.
            vanto::warning_log().line() << "'" << path << "' written, but the disk did not confirm it"
                                        << std::endl;
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        platform::MakeRoomForNewFile(tmp);
        vanto::warning_log().line() << "'" << path << "' not written: " << e.what() << std::endl;
        return false;
    }
}

} // namespace

// Digits only, so a key forms one plain folder name: "12" passes, "", "-1" and "../x" do not.
// Length and leading zeros are not limited here.
bool is_user_key(const std::string& key)
{
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct UserManager::Impl {
    std::string folder;
    std::string names_file;
    std::string last_user_file;
    std::vector<Entry> entries;
    // A multiset, because create_user accepts a name already in use, and removing one such user
    // must leave the other's name listed.
    std::multiset<std::u16string> names;
    std::int32_t next_key = 0;
    std::u16string last_user;
    bool recovered = false;
    std::vector<std::string> unreadable_profiles;

    // The first entry wins if a name is listed twice. The pointer is good only until entries
    // changes.
    const Entry* find(const std::u16string& name) const
    {
        for (const Entry& e : entries)
            if (e.name == name)
                return &e;
        return nullptr;
    }
};

UserManager::UserManager(std::string profiles_folder) : impl_(std::make_unique<Impl>())
{
    impl_->folder = std::move(profiles_folder);
    impl_->names_file = impl_->folder + "/user_names.dat";
    impl_->last_user_file = impl_->folder + "/last_logged_user.dat";
    load_names();
}

// Defined here, where Impl is complete, as unique_ptr needs to delete it.
UserManager::~UserManager() = default;

const std::multiset<std::u16string>& UserManager::names() const
{
    return impl_->names;
}

const std::string& UserManager::folder() const
{
    return impl_->folder;
}

std::string UserManager::user_folder(const std::string& key) const
{
    return impl_->folder + "/" + key;
}

// Without a names file, the key folders decide: if there are none the list stays as it is,
// otherwise it is recovered from them. With a file, the entries read before a failure are kept,
// and recover_names adds what is missing.
void UserManager::load_names()
{
    Impl& m = *impl_;
    m.unreadable_profiles.clear();
    m.recovered = false;
    if (!platform::FileExists(m.names_file)) {
        // A lost list: the profiles still in their folders are users again.
        if (!profile_keys().empty()) {
            vanto::warning_log().line() << "'" << m.names_file << "' is missing; the users are found again in '"
                                        << m.folder << "'" << std::endl;
            m.entries.clear();
            m.names.clear();
            recover_names();
        }
        return;
    }
    bool damaged = false;
    try {
        vanto::io::IFStream in(m.names_file, 0, kMask);
        std::int32_t next_key = 0;
        std::uint32_t count = 0;
        in >> next_key >> count;
        // This value is no count; the real count follows it.
        if (count == 0xFFFFFFFEu)
            in >> count;
        m.next_key = next_key;
        m.entries.clear();
        m.names.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            Entry e;
            in.read_wstring(e.name);
            in.read_string(e.key);
            // The entry has been read whole, so the stream stands at the next one and reading can
            // go on after a bad key.
            if (!is_user_key(e.key)) {
                vanto::warning_log().line() << "'" << m.names_file << "': user '" << e.name << "' with the key '"
                                            << e.key << "' left out" << std::endl;
                damaged = true;
                continue;
            }
            // One folder is one user: a second name on a key is damage, and
            // the first name keeps the folder.
            if (const auto first = std::find_if(m.entries.begin(), m.entries.end(),
                                                [&e](const Entry& listed) { return listed.key == e.key; });
                first != m.entries.end()) {
                vanto::warning_log().line() << "'" << m.names_file << "': user '" << e.name << "' repeats the key '"
                                            << e.key << "' of user '" << first->name << "'; left out" << std::endl;
                damaged = true;
                continue;
            }
            // Inserted first, as the next line moves the name away.
            m.names.insert(e.name);
            m.entries.push_back(std::move(e));
        }
    } catch (const std::exception& e) {
        vanto::warning_log().line() << "'" << m.names_file << "' read in part: " << e.what() << std::endl;
        damaged = true;
    }
    if (damaged)
        recover_names();
}

std::vector<std::string> UserManager::profile_keys() const
{
    const Impl& m = *impl_;
    std::vector<platform::FindData> found;
    platform::FindFiles(m.folder + "/*", found);
    std::vector<std::string> keys;
    for (const platform::FindData& entry : found)
        if ((entry.attributes & platform::kAttributeFolder) != 0 && is_user_key(entry.name) &&
            (platform::FileExists(user_folder(entry.name) + "/user.dat") ||
             platform::FileExists(user_folder(entry.name) + "/game.sav")))
            keys.push_back(entry.name);
    // Shorter keys first, then by character, which is numeric order for keys without leading
    // zeros: "9" comes before "10", where plain string order would reverse them. No conversion is
    // needed, so long keys sort too.
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return keys;
}

// Completes the list from the key folders: entries already read keep their names, other keys get
// default ones. It needs entries filled as far as the file allowed, and ends by writing a new
// list.
void UserManager::recover_names()
{
    Impl& m = *impl_;
    m.recovered = true;
    // The damaged list stays beside the new one as it was.
    const std::string aside = m.names_file + ".damaged";
    // A missing list leaves nothing to move. A failed move is only logged, and the recovery goes
    // on.
    if (platform::FileExists(m.names_file) && !platform::IsFolder(m.names_file) &&
        (!platform::MakeRoomForNewFile(aside) || !platform::MoveFileNoReplace(m.names_file, aside)))
        vanto::warning_log().line() << "'" << m.names_file << "' could not be kept aside" << std::endl;

    // Every key folder that holds a profile or a saved game is a user again;
    // the names the list lost become the default ones.
    const std::vector<std::string> keys = profile_keys();
    auto listed = [&m](const std::string& key) {
        return std::any_of(m.entries.begin(), m.entries.end(), [&key](const Entry& e) { return e.key == key; });
    };
    // Key "3" gives "User_3"; if that is taken, the loop tries "User_0", "User_1" and so on until
    // a name is free.
    auto free_name = [&m](const std::string& key) {
        std::u16string name = u"User_" + std::u16string(key.begin(), key.end());
        for (int n = 0; m.names.count(name) != 0; ++n) {
            const std::string digits = std::to_string(n);
            name = u"User_" + std::u16string(digits.begin(), digits.end());
        }
        return name;
    };
    for (const std::string& key : keys) {
        if (listed(key))
            continue;
        const std::string user_file = user_folder(key) + "/user.dat";
        const bool has_profile = platform::FileExists(user_file);
        bool readable = false;
        if (has_profile) {
            try {
                vanto::io::IFStream in(user_file, 0, kMask);
                // Read only to learn whether the profile loads, then dropped; load_user reads the
                // file again.
                User probe(u"", key);
                probe.read(in);
                readable = true;
            } catch (const std::exception& e) {
                vanto::warning_log().line() << "'" << user_file << "' cannot be read: " << e.what() << std::endl;
            }
        }
        // A folder with just a saved game counts as unreadable too, as it has no profile to load.
        if (!readable)
            m.unreadable_profiles.push_back(key);
        Entry entry{free_name(key), key};
        vanto::warning_log().line() << "user '" << entry.name << "' found again in '" << user_folder(key) << "'"
                                    << std::endl;
        m.names.insert(entry.name);
        m.entries.push_back(std::move(entry));
    }
    // The damaged list's counter cannot be trusted: the keys in use give it.
    m.next_key = 0;
    // One above the highest listed key: 0, 4 and 2 give 5. Keys of more than nine digits count as
    // 999999999, so stoll cannot overflow and key + 1 = 1000000000 still fits the counter.
    for (const Entry& e : m.entries) {
        const long long key = std::stoll(e.key.size() > 9 ? std::string("999999999") : e.key);
        if (key >= m.next_key)
            m.next_key = static_cast<std::int32_t>(key + 1);
    }
    save_names();
}

bool UserManager::names_recovered() const
{
    return impl_->recovered;
}

const std::vector<std::string>& UserManager::unreadable_profiles() const
{
    return impl_->unreadable_profiles;
}

// The order must match load_names: next key, count, then name and key for each entry.
bool UserManager::save_names()
{
    const Impl& m = *impl_;
    return write_replacing(m.names_file, [&m](vanto::io::OStream& out) {
        out << m.next_key << static_cast<std::uint32_t>(m.entries.size());
        for (const Entry& e : m.entries) {
            out.write_wstring(e.name);
            out.write_string(e.key);
        }
    });
}

// Empty when the file is missing or unreadable. The name is not checked against the list, so it
// may belong to no listed user.
std::u16string UserManager::last_user_name()
{
    Impl& m = *impl_;
    m.last_user.clear();
    if (!platform::FileExists(m.last_user_file))
        return m.last_user;
    try {
        vanto::io::IFStream in(m.last_user_file, 0, kMask);
        std::u16string name;
        in.read_wstring(name);
        m.last_user = std::move(name);
    } catch (const std::exception& e) {
        vanto::warning_log().line() << "'" << m.last_user_file << "' not read: " << e.what() << std::endl;
    }
    return m.last_user;
}

// The name in memory changes even when the write fails; the result speaks only for the file.
bool UserManager::set_last_user(const std::u16string& name)
{
    impl_->last_user = name;
    return write_replacing(impl_->last_user_file, [&name](vanto::io::OStream& out) { out.write_wstring(name); });
}

bool UserManager::has_user(const std::u16string& name) const
{
    return impl_->names.count(name) != 0;
}

// Takes the first key from the counter on whose path is free: with next_key 3 and folders 3 and 4
// present, the user gets 5 and next_key becomes 6. Only the list is saved here; the folder is made
// by the first save_user. Callers that want unique names must ask has_user first.
std::shared_ptr<User> UserManager::create_user(const std::u16string& name)
{
    Impl& m = *impl_;
    // A lost list starts the counter again: skip keys whose folder is there.
    std::int32_t key = std::max<std::int32_t>(m.next_key, 0);
    while (key < std::numeric_limits<std::int32_t>::max() && platform::FileExists(user_folder(std::to_string(key))))
        ++key;
    m.next_key = key < std::numeric_limits<std::int32_t>::max() ? key + 1 : key;
    auto user = std::make_shared<User>(name, std::to_string(key));
    m.entries.push_back(Entry{name, user->key()});
    m.names.insert(name);
    save_names();
    return user;
}

// Null means the name is not listed. A listed user whose profile is missing or unreadable comes
// back fresh under the same name and key, so the next save_user replaces that profile.
std::shared_ptr<User> UserManager::load_user(const std::u16string& name)
{
    const Entry* entry = impl_->find(name);
    if (entry == nullptr)
        return nullptr;
    const std::string path = user_folder(entry->key) + "/user.dat";
    auto user = std::make_shared<User>(entry->name, entry->key);
    try {
        vanto::io::IFStream in(path, 0, kMask);
        user->read(in);
        return user;
    } catch (const std::exception& e) {
        // The partly read user is not handed out, since its flags or some objects may already be
        // set.
        platform::WriteDebugOutput("\nRecreate User: " + platform::WideToCp1251(name) + "\n\n");
        vanto::warning_log().line() << "Recreate User: " << name << " ('" << path << "': " << e.what() << ")"
                                    << std::endl;
    }
    // The folder, and the saved game in it, stay for the fresh user.
    return std::make_shared<User>(entry->name, entry->key);
}

bool UserManager::save_user(const User& user)
{
    // A User can be built with any string as its key, and the key becomes part of the path below.
    if (!is_user_key(user.key())) {
        vanto::warning_log().line() << "user '" << user.name() << "' not saved: '" << user.key() << "' is no key"
                                    << std::endl;
        return false;
    }
    return write_replacing(user_folder(user.key()) + "/user.dat",
                           [&user](vanto::io::OStream& out) { user.write(out); });
}

// Removes the first entry with this name, and its folder unless another entry has the same key. An
// unknown name changes nothing, but the list is still written.
void UserManager::remove_user(const std::u16string& name)
{
    Impl& m = *impl_;
    auto found = std::find_if(m.entries.begin(), m.entries.end(), [&name](const Entry& e) { return e.name == name; });
    if (found != m.entries.end()) {
        // A reference into the entry, so it must not be used once the entry is overwritten below.
        const std::string& key = found->key;
        // Compares addresses to leave out the entry itself, as names may repeat.
        const bool shared = std::any_of(m.entries.begin(), m.entries.end(),
                                        [&](const Entry& e) { return &e != &*found && e.key == key; });
        if (shared) {
            // Another listed user's profile and saved game live there.
            vanto::warning_log().line() << "user '" << name << "' removed, but the folder '" << user_folder(key)
                                        << "' stays: another user has the key '" << key << "'" << std::endl;
        } else if (is_user_key(key)) {
            const std::string folder = user_folder(key);
            // The user leaves the list even if the folder cannot be deleted whole; create_user
            // passes over a key whose folder is still there.
            if (platform::FileExists(folder) && !platform::DeleteTree(folder))
                vanto::warning_log().line() << "'" << folder << "' not deleted whole" << std::endl;
        }
        // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
        // The test avoids moving an entry onto itself.
        if (found != std::prev(m.entries.end()))
            *found = std::move(m.entries.back());
        m.entries.pop_back();
        // Erasing by iterator drops one occurrence; erasing by value would drop the name for every
        // user who shares it.
        auto listed = m.names.find(name);
        if (listed != m.names.end())
            m.names.erase(listed);
    }
    save_names();
}

} // namespace vanto::quobel_game::logic
