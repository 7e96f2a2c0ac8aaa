/*
 * Collects written bytes in fixed-size chunks and passes them in order to a sink, so that recent
 * output can still be sought back to and overwritten. Positions count from the stream's start:
 * `first_` is that of the first byte still held, `put_` the next write and `end_` the end of what
 * was written. Writing hands on full chunks when the held ones run out, and finish() hands on the
 * rest. Once the sink has refused bytes, it is not called again.
 */
#include "vanto/io/ChunkStream.h"

#include "vanto/file/AbstractFile.h"
#include "vanto/io/BlockPool.h"

#include <algorithm>
#include <cstring>

namespace vanto::io {

bool FileSink::put(const char* bytes, std::size_t n)
{
    // The count is passed as 32 bits, so 3 GiB goes out in three writes of 1 GiB.
    constexpr std::size_t most = std::size_t{1} << 30;
    while (n > 0) {
        const auto count = static_cast<std::int32_t>(std::min(n, most));
        if (file_.write(bytes, count) != count)
            return false;
        bytes += count;
        n -= static_cast<std::size_t>(count);
    }
    return true;
}

ChunkBuf::~ChunkBuf()
{
    for (char* chunk : chunks_)
        stream::BlockPool::give(chunk, chunk_size);
    for (char* chunk : spare_)
        stream::BlockPool::give(chunk, chunk_size);
}

void ChunkBuf::add_chunk()
{
    if (spare_.empty()) {
        stream::take_onto(chunks_, chunk_size);
        return;
    }
    chunks_.push_back(spare_.back());
    spare_.pop_back();
}

bool ChunkBuf::hand_on(std::size_t count, std::size_t last)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t n = i + 1 == count ? last : chunk_size;
        if (!failed_ && !sink_.put(chunks_[i], n))
            failed_ = true;
        // Advances after a failure too, so that `first_` stays in step with the chunks removed
        // below.
        first_ += n;
    }
    spare_.insert(spare_.end(), chunks_.begin(), chunks_.begin() + static_cast<std::ptrdiff_t>(count));
    chunks_.erase(chunks_.begin(), chunks_.begin() + static_cast<std::ptrdiff_t>(count));
    return !failed_;
}

bool ChunkBuf::hand_on_settled()
{
    // Bytes from `put_` on may yet be overwritten, and those from `kept_from_` on must stay. With
    // `first_` 0, `put_` at three chunks and `kept_from_` five bytes into the second, only one
    // chunk goes.
    std::size_t limit = put_;
    if (kept_from_ >= 0)
        limit = std::min(limit, static_cast<std::size_t>(kept_from_));
    const std::size_t count = limit < first_ ? 0 : std::min((limit - first_) / chunk_size, chunks_.size());
    return count == 0 || hand_on(count, chunk_size);
}

bool ChunkBuf::finish()
{
    const std::size_t held = end_ - first_;
    // Rounded up: two chunks and 10 bytes held make three, the last handed on with 10 bytes.
    const std::size_t count = (held + chunk_size - 1) / chunk_size;
    if (count > 0)
        hand_on(count, held - (count - 1) * chunk_size);
    // After a seek back `put_` could lie before the new `first_`, and `put_ - first_` would wrap.
    put_ = end_;
    return !failed_;
}

std::streamsize ChunkBuf::xsputn(const char* bytes, std::streamsize n)
{
    if (failed_)
        return 0;
    std::size_t left = static_cast<std::size_t>(n);
    while (left > 0) {
        std::size_t at = put_ - first_;
        if (at / chunk_size == chunks_.size()) {
            if (!hand_on_settled())
                return n - static_cast<std::streamsize>(left);
            // Handing on moved `first_`, so the offset is taken afresh.
            at = put_ - first_;
            if (at / chunk_size == chunks_.size())
                add_chunk();
        }
        const std::size_t offset = at % chunk_size;
        const std::size_t count = std::min(left, chunk_size - offset);
        std::memcpy(chunks_[at / chunk_size] + offset, bytes, count);
        bytes += count;
        left -= count;
        put_ += count;
    }
    end_ = std::max(end_, put_);
    return n;
}

ChunkBuf::int_type ChunkBuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

ChunkBuf::pos_type ChunkBuf::seekoff(off_type offset, std::ios_base::seekdir origin, std::ios_base::openmode which)
{
    const pos_type fail = pos_type(off_type(-1));
    if ((which & std::ios_base::in) != 0)
        return fail;
    off_type base = 0;
    if (origin == std::ios_base::cur)
        base = static_cast<off_type>(put_);
    else if (origin == std::ios_base::end)
        base = static_cast<off_type>(end_);
    else if (origin != std::ios_base::beg)
        return fail;
    const off_type target = base + offset;
    // Bytes before `first_` have left for the sink, and a place past `end_` would leave a gap;
    // `end_` itself is allowed.
    if (target < static_cast<off_type>(first_) || target > static_cast<off_type>(end_))
        return fail;
    put_ = static_cast<std::size_t>(target);
    return pos_type(target);
}

ChunkBuf::pos_type ChunkBuf::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

OChunkStream::OChunkStream(ByteSink& sink, bool header, std::uint32_t mask) : buffer_(sink)
{
    attach(&buffer_);
    exceptions(mask);
    if (header)
        write_header();
}

bool OChunkStream::finish()
{
    if (!buffer_.finish())
        setstate(bad_bit | fail_bit);
    return good();
}

} // namespace vanto::io
