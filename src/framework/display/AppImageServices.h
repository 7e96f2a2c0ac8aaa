#pragma once

#include <cstdint>

namespace Kivo {

class Image;
class MemoryImage;
class NativeDisplay;
class D3DInterface;

// What the image family asks of the application object. The application base
// class implements these operations for real (display lock, image-link cache,
// Direct3D texture pieces, shared-image clean-up); this base class holds the
// add-clamp table and gives the plain behaviour of a program without a
// display: nothing is registered, the 2D road is taken and the display format
// is 32-bit X8R8G8B8.
//
// One instance is the process-wide application; images made without an
// explicit application bind to it.
class AppImageServices {
 public:
  AppImageServices();
  virtual ~AppImageServices();
  AppImageServices(const AppImageServices&) = delete;
  AppImageServices& operator=(const AppImageServices&) = delete;

  // Registration of every live memory image (under the display lock).
  virtual void AddMemoryImage(MemoryImage* image);
  // Unregisters the image, then drops its Direct3D data (Remove3DData).
  virtual void RemoveMemoryImage(MemoryImage* image);
  // Drops the image's Direct3D texture pieces, when there is a display.
  virtual void Remove3DData(MemoryImage* image);
  // The display's 3D flag.
  virtual bool Is3DAccelerated() const;
  // Hands back one use of an image a destroyed sub-image was a window of.
  virtual void ReleaseLinkedImage(Image* parent);
  // The display's pixel format for display-format data; never null.
  virtual NativeDisplay* GetNativeDisplay();
  // Reads an image's Direct3D textures back into its 32-bit bits (width x
  // height words); false when it cannot.
  virtual bool ReadTextureBits(MemoryImage* image, uint32_t* bits);
  // The display's Direct3D device in 3D mode; null on the 2D road.
  virtual D3DInterface* GetD3DInterface();
  // A shared image reference let go of its record's last use: shared images
  // may be cleaned up at the next frame update.
  virtual void SetSharedImagesNeedCleanup();

  // 512 entries: entry i is i up to 255 and 255 from 256 on. Looking up the
  // sum of two channels gives it saturated at 255.
  const uint8_t* AddClampTable() const { return addClampTable_; }

 private:
  uint8_t addClampTable_[512];
};

// The process-wide application. Never null: without one set, a built-in
// instance of the base class serves.
AppImageServices* GetAppImageServices();
// Sets (or with null, clears) the process-wide application.
void SetAppImageServices(AppImageServices* app);

}  // namespace Kivo
