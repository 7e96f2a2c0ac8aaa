#pragma once

// The core library's log channels.  Each is made at start-up (before any
// settings are read), like every channel of the program.

#include "vanto/log/LogChannel.h"

namespace vanto {

// Unnamed channels of the default log ("[] error: ...").
LogChannel& error_log();
LogChannel& warning_log();
LogChannel& info_log(); // the error report reads the log file's name from it

// Exceptions, logged before they are thrown.
LogChannel& exception_log();

// "vanto.io": the file layer, object reading and object references.
LogChannel& io_error_log();
LogChannel& io_warning_log();
LogChannel& io_info_log();

// "assertion": failed assertions (error); the info channel has no user yet.
LogChannel& assertion_log();
LogChannel& assertion_info_log();

// Trace of written objects, on a stream of its own without a file: it is
// never written anywhere.
LogChannel& object_trace_log();

} // namespace vanto
