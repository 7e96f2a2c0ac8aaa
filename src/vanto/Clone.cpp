/*
 * Remembers which source objects already have a copy, so that later pointers to the same object
 * can be led to it. Contexts form a stack through g_current and previous_, and so must end in the
 * reverse order of their creation. copies_ maps a source address to its copy; shared copies also
 * keep a counted reference in shared_copies_ until the context ends.
 */
#include "vanto/Clone.h"

namespace vanto {

namespace {
CloneContext* g_current = nullptr;
}

CloneContext::CloneContext() : previous_(g_current)
{
    g_current = this;
}

CloneContext::~CloneContext()
{
    // Restored before the releases, so that destructors they may run see the outer context.
    g_current = previous_;
    for (auto& [source, copy] : shared_copies_)
        if (copy.refs != nullptr)
            copy.refs->release();
}

CloneContext* CloneContext::current()
{
    return g_current;
}

void* CloneContext::find_copy(const void* source) const
{
    auto it = copies_.find(source);
    return it != copies_.end() ? it->second : nullptr;
}

CloneContext::SharedCopy CloneContext::find_shared_copy(const void* source) const
{
    auto it = shared_copies_.find(source);
    return it != shared_copies_.end() ? it->second : SharedCopy{};
}

void CloneContext::add_shared_copy(const void* source, void* copy, PtrRefs* refs)
{
    if (copy == nullptr) {
        // Drops a copy that failed: its counter keeps no object any more.
        copies_.erase(source);
        auto it = shared_copies_.find(source);
        if (it != shared_copies_.end()) {
            PtrRefs* held = it->second.refs;
            shared_copies_.erase(it);
            if (held != nullptr)
                held->release();
        }
        return;
    }
    // A new entry starts as null, which lookups treat as none, so a failed insertion below leaves
    // nothing to release.
    SharedCopy& entry = shared_copies_[source];
    copies_[source] = copy;
    if (entry.object == copy)
        return;
    if (entry.refs != nullptr)
        entry.refs->release();
    refs->add_ref();
    entry = SharedCopy{copy, refs};
}

std::pair<AbstractFactory*, void*> CloneContext::allocate_for(const std::string& type_name)
{
    AbstractFactory* factory = find_factory(type_name);
    if (factory == nullptr)
        throw_factory_exception(type_name);
    void* memory = factory->allocate();
    if (memory == nullptr)
        throw_factory_exception(factory->name());
    return {factory, memory};
}

void* CloneContext::clone(const void* source, const std::string& type_name)
{
    auto [factory, memory] = allocate_for(type_name);
    // Recorded before the copy constructor runs: in a cycle A to B to A, the pointer back finds
    // this memory instead of copying A again without end.
    copies_[source] = memory;
    try {
        return factory->uninitialized_copy(memory, source);
    } catch (...) {
        copies_.erase(source);
        factory->deallocate(memory);
        throw;
    }
}

void* clone_object(const void* source, const std::string& type_name)
{
    CloneContext context;
    return context.clone(source, type_name);
}

} // namespace vanto
