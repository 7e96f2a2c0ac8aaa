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
    // Tracker modules: moves to a row of an entry of the order list and
    // gives the frame that lies at; false for other decoders and for an
    // order or row the module does not have.
    virtual bool SeekOrder(int /*order*/, int /*row*/, std::uint64_t& /*frame*/) { return false; }
    // True for tracker modules, whose level the channel's amplification sets.
    virtual bool IsModule() const { return false; }
};

// The stream decoder that accepts the file (RIFF WAVE with PCM data, Ogg
// Vorbis, MPEG audio layer 3), or null.  The bytes must outlive the decoder.
std::unique_ptr<MusicDecoder> OpenMusicDecoder(const std::uint8_t* data, std::size_t size);

// MPEG audio (layer 3, also 1 and 2): data that starts with an ID3v2 tag or
// with a frame header, decoded to 16 bits at its own rate.  Null for other
// data or a stream without one whole frame.
std::unique_ptr<MusicDecoder> OpenMp3Decoder(const std::uint8_t* data, std::size_t size);

// Tracker music (four-channel modules, XM, IT, S3M and the other formats
// the module library reads), rendered as 44100 Hz stereo.  The module plays
// once through; the channel's loop starts it over from its first order.
// The bytes are copied: the caller may free them at once.
std::unique_ptr<MusicDecoder> OpenModuleDecoder(const std::uint8_t* data, std::size_t size);

} // namespace platform
