#pragma once

// Loading an image file for display: what the application's image loading
// (KivoAppBase::GetImage) does with a name.

#include <string>

namespace Kivo {

class ImageLinkCache;
class MemoryImage;

// The link cache's sub-image when a link file applies; otherwise the decoded
// file (extension probing and separate alpha images included) copied into a
// new display image from the cache's factory, its file path set to path and
// its bits committed when commitBits is set.  Null when nothing decodes.
// The caller owns the result.
MemoryImage* LoadDisplayImage(const std::string& path, bool commitBits, ImageLinkCache& cache);
MemoryImage* LoadDisplayImage(const std::string& path, bool commitBits);

} // namespace Kivo
