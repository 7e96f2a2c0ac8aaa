#pragma once

// The process-wide cache of image links.  A request for an image name that
// has a link file beside it gets a new sub-image of the shared texture the
// link names; the texture is decoded once while any of its sub-images lives
// and freed with the last one.  Link files are read once per run.
//
// The application's image loading asks GetImage first and decodes the name
// itself when no image comes back; its ReleaseLinkedImage hands the parent of
// every destroyed sub-image to ReleaseImage.

#include "framework/imagelib/ImageLink.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Kivo {

class Image;
class MemoryImage;

class ImageLinkCache {
public:
    // Makes an empty display image for textures and sub-images.
    using ImageFactory = std::function<MemoryImage*()>;

    ImageLinkCache();
    ~ImageLinkCache();
    ImageLinkCache(const ImageLinkCache&) = delete;
    ImageLinkCache& operator=(const ImageLinkCache&) = delete;

    static ImageLinkCache& Instance();

    // The application sets the maker of its display images; by default the
    // cache makes plain memory images of the process-wide application.
    void SetImageFactory(ImageFactory factory);

    // A new empty display image from the factory.
    MemoryImage* MakeDisplayImage();

    // A new sub-image of the link's texture, owned by the caller; null when
    // no link file exists for path or its texture cannot be loaded.
    // commitBits is passed to the texture's bit setter.
    MemoryImage* GetImage(const std::string& path, bool commitBits);

    // Called with the parent of a sub-image being destroyed; textures the
    // cache does not hold are ignored.
    void ReleaseImage(Image* texture);

    // The live texture under a resolved path and its use count (0 when none).
    MemoryImage* FindTexture(const std::string& resolvedPath) const;
    int TextureUseCount(const std::string& resolvedPath) const;

private:
    struct TextureUse {
        std::string path;
        int32_t useCount = 0;
    };

    mutable std::recursive_mutex mLock;
    ImageFactory mFactory;
    std::map<std::string, ImageLink> mLinks;
    std::map<std::string, std::unique_ptr<MemoryImage>> mTextures;
    std::map<Image*, TextureUse> mTextureUses;
};

} // namespace Kivo
