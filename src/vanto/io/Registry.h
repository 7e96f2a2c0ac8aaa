#pragma once

// Per-stream tables for object references: each object is written once per
// stream with its factory reference, and afterwards by its reference word.
// Registry2 is the encoding of every stream with a header, Registry1 that of
// legacy streams without one.

#include "vanto/io/BoostRegistry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace vanto {
class AbstractFactory;
}

namespace vanto::io {

class OStream;
class IStream;
class BasicRegistry;

// What a reference word was bound to on reading: an object entry, a raw
// value, or a raw value that is the counter of shared pointers (kept in the
// stream's tables with the object it counts).
enum class RefKind : std::uint8_t { object, value, counter };

struct RefResult {
    void* object = nullptr;              // the object (or value storage) found
    RefKind kind = RefKind::object;      // what it was bound as
    AbstractFactory* factory = nullptr;  // the factory read for a new entry
};

class Registry {
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    virtual ~Registry() = default;

    virtual void reset() = 0;
    virtual void clear() = 0;
    virtual void clear_factories() = 0;
    // Writes the reference word; true when a factory reference and body must follow.
    virtual bool write_ref(OStream& stream, const void* object, const std::string& name, bool untracked) = 0;
    // The same for an entry whose word the caller keeps in `word` (0 until
    // the entry is first written, then its word).
    virtual bool write_kept_ref(OStream& stream, std::uint32_t& word, const std::string& name) = 0;
    // Reads a reference word; true when a body follows.
    virtual bool read_ref(IStream& stream, RefResult& result, std::uint32_t& reference) = 0;
    virtual void bind(void* object, std::uint32_t reference, RefKind kind) = 0;
    virtual void forget(std::uint32_t reference) = 0;
    virtual bool skip(IStream& stream) = 0;

    // The registry as the encoding of reference words that the library's
    // registries share, for look-ups without a virtual call; null for a
    // registry of another kind.
    BasicRegistry* basic() const { return basic_; }

protected:
    BasicRegistry* basic_ = nullptr;
};

struct Fnv1Hash {
    std::size_t operator()(const std::string& text) const noexcept
    {
        std::uint32_t hash = 2166136261u;
        for (unsigned char c : text)
            hash = (hash * 16777619u) ^ c;
        return hash;
    }
};

namespace stream {

// The few operations of a vector that the words and factory ids read need,
// over the stream's block pool, for values that are copied as bytes.  An
// add where there is room is a store and a bump wherever it is used: the
// standard vector's add is a call that a long reader leaves out of line.
template <class T>
class ReadList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    ReadList() = default;
    ReadList(const ReadList&) = delete;
    ReadList& operator=(const ReadList&) = delete;
    ~ReadList()
    {
        if (data_ != nullptr)
            BlockAllocator<T>().deallocate(data_, capacity_);
    }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    [[gnu::always_inline]] void push_back(const T& value)
    {
        if (size_ == capacity_) [[unlikely]]
            reserve(capacity_ != 0 ? capacity_ * 2 : 1);
        data_[size_++] = value;
    }
    // Room for `count` values at least; those held stay.
    [[gnu::noinline]] void reserve(std::size_t count)
    {
        if (count <= capacity_)
            return;
        T* grown = BlockAllocator<T>().allocate(count);
        if (size_ != 0)
            std::memcpy(static_cast<void*>(grown), data_, size_ * sizeof(T));
        if (data_ != nullptr)
            BlockAllocator<T>().deallocate(data_, capacity_);
        data_ = grown;
        capacity_ = count;
    }
    // `count` values, the new ones value-initialised.
    void resize(std::size_t count)
    {
        if (count > capacity_)
            reserve(std::max(count, capacity_ * 2));
        for (std::size_t i = size_; i < count; ++i)
            data_[i] = T{};
        size_ = count;
    }
    // Holds nothing, keeping its room.
    void clear() { size_ = 0; }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The factory a name read for the id-th factory of a stream names.  The
// names a stream reads, by the ids they took, are kept on each thread for
// the streams after it: a game's saves name the same classes in the same
// order, so a name that is the one read for its id before names the factory
// found then, while no factory has been added or has gone since; other
// names are looked up as find_factory does.
AbstractFactory* factory_named(std::size_t id, std::string_view name);

} // namespace stream

class BasicRegistry : public Registry {
public:
    BasicRegistry() { basic_ = this; }

    void reset() override;
    void clear() override;
    void clear_factories() override;
    bool write_ref(OStream& stream, const void* object, const std::string& name, bool untracked) override;
    bool write_kept_ref(OStream& stream, std::uint32_t& word, const std::string& name) override;
    bool read_ref(IStream& stream, RefResult& result, std::uint32_t& reference) final;
    void bind(void* object, std::uint32_t reference, RefKind kind) final;
    void forget(std::uint32_t reference) final;
    bool skip(IStream& stream) override;

    virtual bool write_factory(OStream& stream, const std::string& name) = 0;
    virtual AbstractFactory* read_factory(IStream& stream, bool warn) = 0;

    static constexpr std::uint32_t max_name_length = 4096;
    // The first reference word of an entry (0 is null, 1 an untracked entry).
    static constexpr std::uint32_t first_word = 2;
    // How far past the listed words a new word may lie to join the list.
    static constexpr std::size_t max_word_gap = 64;

