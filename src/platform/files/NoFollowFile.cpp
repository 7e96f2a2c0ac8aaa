/*
 * Opens, reads, writes, probes, removes and moves plain files without following a symbolic link in
 * the last component. Each path is first turned into its host form. An object goes from open
 * through read and write to close, sharing one descriptor that is -1 while closed; the destructor
 * closes what is left open. The lock taken by open is what IsLockedFile tests for from a separate
 * descriptor.
 */
#include "platform/files/NoFollowFile.h"

#include "platform/files/Path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string HostPath(std::string_view path)
{
    return ToHostPath(path);
}

} // namespace

EntryKind EntryKindOf(std::string_view path)
{
    struct stat st {};
    // Any lstat failure, such as an unreadable parent folder, gives the same answer as a missing
    // name.
    if (::lstat(HostPath(path).c_str(), &st) != 0)
        return EntryKind::none;
    if (S_ISLNK(st.st_mode))
        return EntryKind::link;
    if (S_ISREG(st.st_mode))
        return EntryKind::file;
    if (S_ISDIR(st.st_mode))
        return EntryKind::folder;
    return EntryKind::other;
}

NoFollowFile::~NoFollowFile()
{
    close();
}

bool NoFollowFile::open(std::string_view path, int mode)
{
    if (fd_ >= 0)
        return false;
    // Without O_NONBLOCK, opening a FIFO for reading would wait for a writer before the file type
    // could be checked.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    const bool reading = (mode & in) != 0;
    const bool writing = (mode & (out | app)) != 0;
    if (reading && writing)
        flags |= O_RDWR | O_CREAT;
    else if (writing)
        flags |= O_WRONLY | O_CREAT;
    else if (reading)
        flags |= O_RDONLY;
    else {
        error_ = "invalid open mode";
        return false;
    }
    // A locked file is cut only once the lock is held.
    const bool cut = writing && (mode & trunc) != 0;
    // With out | trunc | locked (0x92) the file opens uncut, and ftruncate empties it once the
    // lock is held. Passing O_TRUNC here would wipe a file that another holder is still using.
    if (cut && !(mode & locked))
        flags |= O_TRUNC;
    if (mode & app)
        flags |= O_APPEND;
    const std::string host = HostPath(path);
    int fd = ::open(host.c_str(), flags, 0644);
    if (fd < 0) {
        error_ = errno == ELOOP ? "the name is a symbolic link" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error_ = "not a plain file";
        return false;
    }
    if (mode & locked) {
        // Only a lock another open holds refuses the file; where the file
        // system takes no locks, it is used without one.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            error_ = "the file is in use by another program";
            ::close(fd);
            return false;
        }
        if (cut && ::ftruncate(fd, 0) != 0) {
            error_ = std::strerror(errno);
            ::close(fd);
            return false;
        }
    }
    // Back to blocking reads and writes now that no FIFO can hold the open.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0)
        ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    if (mode & ate)
        ::lseek(fd, 0, SEEK_END);
    // The descriptor is stored only after all checks pass, so a failed open leaves the object
    // closed and ready for another try.
    fd_ = fd;
    error_.clear();
    return true;
}

bool IsLockedFile(std::string_view path)
{
    const int fd = ::open(HostPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    // A shared lock clashes with an exclusive one but not with other shared ones, so two probes do
    // not report each other. Closing the descriptor drops the lock.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool NoFollowFile::close()
{
    if (fd_ < 0)
        return false;
    const int rc = ::close(fd_);
    // Forgotten whatever close returned, so the destructor cannot close a number the system has
    // since given to another file.
    fd_ = -1;
    return rc == 0;
}

std::int64_t NoFollowFile::read(void* buffer, std::int64_t count)
{
    if (fd_ < 0 || count < 0)
        return -1;
    std::int64_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::read(fd_, p + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error_ = std::strerror(errno);
            // Bytes already moved outrank the error: if 60 of 100 arrive before a failure, the
            // result is 60 and the error text is still set.
            return done > 0 ? done : -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

std::int64_t NoFollowFile::write(const void* buffer, std::int64_t count)
{
    if (fd_ < 0 || count < 0)
        return -1;
    std::int64_t done = 0;
    const auto* p = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(fd_, p + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error_ = std::strerror(errno);
            return done > 0 ? done : -1;
        }
        done += n;
    }
    return done;
}

std::int64_t NoFollowFile::size() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return -1;
    return st.st_size;
}

bool RemoveEntry(std::string_view path)
{
    return ::unlink(HostPath(path).c_str()) == 0;
}

bool MoveNoReplace(std::string_view from, std::string_view to)
{
    const std::string a = HostPath(from);
    const std::string b = HostPath(to);
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two errors mean the no-replace rename is unsupported; others, such as an existing
    // target, end the move here.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace rename: a hard link fails on an
    // existing target, then the old name goes.
    if (::link(a.c_str(), b.c_str()) != 0)
        return false;
    return ::unlink(a.c_str()) == 0;
}

} // namespace platform
