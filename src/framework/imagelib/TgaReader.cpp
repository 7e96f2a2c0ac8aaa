// 32-bit TGA files: the 18-byte header, then height rows of width x 4 bytes
// (blue, green, red, alpha), the first stored row being the bottom row.

#include "framework/imagelib/ImageCodecInternal.h"
#include "framework/imagelib/ImageSource.h"

namespace Kivo::ImageLib {

Image* ReadTGAImage(ImageSource& source)
{
    uint8_t header[18];
    if (source.Read(header, sizeof header) != sizeof header)
        return nullptr;
    const int width = header[12] | header[13] << 8;
    const int height = header[14] | header[15] << 8;
    const int depth = header[16];
    if (depth != 32 || !detail::SizeAcceptable(width, height))
        return nullptr;
    const int64_t rowBytes = int64_t(width) * 4;
    if (source.Remaining() < rowBytes * height)
        return nullptr;

    uint32_t* bits = detail::AllocatePixels(width, height);
    if (bits == nullptr)
        return nullptr;
    for (int n = 0; n < height; ++n) {
        uint8_t* row = reinterpret_cast<uint8_t*>(bits + size_t(height - 1 - n) * size_t(width));
        if (source.Read(row, size_t(rowBytes)) != size_t(rowBytes)) {
            delete[] bits;
            return nullptr;
        }
    }
    return new Image(width, height, bits);
}

} // namespace Kivo::ImageLib
