#pragma once

// The unnamed, short-lived factory with which a reading stream makes the
// counter block of a shared reference the first time it meets that counter.
// Its storage is the block's use count, the 4 bytes the stream fills.

#include "vanto/Factory.h"
#include "vanto/PtrRefs.h"
#include "vanto/io/BoostRegistry.h"
#include "vanto/io/Object.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <typeinfo>
#include <utility>

namespace vanto::io {

namespace stream {

// What cast_from_object<T> found for one most-derived class: the distance of
// its T part, or `no_cast` for a class that is no T.
struct CastAnswer {
    static constexpr std::ptrdiff_t no_cast = std::numeric_limits<std::ptrdiff_t>::min();
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = no_cast;
};
constexpr int cast_place_bits = 6;
constexpr std::size_t cast_places = std::size_t{1} << cast_place_bits;

// The answers for T on this thread, by class.
template <class T>
inline CastAnswer* cast_answers()
{
    thread_local CastAnswer answers[cast_places];
    return answers;
}

// A class's home in the answers.  Type records lie a few dozen bytes apart:
// the product spreads them.
inline std::size_t cast_home(const std::type_info* type)
{
    return static_cast<std::size_t>(
        (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(type)) * 0x9E3779B97F4A7C15ull) >>
        (64 - cast_place_bits));
}

template <class T>
T* cast_answered(Object* object, const CastAnswer& answer)
{
    return answer.offset == CastAnswer::no_cast ? nullptr
                                                : reinterpret_cast<T*>(reinterpret_cast<char*>(object) + answer.offset);
}

// A class not found at its home: the places after it, then dynamic_cast
// (out of line, so that an answer found at home saves no registers).
template <class T>
[[gnu::noinline]] T* cast_from_object_past_home(Object* object, const std::type_info* type, std::size_t home)
{
    CastAnswer* answers = cast_answers<T>();
    CastAnswer* free = nullptr;
    for (std::size_t probe = 0; probe < cast_places; ++probe) {
        CastAnswer& answer = answers[(home + probe) & (cast_places - 1)];
        if (answer.type == type)
            return cast_answered<T>(object, answer);
        if (answer.type == nullptr) {
            free = &answer;
            break;
        }
    }
    T* cast = dynamic_cast<T*>(object);
    CastAnswer& kept = free != nullptr ? *free : answers[home];
    kept.type = type;
    kept.offset = cast != nullptr ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(object) : CastAnswer::no_cast;
    return cast;
}

} // namespace stream

// dynamic_cast<T*>(object), asked once per most-derived class and thread:
// the T part of every object of one class lies at the same distance from its
// Object part, and a class that is no T is never one.  The answers sit in a
// small table by class, open to the next free place, so that classes whose
// homes meet keep their answers side by side; only a class meeting a full
// table takes another's place.
template <class T>
T* cast_from_object(Object* object)
{
    const std::type_info* type = &typeid(*object);
    const std::size_t home = stream::cast_home(type);
    const stream::CastAnswer& answer = stream::cast_answers<T>()[home];
    if (answer.type == type)
        return stream::cast_answered<T>(object, answer);
    return stream::cast_from_object_past_home<T>(object, type, home);
}

class SharedCounterFactory : public AbstractFactory {
public:
    static constexpr std::size_t storage_size = sizeof(std::int32_t);

    // Counters made from now on take their storage from `slots` and make no
    // block (for shared pointers).
    void store_in(stream::CounterSlots* slots) { slots_ = slots; }

    // Takes the object read before the counter; false when it is not of the
    // reader's class.
    virtual bool accept(Object* object) = 0;
    // A counter block (counts 0 and 0) for the accepted object.
    virtual PtrRefs* make_block() = 0;

    void* create_obj() override
    {
        if (slots_ != nullptr) {
            slot_made_ = true;
            return slots_->next();
        }
        created_ = make_block();
        return &created_->use_count;
    }
    // Gives back storage of a counter that could not be read.  Only the block
    // goes (a slot stays with its tables): the object is the reader's to
    // deal with.
    void delete_obj(void* storage) override
    {
        if (slot_made_) {
            slot_made_ = false;
            return;
        }
        if (created_ != nullptr && storage == &created_->use_count) {
            created_->destroy();
            created_ = nullptr;
        }
    }
    void* uninitialized_copy(void*, const void*) override { factory_cannot_copy(); }

    // The block made by the last create_obj that is still alive.
    PtrRefs* take_created() { return std::exchange(created_, nullptr); }
    // Whether the last create_obj gave a slot that is still in use.
    bool take_slot() { return std::exchange(slot_made_, false); }

private:
    PtrRefs* created_ = nullptr;
    stream::CounterSlots* slots_ = nullptr;
    bool slot_made_ = false;
};

template <class T>
class RefsIoFactory : public SharedCounterFactory {
    using Block = PtrRefsImpl<T*, CheckedDeleter<T>>;

public:
    bool accept(Object* object) override
    {
        if (object == nullptr) {
            object_ = nullptr;
            return true;
        }
        object_ = cast_from_object<T>(object);
        return object_ != nullptr;
    }
    PtrRefs* make_block() override { return new Block(0, 0, object_); }
    void* allocate() override { return ::operator new(sizeof(Block), std::nothrow); }

    T* object() const { return object_; }

private:
    T* object_ = nullptr;
};

} // namespace vanto::io

namespace vanto {
// Named beside the library's other factories.
using io::RefsIoFactory;
} // namespace vanto
