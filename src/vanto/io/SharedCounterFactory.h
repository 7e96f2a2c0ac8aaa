#pragma once

// The unnamed, short-lived factory with which a reading stream makes the
// counter block of a shared reference the first time it meets that counter.
// Its storage is the block's use count, the 4 bytes the stream fills.

#include "vanto/Factory.h"
#include "vanto/PtrRefs.h"
#include "vanto/io/BoostRegistry.h"
#include "vanto/io/Object.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <cstdint>
#include <limits>
#include <typeinfo>
#include <utility>

namespace vanto::io {

namespace stream {

// The classes met on this thread, each by the id it was given the first time
// it was met (1, 2, 3, ...; 0 is none).  A class's id lies at its home in
// `ids`, from a product of its type record's address; the product's factor
// is chosen again whenever a new class's home is taken, so that every class
// with an id is found at its home and a cast costs the same however the
// program's type records happen to lie.
struct CastClasses {
    static constexpr int home_bits = 13;
    static constexpr std::size_t homes = std::size_t{1} << home_bits;
    static constexpr std::size_t most_ids = 255;
    // How many factors a new class tries before it goes without an id.
    static constexpr int most_factors = 64;

    std::uint64_t factor = 0;  // 0 until the first class: every home is 0
    std::size_t count = 0;     // ids given
    bool closed = false;       // no factor tried kept every class at its home: no more ids
    std::uint8_t ids[homes] = {};
    const std::type_info* types[most_ids + 1] = {};  // by id; types[0] stays null
};

inline CastClasses& cast_classes()
{
    thread_local CastClasses classes;
    return classes;
}

inline std::size_t cast_home(const std::type_info* type, std::uint64_t factor)
{
    return static_cast<std::size_t>((static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(type)) * factor) >>
                                    (64 - CastClasses::home_bits));
}

// Places every class with an id at its home under `factor`; false (and the
// homes left half filled) when two classes meet.
inline bool place_cast_classes(CastClasses& classes, std::uint64_t factor)
{
    std::fill(std::begin(classes.ids), std::end(classes.ids), std::uint8_t{0});
    classes.factor = factor;
    for (std::size_t id = 1; id <= classes.count; ++id) {
        std::uint8_t& home = classes.ids[cast_home(classes.types[id], factor)];
        if (home != 0)
            return false;
        home = static_cast<std::uint8_t>(id);
    }
    return true;
}

// The id of a class, given now when it has none; 0 when the ids ran out or
// no factor tried kept every class at its home (no class met after that one
// is given an id).
[[gnu::noinline]] inline std::size_t cast_class_id(const std::type_info* type)
{
    CastClasses& classes = cast_classes();
    constexpr std::uint64_t first_factor = 0x9E3779B97F4A7C15ull;
    if (classes.factor == 0)
        classes.factor = first_factor;
    std::uint8_t& home = classes.ids[cast_home(type, classes.factor)];
    if (classes.types[home] == type)
        return home;
    if (classes.count == CastClasses::most_ids || classes.closed)
        return 0;
    const std::size_t id = ++classes.count;
    classes.types[id] = type;
    if (home == 0) {
        home = static_cast<std::uint8_t>(id);
        return id;
    }
    const std::uint64_t kept_factor = classes.factor;
    std::uint64_t factor = kept_factor;
    for (int tried = 0; tried < CastClasses::most_factors; ++tried) {
        factor = (factor + first_factor) * 0xBF58476D1CE4E5B9ull | 1u;
        if (place_cast_classes(classes, factor))
            return id;
    }
    classes.types[id] = nullptr;
    --classes.count;
    classes.closed = true;
    place_cast_classes(classes, kept_factor);
    return 0;
}

// What cast_from_object<T> found for each class by id: 0 when not asked
// yet, `no_cast` for a class that is no T, else the distance of its T part
// from its Object part plus 1.
constexpr std::int32_t no_cast = std::numeric_limits<std::int32_t>::min();

template <class T>
inline std::int32_t* cast_answers()
{
    thread_local std::int32_t answers[CastClasses::most_ids + 1];
    return answers;
}

// A class met as T for the first time, or one without an id: dynamic_cast
// (out of line, so that an answer found at home saves no registers).
template <class T>
[[gnu::noinline]] T* cast_from_object_past_home(Object* object, const std::type_info* type)
{
    T* cast = dynamic_cast<T*>(object);
    const std::size_t id = cast_class_id(type);
    if (id == 0)
        return cast;
    if (cast == nullptr) {
        cast_answers<T>()[id] = no_cast;
        return cast;
    }
    const std::ptrdiff_t offset = reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(object);
    if (offset >= std::numeric_limits<std::int32_t>::min() + 1 && offset < std::numeric_limits<std::int32_t>::max())
        cast_answers<T>()[id] = static_cast<std::int32_t>(offset + 1);
    return cast;
}

} // namespace stream

// dynamic_cast<T*>(object), asked once per most-derived class and thread:
// the T part of every object of one class lies at the same distance from its
// Object part, and a class that is no T is never one.  The answers are kept
// by the class's id, found at its home among the classes met.
template <class T>
T* cast_from_object(Object* object)
{
    const std::type_info* type = &typeid(*object);
    stream::CastClasses& classes = stream::cast_classes();
    const std::size_t id = classes.ids[stream::cast_home(type, classes.factor)];
    if (classes.types[id] == type) {
        const std::int32_t answer = stream::cast_answers<T>()[id];
        if (answer != 0)
            return answer == stream::no_cast ? nullptr
                                             : reinterpret_cast<T*>(reinterpret_cast<char*>(object) + (answer - 1));
    }
    return stream::cast_from_object_past_home<T>(object, type);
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
