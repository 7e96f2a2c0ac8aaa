#include "vanto/io/InputStream.h"

#include "vanto/Allocator.h"
#include "vanto/ErrorInfo.h"
#include "vanto/Factory.h"
#include "vanto/LogSink.h"
#include "vanto/PtrRefs.h"
#include "vanto/io/BoostRegistry.h"
#include "vanto/io/Object.h"
#include "vanto/io/Registry.h"
#include "vanto/io/SharedCounterFactory.h"
#include "vanto/io/StreamBufEx.h"
#include "vanto/io/TextFill.h"

namespace vanto::io {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

void io_error(std::string_view text)
{
    log_sink("vanto.io", LogSeverity::error, 0, text);
}

// tellg(), found through the stream's own copy of its clean buffer where
// that buffer keeps its position (as tellg() would then tell it), without
// a call or the shared part's state.
inline pos_type read_position(IStream& in)
{
    if (const StreamBufEx* named = in.clean_buffer())
        if (const std::int64_t at = named->known_read_position(); at >= 0)
            return at;
    return in.tellg();
}

// The part of an object of a class met as the reader's class before, as the
// reader's answers (cast_answers) keep it by the class's id, without a
// call; null when they keep none, or keep that the class is not the
// reader's: the reader's part_of answers those.
[[gnu::always_inline]] inline void* kept_part(Object* object, const std::int32_t* answers)
{
    const std::type_info* type = &typeid(*object);
    const stream::CastClasses& classes = stream::cast_classes();
    const std::size_t id = classes.ids[stream::cast_home(type, classes.factor)];
    if (classes.types[id] != type)
        return nullptr;
    const std::int32_t answer = answers[id];
    if (answer == 0 || answer == stream::no_cast)
        return nullptr;
    return reinterpret_cast<char*>(object) + (answer - 1);
}

// A framed body that did not take the length its entry gave (out of line:
// the usual body takes it).
[[gnu::noinline]] void body_length_missed(IStream& in, const AbstractFactory& maker, std::int64_t used,
                                          std::uint32_t length)
{
    const bool more = used > static_cast<std::int64_t>(length);
    log_sink("", LogSeverity::error, 0,
             "Object: " + maker.name() + " - " + (more ? "loaded more than must" : "loaded less than must"));
    in.setstate(Stream::bad_bit | Stream::fail_bit);
}

// The end of a framed body begun at `start`, checked against its length.
inline void check_body_length(IStream& in, const AbstractFactory& maker, pos_type start, std::uint32_t length)
{
    const pos_type now = read_position(in);
    const std::int64_t used = (now == -1 || start == -1) ? -1 : now - start;
    if (used != static_cast<std::int64_t>(length))
        body_length_missed(in, maker, used, length);
}

} // namespace

IStream::IStream()
{
    copy_clean_buffer_to(&clean_buffer_copy_);
}

IStream::IStream(std::streambuf* buffer, Registry* registry)
{
    copy_clean_buffer_to(&clean_buffer_copy_);
    attach_plain(buffer, registry);
}

IStream::~IStream()
{
    if (registry() == legacy_registry_.get())
        set_registry(nullptr);
}

bool IStream::prepare_read()
{
    if (nothing_failed() && buffer() != nullptr)
        return true;
    setstate(fail_bit);
    return false;
}

std::size_t IStream::get(void* bytes, std::size_t n)
{
    // Most reads are a few bytes that the buffer already holds.
    if (StreamBufEx* named = named_buffer(); named != nullptr && named->take_buffered(bytes, n))
        return n;
    try {
        return static_cast<std::size_t>(buffer()->sgetn(static_cast<char*>(bytes), static_cast<std::streamsize>(n)));
    } catch (...) {
        mark_broken();
        throw;
    }
}

std::size_t IStream::read(void* bytes, std::size_t n)
{
    if (!prepare_read())
        return 0;
    if (n == 0)
        return 0;
    const std::size_t got = get(bytes, n);
    if (got < n)
        setstate(eof_bit | fail_bit);
    return got;
}

std::size_t IStream::read_some(void* bytes, std::size_t n)
{
    if (!prepare_read())
        return 0;
    const std::size_t got = n ? get(bytes, n) : 0;
    if (got < n)
        setstate(got == 0 ? eof_bit | fail_bit : static_cast<std::uint32_t>(eof_bit));
    return got;
}

bool IStream::read_u64(std::uint64_t& value)
{
    unsigned char b[8];
    if (!read_value_bytes(b, 8))
        return false;
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | b[i];
    value = v;
    return true;
}

std::int64_t IStream::bytes_left()
{
    StreamBufEx* named = named_buffer();
    return named != nullptr ? named->bytes_left() : -1;
}

