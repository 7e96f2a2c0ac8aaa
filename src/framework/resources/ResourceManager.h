#pragma once

// The framework's resource manager: reads resource manifests ("resources.xml"
// and the like) into image, sound and font records grouped by the "id" of
// their "Resources" sections, loads a group at once or one resource per call,
// hands the loaded objects out by id and frees a group when its last user
// lets it go. Definitions are kept for the manager's life, so a freed group
// can be loaded again.
//
// Every failure is recorded as an error text; the first one is kept until
// loading starts again. One manager is not to be used from two threads at
// once; definitions from several managers are added one at a time.

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/display/SharedImageRef.h"
#include "framework/resources/ResourceRecords.h"

namespace Kivo {

class Font;
class KivoAppBase;
class SoundManager;
class XMLParser;
struct XMLElement;

// Raised by the lookups that only hand out loaded resources.
class ResourceManagerException : public std::exception {
 public:
  explicit ResourceManagerException(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

class ResourceManager {
 public:
  // Records by id; the manager owns them.
  using ResMap = std::map<std::string, BaseRes*>;
  // A group's records of all three kinds, in manifest order (not owned).
  using ResList = std::vector<BaseRes*>;

  // The application supplies the shared images, image files, the sound
  // manager, the display mode and system fonts. Without one the process-wide
  // font host shares the images, sounds cannot load and the 2D road is
  // assumed.
  explicit ResourceManager(KivoAppBase* app);
  virtual ~ResourceManager();
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // --- Manifests ------------------------------------------------------------
  // Reads one manifest through the pak layer and adds its records; true when
  // no error is recorded.
  bool ParseResourcesFile(const std::string& fileName);
  bool HadError() const { return hasFailed_; }
  std::string GetErrorText() const { return error_; }
  // Records the error unless one is kept already; always false.
  bool Fail(const std::string& text);

  virtual bool ParseCommonResource(XMLElement& element, BaseRes* res, ResMap& map);
  virtual bool ParseSoundResource(XMLElement& element);
  virtual bool ParseImageResource(XMLElement& element);
  virtual bool ParseFontResource(XMLElement& element);
  virtual bool ParseSetDefaults(XMLElement& element);
  virtual bool ParseResources();

  // --- Freeing --------------------------------------------------------------
  // Drops one use of the group; at none left its loaded objects are freed
  // and the group is no longer loaded.
  virtual void DeleteResources(const std::string& group);
  // Frees the loaded objects of the map's records of the group (every record
  // for the empty name).
  virtual void DeleteMap(ResMap& map, const std::string& group);

  // --- Loading one record -----------------------------------------------------
  virtual bool DoLoadImage(ImageRes* res);
  virtual bool DoLoadFont(FontRes* res);
  virtual bool DoLoadSound(SoundRes* res);

  // --- Loading groups ---------------------------------------------------------
  // Loads the next record of the group being loaded that is not loaded yet;
  // false when none is left, nothing was started, an error is recorded or the
  // load failed.
  virtual bool LoadNextResource();
  // Called with every record once it loaded.
  virtual void ResourceLoadedHook(BaseRes* res);
  // Makes the group current from its first record and counts one more use.
  virtual void StartLoadResources(const std::string& group);
  virtual void MarkGroupLoaded(const std::string& group);
  // Loads the whole group; false (the group not marked loaded) on an error.
  virtual bool LoadResources(const std::string& group);

  // --- Lookups of loaded resources (throwing) --------------------------------
  virtual SharedImageRef GetImage(const std::string& id);
  virtual int GetSound(const std::string& id);
  virtual Font* GetFont(const std::string& id);

  bool IsGroupLoaded(const std::string& group) const;
  // Records of the group that the manager loads (every record for "").
  int GetNumResources(const std::string& group) const;
  int GetNumImages(const std::string& group) const;
  int GetNumSounds(const std::string& group) const;
  int GetNumFonts(const std::string& group) const;
  // The group being loaded.
  const std::string& GetCurrentGroup() const { return curResGroup_; }
  // The group's use count (0 for a group never started).
  int GetGroupRefCount(const std::string& group) const;

  // --- Lookups that load on demand, or never ----------------------------------
  // Loads the image first when it is not loaded; empty when the id is unknown,
  // the record is the program's or loading fails.
  SharedImageRef GetImageRef(const std::string& id);
  // The image as it is: empty when unknown or not loaded.
  SharedImageRef GetLoadedImageRef(const std::string& id) const;
  SharedImageRef FindImageRef(const std::string& id) const { return GetLoadedImageRef(id); }
  Font* FindFont(const std::string& id);
  Font* GetLoadedFont(const std::string& id) const;
  Font* FindLoadedFont(const std::string& id) const { return GetLoadedFont(id); }

  // The records themselves, null for an unknown id. The program gives its
  // own ("!program") resources their objects through these.
  ImageRes* GetImageRes(const std::string& id) const;
  SoundRes* GetSoundRes(const std::string& id) const;
  FontRes* GetFontRes(const std::string& id) const;

  KivoAppBase* GetApp() const { return app_; }

 protected:
  bool LoadAlphaImage(ImageRes* res, MemoryImage* image);
  bool LoadAlphaGridImage(ImageRes* res, MemoryImage* image);

  // What the application supplies.
  SoundManager* AppSoundManager() const;
  bool AppIs3DAccelerated() const;

  ResMap imageMap_;
  ResMap soundMap_;
  ResMap fontMap_;

 private:
  bool DoParseResources();

  KivoAppBase* app_;
  XMLParser* xmlParser_ = nullptr;
  std::string error_;
  bool hasFailed_ = false;
  // The section being read and its list.
  std::string parseGroup_;
  ResList* parseGroupList_ = nullptr;
  std::string defaultPath_;
  std::string defaultIdPrefix_;
  std::map<std::string, ResList> resGroupMap_;
  // The group being loaded, its list and the position in it.
  std::string curResGroup_;
  ResList* curResGroupList_ = nullptr;
  std::size_t curResGroupPos_ = 0;
  std::set<std::string> loadedGroups_;
  std::map<std::string, int32_t> groupRefCounts_;
  // Shared images (path and variant) whose alpha merge failed.
  std::set<std::string> unmergedImages_;
};

}  // namespace Kivo
