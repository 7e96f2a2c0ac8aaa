// Files the image library reads and writes.

#include "framework/imagelib/ImageCodecInternal.h"
#include "framework/imagelib/ImageSource.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Kivo::ImageLib {

namespace {

// Narrow paths are windows-1251 with either separator; the host wants UTF-8.
std::string HostPath(const std::string& path)
{
    std::string host = platform::Cp1251ToUtf8(path);
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

class StdioImageSource final : public ImageSource {
public:
    explicit StdioImageSource(std::FILE* file) : mFile(file)
    {
        if (std::fseek(mFile, 0, SEEK_END) == 0)
            mSize = std::max<int64_t>(0, std::ftell(mFile));
        std::fseek(mFile, 0, SEEK_SET);
    }
    ~StdioImageSource() override { std::fclose(mFile); }
    StdioImageSource(const StdioImageSource&) = delete;
    StdioImageSource& operator=(const StdioImageSource&) = delete;

    size_t Read(void* buffer, size_t count) override { return std::fread(buffer, 1, count, mFile); }
    bool Seek(int64_t position) override
    {
        return position >= 0 && position <= mSize && std::fseek(mFile, long(position), SEEK_SET) == 0;
    }
    int64_t Tell() const override { return std::ftell(mFile); }
    int64_t Size() const override { return mSize; }

private:
    std::FILE* mFile;
    int64_t mSize = 0;
};

} // namespace

std::unique_ptr<ImageSource> OpenImageFile(const std::string& fileName)
{
    std::FILE* file = std::fopen(HostPath(fileName).c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    return std::make_unique<StdioImageSource>(file);
}

namespace detail {

bool VectorSink::Write(const void* data, size_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    mOut.insert(mOut.end(), bytes, bytes + count);
    return true;
}

DiskFileSink::DiskFileSink(const std::string& fileName) : mFile(std::fopen(HostPath(fileName).c_str(), "wb")) {}

DiskFileSink::~DiskFileSink()
{
    Close();
}

bool DiskFileSink::Write(const void* data, size_t count)
{
    return mFile != nullptr && std::fwrite(data, 1, count, mFile) == count;
}

bool DiskFileSink::Flush()
{
    return mFile != nullptr && std::fflush(mFile) == 0;
}

bool DiskFileSink::Close()
{
    if (mFile == nullptr)
        return false;
    const bool ok = std::fclose(mFile) == 0;
    mFile = nullptr;
    return ok;
}

} // namespace detail

} // namespace Kivo::ImageLib
