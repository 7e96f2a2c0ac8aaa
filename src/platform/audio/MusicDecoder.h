#pragma once
// Decoders of music files held in memory, for the music channels.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class MusicDecoder {
public:
    virtual ~MusicDecoder() = default;
    virtual int Channels() const = 0;
    virtual std::uint32_t Rate() const = 0;
    virtual std::uint64_t LengthFrames() const = 0;
    // Up to `frames` frames of interleaved 16-bit samples; 0 at the end.
    virtual std::size_t Read(std::int16_t* out, std::size_t frames) = 0;
    virtual bool Seek(std::uint64_t frame) = 0;
};

// The decoder that accepts the file (RIFF WAVE with PCM data, Ogg Vorbis),
// or null.  The bytes must outlive the decoder.
std::unique_ptr<MusicDecoder> OpenMusicDecoder(const std::uint8_t* data, std::size_t size);

} // namespace platform
