#pragma once

// Hints to the system about memory the process is about to use.

#include <cstddef>

namespace platform {

// Asks for large pages (2 MiB) behind the whole large pages inside
// [start, start + bytes): a large buffer about to be written from one end
// to the other then takes one fault per large page rather than one per
// 4 KiB.  Only a hint: nothing happens where the system has none or
// declines.  The memory must be the process's own, mapped and writable.
void AdviseLargePages(void* start, std::size_t bytes);

} // namespace platform
