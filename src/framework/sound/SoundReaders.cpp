/*
 * Turns WAV, MP3, Ogg Vorbis and AU data into PCM and writes PCM back out as WAV cache files. Each
 * reader checks the header, works out the final size, asks the target for one block with Allocate,
 * fills it and calls Commit last, so a false return before that leaves the target uncommitted. The
 * two writers build their header in memory with the same helpers and write through a temporary
 * file that replaces the old one only when complete. WriteCachedWav and ReadWavSound must agree on
 * the extra "dep " and "xor " chunks.
 */
#include "framework/sound/SoundReaders.h"

#include "platform/audio/MusicDecoder.h"
#include "platform/audio/VorbisReader.h"
#include "platform/files/File.h"
#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace Kivo {

namespace {

// A short read counts as failure, so callers need not handle partly filled values.
bool ReadExact(SoundSource& source, void* buffer, std::size_t bytes)
{
    return source.Read(buffer, bytes) == bytes;
}

bool ReadU16(SoundSource& source, std::uint16_t& value)
{
    std::uint8_t b[2];
    if (!ReadExact(source, b, 2))
        return false;
    // Building the value from single bytes keeps it independent of the machine's byte order: 0x22,
    // 0x56 gives 0x5622, or 22050.
    value = std::uint16_t(b[0] | b[1] << 8);
    return true;
}

bool ReadU32(SoundSource& source, std::uint32_t& value)
{
    std::uint8_t b[4];
    if (!ReadExact(source, b, 4))
        return false;
    value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    return true;
}

bool ReadBe32(SoundSource& source, std::uint32_t& value)
{
    std::uint8_t b[4];
    if (!ReadExact(source, b, 4))
        return false;
    value = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | std::uint32_t(b[3]);
    return true;
}

// The bytes left between the position and the end of the source.
std::uint64_t Remaining(SoundSource& source)
{
    std::int64_t size = source.Size();
    std::int64_t at = source.Tell();
    // An unusable size or position gives 0, so callers comparing against it see no data left.
    return size > at && at >= 0 ? static_cast<std::uint64_t>(size - at) : 0;
}

class VorbisSourceAdapter final : public platform::VorbisSource {
public:
    explicit VorbisSourceAdapter(SoundSource& source) : source_(source) {}
    std::size_t Read(void* buffer, std::size_t bytes) override { return source_.Read(buffer, bytes); }
    bool Seek(std::int64_t offset, int origin) override { return source_.Seek(offset, origin); }
    std::int64_t Tell() override { return source_.Tell(); }

private:
    SoundSource& source_;
};

} // namespace

bool ReadWavSound(SoundSource& source, PcmTarget& target, const SourceTimeFunction& sourceTime)
{
    char id[4];
    std::uint32_t riffSize = 0;
    if (!ReadExact(source, id, 4) || std::memcmp(id, "RIFF", 4) != 0 || !ReadU32(source, riffSize) ||
        !ReadExact(source, id, 4) || std::memcmp(id, "WAVE", 4) != 0)
        return false;
    // This format applies when a "data" chunk comes before any "fmt " chunk.
    platform::PcmFormat format{1, 16, 22050};
    std::uint8_t scramble = 0;
    while (!source.AtEnd()) {
        std::uint32_t size = 0;
        if (!ReadExact(source, id, 4) || !ReadU32(source, size))
            return false;
        std::int64_t body = source.Tell();
        if (std::memcmp(id, "fmt ", 4) == 0) {
            std::uint16_t tag = 0, channels = 0, align = 0, bits = 0;
            std::uint32_t rate = 0, average = 0;
            if (!ReadU16(source, tag) || !ReadU16(source, channels) || !ReadU32(source, rate) ||
                !ReadU32(source, average) || !ReadU16(source, align) || !ReadU16(source, bits))
                return false;
            format = platform::PcmFormat{channels, bits, rate};
            if (tag != 1 || !format.IsValid())
                return false;
        } else if (std::memcmp(id, "dep ", 4) == 0) {
            std::uint16_t length = 0;
            if (!ReadU16(source, length))
                return false;
            std::string name(std::min<std::uint16_t>(length, 255), '\0');
            std::uint32_t low = 0, high = 0;
            if (!ReadExact(source, name.data(), name.size()) || !ReadU32(source, low) || !ReadU32(source, high))
                return false;
            // Both halves of the stored time must match the source's present time. Without a time
            // function the present time counts as 0, so only a stored 0 passes.
            std::uint64_t now = sourceTime ? sourceTime(name) : 0;
            if (std::uint32_t(now) != low || std::uint32_t(now >> 32) != high)
                return false; // the source changed since the file was written
        } else if (std::memcmp(id, "xor ", 4) == 0) {
            // The byte is only remembered here and applied when "data" is read, so this chunk has
            // to come before "data".
            if (!ReadExact(source, &scramble, 1))
                return false;
        } else if (std::memcmp(id, "data", 4) == 0) {
            // The stated size must lie inside the file; it is used in whole frames.
            if (size > Remaining(source))
                return false;
            // For example, 1003 bytes at 4 bytes a frame are cut to 1000.
            std::uint32_t bytes = size - size % format.BlockAlign();
            if (bytes == 0)
                return false;
            std::uint8_t* pcm = target.Allocate(format, bytes);
            if (!pcm || !ReadExact(source, pcm, bytes))
                return false;
            if (scramble != 0)
                for (std::uint32_t i = 0; i < bytes; ++i)
                    pcm[i] ^= scramble;
            // The first "data" chunk ends the reading; chunks after it are not looked at.
            return target.Commit();
        }
        // Seeking from the chunk's start skips whatever was left unread, such as the tail of a
        // longer "fmt ". No pad byte is expected after an odd size, which matches the one-byte
        // "xor " chunk of WriteCachedWav.
        if (!source.Seek(body + size, 0))
            return false;
    }
    return false;
}

