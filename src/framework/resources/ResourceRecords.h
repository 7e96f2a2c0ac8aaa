#pragma once

// The records a resource manifest defines: one per image, sound or font,
// each keeping its definition for the life of the manager and, while loaded,
// the loaded object.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "framework/display/ImageAnimation.h"
#include "framework/display/SharedImageRef.h"

namespace Kivo {

class Font;
class MemoryImage;
class SoundManager;

class BaseRes {
 public:
  enum Type : int32_t { TypeImage = 0, TypeSound = 1, TypeFont = 2 };

  explicit BaseRes(int32_t resourceType) : type(resourceType) {}
  virtual ~BaseRes() = default;
  BaseRes(const BaseRes&) = delete;
  BaseRes& operator=(const BaseRes&) = delete;

  // Frees the loaded object; the definition stays.
  virtual void DeleteResource() {}
  // Whether the loaded object is there.
  virtual bool IsLoaded() const = 0;

  int32_t type;
  std::string id;
  std::string resGroup;
  std::string path;
  std::map<std::u16string, std::u16string> xmlAttributes;
  bool fromProgram = false;
};

class ImageRes : public BaseRes {
 public:
  ImageRes() : BaseRes(TypeImage) {}
  void DeleteResource() override;
  bool IsLoaded() const override { return image.GetImage() != nullptr; }

  SharedImageRef image;
  std::string alphaImage;
  std::string alphaGridImage;
  std::string variant;
  bool palletize = true;
  bool a4r4g4b4 = false;
  bool a8r8g8b8 = false;
  bool ddSurface = false;
  bool purgeBits = false;
  bool minimizeSubdivisions = false;
  int32_t rows = 1;
  int32_t cols = 1;
  uint32_t alphaColor = 0xFFFFFF;
  ImageAnimation animInfo;
};

class SoundRes : public BaseRes {
 public:
  SoundRes() : BaseRes(TypeSound) {}
  void DeleteResource() override;
  bool IsLoaded() const override { return soundId != -1; }

  int32_t soundId = -1;
  double volume = -1.0;
  int32_t panning = 0;
  // The manager the id belongs to, set when the sound is loaded.
  SoundManager* soundManager = nullptr;
};

class FontRes : public BaseRes {
 public:
  FontRes();
  ~FontRes() override;
  void DeleteResource() override;
  bool IsLoaded() const override { return font != nullptr; }

  std::unique_ptr<Font> font;
  std::unique_ptr<MemoryImage> image;  // the glyph strip of an "image" font
  std::string imagePath;
  std::string tags;
  bool sysFont = false;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int32_t size = 0;
};

}  // namespace Kivo
