/*
 * Turns an image name into 32-bit pixels by choosing a format reader, and joins a colour image
 * with a separate alpha image. GetImage walks the reader table; the TGA, JPEG, GIF and PNG entries
 * go through ReadFile, which opens the source, hands it to the decoder and closes it on return.
 * For the alpha image GetImage calls itself with the alpha lookup off, so the recursion is one
 * level deep. Images travel as raw owning pointers, so each path must return or delete what it
 * holds.
 */
#include "framework/imagelib/ImageLib.h"

#include "framework/imagelib/ImageCodecInternal.h"
#include "framework/imagelib/ImageSource.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace Kivo::ImageLib {

std::atomic<uint32_t> AlphaOnlyColor{0xFFFFFF};

Image::Image(int width, int height, uint32_t* bits) : mWidth(width), mHeight(height), mBits(bits) {}

Image::~Image()
{
    delete[] mBits;
}

namespace detail {

// Null means either a refused size or a failed allocation. The block must be released with
// delete[], as Image does.
uint32_t* AllocatePixels(int width, int height)
{
    if (!SizeAcceptable(width, height))
        return nullptr;
    // Zeroed in one pass: a per-pixel value-initialisation costs a sanitized
    // build a checked store a pixel for every image decoded.
    const size_t count = size_t(width) * size_t(height);
    uint32_t* bits = new (std::nothrow) uint32_t[count];
    if (bits != nullptr)
        std::memset(bits, 0, count * sizeof(uint32_t));
    return bits;
}

} // namespace detail

namespace {

template <Image* (*Reader)(ImageSource&)>
Image* ReadFile(const std::string& fileName)
{
    std::unique_ptr<ImageSource> source = OpenImageFile(fileName);
    return source ? Reader(*source) : nullptr;
}

struct ReaderEntry {
    const char* extension;
    Image* (*read)(const std::string&);
};

constexpr ReaderEntry kReaders[] = {
    {".tga", ReadTGAImage}, {".jpg", ReadJPEGImage},     {".gif", ReadGIFImage},
    {".png", ReadPNGImage}, {".j2k", ReadJPEG2000Image}, {".jp2", ReadJPEG2000Image},
};

} // namespace

Image* ReadTGAImage(const std::string& fileName) { return ReadFile<ReadTGAImage>(fileName); }
Image* ReadJPEGImage(const std::string& fileName) { return ReadFile<ReadJPEGImage>(fileName); }
Image* ReadGIFImage(const std::string& fileName) { return ReadFile<ReadGIFImage>(fileName); }
Image* ReadPNGImage(const std::string& fileName) { return ReadFile<ReadPNGImage>(fileName); }

Image* GetImage(const std::string& path, bool lookForAlpha)
{
    const size_t backslash = path.rfind('\\');
    const size_t slash = path.rfind('/');
    const long sep = std::max(backslash == std::string::npos ? -1L : long(backslash),
                              slash == std::string::npos ? -1L : long(slash));
    const size_t dotPos = path.rfind('.');
    const long dot = dotPos == std::string::npos ? -1L : long(dotPos);

    std::string extension;
    std::string base = path;
    // A dot starts an extension only after the last separator: in "a.b/c" the dot is at 1 and the
    // separator at 3, so there is none.
    if (dot > sep) {
        extension = path.substr(size_t(dot));
        base = path.substr(0, size_t(dot));
    }

    Image* image = nullptr;
    for (const ReaderEntry& reader : kReaders) {
        if (image != nullptr)
            break;
        // The file is opened with the table's spelling, so "x.PNG" is looked up as "x.png". An
        // extension absent from the table decodes nothing, though the alpha search below still
        // runs.
        if (extension.empty() || platform::CompareNoCase1251(extension, reader.extension) == 0)
            image = reader.read(base + reader.extension);
    }

    if (!lookForAlpha)
        return image;

    const std::string name = path.substr(size_t(sep + 1));
    const std::string folder = path.substr(0, size_t(sep + 1));
    // For "ui/a.png" the first try is "ui/_a.png"; the second, "ui/a_", has no extension and so
    // probes the table.
    Image* alpha = GetImage(folder + "_" + name, false);
    if (alpha == nullptr)
        alpha = GetImage(base + "_", false);

    if (alpha == nullptr)
        return image;
    if (image == nullptr) {
        const uint32_t color = AlphaOnlyColor.load(std::memory_order_relaxed);
        const size_t count = size_t(alpha->mWidth) * size_t(alpha->mHeight);
        // The low byte of the alpha picture becomes the alpha: 0xFF808080 with the default colour
        // gives 0x80FFFFFF.
        for (size_t i = 0; i < count; ++i)
            alpha->mBits[i] = (alpha->mBits[i] << 24) | color;
        return alpha;
    }
    // When the sizes differ, the image keeps its own alpha and the alpha picture is discarded.
    if (image->mWidth == alpha->mWidth && image->mHeight == alpha->mHeight) {
        const size_t count = size_t(image->mWidth) * size_t(image->mHeight);
        for (size_t i = 0; i < count; ++i)
            image->mBits[i] = (image->mBits[i] & 0x00FFFFFFu) | (alpha->mBits[i] << 24);
    }
    delete alpha;
    return image;
}

} // namespace Kivo::ImageLib
