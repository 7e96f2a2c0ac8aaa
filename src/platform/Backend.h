#pragma once

// Choice of the host backend.  Each backend is one record: a name, a
// description, whether it can run here, and a function that starts it.
// The list decides the order of preference: "sdl" (a real window), then
// "headless" (everything in memory).  The choice comes from the command line
// (--backend NAME, --backend=NAME, --headless), else the environment
// variable VORLANE_BACKEND, else the list; a backend that cannot start (no
// display) hands over to the next available one.

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

namespace detail {
class BackendDriver;
}

struct BackendRecord
{
    const char* name;
    const char* description;
    bool (*available)();
    // Returns no driver when the backend cannot start after all.
    std::unique_ptr<detail::BackendDriver> (*create)();
};

// The backends built in, in order of preference.
std::span<const BackendRecord> BackendRecords();

// The backend asked for: the command line wins over `environment` (the value
// of VORLANE_BACKEND, may be null).  Empty when neither asks.
std::string RequestedBackend(int argc, const char* const* argv, const char* environment);

// Starts the first backend of `records` that is available and starts,
// trying the requested one first.  Returns the record started, or null.
// Any running backend is stopped first.
const BackendRecord* StartBackendFrom(std::span<const BackendRecord> records, std::string_view requested);

// StartBackendFrom(BackendRecords(), RequestedBackend(argc, argv, $VORLANE_BACKEND)).
bool StartBackend(int argc = 0, const char* const* argv = nullptr);
// Starts the backend named (or the default choice for an empty name).
bool StartBackend(std::string_view requested);

// Stops the backend; open windows must be destroyed first.
void StopBackend();

// Name of the running backend; empty when none runs.
std::string_view BackendName();

} // namespace platform
