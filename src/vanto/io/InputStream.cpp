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

namespace vanto::io {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

void io_error(std::string_view text)
{
    log_sink("vanto.io", LogSeverity::error, 0, text);
}

} // namespace

IStream::IStream() = default;

IStream::IStream(std::streambuf* buffer, Registry* registry)
{
    attach_plain(buffer, registry);
}

IStream::~IStream()
{
    if (registry() == legacy_registry_.get())
        set_registry(nullptr);
}

bool IStream::prepare_read()
{
    if ((state() & ~static_cast<std::uint32_t>(skip_bit)) == 0 && buffer() != nullptr)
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

void IStream::read_string(std::string& text)
{
    text.clear();
    std::uint32_t length = 0;
    read_u32(length);
    if (!good() || length == 0xFFFFFFFFu)
        return;
    // The usual string: its bytes already in the buffer.
    if (length <= kChunk)
        if (const char* from = take_view(length)) {
            text.assign(from, length);
            return;
        }
    read_into(text, length);
}

void IStream::read_wstring(std::u16string& text)
{
    text.clear();
    std::uint32_t count = 0;
    read_u32(count);
    if (!good() || count == 0xFFFFFFFFu)
        return;
    const std::uint64_t size = static_cast<std::uint64_t>(count) * 2;
    auto decode = [&text](const char* bytes, std::size_t units) {
        text.resize(units);
        for (std::size_t i = 0; i < units; ++i)
            text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                            static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    };
    if (size <= kChunk)
        if (const char* from = take_view(static_cast<std::size_t>(size))) {
            decode(from, count);
            return;
        }
    std::string bytes;
    read_into(bytes, size);
    decode(bytes.data(), bytes.size() / 2);
}

bool IStream::read_count(std::uint32_t& count, bool escape, std::uint32_t min_bytes)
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

pos_type IStream::tellg()
{
    if (buffer() == nullptr || !good())
        return -1;
    // Between two reads a file buffer knows its position without being asked.
    if (const StreamBufEx* named = named_buffer())
        if (const std::int64_t at = named->known_read_position(); at >= 0)
            return at;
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
    for (auto it = making_.rbegin(); it != making_.rend(); ++it)
        if (it->object == object)
            return it->owner;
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
    const bool framed = frames_objects();
    if (framed) {
        read_u32(length);
        if (!good())
            return r;
        start = tellg();
    }
    AbstractFactory* maker = result.factory;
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
        int& depth;
        std::vector<Making>* making;
        Depth(int& d, std::vector<Making>* m, const ObjectRead& r) : depth(d), making(m)
        {
            ++depth;
            if (making != nullptr)
                making->push_back(Making{r.object, &r.shared});
        }
        ~Depth()
        {
            --depth;
            if (making != nullptr)
                making->pop_back();
        }
    } nesting(depth_, r.shared ? &making_ : nullptr, r);
    try {
        registry.bind(object, reference, RefKind::object);
        object->read(*this);
        if (framed) {
            const pos_type now = tellg();
            const std::int64_t used = (now == -1 || start == -1) ? -1 : now - start;
            if (used != static_cast<std::int64_t>(length)) {
                const bool more = used > static_cast<std::int64_t>(length);
                log_sink("", LogSeverity::error, 0,
                         "Object: " + maker->name() + " - " + (more ? "loaded more than must" : "loaded less than must"));
                setstate(bad_bit | fail_bit);
            }
        }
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
    stream::BoostRegistry& shared = shared_objects();
    if (claim == Claim::pointer)
        counters.store_in(&shared.counter_slots());
    void* storage = nullptr;
    // A shared pointer's counter is a slot of the tables, which holds the
    // object it counts.
    RefKind kind = claim == Claim::pointer ? RefKind::counter : RefKind::value;
    try {
        storage = read_value(&counters, SharedCounterFactory::storage_size, kind);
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
        counter = &shared.add_counter(storage, made, r.object);
    } else if (counters.take_slot()) {
        stream::CounterSlots::owner(storage) = r.object;
        in_slot.owner = r.object;
        counter = &in_slot;
    }
    if (r.object == nullptr)
        return out;

    auto reject = [&] {
        drop_fresh(r);
        setstate(fail_bit);
        return SharedParts{};
    };
    PtrRefs* block = nullptr;
    if (storage != nullptr) {
        if (counter == nullptr && kind == RefKind::counter) {
            in_slot.owner = stream::CounterSlots::owner(storage);
            counter = &in_slot;
        } else if (counter == nullptr) {
            counter = shared.find_counter(storage);
        }
        if (counter == nullptr || counter->owner != r.object)
            return reject();
        block = counter->block;
    }
    // A fresh object's entry is made at once (it is empty unless the
    // object's own body linked back to it).
    stream::BoostRegistry::Entry* e = r.fresh ? &shared.entry(r.object) : shared.find(r.object);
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
    if (e != nullptr && e->refs != nullptr && !e->shared)
        return reject();
    if (e == nullptr || !e->shared) {
        std::shared_ptr<Object> owner = std::move(r.shared);
        if (!owner && !r.fresh)
            if (const std::shared_ptr<Object>* making = made_shared(r.object))
                owner = *making;  // a link back to an object still being read
        if (!owner)
            owner = std::shared_ptr<Object>(r.object);
        if (e == nullptr) {
            e = &shared.add(std::move(owner), block);
        } else {
            e->shared = std::move(owner);
            if (block != nullptr)
                e->refs = block;
        }
    }
    out.object = r.object;
    out.shared = e->shared;
    return out;
}

} // namespace vanto::io
