// The test program starts as the game does: with every threshold lowered,
// so that nothing reaches a log file beside the test executable.

#include "vanto/log/LogChannel.h"

namespace {

const bool g_quiet = [] {
    vanto::lower_levels(vanto::log_all_bits, -2147483647);
    return true;
}();

} // namespace