void IStream::read_into(std::string& text, std::uint64_t n)
{
    // Bytes the buffer holds are there: no need to ask how many are left.
    // (A buffer without a get area takes nothing, not even no bytes.)
    if (n <= kChunk)
        if (const char* from = take_view(static_cast<std::size_t>(n))) {
            text.append(from, static_cast<std::size_t>(n));
            return;
        }
    const std::int64_t left = bytes_left();
    if (left >= 0 && n > static_cast<std::uint64_t>(left)) {
        setstate(eof_bit | fail_bit);
        return;
    }
    while (n > 0 && good()) {
        const std::size_t chunk = left >= 0 ? static_cast<std::size_t>(n) : static_cast<std::size_t>(std::min<std::uint64_t>(n, kChunk));
        const std::size_t old = text.size();
        text.resize(old + chunk);
        const std::size_t got = read(text.data() + old, chunk);
        text.resize(old + got);
        n -= chunk;
    }
}

namespace {

// The text becomes the n bytes, which never lie inside it (out of line:
// the usual string is written where a text with room for it has it).
[[gnu::noinline]] void put_bytes(std::string& text, const char* bytes, std::size_t n)
{
    const std::size_t had = text.size();
    if (had == 0) {
        text.append(bytes, n);
    } else if (had >= n) {
        std::memcpy(text.data(), bytes, n);
        text.resize(n);
    } else {
        std::memcpy(text.data(), bytes, had);
        text.append(bytes + had, n - had);
    }
}

// The usual string: its length and its bytes already in the buffer, read
// into the text; false, with nothing taken, for any other.
inline bool take_held_string(StreamBufEx& named, std::string& text)
{
    const std::size_t held = named.buffered();
    if (held < 4)
        return false;
    const char* at = named.peek_view(4);
    const std::uint32_t length = le_u32(at);
    if (length > held - 4 || length == 0xFFFFFFFFu)
        return false;
    // Taken first: the bytes stay where they are until the buffer is next
    // used.
    named.take_seen(std::size_t{4} + length);
    // Most strings are read into one that has room for them (an empty one,
    // as a rule): the bytes are written over it, with none of the questions
    // of a text that grows (nor registers saved for them).
    if (length <= text.capacity())
        text_fill::fill_in_place(text, at + 4, length);
    else
        put_bytes(text, at + 4, length);
    return true;
}

// The usual string of all: short, its length and its bytes in the buffer
// with room to spare after them, read into the text with one move of the
// text's short room; false, with nothing taken, for any other.
template <class S>
inline bool take_short_string(StreamBufEx& named, S& text)
{
    constexpr std::size_t unit = sizeof(typename S::value_type);
    if (named.buffered() < 4 + text_fill::short_room_bytes)
        return false;
    const char* at = named.peek_view(4);
    const std::uint32_t units = le_u32(at);
    if (units > text_fill::short_fill_units<S>)
        return false;
    text_fill::fill_short_in_place(text, at + 4, units);
    named.take_seen(4 + std::size_t{units} * unit);
    return true;
}

} // namespace

// The short string read here, with no registers saved; any other goes on
// out of line.
void IStream::read_string(std::string& text)
{
    if (StreamBufEx* named = clean_buffer())
        if (take_short_string(*named, text))
            return;
    read_string_in_parts(text);
}

bool IStream::read_string_held(std::string& text)
{
    StreamBufEx* named = clean_buffer();
    return named != nullptr && (take_short_string(*named, text) || take_held_string(*named, text));
}

// Out of line, so that the usual read above saves no registers for it: a
// longer string the buffer holds is read at once here too.
[[gnu::noinline]] void IStream::read_string_in_parts(std::string& text)
{
    if (StreamBufEx* named = clean_buffer())
        if (take_held_string(*named, text))
            return;
    text.clear();
    std::uint32_t length = 0;
    read_u32(length);
    if (!good() || length == 0xFFFFFFFFu)
        return;
    read_into(text, length);
}

namespace {

// The text becomes the units, more than it has room for (out of line: most
// wide strings fit where the text is).
[[gnu::noinline]] void put_units_growing(std::u16string& text, const char* bytes, std::size_t units)
{
    text.clear();
    text_fill::fill_in_place(text, bytes, units);
}

// `units` UTF-16 code units stored little-endian at `bytes`, as the text.
inline void decode_utf16(std::u16string& text, const char* bytes, std::size_t units)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (units <= text.capacity())
            text_fill::fill_in_place(text, bytes, units);
        else
            put_units_growing(text, bytes, units);
    } else {
        text.resize(units);
        for (std::size_t i = 0; i < units; ++i)
            text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                            static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
}

