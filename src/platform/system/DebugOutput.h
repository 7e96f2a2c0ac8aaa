#pragma once

// The debugger's output channel: whether a debugger is attached to the
// process, and text for it (written to the standard error stream, where a
// debugger or a terminal shows it).

#include <string_view>

namespace platform {

bool DebuggerAttached();
void WriteDebugOutput(std::string_view text);

} // namespace platform
