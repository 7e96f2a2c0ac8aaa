#include "vanto/io/BoostRegistry.h"

#include "vanto/Factory.h"
#include "vanto/PtrRefs.h"
#include "vanto/io/Object.h"

namespace vanto::io::stream {

BoostRegistry::~BoostRegistry()
{
    // The shared owners first and the counter blocks last: releasing objects
    // may release counters, never the other way round.  Letting go of an
    // owner writes to its counter, which for an object made with
    // std::make_shared lies just before the object: it is fetched a few
    // entries ahead.
    entries_.drain([](Entry& e) { e.shared.reset(); },
                   [](const Entry& e) {
                       if (const Object* object = e.shared.get())
                           __builtin_prefetch(reinterpret_cast<const char*>(object) - sizeof(void*), 1);
                   });
    for (PtrRefs* block : held_)
        block->weak_release();
}

BoostRegistry::Entry* BoostRegistry::find(const void* address)
{
    return entries_.find(address);
}

BoostRegistry::Entry& BoostRegistry::entry(const void* address)
{
    return entries_.at(address);
}

BoostRegistry::Entry& BoostRegistry::add(std::shared_ptr<Object> pointer, PtrRefs* refs)
{
    Entry& e = entries_.at(pointer.get());
    e.shared = std::move(pointer);
    if (refs != nullptr)
        e.refs = refs;
    return e;
}

std::shared_ptr<Object> BoostRegistry::find_shared(const void* address)
{
    Entry* e = find(address);
    return e ? e->shared : nullptr;
}

PtrRefs* BoostRegistry::find_ptr(const void* address)
{
    Entry* e = find(address);
    return e ? e->refs : nullptr;
}

const BoostRegistry::Counter& BoostRegistry::add_counter(void* storage, PtrRefs* block, Object* owner)
{
    if (block != nullptr)
        hold(block);
    Counter& counter = counters_.at(storage);
    counter = Counter{block, owner};
    return counter;
}

const BoostRegistry::Counter* BoostRegistry::find_counter(void* storage) const
{
    return counters_.find(storage);
}

void BoostRegistry::hold(PtrRefs* block)
{
    if (held_.capacity() == 0)
        held_.reserve(64);
    held_.push_back(block);
    block->weak_add();
}

} // namespace vanto::io::stream
