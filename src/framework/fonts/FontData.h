#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/SharedImageRef.h"
#include "framework/fonts/DescParserW.h"
#include "framework/fonts/FontLayer.h"

namespace Kivo {

class FontHost;
class MemoryImage;

// The shared content of an image font: named layers with their glyph images
// and metrics, a character map, the default point size and the bindings of
// its descriptor. Filled once, read-only afterwards, shared by counting.
class FontData : public DescParserW {
 public:
  FontData();
  ~FontData() override;

  void AddRef() { ++refCount; }
  // Deletes the data with its last reference.
  void Release();

  // Reads a descriptor script; always true, initialised tells whether it worked.
  bool LoadScript(FontHost* host, const std::string& path);
  // The same for a script already in memory; path names it in messages and
  // is the folder layer images are found from.
  bool LoadScriptBytes(FontHost* host, const std::string& path, const std::string& bytes);
  // A glyph strip image (held, not owned) and its text metrics file on the disk.
  bool LoadFromMetrics(MemoryImage* image, const std::string& metricsPath);

  bool Error(const std::u16string& text) override;
  bool HandleCommand(ListDataElement& params) override;

  bool LookupLayer(const DataElement* element, FontLayer*& layer);
  bool LoadLayerImage(FontLayer* layer, const std::string& path);
  // A new layer under the name; null (nothing added) when the name is taken.
  FontLayer* AddLayer(const std::u16string& name, std::unique_ptr<FontLayer> layer);

  bool initialised = false;
  int refCount = 0;
  FontHost* host = nullptr;
  int defaultPointSize = 0;
  uint8_t charMap[256];
  std::map<std::string, SharedImageRef> imageCache;
  std::vector<std::unique_ptr<FontLayer>> layers;
  std::map<std::u16string, FontLayer*> layerTable;
  std::string sourceFile;
  std::string errorHeader;

 private:
  bool CheckedImageRect(FontLayer* layer, const Rect& r);
};

}  // namespace Kivo
