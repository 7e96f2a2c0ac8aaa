// Files the image library reads and writes.  Readers open their files through
// the pak layer: a name is looked up in the loaded archives first and on the
// disk otherwise.  Writers create plain disk files through the platform layer.

#include "framework/imagelib/ImageCodecInternal.h"
#include "framework/imagelib/ImageSource.h"
#include "framework/pak/PakInterface.h"
#include "platform/files/File.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Kivo::ImageLib {

namespace {

constexpr int kSeekSet = 0;
constexpr int kSeekEnd = 2;

// Owns the handle from construction to destruction. The size is measured once, up front, and the
// position is tracked here, so Tell and Size never ask the pak layer.
class PakImageSource final : public ImageSource {
public:
    explicit PakImageSource(PakFileHandle* file) : mFile(file)
    {
        // A failed seek to the end leaves the size at 0, and a negative result from PakFTell is
        // clamped to 0; Seek then accepts position 0 alone.
        if (PakFSeek(mFile, 0, kSeekEnd) == 0)
            mSize = std::max<int64_t>(0, PakFTell(mFile));
        PakFSeek(mFile, 0, kSeekSet);
    }
    ~PakImageSource() override { PakFClose(mFile); }
    PakImageSource(const PakImageSource&) = delete;
    PakImageSource& operator=(const PakImageSource&) = delete;

    size_t Read(void* buffer, size_t count) override
    {
        // With an element size of 1 the result counts bytes, so a short read moves the position by
        // just what arrived.
        const size_t n = PakFRead(buffer, 1, count, mFile);
        mPosition += int64_t(n);
        return n;
    }
    bool Seek(int64_t position) override
    {
        // PakFSeek is given a 32-bit offset, so the limit is tested before the narrowing cast. A
        // position equal to the size is allowed, and a refused seek leaves mPosition as it was.
        if (position < 0 || position > mSize || position > std::numeric_limits<int32_t>::max() ||
            PakFSeek(mFile, int32_t(position), kSeekSet) != 0)
            return false;
        mPosition = position;
        return true;
    }
    int64_t Tell() const override { return mPosition; }
    int64_t Size() const override { return mSize; }

private:
    PakFileHandle* mFile;
    int64_t mSize = 0;
    int64_t mPosition = 0;
};

} // namespace

std::unique_ptr<ImageSource> OpenImageFile(const std::string& fileName)
{
    PakFileHandle* file = PakFOpen(fileName, "rb");
    if (file == nullptr)
        return nullptr;
    return std::make_unique<PakImageSource>(file);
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
    // A null mImpl marks a file that is not open; Write and Close test for it.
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
    // Dropping mImpl makes a second Close, such as the destructor's, return at once.
    mImpl.reset();
    return ok;
}

} // namespace detail

} // namespace Kivo::ImageLib
