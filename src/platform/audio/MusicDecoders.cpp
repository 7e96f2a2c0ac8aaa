// The music channels' stream decoders: PCM WAV files and Ogg Vorbis files in
// memory, and the MPEG audio decoder after them.

#include "platform/audio/MusicDecoder.h"
#include "platform/audio/PcmFormat.h"
#include "platform/audio/VorbisReader.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Builds the value byte by byte, so p needs no alignment and the host's byte order does not
// matter: 44 AC 00 00 gives 44100.
std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t Le16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

// Plays straight from the caller's bytes and converts samples as they are read. next_ never passes
// frames_: Read clamps to what is left and Seek refuses anything beyond, which keeps frames_ -
// next_ from wrapping.
class WavMusicDecoder final : public MusicDecoder {
public:
    // A RIFF WAVE file with a PCM "fmt " chunk and a "data" chunk; chunks
    // are padded to even lengths as the format wants, and the data is cut to
    // what the file holds.
    static std::unique_ptr<MusicDecoder> Open(const std::uint8_t* data, std::size_t size)
    {
        // The size test comes first so that both comparisons stay inside the data.
        if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
            return nullptr;
        PcmFormat format;
        bool haveFormat = false;
        std::size_t at = 12;
        // at never exceeds size, so the unsigned difference cannot wrap; fewer than 8 bytes cannot
        // hold another chunk header.
        while (size - at >= 8) {
            const std::uint8_t* chunk = data + at;
            // Held in 64 bits so that adding the padding byte to a length of 0xFFFFFFFF does not
            // wrap to 0.
            std::uint64_t length = Le32(chunk + 4);
            std::size_t body = at + 8;
            std::size_t available = size - body;
            if (std::memcmp(chunk, "fmt ", 4) == 0) {
                // The fields read below reach up to byte 16 of the body, so both the stated length
                // and the bytes present must cover them. Format tag 1 is plain PCM.
                if (length < 16 || available < 16 || Le16(data + body) != 1)
                    return nullptr;
                format.channels = Le16(data + body + 2);
                format.samplesPerSecond = Le32(data + body + 4);
                format.bitsPerSample = Le16(data + body + 14);
                if (!format.IsValid())
                    return nullptr;
                haveFormat = true;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                // The format has to come first, because the frame size is needed to cut the data.
                if (!haveFormat)
                    return nullptr;
                std::size_t bytes = static_cast<std::size_t>(std::min<std::uint64_t>(length, available));
                // Drops a partial last frame: 1001 bytes of 16-bit stereo become 1000, or 250
                // frames.
                bytes -= bytes % format.BlockAlign();
                if (bytes == 0)
                    return nullptr;
                return std::unique_ptr<MusicDecoder>(new WavMusicDecoder(data + body, bytes, format));
            }
            if (length + (length & 1) > available)
                return nullptr;
            // An odd chunk is followed by one padding byte: a body at 20 with length 5 puts the
            // next chunk at 26.
            at = body + static_cast<std::size_t>(length + (length & 1));
        }
        return nullptr;
    }

    int Channels() const override { return format_.channels; }
    std::uint32_t Rate() const override { return format_.samplesPerSecond; }
    std::uint64_t LengthFrames() const override { return frames_; }

    std::size_t Read(std::int16_t* out, std::size_t frames) override
    {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, frames_ - next_));
        std::size_t samples = n * format_.channels;
        const std::uint8_t* from = data_ + next_ * format_.BlockAlign();
        for (std::size_t i = 0; i < samples; ++i) {
            // Unsigned 8-bit samples are centred on 128 and widened to the 16-bit scale: 0 becomes
            // -32768, 128 becomes 0 and 255 becomes 32512.
            if (format_.bitsPerSample == 8)
                out[i] = static_cast<std::int16_t>((int(from[i]) - 128) * 256);
            else
                out[i] = static_cast<std::int16_t>(Le16(from + 2 * i));
        }
        next_ += n;
        return n;
    }

    bool Seek(std::uint64_t frame) override
    {
        // Seeking to frames_ itself is allowed; the next Read then returns 0, which the channel
        // takes as the end.
        if (frame > frames_)
            return false;
        next_ = frame;
        return true;
    }

private:
    WavMusicDecoder(const std::uint8_t* data, std::size_t bytes, const PcmFormat& format)
        : data_(data), format_(format), frames_(bytes / format.BlockAlign())
    {
    }

    const std::uint8_t* data_;
    PcmFormat format_;
    std::uint64_t frames_;
    std::uint64_t next_ = 0;
};

// The reader keeps a pointer to source_, so the source is declared first: it is built before the
// reader and destroyed after the reader has closed. For the same reason Open creates the object on
// the heap, where its address stays fixed, before opening the stream.
class VorbisMusicDecoder final : public MusicDecoder {
public:
    static std::unique_ptr<MusicDecoder> Open(const std::uint8_t* data, std::size_t size)
    {
        std::unique_ptr<VorbisMusicDecoder> decoder(new VorbisMusicDecoder(data, size));
        VorbisReader& reader = decoder->reader_;
        if (!reader.Open(decoder->source_))
            return nullptr;
        // The channel's mixing handles one or two channels only. An unknown total is reported as
        // -1 and would turn into a huge unsigned length.
        if ((reader.Channels() != 1 && reader.Channels() != 2) || reader.TotalFrames() < 0)
            return nullptr;
        return decoder;
    }

    int Channels() const override { return reader_.Channels(); }
    std::uint32_t Rate() const override { return reader_.Rate(); }
    std::uint64_t LengthFrames() const override { return static_cast<std::uint64_t>(reader_.TotalFrames()); }

    std::size_t Read(std::int16_t* out, std::size_t frames) override
    {
        std::size_t frameBytes = std::size_t(reader_.Channels()) * 2;
        std::size_t want = frames * frameBytes;
        std::size_t got = 0;
        auto* bytes = reinterpret_cast<char*>(out);
        // One read may deliver less than was asked for, so reading goes on until the buffer is
        // full. Zero or an error stops it, and whatever was collected before that is still
        // returned.
        while (got < want) {
            long n = reader_.Read(bytes + got, want - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return got / frameBytes;
    }

    bool Seek(std::uint64_t frame) override { return reader_.SeekFrame(static_cast<std::int64_t>(frame)); }

private:
    VorbisMusicDecoder(const std::uint8_t* data, std::size_t size) : source_(data, size) {}

    MemoryVorbisSource source_;
    VorbisReader reader_;
};

} // namespace

// Tries the decoders in turn, each from the start of the data, and the first that accepts it wins.
// A WAVE file refused by the PCM decoder is still offered to the other two. Tracker modules are
// not tried here.
std::unique_ptr<MusicDecoder> OpenMusicDecoder(const std::uint8_t* data, std::size_t size)
{
    if (!data || size == 0)
        return nullptr;
    if (auto wav = WavMusicDecoder::Open(data, size))
        return wav;
    if (auto vorbis = VorbisMusicDecoder::Open(data, size))
        return vorbis;
    return OpenMp3Decoder(data, size);
}

} // namespace platform