bool ReadMp3Sound(SoundSource& source, PcmTarget& target)
{
    // The decoder works on memory, so the rest of the source is read whole; an empty or oversized
    // one is refused before the vector is sized.
    std::int64_t size = source.Size() - source.Tell();
    if (size <= 0 || std::uint64_t(size) > std::numeric_limits<std::size_t>::max() / 2)
        return false;
    std::vector<std::uint8_t> file(static_cast<std::size_t>(size));
    if (!ReadExact(source, file.data(), file.size()))
        return false;
    std::unique_ptr<platform::MusicDecoder> decoder = platform::OpenMp3Decoder(file.data(), file.size());
    if (!decoder)
        return false;
    platform::PcmFormat format;
    format.channels = static_cast<std::uint16_t>(decoder->Channels());
    format.samplesPerSecond = decoder->Rate();
    format.bitsPerSample = 16;
    const std::uint64_t frames = decoder->LengthFrames();
    // The product is taken in 64 bits so that the check below sees the true size before it is
    // narrowed for Allocate.
    const std::uint64_t bytes = frames * format.BlockAlign();
    if (!format.IsValid() || frames == 0 || bytes > std::numeric_limits<std::uint32_t>::max())
        return false;
    std::uint8_t* out = target.Allocate(format, static_cast<std::uint32_t>(bytes));
    if (!out)
        return false;
    // Frames the stream turns out not to hold stay silent.
    std::uint64_t done = 0;
    std::vector<std::int16_t> block(4096 * std::size_t(format.channels));
    while (done < frames) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(4096, frames - done));
        std::size_t got = decoder->Read(block.data(), want);
        // The stream may end before its stated length; the sound is still committed, unlike in
        // ReadOggSound, which refuses a short one.
        if (got == 0)
            break;
        std::memcpy(out + done * format.BlockAlign(), block.data(), got * format.BlockAlign());
        done += got;
    }
    return target.Commit();
}

bool ReadOggSound(SoundSource& source, PcmTarget& target)
{
    // The adapter is declared before the reader so that it outlives the reader using it.
    VorbisSourceAdapter adapter(source);
    platform::VorbisReader reader;
    if (!reader.Open(adapter))
        return false;
    int channels = reader.Channels();
    std::int64_t frames = reader.TotalFrames();
    // A length of -1 (an error) or one that does not fit 32 bits is refused.
    if ((channels != 1 && channels != 2) || frames <= 0 ||
        frames > std::int64_t(std::numeric_limits<std::uint32_t>::max() / (2u * unsigned(channels))))
        return false;
    platform::PcmFormat format{static_cast<std::uint16_t>(channels), 16, reader.Rate()};
    if (!format.IsValid())
        return false;
    // The length check above keeps this 32-bit product from wrapping: stereo allows at most
    // 1073741823 frames of 4 bytes.
    std::uint32_t bytes = static_cast<std::uint32_t>(frames) * format.BlockAlign();
    std::uint8_t* pcm = target.Allocate(format, bytes);
    if (!pcm)
        return false;
    std::uint32_t filled = 0;
    while (filled < bytes) {
        // One call may return less than was asked for, so reading goes on until the block is full;
        // 0 or a negative result ends it early and the sound is refused.
        long n = reader.Read(pcm + filled, bytes - filled);
        if (n <= 0)
            break;
        filled += static_cast<std::uint32_t>(n);
    }
    return filled == bytes && target.Commit();
}

