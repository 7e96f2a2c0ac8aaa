/*
 * Carries out file and folder operations by converting the given path to a host path, calling the
 * system on it and passing a failure's code to Fail, which records it for the thread and returns
 * false. Where one operation takes several system calls, their order carries the guarantee: data
 * is synced before a rename, and a folder is emptied before it is removed. Deletion and the checks
 * before it look at a symbolic link itself, while IsFolder, the file times and the listings look
 * at its target. Whole-file reads go through File instead of raw descriptors.
 */
#include "platform/files/FileSystem.h"

#include "platform/text/CodePage.h"
#include "platform/files/File.h"
#include "platform/files/FileFaults.h"
#include "platform/files/Path.h"
#include "platform/system/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// The code is passed as a value, so a caller that must close something first saves errno before
// the close can change it.
bool Fail(int code)
{
    SetLastSystemError(code);
    return false;
}

// The host path without trailing separators (the root stays "/").
std::string HostPathNoTrailing(std::string_view path)
{
    std::string host = ToHostPath(path);
    // With a separator left at the end, lstat would look through a symbolic link to a folder and
    // unlink would refuse the link, so the deletions below depend on this.
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    return host;
}

// Expects a path without trailing separators: "data/a.sav" gives "data", "/a.sav" gives "/" and
// "a.sav" gives ".", so the result can always be opened as a folder.
std::string ParentFolder(const std::string& host)
{
    size_t slash = host.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return host.substr(0, slash);
}

// Records the host's error on failure.  A disk that cannot sync a folder
// (EINVAL) has nothing to sync.
bool SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Fail(errno);
    int code = 0;
    if (::fsync(fd) != 0 && errno != EINVAL)
        code = errno;
    ::close(fd);
    return code == 0 ? true : Fail(code);
}

std::uint64_t FileTime(const struct statx_timestamp& t)
{
    return FileTimeFromUnix(t.tv_sec, t.tv_nsec);
}

bool StatEntry(int dirFd, const char* name, struct statx& stx)
{
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    // Follows links first, so a link to a folder is listed as a folder and a link to a file shows
    // the size and times of that file.
    if (statx(dirFd, name, 0, mask, &stx) == 0)
        return true;
    // A dangling link: describe the link itself.
    return statx(dirFd, name, AT_SYMLINK_NOFOLLOW, mask, &stx) == 0;
}

// Deletes everything inside the open folder `fd`; false when anything stayed.
bool DeleteContents(int fd)
{
    // closedir also closes the descriptor that fdopendir took over, so the listing gets a
    // duplicate. The original is still needed for the calls relative to it below, and the caller
    // closes it.
    int listFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (listFd < 0)
        return Fail(errno);
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        int code = errno;
        ::close(listFd);
        return Fail(code);
    }
    // All names are collected before the first deletion, because removing entries during a readdir
    // pass leaves it open which ones are still returned. It also means that no listing stays open
    // during the recursion, just one descriptor for each level.
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    closedir(dir);

    bool ok = true;
    // A failure is noted and the loop goes on, so as much as possible is deleted. The code left
    // for the thread is that of the last failure: when a file deep inside stays, the removal of
    // its folder fails too and its ENOTEMPTY replaces the first code.
    for (const std::string& name : names) {
        struct stat st;
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = Fail(errno);
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (unlinkat(fd, name.c_str(), 0) != 0)
                ok = Fail(errno);
            continue;
        }
        // Listing a folder and deleting from it need the owner's read, write and search bits. The
        // other bits are kept: mode 0555 becomes 0755.
        if ((st.st_mode & S_IRWXU) != S_IRWXU)
            fchmodat(fd, name.c_str(), (st.st_mode & 07777) | S_IRWXU, 0);
        // O_NOFOLLOW makes the open fail if the entry has become a symbolic link since it was
        // examined, so the recursion does not continue in the link's target.
        int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            ok = Fail(errno);
            continue;
        }
        if (!DeleteContents(sub))
            ok = false;
        ::close(sub);
        if (unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0)
            ok = Fail(errno);
    }
    return ok;
}

} // namespace

