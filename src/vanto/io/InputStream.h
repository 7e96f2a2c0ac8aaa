#pragma once

// The reading side of the object streams.  Every length or count read from a
// stream is checked against the bytes the medium still holds before anything
// is allocated for it; where the medium cannot tell, memory grows only as
// bytes actually arrive.

#include "vanto/io/Stream.h"
#include "vanto/io/StreamBufEx.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <ios>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace vanto {
class AbstractFactory;
class PtrRefs;
}

namespace vanto::io {

class BasicRegistry;
class Object;
class Registry1;
enum class RefKind : std::uint8_t;
namespace stream {
struct SharedEntry;
}

// The little-endian word at `at`, as the streams store their words.
inline std::uint32_t le_u32(const void* at)
{
    const auto* b = static_cast<const unsigned char*>(at);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Base of the short-lived factories that make the counter of a shared
// reference the first time a reading stream meets it.
class SharedCounterFactory;

class IStream : public virtual Stream {
public:
    IStream();
    // Over a plain stream buffer (no named buffer).
    explicit IStream(std::streambuf* buffer, Registry* registry = nullptr);
    ~IStream() override;

    // The named buffer while nothing has failed, null otherwise, as the
    // stream's shared part tells it (kept here: the reads ask it first).
    StreamBufEx* clean_buffer() const { return clean_buffer_copy_; }

    bool prepare_read();
    std::size_t read(void* bytes, std::size_t n);
    std::size_t read_some(void* bytes, std::size_t n);
    bool read_u8(std::uint8_t& value) { return read_value_bytes(&value, 1); }
    bool read_u32(std::uint32_t& value)
    {
        unsigned char b[4];
        if (!take_buffered(b, 4) && read(b, 4) != 4)
            return false;
        value = le_u32(b);
        return true;
    }
    bool read_u64(std::uint64_t& value);
    // The next n bytes, taken, when the buffer already holds them all and
    // nothing has failed; null (nothing taken) otherwise.  They stay valid
    // until the buffer is next used.
    const char* take_view(std::size_t n)
    {
        StreamBufEx* named = clean_buffer();
        return named != nullptr ? named->take_view(n) : nullptr;
    }

    void read_string(std::string& text);
    void read_wstring(std::u16string& text);
    // A string or wide string whose length and bytes the buffer holds whole
    // (a read that cannot fail), read into the text; false, with nothing
    // read, for any other, which read_string or read_wstring then reads.
    bool read_string_held(std::string& text);
    bool read_wstring_held(std::u16string& text);
    void read_strings(std::vector<std::string>& sequence);
    void read_string_set(std::set<std::string>& set);

    pos_type tellg()
    {
        // Between two reads a file buffer knows its position without being
        // asked (a named buffer is the stream's buffer).
        if (const StreamBufEx* named = named_buffer(); named != nullptr && good())
            if (const std::int64_t at = named->known_read_position(); at >= 0)
                return at;
        return ask_position();
    }
    pos_type seekg(pos_type position);
    pos_type seekg(pos_type offset, std::ios_base::seekdir origin);

    void read_header();
    std::int32_t header_length() const { return header_length_; }

    bool skip(std::uint32_t length);
    bool skip_object();

    // One object entry; the caller owns the object it gets.  A factory, when
    // given, makes the object instead of the one the stream names.
    Object* read_object(AbstractFactory* factory = nullptr);
    // One raw reference; storage from the factory's create_obj (which holds
    // `capacity` bytes) or from the current Allocator.  An entry longer than
    // its storage is rejected.
    void* read_shared_value(AbstractFactory* factory = nullptr, std::size_t capacity = 0);

    // Bytes the medium still holds; -1 when it cannot tell.
    std::int64_t bytes_left();
    // Reads a count word (with the 0xFFFFFFFE escape when asked) and checks
    // that `count` elements of at least `min_bytes` each can still be there;
    // sets fail_bit otherwise.  False when nothing should be read.
    bool read_count(std::uint32_t& count, bool escape, std::uint32_t min_bytes)
    {
        // The usual count: its word, not the escape, and room for its
        // elements in the buffer's bytes after it.
        if (StreamBufEx* named = clean_buffer())
            if (const char* at = named->peek_view(4)) {
                const std::uint32_t word = le_u32(at);
                if ((!escape || word != 0xFFFFFFFEu) &&
                    static_cast<std::uint64_t>(word) * min_bytes <= named->buffered() - 4) {
                    named->take_seen(4);
                    count = word;
                    return word != 0;
                }
            }
        return read_count_in_parts(count, escape, min_bytes);
    }

    // Shared references (see SharedRefs.h).  Reads the object and its counter
    // and checks that they belong together; the object is null on failure.
    enum class Claim { reference, pointer };
    struct SharedParts {
        Object* object = nullptr;
        PtrRefs* counter = nullptr;
        std::shared_ptr<Object> shared;  // for Claim::pointer
    };
    SharedParts read_shared_parts(SharedCounterFactory& counters, Claim claim);
    // A shared pointer read the short way, where the buffer shows at once
    // what it is: a null pointer; the object and counter of a shared pointer
    // this stream read before; or a new object, whose factory is named by an
    // id read before or by a name the buffer shows, with its counter.
    // `part_of` gives the object's part of the reader's class (null when it
    // is none), `answers` the parts that its class's casts found so far
    // (cast_answers of the reader's class, by class id), which answer a
    // class met before without a call.  `owner` null: nothing was read,
    // read_shared_parts decides.  Otherwise `owner` is the pointer that owns
    // the object and `part` its part, a null pointer and a null part for a
    // null pointer or a failed read (the state tells which), as
    // read_shared_parts would have answered.  (Two words: it comes back in
    // registers, and the reads that hand it on leave no frame behind.)
    using PartOf = void* (*)(Object* object);
    struct SharedRead {
        const std::shared_ptr<Object>* owner = nullptr;
        void* part = nullptr;
    };
    SharedRead read_shared_at_once(PartOf part_of, const std::int32_t* answers);

    // Deepest nesting of object entries accepted.
    static constexpr int max_depth = 1000;

    IStream& operator>>(bool& v)
    {
        std::uint8_t b;
        if (read_u8(b))
            v = b != 0;
        return *this;
    }
    IStream& operator>>(char& v) { return get_byte(v); }
    IStream& operator>>(signed char& v) { return get_byte(v); }
    IStream& operator>>(unsigned char& v) { return get_byte(v); }
    IStream& operator>>(std::int16_t& v) { return get_value(v); }
    IStream& operator>>(std::uint16_t& v) { return get_value(v); }
    IStream& operator>>(char16_t& v) { return get_value(v); }
    IStream& operator>>(std::int32_t& v) { return get_value(v); }
    IStream& operator>>(std::uint32_t& v) { read_u32(v); return *this; }
    IStream& operator>>(std::int64_t& v) { return get_value(v); }
    IStream& operator>>(std::uint64_t& v) { read_u64(v); return *this; }
    IStream& operator>>(float& v) { return get_value(v); }
    IStream& operator>>(double& v) { return get_value(v); }
    IStream& operator>>(std::string& v) { read_string(v); return *this; }
    IStream& operator>>(std::u16string& v) { read_wstring(v); return *this; }
    IStream& operator>>(std::vector<std::string>& v) { read_strings(v); return *this; }
    IStream& operator>>(std::set<std::string>& v) { read_string_set(v); return *this; }

    // Any other fixed-size value; left as it was when the read fails.
    template <class T>
    IStream& get_value(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        if (read_value_bytes(bytes, sizeof(T))) {
            if constexpr (std::is_arithmetic_v<T> && std::endian::native == std::endian::big)
                std::reverse(bytes, bytes + sizeof(T));
            std::memcpy(&value, bytes, sizeof(T));
        }
        return *this;
    }

private:
    template <class T>
    IStream& get_byte(T& v)
    {
        std::uint8_t b;
        if (read_u8(b))
            v = static_cast<T>(b);
        return *this;
    }
    // A read of n bytes that the buffer already holds, taken while nothing
    // has failed; false leaves everything to the full read.
    bool take_buffered(void* bytes, std::size_t n)
    {
        StreamBufEx* named = clean_buffer();
        return named != nullptr && named->take_buffered(bytes, n);
    }
    // Always inline: its callers know n, and the bytes are then copied in
    // place instead of through a call of memcpy.
    [[gnu::always_inline]] bool read_value_bytes(void* bytes, std::size_t n)
    {
        return take_buffered(bytes, n) || read(bytes, n) == n;
    }
    std::size_t get(void* bytes, std::size_t n);
    // The reading position as the buffer tells it when asked; -1 without a
    // buffer or once the stream has failed.
    pos_type ask_position();
    // The reads of a string, a wide string and a count whose bytes the
    // buffer does not hold at once.
    void read_string_in_parts(std::string& text);
    void read_wstring_in_parts(std::u16string& text);
    bool read_count_in_parts(std::uint32_t& count, bool escape, std::uint32_t min_bytes);
    // Reads n bytes into text (appended), growing it only as bytes arrive.
    void read_into(std::string& text, std::uint64_t n);
    // read_shared_value, binding a new value as `kind`; `kind` becomes what
    // the value found was bound as.
    void* read_value(AbstractFactory* factory, std::size_t capacity, RefKind& kind);

    struct ObjectRead {
        Object* object = nullptr;
        void* raw = nullptr;
        AbstractFactory* factory = nullptr;
        std::uint32_t reference = 0;
        bool fresh = false;
        // A fresh object made with its shared pointer's counter (raw is
        // then null: the pointer owns it).
        std::shared_ptr<Object> shared;
    };
    // An entry; `shared` asks for a new object owned by a shared pointer
    // where its factory can make one so.
    ObjectRead read_object_entry(AbstractFactory* factory, bool shared = false);
    // The body of a new entry whose reference word, factory and length were
    // read (the reading position then at `start`), bound to `reference`.
    ObjectRead read_new_object(Registry& registry, AbstractFactory* maker, std::uint32_t reference, bool shared,
                               std::uint32_t length, pos_type start);
    // The counter that follows an object read for a shared reference or
    // pointer: its storage (null for a null word), what its word is bound
    // as, and the block it stands for; `belongs` false when it is another
    // object's (only where the object is not null).
    struct CounterRead {
        void* storage = nullptr;
        RefKind kind{};
        PtrRefs* block = nullptr;
        bool belongs = true;
    };
    CounterRead read_counter(SharedCounterFactory& counters, Claim claim, ObjectRead& r);
    // The entry whose shared pointer owns the object read for a shared
    // pointer, made so where it is not yet (e: the object's entry, if any);
    // null when the object cannot be owned by one.
    stream::SharedEntry* own_by_pointer(ObjectRead& r, stream::SharedEntry* e, PtrRefs* block);
    // read_shared_at_once's object met before whose part the answers do not
    // know (e: its entry), its words not yet taken.
    SharedRead met_again_at_once(Object* object, const stream::SharedEntry* e, PartOf part_of);
    // read_shared_at_once's words of no object read before, still unread:
    // a new object's head, then the object.
    SharedRead read_new_at_once(BasicRegistry& words_read, PartOf part_of, const std::int32_t* answers);
    // read_shared_at_once's new object, its factory and length read: the
    // usual one, whose word is the next and whose factory makes it with its
    // shared pointer, read in one piece with its counter; any other read as
    // the general new object is.
    SharedRead read_next_object_at_once(BasicRegistry& words_read, AbstractFactory* maker, std::uint32_t reference,
                                        std::uint32_t length, PartOf part_of, const std::int32_t* answers);
    // The rest of read_shared_at_once for a new object read: its part, its
    // counter and its entry.
    SharedRead own_read_at_once(ObjectRead& r, BasicRegistry& words_read, PartOf part_of);
    // The end of it, the entry found: owned by the object's pointer.
    SharedRead own_entry_at_once(ObjectRead& r, stream::SharedEntry* e, const CounterRead& counter, void* part);
    bool claimed(const Object* object);
    void drop_fresh(ObjectRead& r);
    // The shared pointer that owns an object still being read, made with
    // its counter; null for any other object.
    const std::shared_ptr<Object>* made_shared(const Object* object) const;

    // The objects being read that their shared pointer owns, each linking
    // to the one it is read within: the innermost, whose link lives on the
    // stack of its read, as long as the read does.
    struct Making {
        Object* object;
        const std::shared_ptr<Object>* owner;
        const Making* outer;
    };
    const Making* making_ = nullptr;
    StreamBufEx* clean_buffer_copy_ = nullptr;

    std::unique_ptr<Registry1> legacy_registry_;
    std::int32_t header_length_ = 0;
    int depth_ = 0;
};

} // namespace vanto::io
