/*
 * Cuts narrow paths into parts and hands the file work to the platform layer. Functions that
 * return a folder or path of the system pass their text through fill(), so a caller sees either a
 * whole path or an empty buffer. create_directories() walks a path from its root down, and
 * move_file_to() runs it before the move.
 */
#include "vanto/util/Paths.h"

#include "platform/text/CodePage.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"

namespace vanto {

namespace {

bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

// A refused assign leaves the overflow flag set; the clear() drops it too, so 0 is the only sign
// that the text did not fit.
std::size_t fill(PathBuffer& out, std::string_view text)
{
    if (!out.assign(text)) {
        out.clear();
        return 0;
    }
    return out.length();
}

} // namespace

// The parts are ranges within the caller's text, not copies, so that text must outlive them.
SplitPath split_path(CharRange path)
{
    SplitPath parts;
    const std::string_view text = path.view();
    const std::size_t sep = text.find_last_of("\\/");
    std::string_view name = text;
    if (sep != std::string_view::npos) {
        // The separator belongs to neither part: "a\b.txt" gives "a" and "b.txt".
        parts.folder = CharRange(path.first, sep);
        name = text.substr(sep + 1);
    } else {
        parts.folder = CharRange(path.first, 0);
    }
    // Searching the name alone keeps a dot in a folder out of it: "a.b\c" has no extension, while
    // "x.tar.gz" splits into "x.tar" and ".gz".
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) {
        parts.name = CharRange(name);
        parts.extension = CharRange(name.data() + name.size(), 0);
    } else {
        parts.name = CharRange(name.data(), dot);
        parts.extension = CharRange(name.substr(dot));
    }
    return parts;
}

bool create_directories(std::string_view path)
{
    const bool has_drive = path.size() >= 2 && path[1] == ':';
    std::string built(has_drive ? path.substr(0, 2) : std::string_view());
    std::string_view rest = has_drive ? path.substr(2) : path;
    // Only the folder part counts: the last component names the file.
    const std::size_t last = rest.find_last_of("\\/");
    if (last == std::string_view::npos)
        return true;
    rest = rest.substr(0, last + 1);

    bool need_separator = !built.empty();
    // With "\\srv\share\f.txt", built becomes "\\srv" and the loop starts at "\share\", so
    // "\\srv/share" is the first folder checked.
    if (rest.size() >= 2 && is_separator(rest[0]) && is_separator(rest[1])) {
        // A network name: the server part is taken as it is, never created.
        const std::size_t end = rest.find_first_of("\\/", 2);
        if (end == std::string_view::npos)
            return true;
        built.append(rest.substr(0, end));
        rest.remove_prefix(end);
        need_separator = true;
    } else if (!rest.empty() && is_separator(rest[0])) {
        // A leading separator starts at the root.
        need_separator = true;
    }

    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\\/");
        const std::string_view component = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        // Leading or doubled separators give empty components; need_separator already stands for a
        // leading one.
        if (component.empty())
            continue;
        built.reserve(built.size() + component.size() + 1);
        if (need_separator)
            built.push_back('/');
        built.append(component.data(), component.size());
        need_separator = true;
        // These stay in the built path but name folders that exist already, so none is made for
        // them.
        if (component == "." || component == "..")
            continue;
        if (platform::IsFolder(built))
            continue;
        // The second check accepts a folder that someone else made after the first one.
        if (!platform::MakeFolder(built) && !platform::IsFolder(built))
            return false;
    }
    return true;
}

bool delete_tree(std::string_view folder)
{
    if (folder.empty())
        return false;
    // One trailing separator comes off, so "/" ends up empty and is refused below.
    if (is_separator(folder.back()))
        folder.remove_suffix(1);
    if (folder.empty())
        return false;
    return platform::DeleteTree(folder);
}

bool delete_file(std::string_view path)
{
    return platform::DeleteFile(path);
}

bool file_exists(std::string_view path)
{
    return platform::FileExists(path);
}

bool move_file_to(std::string_view from, std::string_view to)
{
    // The result is not looked at; the caller learns only whether the move worked.
    create_directories(to);
    return platform::MoveFileNoReplace(from, to);
}

std::size_t executable_path(PathBuffer& out)
{
    return fill(out, platform::ExecutablePath());
}

std::size_t temporary_folder(PathBuffer& out)
{
    std::string folder = platform::TempFolder();
    // An empty folder stays empty, since a lone "/" would name the root.
    if (!folder.empty() && !is_separator(folder.back()))
        folder += '/';
    return fill(out, folder);
}

std::size_t special_folder(PathBuffer& out, int folder_id)
{
    switch (folder_id) {
    case special_folder_application_data:
    case special_folder_local_application_data:
        return fill(out, platform::UserDataFolder());
    default:
        return fill(out, std::string());
    }
}

std::size_t application_data_folder(PathBuffer& out)
{
    return special_folder(out, special_folder_application_data);
}

PathBuffer short_path(std::u16string_view wide_path)
{
    PathBuffer out;
    if (!out.assign(platform::WideToCp1251(wide_path)))
        out.clear();
    return out;
}

} // namespace vanto
