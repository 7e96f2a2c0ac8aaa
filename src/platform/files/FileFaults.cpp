/*
 * Holds one fault slot per step in a single table behind a mutex, with an atomic flag in front
 * that lets callers skip the lock while nothing is armed. Arming fills a slot and then raises the
 * flag; clearing resets the slots, the hit count and the flag under the same lock. Suffixes are
 * compared byte for byte, so case and the kind of separator matter.
 */
#include "platform/files/FileFaults.h"

#include "platform/files/Path.h"
#include "platform/system/SystemError.h"

#include <cerrno>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <mutex>

namespace platform {

namespace {

struct Fault {
    bool armed = false;
    std::string suffix;
    int code = 0;
};

// Sized from the last enumerator: a step added after FolderSync must be named here instead, or its
// index falls outside the array.
constexpr std::size_t kSteps = static_cast<std::size_t>(FileFaultStep::FolderSync) + 1;

struct Switch {
    std::mutex lock;
    std::array<Fault, kSteps> faults;
    int hits = 0;
};

std::atomic<bool> g_armed{false};

Switch& TheSwitch()
{
    static Switch instance;
    return instance;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The size test must come first, or the subtraction would wrap around for a short path.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

void SetFileFault(FileFaultStep step, std::string pathSuffix, int errorCode)
{
    Switch& s = TheSwitch();
    std::lock_guard<std::mutex> guard(s.lock);
    Fault& fault = s.faults[static_cast<std::size_t>(step)];
    fault.armed = true;
    fault.suffix = std::move(pathSuffix);
    fault.code = errorCode;
    g_armed.store(true, std::memory_order_release);
}

void ClearFileFaults()
{
    Switch& s = TheSwitch();
    std::lock_guard<std::mutex> guard(s.lock);
    s.faults = {};
    s.hits = 0;
    g_armed.store(false, std::memory_order_release);
}

int FileFaultHits()
{
    Switch& s = TheSwitch();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.hits;
}

bool FileFaultsArmed()
{
    return g_armed.load(std::memory_order_acquire);
}

bool FileFaultFires(FileFaultStep step, std::string_view path, int& errorCode)
{
    // The flag tells only that some step is armed, so the step's own slot is still tested under
    // the lock.
    if (!FileFaultsArmed())
        return false;
    Switch& s = TheSwitch();
    std::lock_guard<std::mutex> guard(s.lock);
    const Fault& fault = s.faults[static_cast<std::size_t>(step)];
    if (!fault.armed || !EndsWith(path, fault.suffix))
        return false;
    ++s.hits;
    errorCode = fault.code;
    return true;
}

bool MakeNamedPipe(std::string_view path)
{
    const std::string host = ToHostPath(path);
    if (host.empty() || ::mkfifo(host.c_str(), 0600) != 0) {
        SetLastSystemError(host.empty() ? ENOENT : errno);
        return false;
    }
    return true;
}

} // namespace platform
