// Arbitrary bytes as the three user files of a profiles folder (the user
// list, the last user and user 0's file) and as a named property record.
// Every user is loaded and one removed: nothing may read out of bounds, and
// nothing outside the users' own folders may be deleted.  A record that was
// read must write and read back the same.
#include "FuzzScratch.h"

#include "game_framework/NamedProperties.h"
#include "game_framework/logic/User.h"
#include "game_framework/logic/UserManager.h"
#include "vanto/io/MemoryStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The first three bytes give the lengths of the three files (in steps of 4).
struct Parts {
    std::string names, last, user, record;
};

Parts split(const std::uint8_t* data, std::size_t size)
{
    Parts parts;
    if (size < 3)
        return parts;
    const std::uint8_t* at = data + 3;
    std::size_t left = size - 3;
    std::string* files[] = {&parts.names, &parts.last, &parts.user};
    for (int i = 0; i < 3; ++i) {
        const std::size_t n = std::min<std::size_t>(std::size_t{data[i]} * 4, left);
        files[i]->assign(reinterpret_cast<const char*>(at), n);
        at += n;
        left -= n;
    }
    parts.record.assign(reinterpret_cast<const char*>(at), left);
    return parts;
}

bool put(const FuzzScratch& scratch, const std::string& name, const std::string& bytes)
{
    return !scratch.Write(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()).empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("fuzz_user_files_");
    const Parts parts = split(data, size);

    const std::string profiles = scratch.PathOf("profiles");
    platform::DeleteTree(profiles);
    platform::MakeFolders(profiles + "/0");
    platform::MakeFolders(profiles + "/highscores");
    platform::MakeFolders(scratch.PathOf("x"));
    if (!put(scratch, "profiles/user_names.dat", parts.names) ||
        !put(scratch, "profiles/last_logged_user.dat", parts.last) || !put(scratch, "profiles/0/user.dat", parts.user) ||
        !put(scratch, "profiles/highscores/highscores.hs", "scores") || !put(scratch, "x/keep", "outside"))
        return 0;
    {
        vanto::quobel_game::logic::UserManager users(profiles);
        users.last_user_name();
        for (const std::u16string& name : users.names())
            users.load_user(name);
        if (!users.names().empty())
            users.remove_user(*users.names().begin());
    }
    if (!platform::FileExists(scratch.PathOf("x/keep")) ||
        !platform::FileExists(scratch.PathOf("profiles/highscores/highscores.hs")))
        std::abort();

    using vanto::quobel_game::NamedProperties;
    NamedProperties record;
    {
        vanto::io::IMemoryStream in(parts.record, false, 0);
        NamedProperties::read(in, record);
    }
    vanto::io::OMemoryStream out(false, 0);
    NamedProperties::write(out, record);
    NamedProperties again;
    vanto::io::IMemoryStream back(out.take(), false, 0);
    NamedProperties::read(back, again);
    if (!back.good() || again.name() != record.name() || again.params() != record.params())
        std::abort();
    return 0;
}
