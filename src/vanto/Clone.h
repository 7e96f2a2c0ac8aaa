#pragma once

// Object-graph cloning: while a clone context is current, every object
// reached during one copy is copied once, and pointers back to an object being
// copied lead to its copy.  Copy constructors of saved classes use
// clone_pointer and clone_reference for their pointer members.

#include "vanto/Exception.h"
#include "vanto/Factory.h"
#include "vanto/PtrRefs.h"
#include "vanto/TypeName.h"

#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace vanto {

class CloneContext {
public:
    CloneContext();
    CloneContext(const CloneContext&) = delete;
    CloneContext& operator=(const CloneContext&) = delete;
    ~CloneContext();

    static CloneContext* current();

    // Sources and copies are the addresses of whole objects (their dynamic type).
    void* find_copy(const void* source) const;

    struct SharedCopy {
        void* object = nullptr;
        PtrRefs* refs = nullptr;
    };
    // The shared copy of the source (the caller takes its own counts), or none.
    SharedCopy find_shared_copy(const void* source) const;
    // Records the copy and its counter (the context holds one count on it).
    void add_shared_copy(const void* source, void* copy, PtrRefs* refs);

    // Copies one object in this context through the factory of its type name.
    void* clone(const void* source, const std::string& type_name);

    // Looks the factory up and allocates; raises the factory exception when
    // either fails.
    static std::pair<AbstractFactory*, void*> allocate_for(const std::string& type_name);

private:
    std::unordered_map<const void*, void*> copies_;
    CloneContext* previous_;
    std::unordered_map<const void*, SharedCopy> shared_copies_;
};

// Copies one object in a context of its own.
void* clone_object(const void* source, const std::string& type_name);

namespace detail {

template <class T>
const void* whole_object(const T* p)
{
    if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<const void*>(p);
    else
        return p;
}

template <class T>
const std::string& dynamic_type_name(const T* p)
{
    if constexpr (std::is_polymorphic_v<T>)
        return runtime_type_name(typeid(*p));
    else
        return type_name_of<T>();
}

// The T inside a copy of the whole object that `source` is part of.
template <class T>
T* same_part(const T* source, void* copy_whole)
{
    const auto offset = reinterpret_cast<const char*>(source) - static_cast<const char*>(whole_object(source));
    return reinterpret_cast<T*>(static_cast<char*>(copy_whole) + offset);
}

} // namespace detail

// The plain-pointer rule: the copy already made in the current context, or a
// new one (in a context of its own when none is current).
template <class T>
T* clone_pointer(const T* source)
{
    if (source == nullptr)
        return nullptr;
    const void* whole = detail::whole_object(source);
    CloneContext* context = CloneContext::current();
    void* copy = nullptr;
    if (context != nullptr) {
        copy = context->find_copy(whole);
        if (copy == nullptr)
            copy = context->clone(whole, detail::dynamic_type_name(source));
    } else {
        copy = clone_object(whole, detail::dynamic_type_name(source));
    }
    return detail::same_part(source, copy);
}

namespace detail {

template <class T>
PtrRefsHandle<T> clone_reference_in(CloneContext& context, const T* source)
{
    const void* whole = whole_object(source);
    CloneContext::SharedCopy found = context.find_shared_copy(whole);
    if (found.object != nullptr)
        return PtrRefsHandle<T>(same_part(source, found.object), found.refs);
    if (void* copy = context.find_copy(whole)) {
        PtrRefsHandle<T> made(same_part(source, copy));
        context.add_shared_copy(whole, copy, made.refs());
        return made;
    }
    auto [factory, memory] = CloneContext::allocate_for(dynamic_type_name(source));
    T* part = same_part(source, memory);
    auto* block = new PtrRefsImpl<T*, CheckedDeleter<T>>(1, 1, nullptr);
    PtrRefsHandle<T> made;
    try {
        context.add_shared_copy(whole, memory, block);
        made.take(part, block);
        block->release();  // the handle and the context hold it now
    } catch (...) {
        block->destroy();
        factory->deallocate(memory);
        throw;
    }
    try {
        factory->uninitialized_copy(memory, whole);
    } catch (...) {
        factory->deallocate(memory);
        context.add_shared_copy(whole, nullptr, nullptr);  // forget the failed copy
        throw;
    }
    block->set_object(part);
    return made;
}

} // namespace detail

// The shared-reference rule: one copy per source in the current context,
// shared by every reference copied for it.
template <class T>
PtrRefsHandle<T> clone_reference(const PtrRefsHandle<T>& source)
{
    if (!source)
        return {};
    if (CloneContext* context = CloneContext::current())
        return detail::clone_reference_in(*context, source.get());
    CloneContext own;
    return detail::clone_reference_in(own, source.get());
}

// A copy of the whole graph reached from one object, in a context of its own.
template <class T>
T* clone(const T* source)
{
    if (source == nullptr)
        return nullptr;
    return detail::same_part(source, clone_object(detail::whole_object(source), detail::dynamic_type_name(source)));
}

} // namespace vanto
