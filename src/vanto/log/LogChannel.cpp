/*
 * Turns a request for a log line into either an empty LogLine, which swallows what is inserted, or
 * one bound to a locked stream. A line on the global table first triggers the one-time reading of
 * the settings, then is checked against the suppression count, the master record and the channel's
 * own record. Only a line that passes makes start_line() fetch the stream and begin a message in
 * its buffer. The global log lock guards channel set-up and stream creation; the stream's sentry
 * then covers the message itself.
 */
#include "vanto/log/LogChannel.h"

#include "vanto/log/Channels.h"
#include "vanto/util/SearchPath.h"

#include "platform/text/CodePage.h"
#include "platform/files/Folders.h"
#include "platform/files/NoFollowFile.h"
#include "platform/system/FatalSignal.h"

#include <atomic>
#include <sstream>

namespace vanto {

namespace {

// The tests run from error to info, so warning and info bits together give warning; with no known
// bit set the result is info.
int severity_from_bits(int bits)
{
    if (bits & log_error_bit)
        return log_error;
    if (bits & log_warning_bit)
        return log_warning;
    return log_info;
}

std::atomic<bool> g_settings_pending{true};

} // namespace

CriticalSection& global_log_lock()
{
    static CriticalSection section;
    return section;
}

LogLine& LogLine::operator<<(std::u16string_view text)
{
    if (stream_)
        *stream_ << platform::WideToCp1251(text);
    return *this;
}

// The stream source is only stored here, so making a channel opens no log. The record's address is
// kept for the channel's lifetime: settings must change records in place, as spread_defaults()
// does, for the channel to see them.
LogChannel::LogChannel(std::string_view name, int severity_bits, std::int32_t default_level,
                       LogLevelTable& levels, StreamSource source)
    : stream_source_(source ? std::move(source) : StreamSource(&default_log_stream)), name_(name), table_(&levels),
      severity_(severity_from_bits(severity_bits)), default_level_(default_level)
{
    if (!name_.empty()) {
        ScopedLock lock(global_log_lock());
        levels_ = &levels.levels_for(name_);
    }
}

LogChannel::LogChannel(LogStream* stream, int severity_bits, std::int32_t default_level,
                       LogLevelTable& levels)
    : stream_(stream), table_(&levels), severity_(severity_from_bits(severity_bits)),
      default_level_(default_level)
{
}

bool LogChannel::is_enabled(std::int32_t level) const
{
    if (LogSuppressScope::active())
        return false;
    // A channel without a record of its own follows "*" as it stands now, not a copy. The master
    // record must pass as well, so raising a channel alone cannot get past a lower "!".
    const LogLevels& own = levels_ ? *levels_ : table_->defaults();
    return table_->master().passes(severity_, level) && own.passes(severity_, level);
}

LogLine LogChannel::line(std::int32_t level)
{
    // The settings must be in before the check below, since they may raise the very threshold it
    // tests. A channel on a table of its own never reads them.
    if (table_ == &LogLevelTable::global())
        read_log_settings_once();
    if (!is_enabled(level))
        return LogLine();
    return start_line(name_.c_str(), level);
}

LogLine LogChannel::named_line(const std::string& name, std::int32_t level)
{
    if (table_ == &LogLevelTable::global())
        read_log_settings_once();
    {
        ScopedLock lock(global_log_lock());
        if (LogSuppressScope::active() || !table_->master().passes(severity_, level))
            return LogLine();
        // Looks the name up without adding a record, so names made up at run time don't grow the
        // table; unknown ones follow "*".
        const LogLevels* own = table_->levels_of(name);
        if (!(own ? *own : table_->defaults()).passes(severity_, level))
            return LogLine();
    }
    // The buffer keeps its own copy of the name text.
    return start_line(name.c_str(), level);
}

LogLine LogChannel::start_line(const char* message_channel, std::int32_t level)
{
    ScopedLock lock(global_log_lock());
    if (!stream_ && stream_source_)
        stream_ = stream_source_();
    if (!stream_)
        return LogLine();
    // The sentry is taken before begin_message(), which may flush waiting text and replaces the
    // prefix, so another thread's message can't be disturbed halfway. It moves into the returned
    // line and outlives the global lock held here.
    auto sentry = std::make_shared<LogStream::Sentry>(*stream_);
    stream_->buffer().begin_message(message_channel, severity_, level);
    return LogLine(stream_, std::move(sentry));
}

void lower_levels(int severity_bits, std::int32_t value)
{
    ScopedLock lock(global_log_lock());
    LogLevelTable::global().lower_levels(severity_bits, value);
}

bool is_enabled_globally(int severity, std::int32_t level)
{
    ScopedLock lock(global_log_lock());
    return LogLevelTable::global().master().passes(severity, level);
}

LogLevels* levels_of(const std::string& name)
{
    return LogLevelTable::global().levels_of(name);
}

LogLevels& levels_for(const std::string& name)
{
    return LogLevelTable::global().levels_for(name);
}

const std::string& log_file_name()
{
    static const std::string name = platform::ExecutableBaseName() + ".log";
    return name;
}

const std::string& log_settings_file_name()
{
    static const std::string name = platform::ExecutableBaseName() + ".log.ini";
    return name;
}

// A process that dies of a fatal signal leaves its call stack in the log.
// Installed while the static objects are made, so it is in force before
// main runs and replaces any handler installed earlier.
[[maybe_unused]] const bool g_fatal_signal_handler = platform::InstallFatalSignalHandler();

LogStream* default_log_stream()
{
    ScopedLock lock(global_log_lock());
    // Both live until the process ends; the channels may log from static
    // destructors.
    static LogFileBuf* buffer = [] {
        // The buffer has no file name yet, so this call only sets a flag; the crash paths are
        // worked out when set_file() brings the name.
        auto* made = new LogFileBuf();
        made->report_fatal_signals();
        return made;
    }();
    static LogStream* stream = new LogStream(*buffer, log_file_name(), file_out | file_trunc);
    return stream;
}

std::optional<std::string> log_file_name_of(const LogChannel& channel)
{
    if (!channel.stream())
        return std::nullopt;
    return channel.stream()->buffer().file_name();
}

void read_log_settings_once()
{
    // The flag is cleared before the work, so a nested call, such as the one made by
    // warning_log().line() below, returns at once. Another thread arriving meanwhile doesn't wait
    // and goes on with the thresholds as they are.
    if (!g_settings_pending.exchange(false))
        return;
    LogLevelTable& table = LogLevelTable::global();
    std::vector<std::string> notes;
    {
        // Keeps this thread's reports from the file layer out of the log while its settings are
        // unread. The scope closes before the notes are written, or they would be dropped too.
        const LogSuppressScope quiet;
        platform::NoFollowFile file;
        if (open_in_search_path(file, log_settings_file_name(), file_in)) {
            std::string text;
            char chunk[4096];
            for (;;) {
                const std::int64_t n = file.read(chunk, sizeof chunk);
                // End of file and a read error both stop the loop, and whatever was read until
                // then is applied.
                if (n <= 0)
                    break;
                text.append(chunk, static_cast<std::size_t>(n));
            }
            std::istringstream in(text);
            notes = table.apply_settings(in);
        }
    }
    for (const std::string& note : notes)
        warning_log().line() << note << std::endl;
}

} // namespace vanto
