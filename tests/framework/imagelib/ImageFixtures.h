#pragma once

// Small image files made inside the tests: an LZW encoder for GIF files, TGA
// headers, PNG and JPEG variants straight from libpng and libjpeg (for the
// forms the project's own writers never produce), and a scratch folder.

#include "framework/imagelib/ImageLib.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace imagefixtures {

using Bytes = std::vector<uint8_t>;

struct GifLayout {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> globalTable;   // 0xRRGGBB entries; empty: no table
    std::vector<uint32_t> localTable;    // empty: no local table
    int transparentIndex = -1;           // -1: no graphic control extension
    bool interlaced = false;
    int minCodeSize = 2;
    std::vector<uint8_t> indices;        // width x height, row by row
    bool withComment = false;
};

// A whole GIF file with properly LZW-compressed data.
Bytes MakeGif(const GifLayout& layout);

// The 18-byte header and the rows of a TGA file, bottom row first.
Bytes MakeTga(int width, int height, int depth, const std::vector<uint32_t>& topDownPixels);

// PNG straight from libpng: colour type and bit depth as libpng names them;
// sample(x, y, channel) gives each sample value.
struct PngLayout {
    int width = 0;
    int height = 0;
    int colorType = 0;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint32_t> palette;       // 0xRRGGBB
    std::vector<uint8_t> paletteAlpha;   // tRNS for palette images
};
using SampleFn = unsigned (*)(int x, int y, int channel);
Bytes MakePng(const PngLayout& layout, SampleFn sample);

// A one-component (grey) JPEG from libjpeg.
Bytes MakeGreyJpeg(int width, int height, SampleFn sample);

std::unique_ptr<Kivo::ImageLib::Image> Decode(Kivo::ImageLib::Image* (*reader)(Kivo::ImageLib::ImageSource&),
                                              const Bytes& bytes);

// An image of the given size filled by fill(x, y).
std::unique_ptr<Kivo::ImageLib::Image> MakeImage(int width, int height, uint32_t (*fill)(int x, int y));

// A fresh folder under the temporary folder, removed with the object.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return mPath; }
    std::string operator/(const std::string& name) const { return (mPath / name).string(); }
    void Write(const std::string& name, const Bytes& bytes) const;

private:
    std::filesystem::path mPath;
};

} // namespace imagefixtures
