#pragma once

// The memory source for raw stream values read without a factory.  Making an
// allocator makes it the current one until it is destroyed.

#include <cstddef>

namespace vanto {

class Allocator {
public:
    Allocator();
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;
    virtual ~Allocator();

    virtual void* allocate(std::size_t bytes);
    virtual void free(void* memory);

    static Allocator& current();

    // allocate() that raises "Allocator: Memory allocation failed." on none.
    void* allocate_or_throw(std::size_t bytes);

private:
    struct DefaultTag {};
    explicit Allocator(DefaultTag);
    Allocator* previous_ = nullptr;
};

} // namespace vanto
