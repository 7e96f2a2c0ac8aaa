/*
 * Narrows a buffer to the 2 MiB pages that lie wholly inside it and passes just that range to
 * madvise, whose result is ignored.
 */
#include "platform/system/Memory.h"

#include <cstdint>
#include <sys/mman.h>

namespace platform {

void AdviseLargePages(void* start, std::size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t large = std::uintptr_t{2} << 20;
    const auto from = reinterpret_cast<std::uintptr_t>(start);
    // Rounds up: 0x300000 becomes 0x400000.
    const std::uintptr_t first = (from + large - 1) & ~(large - 1);
    const std::uintptr_t end = (from + bytes) & ~(large - 1);
    if (bytes < large || end <= first)
        return;
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

} // namespace platform
