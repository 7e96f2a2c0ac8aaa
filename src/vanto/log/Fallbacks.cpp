/*
 * Reports a fallback once per kind and name: the key, such as "image: hero", goes into a
 * mutex-guarded set, and only a key that was new there leads to a log line.
 */
#include "vanto/log/Fallbacks.h"

#include "vanto/log/LogChannel.h"

#include <mutex>
#include <set>

namespace vanto {

namespace {

std::mutex& noted_lock()
{
    static std::mutex lock;
    return lock;
}

std::set<std::string, std::less<>>& noted()
{
    static std::set<std::string, std::less<>> names;
    return names;
}

} // namespace

LogChannel& fallback_log()
{
    static LogChannel channel("fallback", log_info_bit, 0);
    return channel;
}

bool note_fallback(std::string_view kind, std::string_view name, LogChannel& channel)
{
    std::string key(kind);
    key += ": ";
    key += name;
    {
        // The guard ends before the line is written, so no logging runs under this lock. A key
        // counts as noted even when the channel is off; raising the channel later won't bring its
        // line back.
        std::lock_guard guard(noted_lock());
        if (!noted().insert(key).second)
            return false;
    }
    channel.line() << kind << " falls back: " << name << std::endl;
    return true;
}

void forget_fallbacks()
{
    std::lock_guard guard(noted_lock());
    noted().clear();
}

} // namespace vanto
