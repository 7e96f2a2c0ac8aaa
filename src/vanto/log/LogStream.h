#pragma once

// An output stream over a LogFileBuf, and the guard of one message line.

#include "vanto/log/LogFileBuf.h"

#include <mutex>
#include <ostream>
#include <string_view>

namespace vanto {

class LogStream : public std::ostream {
public:
    // A stream over a buffer that writes the named file (mode plus out).
    LogStream(LogFileBuf& buffer, std::string_view file_name, int mode);
    // A stream over a buffer without a file: it refuses its first output.
    explicit LogStream(LogFileBuf& buffer);

    LogFileBuf& buffer() { return *buffer_; }

    // Held for the life of a message line: the stream's entry check and the
    // buffer's lock.
    class Sentry {
    public:
        explicit Sentry(LogStream& stream) : entry_(stream), lock_(stream.buffer().lock()) {}

    private:
        std::ostream::sentry entry_;
        std::unique_lock<CriticalSection> lock_;
    };

private:
    LogFileBuf* buffer_;
};

} // namespace vanto
