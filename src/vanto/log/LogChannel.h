#pragma once

// Named log channels and the lines written on them.
//
//     static vanto::LogChannel log("animationA3d", vanto::log_error_bit, 0);
//     log.line() << "texture '" << name << "' not found" << std::endl;
//
// A line is written only when its level passes the thresholds of the master
// record "!" and of the channel's record (see LogLevels.h, ".log.ini"); a
// disabled line costs one check and every insertion into it is a no-op.  A
// line keeps the log buffer locked until its last copy is gone, so a message
// is written as one piece; let a line live only for the statement that
// writes it.

#include "vanto/log/LogLevels.h"
#include "vanto/log/LogStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace vanto {

class LogLine {
public:
    LogLine() = default;
    LogLine(LogStream* stream, std::shared_ptr<LogStream::Sentry> sentry)
        : stream_(stream), sentry_(std::move(sentry))
    {
    }

    // True when the line is written.
    explicit operator bool() const { return stream_ != nullptr; }

    template <class T>
    LogLine& operator<<(const T& value)
    {
        if (stream_)
            *stream_ << value;
        return *this;
    }
    // Wide text is written in the narrow code page.
    LogLine& operator<<(std::u16string_view text);
    LogLine& operator<<(const std::u16string& text) { return *this << std::u16string_view(text); }
    LogLine& operator<<(const char16_t* text) { return *this << std::u16string_view(text ? text : u""); }
    // Manipulators; std::endl ends the line (LF and a flush).
    LogLine& operator<<(std::ostream& (*manipulator)(std::ostream&))
    {
        if (stream_)
            manipulator(*stream_);
        return *this;
    }
    LogLine& operator<<(std::ios_base& (*manipulator)(std::ios_base&))
    {
        if (stream_)
            manipulator(*stream_);
        return *this;
    }

private:
    LogStream* stream_ = nullptr;
    std::shared_ptr<LogStream::Sentry> sentry_;
};

class LogChannel {
public:
    using StreamSource = std::function<LogStream*()>;

    // A named channel on the default log; its record is found or made now.
    // `severity_bits`: error 1, warning 2, info 4 (the lowest bit set wins).
    LogChannel(std::string_view name, int severity_bits, std::int32_t default_level,
               LogLevelTable& levels = LogLevelTable::global(), StreamSource source = nullptr);
    // An unnamed channel writing to the given stream; "*" decides for it.
    LogChannel(LogStream* stream, int severity_bits, std::int32_t default_level,
               LogLevelTable& levels = LogLevelTable::global());
    LogChannel(const LogChannel&) = delete;
    LogChannel& operator=(const LogChannel&) = delete;

    bool is_enabled(std::int32_t level) const;

    LogLine line(std::int32_t level);
    LogLine line() { return line(default_level_); }
    // A line under a sub-name chosen at run time, checked against that
    // name's record.
    LogLine named_line(const std::string& name, std::int32_t level);

    template <class T>
    LogLine operator<<(const T& value)
    {
        LogLine l = line();
        l << value;
        return l;
    }

    const std::string& name() const { return name_; }
    int severity() const { return severity_; }
    std::int32_t default_level() const { return default_level_; }
    LogStream* stream() const { return stream_; }

private:
    LogLine start_line(const char* message_channel, std::int32_t level);

    LogStream* stream_ = nullptr;
    StreamSource stream_source_;
    std::string name_;
    LogLevels* levels_ = nullptr;
    LogLevelTable* table_;
    int severity_;
    std::int32_t default_level_;
};

// Process-wide operations on the global table, under the global log lock.
void lower_levels(int severity_bits, std::int32_t value);
bool is_enabled_globally(int severity, std::int32_t level);
LogLevels* levels_of(const std::string& name);
LogLevels& levels_for(const std::string& name);

// The executable's base name with ".log" and with ".log.ini".
const std::string& log_file_name();
const std::string& log_settings_file_name();

// The log everything goes to: made on first use, out and trunc.
LogStream* default_log_stream();

// The file name of the log behind the channel's stream (empty once the file
// failed to open); none while the channel has no stream yet.
std::optional<std::string> log_file_name_of(const LogChannel& channel);

// Reads ".log.ini" beside the executable into the global table; done once,
// at the first line of any channel.  Exposed for start-up code and tests.
void read_log_settings_once();

// The global log lock.
CriticalSection& global_log_lock();

} // namespace vanto
