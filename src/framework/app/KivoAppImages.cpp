#include <vector>

#include "framework/app/AppDisplay.h"
#include "framework/app/KivoAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/imagelib/DisplayImageLoader.h"
#include "framework/imagelib/ImageLinkCache.h"
#include "platform/text/CodePage.h"

namespace Kivo {

namespace {

std::string Upper(const std::string& text) { return platform::ToUpper1251(text); }

}  // namespace

platform::RecursiveMutex& KivoAppBase::ImageLock() {
  // The display's lock, so that surface work and the image registry never
  // wait on each other in two orders; before the display exists, one of
  // the application's own.
  DDInterface* dd = GetDDInterface();
  return dd != nullptr ? dd->DisplayLock() : imageLock_;
}

void KivoAppBase::AddMemoryImage(MemoryImage* image) {
  platform::RecursiveLockGuard guard(ImageLock());
  memoryImages.insert(image);
}

void KivoAppBase::RemoveMemoryImage(MemoryImage* image) {
  {
    platform::RecursiveLockGuard guard(ImageLock());
    memoryImages.erase(image);
  }
  Remove3DData(image);
}

void KivoAppBase::Remove3DData(MemoryImage* image) {
  if (DDInterface* dd = GetDDInterface()) dd->RemoveImageTextures(image);
}

D3DInterface* KivoAppBase::GetD3DInterface() {
  DDInterface* dd = GetDDInterface();
  return dd != nullptr && dd->is3D ? dd->d3d.get() : nullptr;
}

void KivoAppBase::ReleaseLinkedImage(Image* parent) { ImageLinkCache::Instance().ReleaseImage(parent); }

size_t KivoAppBase::MemoryImageCount() {
  platform::RecursiveLockGuard guard(ImageLock());
  return memoryImages.size();
}

void KivoAppBase::PurgeAllImages() {
  platform::RecursiveLockGuard guard(ImageLock());
  // A policy may replace an image's buffers but never makes or destroys
  // images; a copy keeps the walk safe all the same.
  const std::vector<MemoryImage*> images(memoryImages.begin(), memoryImages.end());
  for (MemoryImage* image : images)
    if (memoryImages.count(image) != 0) image->ApplyLoadFlags();
}

void KivoAppBase::DeleteAllNativeImageData() {
  platform::RecursiveLockGuard guard(ImageLock());
  const std::vector<MemoryImage*> images(memoryImages.begin(), memoryImages.end());
  for (MemoryImage* image : images)
    if (memoryImages.count(image) != 0) image->DeleteNativeData();
}

void KivoAppBase::DeleteAllExtraImageData() {
  platform::RecursiveLockGuard guard(ImageLock());
  const std::vector<MemoryImage*> images(memoryImages.begin(), memoryImages.end());
  for (MemoryImage* image : images)
    if (memoryImages.count(image) != 0) image->DeleteExtraBuffers();
}

MemoryImage* KivoAppBase::CreateMemoryImage() { return new DDImage(GetDDInterface()); }

DDImage* KivoAppBase::GetImage(const std::string& path, bool commitBits) {
  // Image links first, then the file itself (with a separate alpha image
  // merged); the cache's factory makes display images of this display.
  MemoryImage* loaded = LoadDisplayImage(path, commitBits);
  if (loaded == nullptr) return nullptr;
  if (auto* image = dynamic_cast<DDImage*>(loaded)) return image;
  delete loaded;
  return nullptr;
}

DDImage* KivoAppBase::CopyImage(MemoryImage* image) {
  if (image == nullptr) return nullptr;
  return CopyImageRect(image, Rect(0, 0, image->width, image->height));
}

DDImage* KivoAppBase::CopyImageRect(MemoryImage* image, const Rect& rect) {
  if (image == nullptr) return nullptr;
  auto* copy = new DDImage(GetDDInterface());
  copy->Create(rect.width, rect.height);
  {
    Graphics g(copy);
    g.DrawImage(image, -rect.x, -rect.y);
  }
  copy->CopyAttributes(*image);
  return copy;
}

SharedImageRef KivoAppBase::GetSharedImage(const std::string& path, const std::string& variant,
                                           bool* created) {
  const std::pair<std::string, std::string> key(Upper(path), Upper(variant));
  SharedImageRef ref;
  SharedImage* record = nullptr;
  bool inserted = false;
  {
    platform::RecursiveLockGuard guard(ImageLock());
    auto found = sharedImages.find(key);
    if (found == sharedImages.end()) {
      found = sharedImages.emplace(key, std::make_unique<SharedImage>()).first;
      inserted = true;
    }
    record = found->second.get();
    ref = record;
  }
  if (created != nullptr) *created = inserted;
  if (inserted) {
    // '!' names an image the caller fills; anything else is a file, loaded
    // outside the lock.
    DDImage* image = !path.empty() && path[0] == '!' ? new DDImage(GetDDInterface()) : GetImage(path, false);
    platform::RecursiveLockGuard guard(ImageLock());
    record->image = image;
  }
  return ref;
}

void KivoAppBase::CleanSharedImages() {
  std::vector<DDImage*> unused;
  {
    platform::RecursiveLockGuard guard(ImageLock());
    if (!sharedImagesNeedCleaning) return;
    sharedImagesNeedCleaning = false;
    for (auto it = sharedImages.begin(); it != sharedImages.end();) {
      if (it->second->useCount.load() == 0) {
        unused.push_back(it->second->image);
        it = sharedImages.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Deleted outside the lock: a linked image gives its texture back to the
  // link cache, whose lock is taken before the display's when it loads.
  for (DDImage* image : unused) delete image;
}

}  // namespace Kivo
