#include "framework/sound/SoundSource.h"

#include "platform/File.h"

#include <algorithm>
#include <cstring>

namespace Kivo {

std::size_t MemorySoundSource::Read(void* buffer, std::size_t bytes)
{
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
    if (origin < 0 || origin > 2 || (offset < 0 && base + offset < 0) ||
        (offset > 0 && base > INT64_MAX - offset))
        return false;
    position_ = base + offset;
    return true;
}

namespace {

class FileSoundSource final : public SoundSource {
public:
    bool Open(const std::string& path)
    {
        if (!file_.Open(path, platform::OpenMode::ReadExisting))
            return false;
        size_ = file_.Size();
        return size_ >= 0;
    }
    std::size_t Read(void* buffer, std::size_t bytes) override
    {
        std::int64_t n = file_.Read(buffer, bytes);
        return n < 0 ? 0 : static_cast<std::size_t>(n);
    }
    bool Seek(std::int64_t offset, int origin) override
    {
        return file_.Seek(offset, static_cast<platform::SeekOrigin>(origin)) >= 0;
    }
    std::int64_t Tell() override { return file_.Tell(); }
    std::int64_t Size() override { return size_; }

private:
    platform::File file_;
    std::int64_t size_ = 0;
};

} // namespace

std::unique_ptr<SoundSource> OpenSoundFile(const std::string& path)
{
    auto source = std::make_unique<FileSoundSource>();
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
    if (size > 0 && source->Read(out.data(), out.size()) != out.size()) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace Kivo
