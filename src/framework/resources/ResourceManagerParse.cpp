// Reading resource manifests into records.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceValues.h"
#include "framework/util/PathUtil.h"
#include "framework/xml/XMLParser.h"
#include "platform/text/CodePage.h"

namespace Kivo {

namespace {

// Definitions from every manager are added one at a time.
std::mutex& ParseLock() {
  // Being local and static, the mutex is built on first use, even when threads race for it, and is
  // one for the whole process rather than one per manager.
  static std::mutex lock;
  return lock;
}

using Attributes = std::map<std::u16string, std::u16string>;

// The pointer leads into the map, so it holds only while that entry lives. Null means the
// attribute is absent, which differs from present but empty.
const std::u16string* Find(const Attributes& attributes, const char16_t* name) {
  auto it = attributes.find(name);
  return it == attributes.end() ? nullptr : &it->second;
}

// Presence alone counts and the value is ignored: nopal="0" turns palettes off just as nopal="1"
// does.
bool Has(const Attributes& attributes, const char16_t* name) { return attributes.count(name) != 0; }

std::string Narrow(const std::u16string& text) { return platform::WideToCp1251(text); }

}  // namespace

bool ResourceManager::Fail(const std::string& text) {
  if (hasFailed_) return false;
  hasFailed_ = true;
  if (!xmlParser_) {
    error_ = text;
    return false;
  }
  error_ = text;
  const int line = xmlParser_->GetCurrentLineNum();
  if (line > 0) error_ += " on Line " + std::to_string(line);
  if (!xmlParser_->GetFileName().empty()) error_ += " in File '" + xmlParser_->GetFileName() + "'";
  return false;
}

bool ResourceManager::ParseResourcesFile(const std::string& fileName) {
  auto parser = std::make_unique<XMLParser>();
  // Fail and the Parse methods reach the parser through this borrowed pointer. The local
  // unique_ptr owns it, so the member has to be null again before this method returns.
  xmlParser_ = parser.get();
  if (!parser->OpenFile(fileName)) Fail("Resource file not found: " + fileName);

  XMLElement element;
  bool manifest = false;
  while (!parser->HasFailed()) {
    if (!parser->NextElement(&element)) {
      if (parser->HasFailed()) Fail(Narrow(parser->GetErrorText()));
      break;
    }
    if (element.type == XMLElement::TYPE_START) {
      // The first start tag decides; whatever comes before it is skipped.
      manifest = element.value == u"ResourceManifest";
      break;
    }
  }
  if (!manifest) Fail("Expecting ResourceManifest tag");

  DoParseResources();
  xmlParser_ = nullptr;
  return !hasFailed_;
}

bool ResourceManager::DoParseResources() {
  if (!xmlParser_->HasFailed()) {
    XMLElement element;
    while (xmlParser_->NextElement(&element)) {
      if (element.type == XMLElement::TYPE_START) {
        if (element.value != u"Resources") {
          Fail("Invalid Section '" + Narrow(element.value) + "'");
          break;
        }
        const std::u16string* id = Find(element.attributes, u"id");
        parseGroup_ = id ? Narrow(*id) : std::string();
        if (parseGroup_.empty()) {
          Fail("No id specified.");
          break;
        }
        // Map nodes do not move, so this pointer stays good when later sections add groups. A
        // second section with the same id continues the same list.
        parseGroupList_ = &resGroupMap_[parseGroup_];
        if (!ParseResources()) break;
      } else if (element.type == XMLElement::TYPE_ELEMENT) {
        Fail("Element Not Expected '" + Narrow(element.value) + "'");
        break;
      }
    }
  }
  // NextElement also returns false on a parser error, and ParseResources passes that on without
  // recording it. Here it becomes the manager's error, unless an earlier one is kept.
  if (xmlParser_->HasFailed()) Fail(Narrow(xmlParser_->GetErrorText()));
  return !hasFailed_;
}

bool ResourceManager::ParseResources() {
  XMLElement element;
  for (;;) {
    // Input ending inside a section is a failure, since success needs the section's end tag.
    if (!xmlParser_->NextElement(&element)) return false;
    if (element.type == XMLElement::TYPE_START) {
      bool parsed;
      if (element.value == u"Image") parsed = ParseImageResource(element);
      else if (element.value == u"Sound") parsed = ParseSoundResource(element);
      else if (element.value == u"Font") parsed = ParseFontResource(element);
      else if (element.value == u"SetDefaults") parsed = ParseSetDefaults(element);
      else return Fail("Invalid Section '" + Narrow(element.value) + "'");
      if (!parsed) return false;
      // The next item after a resource's start tag must be its end tag, so nested elements or text
      // inside a resource are refused.
      XMLElement end;
      if (!xmlParser_->NextElement(&end)) return false;
      if (end.type != XMLElement::TYPE_END) return Fail("Unexpected element found.");
    } else if (element.type == XMLElement::TYPE_ELEMENT) {
      return Fail("Element Not Expected '" + Narrow(element.value) + "'");
    } else if (element.type == XMLElement::TYPE_END) {
      return true;
    }
  }
}

bool ResourceManager::ParseCommonResource(XMLElement& element, BaseRes* res, ResMap& map) {
  // Held until return, so it covers the map insert and the list append. The fields particular to a
  // kind are filled in by the callers after it is released.
  std::lock_guard<std::mutex> hold(ParseLock());
  const std::u16string* path = Find(element.attributes, u"path");
  if (!path || path->empty()) return Fail("No path specified.");

  res->xmlAttributes = element.attributes;
  res->fromProgram = false;
  // Paths starting with '!' are special names, not files, so the default path is left off. The
  // emptiness check above makes reading the first character valid.
  if ((*path)[0] == u'!') {
    res->path = Narrow(*path);
    if (*path == u"!program") res->fromProgram = true;
  } else {
    res->path = defaultPath_ + Narrow(*path);
  }

  const std::u16string* id = Find(element.attributes, u"id");
  // The prefix applies to a given id and to one derived from the path's file name alike.
  res->id = defaultIdPrefix_ + (id ? Narrow(*id) : GetFileName(res->path, true));
  res->resGroup = parseGroup_;

  // Ids are unique per kind across all groups, though an image and a sound may share one.
  // Inserting before the append keeps a refused duplicate out of the group list, so the caller can
  // delete it.
  if (!map.emplace(res->id, res).second) return Fail("Resource already defined.");
  if (parseGroupList_) parseGroupList_->push_back(res);
  return true;
}

bool ResourceManager::ParseSoundResource(XMLElement& element) {
  auto* res = new SoundRes();
  // On failure neither the map nor the group list holds the record, so it is deleted here. After
  // success the map owns it.
  if (!ParseCommonResource(element, res, soundMap_)) {
    delete res;
    return false;
  }
  const Attributes& a = element.attributes;
  if (const std::u16string* volume = Find(a, u"volume")) {
    double value = 0;
    // Text that is no number leaves the record's default of -1.0 in place.
    if (ScanReal(*volume, &value)) res->volume = value;
  }
  if (const std::u16string* pan = Find(a, u"pan")) {
    int value = 0;
    if (ScanInt(*pan, &value)) res->panning = value;
  }
  return true;
}

bool ResourceManager::ParseImageResource(XMLElement& element) {
  auto* res = new ImageRes();
  // Once this succeeds the map owns the record and the group list points to it. The later failures
  // in this method therefore return without deleting it; a delete there would leave both with a
  // dangling pointer.
  if (!ParseCommonResource(element, res, imageMap_)) {
    delete res;
    return false;
  }
  const Attributes& a = element.attributes;
  res->palletize = !Has(a, u"nopal");
  res->a4r4g4b4 = Has(a, u"a4r4g4b4");
  res->a8r8g8b8 = Has(a, u"a8r8g8b8");
  res->ddSurface = Has(a, u"ddsurface");
  const bool threeD = AppIs3DAccelerated();
  // The display mode is asked at parse time and the answer stored. With nobits3d alone, purgeBits
  // is true on the 3D road and false on the 2D one.
  res->purgeBits = Has(a, u"nobits") || (threeD && Has(a, u"nobits3d")) || (!threeD && Has(a, u"nobits2d"));
  res->minimizeSubdivisions = Has(a, u"minsubdivide");

  if (const std::u16string* v = Find(a, u"alphaimage")) res->alphaImage = defaultPath_ + Narrow(*v);
  if (const std::u16string* v = Find(a, u"alphacolor")) {
    uint32_t color = 0;
    if (ScanHex(*v, &color)) res->alphaColor = color;
  }
  if (const std::u16string* v = Find(a, u"variant")) res->variant = Narrow(*v);
  if (const std::u16string* v = Find(a, u"alphagrid")) res->alphaGridImage = defaultPath_ + Narrow(*v);
  // A missing attribute keeps the default of 1, while text without a number reads as 0 and so
  // fails the grid check below.
  if (const std::u16string* v = Find(a, u"rows")) res->rows = AtoiLike(*v);
  if (const std::u16string* v = Find(a, u"cols")) res->cols = AtoiLike(*v);
  // A grid is divided into its cells when it loads: an empty one, or one with
  // more cells along a side than an image has pixels, is refused here and
  // again at load time.
  if (!IsValidGrid(res->rows, res->cols)) return Fail("Invalid grid size.");

  int animType = ImageAnimation::None;
  if (const std::u16string* v = Find(a, u"anim")) {
    // Lowered first, so "Loop" and "LOOP" match too.
    const std::string word = platform::ToLower1251(Narrow(*v));
    if (word == "none") animType = ImageAnimation::None;
    else if (word == "once") animType = ImageAnimation::Once;
    else if (word == "loop") animType = ImageAnimation::Loop;
    else if (word == "pingpong") animType = ImageAnimation::PingPong;
    else return Fail("Invalid animation type.");
  }
  res->animInfo.type = animType;
  if (animType != ImageAnimation::None) {
    int beginDelay = 0, endDelay = 0;
    if (const std::u16string* v = Find(a, u"framedelay")) res->animInfo.frameDelay = AtoiLike(*v);
    if (const std::u16string* v = Find(a, u"begindelay")) beginDelay = AtoiLike(*v);
    if (const std::u16string* v = Find(a, u"enddelay")) endDelay = AtoiLike(*v);
    if (const std::u16string* v = Find(a, u"perframedelay")) res->animInfo.perFrameDelays = ReadIntVector(*v);
    if (const std::u16string* v = Find(a, u"framemap")) res->animInfo.frameMap = ReadIntVector(*v);
    // Compute comes last because it takes the delays read above. The larger side is passed: 1 row
    // by 8 columns gives 8, and so does 8 by 1.
    res->animInfo.Compute(res->rows > res->cols ? res->rows : res->cols, beginDelay, endDelay);
  }
  return true;
}

bool ResourceManager::ParseFontResource(XMLElement& element) {
  auto* res = new FontRes();
  if (!ParseCommonResource(element, res, fontMap_)) {
    delete res;
    return false;
  }
  const Attributes& a = element.attributes;
  if (const std::u16string* v = Find(a, u"image")) res->imagePath = Narrow(*v);
  if (const std::u16string* v = Find(a, u"tags")) res->tags = Narrow(*v);

  static constexpr std::string_view kSysPrefix = "!sys:";
  // The leading '!' made ParseCommonResource leave the default path off, which is why the prefix
  // is still at position 0. "!sys:Name" becomes "Name".
  if (res->path.compare(0, kSysPrefix.size(), kSysPrefix) == 0) {
    res->sysFont = true;
    res->path = res->path.substr(kSysPrefix.size());
    const std::u16string* size = Find(a, u"size");
    res->size = size ? AtoiLike(*size) : 0;
    // A missing, unreadable, zero or negative size ends here. The map already owns the record, so
    // it is not deleted.
    if (res->size < 1) return Fail("SysFont needs point size");
    res->bold = Has(a, u"bold");
    res->italic = Has(a, u"italic");
    res->underline = Has(a, u"underline");
  } else {
    res->sysFont = false;
  }
  return true;
}

bool ResourceManager::ParseSetDefaults(XMLElement& element) {
  const Attributes& a = element.attributes;
  if (const std::u16string* v = Find(a, u"path")) {
    // An empty value resets the default path rather than naming the root.
    defaultPath_ = v->empty() ? std::string() : RemoveTrailingSlash(Narrow(*v)) + "/";
  }
  // No separator is added to the id prefix: "IMG_" and "A" give "IMG_A".
  if (const std::u16string* v = Find(a, u"idprefix")) defaultIdPrefix_ = RemoveTrailingSlash(Narrow(*v));
  return true;
}

}  // namespace Kivo
