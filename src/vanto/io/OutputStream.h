#pragma once

// The writing side of the object streams.  Every value is little-endian with
// fixed width; once any state bit other than skip_bit is set, writes do nothing.

#include "vanto/io/Stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vanto {
class PtrRefs;
}

namespace vanto::io {

class Object;

class OStream : public virtual Stream {
public:
    OStream() = default;
    explicit OStream(std::streambuf* buffer, Registry* registry = nullptr) { attach(buffer, registry); }

    bool write(const void* bytes, std::size_t n);
    bool write_u8(std::uint8_t value) { return write(&value, 1); }
    bool write_u32(std::uint32_t value);
    bool write_u64(std::uint64_t value);

    void write_string(const char* text, std::size_t length);
    void write_string(std::string_view text) { write_string(text.data(), text.size()); }
    void write_wstring(const char16_t* units, std::size_t count);
    void write_wstring(std::u16string_view text) { write_wstring(text.data(), text.size()); }
    void write_strings(const std::vector<std::string>& sequence);
    void write_string_set(const std::set<std::string>& set);

    pos_type tellp();
    pos_type seekp(pos_type position);

    void write_header();
    std::int32_t header_length() const { return header_length_; }

    // One object entry under the factory name (the class's run-time type name).
    void write_object(const Object* object, const std::string& type_name, bool untracked = false);
    // The same, naming the object's dynamic type.
    void write_object(const Object* object, bool untracked = false);
    // One raw reference: `count` bytes at `address`, under a type name such as "long".
    void write_shared_value(const void* address, std::uint32_t count, const std::string& type_name,
                            bool untracked = false);

    // Shared references: the object, then its counter (a raw "long" reference).
    void write_shared_reference(const Object* object, const std::string& type_name, PtrRefs* refs);
    void write_shared_pointer(const std::shared_ptr<const Object>& pointer, const std::string& type_name);

    OStream& operator<<(bool v) { write_u8(v ? 1 : 0); return *this; }
    OStream& operator<<(char v) { write_u8(static_cast<std::uint8_t>(v)); return *this; }
    OStream& operator<<(signed char v) { write_u8(static_cast<std::uint8_t>(v)); return *this; }
    OStream& operator<<(unsigned char v) { write_u8(v); return *this; }
    OStream& operator<<(std::int16_t v) { return put_value(v); }
    OStream& operator<<(std::uint16_t v) { return put_value(v); }
    OStream& operator<<(char16_t v) { return put_value(v); }
    OStream& operator<<(std::int32_t v) { write_u32(static_cast<std::uint32_t>(v)); return *this; }
    OStream& operator<<(std::uint32_t v) { write_u32(v); return *this; }
    OStream& operator<<(std::int64_t v) { write_u64(static_cast<std::uint64_t>(v)); return *this; }
    OStream& operator<<(std::uint64_t v) { write_u64(v); return *this; }
    OStream& operator<<(float v) { return put_value(v); }
    OStream& operator<<(double v) { return put_value(v); }
    OStream& operator<<(std::string_view v) { write_string(v); return *this; }
    OStream& operator<<(const std::string& v) { write_string(v); return *this; }
    OStream& operator<<(const char* v) { write_string(std::string_view(v)); return *this; }
    OStream& operator<<(std::u16string_view v) { write_wstring(v); return *this; }
    OStream& operator<<(const std::u16string& v) { write_wstring(v); return *this; }
    OStream& operator<<(const std::vector<std::string>& v) { write_strings(v); return *this; }
    OStream& operator<<(const std::set<std::string>& v) { write_string_set(v); return *this; }

    // Any other fixed-size value: its bytes, low byte first for numbers.
    template <class T>
    OStream& put_value(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if constexpr (std::is_arithmetic_v<T> && std::endian::native == std::endian::big)
            std::reverse(bytes, bytes + sizeof(T));
        write(bytes, sizeof(T));
        return *this;
    }

private:
    bool can_write();
    // An object whose reference word `word` keeps (in its entry of the
    // tables of shared objects, which stays where it is while the body adds
    // others).
    void write_tracked(const Object& object, std::uint32_t& word, const std::string& type_name);
    void write_body(const Object& object);
    void write_framed(const Object& object);
    std::int32_t header_length_ = 0;
    // Framed bodies being written, one inside another.
    int open_frames_ = 0;
};

} // namespace vanto::io
