#pragma once

// The one place through which the core library hands its log lines over:
// each goes to the log channel of its name and severity (vanto/log/Channels.h),
// so ".log.ini" decides whether it is written.

#include <string_view>

namespace vanto {

enum class LogSeverity { error = 0, warning = 1, info = 2 };

// channel: "exception", "vanto.io", or empty for the unnamed channels.
// level: the line's level (0 for most lines; the file layer uses 1 and 5).
// text: the whole entry without its final line break.
void log_sink(std::string_view channel, LogSeverity severity, int level, std::string_view text);

} // namespace vanto
