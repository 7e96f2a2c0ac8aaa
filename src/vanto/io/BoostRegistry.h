#pragma once

// Per-stream tables of shared objects: the bridge between shared pointers and
// the stream form of shared references, the counters a reading stream made,
// and the objects it gave up on.  Everything here lives as long as the
// stream's tables.

#include "vanto/io/BlockPool.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace vanto {
class AbstractFactory;
class PtrRefs;
}

namespace vanto::io {
class Object;
}

namespace vanto::io::stream {

// Zeroed pieces of `piece` T each, cut from chunks that stay where they
// are: the first chunk holds `first` pieces and each next one twice as many,
// up to `most`, so that a table of a few keys stays small and one of a
// million makes few chunks.  The chunks come from the block pool, and a piece is
// zeroed when it is handed out, not before.
template <class T, std::size_t piece, std::size_t most, std::size_t first = 2>
class Pieces {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    Pieces() = default;
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;
    ~Pieces() { clear(); }

    T* next()
    {
        if (next_ == end_) {
            const std::size_t count =
                chunks_.empty() ? first : std::min(most, static_cast<std::size_t>(end_ - chunks_.back()) / piece * 2);
            next_ = take_onto(chunks_, bytes(count));
            end_ = next_ + piece * count;
        }
        T* made = next_;
        next_ += piece;
        if constexpr (piece * sizeof(T) <= 64) {
            // A few stores (a small memset of its own becomes a string
            // instruction, slow to start).
            for (std::size_t i = 0; i < piece; ++i)
                made[i] = T{};
        } else {
            std::memset(static_cast<void*>(made), 0, piece * sizeof(T));
        }
        return made;
    }
    void clear()
    {
        // The chunks' counts go first, twice that, ... up to `most`.
        std::size_t count = first;
        for (T* chunk : chunks_) {
            BlockPool::give(chunk, bytes(count));
            count = std::min(most, count * 2);
        }
        chunks_.clear();
        next_ = end_ = nullptr;
    }

private:
    static std::size_t bytes(std::size_t count) { return sizeof(T) * piece * count; }
    std::vector<T*, BlockAllocator<T*>> chunks_;
    // The last chunk's next piece and its end: equal when it has no more.
    T* next_ = nullptr;
    T* end_ = nullptr;
};

// Values by address.  A value stays where it was put for the table's life (a
// writing stream names a counter by the address of a value's field), in
// blocks that grow from a few dozen values to a few thousand, so that a
// small table stays small and the values of a large one lie in long runs
// in the order they were added.  Nothing is ever removed.
//
// The index follows the memory it names: each 1 KiB page of addresses that
// holds a key has a slab of 64 places, one per 16 bytes, and slabs are made
// in the order their pages are first met; a page's slab is found in the
// directory of its region, 64 pages side by side.  Objects made one after
// another lie side by side and a stream meets them in about that order, so
// the directories, the slabs and the values are walked as the objects are
// (a table of pages by hash would be met at random), and a stream of a million
// objects costs per object what one of a thousand does.  A second key in a
// key's 16 bytes goes to a small map of its own.
//
// A table of a few dozen keys (a game's save) has them in a small index of
// its own instead, by a hash of the address: it makes no slab, directory or
// list of recent pages, and zeroes none, for the few keys on each page.  The
// key after the first `small_most` moves them all to the page index, where
// they stay until the table is emptied.
//
// A key known to be new may also be added unfiled: its value is placed as
// any other, and the key is filed in the index only at the next look-up,
// so that a table that is only ever added to that way makes no index at all.
template <class V>
class AddressTable {
public:
    AddressTable() = default;
    AddressTable(const AddressTable&) = delete;
    AddressTable& operator=(const AddressTable&) = delete;
    ~AddressTable() { clear(); }