// The usual wide string: its count and its code units already in the
// buffer, read into the text; false, with nothing taken, for any other.
inline bool take_held_wstring(StreamBufEx& named, std::u16string& text)
{
    const std::size_t held = named.buffered();
    if (held < 4)
        return false;
    const char* at = named.peek_view(4);
    const std::uint32_t count = le_u32(at);
    if (count > (held - 4) / 2 || count == 0xFFFFFFFFu)
        return false;
    decode_utf16(text, at + 4, count);
    named.take_seen(std::size_t{4} + std::size_t{2} * count);
    return true;
}

// The short wide string, its units stored as the text keeps them, read at
// once; false, with nothing taken, for any other.
inline bool take_short_wstring(StreamBufEx& named, std::u16string& text)
{
    if constexpr (std::endian::native == std::endian::little)
        return take_short_string(named, text);
    else
        return false;
}

} // namespace

void IStream::read_wstring(std::u16string& text)
{
    if (StreamBufEx* named = clean_buffer())
        if (take_short_wstring(*named, text))
            return;
    read_wstring_in_parts(text);
}

bool IStream::read_wstring_held(std::u16string& text)
{
    StreamBufEx* named = clean_buffer();
    return named != nullptr && (take_short_wstring(*named, text) || take_held_wstring(*named, text));
}

// Out of line, as the string's: a longer wide string the buffer holds is
// read at once here too.
[[gnu::noinline]] void IStream::read_wstring_in_parts(std::u16string& text)
{
    if (StreamBufEx* named = clean_buffer())
        if (take_held_wstring(*named, text))
            return;
    text.clear();
    std::uint32_t count = 0;
    read_u32(count);
    if (!good() || count == 0xFFFFFFFFu)
        return;
    std::string bytes;
    read_into(bytes, static_cast<std::uint64_t>(count) * 2);
    decode_utf16(text, bytes.data(), bytes.size() / 2);
}

bool IStream::read_count_in_parts(std::uint32_t& count, bool escape, std::uint32_t min_bytes)
{
    count = 0;
    read_u32(count);
    if (!good())
        return false;
    if (escape && count == 0xFFFFFFFEu) {
        read_u32(count);
        if (!good())
            return false;
    }
    if (count == 0)
        return false;
    // Elements that the buffer's bytes could hold can be there.
    if (const StreamBufEx* named = named_buffer();
        named != nullptr && static_cast<std::uint64_t>(count) * min_bytes <= named->buffered())
        return true;
    const std::int64_t left = bytes_left();
    if (left >= 0 && static_cast<std::uint64_t>(count) * min_bytes > static_cast<std::uint64_t>(left)) {
        setstate(fail_bit);
        return false;
    }
    return true;
}

void IStream::read_strings(std::vector<std::string>& sequence)
{
    sequence.clear();
    std::uint32_t count = 0;
    if (!read_count(count, true, 4))
        return;
    sequence.reserve(std::min<std::uint32_t>(count, 4096));
    for (std::uint32_t i = 0; i < count; ++i) {
        sequence.emplace_back();
        read_string(sequence.back());
        if (!good())
            break;
    }
}

void IStream::read_string_set(std::set<std::string>& set)
{
    set.clear();
    std::uint32_t count = 0;
    if (!read_count(count, false, 4))
        return;
    std::string text;
    for (std::uint32_t i = 0; i < count; ++i) {
        read_string(text);
        if (!good())
            break;
        set.insert(set.end(), std::move(text));
    }
}

