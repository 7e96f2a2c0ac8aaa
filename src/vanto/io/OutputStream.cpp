/*
 * Writes integers, strings and objects in binary form through the attached buffer. The sized
 * writers end in write(), which turns a short or throwing buffer into stream state. An object goes
 * out as a reference from the registry, followed by a body only when the registry asks for one; a
 * framed body has its length filled in afterwards, by seeking back. Shared pointers add a counter
 * after the object.
 */
#include "vanto/io/OutputStream.h"

#include "vanto/PtrRefs.h"
#include "vanto/TypeName.h"
#include "vanto/io/BoostRegistry.h"
#include "vanto/io/Object.h"
#include "vanto/io/Registry.h"
#include "vanto/io/StreamBufEx.h"

#include <typeinfo>

namespace vanto::io {

namespace {

const std::string kLongName = "long";

// Shifts fix the byte order whatever the host's: 0x01020304 goes out as 04 03 02 01.
void put_le32(unsigned char* out, std::uint32_t v)
{
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v >> 16);
    out[3] = static_cast<unsigned char>(v >> 24);
}

} // namespace

bool OStream::can_write()
{
    if (!nothing_failed())
        return false;
    if (buffer() == nullptr) {
        setstate(bad_bit | fail_bit);
        return false;
    }
    return true;
}

