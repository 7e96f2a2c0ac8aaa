#pragma once

// An object stream that hands its bytes on, a chunk at a time, to a sink: a
// file, or whatever else takes them in order.  The bytes never stand in one
// piece: a large stream needs no memory of its own size, and a file takes
// one write a chunk.  The bytes are those an OMemoryStream would hold.

#include "vanto/io/OutputStream.h"
#include "vanto/io/StreamBufEx.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vanto {
class AbstractFile;
}

namespace vanto::io {

// Takes a stream's bytes in order.
class ByteSink {
public:
    ByteSink() = default;
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;
    virtual ~ByteSink() = default;
    // The next `n` bytes; false when not all of them could be taken.
    virtual bool put(const char* bytes, std::size_t n) = 0;
};

// Writes the bytes to an open file (not owned), from where it stands.
class FileSink : public ByteSink {
public:
    explicit FileSink(AbstractFile& file) : file_(file) {}
    bool put(const char* bytes, std::size_t n) override;

private:
    AbstractFile& file_;
};

// A put-only stream buffer whose bytes go to a sink in chunks of
// `chunk_size`.  The put position can be moved back as far as the first
// byte not yet handed on, and a chunk is handed on only once it is full and
// no byte of it is kept (see StreamBufEx::keep_from), when the next chunk is
// needed; the chunks' memory is used again.  finish() hands on the rest.
// After a sink's failure every write and finish() fail.  Bytes not handed
// on when the buffer goes are dropped.
class ChunkBuf : public StreamBufEx {
public:
    static constexpr std::size_t chunk_size = std::size_t{64} << 10;

    explicit ChunkBuf(ByteSink& sink) : sink_(sink) {}
    ChunkBuf(const ChunkBuf&) = delete;
    ChunkBuf& operator=(const ChunkBuf&) = delete;
    ~ChunkBuf() override;

    // Hands every byte not handed on yet to the sink; false when the sink
    // failed, now or before.
    bool finish();
    bool failed() const { return failed_; }
    // Bytes the sink has taken.
    std::size_t handed_on() const { return first_; }

    void keep_from(std::int64_t position) override { kept_from_ = position; }

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize n) override;
    int_type overflow(int_type c) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir origin, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    // Hands on the leading chunks that lie wholly before the put position
    // and before any byte kept; false when the sink failed.
    bool hand_on_settled();
    // Hands on the first `count` chunks (`last` bytes of the final one).
    bool hand_on(std::size_t count, std::size_t last);
    // A chunk onto the end, from the spare ones or the block pool.
    void add_chunk();

    ByteSink& sink_;
    // chunks_[i] holds the bytes from first_ + i * chunk_size on.
    std::vector<char*> chunks_;
    std::vector<char*> spare_;
    std::size_t first_ = 0;  // bytes handed on
    std::size_t end_ = 0;    // bytes written
    std::size_t put_ = 0;
    std::int64_t kept_from_ = -1;
    bool failed_ = false;
};

// Writes into a sink; the header is written at construction unless asked
// not to.  finish() ends the stream's bytes.
class OChunkStream : public OStream {
public:
    explicit OChunkStream(ByteSink& sink, bool header = true, std::uint32_t mask = default_exceptions);
    // Hands the bytes still held to the sink; when the sink failed, now or
    // before, sets bad_bit and fail_bit (throwing under the mask).  Whether
    // the stream is good.
    bool finish();

private:
    ChunkBuf buffer_;
};

} // namespace vanto::io
