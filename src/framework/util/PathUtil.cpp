/*
 * Splits, joins and resolves path strings, and passes questions about files and folders to the
 * platform layer. Both slash and backslash count as separators. The existence check and the Unix
 * write time accept * and ? and then go by a search instead of a direct lookup. The one shared
 * state is the application data folder, copied out and replaced as a whole under a mutex.
 */
#include "framework/util/PathUtil.h"

#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"

#include <mutex>
#include <vector>

namespace Kivo {

namespace {

bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

std::mutex g_folder_lock;
std::string g_app_data_folder;

bool has_wildcard(std::string_view path)
{
    return path.find_first_of("*?") != std::string_view::npos;
}

} // namespace

bool IsWin9x()
{
    return false;
}

bool IsWindowsVersionAbove5()
{
    return true;
}

std::string GetAppDataFolder()
{
    std::lock_guard<std::mutex> lock(g_folder_lock);
    return g_app_data_folder;
}

void SetAppDataFolder(std::string_view path)
{
    if (!IsWindowsVersionAbove5())
        return;
    std::string folder(path);
    // Lets a file name be appended directly. An empty folder stays empty, since a lone separator
    // would mean the root.
    if (!folder.empty() && !is_separator(folder.back()))
        folder += '\\';
    std::lock_guard<std::mutex> lock(g_folder_lock);
    g_app_data_folder = std::move(folder);
}

std::string GetFileName(std::string_view path, bool without_extension)
{
    const std::size_t sep = path.find_last_of("\\/");
    const std::size_t start = sep == std::string_view::npos ? 0 : sep + 1;
    std::string_view name = path.substr(start);
    if (without_extension) {
        const std::size_t dot = path.find_last_of('.');
        // A dot before the last separator belongs to a folder: a.b\readme keeps its whole name,
        // while a\pack.tar.gz gives pack.tar.
        if (dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep))
            name = path.substr(start, dot - start);
    }
    return std::string(name);
}

std::string GetFileDir(std::string_view path, bool with_separator)
{
    const std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string_view::npos)
        return std::string();
    return std::string(path.substr(0, with_separator ? sep + 1 : sep));
}

std::string RemoveTrailingSlash(std::string_view path)
{
    if (!path.empty() && is_separator(path.back()))
        path.remove_suffix(1);
    return std::string(path);
}

void MkDir(std::string_view path)
{
    // Parents come first: a\b\c makes a, then a\b, then the full path below. Index 0 is skipped,
    // as a leading separator has nothing before it.
    for (std::size_t i = 0; i < path.size(); ++i)
        if (is_separator(path[i]) && i > 0)
            platform::MakeFolder(path.substr(0, i));
    if (!path.empty())
        platform::MakeFolder(path);
}

bool FileExistsOnDisk(std::string_view path)
{
    if (!has_wildcard(path))
        return platform::FileExists(path);
    std::vector<platform::FindData> found;
    return platform::FindFiles(path, found) && !found.empty();
}

std::int64_t GetFileWriteTime(std::string_view path)
{
    if (!has_wildcard(path))
        return platform::FileWriteTimeUnix(path);
    std::vector<platform::FindData> found;
    if (!platform::FindFiles(path, found) || found.empty())
        return 0;
    // File times count steps of 100 ns from 1601, Unix times count seconds from 1970:
    // 116444736010000000 becomes 11644473601 and then 1. Of several matches the first one found
    // decides.
    constexpr std::uint64_t kPerSecond = 10000000;
    constexpr std::int64_t kEpochSeconds = 11644473600LL;
    return static_cast<std::int64_t>(found.front().lastWriteTime / kPerSecond) - kEpochSeconds;
}

std::uint64_t GetFileDate(std::string_view path)
{
    return platform::FileWriteTime(path);
}

bool Deltree(std::string_view folder)
{
    // Refuses an empty path and a lone separator, which would name the root.
    if (folder.size() < 2)
        return false;
    std::string path(folder);
    if (!is_separator(path.back()))
        path += '\\';
    if (!platform::IsFolder(path))
        return false;
    path.pop_back();
    return platform::DeleteTree(path);
}

std::string GetCurrentDir()
{
    return platform::CurrentDirectory();
}

// Applies the leading . and .. components of the relative path to the end of the base, then
// appends the rest, changing only its separators. For ..\img\a.png on C:\game\data the base
// becomes \game\data\, is cut to \game\, and the result is C:\game\img\a.png. A path with a drive
// letter is returned untouched.
std::string ResolvePath(std::string_view relative_in, std::string_view base_in)
{
    if (relative_in.size() > 1 && relative_in[1] == ':')
        return std::string(relative_in);
    std::string relative(relative_in);
    std::string base(base_in);
    const char sep = (relative.find('\\') != std::string::npos || base.find('\\') != std::string::npos) ? '\\' : '/';
    std::string drive;
    if (base.size() > 1 && base[1] == ':') {
        // Set aside so that .. cannot remove the drive.
        drive = base.substr(0, 2);
        base.erase(0, 2);
    }
    if (!base.empty() && !is_separator(base.back()))
        base += sep;
    // Once the base is used up, leftover .. components stay in the result: ../../x on a gives
    // ../x.
    while (!base.empty()) {
        const std::size_t end = relative.find_first_of("\\/");
        if (end == std::string::npos)
            break;
        const std::string component = relative.substr(0, end);
        relative.erase(0, end + 1);
        if (component == ".")
            continue;
        if (component == "..") {
            // The base's last component, between the separator before it and
            // its trailing separator.
            const std::size_t trailing = base.size() - 1;
            const std::size_t before = trailing == 0 ? std::string::npos : base.find_last_of("\\/", trailing - 1);
            const std::size_t start = before == std::string::npos ? 0 : before + 1;
            if (base.compare(start, trailing - start, "..") == 0) {
                base += "..";
                base += sep;
            } else {
                base.erase(start);
            }
            continue;
        }
        if (component.empty()) {
            // An empty component, as from a leading separator, restarts at the root: \img\x on
            // C:\game gives C:\img\x.
            base = std::string(1, sep);
            break;
        }
        base += component;
        base += sep;
        break;
    }
    std::string result = drive + base + relative;
    const char other = sep == '/' ? '\\' : '/';
    for (char& c : result)
        if (c == other)
            c = sep;
    return result;
}

std::string MakeAbsolutePath(std::string_view path)
{
    return ResolvePath(path, GetCurrentDir());
}

} // namespace Kivo
