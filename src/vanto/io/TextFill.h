#pragma once

// Filling an empty text with bytes a stream holds, without the string's
// questions of a text that grows or is replaced and without first filling
// its room with zeros.
//
// A string cannot be written past its size before the size is set: the
// standard way is resize_and_overwrite (C++23).  Where the library lacks
// it, libstdc++'s own strings are filled in place and their length set by
// the member that every one of their operations uses to set it, which its
// strings have kept since the library's present string layout; any other
// library takes the portable way, which is always built so that it can be
// tested beside the other.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__cpp_lib_string_resize_and_overwrite)
#define VANTO_TEXT_FILL_IN_PLACE 1
#elif defined(__GLIBCXX__) && defined(_GLIBCXX_USE_CXX11_ABI) && _GLIBCXX_USE_CXX11_ABI
#define VANTO_TEXT_FILL_IN_PLACE 1
#define VANTO_TEXT_FILL_SET_LENGTH 1
#else
#define VANTO_TEXT_FILL_IN_PLACE 0
#endif

namespace vanto::io::text_fill {

// The n bytes at `from` copied to `to` (the two never overlap): a few
// overlapping moves for up to 16 bytes, memcpy past that.
inline void copy_bytes(char* to, const char* from, std::size_t n)
{
    if (n >= 8) {
        if (n > 16) {
            std::memcpy(to, from, n);
            return;
        }
        std::uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
        std::uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else if (n != 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// The same through the string's public operations alone: bytes are
// assigned, and wide units copied over the zeros the room is first filled
// with.
template <class S>
inline void fill_portable(S& text, const char* bytes, std::size_t units)
{
    if constexpr (sizeof(typename S::value_type) == 1) {
        text.assign(reinterpret_cast<const typename S::value_type*>(bytes), units);
    } else {
        text.resize(units);
        std::memcpy(static_cast<void*>(text.data()), bytes, units * sizeof(typename S::value_type));
    }
}

// Each file that fills texts in place has its own opener (an explicit
// instantiation may appear once in a program, and one here does in each).
namespace {

#if VANTO_TEXT_FILL_SET_LENGTH
// The strings' private length setter, named through an explicit
// instantiation (which may name private members) and handed out by a friend.
template <class S>
using SetLength = void (S::*)(typename S::size_type);
template <class S>
struct LengthTag {};
template <class S, SetLength<S> member>
struct LengthOpener {
    friend SetLength<S> length_setter(LengthTag<S>) { return member; }
};
SetLength<std::string> length_setter(LengthTag<std::string>);
SetLength<std::u16string> length_setter(LengthTag<std::u16string>);
template struct LengthOpener<std::string, &std::string::_M_set_length>;
template struct LengthOpener<std::u16string, &std::u16string::_M_set_length>;
#endif

// The text becomes the `units` units whose bytes (in the text's own order)
// are at `bytes`, written where the text keeps them: what it held is
// overwritten, and only a text without room for them grows (keeping what it
// held until it is overwritten).  The bytes never lie inside the text.
template <class S>
inline void fill_in_place(S& text, const char* bytes, std::size_t units)
{
#if !VANTO_TEXT_FILL_IN_PLACE
    fill_portable(text, bytes, units);
#elif VANTO_TEXT_FILL_SET_LENGTH
    if (units > text.capacity())
        text.reserve(units);
    copy_bytes(reinterpret_cast<char*>(text.data()), bytes, units * sizeof(typename S::value_type));
    (text.*length_setter(LengthTag<S>{}))(units);
#else
    text.resize_and_overwrite(units, [&](typename S::value_type* at, std::size_t) {
        copy_bytes(reinterpret_cast<char*>(at), bytes, units * sizeof(typename S::value_type));
        return units;
    });
#endif
}

// The bytes every text of libstdc++'s strings has room for, whatever it
// holds: its short-string room (units and terminator), which a text kept
// on the heap exceeds.  A short text is written as one move of this many
// bytes.
inline constexpr std::size_t short_room_bytes = 16;

// The most units a short fill takes for a text of this kind: one fewer than
// the short-string room holds, which leaves its terminator room; 0 where
// the library's strings are not known to have that room.
#if VANTO_TEXT_FILL_SET_LENGTH
template <class S>
inline constexpr std::size_t short_fill_units = short_room_bytes / sizeof(typename S::value_type) - 1;
#else
template <class S>
inline constexpr std::size_t short_fill_units = 0;
#endif

// The text becomes the `units` units whose bytes (in the text's own order)
// are at `bytes`, where `units` is at most short_fill_units<S> and
// short_room_bytes bytes can be read: all of them are moved at once into the
// text's room, which every text has, and the length set after them.  What
// the text held is overwritten; the bytes never lie inside it.
template <class S>
inline void fill_short_in_place(S& text, const char* bytes, std::size_t units)
{
#if VANTO_TEXT_FILL_SET_LENGTH
    static_assert(short_fill_units<S> * sizeof(typename S::value_type) < short_room_bytes);
    static_assert(sizeof(S) == 2 * sizeof(void*) + short_room_bytes, "the short room follows the pointer and length");
    std::memcpy(static_cast<void*>(text.data()), bytes, short_room_bytes);
    (text.*length_setter(LengthTag<S>{}))(units);
#else
    fill_in_place(text, bytes, units);
#endif
}

} // namespace

} // namespace vanto::io::text_fill
