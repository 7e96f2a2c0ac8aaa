#pragma once

// Object streams over bytes in memory.

#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/io/StreamBufEx.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vanto::io {

// A growable byte buffer with separate read and write positions; writing
// past the end appends, writing before it overwrites.  Bytes written past
// the end go into chunks of the stream tables' block pool, which stay where
// they are as the buffer grows (no copy of all the bytes each time it
// doubles, no fresh pages for each copy); they join the string in one copy,
// of the exact size, when the bytes are asked for or read.
class MemoryBuf : public StreamBufEx {
public:
    MemoryBuf() = default;
    explicit MemoryBuf(std::string bytes) : data_(std::move(bytes)) {}
    MemoryBuf(const MemoryBuf&) = delete;
    MemoryBuf& operator=(const MemoryBuf&) = delete;
    ~MemoryBuf() override;

    const std::string& data() const
    {
        settle();
        return data_;
    }
    // The bytes, leaving the buffer empty: reading and writing go on from
    // its start.
    std::string take()
    {
        settle();
        get_ = put_ = 0;
        return std::exchange(data_, {});
    }

    std::int64_t bytes_left() override { return static_cast<std::int64_t>(size() - get_); }

    static constexpr std::size_t chunk_size = std::size_t{64} << 10;

protected:
    std::streamsize xsgetn(char* bytes, std::streamsize n) override;
    std::streamsize xsputn(const char* bytes, std::streamsize n) override;
    int_type underflow() override;
    int_type uflow() override;
    int_type overflow(int_type c) override;
    std::streamsize showmanyc() override { return static_cast<std::streamsize>(size() - get_); }
    pos_type seekoff(off_type offset, std::ios_base::seekdir origin, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    std::size_t size() const { return data_.size() + tail_; }
    // Moves the chunks' bytes to the end of the string.
    void settle() const
    {
        if (tail_ != 0 || !chunks_.empty())
            join_chunks();
    }
    void join_chunks() const;
    // Writes at `at` in the chunks (at most their bytes plus the new ones).
    void put_in_chunks(std::size_t at, const char* bytes, std::size_t n);

    mutable std::string data_;
    // The bytes after the string's: chunk_size each, `tail_` in all.
    mutable std::vector<char*> chunks_;
    mutable std::size_t tail_ = 0;
    std::size_t get_ = 0;
    std::size_t put_ = 0;
};

// Writes into memory; the header is written at construction unless asked not to.
class OMemoryStream : public OStream {
public:
    explicit OMemoryStream(bool header = true, std::uint32_t mask = default_exceptions);
    const std::string& data() const { return buffer_.data(); }
    std::string take() { return buffer_.take(); }

private:
    MemoryBuf buffer_;
};

// Reads bytes from memory; the header is read at construction unless asked not to.
class IMemoryStream : public IStream {
public:
    explicit IMemoryStream(std::string bytes, bool header = true, std::uint32_t mask = default_exceptions);

private:
    MemoryBuf buffer_;
};

} // namespace vanto::io