std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds)
{
    // The offset is added while the value is still signed, so times before 1970 work as well: -1
    // second gives 116444735990000000, one second less than the 116444736000000000 of 1970-01-01.
    // Nanoseconds below a full step of 100 are dropped.
    return static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000ULL +
           static_cast<std::uint64_t>(nanoseconds / 100);
}

bool FileExists(std::string_view path)
{
    std::string host = HostPathNoTrailing(path);
    struct stat st;
    // lstat makes a link count as existing even when its target is gone. For an empty host path no
    // call is made and errno would be left from something earlier, hence the fixed ENOENT, here
    // and in the functions below.
    if (host.empty() || lstat(host.c_str(), &st) != 0)
        return Fail(host.empty() ? ENOENT : errno);
    return true;
}

bool IsFolder(std::string_view path)
{
    std::string host = HostPathNoTrailing(path);
    struct stat st;
    if (host.empty() || stat(host.c_str(), &st) != 0)
        return Fail(host.empty() ? ENOENT : errno);
    // An entry that exists but is no folder gives false without a code being recorded here.
    return S_ISDIR(st.st_mode);
}

bool DeleteFile(std::string_view path)
{
    std::string host = HostPathNoTrailing(path);
    if (host.empty())
        return Fail(ENOENT);
    if (::unlink(host.c_str()) != 0)
        return Fail(errno);
    return true;
}

bool MoveFileNoReplace(std::string_view from, std::string_view to)
{
    std::string source = HostPathNoTrailing(from);
    std::string target = HostPathNoTrailing(to);
    if (source.empty() || target.empty())
        return Fail(ENOENT);
    // The second test runs only when the first did not fire, so a call adds at most one hit even
    // if both paths match.
    if (int code = 0; FileFaultFires(FileFaultStep::Rename, from, code) || FileFaultFires(FileFaultStep::Rename, to, code))
        return Fail(code);
    // The kernel checks the target and renames in one step, so no other process can create the
    // target in between.
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two codes can mean that the disk or the kernel does not know the flag. EINVAL also
    // stands for moving a folder into itself, which the plain rename below refuses again.
    if (errno != EINVAL && errno != ENOSYS)
        return Fail(errno);
    // The disk cannot refuse to replace in one step: check first.
    struct stat st;
    if (lstat(target.c_str(), &st) == 0)
        return Fail(EEXIST);
    if (::rename(source.c_str(), target.c_str()) != 0)
        return Fail(errno);
    return true;
}

bool ReplaceFile(std::string_view from, std::string_view to, bool* renamed)
{
    // Cleared before anything can fail, so each early return leaves a defined answer.
    if (renamed != nullptr)
        *renamed = false;
    std::string source = HostPathNoTrailing(from);
    std::string target = HostPathNoTrailing(to);
    if (source.empty() || target.empty())
        return Fail(ENOENT);
    int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail(errno);
    if (int code = 0; FileFaultFires(FileFaultStep::Sync, from, code)) {
        ::close(fd);
        return Fail(code);
    }
    // The contents must reach the disk before the new name does; otherwise a crash after the
    // rename could leave the name on a file whose data was never written. EINVAL means that this
    // kind of file cannot be synced and is passed over.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        int code = errno;
        ::close(fd);
        return Fail(code);
    }
    ::close(fd);
    if (int code = 0; FileFaultFires(FileFaultStep::Rename, from, code) || FileFaultFires(FileFaultStep::Rename, to, code))
        return Fail(code);
    if (::rename(source.c_str(), target.c_str()) != 0)
        return Fail(errno);
    // Set before the folder is synced, so a failure from here on still reports that the name has
    // changed hands.
    if (renamed != nullptr)
        *renamed = true;
    if (int code = 0; FileFaultFires(FileFaultStep::FolderSync, to, code))
        return Fail(code);
    // The rename is an entry in the target's folder, and syncing the file does not cover it.
    // SyncFolder has recorded its own code by the time it returns false.
    if (!SyncFolder(ParentFolder(target)))
        return false;
    return true;
}

