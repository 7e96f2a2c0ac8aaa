#pragma once

// The one place where the layer reports what a user or developer should see
// in the log (message boxes, refused requests, backend choice).  Lines go to
// standard error until a sink is set.

#include <functional>
#include <string_view>

namespace platform {

// Writes one line (UTF-8, without its line end).  Callable from any thread.
void LogHostMessage(std::string_view line);

// Replaces where the lines go; an empty function restores standard error.
void SetHostLogSink(std::function<void(std::string_view)> sink);

} // namespace platform
