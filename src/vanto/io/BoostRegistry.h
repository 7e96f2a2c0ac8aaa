#pragma once

// Per-stream tables of shared objects: the bridge between shared pointers and
// the stream form of shared references, the counters a reading stream made,
// and the objects it gave up on.  Everything here lives as long as the
// stream's tables.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace vanto {
class AbstractFactory;
class PtrRefs;
}

namespace vanto::io {
class Object;
}

namespace vanto::io::stream {

// Values by address.  A value stays where it was put for the table's life (a
// writing stream names a counter by the address of a value's field), in
// blocks of a few dozen; an open-addressed index of their places finds them.
// Nothing is ever removed.
template <class V>
class AddressTable {
public:
    V* find(const void* key) const
    {
        if (index_.empty())
            return nullptr;
        const std::size_t mask = index_.size() - 1;
        for (std::size_t at = slot_of(key);; at = (at + 1) & mask) {
            const std::uint32_t place = index_[at];
            if (place == 0)
                return nullptr;
            Item& item = item_at(place - 1);
            if (item.key == key)
                return &item.value;
        }
    }
    // The key's value, value-initialised when the key is new.
    V& at(const void* key)
    {
        if (V* found = find(key))
            return *found;
        if ((size_ + 1) * 2 > index_.size())
            grow();
        const std::size_t place = size_++;
        if (place % block == 0)
            blocks_.push_back(std::make_unique<Item[]>(block));
        Item& item = item_at(place);
        item.key = key;
        enter(key, place);
        return item.value;
    }
    template <class F>
    void for_each(F&& f)
    {
        for (std::size_t place = 0; place < size_; ++place)
            f(item_at(place).value);
    }
    void clear()
    {
        blocks_.clear();
        index_.clear();
        size_ = 0;
    }

private:
    static constexpr std::size_t block = 32;
    static constexpr std::size_t first_index = 64;
    struct Item {
        const void* key = nullptr;
        V value{};
    };
    Item& item_at(std::size_t place) const { return blocks_[place / block][place % block]; }
    std::size_t slot_of(const void* key) const
    {
        // Fibonacci hashing: the high bits of the product, as many as the
        // index has places.
        const std::uint64_t word = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return static_cast<std::size_t>((word * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void enter(const void* key, std::size_t place)
    {
        const std::size_t mask = index_.size() - 1;
        std::size_t at = slot_of(key);
        while (index_[at] != 0)
            at = (at + 1) & mask;
        index_[at] = static_cast<std::uint32_t>(place + 1);
    }
    void grow()
    {
        const std::size_t places = index_.empty() ? first_index : index_.size() * 2;
        index_.assign(places, 0);
        shift_ = 64;
        for (std::size_t n = places; n > 1; n >>= 1)
            --shift_;
        for (std::size_t place = 0; place < size_; ++place)
            enter(item_at(place).key, place);
    }

    std::vector<std::unique_ptr<Item[]>> blocks_;
    std::vector<std::uint32_t> index_;  // a place + 1; 0 is free
    std::size_t size_ = 0;
    int shift_ = 64;
};

// Storage for the counters of shared pointers, which need no block of their
// own (their objects are owned by std::shared_ptr): the 4 bytes a reading
// stream fills, each at an address of its own for the tables' life.
class CounterSlots {
public:
    std::int32_t* next()
    {
        if (used_ == block) {
            blocks_.push_back(std::make_unique<std::int32_t[]>(block));
            used_ = 0;
        }
        return &blocks_.back()[used_++];
    }

private:
    static constexpr std::size_t block = 64;
    std::vector<std::unique_ptr<std::int32_t[]>> blocks_;
    std::size_t used_ = block;
};

class BoostRegistry {
public:
    BoostRegistry() = default;
    BoostRegistry(const BoostRegistry&) = delete;
    BoostRegistry& operator=(const BoostRegistry&) = delete;
    ~BoostRegistry();

    // One entry per object address.  Writing: `keep` holds the object for the
    // stream's life and `stored_count` is the counter written for it.
    // Reading: `shared` owns an object read as a shared pointer, or `refs` is
    // the one counter of an object read as a shared reference.
    struct Entry {
        std::shared_ptr<Object> shared;
        std::shared_ptr<const void> keep;
        PtrRefs* refs = nullptr;
        std::int32_t stored_count = 0;
        bool raw = false;  // handed to a caller of read_object, who owns it
    };

    Entry* find(const void* address);
    Entry& entry(const void* address);

    // The entry of the pointer's object, which now holds it.
    Entry& add(std::shared_ptr<Object> pointer, PtrRefs* refs);
    std::shared_ptr<Object> find_shared(const void* address);
    PtrRefs* find_ptr(const void* address);

    // Counters made while reading, by the storage their reference word names
    // (a shared pointer's has no block).
    struct Counter {
        PtrRefs* block = nullptr;
        Object* owner = nullptr;
    };
    const Counter& add_counter(void* storage, PtrRefs* block, Object* owner);
    const Counter* find_counter(void* storage) const;

    // Keeps a counter block (not its object) until the tables go.
    void hold(PtrRefs* block);

    // Where the counters of shared pointers are read to (they make no block).
    CounterSlots& counter_slots() { return slots_; }

private:
    AddressTable<Entry> entries_;
    AddressTable<Counter> counters_;
    CounterSlots slots_;
    std::vector<PtrRefs*> held_;
};

} // namespace vanto::io::stream
