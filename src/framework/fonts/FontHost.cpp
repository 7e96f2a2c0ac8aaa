#include "framework/fonts/FontHost.h"

#include "framework/display/MemoryImage.h"
#include "framework/imagelib/DisplayImageLoader.h"

namespace Kivo {

FontHost::FontHost() = default;

FontHost::~FontHost() {
  for (auto& entry : shared_) delete entry.second->image;
}

void FontHost::Popup(const std::string&) {}

SharedImageRef FontHost::GetSharedImage(const std::string& path, const std::string& variant, bool* created) {
  if (created) *created = false;
  std::lock_guard<std::mutex> hold(lock_);
  std::string key = path + "|" + variant;
  auto it = shared_.find(key);
  if (it != shared_.end()) return SharedImageRef(it->second.get());
  MemoryImage* image = LoadDisplayImage(path, false);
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

void SetFontHost(FontHost* host) { g_host = host; }

}  // namespace Kivo
