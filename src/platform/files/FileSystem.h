#pragma once

// Files and folders by name: existence, deletion, renames, folder creation and
// removal, wildcard listings, file times and whole-file reads.
//
// Paths are windows-1251 and written for Windows (see Path.h).  Failures
// return false (or 0 for times) and record the host's error code for the
// calling thread (see SystemError.h); nothing throws.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Attribute bits of a listed entry, with the values the system's callers test.
constexpr std::uint32_t kAttributeReadOnly = 0x01; // the owner may not write it
constexpr std::uint32_t kAttributeHidden = 0x02;   // the name starts with "."
constexpr std::uint32_t kAttributeFolder = 0x10;

// One entry of a folder listing.  Times are file times (see FileTimeFromUnix).
struct FindData {
    std::string name; // windows-1251, no folder part
    std::uint32_t attributes = 0;
    std::uint64_t size = 0; // 0 for folders
    std::uint64_t creationTime = 0; // the birth time where the disk keeps one, else the last write
    std::uint64_t lastAccessTime = 0;
    std::uint64_t lastWriteTime = 0;
};

// A file time: 100-nanosecond steps since 1601-01-01 00:00 UTC, as
// (seconds + 11644473600) * 10^7 + nanoseconds / 100.
std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);

// True when an entry of that name exists, file or folder.
bool FileExists(std::string_view path);

// True when the path names a folder (following symbolic links).
bool IsFolder(std::string_view path);

// Deletes one file (never a folder).
bool DeleteFile(std::string_view path);

// Renames or moves a file or folder; fails (EEXIST) when the target exists,
// and never replaces it.  Folders leading to the target are not created.
bool MoveFileNoReplace(std::string_view from, std::string_view to);

// Puts `from` in the place of `to` in one atomic step, so that at every moment
// either the old or the new file is under the name `to`: syncs `from` to the
// disk, renames it over `to` (which may be missing), then syncs the folder.
// False when any of the three fails; `renamed` (when given) tells whether the
// new file had already taken the name, which only a failed sync of the folder
// leaves behind (the new file is in place but may not outlive a crash).
bool ReplaceFile(std::string_view from, std::string_view to, bool* renamed = nullptr);

// Gives an existing file a second name on the same disk (a hard link; a
// symbolic link under `existing` is linked itself, never followed); fails
// (EEXIST) when an entry of that name exists.
bool LinkFile(std::string_view existing, std::string_view name);

// Clears a name for a new file: whatever stands under it (a file, a symbolic
// link, which is removed itself and never followed, a pipe) is removed.  True
// when nothing is left under the name; a folder stays and fails (EISDIR).
bool MakeRoomForNewFile(std::string_view path);

// Creates one folder; fails (EEXIST) when an entry of that name exists.
bool MakeFolder(std::string_view path);

// Creates the folder and every missing folder leading to it; true when the
// folder exists afterwards (also when it existed before).
bool MakeFolders(std::string_view path);

// Deletes a folder with everything in it.  Symbolic links are removed, never
// followed, so nothing outside the folder is touched; folders whose mode keeps
// the owner from deleting their entries are made writable first.  A path that
// is itself a symbolic link loses only the link.  False for an empty path, a
// path that is not a folder, or when anything could not be deleted (what
// could be is gone).
bool DeleteTree(std::string_view path);

// Lists the entries of a folder that match a wildcard, like a Windows file
// search: `pattern` is a folder path, a separator and a wildcard
// (MatchWildcard rules), such as "data\*.*" or "saves/slot?.sav"; a pattern
// without separator searches the current folder.  "." and ".." are never
// listed.  Entries come sorted by name without regard to case.  False when the
// folder cannot be read; true with an empty list when nothing matches.
bool FindFiles(std::string_view pattern, std::vector<FindData>& out);

// The last-write time of a file or folder as a file time; 0 when it is missing.
std::uint64_t FileWriteTime(std::string_view path);

// The same in seconds since 1970-01-01 00:00 UTC; 0 when it is missing.
std::int64_t FileWriteTimeUnix(std::string_view path);

// Reads a whole file; false (and `out` emptied) when it cannot be read.
bool ReadWholeFile(std::string_view path, std::vector<std::uint8_t>& out);
// The same for a file of at most max_bytes: a larger one fails (EFBIG)
// before more than max_bytes of it are held.
bool ReadWholeFile(std::string_view path, std::vector<std::uint8_t>& out, std::uint64_t max_bytes);

} // namespace platform
