/*
 * Gives sound readers one byte-stream interface over two backings: a block of memory that the
 * caller must keep alive, and a file opened through the pak layer. A pak file is measured once on
 * opening, and its source reaches the caller only after that succeeded. Reading a whole file takes
 * the same opening path and sizes its buffer from that measurement.
 */
#include "framework/sound/SoundSource.h"

#include "framework/pak/PakInterface.h"

#include <cstdint>

#include <algorithm>
#include <cstring>

namespace Kivo {

std::size_t MemorySoundSource::Read(void* buffer, std::size_t bytes)
{
    // Seeking past the end is allowed, so without this check the unsigned subtraction below would
    // wrap to a huge count.
    if (position_ >= static_cast<std::int64_t>(size_))
        return 0;
    std::size_t n = std::min(bytes, size_ - static_cast<std::size_t>(position_));
    if (n != 0)
        std::memcpy(buffer, data_ + position_, n);
    position_ += static_cast<std::int64_t>(n);
    return n;
}

bool MemorySoundSource::Seek(std::int64_t offset, int origin)
{
    std::int64_t base = origin == 0 ? 0 : origin == 1 ? position_ : static_cast<std::int64_t>(size_);
    // A refused seek leaves the position as it was. With 100 bytes, -10 from the end gives 90 and
    // -101 fails; the last test keeps the sum from overflowing.
    if (origin < 0 || origin > 2 || (offset < 0 && base + offset < 0) ||
        (offset > 0 && base > INT64_MAX - offset))
        return false;
    position_ = base + offset;
    return true;
}

namespace {

// A data file opened through the pak layer: an archive entry first, the disk
// second.
class PakSoundSource final : public SoundSource {
public:
    ~PakSoundSource() override
    {
        if (file_)
            PakFClose(file_);
    }
    bool Open(const std::string& path)
    {
        file_ = PakFOpen(path, "rb");
        if (!file_)
            return false;
        // On a failure from here on, file_ stays set and the destructor closes it.
        if (PakFSeek(file_, 0, 2) != 0)
            return false;
        size_ = PakFTell(file_);
        return size_ >= 0 && PakFSeek(file_, 0, 0) == 0;
    }
    std::size_t Read(void* buffer, std::size_t bytes) override
    {
        return PakFRead(buffer, 1, bytes, file_);
    }
    bool Seek(std::int64_t offset, int origin) override
    {
        // The pak layer seeks by signed 32-bit offsets, as archive entries
        // never pass 2 GB.
        if (offset < INT32_MIN || offset > INT32_MAX)
            return false;
        return PakFSeek(file_, static_cast<std::int32_t>(offset), origin) == 0;
    }
    std::int64_t Tell() override { return PakFTell(file_); }
    std::int64_t Size() override { return size_; }

private:
    PakFileHandle* file_ = nullptr;
    std::int64_t size_ = 0;
};

} // namespace

std::unique_ptr<SoundSource> OpenSoundFile(const std::string& path)
{
    auto source = std::make_unique<PakSoundSource>();
    if (!source->Open(path))
        return nullptr;
    return source;
}

bool ReadSoundFile(const std::string& path, std::vector<std::uint8_t>& out)
{
    out.clear();
    std::unique_ptr<SoundSource> source = OpenSoundFile(path);
    if (!source)
        return false;
    std::int64_t size = source->Size();
    out.resize(static_cast<std::size_t>(size));
    // An empty file counts as read; a short read leaves out empty rather than half filled.
    if (size > 0 && source->Read(out.data(), out.size()) != out.size()) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace Kivo
