#include "vanto/io/MemoryStream.h"

#include <cstring>

namespace vanto::io {

std::streamsize MemoryBuf::xsgetn(char* bytes, std::streamsize n)
{
    const std::size_t left = data_.size() - get_;
    const std::size_t count = static_cast<std::size_t>(n) < left ? static_cast<std::size_t>(n) : left;
    std::memcpy(bytes, data_.data() + get_, count);
    get_ += count;
    return static_cast<std::streamsize>(count);
}

std::streamsize MemoryBuf::xsputn(const char* bytes, std::streamsize n)
{
    const std::size_t count = static_cast<std::size_t>(n);
    const std::size_t size = data_.size();
    if (put_ + count <= size) {
        std::memcpy(data_.data() + put_, bytes, count);
    } else {
        // Bytes over the end overwrite what is there and the rest is added
        // (rather than first filled with zeros).
        const std::size_t over = size - put_;
        std::memcpy(data_.data() + put_, bytes, over);
        data_.append(bytes + over, count - over);
    }
    put_ += count;
    return n;
}

MemoryBuf::int_type MemoryBuf::underflow()
{
    if (get_ >= data_.size())
        return traits_type::eof();
    return traits_type::to_int_type(data_[get_]);
}

MemoryBuf::int_type MemoryBuf::uflow()
{
    if (get_ >= data_.size())
        return traits_type::eof();
    return traits_type::to_int_type(data_[get_++]);
}

MemoryBuf::int_type MemoryBuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    xsputn(&byte, 1);
    return c;
}

MemoryBuf::pos_type MemoryBuf::seekoff(off_type offset, std::ios_base::seekdir origin, std::ios_base::openmode which)
{
    const bool in = (which & std::ios_base::in) != 0;
    std::size_t& position = in ? get_ : put_;
    off_type base = 0;
    if (origin == std::ios_base::cur)
        base = static_cast<off_type>(position);
    else if (origin == std::ios_base::end)
        base = static_cast<off_type>(data_.size());
    else if (origin != std::ios_base::beg)
        return pos_type(off_type(-1));
    const off_type target = base + offset;
    if (target < 0 || target > static_cast<off_type>(data_.size()))
        return pos_type(off_type(-1));
    position = static_cast<std::size_t>(target);
    return pos_type(target);
}

MemoryBuf::pos_type MemoryBuf::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

OMemoryStream::OMemoryStream(bool header, std::uint32_t mask)
{
    attach(&buffer_);
    exceptions(mask);
    if (header)
        write_header();
}

IMemoryStream::IMemoryStream(std::string bytes, bool header, std::uint32_t mask) : buffer_(std::move(bytes))
{
    attach(&buffer_);
    exceptions(mask);
    if (header)
        read_header();
}

} // namespace vanto::io
