#pragma once

// A fixed-capacity text without allocation, for paths and small numbers.
//
// Appends never write past the storage: an append that does not fit is
// refused as a whole (the text stays as it was) and the buffer remembers that
// it overflowed, so that a caller never uses a cut path as if it were whole.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vanto {

struct CharRange;

template <class CharT, std::size_t Capacity>
class FixedText {
public:
    using view_type = std::basic_string_view<CharT>;
    static constexpr std::size_t capacity = Capacity;

    FixedText() = default;
    explicit FixedText(view_type text) { assign(text); }

    void clear()
    {
        length_ = 0;
        overflowed_ = false;
    }
    bool is_empty() const { return length_ == 0; }
    std::size_t length() const { return length_; }
    // True after an assign or append was refused for want of room.
    bool overflowed() const { return overflowed_; }

    const CharT* c_str()
    {
        data_[length_] = CharT();
        return data_.data();
    }
    view_type view() const { return view_type(data_.data(), length_); }
    std::basic_string<CharT> str() const { return std::basic_string<CharT>(view()); }
    const CharT* begin() const { return data_.data(); }
    const CharT* end() const { return data_.data() + length_; }
    CharT operator[](std::size_t i) const { return data_[i]; }

    bool assign(view_type text)
    {
        clear();
        return append(text);
    }
    bool assign(const CharT* text, std::size_t count) { return assign(view_type(text, count)); }

    bool append(view_type text)
    {
        if (text.size() > Capacity - length_) {
            overflowed_ = true;
            return false;
        }
        std::copy(text.begin(), text.end(), data_.begin() + length_);
        length_ += text.size();
        return true;
    }
    bool append(const CharT* text, std::size_t count) { return append(view_type(text, count)); }
    template <std::size_t N>
    bool append(const FixedText<CharT, N>& other) { return append(other.view()); }
    bool push_back(CharT c) { return append(view_type(&c, 1)); }

    // Removes up to `count` characters from `position` on.
    void erase(std::size_t position, std::size_t count = view_type::npos)
    {
        if (position >= length_)
            return;
        count = std::min(count, length_ - position);
        std::copy(data_.begin() + position + count, data_.begin() + length_, data_.begin() + position);
        length_ -= count;
    }

    // Cuts the text to `count` characters (no effect when shorter).
    void truncate(std::size_t count) { length_ = std::min(length_, count); }

    // The last index at or before `position` holding one of `chars`, or -1.
    long find_last_of(view_type chars, std::size_t position = view_type::npos) const
    {
        const std::size_t r = view().find_last_of(chars, position);
        return r == view_type::npos ? -1 : static_cast<long>(r);
    }
    long find(view_type text, std::size_t position = 0) const
    {
        const std::size_t r = view().find(text, position);
        return r == view_type::npos ? -1 : static_cast<long>(r);
    }

private:
    std::array<CharT, Capacity + 1> data_{};
    std::size_t length_ = 0;
    bool overflowed_ = false;
};

// Paths on this host may be far longer than the 260 characters of the
// system's original home; the capacity follows the host's path limit.
constexpr std::size_t kMaxPathLength = 4095;

using PathBuffer = FixedText<char, kMaxPathLength>;
using WidePathBuffer = FixedText<char16_t, kMaxPathLength>;
using NumberBuffer = FixedText<char, 63>;

} // namespace vanto