bool LinkFile(std::string_view existing, std::string_view name)
{
    std::string source = HostPathNoTrailing(existing);
    std::string target = HostPathNoTrailing(name);
    if (source.empty() || target.empty())
        return Fail(ENOENT);
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), 0) != 0)
        return Fail(errno);
    return true;
}

bool MakeRoomForNewFile(std::string_view path)
{
    std::string host = HostPathNoTrailing(path);
    if (host.empty())
        return Fail(ENOENT);
    struct stat st;
    // A missing entry is the wanted state, not a failure.
    if (lstat(host.c_str(), &st) != 0)
        return errno == ENOENT ? true : Fail(errno);
    if (S_ISDIR(st.st_mode))
        return Fail(EISDIR);
    // ENOENT here means that someone else removed the entry after the lstat; the name is free all
    // the same.
    if (::unlink(host.c_str()) != 0 && errno != ENOENT)
        return Fail(errno);
    return true;
}

bool MakeFolder(std::string_view path)
{
    std::string host = HostPathNoTrailing(path);
    if (host.empty())
        return Fail(ENOENT);
    if (::mkdir(host.c_str(), 0777) != 0)
        return Fail(errno);
    return true;
}

bool MakeFolders(std::string_view path)
{
    std::string host = HostPathNoTrailing(path);
    if (host.empty())
        return Fail(ENOENT);
    // Stops at each separator and at the end of the path: "/a/b" tries "/a" at position 2 and
    // "/a/b" at position 4. Starting at 1 keeps a leading separator from giving an empty prefix.
    for (size_t pos = 1; pos <= host.size(); ++pos) {
        if (pos != host.size() && host[pos] != '/')
            continue;
        std::string prefix = host.substr(0, pos);
        struct stat st;
        if (stat(prefix.c_str(), &st) == 0)
            continue;
        // EEXIST is let through because another process may have made the folder since the stat;
        // the check after the loop decides.
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return Fail(errno);
    }
    struct stat st;
    if (stat(host.c_str(), &st) != 0)
        return Fail(errno);
    // The loop accepts whatever exists under a prefix, files included, so the end result has to be
    // tested for being a folder.
    if (!S_ISDIR(st.st_mode))
        return Fail(ENOTDIR);
    return true;
}

