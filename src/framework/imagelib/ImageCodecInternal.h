#pragma once

// Pieces shared by the image readers and writers; not part of the public
// interface of the image library.

#include "framework/imagelib/ImageLib.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kivo::ImageLib::detail {

// The codecs hand pixels to the libraries as blue, green, red, alpha bytes,
// which is the 0xAARRGGBB word only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "image codecs assume a little-endian host");

// True when a width x height image may be allocated at all.
inline bool SizeAcceptable(int64_t width, int64_t height)
{
    return width >= 0 && height >= 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

// width x height words, zero-filled (transparent black); null when the
// allocation fails.
uint32_t* AllocatePixels(int width, int height);

// Where the writers put their bytes.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool Write(const void* data, size_t count) = 0;
    virtual bool Flush() { return true; }
};

class VectorSink final : public ByteSink {
public:
    explicit VectorSink(std::vector<uint8_t>& out) : mOut(out) {}
    bool Write(const void* data, size_t count) override;

private:
    std::vector<uint8_t>& mOut;
};

// A plain disk file, created or cut to length 0; closed when destroyed.
class DiskFileSink final : public ByteSink {
public:
    explicit DiskFileSink(const std::string& fileName);
    ~DiskFileSink() override;
    DiskFileSink(const DiskFileSink&) = delete;
    DiskFileSink& operator=(const DiskFileSink&) = delete;

    bool IsOpen() const { return mImpl != nullptr; }
    bool Write(const void* data, size_t count) override;
    // Closes the file; false when it was not open or closing failed.
    bool Close();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

bool EncodePNG(const Image* image, ByteSink& sink);
bool EncodeJPEG(const Image* image, int quality, ByteSink& sink);

} // namespace Kivo::ImageLib::detail