    V* find(const void* key) const
    {
        searched_ = true;
        if (size_ == 0)
            return nullptr;
        if (filed_ != size_)
            file_the_rest();
        if (!paged_) {
            const std::uint8_t place = small_[small_place_of(key)];
            return place != 0 ? &item_at(place - 1u).value : nullptr;
        }
        const std::uint32_t* slot = slot_in_page(key, false);
        if (slot == nullptr || *slot == 0)
            return nullptr;
        Item& item = item_at(*slot - 1);
        if (item.key == key)
            return &item.value;
        return find_crowded(key);
    }
    // The key's value, value-initialised when the key is new.
    V& at(const void* key)
    {
        searched_ = true;
        if (filed_ != size_)
            file_the_rest();
        if (!paged_) {
            const std::size_t at = small_place_of(key);
            if (small_[at] != 0)
                return item_at(small_[at] - 1u).value;
            if (size_ < small_most) {
                V& value = add(key).value;
                small_[at] = static_cast<std::uint8_t>(size_);
                filed_ = size_;
                return value;
            }
            page_all();
        }
        std::uint32_t* slot = slot_in_page(key, true);
        if (*slot == 0) {
            V& value = add(key).value;
            *slot = static_cast<std::uint32_t>(size_);
            filed_ = size_;
            return value;
        }
        Item& item = item_at(*slot - 1);
        if (item.key == key)
            return item.value;
        if (V* found = find_crowded(key))
            return *found;
        V& value = add(key).value;
        crowded_.emplace(key, static_cast<std::uint32_t>(size_ - 1));
        filed_ = size_;
        return value;
    }
    // The value of a key that the table does not hold, value-initialised,
    // added unfiled.
    V& add_unfiled(const void* key) { return add(key).value; }
    // Whether a key was looked up (by find or at) since the table was last
    // emptied; until then every key was added unfiled.
    bool searched() const { return searched_; }
    template <class F>
    void for_each(F&& f)
    {
        for (std::size_t place = 0; place < size_; ++place)
            f(item_at(place).value);
    }
    // Empties the table, showing `f` each value in the order the values
    // were added and letting each block of them go as soon as `f` has seen
    // it, so that the values are walked once.  `ahead` sees each value some
    // places before `f` does, so that what it points to can be fetched in
    // time: a walk that writes to memory far apart waits for each line in
    // turn otherwise.
    template <class F, class A>
    void drain(F&& f, A&& ahead)
    {
        constexpr std::size_t distance = 8;
        static_assert(distance < std::size_t{1} << first_block_bits);
        // The cursor ahead walks the blocks `distance` places before the
        // one that lets go of them, and stops at the last value.
        std::size_t ahead_left = size_ > distance ? size_ - distance : 0;
        std::size_t ahead_block = 0;
        Item* ahead_at = ahead_left != 0 ? blocks_[0] + distance : nullptr;
        Item* ahead_end = ahead_left != 0 ? blocks_[0] + block_size(0) : nullptr;
        std::size_t place = 0;
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            Item* items = blocks_[b] - place;
            const std::size_t end = std::min(size_, place + block_size(b));
            for (; place < end; ++place) {
                if (ahead_left != 0) {
                    if (ahead_at == ahead_end) {
                        ahead_at = blocks_[++ahead_block];
                        ahead_end = ahead_at + block_size(ahead_block);
                    }
                    ahead((ahead_at++)->value);
                    --ahead_left;
                }
                f(items[place].value);
                items[place].~Item();
            }
            BlockPool::give(blocks_[b], block_bytes(b));
            blocks_[b] = nullptr;
        }
        size_ = 0;  // each value is gone already
        clear();
    }
    void clear()
    {
        for (std::size_t place = 0; place < size_; ++place)
            item_at(place).~Item();
        for (std::size_t b = 0; b < blocks_.size(); ++b)
            if (blocks_[b] != nullptr)
                BlockPool::give(blocks_[b], block_bytes(b));
        blocks_.clear();
        size_ = 0;
        next_ = nullptr;
        filed_ = 0;
        searched_ = false;
        room_ = 0;
        slabs_.clear();
        directories_.clear();
        regions_.clear();
        regions_used_ = 0;
        last_region_ = no_page;
        last_pages_ = nullptr;
        if (recent_ != nullptr)
            BlockPool::give(recent_, (recent_mask_ + 1) * sizeof(Page));
        recent_ = nullptr;
        recent_mask_ = 0;
        pages_ = 0;
        crowded_.clear();
        std::memset(small_, 0, sizeof small_);
        paged_ = false;
    }

private:
    // The first two blocks of values hold 32 each, each next one twice as
    // many as the one before, up to 4096.
    static constexpr int first_block_bits = 5;
    static constexpr int last_block_bits = 12;
    static constexpr int page_bits = 10;
    static constexpr int granule_bits = 4;
    static constexpr std::size_t slab = std::size_t{1} << (page_bits - granule_bits);
    // A region is 64 pages side by side (64 KiB of addresses) with a
    // directory of their slabs.
    static constexpr int region_bits = 6;
    static constexpr std::size_t region_size = std::size_t{1} << region_bits;
    static constexpr std::size_t first_regions = 16;
    // The pages met last, by their number's low bits: a stream goes through
    // a few runs of objects side by side (the objects, their links, their
    // counters).  A table of a few pages keeps a few; one of many, 256.
    static constexpr std::size_t first_recent_pages = 16;
    static constexpr std::size_t most_recent_pages = 256;
    static constexpr std::uint64_t no_page = ~std::uint64_t{0};
    // The small index: at most `small_most` keys (a place + 1 each fits a
    // byte), in twice as many places or more.
    static constexpr std::size_t small_most = 64;
    static constexpr std::size_t small_places = 128;
    static_assert(small_most < 255 && small_places >= 2 * small_most &&
                  (small_places & (small_places - 1)) == 0);
    struct Item {
        const void* key = nullptr;
        V value{};
    };
    struct Page {
        std::uint64_t number = no_page;  // no_page: a free place
        std::uint32_t* slab = nullptr;   // a place + 1 for each 16 bytes; 0 is free
    };
    struct Region {
        std::uint64_t number = no_page;  // no_page: a free place
        std::uint32_t** pages = nullptr; // the slab of each page, or null
    };
    static std::size_t block_size(std::size_t b)
    {
        constexpr std::size_t growing = last_block_bits - first_block_bits;
        return std::size_t{1} << (b == 0 ? first_block_bits : first_block_bits + std::min(b - 1, growing));
    }
    static std::size_t block_bytes(std::size_t b) { return block_size(b) * sizeof(Item); }
    // The place's value (made only once the place is added).
    Item& item_at(std::size_t place) const
    {
        constexpr std::size_t most = std::size_t{1} << last_block_bits;
        if (place >= most)
            return blocks_[last_block_bits - first_block_bits + place / most][place % most];
        const std::size_t b = static_cast<std::size_t>(std::bit_width(place >> first_block_bits));
        const std::size_t start = b == 0 ? 0 : std::size_t{1} << (first_block_bits + b - 1);
        return blocks_[b][place - start];
    }
    // The next place's item, made for the key (the places are taken in
    // turn: the next one follows the last in its block, or starts a new one).
    Item& add(const void* key)
    {
        if (size_ == room_)
            add_block();
        Item* item = ::new (static_cast<void*>(next_++)) Item{key};
        ++size_;
        return *item;
    }
    // Room for the next block's values (out of line: most adds have room).
    [[gnu::noinline]] void add_block()
    {
        take_onto(blocks_, block_bytes(blocks_.size()));
        room_ += block_size(blocks_.size() - 1);
        next_ = blocks_.back();
    }
    static std::size_t small_home(const void* key)
    {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return static_cast<std::size_t>(((address >> granule_bits) * 0x9E3779B97F4A7C15ull) >> 57);
    }
    static_assert(small_places == std::size_t{1} << (64 - 57));
    // The small index's place holding the key, or the free place where it
    // would go: probed one place on at a time from its home.
    std::size_t small_place_of(const void* key) const
    {
        std::size_t at = small_home(key);
        while (small_[at] != 0 && item_at(small_[at] - 1u).key != key)
            at = (at + 1) & (small_places - 1);
        return at;
    }
    // Files the keys added unfiled, in the order they were added, as at()
    // would have filed each when it was added (of a key added twice, the
    // first value is the one found).
    void file_the_rest() const
    {
        for (; filed_ < size_; ++filed_) {
            const void* key = item_at(filed_).key;
            const auto place = static_cast<std::uint32_t>(filed_);
            if (!paged_) {
                if (filed_ < small_most) {
                    const std::size_t at = small_place_of(key);
                    if (small_[at] == 0)
                        small_[at] = static_cast<std::uint8_t>(place + 1);
                    continue;
                }
                page_all();
            }
            std::uint32_t* slot = slot_in_page(key, true);
            if (*slot == 0)
                *slot = place + 1;
            else if (item_at(*slot - 1).key != key && find_crowded(key) == nullptr)
                crowded_.emplace(key, place);
        }
    }
    // Files every key filed so far in the page index, which finds them from
    // then on.  A try that fails part way leaves the small index as it was;
    // the keys filed already are found where they are when it is tried again.
    void page_all() const
    {
        for (std::size_t place = 0; place < filed_; ++place) {
            const void* key = item_at(place).key;
            std::uint32_t* slot = slot_in_page(key, true);
            if (*slot == 0)
                *slot = static_cast<std::uint32_t>(place + 1);
            else if (*slot != place + 1)
                crowded_.emplace(key, static_cast<std::uint32_t>(place));
        }
        paged_ = true;
    }
    V* find_crowded(const void* key) const
    {
        if (crowded_.empty())
            return nullptr;
        auto it = crowded_.find(key);
        return it != crowded_.end() ? &item_at(it->second).value : nullptr;
    }
    // The place of the key's 16 bytes in its page's slab; null when the page
    // has none and `make` is false.
    std::uint32_t* slot_in_page(const void* key, bool make) const
    {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        const std::uint64_t number = address >> page_bits;
        const std::size_t granule = static_cast<std::size_t>(address >> granule_bits) & (slab - 1);
        if (recent_ == nullptr) {
            if (!make)
                return nullptr;
            keep_recent(first_recent_pages);
        }
        Page* near = &recent_[number & recent_mask_];
        if (near->number != number) {
            std::uint32_t* found = page_slab(number);
            if (found == nullptr) {
                if (!make)
                    return nullptr;
                found = make_page(number);
                near = &recent_[number & recent_mask_];  // the places may have grown
            }
            *near = Page{number, found};
        }
        return near->slab + granule;
    }
    // A region's place in the table of regions.
    std::size_t region_home(std::uint64_t region) const
    {
        return static_cast<std::size_t>((region * 0x9E3779B97F4A7C15ull) >> region_shift_);
    }
    // The directory of the region's pages; null when it has none and `make`
    // is false.
    std::uint32_t** region_pages(std::uint64_t region, bool make) const
    {
        if (region == last_region_)
            return last_pages_;
        if (!regions_.empty()) {
            const std::size_t mask = regions_.size() - 1;
            for (std::size_t at = region_home(region);; at = (at + 1) & mask) {
                const Region& r = regions_[at];
                if (r.number == region) {
                    last_region_ = region;
                    last_pages_ = r.pages;
                    return r.pages;
                }
                if (r.number == no_page)
                    break;
            }
        }
        if (!make)
            return nullptr;
        if ((regions_used_ + 1) * 2 > regions_.size())
            grow_regions();
        std::uint32_t** made = directories_.next();
        ++regions_used_;
        enter_region(Region{region, made});
        last_region_ = region;
        last_pages_ = made;
        return made;
    }
    std::uint32_t* page_slab(std::uint64_t number) const
    {
        std::uint32_t** pages = region_pages(number >> region_bits, false);
        return pages != nullptr ? pages[number & (region_size - 1)] : nullptr;
    }
    std::uint32_t* make_page(std::uint64_t number) const
    {
        std::uint32_t*& page = region_pages(number >> region_bits, true)[number & (region_size - 1)];
        if (page != nullptr)
            return page;
        page = slabs_.next();
        if (++pages_ > recent_mask_ + 1 && recent_mask_ + 1 < most_recent_pages)
            keep_recent((recent_mask_ + 1) * 4);
        return page;
    }
    // A new set of `count` places for the pages met last, all free.
    void keep_recent(std::size_t count) const
    {
        Page* made = static_cast<Page*>(BlockPool::take(count * sizeof(Page)));
        for (std::size_t i = 0; i < count; ++i)
            ::new (static_cast<void*>(made + i)) Page{};
        if (recent_ != nullptr)
            BlockPool::give(recent_, (recent_mask_ + 1) * sizeof(Page));
        recent_ = made;
        recent_mask_ = count - 1;
    }
    void enter_region(const Region& region) const
    {
        const std::size_t mask = regions_.size() - 1;
        std::size_t at = region_home(region.number);
        while (regions_[at].number != no_page)
            at = (at + 1) & mask;
        regions_[at] = region;
    }
    void grow_regions() const
    {
        std::vector<Region, BlockAllocator<Region>> old;
        old.swap(regions_);
        regions_.assign(old.empty() ? first_regions : old.size() * 2, Region{});
        region_shift_ = 64;
        for (std::size_t n = regions_.size(); n > 1; n >>= 1)
            --region_shift_;
        for (const Region& region : old)
            if (region.number != no_page)
                enter_region(region);
    }

