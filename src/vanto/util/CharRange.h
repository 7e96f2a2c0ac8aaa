/*
 * Describes a stretch of text by its first character and the position one past its last, without
 * copying or freeing it. The text must outlive the range. Searching goes through view, which turns
 * the pointers into a std::string_view.
 */
#pragma once

// A pair of character pointers over text owned elsewhere.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace vanto {

struct CharRange {
    const char* first = nullptr;
    const char* last = nullptr;

    CharRange() = default;
    // The length is trusted as given, so the text needs no terminator and may contain null
    // characters.
    CharRange(const char* text, std::size_t length) : first(text), last(text + length) {}
    // A terminated text; none gives an empty range.
    explicit CharRange(const char* text) : first(text), last(text ? text + std::strlen(text) : text) {}
    CharRange(std::string_view text) : first(text.data()), last(text.data() + text.size()) {}

    const char* begin() const { return first; }
    const char* end() const { return last; }
    std::size_t length() const { return static_cast<std::size_t>(last - first); }
    bool empty() const { return first == last; }
    // Forgets the text; the characters themselves are not touched.
    void clear() { first = last = nullptr; }
    std::string_view view() const { return first ? std::string_view(first, length()) : std::string_view(); }

    // Gives an offset from first, or -1 when nothing matches; characters after position are
    // ignored. For "a/b/c" and "/" the result is 3, or 1 with position 2.
    long find_last_of(std::string_view chars, std::size_t position = std::string_view::npos) const
    {
        const std::size_t r = view().find_last_of(chars, position);
        return r == std::string_view::npos ? -1 : static_cast<long>(r);
    }
};

} // namespace vanto
