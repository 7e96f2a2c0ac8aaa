#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "framework/display/SharedImageRef.h"

namespace Kivo {

class MemoryImage;

// What fonts ask of the application: showing descriptor errors, the shared
// images of layer files, and new memory images for the glyphs. The
// application shell implements it over its own popups and image sharing;
// this base shows nothing and shares layer images per path itself.
class FontHost {
 public:
  FontHost();
  virtual ~FontHost();
  FontHost(const FontHost&) = delete;
  FontHost& operator=(const FontHost&) = delete;

  // Shows a message (windows-1251) to the user.
  virtual void Popup(const std::string& message);
  // The shared image of a path and variant; created tells whether it was made
  // by this call. An empty reference when the file does not load.
  virtual SharedImageRef GetSharedImage(const std::string& path, const std::string& variant, bool* created);
  // A new empty memory image, owned by the caller.
  virtual MemoryImage* CreateMemoryImage();
  // A copy of the image, owned by the caller.
  virtual MemoryImage* CopyImage(MemoryImage* image);

 private:
  std::mutex lock_;
  std::map<std::string, std::unique_ptr<SharedImage>> shared_;
};

// The process-wide font host; never null (a built-in base instance serves
// until one is set).
FontHost* GetFontHost();
void SetFontHost(FontHost* host);

}  // namespace Kivo
