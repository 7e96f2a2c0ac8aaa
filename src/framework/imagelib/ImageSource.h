#pragma once

// Byte sources the image readers decode from: a block of memory, or a file
// opened through the pak layer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Kivo::ImageLib {

class ImageSource {
public:
    virtual ~ImageSource() = default;
    // Copies up to count bytes into buffer; returns how many were copied.
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Moves to an absolute position; false when it lies outside the data.
    virtual bool Seek(int64_t position) = 0;
    virtual int64_t Tell() const = 0;
    // Total size of the data in bytes.
    virtual int64_t Size() const = 0;

    int64_t Remaining() const { return Size() - Tell(); }
};

class MemoryImageSource final : public ImageSource {
public:
    MemoryImageSource(const void* data, size_t size)
        : mData(static_cast<const uint8_t*>(data)), mSize(size) {}

    size_t Read(void* buffer, size_t count) override;
    bool Seek(int64_t position) override;
    int64_t Tell() const override { return static_cast<int64_t>(mPos); }
    int64_t Size() const override { return static_cast<int64_t>(mSize); }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// Opens fileName for reading ("rb") through the pak layer (the loaded
// archives first, then the disk); null when it cannot be opened.  The file is closed when the source is destroyed.
std::unique_ptr<ImageSource> OpenImageFile(const std::string& fileName);

} // namespace Kivo::ImageLib
