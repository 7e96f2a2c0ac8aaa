/*
 * Passes each message to the installed sink, or to stderr without one, with one mutex guarding
 * both paths.
 */
#include "platform/system/HostLog.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace platform {
namespace {

std::mutex& LogMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(std::string_view)>& Sink()
{
    static std::function<void(std::string_view)> sink;
    return sink;
}

} // namespace

void LogHostMessage(std::string_view line)
{
    std::lock_guard lock(LogMutex());
    if (Sink()) {
        // The sink runs under the lock, which is not recursive, so it must not log or replace the
        // sink itself.
        Sink()(line);
        return;
    }
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void SetHostLogSink(std::function<void(std::string_view)> sink)
{
    std::lock_guard lock(LogMutex());
    Sink() = std::move(sink);
}

} // namespace platform
