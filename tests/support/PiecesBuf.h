#pragma once

#include "vanto/io/StreamBufEx.h"

#include <algorithm>
#include <cstdint>
#include <ios>
#include <string>
#include <utility>

namespace test_support {

// Hands its bytes out `piece` at a time as its get area, knowing where each
// area ends, as a file buffer does (or, with `knows_end` false, leaving the
// position to seekoff); pieces of 4 bytes never show a reference's two
// words at once.
class PiecesBuf : public vanto::io::StreamBufEx {
public:
    PiecesBuf(std::string bytes, std::size_t piece, bool knows_end = true)
        : bytes_(std::move(bytes)), piece_(piece), knows_end_(knows_end)
    {
        show(0);
    }

    std::int64_t bytes_left() override
    {
        return static_cast<std::int64_t>(bytes_.size()) - static_cast<std::int64_t>(gptr() - bytes_.data());
    }

protected:
    int_type underflow() override
    {
        const auto at = static_cast<std::size_t>(egptr() - bytes_.data());
        if (at >= bytes_.size())
            return traits_type::eof();
        show(at);
        return traits_type::to_int_type(*gptr());
    }
    pos_type seekoff(off_type offset, std::ios_base::seekdir origin, std::ios_base::openmode) override
    {
        const off_type from = origin == std::ios_base::beg   ? 0
                              : origin == std::ios_base::cur ? gptr() - bytes_.data()
                                                             : static_cast<off_type>(bytes_.size());
        const off_type to = from + offset;
        if (to < 0 || to > static_cast<off_type>(bytes_.size()))
            return pos_type(off_type(-1));
        show(static_cast<std::size_t>(to));
        return pos_type(to);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    void show(std::size_t at)
    {
        const std::size_t end = std::min(at + piece_, bytes_.size());
        char* b = bytes_.data();
        setg(b + at, b + at, b + end);
        keep_area_end(knows_end_ ? static_cast<std::int64_t>(end) : -1);
    }
    std::string bytes_;
    std::size_t piece_;
    bool knows_end_;
};

} // namespace test_support
