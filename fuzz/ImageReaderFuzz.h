#pragma once

// The check every image-reader fuzz target makes: arbitrary bytes must never
// make the reader read or write out of bounds, and any image it returns must
// be whole (every pixel readable) and within the size limit.

#include "framework/imagelib/ImageLib.h"
#include "framework/imagelib/ImageSource.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

template <class Reader>
int FuzzImageReader(const uint8_t* data, size_t size, Reader read)
{
    namespace IL = Kivo::ImageLib;
    IL::MemoryImageSource source(data, size);
    std::unique_ptr<IL::Image> image(read(source));
    if (!image)
        return 0;
    if (image->mWidth < 0 || image->mHeight < 0 || image->mWidth > IL::kMaxImageSide ||
        image->mHeight > IL::kMaxImageSide)
        std::abort();
    const size_t count = size_t(image->mWidth) * size_t(image->mHeight);
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += image->mBits[i];
    volatile uint32_t sink = sum;
    (void)sink;
    return 0;
}
