#pragma once
// The readers of sound files: RIFF WAVE (plain and cached, with the "dep "
// and "xor " chunks), Ogg Vorbis, MP3 and Sun audio, each turning one file into
// PCM; and the writer of cached WAV files.
//
// A reader checks the header, asks its target for memory of the decoded
// format and length, decodes straight into it and lets the target commit.

#include "framework/sound/SoundSource.h"
#include "platform/audio/PcmFormat.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Kivo {

class PcmTarget {
public:
    virtual ~PcmTarget() = default;
    // Memory for `bytes` bytes of PCM in `format` (bytes is a whole number
    // of frames, never 0); null refuses the sound.
    virtual std::uint8_t* Allocate(const platform::PcmFormat& format, std::uint32_t bytes) = 0;
    // The memory is filled; false refuses the sound.
    virtual bool Commit() = 0;
};

// The last-write time (a file time) of a source named in a cached file's
// "dep " chunk; 0 when it cannot be opened on disk.
using SourceTimeFunction = std::function<std::uint64_t(const std::string& name)>;

// The byte that cached files are scrambled with.
constexpr std::uint8_t kCacheScrambleByte = 0x5A;

// RIFF WAVE with PCM of 1 or 2 channels, 8 or 16 bits, a non-zero rate
// (16-bit mono at 22050 Hz when the "fmt " chunk is missing) and a "data"
// chunk that the file holds whole.  A "dep " chunk whose time differs from
// `sourceTime` of its name refuses the file; a "xor " chunk's byte is undone.
bool ReadWavSound(SoundSource& source, PcmTarget& target, const SourceTimeFunction& sourceTime);

// Ogg Vorbis of 1 or 2 channels, decoded to 16 bits.
bool ReadOggSound(SoundSource& source, PcmTarget& target);

// MPEG audio (an MP3 file) of 1 or 2 channels, decoded to 16 bits at its own
// rate.
bool ReadMp3Sound(SoundSource& source, PcmTarget& target);

// Sun audio: encoding 1 (mu-law, decoded to 16 bits) or 2 (signed 8-bit
// linear, turned into the unsigned samples of 8-bit PCM), 1 or 2 channels.
// A data size that is unknown (0xFFFFFFFF) or runs past the file is cut to
// the file.
bool ReadAuSound(SoundSource& source, PcmTarget& target);

// One mu-law byte as a 16-bit sample.
std::int16_t MuLawToPcm16(std::uint8_t u);

// Writes a cached WAV file at `path` (created or replaced, on disk) holding
// `bytes` of PCM in `format`, with "dep " naming `sourceName` and its
// `sourceTime`, scrambled with kCacheScrambleByte.
bool WriteCachedWav(const std::string& path, const platform::PcmFormat& format, const std::uint8_t* data,
                    std::uint32_t bytes, const std::string& sourceName, std::uint64_t sourceTime);

// Writes a plain RIFF WAVE file at `path` (created or replaced, on disk):
// the "fmt " chunk of `format` and a "data" chunk of `bytes` of PCM.
bool WritePlainWav(const std::string& path, const platform::PcmFormat& format, const std::uint8_t* data,
                   std::uint32_t bytes);

} // namespace Kivo
