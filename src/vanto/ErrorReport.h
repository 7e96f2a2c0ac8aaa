#pragma once

// Interactive error reports: a top-most error box with a message, the most
// recent lines of the process log and details; and the assertion box (Abort,
// Retry, Ignore), one at a time for the whole process.

#include <string>

#include "platform/window/Events.h"
#include "vanto/Exception.h"

namespace vanto {

// Button flags of report_error.
inline constexpr int report_abort = 1;
inline constexpr int report_retry = 2;
inline constexpr int report_ignore = 4;

// Shows the box; 1 for Abort or Cancel (and on any failure inside), 2 for
// Retry, 4 for Ignore, 0 for any other answer. Null texts are left out.
int report_error(const char* message, const char* caption, int buttons, platform::WindowId owner,
                 const char* details);

// The last nine lines of a text file, oldest first, each followed by "\n";
// reading stops after a line of 259 characters or more, keeping its first 258.
std::string recent_log_lines(const std::string& path);

// 0 for Retry, 1 for Ignore (and for a box asked for while one is open on
// this thread), 2 for Abort, any other answer and a failure inside.
int show_assertion_message(const SourceLocation& location, const char* message);

// The details text of the assertion box for a location.
std::string assertion_details(const SourceLocation& location);

// Makes show_assertion_message the exception hook's assertion box.
void install_assertion_box() noexcept;

}  // namespace vanto
