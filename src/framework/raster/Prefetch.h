// Asks for the cache line under an address ahead of its use, without
// waiting for it. GCC may drop __builtin_prefetch calls in a loop that does
// nothing else, so on x86 the instruction is written out.
#pragma once

namespace Kivo::raster {

// Triangles of at most this many rows ask for their target's lines ahead.
inline constexpr int kPrefetchRows = 64;

// The bytes of a cache line, as far as asking ahead goes.
inline constexpr int kCacheLine = 64;

inline void PrefetchLine(const void* p)
{
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#elif defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p, 0, 3);
#else
    (void)p;
#endif
}

} // namespace Kivo::raster
