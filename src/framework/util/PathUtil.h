#pragma once

// The framework's path and file services, the application-data folder and
// the system version tests.  Paths are narrow windows-1251 texts; "\" and "/"
// both separate components.

#include <cstdint>
#include <string>
#include <string_view>

namespace Kivo {

// This host is neither of the old Windows families: the first is false and
// the second true, so the per-user folder below is always kept.
bool IsWin9x();
bool IsWindowsVersionAbove5();

// The framework's per-user data folder, empty until set; when set it ends in
// a separator (a "\" is added when the path ends in neither).  Not created.
std::string GetAppDataFolder();
void SetAppDataFolder(std::string_view path);

// After the last separator; with `without_extension`, up to the last "."
// when it lies after that separator.
std::string GetFileName(std::string_view path, bool without_extension = false);
// Before the last separator (with it when `with_separator`); empty without one.
std::string GetFileDir(std::string_view path, bool with_separator = false);
// Without one final separator.
std::string RemoveTrailingSlash(std::string_view path);

// Creates the folder of every prefix that ends before a separator, then the
// whole path; failures are ignored.
void MkDir(std::string_view path);

// Any entry of that name on disk (wildcards allowed); archives are not asked.
bool FileExistsOnDisk(std::string_view path);
// Last write in seconds since 1970 (UTC), 0 when nothing is found.
std::int64_t GetFileWriteTime(std::string_view path);
// Last write as a file time (100 ns since 1601), 0 when the file is missing.
std::uint64_t GetFileDate(std::string_view path);

// Deletes a folder with everything in it; true only when all of it is gone.
bool Deltree(std::string_view folder);

std::string GetCurrentDir();
// `relative` resolved against `base` ("." and ".." steps, drive names kept).
std::string ResolvePath(std::string_view relative, std::string_view base);
std::string MakeAbsolutePath(std::string_view path);
inline std::string GetAbsolutePath(std::string_view path)
{
    return MakeAbsolutePath(path);
}

} // namespace Kivo
