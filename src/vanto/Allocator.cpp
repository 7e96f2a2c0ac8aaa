/*
 * Keeps one current memory source: constructing an allocator puts it in front of the one it
 * remembers, destroying it brings that one back, and a malloc-based default serves when none is
 * installed.
 */
#include "vanto/Allocator.h"

#include "vanto/Exception.h"

#include <cstdlib>

namespace vanto {

namespace {
Allocator* g_current = nullptr;
}

Allocator::Allocator(DefaultTag) {}

Allocator::Allocator() : previous_(&current())
{
    g_current = this;
}

Allocator::~Allocator()
{
    if (g_current == this)
        g_current = previous_;
}

void* Allocator::allocate(std::size_t bytes)
{
    // malloc(0) may return null, which allocate_or_throw would take for a failure.
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void Allocator::free(void* memory)
{
    std::free(memory);
}

Allocator& Allocator::current()
{
    // The tag constructor does not call current(), which would re-enter this static's own
    // initialisation.
    static Allocator default_allocator{DefaultTag{}};
    return g_current != nullptr ? *g_current : default_allocator;
}

void* Allocator::allocate_or_throw(std::size_t bytes)
{
    void* memory = allocate(bytes);
    if (memory == nullptr)
        raise(SourceLocation{"Allocator", 25, "vanto::Allocator::allocate"},
              Exception("Allocator: Memory allocation failed."));
    return memory;
}

} // namespace vanto
