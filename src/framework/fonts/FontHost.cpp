/*
 * Provides the default font host and the process-wide pointer to the current one. GetSharedImage
 * loads a file once per path and variant, has AsSurfaceImage convert the result, and keeps the
 * record in shared_, from which later requests are served.
 */
#include "framework/fonts/FontHost.h"

#include <cstring>
#include <memory>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/display/MemoryImage.h"
#include "framework/imagelib/DisplayImageLoader.h"

namespace Kivo {

namespace {

// A shared record holds a surface image. Without an application the loader
// makes plain memory images (or windows onto linked textures); their pixels
// move into a surface image of no display, which draws as a memory image.
DDImage* AsSurfaceImage(MemoryImage* loaded) {
  if (auto* image = dynamic_cast<DDImage*>(loaded)) return image;
  // From here source owns the loaded image and deletes it on both ways out.
  std::unique_ptr<MemoryImage> source(loaded);
  const int w = source->GetWidth(), h = source->GetHeight();
  std::vector<uint32_t> pixels(static_cast<std::size_t>(w > 0 ? w : 0) * static_cast<std::size_t>(h > 0 ? h : 0));
  if (!pixels.empty()) {
    Image::Lock lock(source.get(), Rect(0, 0, w, h), Image::Lock::ReadOnly);
    if (lock.pixels == nullptr) return nullptr;
    // Copied row by row because pitch, given in bytes, may exceed w * 4, while the target rows are
    // packed.
    for (int r = 0; r < h; ++r)
      std::memcpy(&pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(w)],
                  lock.pixels + static_cast<std::ptrdiff_t>(r) * (lock.pitch / 4), static_cast<std::size_t>(w) * 4);
  }
  auto* image = new DDImage(static_cast<DDInterface*>(nullptr));
  image->filePath = source->filePath;
  image->SetBits(pixels.data(), w, h, false);
  image->CopyAttributes(*source);
  return image;
}

}  // namespace

FontHost::FontHost() = default;

FontHost::~FontHost() {
  // Records hold bare image pointers, so the images are freed here before the map drops the
  // records.
  for (auto& entry : shared_) delete entry.second->image;
}

void FontHost::Popup(const std::string&) {}

SharedImageRef FontHost::GetSharedImage(const std::string& path, const std::string& variant, bool* created) {
  if (created) *created = false;
  // Held during the load as well, so two threads asking for one path cannot both load it.
  std::lock_guard<std::mutex> hold(lock_);
  std::string key = path + "|" + variant;
  auto it = shared_.find(key);
  if (it != shared_.end()) return SharedImageRef(it->second.get());
  MemoryImage* loaded = LoadDisplayImage(path, false);
  DDImage* image = loaded ? AsSurfaceImage(loaded) : nullptr;
  // A failure is not stored, so the next request tries the file again.
  if (!image) return SharedImageRef();
  auto record = std::make_unique<SharedImage>();
  record->image = image;
  SharedImage* raw = record.get();
  shared_[key] = std::move(record);
  if (created) *created = true;
  return SharedImageRef(raw);
}

MemoryImage* FontHost::CreateMemoryImage() { return new MemoryImage(); }

MemoryImage* FontHost::CopyImage(MemoryImage* image) { return image ? new MemoryImage(*image) : nullptr; }

namespace {
FontHost* g_host = nullptr;
}

FontHost* GetFontHost() {
  static FontHost builtIn;
  return g_host ? g_host : &builtIn;
}

// The pointer is not owned: the host must live as long as it is set. Null brings the built-in one
// back.
void SetFontHost(FontHost* host) { g_host = host; }

}  // namespace Kivo
