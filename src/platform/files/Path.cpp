#include "platform/files/Path.h"

#include "platform/text/CodePage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

bool EntryExists(const std::string& host)
{
    struct stat st;
    return lstat(host.c_str(), &st) == 0;
}

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Whether the host (UTF-8) entry name `hostName` is `name1251` without regard
// to case.  Names with characters outside windows-1251 cannot be written by
// the system, so they never match.  An ASCII name is its own windows-1251
// form, so only other names are converted.
bool MatchesNoCase(std::string_view hostName, std::string_view name1251)
{
    if (IsAscii(hostName))
        return hostName.size() == name1251.size() && CompareNoCase1251(hostName, name1251) == 0;
    // Every windows-1251 character takes at least one byte in UTF-8.
    if (hostName.size() < name1251.size())
        return false;
    const std::string narrow = Utf8ToCp1251(hostName);
    return Cp1251ToUtf8(narrow) == hostName && CompareNoCase1251(narrow, name1251) == 0;
}

// The entry of `folder` (host form; empty = current folder) whose name equals
// `name1251` without regard to case; empty when there is none.  Every lookup
// of a missing file comes here, so the folder is read in blocks into a buffer
// on the stack rather than through a directory stream, which allocates one.
std::string FindNoCase(const std::string& folder, std::string_view name1251)
{
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string best;
    alignas(dirent64) char block[8192];
    for (;;) {
        const ssize_t got = getdents64(fd, block, sizeof block);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(block + at);
            at += entry->d_reclen;
            const std::string_view hostName = entry->d_name;
            if (hostName == "." || hostName == "..")
                continue;
            if (!MatchesNoCase(hostName, name1251))
                continue;
            if (best.empty() || hostName < best)
                best = hostName;
        }
    }
    close(fd);
    return best;
}

bool MatchFrom(std::string_view p, std::string_view n)
{
    // Iterative match with one backtrack point for the last '*'.
    size_t pi = 0, ni = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == '?' || ToUpper1251(p[pi]) == ToUpper1251(n[ni]))) {
            ++pi;
            ++ni;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

} // namespace

bool IsPlainHostPath(std::string_view path)
{
    if (path.empty())
        return false;
    for (char c : path)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\\' || c == '\0')
            return false;
    return true;
}

std::string ToHostPath(std::string_view path)
{
    std::string host;
    if (path.empty())
        return host;
    // The UTF-8 form, converted byte by byte: the separators are ASCII, so
    // its components are the path's, one for one.  An ASCII path is its own.
    const bool ascii = IsAscii(path);
    const std::string converted = ascii ? std::string() : Cp1251ToUtf8(path);
    const std::string_view utf8 = ascii ? path : std::string_view(converted);
    const bool absolute = IsPathSeparator(path.front());
    const bool trailing = IsPathSeparator(path.back());
    host.reserve(utf8.size() + 1);
    const auto append = [&host](std::string_view name) {
        if (!host.empty() && host.back() != '/')
            host += '/';
        host += name;
    };
    const auto next_component = [](std::string_view text, std::size_t& pos) {
        while (pos < text.size() && IsPathSeparator(text[pos]))
            ++pos;
        const std::size_t begin = pos;
        while (pos < text.size() && !IsPathSeparator(text[pos]))
            ++pos;
        return text.substr(begin, pos - begin);
    };

    // The common case first: the path exists as written, so every
    // component of it does too and the walk below would keep each one as it
    // stands; one lookup instead of one a component.
    if (absolute)
        host = "/";
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::string_view component = next_component(utf8, pos);
        if (!component.empty())
            append(component);
    }
    if (trailing && host != "/")
        host += '/';
    if (!host.empty() && EntryExists(host))
        return host;

    host.clear();
    if (absolute)
        host = "/";
    bool resolving = true;
    for (std::size_t pos = 0, pos8 = 0; pos < path.size();) {
        const std::string_view component = next_component(path, pos);
        const std::string_view component8 = next_component(utf8, pos8);
        if (component.empty())
            continue;
        const std::size_t folder = host.size();
        append(component8);
        if (resolving && component != "." && component != ".." && !EntryExists(host)) {
            host.resize(folder);
            const std::string found = FindNoCase(host, component);
            if (found.empty())
                resolving = false;
            append(found.empty() ? component8 : std::string_view(found));
        }
    }
    if (trailing && host != "/")
        host += '/';
    return host;
}

std::string FromHostPath(std::string_view hostPath)
{
    return Utf8ToCp1251(hostPath);
}

bool MatchWildcard(std::string_view pattern, std::string_view name)
{
    if (pattern.empty())
        return false;
    if (pattern == "*" || pattern == "*.*")
        return true;
    if (MatchFrom(pattern, name))
        return true;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return MatchFrom(pattern.substr(0, pattern.size() - 2), name);
    if (pattern.back() == '.' && name.find('.') == std::string_view::npos)
        return MatchFrom(pattern.substr(0, pattern.size() - 1), name);
    return false;
}

} // namespace platform
