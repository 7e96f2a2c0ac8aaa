/*
 * Turns a path into a display image, asking the link cache first and decoding the file only when
 * that gives nothing. The shorter overload does the same with the shared cache instance.
 */
#include "framework/imagelib/DisplayImageLoader.h"

#include "framework/display/MemoryImage.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/imagelib/ImageLinkCache.h"

#include <memory>

namespace Kivo {

MemoryImage* LoadDisplayImage(const std::string& path, bool commitBits, ImageLinkCache& cache)
{
    if (MemoryImage* linked = cache.GetImage(path, commitBits))
        return linked;
    // The decoded image only feeds SetBits and is freed on each way out.
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::GetImage(path, true));
    if (!decoded)
        return nullptr;
    MemoryImage* image = cache.MakeDisplayImage();
    if (image == nullptr)
        return nullptr;
    image->filePath = path;
    image->SetBits(decoded->mBits, decoded->mWidth, decoded->mHeight, commitBits);
    return image;
}

MemoryImage* LoadDisplayImage(const std::string& path, bool commitBits)
{
    return LoadDisplayImage(path, commitBits, ImageLinkCache::Instance());
}

} // namespace Kivo
