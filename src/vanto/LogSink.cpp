/*
 * Routes a finished log entry to the channel that matches its name and severity, then writes it
 * there as one line. Known pairs go to the library's own channels; other pairs get a channel that
 * is made on first use and kept for later calls.
 */
#include "vanto/LogSink.h"

#include "vanto/log/Channels.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace vanto {

namespace {

int severity_bit(LogSeverity severity)
{
    switch (severity) {
    case LogSeverity::error: return log_error_bit;
    case LogSeverity::warning: return log_warning_bit;
    case LogSeverity::info: break;
    }
    return log_info_bit;
}

// The channel of a name and severity: the library's own, or one made on
// first use for any other name.
LogChannel& channel_for(std::string_view name, LogSeverity severity)
{
    if (name.empty())
        return severity == LogSeverity::error     ? error_log()
               : severity == LogSeverity::warning ? warning_log()
                                                  : info_log();
    if (name == "vanto.io")
        return severity == LogSeverity::error     ? io_error_log()
               : severity == LogSeverity::warning ? io_warning_log()
                                                  : io_info_log();
    // Just the error severity has a fixed channel here; an "exception" warning falls through to
    // the map below.
    if (name == "exception" && severity == LogSeverity::error)
        return exception_log();
    if (name == "assertion" && severity == LogSeverity::error)
        return assertion_log();
    if (name == "assertion" && severity == LogSeverity::info)
        return assertion_info_log();
    static std::mutex lock;
    static std::map<std::pair<std::string, int>, std::unique_ptr<LogChannel>> others;
    std::lock_guard<std::mutex> guard(lock);
    // Severity is part of the key, so one name used for errors and warnings gets two channels. The
    // lock covers lookup and creation, not the writing; the returned reference stays good because
    // entries are never erased.
    auto& slot = others[{std::string(name), static_cast<int>(severity)}];
    if (!slot)
        slot = std::make_unique<LogChannel>(name, severity_bit(severity), 0);
    return *slot;
}

} // namespace

void log_sink(std::string_view channel, LogSeverity severity, int level, std::string_view text)
{
    channel_for(channel, severity).line(level) << text << std::endl;
}

} // namespace vanto
