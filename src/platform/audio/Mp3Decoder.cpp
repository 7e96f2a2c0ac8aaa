// MPEG audio streams through mpg123, read from memory.

#include "platform/audio/MusicDecoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <sys/types.h>

namespace platform {

namespace {

// A view of bytes owned elsewhere, which must outlive it. Both callbacks keep at no greater than
// size, and the subtraction in ReadMemory relies on that.
struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// Gives fewer bytes than asked near the end and 0 at the end, which mpg123 takes as the end of the
// file.
mpg123_ssize_t ReadMemory(void* handle, void* buffer, size_t bytes)
{
    auto* reader = static_cast<MemoryReader*>(handle);
    std::size_t n = std::min(bytes, reader->size - reader->at);
    std::memcpy(buffer, reader->data + reader->at, n);
    reader->at += n;
    return static_cast<mpg123_ssize_t>(n);
}

// Returns the new position, or -1 with the old one kept. The end itself is a valid target: with
// 1000 bytes, SEEK_END and -128 lead to 872, and SEEK_END and 1 are refused.
off_t SeekMemory(void* handle, off_t offset, int whence)
{
    auto* reader = static_cast<MemoryReader*>(handle);
    off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(reader->at) : off_t(reader->size);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return -1;
    off_t to = base + offset;
    if (to < 0 || to > off_t(reader->size))
        return -1;
    reader->at = static_cast<std::size_t>(to);
    return to;
}

// An ID3v2 tag, or the 11 set sync bits of a frame header with a valid
// layer, bit rate and sample rate.
bool LooksLikeMpegAudio(const std::uint8_t* data, std::size_t size)
{
    if (size >= 10 && std::memcmp(data, "ID3", 3) == 0)
        return true;
    if (size < 4 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0)
        return false;
    // Bytes FF FB 90 give version 3, layer 1, bit rate 9 and sample rate 0, which passes. Version
    // 1, layer 0 and sample rate 3 are reserved values; the two extreme bit rate indexes are
    // refused too.
    int version = (data[1] >> 3) & 3;
    int layer = (data[1] >> 1) & 3;
    int bitrate = data[2] >> 4;
    int rate = (data[2] >> 2) & 3;
    return version != 1 && layer != 0 && bitrate != 0 && bitrate != 15 && rate != 3;
}

// Open must succeed before the other methods are used. mpg123 keeps the address of reader_, so the
// object must stay where it is while the handle lives, and copying is deleted.
class Mp3MusicDecoder final : public MusicDecoder {
public:
    Mp3MusicDecoder(const std::uint8_t* data, std::size_t size) : reader_{data, size} {}
    ~Mp3MusicDecoder() override
    {
        if (handle_)
            mpg123_delete(handle_);
    }
    Mp3MusicDecoder(const Mp3MusicDecoder&) = delete;
    Mp3MusicDecoder& operator=(const Mp3MusicDecoder&) = delete;

    // The order matters: output formats are set before the stream is opened, and the length is
    // asked for after the scan. On failure the handle is left to the destructor.
    bool Open()
    {
        int error = MPG123_OK;
        handle_ = mpg123_new(nullptr, &error);
        if (!handle_)
            return false;
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Every rate, one or two channels, always 16-bit samples.
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        std::size_t count = 0;
        mpg123_rates(&rates, &count);
        for (std::size_t i = 0; i < count; ++i)
            mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_replace_reader_handle(handle_, ReadMemory, SeekMemory, nullptr) != MPG123_OK ||
            mpg123_open_handle(handle_, &reader_) != MPG123_OK)
            return false;
        long rate = 0;
        int encoding = 0;
        if (mpg123_getformat(handle_, &rate, &channels_, &encoding) != MPG123_OK || rate <= 0 ||
            (channels_ != 1 && channels_ != 2) || encoding != MPG123_ENC_SIGNED_16)
            return false;
        rate_ = static_cast<std::uint32_t>(rate);
        // Goes through the whole stream, so that the length counts its frames rather than being
        // estimated from the start.
        mpg123_scan(handle_);
        off_t length = mpg123_length(handle_);
        if (length <= 0)
            return false;
        lengthFrames_ = static_cast<std::uint64_t>(length);
        // Success leaves the decoder at its first sample; a stream that cannot seek there is
        // refused.
        return mpg123_seek(handle_, 0, SEEK_SET) == 0;
    }

    int Channels() const override { return channels_; }
    std::uint32_t Rate() const override { return rate_; }
    std::uint64_t LengthFrames() const override { return lengthFrames_; }

    std::size_t Read(std::int16_t* out, std::size_t frames) override
    {
        // 1024 stereo frames make 4096 bytes. channels_ is 0 until Open has run, and the division
        // at the end would then be by zero.
        std::size_t frameBytes = std::size_t(channels_) * 2;
        std::size_t want = frames * frameBytes;
        std::size_t got = 0;
        auto* bytes = reinterpret_cast<unsigned char*>(out);
        while (got < want) {
            std::size_t done = 0;
            int result = mpg123_read(handle_, bytes + got, want - got, &done);
            // Counted before the result is looked at, because a call that reports the end or a new
            // format may still have delivered bytes.
            got += done;
            if (result == MPG123_NEW_FORMAT)
                continue; // the format is fixed above: only 16 bits, the same rate
            if (result != MPG123_OK || done == 0)
                break;
        }
        // Fewer frames than asked, down to 0, mean the stream ended or failed; the two are not
        // told apart.
        return got / frameBytes;
    }

    bool Seek(std::uint64_t frame) override
    {
        if (frame > lengthFrames_)
            return false;
        return mpg123_seek(handle_, static_cast<off_t>(frame), SEEK_SET) >= 0;
    }

private:
    MemoryReader reader_;
    mpg123_handle* handle_ = nullptr;
    int channels_ = 0;
    std::uint32_t rate_ = 0;
    std::uint64_t lengthFrames_ = 0;
};

} // namespace

std::unique_ptr<MusicDecoder> OpenMp3Decoder(const std::uint8_t* data, std::size_t size)
{
    if (!data || !LooksLikeMpegAudio(data, size))
        return nullptr;
    // The decoder reads the caller's bytes in place, so they must stay valid as long as it does.
    // If Open fails, its destructor frees the handle.
    auto decoder = std::make_unique<Mp3MusicDecoder>(data, size);
    if (!decoder->Open())
        return nullptr;
    return decoder;
}

} // namespace platform
