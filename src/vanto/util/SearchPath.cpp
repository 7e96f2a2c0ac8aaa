/*
 * Opens a file through the caller's opener in the first folder that accepts it.
 * open_in_search_path() splits the path and picks the folders in turn, and try_folder() does the
 * work within one: it moves an old file aside, tries the plain name, then numbered ones. Modes
 * with file_in leave the search early and never reach the numbered names.
 */
#include "vanto/util/SearchPath.h"

#include "vanto/log/Channels.h"
#include "vanto/util/Paths.h"

#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/files/NoFollowFile.h"

namespace vanto {

namespace {

bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

// An empty folder adds no separator, so the bare name stays relative instead of starting at the
// root.
std::string join(std::string_view folder, std::string_view file)
{
    std::string full(folder);
    if (!full.empty() && !is_separator(full.back()))
        full += '\\';
    full.append(file);
    return full;
}

bool try_folder(const SearchPathOpener& open, std::string_view folder, std::string_view name,
                std::string_view extension, int mode)
{
    const std::string full = join(folder, std::string(name) + std::string(extension));
    if (mode & (file_out | file_trunc)) {
        // Keep the previous file, but only a plain one: a link planted under
        // the name is left where it is, and the open below refuses it.  A
        // file another program holds locked (its log, while it runs) stays
        // where it is too; a locking open then fails and a unique name is
        // tried.
        if (platform::EntryKindOf(full) == platform::EntryKind::file && !platform::IsLockedFile(full)) {
            // "run.log" is kept as "run.prev.log". The earlier copy is removed first because the
            // move does not replace; if the move fails, the open below still goes ahead on the old
            // file.
            const std::string prev = join(folder, std::string(name) + ".prev" + std::string(extension));
            if (platform::EntryKindOf(prev) != platform::EntryKind::folder)
                platform::RemoveEntry(prev);
            platform::MoveNoReplace(full, prev);
        }
    }
    if (platform::EntryKindOf(full) != platform::EntryKind::link && open(full, mode))
        return true;
    if (mode & file_in)
        return false;
    // At most 101 names, from "run_000000.log" to "run_00002s.log".
    for (unsigned counter = 0; counter <= 100; ++counter) {
        if (counter > 0)
            info_log().line() << "can't create unique file, trying again" << std::endl;
        const std::string unique =
            join(folder, std::string(name) + "_" + unique_name_counter(counter) + std::string(extension));
        if (platform::EntryKindOf(unique) != platform::EntryKind::link && open(unique, mode))
            return true;
    }
    return false;
}

} // namespace

std::string unique_name_counter(unsigned value)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string text;
    // Testing at the end gives 0 one digit. 100 is 2 * 36 + 28, so it becomes "2s" and is padded
    // to "00002s".
    do {
        text.insert(text.begin(), digits[value % 36]);
        value /= 36;
    } while (value != 0);
    if (text.size() < 6)
        text.insert(0, 6 - text.size(), '0');
    // From 36^6 (2176782336) on there are seven digits and the lowest is cut off, so names would
    // repeat; the loop above stops at 100.
    return text.substr(0, 6);
}

bool open_in_search_path(const SearchPathOpener& open, std::string_view path, int mode)
{
    const SplitPath parts = split_path(CharRange(path));
    const std::string_view folder = parts.folder.view();
    const std::string_view name = parts.name.view();
    const std::string_view extension = parts.extension.view();
    const bool reading = (mode & file_in) != 0;

    if (!folder.empty()) {
        if (try_folder(open, folder, name, extension, mode))
            return true;
        if (reading)
            return false;
    }

    const std::string exe = platform::ExecutablePath();
    const std::size_t cut = exe.find_last_of("\\/");
    // The separator stays on the folder; without one the folder is empty and the name is tried as
    // it stands.
    const std::string exe_folder = cut == std::string::npos ? std::string() : exe.substr(0, cut + 1);
    if (try_folder(open, exe_folder, name, extension, mode))
        return true;
    if (reading)
        return false;

    const std::string data_root = platform::UserDataFolder();
    if (!data_root.empty()) {
        std::string data = data_root;
        if (!is_separator(data.back()))
            data += '\\';
        // The path's folder is rebuilt under the data root: "logs\run.log" goes to "logs" there.
        // The other fallback folders take only the name and extension.
        data.append(folder);
        // An existing folder is tried as well as one made here.
        if (platform::MakeFolders(data) && platform::EntryKindOf(data) == platform::EntryKind::folder &&
            try_folder(open, data, name, extension, mode))
            return true;
    }

    const std::string temp = platform::TempFolder();
    if (!temp.empty() && try_folder(open, temp, name, extension, mode))
        return true;

    // The last resort, so its result is the answer for the whole search.
    return try_folder(open, ".\\", name, extension, mode);
}

} // namespace vanto