bool OStream::write(const void* bytes, std::size_t n)
{
    if (!can_write())
        return false;
    if (n == 0)
        return true;
    std::streamsize put = 0;
    try {
        put = buffer()->sputn(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
    } catch (...) {
        mark_broken();
        throw;
    }
    if (put != static_cast<std::streamsize>(n)) {
        setstate(eof_bit | fail_bit);
        return false;
    }
    return true;
}

bool OStream::write_u32(std::uint32_t value)
{
    unsigned char bytes[4];
    put_le32(bytes, value);
    return write(bytes, 4);
}

bool OStream::write_u64(std::uint64_t value)
{
    unsigned char bytes[8];
    put_le32(bytes, static_cast<std::uint32_t>(value));
    put_le32(bytes + 4, static_cast<std::uint32_t>(value >> 32));
    return write(bytes, 8);
}

void OStream::write_string(const char* text, std::size_t length)
{
    if (length >= 0xFFFFFFFFu) {
        setstate(fail_bit);
        return;
    }
    write_u32(static_cast<std::uint32_t>(length));
    if (good())
        write(text, length);
}

void OStream::write_wstring(const char16_t* units, std::size_t count)
{
    // The prefix counts units, not bytes; the limit keeps the byte length below 2^32, as
    // 0x7FFFFFFE units make 0xFFFFFFFC bytes.
    if (count >= 0x7FFFFFFFu) {
        setstate(fail_bit);
        return;
    }
    write_u32(static_cast<std::uint32_t>(count));
    if (!good() || count == 0)
        return;
    std::string bytes(count * 2, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    write(bytes.data(), bytes.size());
}

void OStream::write_strings(const std::vector<std::string>& sequence)
{
    write_u32(static_cast<std::uint32_t>(sequence.size()));
    for (const std::string& s : sequence) {
        if (!good())
            break;
        write_string(s);
    }
}

void OStream::write_string_set(const std::set<std::string>& set)
{
    write_u32(static_cast<std::uint32_t>(set.size()));
    for (const std::string& s : set) {
        if (!good())
            break;
        write_string(s);
    }
}

pos_type OStream::tellp()
{
    if (buffer() == nullptr || !good())
        return -1;
    try {
        return static_cast<pos_type>(buffer()->pubseekoff(0, std::ios_base::cur, std::ios_base::out));
    } catch (...) {
        mark_broken();
        throw;
    }
}

pos_type OStream::seekp(pos_type position)
{
    if (buffer() == nullptr || position == -1)
        return -1;
    try {
        return static_cast<pos_type>(buffer()->pubseekpos(std::streampos(position), std::ios_base::out));
    } catch (...) {
        mark_broken();
        throw;
    }
}

void OStream::write_header()
{
    const pos_type start = tellp();
    // Without a known position there is nowhere to seek back to and fill in a length, so framing
    // is turned off, and before the flags are written so that the header says so.
    if (start == -1)
        set_flags(flags() & ~static_cast<std::uint32_t>(framed_objects));
    write(signature, signature_size);
    write_u32(flags());
    const pos_type end = tellp();
    header_length_ = (start != -1 && end != -1) ? static_cast<std::int32_t>(end - start) : 0;
}

namespace {

// While the outermost frame is open its start is sought back to once its
// body is written: the buffer keeps the bytes from there at hand.
class FrameHold {
public:
    // Only the frame that finds the count at 0 gets the buffer; nested ones store null, so closing
    // them leaves the outer frame's hold in place. The destructor runs on early returns and
    // exceptions too, which keeps the count right.
    FrameHold(int& open_frames, StreamBufEx* buffer, pos_type start)
        : open_frames_(open_frames), buffer_(open_frames++ == 0 ? buffer : nullptr)
    {
        if (buffer_ != nullptr)
            buffer_->keep_from(start);
    }
    FrameHold(const FrameHold&) = delete;
    FrameHold& operator=(const FrameHold&) = delete;
    ~FrameHold()
    {
        --open_frames_;
        if (buffer_ != nullptr)
            buffer_->keep_from(-1);
    }

private:
    int& open_frames_;
    StreamBufEx* buffer_;
};

} // namespace

// Four bytes are reserved for the length, then overwritten once the body's end is known. With
// start 100 and a 20-byte body, end is 124, so 124 - 100 - 4 = 20 is written at 100 and the
// position returns to 124.
void OStream::write_framed(const Object& object)
{
    const pos_type start = tellp();
    const FrameHold hold(open_frames_, named_buffer(), start);
    write_u32(0xFFFFFFFFu);
    if (!good())
        return;
    object.write(*this);
    const pos_type end = tellp();
    // tellp() gives -1 for a failed stream as well; that failure is already recorded, so skip_bit
    // is left for the positioning failures below.
    if (end == -1 && !good())
        return;
    if (end == -1 || seekp(start) == -1) {
        setstate(skip_bit);
        return;
    }
    write_u32(static_cast<std::uint32_t>(end - start - 4));
    if (good() && seekp(end) == -1)
        setstate(fail_bit);
}

void OStream::write_object(const Object* object, const std::string& type_name, bool untracked)
{
    // Null and untracked pointers get no entry in shared_objects(). write_ref must return false
    // for null, since a true answer dereferences the object.
    if (object == nullptr || untracked) {
        if (use_registry().write_ref(*this, object, type_name, untracked))
            write_body(*object);
        return;
    }
    write_tracked(*object, shared_objects().entry(object).object_word, type_name);
}

void OStream::write_tracked(const Object& object, std::uint32_t& word, const std::string& type_name)
{
    if (use_registry().write_kept_ref(*this, word, type_name))
        write_body(object);
}

void OStream::write_body(const Object& object)
{
    try {
        if (frames_objects())
            write_framed(object);
        else
            object.write(*this);
    } catch (const Failure&) {
        // A Failure passes through unchanged; anything else, such as an exception from an object's
        // own write(), marks the stream broken first, since the body may be half written.
        throw;
    } catch (...) {
        mark_broken();
        throw;
    }
}

void OStream::write_object(const Object* object, bool untracked)
{
    static const std::string none;
    // The null test has to come before typeid, which throws on a dereferenced null pointer to a
    // polymorphic type. Otherwise it gives the object's dynamic type, not Object.
    write_object(object, object ? runtime_type_name(typeid(*object)) : none, untracked);
}

void OStream::write_shared_value(const void* address, std::uint32_t count, const std::string& type_name,
                                 bool untracked)
{
    Registry& registry = use_registry();
    if (registry.write_ref(*this, address, type_name, untracked)) {
        write_u32(count);
        if (good())
            write(address, count);
    }
}

void OStream::write_shared_reference(const Object* object, const std::string& type_name, PtrRefs* refs)
{
    write_object(object, type_name);
    if (refs != nullptr) {
        // Keep the block (not the object) alive for the stream's life, so that
        // its address names one counter only.
        stream::BoostRegistry& shared = shared_objects();
        stream::BoostRegistry::Entry& e = shared.entry(refs);
        if (e.refs == nullptr) {
            shared.hold(refs);
            e.refs = refs;
        }
    }
    PtrRefsCountGuard guard(refs);
    write_shared_value(refs ? static_cast<const void*>(&refs->use_count) : nullptr, 4, kLongName);
}

void OStream::write_shared_pointer(const std::shared_ptr<const Object>& pointer, const std::string& type_name)
{
    const Object* object = pointer.get();
    if (object == nullptr) {
        write_object(nullptr, type_name);
        write_shared_value(nullptr, 4, kLongName);
        return;
    }
    // The object, then its counter: a raw "long" reference holding 0, named
    // by the entry.
    stream::BoostRegistry::Entry& e = shared_objects().entry(object);
    write_tracked(*object, e.object_word, type_name);
    // The entry's copy keeps the object alive, so that no other object can take its address and be
    // mistaken for it.
    if (!e.shared)
        e.shared = std::const_pointer_cast<Object>(pointer);
    // Same layout as in write_shared_value(): the length 4, then the four bytes of the value.
    if (use_registry().write_kept_ref(*this, e.counter_word, kLongName)) {
        write_u32(4);
        if (good())
            write_u32(0);
    }
}

} // namespace vanto::io