    std::vector<Item*, BlockAllocator<Item*>> blocks_;
    std::size_t size_ = 0;
    mutable std::size_t filed_ = 0;  // the first keys, which the index holds
    mutable bool searched_ = false;
    std::size_t room_ = 0;  // the values the blocks can hold
    Item* next_ = nullptr;  // the place after the last one, in the last block
    // The index: slabs by page, made on a first look-up that adds (the pages
    // met last are kept at hand), and the keys that share 16 bytes with another.
    mutable Pieces<std::uint32_t, slab, 64> slabs_;
    // Pages are found through their region's directory, one slab pointer
    // per page in address order, so that pages met one after another are
    // found side by side.
    mutable Pieces<std::uint32_t*, region_size, 64> directories_;
    mutable std::vector<Region, BlockAllocator<Region>> regions_;
    mutable std::size_t regions_used_ = 0;
    mutable int region_shift_ = 64;
    mutable std::uint64_t last_region_ = no_page;
    mutable std::uint32_t** last_pages_ = nullptr;
    mutable Page* recent_ = nullptr;  // a power of two of them
    mutable std::size_t recent_mask_ = 0;
    mutable std::size_t pages_ = 0;  // the slabs made
    mutable std::unordered_map<const void*, std::uint32_t> crowded_;
    // While `paged_` is false, the keys by small_home(key), a place + 1 each
    // (0 is free), probed one place on at a time.
    mutable std::uint8_t small_[small_places] = {};
    mutable bool paged_ = false;
};

