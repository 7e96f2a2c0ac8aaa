#pragma once

// Image files: decoding TGA, JPEG, GIF and PNG files (and JPEG 2000, whose
// codec this platform lacks) into plain 32-bit 0xAARRGGBB pixels, finding and
// merging separate alpha images, and writing PNG and JPEG files.
//
// Readers open their files through the pak layer, so names inside the loaded
// archives are found first.  Every reader refuses images wider or taller than
// kMaxImageSide and images whose rows the file cannot hold.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kivo::ImageLib {

class ImageSource;

// The largest width or height a reader accepts.
inline constexpr int kMaxImageSide = 16384;

// A decoded image: width x height pixels, row by row, top row first.
class Image {
public:
    Image() = default;
    // Takes ownership of bits (allocated with new[], width x height words).
    Image(int width, int height, uint32_t* bits);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    uint32_t* GetBits() { return mBits; }
    const uint32_t* GetBits() const { return mBits; }

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint32_t* mBits = nullptr;
};

// The colour given to an image that exists only as an alpha image (read on
// every call; the resource loader sets it around its own loads).
extern std::atomic<uint32_t> AlphaOnlyColor;

// Decodes path, probing the extensions .tga, .jpg, .gif, .png, .j2k and .jp2
// in that order when path has none, then merges a separate alpha image
// ("_" + name, or base + "_") when lookForAlpha is set.  Null when nothing
// could be decoded.  The caller owns the result.
Image* GetImage(const std::string& path, bool lookForAlpha = true);

// One reader per format: file name with extension; null on any failure.
Image* ReadTGAImage(const std::string& fileName);
Image* ReadJPEGImage(const std::string& fileName);
Image* ReadGIFImage(const std::string& fileName);
Image* ReadPNGImage(const std::string& fileName);
Image* ReadJPEG2000Image(const std::string& fileName);

// The same readers over any byte source (memory, an open pak file).
Image* ReadTGAImage(ImageSource& source);
Image* ReadJPEGImage(ImageSource& source);
Image* ReadGIFImage(ImageSource& source);
Image* ReadPNGImage(ImageSource& source);

// Writers of plain disk files; false when the file could not be written.
bool WritePNGImage(const std::string& fileName, const Image* image);
bool WriteJPEGImage(const std::string& fileName, const Image* image, int quality);

// The same writers into memory: out receives the whole file.
bool EncodePNGImage(const Image* image, std::vector<uint8_t>& out);
bool EncodeJPEGImage(const Image* image, int quality, std::vector<uint8_t>& out);

// The JPEG 2000 codec module "j2k-codec" (j2k-codec.so beside the
// executable).  Loading keeps its handle, or none when it cannot be loaded.
// Its nine entry points are resolved at the first JPEG 2000 read; a missing
// one or a version below 0x120000 unloads it for the rest of the run, and
// without a module every JPEG 2000 read answers no image without opening
// the file.  Unloading is false when no module was loaded.
void LoadJPEG2000Codec();
bool UnloadJPEG2000Codec();
// The JPEG 2000 reader over any byte source (the codec module decodes).
Image* ReadJPEG2000Image(ImageSource& source);

} // namespace Kivo::ImageLib
