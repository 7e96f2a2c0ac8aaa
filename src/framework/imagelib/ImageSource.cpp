/*
 * Serves reads from a memory block; Read and Seek keep the shared position between 0 and the size,
 * so the remaining count cannot wrap.
 */
#include "framework/imagelib/ImageSource.h"

#include <algorithm>
#include <cstring>

namespace Kivo::ImageLib {

size_t MemoryImageSource::Read(void* buffer, size_t count)
{
    const size_t n = std::min(count, mSize - mPos);
    if (n > 0)
        std::memcpy(buffer, mData + mPos, n);
    mPos += n;
    return n;
}

bool MemoryImageSource::Seek(int64_t position)
{
    if (position < 0 || uint64_t(position) > mSize)
        return false;
    mPos = size_t(position);
    return true;
}

} // namespace Kivo::ImageLib
