#include "framework/sound/SoundLog.h"

#include "platform/HostLog.h"

#include <mutex>

namespace Kivo {

namespace {
std::mutex& SinkMutex()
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

void SoundLog(std::string_view line)
{
    std::lock_guard lock(SinkMutex());
    if (Sink())
        Sink()(line);
    else
        platform::LogHostMessage(line);
}

void SetSoundLogSink(std::function<void(std::string_view)> sink)
{
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

} // namespace Kivo
