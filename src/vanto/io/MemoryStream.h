#pragma once

// Object streams over bytes in memory.

#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/io/StreamBufEx.h"

#include <string>
#include <string_view>
#include <utility>

namespace vanto::io {

// A growable byte buffer with separate read and write positions; writing
// past the end appends, writing before it overwrites.
class MemoryBuf : public StreamBufEx {
public:
    MemoryBuf() = default;
    explicit MemoryBuf(std::string bytes) : data_(std::move(bytes)) {}

    const std::string& data() const { return data_; }
    std::string take() { return std::exchange(data_, {}); }

    std::int64_t bytes_left() override { return static_cast<std::int64_t>(data_.size() - get_); }

protected:
    std::streamsize xsgetn(char* bytes, std::streamsize n) override;
    std::streamsize xsputn(const char* bytes, std::streamsize n) override;
    int_type underflow() override;
    int_type uflow() override;
    int_type overflow(int_type c) override;
    std::streamsize showmanyc() override { return static_cast<std::streamsize>(data_.size() - get_); }
    pos_type seekoff(off_type offset, std::ios_base::seekdir origin, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    std::string data_;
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
