#include "platform/files/Path.h"

#include "platform/text/CodePage.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

namespace platform {

namespace {

void AppendComponent(std::string& host, std::string_view name)
{
    if (!host.empty() && host.back() != '/')
        host += '/';
    host += name;
}

bool EntryExists(const std::string& host)
{
    struct stat st;
    return lstat(host.c_str(), &st) == 0;
}

// The entry of `folder` (host form; empty = current folder) whose name equals
// `name1251` without regard to case; empty when there is none.
std::string FindNoCase(const std::string& folder, std::string_view name1251)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string best;
    while (dirent* entry = readdir(dir)) {
        std::string_view hostName = entry->d_name;
        if (hostName == "." || hostName == "..")
            continue;
        std::string narrow = Utf8ToCp1251(hostName);
        // Names with characters outside windows-1251 cannot be written by the
        // system, so they never match.
        if (Cp1251ToUtf8(narrow) != hostName)
            continue;
        if (CompareNoCase1251(narrow, name1251) != 0)
            continue;
        if (best.empty() || hostName < best)
            best = hostName;
    }
    closedir(dir);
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

std::string ToHostPath(std::string_view path)
{
    std::string host;
    if (path.empty())
        return host;
    // The common case first: the path exists as written, so every
    // component of it does too and the walk below would keep each one as it
    // stands; one lookup instead of one a component.
    {
        std::string exact = IsPathSeparator(path.front()) ? "/" : "";
        for (size_t pos = 0; pos < path.size();) {
            size_t end = pos;
            while (end < path.size() && !IsPathSeparator(path[end]))
                ++end;
            if (end > pos)
                AppendComponent(exact, Cp1251ToUtf8(path.substr(pos, end - pos)));
            pos = end + 1;
        }
        if (IsPathSeparator(path.back()) && exact != "/")
            exact += '/';
        if (!exact.empty() && EntryExists(exact))
            return exact;
    }
    if (IsPathSeparator(path.front()))
        host = "/";
    bool resolving = true;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = pos;
        while (end < path.size() && !IsPathSeparator(path[end]))
            ++end;
        std::string_view component = path.substr(pos, end - pos);
        pos = end + 1;
        if (component.empty())
            continue;
        std::string exact = host;
        AppendComponent(exact, Cp1251ToUtf8(component));
        if (resolving && component != "." && component != ".." && !EntryExists(exact)) {
            std::string found = FindNoCase(host, component);
            if (found.empty()) {
                resolving = false;
            } else {
                exact = host;
                AppendComponent(exact, found);
            }
        }
        host = std::move(exact);
    }
    if (IsPathSeparator(path.back()) && host != "/")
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
