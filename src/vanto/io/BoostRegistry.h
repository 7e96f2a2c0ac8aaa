#pragma once

// Per-stream tables of shared objects: the bridge between shared pointers and
// the stream form of shared references, the counters a reading stream made,
// and the objects it gave up on.  Everything here lives as long as the
// stream's tables.

#include <cstdint>
#include <map>
#include <memory>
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

    void add(const std::shared_ptr<Object>& pointer, PtrRefs* refs);
    std::shared_ptr<Object> find_shared(const void* address);
    PtrRefs* find_ptr(const void* address);

    // Counters made while reading, by the storage their reference word names.
    struct Counter {
        PtrRefs* block;
        Object* owner;
    };
    void add_counter(void* storage, PtrRefs* block, Object* owner);
    const Counter* find_counter(void* storage) const;

    // Keeps a counter block (not its object) until the tables go.
    void hold(PtrRefs* block);

private:
    std::unordered_map<const void*, Entry> entries_;
    std::unordered_map<void*, Counter> counters_;
    std::vector<PtrRefs*> held_;
};

} // namespace vanto::io::stream
