#include "platform/files/File.h"

#include "platform/files/FileFaults.h"
#include "platform/files/Path.h"
#include "platform/system/SystemError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {

namespace {

int OpenFlags(OpenMode mode)
{
    switch (mode) {
    case OpenMode::ReadExisting: return O_RDONLY;
    case OpenMode::WriteOpenAlways: return O_WRONLY | O_CREAT;
    case OpenMode::WriteCreateAlways: return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::ReadWriteOpenAlways: return O_RDWR | O_CREAT;
    case OpenMode::ReadWriteTruncate: return O_RDWR | O_CREAT | O_TRUNC;
    case OpenMode::Append: return O_WRONLY | O_CREAT | O_APPEND;
    case OpenMode::WriteCreateNew: return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    }
    return O_RDONLY;
}

// Runs `op(done)` (one host read or write of what is left) until `count`
// bytes are moved, retrying interrupted calls.  Reads stop quietly at the end
// of the file; a write that moves nothing is an I/O error.  On failure the
// host's error code goes to `error`.
template <class Op>
std::size_t TransferLoop(Op op, std::size_t count, bool isWrite, int& error)
{
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = op(done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (n == 0) {
            if (isWrite)
                error = EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace

File::~File()
{
    if (fd_ >= 0 && owned_)
        ::close(fd_);
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      openedSize_(std::exchange(other.openedSize_, -1)),
      owned_(std::exchange(other.owned_, false)),
      mode_(other.mode_),
      error_(other.error_),
      faultPath_(std::move(other.faultPath_))
{
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0 && owned_)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        openedSize_ = std::exchange(other.openedSize_, -1);
        owned_ = std::exchange(other.owned_, false);
        mode_ = other.mode_;
        error_ = other.error_;
        faultPath_ = std::move(other.faultPath_);
    }
    return *this;
}

bool File::Fail(int code)
{
    error_ = code;
    SetLastSystemError(code);
    return false;
}

bool File::Faulted(int step)
{
    int code = 0;
    if (faultPath_.empty() || !FileFaultFires(static_cast<FileFaultStep>(step), faultPath_, code))
        return false;
    Fail(code);
    return true;
}

bool File::Open(std::string_view path, OpenMode mode)
{
    if (fd_ >= 0)
        return false;
    faultPath_.clear();
    if (FileFaultsArmed()) {
        int code = 0;
        if (FileFaultFires(FileFaultStep::Open, path, code))
            return Fail(code);
        faultPath_ = std::string(path);
    }
    const int flags = OpenFlags(mode);
    const auto open_host = [flags](const char* host) {
        int fd;
        do {
            fd = ::open(host, flags | O_CLOEXEC | O_NONBLOCK, 0666);
        } while (fd < 0 && errno == EINTR);
        return fd;
    };
    // An existing file named as the host names it opens at once: the host
    // form of such a path is the path itself (a usual one is copied on the
    // stack to end it).  Only a name that is not there as written is looked
    // for in another case; a mode that creates always looks first, so that
    // it writes the file that stands in another case.
    int fd = -1;
    if ((flags & O_CREAT) == 0 && IsPlainHostPath(path)) {
        char near[512];
        if (path.size() < sizeof near) {
            std::memcpy(near, path.data(), path.size());
            near[path.size()] = '\0';
            fd = open_host(near);
        } else {
            fd = open_host(std::string(path).c_str());
        }
        if (fd < 0 && errno != ENOENT && errno != ENOTDIR)
            return Fail(errno);
    }
    if (fd < 0) {
        const std::string host = ToHostPath(path);
        if (host.empty())
            return Fail(ENOENT);
        fd = open_host(host.c_str());
        if (fd < 0)
            return Fail(errno);
    }
    struct stat st;
    int code = 0;
    if (fstat(fd, &st) != 0)
        code = errno;
    else if (S_ISDIR(st.st_mode))
        code = EISDIR;
    else if (!S_ISREG(st.st_mode) && (OpenFlags(mode) & O_ACCMODE) != O_WRONLY)
        code = EINVAL; // reading a pipe or device could wait for ever
    // Plain blocking transfers from here on: the status flags the open set,
    // without O_NONBLOCK (the host ignores the access and creation flags
    // here).
    if (code == 0 && ::fcntl(fd, F_SETFL, flags) != 0)
        code = errno;
    if (code != 0) {
        ::close(fd);
        return Fail(code);
    }
    fd_ = fd;
    openedSize_ = static_cast<std::int64_t>(st.st_size);
    owned_ = true;
    mode_ = mode;
    error_ = 0;
    return true;
}

bool File::Attach(int descriptor, OpenMode mode)
{
    if (fd_ >= 0 || descriptor < 0)
        return false;
    fd_ = descriptor;
    openedSize_ = -1;
    owned_ = false;
    mode_ = mode;
    return true;
}

bool File::Close()
{
    if (fd_ < 0)
        return false;
    int fd = std::exchange(fd_, -1);
    bool owned = std::exchange(owned_, false);
    openedSize_ = -1;
    if (!owned)
        return true;
    // The descriptor is gone even when close reports an error; never retry.
    if (::close(fd) != 0)
        return Fail(errno);
    if (Faulted(static_cast<int>(FileFaultStep::Close)))
        return false;
    return true;
}

std::int64_t File::Read(void* buffer, std::size_t count)
{
    if (fd_ < 0) {
        Fail(EBADF);
        return -1;
    }
    auto* out = static_cast<char*>(buffer);
    int error = 0;
    const std::size_t done = TransferLoop([&](std::size_t at) { return ::read(fd_, out + at, count - at); }, count, false, error);
    if (error != 0) {
        Fail(error);
        return -1;
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t File::Write(const void* buffer, std::size_t count)
{
    if (fd_ < 0) {
        Fail(EBADF);
        return 0;
    }
    if (Faulted(static_cast<int>(FileFaultStep::Write)))
        return 0;
    auto* in = static_cast<const char*>(buffer);
    int error = 0;
    const std::size_t done = TransferLoop([&](std::size_t at) { return ::write(fd_, in + at, count - at); }, count, true, error);
    if (error != 0)
        Fail(error);
    return static_cast<std::int64_t>(done);
}

std::int64_t File::ReadAt(std::int64_t position, void* buffer, std::size_t count)
{
    if (fd_ < 0) {
        Fail(EBADF);
        return -1;
    }
    if (position < 0) {
        Fail(EINVAL);
        return -1;
    }
    auto* out = static_cast<char*>(buffer);
    int error = 0;
    const std::size_t done = TransferLoop([&](std::size_t at) { return ::pread(fd_, out + at, count - at, static_cast<off_t>(position + static_cast<std::int64_t>(at))); }, count, false, error);
    if (error != 0) {
        Fail(error);
        return -1;
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t File::WriteAt(std::int64_t position, const void* buffer, std::size_t count)
{
    if (fd_ < 0) {
        Fail(EBADF);
        return 0;
    }
    if (position < 0 || mode_ == OpenMode::Append) {
        Fail(EINVAL);
        return 0;
    }
    if (Faulted(static_cast<int>(FileFaultStep::Write)))
        return 0;
    auto* in = static_cast<const char*>(buffer);
    int error = 0;
    const std::size_t done = TransferLoop([&](std::size_t at) { return ::pwrite(fd_, in + at, count - at, static_cast<off_t>(position + static_cast<std::int64_t>(at))); }, count, true, error);
    if (error != 0)
        Fail(error);
    return static_cast<std::int64_t>(done);
}

std::int64_t File::Seek(std::int64_t offset, SeekOrigin origin)
{
    if (fd_ < 0) {
        Fail(EBADF);
        return -1;
    }
    int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (result < 0) {
        Fail(errno);
        return -1;
    }
    return static_cast<std::int64_t>(result);
}

std::int64_t File::Tell()
{
    return Seek(0, SeekOrigin::Current);
}

std::int64_t File::Size()
{
    if (fd_ < 0) {
        Fail(EBADF);
        return -1;
    }
    struct stat st;
    if (fstat(fd_, &st) != 0) {
        Fail(errno);
        return -1;
    }
    return static_cast<std::int64_t>(st.st_size);
}

bool File::Flush()
{
    if (fd_ < 0)
        return Fail(EBADF);
    if (Faulted(static_cast<int>(FileFaultStep::Sync)))
        return false;
    if (::fsync(fd_) != 0) {
        if (errno == EINVAL || errno == EROFS)
            return true; // nothing a sync could do (pipe, special file)
        return Fail(errno);
    }
    return true;
}

std::string File::LastErrorText() const
{
    return SystemErrorText(error_);
}

} // namespace platform
