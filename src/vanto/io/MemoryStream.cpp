/*
 * Backs the in-memory streams with a string followed by pooled chunks. Writes overwrite the string
 * where the put position lies inside it and otherwise go into the chunks, while a read first joins
 * the chunks to the string, so it sees one run of bytes. Both positions count from the string's
 * start, so joining leaves them valid.
 */
#include "vanto/io/MemoryStream.h"

#include "vanto/io/BlockPool.h"

#include "platform/system/Memory.h"

#include <algorithm>
#include <cstring>

namespace vanto::io {

namespace {

constexpr std::size_t large_tail = std::size_t{8} << 20;

} // namespace

MemoryBuf::~MemoryBuf()
{
    for (char* chunk : chunks_)
        stream::BlockPool::give(chunk, chunk_size);
}

void MemoryBuf::join_chunks() const
{
    const std::size_t settled = data_.size();
    // Reserving comes first: the appends below then stay in this allocation, the one whose pages
    // the advice names.
    data_.reserve(settled + tail_);
    // A large string is written once from one end to the other: large pages
    // take far fewer faults for it.
    if (tail_ >= large_tail)
        platform::AdviseLargePages(data_.data() + settled, tail_);
    std::size_t left = tail_;
    for (char* chunk : chunks_) {
        // Only the last chunk may be partly filled: a tail of 150000 bytes goes over as 65536,
        // 65536 and 18928.
        const std::size_t n = std::min(left, chunk_size);
        data_.append(chunk, n);
        left -= n;
        stream::BlockPool::give(chunk, chunk_size);
    }
    chunks_.clear();
    tail_ = 0;
}

// `at` counts from the end of the string and must not exceed `tail_`, so at most one chunk is
// missing at each step. Ten bytes at 65530 put 6 in chunk 0 and 4 at the start of chunk 1.
void MemoryBuf::put_in_chunks(std::size_t at, const char* bytes, std::size_t n)
{
    while (n > 0) {
        const std::size_t c = at / chunk_size;
        const std::size_t offset = at % chunk_size;
        if (c == chunks_.size())
            stream::take_onto(chunks_, chunk_size);
        const std::size_t count = std::min(n, chunk_size - offset);
        std::memcpy(chunks_[c] + offset, bytes, count);
        bytes += count;
        at += count;
        n -= count;
        // A write after a seek back may end before the tail does, and must not shorten it.
        tail_ = std::max(tail_, at);
    }
}

std::streamsize MemoryBuf::xsgetn(char* bytes, std::streamsize n)
{
    settle();
    const std::size_t left = data_.size() - get_;
    const std::size_t count = static_cast<std::size_t>(n) < left ? static_cast<std::size_t>(n) : left;
    std::memcpy(bytes, data_.data() + get_, count);
    get_ += count;
    return static_cast<std::streamsize>(count);
}

std::streamsize MemoryBuf::xsputn(const char* bytes, std::streamsize n)
{
    std::size_t count = static_cast<std::size_t>(n);
    const std::size_t settled = data_.size();
    if (put_ < settled) {
        // Over the string's bytes first.
        const std::size_t over = std::min(count, settled - put_);
        std::memcpy(data_.data() + put_, bytes, over);
        put_ += over;
        bytes += over;
        count -= over;
    }
    if (count > 0) {
        // With 100 bytes in the string, `put_` at 90 and 30 to write, 10 went over the string and
        // the other 20 start the chunks at 0.
        put_in_chunks(put_ - settled, bytes, count);
        put_ += count;
    }
    return n;
}

MemoryBuf::int_type MemoryBuf::underflow()
{
    settle();
    if (get_ >= data_.size())
        return traits_type::eof();
    return traits_type::to_int_type(data_[get_]);
}

MemoryBuf::int_type MemoryBuf::uflow()
{
    settle();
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
        base = static_cast<off_type>(size());
    else if (origin != std::ios_base::beg)
        return pos_type(off_type(-1));
    const off_type target = base + offset;
    // The end itself is allowed, nothing past it: xsgetn's subtraction and put_in_chunks need
    // positions within size().
    if (target < 0 || target > static_cast<off_type>(size()))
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
    // The mask is set before the header is read, so that a failure there already obeys it.
    exceptions(mask);
    if (header)
        read_header();
}

} // namespace vanto::io
