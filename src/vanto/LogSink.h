#pragma once

// The one place through which the core library hands its log lines over.
// Until the log channels exist it writes to stderr, and only when the
// environment variable VANTO_LOG_STDERR is set (to anything but "0").

#include <string_view>

namespace vanto {

enum class LogSeverity { error = 0, warning = 1, info = 2 };

// channel: "exception", "vanto.io", or empty for the unnamed channels.
// level: the line's level (0 for most lines; the file layer uses 1 and 5).
// text: the whole entry without its final line break.
void log_sink(std::string_view channel, LogSeverity severity, int level, std::string_view text);

} // namespace vanto