bool DeleteTree(std::string_view path)
{
    std::string host = HostPathNoTrailing(path);
    if (host.empty())
        return Fail(ENOENT);
    struct stat st;
    if (lstat(host.c_str(), &st) != 0)
        return Fail(errno);
    if (S_ISLNK(st.st_mode)) {
        if (::unlink(host.c_str()) != 0)
            return Fail(errno);
        return true;
    }
    if (!S_ISDIR(st.st_mode))
        return Fail(ENOTDIR);
    // The same widening as in DeleteContents, which handles only the folders below this one.
    if ((st.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(host.c_str(), (st.st_mode & 07777) | S_IRWXU);
    int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Fail(errno);
    // The folder itself goes last, since rmdir takes only an empty one. When something stayed, the
    // code recorded by DeleteContents is left as it is.
    bool ok = DeleteContents(fd);
    ::close(fd);
    if (!ok)
        return false;
    if (::rmdir(host.c_str()) != 0)
        return Fail(errno);
    return true;
}

bool FindFiles(std::string_view pattern, std::vector<FindData>& out)
{
    out.clear();
    size_t split = pattern.find_last_of("\\/");
    std::string_view wildcard = split == std::string_view::npos ? pattern : pattern.substr(split + 1);
    std::string folder;
    if (split == std::string_view::npos)
        folder = ".";
    else if (split == 0)
        folder = "/";
    else
        folder = HostPathNoTrailing(pattern.substr(0, split));
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return Fail(errno);
    while (dirent* entry = readdir(dir)) {
        std::string_view hostName = entry->d_name;
        if (hostName == "." || hostName == "..")
            continue;
        // The wildcard is windows-1251, so the name is converted before matching. The lookup below
        // keeps using the host's own bytes, which are what the disk knows the entry by.
        std::string name = FromHostPath(hostName);
        if (!MatchWildcard(wildcard, name))
            continue;
        struct statx stx;
        if (!StatEntry(dirfd(dir), entry->d_name, stx))
            continue; // vanished while listing
        FindData data;
        data.name = std::move(name);
        if (S_ISDIR(stx.stx_mode))
            data.attributes |= kAttributeFolder;
        else
            data.size = stx.stx_size;
        if (data.name.front() == '.')
            data.attributes |= kAttributeHidden;
        if (!(stx.stx_mode & S_IWUSR))
            data.attributes |= kAttributeReadOnly;
        data.lastWriteTime = FileTime(stx.stx_mtime);
        data.lastAccessTime = FileTime(stx.stx_atime);
        data.creationTime = (stx.stx_mask & STATX_BTIME) ? FileTime(stx.stx_btime) : data.lastWriteTime;
        out.push_back(std::move(data));
    }
    closedir(dir);
    // readdir gives no useful order. The host can hold both "a.sav" and "A.SAV", which compare
    // equal without case; the byte comparison then puts "A.SAV" first, so the order is the same on
    // every call.
    std::sort(out.begin(), out.end(), [](const FindData& a, const FindData& b) {
        int c = CompareNoCase1251(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return true;
}

std::uint64_t FileWriteTime(std::string_view path)
{
    std::string host = HostPathNoTrailing(path);
    struct stat st;
    if (host.empty() || stat(host.c_str(), &st) != 0)
        return 0;
    return FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

std::int64_t FileWriteTimeUnix(std::string_view path)
{
    std::string host = HostPathNoTrailing(path);
    struct stat st;
    if (host.empty() || stat(host.c_str(), &st) != 0)
        return 0;
    return st.st_mtim.tv_sec;
}

bool ReadWholeFile(std::string_view path, std::vector<std::uint8_t>& out)
{
    // With the largest possible limit neither size check in the other overload can fail.
    return ReadWholeFile(path, out, std::numeric_limits<std::uint64_t>::max());
}

bool ReadWholeFile(std::string_view path, std::vector<std::uint8_t>& out, std::uint64_t max_bytes)
{
    out.clear();
    File file;
    if (!file.Open(path, OpenMode::ReadExisting))
        return false;
    std::int64_t size = file.Size();
    if (size < 0)
        return false;
    // Checked before the resize, so an oversized file costs no memory.
    if (static_cast<std::uint64_t>(size) > max_bytes)
        return Fail(EFBIG);
    out.resize(static_cast<size_t>(size));
    std::int64_t got = file.Read(out.data(), out.size());
    if (got < 0) {
        out.clear();
        return false;
    }
    // The file may have shrunk since its size was taken; the unread tail of the buffer is cut off.
    out.resize(static_cast<size_t>(got));
    // A file that grew since its size was taken is read to its end.
    std::uint8_t chunk[4096];
    for (;;) {
        std::int64_t more = file.Read(chunk, sizeof chunk);
        if (more < 0) {
            out.clear();
            return false;
        }
        if (more == 0)
            break;
        // out never holds more than max_bytes, so the subtraction cannot wrap, whereas adding the
        // two sizes could overflow. With a limit of 10000 and 8192 bytes held, a chunk of 4096
        // exceeds the remaining 1808 and fails.
        if (static_cast<std::uint64_t>(more) > max_bytes - out.size()) {
            out.clear();
            return Fail(EFBIG);
        }
        out.insert(out.end(), chunk, chunk + more);
    }
    return true;
}

} // namespace platform