pos_type IStream::ask_position()
{
    if (buffer() == nullptr || !good())
        return -1;
    try {
        return static_cast<pos_type>(buffer()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    } catch (...) {
        mark_broken();
        throw;
    }
}

pos_type IStream::seekg(pos_type position)
{
    if (buffer() == nullptr || position == -1)
        return -1;
    try {
        return static_cast<pos_type>(buffer()->pubseekpos(std::streampos(position), std::ios_base::in));
    } catch (...) {
        mark_broken();
        throw;
    }
}

pos_type IStream::seekg(pos_type offset, std::ios_base::seekdir origin)
{
    if (buffer() == nullptr)
        return -1;
    if (origin == std::ios_base::beg)
        offset += header_length_;
    try {
        return static_cast<pos_type>(buffer()->pubseekoff(offset, origin, std::ios_base::in));
    } catch (...) {
        mark_broken();
        throw;
    }
}

void IStream::read_header()
{
    const pos_type start = tellg();
    if (start == -1)
        set_flags(flags() & ~static_cast<std::uint32_t>(framed_objects));
    if (registry() == legacy_registry_.get())
        set_registry(nullptr);
    legacy_registry_.reset();
    set_registry(nullptr);
    header_length_ = 0;

    const std::uint32_t saved_state = state();
    const std::uint32_t saved_mask = exceptions();
    exceptions(bad_bit);
    char bytes[signature_size];
    read(bytes, 4);
    const bool got_four = good();
    clear(saved_state);
    exceptions(saved_mask);

    if (got_four && std::memcmp(bytes, signature, 4) == 0) {
        const std::size_t more = read_some(bytes + 4, signature_size - 4);
        if (more == signature_size - 4 && std::memcmp(bytes, signature, signature_size) == 0) {
            std::uint32_t header_flags = 0;
            if (read_u32(header_flags)) {
                set_flags((header_flags & ~1u) | (flags() & ~static_cast<std::uint32_t>(framed_objects)));
                const pos_type end = tellg();
                header_length_ = (end != -1 && start != -1) ? static_cast<std::int32_t>(end - start) : 0;
                return;
            }
        }
    }

    clear(0);
    legacy_registry_ = std::make_unique<Registry1>();
    set_registry(legacy_registry_.get());
    set_flags(flags() & ~static_cast<std::uint32_t>(framed_objects));
    if (seekg(start) == -1) {
        TextualErrorInfo detail("Failed to open legacy stream.");
        setstate(fail_bit, &detail);
    }
}

bool IStream::skip(std::uint32_t length)
{
    if (!frames_objects()) {
        io_error("Failed to skip object.");
    } else if (length == 0xFFFFFFFFu) {
        io_error("Data length is not available for skipping.");
    } else {
        const std::int64_t left = bytes_left();
        pos_type moved = -1;
        if (buffer() != nullptr && (left < 0 || length <= static_cast<std::uint64_t>(left))) {
            try {
                moved = static_cast<pos_type>(buffer()->pubseekoff(length, std::ios_base::cur, std::ios_base::in));
            } catch (...) {
                mark_broken();
                throw;
            }
        }
        if (moved != -1)
            return true;
        io_error("Seek failed while skipping data.");
    }
    setstate(fail_bit);
    return false;
}

bool IStream::skip_object()
{
    std::uint32_t length = 0;
    read_u32(length);
    if (!good())
        return false;
    return skip(length);
}

bool IStream::claimed(const Object* object)
{
    const stream::BoostRegistry::Entry* e = shared_objects().find(object);
    return e != nullptr && (e->shared || e->refs != nullptr || e->raw());
}

void IStream::drop_fresh(ObjectRead& r)
{
    if (!r.fresh || claimed(r.object))
        return;
    try {
        use_registry().forget(r.reference);
    } catch (...) {
    }
    if (r.shared)
        r.shared.reset();
    else
        r.factory->delete_obj(r.raw);
}

const std::shared_ptr<Object>* IStream::made_shared(const Object* object) const
{
    for (const Making* m = making_; m != nullptr; m = m->outer)
        if (m->object == object)
            return m->owner;
    return nullptr;
}

IStream::ObjectRead IStream::read_object_entry(AbstractFactory* factory, bool shared)
{
    Registry& registry = use_registry();
    RefResult result;
    result.factory = factory;
    std::uint32_t reference = 0;
    ObjectRead r;
    if (!registry.read_ref(*this, result, reference)) {
        if (result.object != nullptr && result.kind != RefKind::object) {
            setstate(fail_bit);
            return r;
        }
        r.object = static_cast<Object*>(result.object);
        r.reference = reference;
        return r;
    }
    if (result.factory == nullptr) {
        if (!skip_object())
            return r;
        registry.bind(nullptr, reference, RefKind::object);
        log_sink("vanto.io", LogSeverity::warning, 0, "Object skipped.");
        setstate(skip_bit);
        return r;
    }
    if (depth_ >= max_depth) {
        setstate(fail_bit);
        return r;
    }
    std::uint32_t length = 0;
    pos_type start = -1;
    if (frames_objects()) {
        read_u32(length);
        if (!good())
            return r;
        start = read_position(*this);
    }
    return read_new_object(registry, result.factory, reference, shared, length, start);
}

IStream::ObjectRead IStream::read_new_object(Registry& registry, AbstractFactory* maker, std::uint32_t reference,
                                             bool shared, std::uint32_t length, pos_type start)
{
    ObjectRead r;
    const bool framed = frames_objects();
    // An object read for a shared pointer comes with its counter in one
    // allocation where its factory can make it so.
    if (std::shared_ptr<Object> owner = shared ? maker->create_shared() : nullptr) {
        Object* object = owner.get();
        r = ObjectRead{object, nullptr, maker, reference, true, std::move(owner)};
    } else {
        void* raw = maker->create_obj();
        Object* object = maker->as_object(raw);
        if (object == nullptr) {
            maker->delete_obj(raw);
            setstate(fail_bit);
            return r;
        }
        r = ObjectRead{object, raw, maker, reference, true, nullptr};
    }
    Object* object = r.object;
    struct Depth {
        IStream& in;
        Making link;
        Depth(IStream& stream, const ObjectRead& read) : in(stream), link{read.object, &read.shared, stream.making_}
        {
            ++in.depth_;
            if (read.shared)
                in.making_ = &link;
        }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
        ~Depth()
        {
            --in.depth_;
            in.making_ = link.outer;
        }
    } nesting(*this, r);
    try {
        if (BasicRegistry* basic = registry.basic())
            basic->bind_read(object, reference, RefKind::object);
        else
            registry.bind(object, reference, RefKind::object);
        object->read(*this);
        if (framed)
            check_body_length(*this, *maker, start, length);
    } catch (...) {
        mark_broken();
        drop_fresh(r);
        if (claimed(object))
            registry.forget(reference);
        throw;
    }
    return r;
}

Object* IStream::read_object(AbstractFactory* factory)
{
    ObjectRead r = read_object_entry(factory);
    if (r.object != nullptr && !r.fresh && made_shared(r.object) != nullptr) {
        // Its shared pointer owns it: it cannot be handed over.
        setstate(fail_bit);
        return nullptr;
    }
    if (r.object != nullptr)
        shared_objects().entry(r.object).hand_over();
    return r.object;
}

void* IStream::read_shared_value(AbstractFactory* factory, std::size_t capacity)
{
    RefKind kind = RefKind::value;
    return read_value(factory, capacity, kind);
}

void* IStream::read_value(AbstractFactory* factory, std::size_t capacity, RefKind& kind)
{
    Registry& registry = use_registry();
    RefResult result;
    result.factory = factory;
    std::uint32_t reference = 0;
    if (!registry.read_ref(*this, result, reference)) {
        if (result.object != nullptr && result.kind == RefKind::object) {
            setstate(fail_bit);
            return nullptr;
        }
        kind = result.kind;
        return result.object;
    }
    std::uint32_t count = 0;
    read_u32(count);
    if (!good())
        return nullptr;
    if (factory != nullptr) {
        if (count > capacity) {
            setstate(fail_bit);
            return nullptr;
        }
        void* storage = factory->create_obj();
        if (read(storage, count) != count) {
            factory->delete_obj(storage);
            return nullptr;
        }
        registry.bind(storage, reference, kind);
        return storage;
    }
    std::string bytes;
    read_into(bytes, count);
    if (!good())
        return nullptr;
    void* storage = Allocator::current().allocate_or_throw(count);
    std::memcpy(storage, bytes.data(), count);
    kind = RefKind::value;
    registry.bind(storage, reference, kind);
    return storage;
}

namespace {

// What a null pointer read the short way is owned by.
constinit const std::shared_ptr<Object> no_object;

// The counters of shared pointers are slots of the tables, never blocks:
// the counter of a new object read the short way whose counter the buffer
// could not show at once is read with this.
class SlotCounters final : public SharedCounterFactory {
public:
    bool accept(Object*) override { return true; }
    PtrRefs* make_block() override { return nullptr; }
    void* allocate() override { return nullptr; }
};

} // namespace

IStream::SharedRead IStream::read_shared_at_once(PartOf part_of, const std::int32_t* answers)
{
    SharedRead out;
    StreamBufEx* named = clean_buffer();
    if (named == nullptr)
        return out;
    const char* words = named->peek_view(8);
    if (words == nullptr)
        return out;
    const std::uint32_t object_word = le_u32(words);
    const std::uint32_t second_word = le_u32(words + 4);
    if (object_word == 0 && second_word == 0) {
        named->take_seen(8);
        out.owner = &no_object;
        return out;
    }
    BasicRegistry* words_read = registry() != nullptr ? registry()->basic() : nullptr;
    if (words_read == nullptr)
        return out;

    if (auto* object = static_cast<Object*>(words_read->listed_as(object_word, RefKind::object))) {
        // Met before: its counter's slot knows the entry once the object's
        // shared pointer owns it; an object handed over since is the general
        // read's to refuse.  Words past the list are the general read's too.
        void* counter = words_read->listed_as(second_word, RefKind::counter);
        if (counter == nullptr || stream::CounterSlots::owner(counter) != object)
            return out;
        const stream::SharedEntry* e = stream::CounterSlots::entry(counter);
        if (e == nullptr || e->shared.get() != object || e->raw())
            return out;
        // Its part as the answers kept for its class tell it, with no call:
        // the usual met-before read saves no registers.
        void* part = kept_part(object, answers);
        if (part == nullptr)
            return met_again_at_once(object, e, part_of);
        named->take_seen(8);
        out = SharedRead{&e->shared, part};
        return out;
    }
    return read_new_at_once(*words_read, part_of, answers);
}

[[gnu::noinline]] IStream::SharedRead IStream::met_again_at_once(Object* object, const stream::SharedEntry* e,
                                                                 PartOf part_of)
{
    SharedRead out;
    void* part = part_of(object);
    if (part == nullptr)
        return out;
    clean_buffer()->take_seen(8);
    out = SharedRead{&e->shared, part};
    return out;
}

[[gnu::noinline]] IStream::SharedRead IStream::read_new_at_once(BasicRegistry& words_read, PartOf part_of,
                                                                const std::int32_t* answers)
{
    // The words, still unread: the object's and its factory's.
    SharedRead out;
    StreamBufEx* named = clean_buffer();
    const char* words = named->peek_view(8);
    const std::uint32_t object_word = le_u32(words);
    const std::uint32_t second_word = le_u32(words + 4);

    // A new object: its word, its factory (an id read before, or 0 and a
    // name that names a factory) and its length.
    const bool next = words_read.is_next_word(object_word);
    if (!frames_objects() || depth_ >= max_depth || !words_read.ids_come_first() ||
        (!next && !words_read.is_new_word(object_word)) || second_word > words_read.factory_ids())
        return out;
    AbstractFactory* maker = nullptr;
    std::size_t head_size = 12;
    const char* head = named->peek_view(head_size);
    if (head == nullptr)
        return out;
    if (second_word != 0) {
        maker = words_read.factory_of_id(second_word);
    } else {
        const std::uint32_t name_length = le_u32(head + 8);
        if (name_length == 0 || name_length > BasicRegistry::max_name_length)
            return out;
        head_size = 16 + std::size_t{name_length};
        head = named->peek_view(head_size);
        if (head != nullptr)
            maker = words_read.factory_for_next_id(std::string_view(head + 12, name_length));
    }
    if (maker == nullptr || head == nullptr)
        return out;
    const std::uint32_t length = le_u32(head + head_size - 4);
    named->take_seen(head_size);
    if (second_word == 0)
        words_read.add_factory_id(maker);
    if (next) [[likely]]
        return read_next_object_at_once(words_read, maker, object_word, length, part_of, answers);
    ObjectRead r = read_new_object(words_read, maker, object_word, true, length, read_position(*this));
    return own_read_at_once(r, words_read, part_of);
}

[[gnu::always_inline]] inline IStream::SharedRead IStream::read_next_object_at_once(BasicRegistry& words_read,
                                                                        AbstractFactory* maker,
                                                                        std::uint32_t reference, std::uint32_t length,
                                                                        PartOf part_of, const std::int32_t* answers)
{
    std::shared_ptr<Object> owner = maker->create_shared();
    if (!owner) [[unlikely]] {
        // Made by itself: the general new object's read.
        ObjectRead r = read_new_object(words_read, maker, reference, false, length, read_position(*this));
        return own_read_at_once(r, words_read, part_of);
    }
    Object* object = owner.get();
    auto as_read = [&] { return ObjectRead{object, nullptr, maker, reference, true, std::move(owner)}; };
    // The body, as read_new_object reads it: the object known by its word
    // and, to links back, by its pointer while it is read.
    {
        const pos_type start = read_position(*this);
        struct Nesting {
            IStream& in;
            Making link;
            Nesting(IStream& stream, Object* made, const std::shared_ptr<Object>* pointer)
                : in(stream), link{made, pointer, stream.making_}
            {
                ++in.depth_;
                in.making_ = &link;
            }
            Nesting(const Nesting&) = delete;
            Nesting& operator=(const Nesting&) = delete;
            ~Nesting()
            {
                --in.depth_;
                in.making_ = link.outer;
            }
        } nesting(*this, object, &owner);
        try {
            words_read.bind_next(object, RefKind::object);
            object->read(*this);
            check_body_length(*this, *maker, start, length);
        } catch (...) {
            mark_broken();
            ObjectRead r = as_read();
            drop_fresh(r);
            if (claimed(object))
                words_read.forget(reference);
            throw;
        }
    }
    // Its counter, as a rule new and next: word, factory id, length 4 and
    // the count.  Anything else, or a body that failed, is the general
    // rest's.
    StreamBufEx* named = clean_buffer();
    void* part = nullptr;
    if (named != nullptr) [[likely]] {
        part = kept_part(object, answers);
        if (part == nullptr)
            part = part_of(object);
    }
    const char* next = part != nullptr ? named->peek_view(16) : nullptr;
    if (next == nullptr || !words_read.is_next_word(le_u32(next)) || le_u32(next + 4) == 0 ||
        le_u32(next + 4) > words_read.factory_ids() || le_u32(next + 8) != SharedCounterFactory::storage_size)
        [[unlikely]] {
        ObjectRead r = as_read();
        return own_read_at_once(r, words_read, part_of);
    }
    stream::BoostRegistry* shared = nullptr;
    std::int32_t* slot = nullptr;
    try {
        shared = &shared_objects();
        slot = shared->counter_slots().next();
    } catch (...) {
        ObjectRead r = as_read();
        drop_fresh(r);
        throw;
    }
    words_read.bind_next(slot, RefKind::counter);
    std::memcpy(slot, next + 12, sizeof *slot);
    named->take_seen(16);
    stream::CounterSlots::owner(slot) = object;
    stream::SharedEntry* e = &shared->fresh_entry(object);
    if (e->shared || e->refs != nullptr || e->raw()) [[unlikely]] {
        // Its own body linked back to it.
        ObjectRead r = as_read();
        return own_entry_at_once(r, e, CounterRead{slot, RefKind::counter, nullptr, true}, part);
    }
    e->shared = std::move(owner);
    stream::CounterSlots::entry(slot) = e;
    return SharedRead{&e->shared, part};
}

[[gnu::noinline]] IStream::SharedRead IStream::own_read_at_once(ObjectRead& r, BasicRegistry& words_read, PartOf part_of)
{
    SharedRead out;
    out.owner = &no_object;
    if (r.object == nullptr)
        return out;
    void* part = part_of(r.object);
    if (part == nullptr) {
        drop_fresh(r);
        setstate(fail_bit);
        return out;
    }
    // The tables, found once for the counter and the entry.
    stream::BoostRegistry* shared = nullptr;
    try {
        shared = &shared_objects();
    } catch (...) {
        drop_fresh(r);
        throw;
    }
    StreamBufEx* named = clean_buffer();
    // Its counter, new as a rule: word, factory id, length 4 and the count.
    CounterRead counter;
    const char* next = named != nullptr ? named->peek_view(16) : nullptr;
    if (next != nullptr && words_read.is_new_word(le_u32(next)) && le_u32(next + 4) != 0 &&
        le_u32(next + 4) <= words_read.factory_ids() && le_u32(next + 8) == SharedCounterFactory::storage_size) {
        std::int32_t* slot = nullptr;
        try {
            slot = shared->counter_slots().next();
            words_read.bind_read(slot, le_u32(next), RefKind::counter);
        } catch (...) {
            drop_fresh(r);
            throw;
        }
        std::memcpy(slot, next + 12, sizeof *slot);
        named->take_seen(16);
        stream::CounterSlots::owner(slot) = r.object;
        counter.storage = slot;
        counter.kind = RefKind::counter;
    } else {
        SlotCounters counters;
        counter = read_counter(counters, Claim::pointer, r);
    }
    stream::SharedEntry* e = &shared->fresh_entry(r.object);
    if (counter.belongs && r.shared && counter.block == nullptr && !e->shared && e->refs == nullptr && !e->raw()) {
        // The usual new object, made with its pointer, whose entry its own
        // body left empty: that pointer owns it from now on.
        e->shared = std::move(r.shared);
        if (counter.storage != nullptr && counter.kind == RefKind::counter)
            stream::CounterSlots::entry(counter.storage) = e;
        return SharedRead{&e->shared, part};
    }
    return own_entry_at_once(r, e, counter, part);
}

IStream::SharedRead IStream::own_entry_at_once(ObjectRead& r, stream::SharedEntry* e, const CounterRead& counter,
                                               void* part)
{
    if (!counter.belongs || e->raw() || (e = own_by_pointer(r, e, counter.block)) == nullptr) {
        drop_fresh(r);
        setstate(fail_bit);
        SharedRead out;
        out.owner = &no_object;
        return out;
    }
    if (counter.storage != nullptr && counter.kind == RefKind::counter && e->shared.get() == r.object)
        stream::CounterSlots::entry(counter.storage) = e;
    return SharedRead{&e->shared, part};
}

IStream::CounterRead IStream::read_counter(SharedCounterFactory& counters, Claim claim, ObjectRead& r)
{
    CounterRead out;
    stream::BoostRegistry& shared = shared_objects();
    if (claim == Claim::pointer)
        counters.store_in(&shared.counter_slots());
    // A shared pointer's counter is a slot of the tables, which holds the
    // object it counts.
    out.kind = claim == Claim::pointer ? RefKind::counter : RefKind::value;
    try {
        out.storage = read_value(&counters, SharedCounterFactory::storage_size, out.kind);
    } catch (...) {
        if (PtrRefs* made = counters.take_created())
            made->destroy();
        drop_fresh(r);
        throw;
    }
    const stream::BoostRegistry::Counter* counter = nullptr;  // the one just made
    stream::BoostRegistry::Counter in_slot;
    if (PtrRefs* made = counters.take_created()) {
        made->use_count = 0;  // the stored count carries no meaning
        counter = &shared.add_counter(out.storage, made, r.object);
    } else if (counters.take_slot()) {
        stream::CounterSlots::owner(out.storage) = r.object;
        in_slot.owner = r.object;
        counter = &in_slot;
    }
    if (r.object == nullptr || out.storage == nullptr)
        return out;
    if (counter == nullptr && out.kind == RefKind::counter) {
        in_slot.owner = stream::CounterSlots::owner(out.storage);
        counter = &in_slot;
    } else if (counter == nullptr) {
        counter = shared.find_counter(out.storage);
    }
    out.belongs = counter != nullptr && counter->owner == r.object;
    if (out.belongs)
        out.block = counter->block;
    return out;
}

stream::SharedEntry* IStream::own_by_pointer(ObjectRead& r, stream::SharedEntry* e, PtrRefs* block)
{
    if (e != nullptr && e->refs != nullptr && !e->shared)
        return nullptr;
    if (e == nullptr || !e->shared) {
        std::shared_ptr<Object> owner = std::move(r.shared);
        if (!owner && !r.fresh)
            if (const std::shared_ptr<Object>* making = made_shared(r.object))
                owner = *making;  // a link back to an object still being read
        if (!owner)
            owner = std::shared_ptr<Object>(r.object);
        if (e == nullptr) {
            e = &shared_objects().add(std::move(owner), block);
        } else {
            e->shared = std::move(owner);
            if (block != nullptr)
                e->refs = block;
        }
    }
    return e;
}

IStream::SharedParts IStream::read_shared_parts(SharedCounterFactory& counters, Claim claim)
{
    SharedParts out;
    ObjectRead r = read_object_entry(nullptr, claim == Claim::pointer);
    if (r.object != nullptr && !counters.accept(r.object)) {
        drop_fresh(r);
        setstate(fail_bit);
        return out;
    }
    if (r.object == nullptr)
        counters.accept(nullptr);
    const CounterRead counter = read_counter(counters, claim, r);
    if (r.object == nullptr)
        return out;

    auto reject = [&] {
        drop_fresh(r);
        setstate(fail_bit);
        return SharedParts{};
    };
    if (!counter.belongs)
        return reject();
    PtrRefs* block = counter.block;
    stream::BoostRegistry& shared = shared_objects();
    // A fresh object's entry is made at once (it is empty unless the
    // object's own body linked back to it); its pointer owns it from then on.
    stream::BoostRegistry::Entry* e = !r.fresh                  ? shared.find(r.object)
                                      : claim == Claim::pointer ? &shared.fresh_entry(r.object)
                                                                : &shared.entry(r.object);
    if (e != nullptr && e->raw())
        return reject();
    if (claim == Claim::reference) {
        // An object that its shared pointer owns, still being read, cannot
        // take a counter block of its own either.
        if ((e != nullptr && e->shared) || (!r.fresh && made_shared(r.object) != nullptr))
            return reject();
        if (e != nullptr && e->refs != nullptr && e->refs->use_count <= 0)
            e->refs = nullptr;  // that object is gone; this one only shares its address
        if (e != nullptr && e->refs != nullptr) {
            if (block != nullptr && block != e->refs)
                return reject();
            block = e->refs;
        } else {
            if (block == nullptr) {
                block = counters.make_block();
                shared.hold(block);
            }
            (e != nullptr ? *e : shared.entry(r.object)).refs = block;
        }
        out.object = r.object;
        out.counter = block;
        return out;
    }
    e = own_by_pointer(r, e, block);
    if (e == nullptr)
        return reject();
    // A later reference to this pair finds the entry through the slot.
    if (counter.storage != nullptr && counter.kind == RefKind::counter && e->shared.get() == r.object)
        stream::CounterSlots::entry(counter.storage) = e;
    out.object = r.object;
    out.shared = e->shared;
    return out;
}

} // namespace vanto::io
