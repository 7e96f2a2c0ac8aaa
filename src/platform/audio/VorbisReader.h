#pragma once
// Ogg Vorbis decoding to 16-bit signed little-endian interleaved PCM, over a
// source of bytes that the caller provides (a file, an archive entry, memory).

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// Where the encoded bytes come from.  Seek takes an origin of 0 (start),
// 1 (current) or 2 (end) and returns false when it cannot move.
class VorbisSource {
public:
    virtual ~VorbisSource() = default;
    virtual std::size_t Read(void* buffer, std::size_t bytes) = 0;
    virtual bool Seek(std::int64_t offset, int origin) = 0;
    virtual std::int64_t Tell() = 0;
};

// A source over bytes in memory (not copied).
class MemoryVorbisSource final : public VorbisSource {
public:
    MemoryVorbisSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t Read(void* buffer, std::size_t bytes) override;
    bool Seek(std::int64_t offset, int origin) override;
    std::int64_t Tell() override { return static_cast<std::int64_t>(position_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

class VorbisReader {
public:
    VorbisReader();
    ~VorbisReader();
    VorbisReader(const VorbisReader&) = delete;
    VorbisReader& operator=(const VorbisReader&) = delete;

    // Reads the headers; the source (not owned) must outlive the reader or
    // the next Close.  False when the bytes are not Ogg Vorbis.
    bool Open(VorbisSource& source);
    void Close();
    bool IsOpen() const;

    // Of the current logical stream.
    int Channels() const;
    std::uint32_t Rate() const;
    // Frames of the whole file; -1 when unknown (an unseekable source) or on
    // error.
    std::int64_t TotalFrames() const;

    // Decodes up to `bytes` bytes (whole frames); the count produced, 0 at
    // the end, negative on a decoding error.
    long Read(void* out, std::size_t bytes);
    bool SeekFrame(std::int64_t frame);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
