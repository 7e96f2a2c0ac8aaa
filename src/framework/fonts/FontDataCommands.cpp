// The commands of font descriptor scripts.
#include <algorithm>
#include <cstdint>
#include <string>

#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontData.h"
#include "framework/fonts/FontText.h"
#include "framework/util/PathUtil.h"
#include "framework/util/StringUtil.h"
#include "platform/text/CodePage.h"

namespace Kivo {

namespace {

// The order carries meaning: HandleCommand treats each value from LayerRequireTags onward as a
// command whose first parameter is an existing layer. A new command must go on the matching side
// of that border.
enum class Cmd {
  Define,
  CreateHorzSpanRectList,
  SetDefaultPointSize,
  SetCharMap,
  CreateLayer,
  CreateLayerFrom,
  LayerRequireTags,
  LayerExcludeTags,
  LayerPointRange,
  LayerSetPointSize,
  LayerSetDefaultHeight,
  LayerSetImage,
  LayerSetDrawMode,
  LayerSetColorMult,
  LayerSetColorAdd,
  LayerSetAscent,
  LayerSetAscentPadding,
  LayerSetLineSpacingOffset,
  LayerSetOffset,
  LayerSetCharWidths,
  LayerSetSpacing,
  LayerSetImageMap,
  LayerSetCharOffsets,
  LayerSetKerningPairs,
  LayerSetBaseOrder,
  LayerSetCharOrders,
};

struct CommandInfo {
  const char16_t* name;
  // Counts the command name too: LayerSetImage with a layer and a file is 3.
  size_t count;
  Cmd cmd;
};

// Names are matched in upper case on both sides, so scripts may use any case. A command without a
// row here is reported as unknown.
constexpr CommandInfo kCommands[] = {
    {u"Define", 3, Cmd::Define},
    {u"CreateHorzSpanRectList", 4, Cmd::CreateHorzSpanRectList},
    {u"SetDefaultPointSize", 2, Cmd::SetDefaultPointSize},
    {u"SetCharMap", 3, Cmd::SetCharMap},
    {u"CreateLayer", 2, Cmd::CreateLayer},
    {u"CreateLayerFrom", 3, Cmd::CreateLayerFrom},
    {u"LayerRequireTags", 3, Cmd::LayerRequireTags},
    {u"LayerExcludeTags", 3, Cmd::LayerExcludeTags},
    {u"LayerPointRange", 4, Cmd::LayerPointRange},
    {u"LayerSetPointSize", 3, Cmd::LayerSetPointSize},
    {u"LayerSetDefaultHeight", 3, Cmd::LayerSetDefaultHeight},
    {u"LayerSetImage", 3, Cmd::LayerSetImage},
    {u"LayerSetDrawMode", 3, Cmd::LayerSetDrawMode},
    {u"LayerSetColorMult", 3, Cmd::LayerSetColorMult},
    {u"LayerSetColorAdd", 3, Cmd::LayerSetColorAdd},
    {u"LayerSetAscent", 3, Cmd::LayerSetAscent},
    {u"LayerSetAscentPadding", 3, Cmd::LayerSetAscentPadding},
    {u"LayerSetLineSpacingOffset", 3, Cmd::LayerSetLineSpacingOffset},
    {u"LayerSetOffset", 3, Cmd::LayerSetOffset},
    {u"LayerSetCharWidths", 4, Cmd::LayerSetCharWidths},
    {u"LayerSetSpacing", 3, Cmd::LayerSetSpacing},
    {u"LayerSetImageMap", 4, Cmd::LayerSetImageMap},
    {u"LayerSetCharOffsets", 4, Cmd::LayerSetCharOffsets},
    {u"LayerSetKerningPairs", 4, Cmd::LayerSetKerningPairs},
    {u"LayerSetBaseOrder", 3, Cmd::LayerSetBaseOrder},
    {u"LayerSetCharOrders", 4, Cmd::LayerSetCharOrders},
};

// The cast is unchecked, so callers must have ruled out a list first.
const std::u16string& TextOf(const DataElement* e) { return static_cast<const SingleDataElementW*>(e)->text; }

// Takes the number from the element's own text; a name bound by Define is not looked up here,
// unlike in the commands that resolve their lists.
bool ReadInt(const DataElement* e, int& out) {
  return !e->isList && StringToInt(std::u16string_view(TextOf(e)), &out);
}

// The fraction is cut off: 0.5 gives 127 and 1.0 gives 255. The test is phrased so that NaN fails
// it as well and yields 0, because converting NaN or an out-of-range double to int is undefined.
// Values above 1.0 are not clamped, so 2.0 gives 510.
int ToChannel(double v) {
  double scaled = v * 255.0;
  if (!(scaled > -2147483648.0 && scaled < 2147483647.0)) return 0;
  return static_cast<int>(scaled);
}

}  // namespace

// Finds the command, checks its exact parameter count, looks up the layer if it takes one, then
// runs its case. Cases mostly record trouble in invalid or mismatch and leave the report to the
// end; those that return at once have a message of their own or pass on a helper's failure.
// Entries applied before a failure are not undone. The list must start with a plain element, the
// command name.
bool FontData::HandleCommand(ListDataElement& list) {
  const auto& p = list.elements;
  const std::u16string commandName = fonttext::ToUpper(TextOf(p[0]));
  const CommandInfo* info = nullptr;
  for (const CommandInfo& c : kCommands) {
    if (fonttext::ToUpper(c.name) == commandName) {
      info = &c;
      break;
    }
  }
  if (!info) return Error(u"Unknown Command");
  if (p.size() != info->count) return Error(u"Invalid Number of Parameters");

  bool invalid = false;
  bool mismatch = false;
  FontLayer* layer = nullptr;
  // Commands after "CreateLayerFrom" name their layer first.
  if (info->cmd >= Cmd::LayerRequireTags) {
    // A failed lookup skips the whole switch, so the layer cases can use the pointer without
    // testing it.
    if (!LookupLayer(p[1], layer)) invalid = true;
  }

  // A characters parameter: the string list, each entry checked when used.
  auto oneChar = [&](const std::u16string& s, char16_t& c) {
    if (s.size() != 1) {
      // Marks the command as failed, but the calling loops go on, so the other entries still take
      // effect.
      invalid = true;
      return false;
    }
    c = s[0];
    return true;
  };

  if (!invalid) {
    switch (info->cmd) {
      case Cmd::Define: {
        if (p[1]->isList || IsLiteral(fonttext::ToUpper(TextOf(p[1])))) {
          invalid = true;
          break;
        }
        const std::u16string name = TextOf(p[1]);
        // The old binding is dropped before the value is worked out, so a value that mentions the
        // name does not pick up its former content.
        SetDefine(name, nullptr);
        if (p[2]->isList) {
          auto* expanded = new ListDataElement();
          if (!ExpandList(*static_cast<ListDataElement*>(p[2]), *expanded)) {
            // The list has not been handed to SetDefine yet, so it must be freed here.
            delete expanded;
            return false;
          }
          SetDefine(name, expanded);
        } else if (DataElement* bound = GetDefine(TextOf(p[2]))) {
          // A copy gives each name its own element, so rebinding one name leaves the other intact.
          SetDefine(name, bound->Duplicate());
        } else {
          SetDefine(name, p[2]->Duplicate());
        }
        break;
      }
      // Turns a start rect and a row of widths into touching rects: (10 5 100 20) with widths (8
      // 6) gives (10 5 8 20) and (18 5 6 20). The third number of the start rect must be present
      // but does not enter the result.
      case Cmd::CreateHorzSpanRectList: {
        std::vector<int> r, w;
        if (p[1]->isList || !ResolveIntList(p[2], r) || r.size() != 4 || !ResolveIntList(p[3], w)) {
          invalid = true;
          break;
        }
        auto* rects = new ListDataElement();
        // A 64-bit sum, so many wide spans cannot overflow an int while adding up.
        int64_t x = r[0];
        auto text = [](int64_t v) {
          std::string s = std::to_string(v);
          return std::u16string(s.begin(), s.end());
        };
        for (int width : w) {
          auto* one = new ListDataElement();
          one->elements.push_back(new SingleDataElementW(text(x)));
          one->elements.push_back(new SingleDataElementW(text(r[1])));
          one->elements.push_back(new SingleDataElementW(text(width)));
          one->elements.push_back(new SingleDataElementW(text(r[3])));
          rects->elements.push_back(one);
          x += width;
        }
        SetDefine(TextOf(p[1]), rects);
        break;
      }
      case Cmd::SetDefaultPointSize:
        if (!ReadInt(p[1], defaultPointSize)) invalid = true;
        break;
      case Cmd::SetCharMap: {
        std::vector<std::u16string> from, to;
        if (!ResolveStringList(p[1], from) || !ResolveStringList(p[2], to)) {
          invalid = true;
          break;
        }
        // Tested before the loop, so lists of unequal length change nothing in the map.
        if (from.size() != to.size()) {
          mismatch = true;
          break;
        }
        for (size_t i = 0; i < from.size(); ++i) {
          char16_t a, b;
          if (!oneChar(from[i], a) || !oneChar(to[i], b)) continue;
          // The map has 256 one-byte entries, so both codes are reduced to their low byte.
          charMap[a & 0xFF] = static_cast<uint8_t>(b & 0xFF);
        }
        break;
      }
      case Cmd::CreateLayer:
      case Cmd::CreateLayerFrom: {
        if (p[1]->isList) {
          invalid = true;
          break;
        }
        FontLayer* from = nullptr;
        if (info->cmd == Cmd::CreateLayerFrom && !LookupLayer(p[2], from)) {
          invalid = true;
          break;
        }
        // Checked ahead of AddLayer, so its null result for a taken name does not arise and no
        // layer is copied in vain.
        if (layerTable.count(fonttext::ToUpper(TextOf(p[1])))) return Error(u"Layer Already Exists");
        AddLayer(TextOf(p[1]), from ? std::make_unique<FontLayer>(*from) : std::make_unique<FontLayer>(this));
        break;
      }
      case Cmd::LayerRequireTags:
      case Cmd::LayerExcludeTags: {
        std::vector<std::u16string> tags;
        if (!ResolveStringList(p[2], tags)) {
          invalid = true;
          break;
        }
        auto& target = info->cmd == Cmd::LayerRequireTags ? layer->requiredTags : layer->excludedTags;
        // Tags are added to those already there, so repeating the command extends the list.
        for (const auto& t : tags) target.push_back(fonttext::ToUpper(t));
        break;
      }
      case Cmd::LayerPointRange: {
        int lo, hi;
        if (!ReadInt(p[2], lo) || !ReadInt(p[3], hi)) {
          invalid = true;
          break;
        }
        // Stored only after both numbers were read, so a bad upper bound leaves the old range
        // whole.
        layer->minPointSize = lo;
        layer->maxPointSize = hi;
        break;
      }
      case Cmd::LayerSetPointSize:
        if (!ReadInt(p[2], layer->pointSize)) invalid = true;
        break;
      case Cmd::LayerSetDefaultHeight:
        if (!ReadInt(p[2], layer->defaultHeight)) invalid = true;
        break;
      case Cmd::LayerSetAscent:
        if (!ReadInt(p[2], layer->ascent)) invalid = true;
        break;
      case Cmd::LayerSetAscentPadding:
        if (!ReadInt(p[2], layer->ascentPadding)) invalid = true;
        break;
      case Cmd::LayerSetLineSpacingOffset:
        if (!ReadInt(p[2], layer->lineSpacingOffset)) invalid = true;
        break;
      case Cmd::LayerSetSpacing:
        if (!ReadInt(p[2], layer->spacing)) invalid = true;
        break;
      case Cmd::LayerSetBaseOrder:
        if (!ReadInt(p[2], layer->baseOrder)) invalid = true;
        break;
      case Cmd::LayerSetImage: {
        std::u16string file;
        if (!ResolveString(p[2], file)) {
          invalid = true;
          break;
        }
        // Relative to the descriptor's folder, "." and ".." steps resolved.
        std::string path = ResolvePath(platform::WideToCp1251(file), GetFileDir(sourceFile, false));
        // LoadLayerImage has already reported its failure; returning here avoids a second message.
        if (!LoadLayerImage(layer, path)) return false;
        break;
      }
      case Cmd::LayerSetDrawMode: {
        int mode;
        if (!ReadInt(p[2], mode) || (mode != 0 && mode != 1)) {
          invalid = true;
          break;
        }
        layer->drawMode = mode;
        break;
      }
      case Cmd::LayerSetColorMult:
      case Cmd::LayerSetColorAdd: {
        std::vector<double> v;
        if (!ResolveDoubleList(p[2], v) || v.size() != 4) {
          invalid = true;
          break;
        }
        // The list (1 0.5 0 1) becomes the channels 255, 127, 0, 255.
        Color c(ToChannel(v[0]), ToChannel(v[1]), ToChannel(v[2]), ToChannel(v[3]));
        (info->cmd == Cmd::LayerSetColorMult ? layer->colorMult : layer->colorAdd) = c;
        break;
      }
      case Cmd::LayerSetOffset: {
        std::vector<int> v;
        if (!ResolveIntList(p[2], v) || v.size() != 2) {
          invalid = true;
          break;
        }
        layer->offset = IntPoint{v[0], v[1]};
        break;
      }
      case Cmd::LayerSetCharWidths:
      case Cmd::LayerSetCharOrders: {
        std::vector<std::u16string> chars;
        std::vector<int> v;
        if (!ResolveStringList(p[2], chars) || !ResolveIntList(p[3], v)) {
          invalid = true;
          break;
        }
        // Characters and values are paired by position, so unequal lengths are refused before the
        // first entry is stored.
        if (chars.size() != v.size()) {
          mismatch = true;
          break;
        }
        for (size_t i = 0; i < chars.size(); ++i) {
          char16_t c;
          if (!oneChar(chars[i], c)) continue;
          (info->cmd == Cmd::LayerSetCharWidths ? layer->Char(c).width : layer->Char(c).order) = v[i];
        }
        break;
      }
      case Cmd::LayerSetImageMap:
      case Cmd::LayerSetCharOffsets: {
        std::vector<std::u16string> chars;
        ListDataElement values;
        if (!ResolveStringList(p[2], chars) || !ResolveList(p[3], values)) {
          invalid = true;
          break;
        }
        if (chars.size() != values.elements.size()) {
          mismatch = true;
          break;
        }
        const bool imageMap = info->cmd == Cmd::LayerSetImageMap;
        // The rects below are checked against this image, so a script must call LayerSetImage
        // first.
        if (imageMap && !layer->image.GetImage()) return Error(u"Layer image not set");
        // An image map entry is x, y, width and height; an offset entry is just x and y.
        const size_t want = imageMap ? 4 : 2;
        for (size_t i = 0; i < chars.size(); ++i) {
          char16_t c;
          std::vector<int> v;
          if (!oneChar(chars[i], c)) continue;
          if (!ResolveIntList(values.elements[i], v) || v.size() != want) {
            invalid = true;
            continue;
          }
          if (imageMap) {
            Rect r(v[0], v[1], v[2], v[3]);
            // Unlike a malformed entry, which is skipped, a rect outside the image ends the
            // command; the check has reported it.
            if (!CheckedImageRect(layer, r)) return false;
            layer->Char(c).imageRect = r;
          } else {
            layer->Char(c).offset = IntPoint{v[0], v[1]};
          }
        }
        // The height is taken over the layer's whole set of glyphs, not only those just mapped: a
        // rect 20 high with a y offset of 3 counts as 23. It replaces a value from an earlier
        // LayerSetDefaultHeight, and offsets set later do not update it, so the order of these
        // commands in a script matters.
        if (imageMap) {
          int tallest = 0;
          for (int b = 0; b < 256; ++b) {
            const CharData* block = layer->Block(b);
            // Blocks appear only once one of their characters has been touched.
            if (!block) continue;
            for (int j = 0; j < 256; ++j)
              tallest = std::max(tallest, block[j].imageRect.height + block[j].offset.y);
          }
          layer->defaultHeight = tallest;
        }
        break;
      }
      case Cmd::LayerSetKerningPairs: {
        std::vector<std::u16string> pairs;
        std::vector<int> v;
        if (!ResolveStringList(p[2], pairs) || !ResolveIntList(p[3], v)) {
          invalid = true;
          break;
        }
        if (pairs.size() != v.size()) {
          mismatch = true;
          break;
        }
        for (size_t i = 0; i < pairs.size(); ++i) {
          // An entry is exactly two characters, written together as one string.
          if (pairs[i].size() != 2) {
            invalid = true;
            continue;
          }
          char16_t a = pairs[i][0], b = pairs[i][1];
          // A character without metrics takes no kerning: the pairs end here,
          // and the command with them.
          if (!layer->Block(a >> 8)) return true;
          // The amount is stored with the first character under the second: "AV" with -2 sets V in
          // A's table. Only the low 8 bits survive, read as signed, so 254 also means -2. The test
          // above looks at the block of 256, so A passes as soon as any character from 0 to 255
          // has a record.
          layer->Char(a).kerning[b] = static_cast<int8_t>(static_cast<uint8_t>(v[i] & 0xFF));
        }
        break;
      }
    }
  }
  // Shared end of the cases that left by break, so a bad parameter found in several entries gives
  // one message here.
  if (invalid) return Error(u"Invalid Paramater Type");
  if (mismatch) return Error(u"List Size Mismatch");
  return true;
}

}  // namespace Kivo
