/*
 * Hands out sub-images that share textures, counting the uses of each texture. GetImage finds or
 * parses the link, resolves the texture path, finds or decodes the texture, then attaches a new
 * sub-image to it; ReleaseImage undoes one such use. mTextures owns the textures by path, while
 * mTextureUses maps the same pointers back to path and count, so the two must change together. The
 * mutex is recursive because GetImage calls MakeDisplayImage and ReleaseImage while holding it.
 */
#include "framework/imagelib/ImageLinkCache.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/imagelib/ImageSource.h"

namespace Kivo {

namespace {

constexpr size_t kMaxLinkFileBytes = 1024;

} // namespace

// Defined here, where MemoryImage is complete: the map of unique_ptr must be able to destroy it.
ImageLinkCache::ImageLinkCache() = default;
ImageLinkCache::~ImageLinkCache() = default;

ImageLinkCache& ImageLinkCache::Instance()
{
    static ImageLinkCache cache;
    return cache;
}

void ImageLinkCache::SetImageFactory(ImageFactory factory)
{
    std::lock_guard lock(mLock);
    mFactory = std::move(factory);
}

MemoryImage* ImageLinkCache::MakeDisplayImage()
{
    std::lock_guard lock(mLock);
    return mFactory ? mFactory() : new MemoryImage();
}

MemoryImage* ImageLinkCache::GetImage(const std::string& path, bool commitBits)
{
    std::lock_guard lock(mLock);
    const std::string linkPath = ImageLinkFilePath(path);
    auto link = mLinks.find(linkPath);
    if (link == mLinks.end()) {
        std::unique_ptr<ImageLib::ImageSource> file = ImageLib::OpenImageFile(linkPath);
        // A missing link file is not remembered, so the next request for the name looks for it
        // again.
        if (!file)
            return nullptr;
        char text[kMaxLinkFileBytes];
        const size_t length = file->Read(text, sizeof text);
        link = mLinks.emplace(linkPath, ImageLink()).first;
        link->second.Parse(std::string_view(text, length));
    }

    const std::string resolved = ResolveImageLinkTexture(path, link->second.texture);
    if (resolved.empty())
        return nullptr;

    MemoryImage* texture = nullptr;
    auto found = mTextures.find(resolved);
    if (found != mTextures.end()) {
        texture = found->second.get();
        // The use is counted before the sub-image exists; if none can be made, ReleaseImage takes
        // it back.
        ++mTextureUses[texture].useCount;
    } else {
        std::unique_ptr<ImageLib::Image> decoded(ImageLib::GetImage(resolved, true));
        if (!decoded)
            return nullptr;
        std::unique_ptr<MemoryImage> made(MakeDisplayImage());
        if (!made)
            return nullptr;
        made->filePath = resolved;
        made->SetBits(decoded->mBits, decoded->mWidth, decoded->mHeight, commitBits);
        texture = made.get();
        mTextures.emplace(resolved, std::move(made));
        mTextureUses[texture] = TextureUse{resolved, 1};
    }

    // The rectangle is kept inside the texture, so the sub-image never reads
    // beyond its parent.
    const ImageLink& l = link->second;
    const Rect rect = Rect(l.x, l.y, l.width, l.height).Intersection(Rect(0, 0, texture->width, texture->height));
    MemoryImage* image = MakeDisplayImage();
    if (image == nullptr) {
        ReleaseImage(texture);
        return nullptr;
    }
    image->SetParentRect(texture, rect);
    return image;
}

void ImageLinkCache::ReleaseImage(Image* texture)
{
    // Declared outside the locked block so that it outlives this function's lock guard.
    std::unique_ptr<MemoryImage> dying;
    {
        std::lock_guard lock(mLock);
        // The pointer serves only as a key here and is not dereferenced.
        auto use = mTextureUses.find(texture);
        if (use == mTextureUses.end())
            return;
        if (--use->second.useCount > 0)
            return;
        auto entry = mTextures.find(use->second.path);
        if (entry != mTextures.end()) {
            dying = std::move(entry->second);
            mTextures.erase(entry);
        }
        // Erased last, since the path used to find the texture is stored in this entry.
        mTextureUses.erase(use);
    }
    // The texture is destroyed outside the lock.
}

// The use count is not raised, so the pointer lasts only as long as the sub-images already
// counted.
MemoryImage* ImageLinkCache::FindTexture(const std::string& resolvedPath) const
{
    std::lock_guard lock(mLock);
    auto found = mTextures.find(resolvedPath);
    return found == mTextures.end() ? nullptr : found->second.get();
}

int ImageLinkCache::TextureUseCount(const std::string& resolvedPath) const
{
    std::lock_guard lock(mLock);
    auto found = mTextures.find(resolvedPath);
    if (found == mTextures.end())
        return 0;
    auto use = mTextureUses.find(found->second.get());
    return use == mTextureUses.end() ? 0 : use->second.useCount;
}

} // namespace Kivo
