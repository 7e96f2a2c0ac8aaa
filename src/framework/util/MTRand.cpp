/*
 * Keeps one process-wide generator and its seed behind a mutex, so that draws and reseeding from
 * different threads follow one another.
 */
#include "framework/util/MTRand.h"

#include <mutex>

namespace Kivo {

namespace {

struct Global {
    std::mutex lock;
    MTRand generator;
    std::uint32_t seed = 4357;
};

Global& global()
{
    static Global g;
    return g;
}

} // namespace

void SeedRandom(std::uint32_t seed)
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.lock);
    g.generator.Seed(seed);
    // Stored as given: 0 stays 0 here, while the generator takes 4357 for it.
    g.seed = seed;
}

std::uint32_t RandomSeed()
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.lock);
    return g.seed;
}

int Rand()
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.lock);
    return g.generator.Next15();
}

} // namespace Kivo
