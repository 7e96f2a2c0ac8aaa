// Loading, looking up and freeing the resources of a manifest.

#include "framework/resources/ResourceManager.h"

#include <memory>

#include "framework/app/KivoAppBase.h"
#include "framework/display/AppImageServices.h"
#include "framework/display/DDImage.h"
#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontData.h"
#include "framework/fonts/FontHost.h"
#include "framework/fonts/ImageFont.h"
#include "framework/fonts/SysFont.h"
#include "framework/graphics/Font.h"
#include "framework/imagelib/DisplayImageLoader.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/resources/ResourceValues.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/PathUtil.h"
#include "framework/util/StringPrintf.h"

namespace Kivo {

namespace {

// An empty group name counts every record in the map, those marked fromProgram included, while a
// named group leaves the fromProgram ones out. The per-group counts can therefore add up to less
// than the count for the empty name.
int CountGroup(const ResourceManager::ResMap& map, const std::string& group) {
  if (group.empty()) return static_cast<int>(map.size());
  int count = 0;
  for (const auto& entry : map)
    if (entry.second->resGroup == group && !entry.second->fromProgram) ++count;
  return count;
}

// The cast is unchecked, so the caller must name the record type that the map holds: ImageRes for
// imageMap_, SoundRes for soundMap_, FontRes for fontMap_. An unknown id gives null and adds
// nothing to the map.
template <typename Record>
Record* FindRecord(const ResourceManager::ResMap& map, const std::string& id) {
  auto it = map.find(id);
  return it == map.end() ? nullptr : static_cast<Record*>(it->second);
}

}  // namespace

ResourceManager::ResourceManager(KivoAppBase* app) : app_(app) {}

// The three maps own their records. Each record first lets go of what it loaded, then is deleted
// itself, and the map is cleared so that no dangling pointer stays in it.
ResourceManager::~ResourceManager() {
  for (ResMap* map : {&imageMap_, &soundMap_, &fontMap_}) {
    for (auto& entry : *map) {
      entry.second->DeleteResource();
      delete entry.second;
    }
    map->clear();
  }
}

// Null when the manager runs without an application; DoLoadSound then fails the same way as when
// no sound id is free.
SoundManager* ResourceManager::AppSoundManager() const { return app_ ? app_->soundManager.get() : nullptr; }

bool ResourceManager::AppIs3DAccelerated() const {
  return app_ ? app_->Is3DAccelerated() : GetAppImageServices()->Is3DAccelerated();
}

// --- Groups -------------------------------------------------------------------

void ResourceManager::StartLoadResources(const std::string& group) {
  hasFailed_ = false;
  error_.clear();
  curResGroup_ = group;
  // Indexing creates an empty list for a name not seen before, so LoadResources on such a group
  // finds nothing to load, succeeds and marks it loaded.
  curResGroupList_ = &resGroupMap_[group];
  curResGroupPos_ = 0;
  // The reference is taken before anything is loaded, so each start counts, whether or not the
  // loading that follows succeeds. DeleteResources gives it back.
  ++groupRefCounts_[group];
}

// Loads at most one resource per call, so a caller can do other work between steps. False means
// either that the list is finished or that a load failed; hasFailed_ tells the two apart, as
// LoadResources does after its loop. StartLoadResources must have chosen the group first.
bool ResourceManager::LoadNextResource() {
  if (hasFailed_ || !curResGroupList_) return false;
  while (curResGroupPos_ < curResGroupList_->size()) {
    // The position moves on before the load is tried, so records that are skipped here are passed
    // once and the loop always ends.
    BaseRes* res = (*curResGroupList_)[curResGroupPos_++];
    if (res->fromProgram || res->IsLoaded()) continue;
    switch (res->type) {
      case BaseRes::TypeImage:
        return DoLoadImage(static_cast<ImageRes*>(res));
      case BaseRes::TypeSound:
        return DoLoadSound(static_cast<SoundRes*>(res));
      case BaseRes::TypeFont:
        return DoLoadFont(static_cast<FontRes*>(res));
      default:
        break;
    }
  }
  return false;
}

// Does nothing here. The three DoLoad methods call it as their last step before returning true,
// when the record is already filled in.
void ResourceManager::ResourceLoadedHook(BaseRes*) {}

// LoadNextResource does not do this by itself: a caller that steps through a group with it has to
// mark the group when the steps are done.
void ResourceManager::MarkGroupLoaded(const std::string& group) { loadedGroups_.insert(group); }

bool ResourceManager::LoadResources(const std::string& group) {
  hasFailed_ = false;
  error_.clear();
  StartLoadResources(group);
  // Tested after StartLoadResources, so loading a group again adds a reference without loading
  // anything. Two loads then need two deletes before the group is freed.
  if (loadedGroups_.count(group) != 0) return true;
  while (LoadNextResource()) {
  }
  if (hasFailed_) return false;
  MarkGroupLoaded(group);
  return true;
}

bool ResourceManager::IsGroupLoaded(const std::string& group) const { return loadedGroups_.count(group) != 0; }

int ResourceManager::GetGroupRefCount(const std::string& group) const {
  // Looked up with find, not by index, so asking about an unknown group does not create a count
  // for it.
  auto it = groupRefCounts_.find(group);
  return it == groupRefCounts_.end() ? 0 : it->second;
}

int ResourceManager::GetNumImages(const std::string& group) const { return CountGroup(imageMap_, group); }
int ResourceManager::GetNumSounds(const std::string& group) const { return CountGroup(soundMap_, group); }
int ResourceManager::GetNumFonts(const std::string& group) const { return CountGroup(fontMap_, group); }

int ResourceManager::GetNumResources(const std::string& group) const {
  return GetNumImages(group) + GetNumSounds(group) + GetNumFonts(group);
}

// Only what the records loaded is released; the records stay in the map, so their ids can still be
// found and loaded again later.
void ResourceManager::DeleteMap(ResMap& map, const std::string& group) {
  for (auto& entry : map)
    if (group.empty() || entry.second->resGroup == group) entry.second->DeleteResource();
}

void ResourceManager::DeleteResources(const std::string& group) {
  // The count never goes below 0: a group deleted more often than it was
  // loaded is still freed by the delete that follows its next load.
  int32_t& count = groupRefCounts_[group];
  // With two loads the count is 2: the first delete lowers it to 1 and returns, the second reaches
  // 0 and frees. At 0 already, it stays there and the group is freed all the same.
  if (count > 0) --count;
  if (count != 0) return;
  DeleteMap(imageMap_, group);
  DeleteMap(soundMap_, group);
  DeleteMap(fontMap_, group);
  // The empty name frees every record, so no group keeps its objects.
  if (group.empty()) loadedGroups_.clear();
  else loadedGroups_.erase(group);
}

// --- Images -------------------------------------------------------------------

bool ResourceManager::DoLoadImage(ImageRes* res) {
  // The grid is divided into cells below; an empty one never loads.
  if (!IsValidGrid(res->rows, res->cols)) return Fail("Invalid grid size.");

  bool created = false;
  // This setting is shared by the whole image library, so it holds the record's colour just for
  // this one request. It is put back before the result is tested, so the failing path restores it
  // too.
  ImageLib::AlphaOnlyColor = res->alphaColor;
  SharedImageRef ref = app_ ? app_->GetSharedImage(res->path, res->variant, &created)
                            : GetFontHost()->GetSharedImage(res->path, res->variant, &created);
  ImageLib::AlphaOnlyColor = 0xFFFFFF;

  MemoryImage* image = ref.GetImage();
  if (!image) return Fail(StringPrintf("Failed to load image: %s", res->path.c_str()));

  // A merge that failed left the shared image untouched; it is tried again
  // with the next load of the same image rather than taken as it is.
  const std::string key = res->path + '\n' + res->variant;
  // The key goes into the set before merging and comes out only after both merges succeed, so an
  // early return leaves it there for the next load. The newline in the key keeps path "a" with
  // variant "bc" apart from path "ab" with variant "c".
  if (created || unmergedImages_.count(key) != 0) {
    unmergedImages_.insert(key);
    if (!res->alphaImage.empty() && !LoadAlphaImage(res, image)) return false;
    if (!res->alphaGridImage.empty() && !LoadAlphaGridImage(res, image)) return false;
    unmergedImages_.erase(key);
  }

  image->CommitBits();
  res->image = ref;
  // The image is shared, so this and the rows and columns below overwrite what another record with
  // the same path and variant set. It must precede the surface step, which may turn purging on
  // regardless of the record.
  image->purgeBits = res->purgeBits;

  // Null when the image is not a DDImage; the surface request is then skipped, and palletising is
  // done at once.
  auto* surfaceImage = dynamic_cast<DDImage*>(image);
  if (res->ddSurface) {
    image->CommitBits();
    if (!image->hasAlpha) {
      if (surfaceImage) surfaceImage->surfaceWanted = true;
      image->purgeBits = true;
    }
  }

  // An image that already has a surface is only marked as wanting a palette; any other is
  // converted here, while its bits are still held.
  if (res->palletize) {
    if (surfaceImage && surfaceImage->surface) image->wantPalette = true;
    else image->Palletize();
  }

  // These flags are added to those the shared image already carries; none are cleared here.
  if (res->a4r4g4b4) image->textureFlags |= 4;
  if (res->a8r8g8b8) image->textureFlags |= 8;
  if (res->minimizeSubdivisions) image->textureFlags |= 1;

  if (res->animInfo.type != ImageAnimation::None) image->animation = std::make_unique<ImageAnimation>(res->animInfo);

  image->rows = res->rows;
  image->columns = res->cols;

  // Purging comes last because the merges and the palette step above work on the bits.
  if (image->purgeBits) image->PurgeBits();

  ResourceLoadedHook(res);
  return true;
}

// Replaces the image's alpha with the low byte of each mask pixel. All checks come before the
// first write, so a failure here changes no pixel, and since alpha is replaced rather than scaled,
// a repeated merge gives the same result.
bool ResourceManager::LoadAlphaImage(ImageRes* res, MemoryImage* image) {
  std::unique_ptr<ImageLib::Image> alpha(ImageLib::GetImage(res->alphaImage));
  if (!alpha) return Fail(StringPrintf("Failed to load image: %s", res->alphaImage.c_str()));
  if (alpha->GetWidth() != image->GetWidth() || alpha->GetHeight() != image->GetHeight())
    return Fail(StringPrintf("AlphaImage size mismatch between %s and %s", res->path.c_str(),
                             res->alphaImage.c_str()));
  uint32_t* bits = image->GetBits();
  const uint32_t* alphaBits = alpha->GetBits();
  if (!bits || !alphaBits) return Fail(StringPrintf("Failed to load image: %s", res->path.c_str()));
  const std::size_t count = static_cast<std::size_t>(image->GetWidth()) * static_cast<std::size_t>(image->GetHeight());
  // For example, pixel 0xFF112233 with mask pixel 0xFF808080 becomes 0x80112233: the colour stays
  // and the mask's low byte 0x80 moves to the top.
  for (std::size_t i = 0; i < count; ++i) bits[i] = (bits[i] & 0x00FFFFFFu) | (alphaBits[i] & 0xFFu) << 24;
  image->BitsChanged();
  return true;
}

// Stamps one cell-sized mask onto every cell of the grid. When the record has an alpha image too,
// this runs second and overwrites its alpha inside the cells.
bool ResourceManager::LoadAlphaGridImage(ImageRes* res, MemoryImage* image) {
  std::unique_ptr<ImageLib::Image> alpha(ImageLib::GetImage(res->alphaGridImage));
  if (!alpha) return Fail(StringPrintf("Failed to load image: %s", res->alphaGridImage.c_str()));
  if (!IsValidGrid(res->rows, res->cols)) return Fail("Invalid grid size.");
  const int width = image->GetWidth();
  // Division rounds down, so a width of 10 with 3 columns gives cells 3 wide, and the pixel column
  // at x = 9 keeps the alpha it had.
  const int cellWidth = width / res->cols;
  const int cellHeight = image->GetHeight() / res->rows;
  if (alpha->GetWidth() != cellWidth || alpha->GetHeight() != cellHeight)
    return Fail(StringPrintf("GridAlphaImage size mismatch between %s and %s", res->path.c_str(),
                             res->alphaGridImage.c_str()));
  uint32_t* bits = image->GetBits();
  const uint32_t* alphaBits = alpha->GetBits();
  if (!bits || !alphaBits) return Fail(StringPrintf("Failed to load image: %s", res->path.c_str()));
  for (int row = 0; row < res->rows; ++row) {
    for (int col = 0; col < res->cols; ++col) {
      for (int y = 0; y < cellHeight; ++y) {
        // Start of line y of the cell within the whole image. With width 12, cells 4 wide and 5
        // high, row 1, column 2 and y 1 give (5 + 1) * 12 + 8 = 80.
        uint32_t* dest = bits + static_cast<std::size_t>(row * cellHeight + y) * width + col * cellWidth;
        const uint32_t* src = alphaBits + static_cast<std::size_t>(y) * cellWidth;
        for (int x = 0; x < cellWidth; ++x) dest[x] = (dest[x] & 0x00FFFFFFu) | (src[x] & 0xFFu) << 24;
      }
    }
  }
  image->BitsChanged();
  return true;
}

// --- Sounds -------------------------------------------------------------------

bool ResourceManager::DoLoadSound(SoundRes* res) {
  SoundManager* sounds = AppSoundManager();
  const int id = sounds ? sounds->GetFreeSoundId() : -1;
  if (id < 0) return Fail("Out of free sound ids");
  if (!sounds->LoadSoundAt(static_cast<unsigned>(id), res->path))
    return Fail(StringPrintf("Failed to load sound: %s", res->path.c_str()));
  // A negative volume leaves the base volume alone, while 0 is a real setting and is applied. For
  // panning, 0 means nothing to set.
  if (res->volume >= 0) sounds->SetBaseVolume(static_cast<unsigned>(id), res->volume);
  if (res->panning != 0) sounds->SetBasePan(static_cast<unsigned>(id), res->panning);
  // The id and its manager are recorded only once the sound has loaded, so a failed load leaves
  // the record as it was.
  res->soundId = id;
  res->soundManager = sounds;
  ResourceLoadedHook(res);
  return true;
}

// --- Fonts --------------------------------------------------------------------

bool ResourceManager::DoLoadFont(FontRes* res) {
  std::unique_ptr<Font> font;
  if (res->sysFont) {
    const bool bold = res->bold && !IsWin9x();
    if (app_)
      font.reset(app_->CreateSysFont(res->path, res->size, SysFont::CyrillicCharset, bold, res->italic,
                                     res->underline));
    else
      font = std::make_unique<SysFont>(res->path, res->size, bold, res->italic, res->underline);
  } else if (!res->imagePath.empty()) {
    std::unique_ptr<MemoryImage> strip(app_ ? app_->GetImage(res->imagePath, true)
                                            : LoadDisplayImage(res->imagePath, true));
    if (!strip) return Fail(StringPrintf("Failed to load image: %s", res->imagePath.c_str()));
    font = std::make_unique<ImageFont>(strip.get(), res->path);
    // The record takes over the strip the font was built with, so the strip outlives this call.
    res->image = std::move(strip);
  } else if (res->path.compare(0, 5, "!ref:") == 0) {
    const std::string name = res->path.substr(5);
    // For "!ref:Title" the name is "Title". The source is not loaded on demand, so it has to be
    // loaded before the font that refers to it.
    Font* source = GetLoadedFont(name);
    if (!source) return Fail("Ref font not found: " + name);
    font.reset(source->Duplicate());
  } else {
    font = std::make_unique<ImageFont>(app_ ? static_cast<FontHost*>(app_) : GetFontHost(), res->path);
  }

  if (auto* imageFont = dynamic_cast<ImageFont*>(font.get())) {
    // A font object can exist without usable data, so this is where a failed read is noticed. The
    // font is dropped before the strip it was built with.
    if (!imageFont->fontData || !imageFont->fontData->initialised) {
      font.reset();
      res->image.reset();
      return Fail(StringPrintf("Failed to load font: %s", res->path.c_str()));
    }
    if (!res->tags.empty()) {
      for (const std::string& tag : SplitTags(res->tags)) imageFont->AddTag(tag);
      // Run once, after the last tag is added, so that the preparation sees the full set.
      imageFont->EnsurePrepared();
    }
  }

  // Stored only after the checks have passed, so a font that failed them is never handed out by
  // the lookups.
  res->font = std::move(font);
  ResourceLoadedHook(res);
  return true;
}

// --- Lookups ------------------------------------------------------------------

SharedImageRef ResourceManager::GetImage(const std::string& id) {
  ImageRes* res = FindRecord<ImageRes>(imageMap_, id);
  if (res && res->IsLoaded()) return res->image;
  Fail(StringPrintf("Image resource not found: %s", id.c_str()));
  throw ResourceManagerException(GetErrorText());
}

int ResourceManager::GetSound(const std::string& id) {
  SoundRes* res = FindRecord<SoundRes>(soundMap_, id);
  if (res && res->IsLoaded()) return res->soundId;
  Fail(StringPrintf("Sound resource not found: %s", id.c_str()));
  throw ResourceManagerException(GetErrorText());
}

Font* ResourceManager::GetFont(const std::string& id) {
  FontRes* res = FindRecord<FontRes>(fontMap_, id);
  if (res && res->IsLoaded()) return res->font.get();
  Fail(StringPrintf("Font resource not found: %s", id.c_str()));
  throw ResourceManagerException(GetErrorText());
}

// Loads the image on first use and reports trouble with an empty reference instead of an
// exception. A fromProgram record is not loaded from its path; its image is returned as it stands,
// set or not.
SharedImageRef ResourceManager::GetImageRef(const std::string& id) {
  ImageRes* res = FindRecord<ImageRes>(imageMap_, id);
  if (!res) return SharedImageRef();
  if (!res->IsLoaded() && !res->fromProgram && !DoLoadImage(res)) return SharedImageRef();
  return res->image;
}

SharedImageRef ResourceManager::GetLoadedImageRef(const std::string& id) const {
  ImageRes* res = FindRecord<ImageRes>(imageMap_, id);
  return res ? res->image : SharedImageRef();
}

// The font counterpart of GetImageRef. The record keeps ownership, so the pointer must not be
// deleted by the caller or used after the font's group is freed.
Font* ResourceManager::FindFont(const std::string& id) {
  FontRes* res = FindRecord<FontRes>(fontMap_, id);
  if (!res) return nullptr;
  if (!res->IsLoaded() && !res->fromProgram && !DoLoadFont(res)) return nullptr;
  return res->font.get();
}

// Null covers both an unknown id and a font not loaded yet; DoLoadFont relies on this for its
// "!ref:" fonts.
Font* ResourceManager::GetLoadedFont(const std::string& id) const {
  FontRes* res = FindRecord<FontRes>(fontMap_, id);
  return res ? res->font.get() : nullptr;
}

ImageRes* ResourceManager::GetImageRes(const std::string& id) const { return FindRecord<ImageRes>(imageMap_, id); }
SoundRes* ResourceManager::GetSoundRes(const std::string& id) const { return FindRecord<SoundRes>(soundMap_, id); }
FontRes* ResourceManager::GetFontRes(const std::string& id) const { return FindRecord<FontRes>(fontMap_, id); }

}  // namespace Kivo