std::int16_t MuLawToPcm16(std::uint8_t u)
{
    // Codes from 0x80 up are positive and the lower half mirrors them as negative. Setting the top
    // bit lets one table of ranges serve both; the step doubles from range to range, and each
    // range starts one step of the previous range beyond its end.
    int sign = u >= 0x80 ? 1 : -1;
    int h = u | 0x80;
    int m;
    if (h >= 0xF0)
        m = (0xFF - h) * 2;
    else if (h >= 0xE0)
        m = (0xEF - h) * 4 + 0x20;
    else if (h >= 0xD0)
        m = (0xDF - h) * 8 + 0x60;
    else if (h >= 0xC0)
        m = (0xCF - h) * 16 + 0xE0;
    else if (h >= 0xB0)
        m = (0xBF - h) * 32 + 0x1E0;
    else if (h >= 0xA0)
        m = (0xAF - h) * 64 + 0x3E0;
    else if (h >= 0x90)
        m = (0x9F - h) * 128 + 0x7E0;
    else
        m = (0x8F - h) * 256 + 0xFE0;
    // Code 0xE5 gives m = 10 * 4 + 32 = 72 and so 288. The extremes, 0x80 and 0x00, give 31616 and
    // -31616, which fit 16 bits.
    return static_cast<std::int16_t>(sign * m * 4);
}

bool ReadAuSound(SoundSource& source, PcmTarget& target)
{
    char id[4];
    std::uint32_t offset = 0, size = 0, encoding = 0, rate = 0, channels = 0;
    if (!ReadExact(source, id, 4) || std::memcmp(id, ".snd", 4) != 0 || !ReadBe32(source, offset) ||
        !ReadBe32(source, size) || !ReadBe32(source, encoding) || !ReadBe32(source, rate) ||
        !ReadBe32(source, channels) || !source.Seek(offset, 0))
        return false;
    if (encoding != 1 && encoding != 2)
        return false;
    // Encoding 1 is mu-law, whose bytes expand to 16 bits; encoding 2 is already linear and stays
    // at 8.
    std::uint16_t bits = encoding == 1 ? 16 : 8;
    if (channels != 1 && channels != 2)
        return false;
    platform::PcmFormat format{static_cast<std::uint16_t>(channels), bits, rate};
    if (!format.IsValid())
        return false;
    // An unknown size (0xFFFFFFFF) or one past the end means "to the end of
    // the file"; whole frames only.
    std::uint64_t available = Remaining(source);
    std::uint64_t encoded = std::min<std::uint64_t>(size, available);
    // An encoded sample is one byte in both encodings, so a frame is as many bytes as there are
    // channels.
    encoded -= encoded % channels;
    // 1000 mu-law bytes become 2000 bytes of PCM, while 1000 linear ones stay 1000.
    std::uint64_t bytes = encoded * bits / 8;
    if (bytes == 0 || bytes > std::numeric_limits<std::uint32_t>::max())
        return false;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(encoded));
    if (!ReadExact(source, raw.data(), raw.size()))
        return false;
    std::uint8_t* pcm = target.Allocate(format, static_cast<std::uint32_t>(bytes));
    if (!pcm)
        return false;
    // Flipping the top bit moves silence from 0x00 to 0x80 and the lowest value from 0x80 to 0x00.
    if (encoding == 2) {
        // Signed samples become the unsigned ones of 8-bit PCM.
        for (std::size_t i = 0; i < raw.size(); ++i)
            pcm[i] = std::uint8_t(raw[i] ^ 0x80);
    } else {
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // The low byte goes first, as WAV data has it: -31616 is 0x8480 and is stored as 0x80,
            // 0x84.
            auto sample = static_cast<std::uint16_t>(MuLawToPcm16(raw[i]));
            pcm[2 * i] = std::uint8_t(sample);
            pcm[2 * i + 1] = std::uint8_t(sample >> 8);
        }
    }
    return target.Commit();
}

