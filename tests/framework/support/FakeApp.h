/*
 * Stands in for the application behind the images: it keeps a set of registered images and logs
 * the other requests for a test to inspect.
 */
#pragma once

#include <set>
#include <vector>

#include "framework/display/AppImageServices.h"
#include "framework/display/NativeDisplay.h"

namespace Kivo::testing {

// A stand-in application that records what the images ask of it.
class FakeApp : public AppImageServices {
 public:
  std::set<MemoryImage*> images;
  std::vector<MemoryImage*> removed3D;
  std::vector<Image*> releasedLinks;
  bool is3D = false;
  int cleanupRequests = 0;
  NativeDisplay display;

  FakeApp() { display.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF); }
  void AddMemoryImage(MemoryImage* image) override { images.insert(image); }
  // Each removal also adds an entry to removed3D, even for an image that was not registered.
  void RemoveMemoryImage(MemoryImage* image) override {
    images.erase(image);
    Remove3DData(image);
  }
  void Remove3DData(MemoryImage* image) override { removed3D.push_back(image); }
  bool Is3DAccelerated() const override { return is3D; }
  void ReleaseLinkedImage(Image* parent) override { releasedLinks.push_back(parent); }
  NativeDisplay* GetNativeDisplay() override { return &display; }
  void SetSharedImagesNeedCleanup() override { ++cleanupRequests; }
};

// Installs a FakeApp as the process-wide application for a scope.
class ScopedFakeApp {
 public:
  ScopedFakeApp() { SetAppImageServices(&app); }
  // Clears the services instead of restoring earlier ones, so these scopes must not be nested.
  ~ScopedFakeApp() { SetAppImageServices(nullptr); }
  FakeApp app;
};

}  // namespace Kivo::testing
