#pragma once

// Narrow paths as the system writes them, and their form on the host's disk.
//
// Inside the system a path is windows-1251 text written for Windows: "\" and
// "/" both separate components, and names may differ in case from the names
// on disk.  A leading separator starts an absolute path; drive letters never
// occur.  The host's disk is case-sensitive and names it in UTF-8, so every
// file function of the layer turns a path into its host form here first.

#include <string>
#include <string_view>

namespace platform {

// The host (UTF-8) form of a windows-1251 path.  Separators become "/",
// repeated separators collapse, and each component that is missing under its
// exact name is matched against the folder's entries without regard to case
// (windows-1251 letters, Cyrillic included); of several such entries the one
// first in byte order wins.  From the first component that matches nothing
// on, the rest is kept as written (converted to UTF-8), so a path for a file
// that is about to be created keeps its new name.  "." and ".." are kept.  A
// trailing separator is kept.  An empty path stays empty.
std::string ToHostPath(std::string_view path);

// True when the path, as written, names on the host what ToHostPath makes of
// it whenever that entry exists: a non-empty ASCII path with no "\".
bool IsPlainHostPath(std::string_view path);

// The windows-1251 form of a host (UTF-8) name or path.  Characters with no
// windows-1251 form become '?'.
std::string FromHostPath(std::string_view hostPath);

// True when `c` separates path components ("\" or "/").
inline bool IsPathSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Windows file-name wildcard match of a windows-1251 name, case-insensitive:
// '*' matches any run of characters, '?' exactly one, "*" and "*.*" match
// every name; a pattern ending in ".*" also matches the name without an
// extension ("readme.*" matches "readme"), and one ending in a single "."
// matches names that have no "." ("*." matches "readme" but not "a.txt").
// An empty pattern matches nothing.
bool MatchWildcard(std::string_view pattern, std::string_view name);

} // namespace platform