// The tables' entry of one object address.  Writing: `object_word` is the object's
// reference word (0 until it is written), `shared` holds an object
// written as a shared pointer for the stream's life, so that its address
// names it alone, and `counter_word` is the reference word of the counter
// written for it (0 until it is written).  The words live here rather
// than in the registry's table by address, so that one look-up finds
// all that a shared pointer needs.
// Reading: `shared` owns an object read as a shared pointer, or `refs` is
// the one counter of an object read as a shared reference; an object
// handed to a caller of read_object, who owns it, is marked in the
// counter's word, which a reading stream has no use for (so that an
// entry takes 32 bytes).
struct SharedEntry {
    // Made member by member (a table's new entry would otherwise be zeroed
    // as a whole first, with a string instruction slow to start).
    SharedEntry() noexcept {}

    std::shared_ptr<Object> shared;
    PtrRefs* refs = nullptr;
    std::uint32_t counter_word = 0;
    std::uint32_t object_word = 0;

    bool raw() const { return counter_word == handed_over; }
    void hand_over() { counter_word = handed_over; }

private:
    // Never a written counter's word: those start at 2.
    static constexpr std::uint32_t handed_over = 1;
};
static_assert(sizeof(void*) != 8 || sizeof(SharedEntry) == 32);

// Storage for the counters of shared pointers, which need no block of their
// own (their objects are owned by std::shared_ptr): the 4 bytes a reading
// stream fills, each at an address of its own for the tables' life, beside
// the object that the counter counts and, once that object's shared pointer
// is known, its entry (so that a later reference to the pair finds it
// without a look-up by address).
class CounterSlots {
public:
    std::int32_t* next() { return &slots_.next()->count; }
    // The object counted by the slot whose count is at `storage`.
    static Object*& owner(void* storage) { return reinterpret_cast<Slot*>(storage)->owner; }
    // The entry of that object holding its shared pointer; null until then.
    static SharedEntry*& entry(void* storage) { return reinterpret_cast<Slot*>(storage)->entry; }

private:
    struct Slot {
        std::int32_t count = 0;  // first: its address is the slot's
        Object* owner = nullptr;
        SharedEntry* entry = nullptr;
    };
    // Side by side in the order they are read, as their objects are; the
    // first chunk holds the counters of a game's save.
    Pieces<Slot, 1, 4096, 64> slots_;
};

class BoostRegistry {
public:
    BoostRegistry() = default;
    BoostRegistry(const BoostRegistry&) = delete;
    BoostRegistry& operator=(const BoostRegistry&) = delete;
    ~BoostRegistry();

    using Entry = SharedEntry;

    Entry* find(const void* address);
    Entry& entry(const void* address);
    // The entry of an object this stream has just made, which its shared
    // pointer is to own for the tables' life.  While no entry has been
    // looked up by address, no object with an entry has gone and none has
    // one but those it was given here: the new entry is added unfiled.
    Entry& fresh_entry(const void* address)
    {
        return entries_.searched() ? entry(address) : entries_.add_unfiled(address);
    }

    // The entry of the pointer's object, which now holds it.
    Entry& add(std::shared_ptr<Object> pointer, PtrRefs* refs);
    std::shared_ptr<Object> find_shared(const void* address);
    PtrRefs* find_ptr(const void* address);

    // The counter blocks made while reading, by the storage their reference
    // word names (a shared pointer's counter is a slot, which names its
    // object itself).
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
    std::vector<PtrRefs*, BlockAllocator<PtrRefs*>> held_;
};

} // namespace vanto::io::stream
