#pragma once

// The framework's random numbers: the Mersenne Twister MT19937 (the same
// sequence as std::mt19937 for the same seed), and one process-wide
// generator from which Rand() draws the 15-bit values (0 to 32767) that the
// game's arithmetic assumes.

#include <cstdint>
#include <random>

namespace Kivo {

class MTRand {
public:
    MTRand() { Seed(4357); }
    explicit MTRand(std::uint32_t seed) { Seed(seed); }

    // A seed of 0 stands for 4357.
    void Seed(std::uint32_t seed) { engine_.seed(seed == 0 ? 4357u : seed); }
    std::uint32_t Next() { return static_cast<std::uint32_t>(engine_()); }
    // 0 .. 32767.
    int Next15() { return static_cast<int>(Next() >> 17); }

private:
    std::mt19937 engine_;
};

// Seeds the process-wide generator (seeded with 4357 at start).
void SeedRandom(std::uint32_t seed);
inline void SRand(std::uint32_t seed)
{
    SeedRandom(seed);
}
// The next value of the process-wide generator, 0 .. 32767; any thread.
int Rand();
// The seed the process-wide generator was last given (4357 at start); it
// draws nothing, so a generator of its own seeded with it leaves the
// process-wide sequence as it was.
std::uint32_t RandomSeed();

} // namespace Kivo
