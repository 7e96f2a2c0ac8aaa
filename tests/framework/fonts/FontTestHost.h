#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontHost.h"

namespace Kivo::testing {

// A font host with images registered by path; records popups and loads.
class FontTestHost : public FontHost {
 public:
  std::vector<std::string> popups;
  std::map<std::string, int> loads;

  ~FontTestHost() override {
    for (auto& entry : images_) delete entry.second->image;
  }
  // A w x h image under the path, every pixel the given colour: a surface
  // image of no display, which draws as a memory image.
  MemoryImage* AddImage(const std::string& path, int w, int h, uint32_t pixel = 0xFFFFFFFF) {
    auto record = std::make_unique<SharedImage>();
    record->image = new DDImage(nullptr);
    record->image->Create(w, h);
    for (int i = 0; i < w * h; ++i) record->image->GetBits()[i] = pixel;
    record->image->BitsChanged();
    MemoryImage* image = record->image;
    images_[path] = std::move(record);
    return image;
  }
  void Popup(const std::string& message) override { popups.push_back(message); }
  SharedImageRef GetSharedImage(const std::string& path, const std::string&, bool* created) override {
    if (created) *created = false;
    auto it = images_.find(path);
    if (it == images_.end()) return SharedImageRef();
    ++loads[path];
    return SharedImageRef(it->second.get());
  }

 private:
  std::map<std::string, std::unique_ptr<SharedImage>> images_;
};

}  // namespace Kivo::testing
