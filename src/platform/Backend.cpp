/*
 * Keeps the single running backend of the process and decides which one that is. A start request,
 * whether from the command line, the environment or a given name, ends in StartBackendFrom, which
 * stops the old driver, tries the wanted record, then the others in list order, and stores the
 * first driver created in the state behind Current(). The rest of the layer reaches it through
 * CurrentDriver(), which may give null, or Driver(), which starts a backend on demand.
 */
#include "platform/Backend.h"

#include "platform/BackendDriver.h"
#include "platform/system/HostLog.h"
#include "platform/window/InputTranslator.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/sdl/SdlBackend.h"

#include <cstdlib>
#include <mutex>
#include <string>

namespace platform {
namespace {

const BackendRecord kRecords[] = {
    {"sdl", "SDL2: a window on the desktop, keyboard, mouse and clipboard",
     &sdl::Available, &sdl::Create},
    {"headless", "everything in memory, nothing on screen; input injected by tests",
     &headless::Available, &headless::Create},
};

struct Running
{
    std::unique_ptr<detail::BackendDriver> driver;
    std::string name;
};

Running& Current()
{
    static Running running;
    return running;
}

} // namespace

std::span<const BackendRecord> BackendRecords()
{
    return kRecords;
}

std::string RequestedBackend(int argc, const char* const* argv, const char* environment)
{
    std::string fromCommandLine;
    // A later option replaces an earlier one: "--headless --backend=sdl" gives "sdl". A trailing
    // "--backend" with no name after it is ignored.
    for (int i = 1; argv != nullptr && i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (arg == "--headless")
            fromCommandLine = "headless";
        else if (arg.starts_with("--backend="))
            fromCommandLine = arg.substr(10);
        else if (arg == "--backend" && i + 1 < argc && argv[i + 1])
            fromCommandLine = argv[++i];
    }
    if (!fromCommandLine.empty())
        return fromCommandLine;
    return environment ? environment : "";
}

const BackendRecord* StartBackendFrom(std::span<const BackendRecord> records, std::string_view requested)
{
    StopBackend();

    const BackendRecord* wanted = nullptr;
    for (const BackendRecord& record : records) {
        if (requested == record.name)
            wanted = &record;
    }
    if (!requested.empty() && !wanted)
        LogHostMessage("Unknown backend \"" + std::string(requested) + "\"; choosing one");

    auto tryStart = [](const BackendRecord& record) -> bool {
        if (!record.available())
            return false;
        auto driver = record.create();
        if (!driver)
            return false;
        // Stored only once a driver exists, so a failed try leaves nothing running.
        Current().driver = std::move(driver);
        Current().name = record.name;
        return true;
    };

    if (wanted && tryStart(*wanted))
        return wanted;
    // Holds the first record that failed, the wanted one if it was found, so the log names the
    // preferred choice and not the last one tried.
    const BackendRecord* failed = wanted;
    for (const BackendRecord& record : records) {
        if (&record == wanted)
            continue;
        if (tryStart(record)) {
            if (failed) {
                LogHostMessage("Backend \"" + std::string(failed->name) + "\" could not start; using \"" +
                               record.name + "\"");
            }
            return &record;
        }
        if (!failed)
            failed = &record;
    }
    LogHostMessage("No backend could start");
    return nullptr;
}

bool StartBackend(int argc, const char* const* argv)
{
    return StartBackend(RequestedBackend(argc, argv, std::getenv("VORLANE_BACKEND")));
}

bool StartBackend(std::string_view requested)
{
    // An unknown name still gives true when some other backend starts.
    return StartBackendFrom(BackendRecords(), requested) != nullptr;
}

void StopBackend()
{
    Running& running = Current();
    running.driver.reset();
    running.name.clear();
    detail::Input().Reset();
}

std::string_view BackendName()
{
    // The view points into the shared name, so it holds only until the next start or stop.
    return Current().name;
}

namespace detail {

BackendDriver* CurrentDriver()
{
    return Current().driver.get();
}

BackendDriver& Driver()
{
    {
        // The first use may come from any thread.
        static std::mutex starting;
        // Threads racing here queue up, and the later ones find the driver already set. The mutex
        // is not recursive, so a backend's create must not call Driver() on this path.
        std::lock_guard lock(starting);
        if (!Current().driver)
            StartBackend();
    }
    if (!Current().driver) {
        // headless always starts; this is only reached if it could not
        // allocate, which is fatal anyway.
        std::abort();
    }
    return *Current().driver;
}

} // namespace detail
} // namespace platform
