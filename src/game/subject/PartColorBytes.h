#pragma once

// The colours of a part as a stream holds them (each its version word, then
// hue, lighter and darker as little-endian f32), read where they lie: for
// the readers that take a part's bytes from one view of the buffer.

#include "game/subject/PartColor.h"
#include "vanto/io/InputStream.h"

#include <bit>
#include <cstddef>
#include <iterator>

namespace vanto::quobel_game::vor_lane {

// A colour in its stream form at `bytes`.
inline PartColor part_color_at(const char* bytes)
{
    auto f32 = [](const char* at) { return std::bit_cast<float>(vanto::io::le_u32(at)); };
    return PartColor{f32(bytes + 4), f32(bytes + 8), f32(bytes + 12)};
}

// The colours in their stream form from `bytes` on, one after another, as
// an iterator of colours: a list is assigned from two of them at once, with
// no value first given to the colours it then writes over.
class PartColorBytes {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = PartColor;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = PartColor;

    explicit PartColorBytes(const char* bytes) : at_(bytes) {}

    PartColor operator*() const { return part_color_at(at_); }
    PartColorBytes& operator++()
    {
        at_ += part_color_bytes;
        return *this;
    }
    PartColorBytes operator++(int)
    {
        PartColorBytes was = *this;
        ++*this;
        return was;
    }
    PartColorBytes operator+(difference_type n) const
    {
        return PartColorBytes(at_ + n * static_cast<difference_type>(part_color_bytes));
    }
    friend difference_type operator-(const PartColorBytes& a, const PartColorBytes& b)
    {
        return (a.at_ - b.at_) / static_cast<difference_type>(part_color_bytes);
    }
    friend bool operator==(const PartColorBytes& a, const PartColorBytes& b) { return a.at_ == b.at_; }

private:
    const char* at_;
};

// The list becomes the `count` colours in their stream form at `bytes`.
inline void assign_part_colors_at(const char* bytes, std::uint32_t count, PartColors& colors)
{
    const PartColorBytes first(bytes);
    colors.assign(first, first + count);
}

} // namespace vanto::quobel_game::vor_lane