    // What a reference word read before was bound to, when it was bound as
    // `kind` to something; null otherwise.
    void* bound_as(std::uint32_t word, RefKind kind) const
    {
        const Bound* found = find_read(word);
        return found != nullptr && found->kind == kind ? found->object : nullptr;
    }
    // bound_as() of a word among the listed words, the usual ones: null for
    // a word far past them too, whose read is left to the general one.
    [[gnu::always_inline]] void* listed_as(std::uint32_t word, RefKind kind) const
    {
        if (word < first_word || word - first_word >= references_read_.size())
            return nullptr;
        const Bound& in_list = references_read_[word - first_word];
        return in_list.bound && in_list.kind == kind ? in_list.object : nullptr;
    }
    // Whether a reference word not read before would be new to the stream
    // and its room for the words read is set aside (read_ref does so at the
    // first new word).
    bool is_new_word(std::uint32_t word) const
    {
        return word >= first_word && references_read_.capacity() != 0 && find_read(word) == nullptr;
    }
    // Whether a factory reference starts with its id, 0 introducing a name.
    // bind(), the usual word of a read inline: the next word, with room
    // for it at the end of the words read.
    [[gnu::always_inline]] void bind_read(void* object, std::uint32_t reference, RefKind kind)
    {
        if (reference >= first_word && reference - first_word == references_read_.size() &&
            references_read_.size() < references_read_.capacity() && far_references_read_.empty()) {
            references_read_.push_back(Bound{object, kind, true});
            return;
        }
        bind(object, reference, kind);
    }
    // Whether a reference word is the next one, which a read binds at the
    // end of the words read where they have room for it (so that it was
    // not read before, and bind_next binds it).
    [[gnu::always_inline]] bool is_next_word(std::uint32_t word) const
    {
        return word >= first_word && word - first_word == references_read_.size() &&
               references_read_.size() < references_read_.capacity() && far_references_read_.empty();
    }
    // bind() of a word that is_next_word has just found the next one.
    [[gnu::always_inline]] void bind_next(void* object, RefKind kind)
    {
        references_read_.push_back(Bound{object, kind, true});
    }
    bool ids_come_first() const { return ids_first_; }
    // The factories by the ids read so far (a null one for a name of none).
    std::size_t factory_ids() const { return factories_by_id_.size(); }
    AbstractFactory* factory_of_id(std::uint32_t id) const { return factories_by_id_[id - 1]; }
    // Gives the factory of a name read the next id.
    [[gnu::always_inline]] void add_factory_id(AbstractFactory* factory)
    {
        if (factories_by_id_.size() < factories_by_id_.capacity())
            factories_by_id_.push_back(factory);
        else
            add_factory_id_growing(factory);
    }
    // The factory of a name read for the next id.
    AbstractFactory* factory_for_next_id(std::string_view name) const
    {
        return stream::factory_named(factories_by_id_.size(), name);
    }

protected:
    // add_factory_id where the ids have no room left.
    void add_factory_id_growing(AbstractFactory* factory);
    AbstractFactory* read_name(IStream& stream, std::uint32_t length, bool warn);
    AbstractFactory* factory_by_id(IStream& stream, std::uint32_t id);
    void remember_name(const std::string& name);
    // The id of a factory name written before; null when it is new.
    const std::uint32_t* written_name(const std::string& name);
    // The next reference word, then the factory reference; `word` takes it
    // once both are written.
    bool write_new_word(OStream& stream, std::uint32_t& word, const std::string& name);

    struct Bound {
        void* object = nullptr;
        RefKind kind = RefKind::object;
        bool bound = false;
    };
    // The bound reference words: a writer numbers its entries 2, 3, 4, ...,
    // so they are kept by number, and only a word far past those goes to the
    // map (a damaged stream cannot make the list grow much faster than it is
    // read).  Inline always: a read asks for each word it meets.
    [[gnu::always_inline]] const Bound* find_read(std::uint32_t word) const
    {
        if (word >= first_word && word - first_word < references_read_.size()) {
            const Bound& in_list = references_read_[word - first_word];
            if (in_list.bound)
                return &in_list;
        }
        return far_references_read_.empty() ? nullptr : find_far(word);
    }
    const Bound* find_far(std::uint32_t word) const;
    stream::ReadList<Bound> references_read_;
    std::unordered_map<std::uint32_t, Bound> far_references_read_;
    stream::ReadList<AbstractFactory*> factories_by_id_;
    // The reference word of each entry written through write_ref, by
    // address (an output stream keeps the words of its tracked objects in
    // its tables of shared objects, and gives the raw values here).
    stream::AddressTable<std::uint32_t> objects_written_;
    std::unordered_map<std::string, std::uint32_t, Fnv1Hash> names_written_;
    // The names written last, with their ids (0: none): a stream names a
    // few classes over and over, and comparing a name costs less than
    // hashing it.
    struct RecentName {
        std::string name;
        std::uint32_t id = 0;
    };
    RecentName recent_names_[2];
    std::size_t next_recent_ = 0;
    std::uint32_t next_word_ = 2;
    bool ids_first_ = false;
};

class Registry1 : public BasicRegistry {
public:
    bool write_factory(OStream& stream, const std::string& name) override;
    AbstractFactory* read_factory(IStream& stream, bool warn) override;
};

class Registry2 : public BasicRegistry {
public:
    Registry2() { ids_first_ = true; }

    bool write_factory(OStream& stream, const std::string& name) override;
    AbstractFactory* read_factory(IStream& stream, bool warn) override;
};

} // namespace vanto::io
