#include "vanto/io/BoostRegistry.h"

#include "vanto/Factory.h"
#include "vanto/PtrRefs.h"
#include "vanto/io/Object.h"

namespace vanto::io::stream {

BoostRegistry::~BoostRegistry()
{
    // The shared owners first and the counter blocks last: releasing objects
    // may release counters, never the other way round.
    for (auto& [address, e] : entries_) {
        e.shared.reset();
        e.keep.reset();
    }
    entries_.clear();
    for (PtrRefs* block : held_)
        block->weak_release();
}

BoostRegistry::Entry* BoostRegistry::find(const void* address)
{
    auto it = entries_.find(address);
    return it != entries_.end() ? &it->second : nullptr;
}

BoostRegistry::Entry& BoostRegistry::entry(const void* address)
{
    return entries_[address];
}

void BoostRegistry::add(const std::shared_ptr<Object>& pointer, PtrRefs* refs)
{
    Entry& e = entries_[pointer.get()];
    e.shared = pointer;
    if (refs != nullptr)
        e.refs = refs;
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

void BoostRegistry::add_counter(void* storage, PtrRefs* block, Object* owner)
{
    hold(block);
    counters_[storage] = Counter{block, owner};
}

const BoostRegistry::Counter* BoostRegistry::find_counter(void* storage) const
{
    auto it = counters_.find(storage);
    return it != counters_.end() ? &it->second : nullptr;
}

void BoostRegistry::hold(PtrRefs* block)
{
    held_.push_back(block);
    block->weak_add();
}

} // namespace vanto::io::stream
