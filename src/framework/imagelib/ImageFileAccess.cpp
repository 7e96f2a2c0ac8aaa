// Files the image library reads and writes.  Reading goes through one open
// function so that names inside the loaded pak archives can be served first;
// until archives are wired in, it opens the disk file through the platform
// layer (both separators, names matched without regard to case).

#include "framework/imagelib/ImageCodecInternal.h"
#include "framework/imagelib/ImageSource.h"
#include "platform/File.h"

#include <algorithm>
#include <utility>

namespace Kivo::ImageLib {

namespace {

class DiskImageSource final : public ImageSource {
public:
    explicit DiskImageSource(platform::File file) : mFile(std::move(file)), mSize(std::max<int64_t>(0, mFile.Size())) {}

    size_t Read(void* buffer, size_t count) override
    {
        const int64_t n = mFile.Read(buffer, count);
        if (n <= 0)
            return 0;
        mPosition += n;
        return size_t(n);
    }
    bool Seek(int64_t position) override
    {
        if (position < 0 || position > mSize || mFile.Seek(position, platform::SeekOrigin::Begin) != position)
            return false;
        mPosition = position;
        return true;
    }
    int64_t Tell() const override { return mPosition; }
    int64_t Size() const override { return mSize; }

private:
    platform::File mFile;
    int64_t mSize;
    int64_t mPosition = 0;
};

} // namespace

std::unique_ptr<ImageSource> OpenImageFile(const std::string& fileName)
{
    platform::File file;
    if (!file.Open(fileName, platform::OpenMode::ReadExisting))
        return nullptr;
    return std::make_unique<DiskImageSource>(std::move(file));
}

namespace detail {

struct DiskFileSink::Impl {
    platform::File file;
};

bool VectorSink::Write(const void* data, size_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    mOut.insert(mOut.end(), bytes, bytes + count);
    return true;
}

DiskFileSink::DiskFileSink(const std::string& fileName) : mImpl(std::make_unique<Impl>())
{
    if (!mImpl->file.Open(fileName, platform::OpenMode::WriteCreateAlways))
        mImpl.reset();
}

DiskFileSink::~DiskFileSink()
{
    Close();
}

bool DiskFileSink::Write(const void* data, size_t count)
{
    return mImpl && mImpl->file.Write(data, count) == int64_t(count);
}

bool DiskFileSink::Close()
{
    if (!mImpl)
        return false;
    const bool ok = mImpl->file.Close();
    mImpl.reset();
    return ok;
}

} // namespace detail

} // namespace Kivo::ImageLib
