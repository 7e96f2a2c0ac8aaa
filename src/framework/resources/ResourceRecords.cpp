#include "framework/resources/ResourceRecords.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Font.h"
#include "framework/sound/SoundManager.h"

namespace Kivo {

void ImageRes::DeleteResource() { image.Release(); }

void SoundRes::DeleteResource() {
  if (soundId >= 0 && soundManager) soundManager->ReleaseSound(static_cast<unsigned>(soundId));
  soundId = -1;
  soundManager = nullptr;
}

FontRes::FontRes() : BaseRes(TypeFont) {}

FontRes::~FontRes() { DeleteResource(); }

void FontRes::DeleteResource() {
  // The font may draw from the strip, so it goes first.
  font.reset();
  image.reset();
}

}  // namespace Kivo
