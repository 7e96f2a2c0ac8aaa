#include "vanto/LogSink.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace vanto {

void log_sink(std::string_view channel, LogSeverity severity, int level, std::string_view text)
{
    (void)level;
    static const bool enabled = [] {
        const char* value = std::getenv("VANTO_LOG_STDERR");
        return value != nullptr && std::strcmp(value, "0") != 0;
    }();
    if (!enabled)
        return;
    std::string line = "[";
    line.append(channel);
    line += "] ";
    if (severity == LogSeverity::error)
        line += "error: ";
    else if (severity == LogSeverity::warning)
        line += "warning: ";
    line.append(text);
    line += '\n';
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace vanto
