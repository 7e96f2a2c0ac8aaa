#pragma once

// Memory kept for later but not to be touched until handed out again is
// hidden from AddressSanitizer, which then reports any use of it; without
// the sanitizer these do nothing.

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTO_IO_POISONS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VANTO_IO_POISONS 1
#endif
#if defined(VANTO_IO_POISONS)
#include <sanitizer/asan_interface.h>
#endif

namespace vanto::io::stream {

inline void hide(void* memory, std::size_t bytes)
{
#if defined(VANTO_IO_POISONS)
    ASAN_POISON_MEMORY_REGION(memory, bytes);
#else
    (void)memory;
    (void)bytes;
#endif
}

inline void show(void* memory, std::size_t bytes)
{
#if defined(VANTO_IO_POISONS)
    ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
#else
    (void)memory;
    (void)bytes;
#endif
}

} // namespace vanto::io::stream
