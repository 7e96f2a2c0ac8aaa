/*
 * Implements the core library's file interface on a platform file, turning mode bits into host
 * open modes and host failures into false, 0 or -1. The base class's open() and close() call
 * do_open() and do_close() and change the stored mode only when these succeed, so that mode is
 * what is_open() tests. Failed opens, reads, writes and flushes record the system error and log
 * it. Text translation happens in read() alone; write() passes bytes through unchanged.
 */
#include "vanto/file/File.h"

#include "vanto/LogSink.h"

#include <cstring>
#include <string>

namespace vanto {

namespace {

bool host_mode(int mode, platform::OpenMode& out)
{
    using M = FileMode;
    // ate and binary don't affect the host mode, so they are masked out first: in | binary (0x21)
    // becomes 0x01, ReadExisting. Combinations not listed, such as in | app, are refused.
    switch (mode & ~(M::ate | M::binary)) {
    case M::in:
        out = platform::OpenMode::ReadExisting;
        return true;
    case M::out:
        out = platform::OpenMode::WriteOpenAlways;
        return true;
    case M::out | M::app:
        out = platform::OpenMode::Append;
        return true;
    case M::out | M::trunc:
        out = platform::OpenMode::WriteCreateAlways;
        return true;
    case M::out | M::noreplace:
    case M::out | M::trunc | M::noreplace:
        out = platform::OpenMode::WriteCreateNew;
        return true;
    case M::in | M::out:
        out = platform::OpenMode::ReadWriteOpenAlways;
        return true;
    case M::in | M::out | M::trunc:
        out = platform::OpenMode::ReadWriteTruncate;
        return true;
    default:
        return false;
    }
}

std::string describe(const SystemErrorInfo& error)
{
    char text[4096];
    const std::size_t n = error.describe(text, sizeof text);
    return std::string(text, n);
}

} // namespace

File::~File()
{
    // Closing has to happen here: once the base destructor runs, do_close() no longer reaches this
    // class and file_ is gone.
    close();
}

void File::report(const char* what)
{
    // Call this straight after the failing operation, before another call on file_ can replace its
    // last error.
    error_.capture(static_cast<std::uint32_t>(file_.LastError()));
    log_sink("vanto.io", LogSeverity::error, 0, std::string(what) + describe(error_));
}

bool File::attach(int descriptor, int mode)
{
    platform::OpenMode host;
    if (is_open() || descriptor < 0 || !host_mode(mode, host))
        return false;
    if (!file_.Attach(descriptor, host))
        return false;
    // Attaching bypasses open(), so the mode is stored here; without it is_open() would stay
    // false.
    set_mode(mode);
    return true;
}

bool File::do_open(const char* name, int mode)
{
    platform::OpenMode host;
    if (is_open() || name == nullptr || !host_mode(mode, host))
        return false;
    bool ok = file_.Open(name, host);
    if (ok && (mode & FileMode::ate) != 0)
        ok = file_.Seek(0, platform::SeekOrigin::End) >= 0;
    if (!ok) {
        // The error is taken before Close(), which could overwrite it. Close() is needed because a
        // failed seek to the end leaves the file open.
        error_.capture(static_cast<std::uint32_t>(file_.LastError()));
        file_.Close();
        const std::string line = std::string("'") + name + "' open failed: " + describe(error_);
        if ((mode & FileMode::in) != 0)
            log_sink("vanto.io", LogSeverity::warning, 1, line);
        else
            log_sink("vanto.io", LogSeverity::error, 0, line);
        return false;
    }
    log_sink("vanto.io", LogSeverity::info, 5, std::string("'") + name + "' file opened.");
    return true;
}

bool File::do_close()
{
    if (!file_.IsOpen())
        return false;
    if (!file_.Close()) {
        error_.capture(static_cast<std::uint32_t>(file_.LastError()));
        return false;
    }
    return true;
}

std::int32_t File::size()
{
    const std::int64_t n = file_.Size();
    return n < 0 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
}

bool File::flush()
{
    if (!is_open())
        return false;
    if (file_.Flush())
        return true;
    report("flush failed: ");
    return false;
}

std::int32_t File::read(void* buffer, std::int32_t count)
{
    if (count <= 0)
        return 0;
    const std::int64_t got = file_.Read(buffer, static_cast<std::size_t>(count));
    if (got < 0) {
        report("reading failed: ");
        return 0;
    }
    if ((mode() & FileMode::binary) != 0 || got == 0)
        return static_cast<std::int32_t>(got);

    // Text mode: Ctrl-Z ends the data, CR LF becomes LF.
    char* bytes = static_cast<char*>(buffer);
    std::int64_t n = got;
    // The position goes back to the Ctrl-Z, so later reads stop there too. With 5 bytes read and
    // Ctrl-Z at index 2, the seek is -3 and 2 bytes remain.
    if (void* z = std::memchr(bytes, 26, static_cast<std::size_t>(n))) {
        const std::int64_t at = static_cast<char*>(z) - bytes;
        file_.Seek(at - n, platform::SeekOrigin::Current);
        n = at;
    }
    // Compacts in place; out never passes i, so no unread byte is overwritten.
    std::int64_t out = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            if (i + 1 < n) {
                if (bytes[i + 1] == '\n')
                    continue;
            } else {
                // A CR ending the data may have its LF still in the file. One byte is peeked and
                // put back, so the LF arrives with the next read; a lone CR is kept.
                char next = 0;
                const std::int64_t more = file_.Read(&next, 1);
                if (more == 1) {
                    file_.Seek(-1, platform::SeekOrigin::Current);
                    if (next == '\n')
                        continue;
                }
            }
        }
        bytes[out++] = c;
    }
    return static_cast<std::int32_t>(out);
}

std::int32_t File::write(const void* buffer, std::int32_t count)
{
    if (count <= 0)
        return 0;
    const std::int64_t put = file_.Write(buffer, static_cast<std::size_t>(count));
    // A short write is reported as a failure, yet the bytes that did get written are returned.
    if (put < count) {
        report("writing failed: ");
        return put < 0 ? 0 : static_cast<std::int32_t>(put);
    }
    return count;
}

std::int32_t File::seek(std::int32_t offset, int origin)
{
    platform::SeekOrigin host;
    switch (origin) {
    case 0:
        if (offset < 0)
            return -1;
        host = platform::SeekOrigin::Begin;
        break;
    case 1:
        host = platform::SeekOrigin::Current;
        break;
    case 2: {
        const std::int64_t n = file_.Size();
        // Refuses a target before the start: size 100 with offset -101 gives -1.
        if (n < 0 || n + offset < 0)
            return -1;
        host = platform::SeekOrigin::End;
        break;
    }
    default:
        return -1;
    }
    const std::int64_t at = file_.Seek(offset, host);
    return at < 0 ? -1 : static_cast<std::int32_t>(static_cast<std::uint32_t>(at));
}

} // namespace vanto
