/*
 * Gives the image classes an application object to call even when none has been set.
 * GetAppImageServices returns the pointer held in gApp or, while that is null, a built-in instance
 * made on first use. The base methods register nothing and report no 3D device, so Remove3DData
 * and ReadTextureBits take effect only when an override of GetD3DInterface returns one.
 */
#include "framework/display/AppImageServices.h"

#include <atomic>

#include "framework/display/NativeDisplay.h"
#include "framework/display/D3DInterface.h"

namespace Kivo {

namespace {

std::atomic<AppImageServices*> gApp{nullptr};

// Never destroyed: images held by other statics (the fonts' built-in host,
// caches) may be deleted after this would have gone at exit, and each one
// tells these services it is going.
AppImageServices& DefaultApp() {
  static AppImageServices* app = new AppImageServices();
  return *app;
}

NativeDisplay& DefaultDisplay() {
  static NativeDisplay display = [] {
    NativeDisplay d;
    d.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
    return d;
  }();
  return display;
}

}  // namespace

AppImageServices::AppImageServices() {
  // Entry 300, the sum of 200 and 100, holds 255; the largest sum of two bytes, 510, still falls
  // inside the table.
  for (int i = 0; i < 512; ++i) addClampTable_[i] = static_cast<uint8_t>(i < 256 ? i : 255);
}

AppImageServices::~AppImageServices() {
  AppImageServices* self = this;
  // Clears gApp only while it still points at this object, so destroying an old application leaves
  // a newer one in place.
  gApp.compare_exchange_strong(self, nullptr);
}

void AppImageServices::AddMemoryImage(MemoryImage*) {}
void AppImageServices::RemoveMemoryImage(MemoryImage* image) { Remove3DData(image); }
void AppImageServices::Remove3DData(MemoryImage* image) {
  if (D3DInterface* d3d = GetD3DInterface()) d3d->RemoveImage(image);
}
bool AppImageServices::Is3DAccelerated() const { return false; }
void AppImageServices::ReleaseLinkedImage(Image*) {}
NativeDisplay* AppImageServices::GetNativeDisplay() { return &DefaultDisplay(); }
bool AppImageServices::ReadTextureBits(MemoryImage* image, uint32_t* bits) {
  D3DInterface* d3d = GetD3DInterface();
  return d3d != nullptr && d3d->ReadBackImage(image, bits);
}
D3DInterface* AppImageServices::GetD3DInterface() { return nullptr; }
void AppImageServices::SetSharedImagesNeedCleanup() {}

AppImageServices* GetAppImageServices() {
  AppImageServices* app = gApp.load();
  return app ? app : &DefaultApp();
}

void SetAppImageServices(AppImageServices* app) { gApp.store(app); }

}  // namespace Kivo