namespace {

void Put16(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    // Low half first, so 88200 (0x00015888) is written as 88 58 01 00.
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

void PutId(std::vector<std::uint8_t>& b, const char* id)
{
    b.insert(b.end(), id, id + 4);
}

// "RIFF", its size, "WAVE" and the PCM "fmt " chunk.
void PutWavStart(std::vector<std::uint8_t>& b, std::uint32_t riffSize, const platform::PcmFormat& format)
{
    PutId(b, "RIFF");
    Put32(b, riffSize);
    PutId(b, "WAVE");
    PutId(b, "fmt ");
    Put32(b, 16);
    // Format tag 1 is plain PCM, the only tag ReadWavSound accepts.
    Put16(b, 1);
    Put16(b, format.channels);
    Put32(b, format.samplesPerSecond);
    Put32(b, format.BytesPerSecond());
    Put16(b, format.BlockAlign());
    Put16(b, format.bitsPerSample);
}

// A cached copy is written whole under path + ".tmp", always a new file
// (whatever stood under that name, a symbolic link too, is removed first and
// never followed), and then renamed over path.
bool OpenNewTemporary(platform::File& file, const std::string& path)
{
    const std::string temporary = path + ".tmp";
    return platform::MakeRoomForNewFile(temporary) && file.Open(temporary, platform::OpenMode::WriteCreateNew);
}

bool PutTemporaryInPlace(platform::File& file, const std::string& path, bool written)
{
    const std::string temporary = path + ".tmp";
    // Close comes first in the expression so that the file is closed even after a failed write,
    // and a failing close also counts as failure.
    written = file.Close() && written;
    if (written && platform::ReplaceFile(temporary, path))
        return true;
    // On failure only the temporary goes; a file already standing under path is left as it was.
    platform::DeleteFile(temporary);
    return false;
}

} // namespace

bool WriteCachedWav(const std::string& path, const platform::PcmFormat& format, const std::uint8_t* data,
                    std::uint32_t bytes, const std::string& sourceName, std::uint64_t sourceTime)
{
    // The name's length is stored in 16 bits, so a longer name cannot be recorded.
    if (path.empty() || sourceName.size() > 0xFFFF)
        return false;
    std::uint32_t n = static_cast<std::uint32_t>(sourceName.size());
    std::vector<std::uint8_t> header;
    // The RIFF size leaves out its own first 8 bytes: 28 for the rest of the start, 18 + n for
    // "dep ", 9 for "xor " and 8 for the "data" header make 63 + n.
    PutWavStart(header, 63 + n + bytes, format);
    PutId(header, "dep ");
    // The chunk holds 2 bytes of length, the n bytes of the name and 8 bytes of time.
    Put32(header, n + 10);
    Put16(header, n);
    header.insert(header.end(), sourceName.begin(), sourceName.end());
    Put32(header, std::uint32_t(sourceTime));
    Put32(header, std::uint32_t(sourceTime >> 32));
    PutId(header, "xor ");
    Put32(header, 1);
    // ReadWavSound takes the byte from this chunk and applies the same XOR again, which restores
    // the samples.
    header.push_back(kCacheScrambleByte);
    PutId(header, "data");
    Put32(header, bytes);

    platform::File file;
    if (!OpenNewTemporary(file, path))
        return false;
    bool ok = file.Write(header.data(), header.size()) == static_cast<std::int64_t>(header.size());
    // Scrambled a piece at a time, so the sound's own data is never changed.
    std::uint8_t piece[4096];
    for (std::uint32_t at = 0; ok && at < bytes;) {
        std::uint32_t n = std::min<std::uint32_t>(bytes - at, sizeof piece);
        for (std::uint32_t i = 0; i < n; ++i)
            piece[i] = data[at + i] ^ kCacheScrambleByte;
        ok = file.Write(piece, n) == n;
        at += n;
    }
    return PutTemporaryInPlace(file, path, ok);
}

bool WritePlainWav(const std::string& path, const platform::PcmFormat& format, const std::uint8_t* data,
                   std::uint32_t bytes)
{
    if (path.empty())
        return false;
    std::vector<std::uint8_t> header;
    // Here 28 bytes of start and the 8-byte "data" header give 36. No source time or scramble byte
    // is stored, so the caller has to judge freshness itself.
    PutWavStart(header, bytes + 36, format);
    PutId(header, "data");
    Put32(header, bytes);
    platform::File file;
    if (!OpenNewTemporary(file, path))
        return false;
    // The samples are written only if the whole header went out; either shortfall makes the
    // temporary be deleted.
    bool ok = file.Write(header.data(), header.size()) == static_cast<std::int64_t>(header.size()) &&
              file.Write(data, bytes) == bytes;
    return PutTemporaryInPlace(file, path, ok);
}

} // namespace Kivo
