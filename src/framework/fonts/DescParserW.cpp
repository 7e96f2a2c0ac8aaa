/*
 * Turns the bytes of a descriptor script into commands for a derived class. LoadBytes cuts the
 * text at semicolons outside quotes, ProcessCommand splits each command into a tree of words and
 * lists, and HandleCommand receives that tree. The Resolve functions replace names in such trees
 * by values from the table that SetDefine fills. A command that returns false ends the load, and
 * the line number and command text are current only while a command runs.
 */
#include "framework/fonts/DescParserW.h"

#include "framework/fonts/FontText.h"
#include "framework/pak/PakInterface.h"
#include "framework/util/StringUtil.h"

namespace Kivo {

namespace {

// The whole file through the data archives, which fall back to the disk.
bool ReadThroughPak(const std::string& path, std::string& bytes) {
  PakFileHandle* file = PakFOpen(path, "rb");
  if (!file) return false;
  bytes.clear();
  char buffer[65536];
  for (;;) {
    size_t got = PakFRead(buffer, 1, sizeof buffer, file);
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  PakFClose(file);
  return true;
}

DescriptorFileReader g_reader = nullptr;

// The characters of a script: single bytes, or 16-bit units after a byte-order mark.
class ScriptChars {
 public:
  // Only 0xFE and 0xFF, in either order, add up to 0x1FD, and the one that comes first gives the
  // byte order. The string is held by reference and must outlive this object.
  explicit ScriptChars(const std::string& bytes) : bytes_(bytes) {
    if (bytes.size() >= 2) {
      unsigned char a = static_cast<unsigned char>(bytes[0]);
      unsigned char b = static_cast<unsigned char>(bytes[1]);
      if (a + b == 0x1FD) {
        wide_ = true;
        bigEndian_ = (a == 0xFE);
        pos_ = 2;
      }
    }
  }
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  // -1 at the end of input.
  int Next() {
    if (!wide_) {
      if (pos_ >= bytes_.size()) return -1;
      return static_cast<unsigned char>(bytes_[pos_++]);
    }
    // A lone last byte cannot form a unit. Moving to the end makes AtEnd true, without which
    // LoadBytes would loop for ever.
    if (pos_ + 2 > bytes_.size()) {
      pos_ = bytes_.size();
      return -1;
    }
    unsigned lo = static_cast<unsigned char>(bytes_[pos_]);
    unsigned hi = static_cast<unsigned char>(bytes_[pos_ + 1]);
    pos_ += 2;
    unsigned c = bigEndian_ ? (lo << 8 | hi) : (hi << 8 | lo);
    if (c == 0xFFFF) return -1;
    return static_cast<int>(c);
  }

 private:
  const std::string& bytes_;
  size_t pos_ = 0;
  bool wide_ = false;
  bool bigEndian_ = false;
};

// Nesting depth and element count of a value, counting stops past the limit.
void Measure(const DataElement* e, int depth, size_t& count, int& deepest) {
  // count carries on from the caller's total, and depth is the level this element would have in
  // the expanded list. Stopping at the limits keeps a huge bound value from being walked in full.
  ++count;
  if (e->isList && depth > deepest) deepest = depth;
  if (!e->isList || count > DescParserW::MaxListElements || deepest > DescParserW::MaxListDepth) return;
  for (const DataElement* child : static_cast<const ListDataElement*>(e)->elements) {
    Measure(child, depth + 1, count, deepest);
    if (count > DescParserW::MaxListElements || deepest > DescParserW::MaxListDepth) return;
  }
}

bool IsSeparator(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u','; }

}  // namespace

void SetDescriptorFileReader(DescriptorFileReader reader) { g_reader = reader; }

bool ReadDescriptorFile(const std::string& path, std::string& bytes) {
  return g_reader ? g_reader(path, bytes) : ReadThroughPak(path, bytes);
}

DescParserW::DescParserW() = default;

DescParserW::~DescParserW() {
  for (auto& entry : defines_) delete entry.second;
}

bool DescParserW::Error(const std::u16string& text) {
  errorText_ = text;
  return false;
}

DataElement* DescParserW::GetDefine(const std::u16string& name) {
  auto it = defines_.find(fonttext::ToUpper(name));
  return it == defines_.end() ? nullptr : it->second;
}

void DescParserW::SetDefine(const std::u16string& name, DataElement* value) {
  std::u16string key = fonttext::ToUpper(name);
  auto it = defines_.find(key);
  if (it != defines_.end()) {
    // The old value is deleted before the new one is stored, so value must not be the one already
    // bound here.
    delete it->second;
    defines_.erase(it);
  }
  if (value) defines_[key] = value;
}

bool DescParserW::LoadFile(const std::string& path) {
  currentLine_ = 0;
  errorText_.clear();
  std::string bytes;
  if (!ReadDescriptorFile(path, bytes)) return false;
  return LoadBytes(bytes);
}

bool DescParserW::LoadBytes(const std::string& bytes) {
  currentLine_ = 0;
  ScriptChars chars(bytes);
  int lineCounter = 0;
  bool ok = true;
  while (!chars.AtEnd()) {
    // Each command begins as if at the start of a line, so a # after a semicolon opens a comment;
    // in the middle of a command's line it is an ordinary character.
    bool inComment = false, atLineStart = true, inSingle = false, inDouble = false, backslash = false;
    currentCommand_.clear();
    for (;;) {
      int c = chars.Next();
      if (c < 0) break;
      if (c == 13) continue;
      if (c == 10) ++lineCounter;
      if (atLineStart) {
        if (c == ' ' || c == '\t' || c == '\n') continue;
        atLineStart = false;
        if (c == '#') {
          inComment = true;
          continue;
        }
      }
      if (c == '\n') atLineStart = true;
      if (inComment) {
        if (c == '\n') inComment = false;
        continue;
      }
      // Inside quotes a backslash is held until the next character, so an escaped quote does not
      // end the string. Both are then stored, and SplitToListAt removes the backslash.
      if ((inSingle || inDouble) && c == '\\' && !backslash) {
        backslash = true;
        continue;
      }
      if (c == '\'' && !inDouble && !backslash) inSingle = !inSingle;
      else if (c == '"' && !inSingle && !backslash) inDouble = !inDouble;
      if (c == ';' && !inSingle && !inDouble) break;
      if (backslash) {
        currentCommand_ += u'\\';
        backslash = false;
      }
      // Only the first stored character sets the line, so a command over several lines reports the
      // one it began on.
      if (currentCommand_.empty()) currentLine_ = lineCounter + 1;
      currentCommand_ += static_cast<char16_t>(c);
    }
    if (!currentCommand_.empty()) {
      if (!ProcessCommand(currentCommand_)) {
        ok = false;
        break;
      }
    }
  }
  currentCommand_.clear();
  currentLine_ = 0;
  return ok;
}

bool DescParserW::ProcessCommand(const std::u16string& command) {
  ListDataElement list;
  if (!SplitToList(command, list, false)) return false;
  if (list.elements.empty()) return true;
  if (list.elements[0]->isList) return Error(u"Missing Command");
  return HandleCommand(list);
}

bool DescParserW::SplitToList(const std::u16string& text, ListDataElement& target, bool inList, size_t* position) {
  size_t start = 0;
  // A given position is moved past what was read, so the caller can carry on from there. inList
  // means the opening bracket was already consumed, hence depth 1.
  size_t& pos = position ? *position : start;
  return SplitToListAt(text, target, inList, pos, inList ? 1 : 0);
}

bool DescParserW::SplitToListAt(const std::u16string& text, ListDataElement& target, bool inList, size_t& pos,
                                int depth) {
  bool inSingle = false, inDouble = false, backslash = false;
  SingleDataElementW* current = nullptr;
  // Starts a word on demand; a separator ends it by clearing current. The word belongs to target
  // from the start, so an error return does not leak it.
  auto add = [&](char16_t c) {
    if (!current) {
      current = new SingleDataElementW();
      target.elements.push_back(current);
    }
    current->text += c;
  };
  while (pos < text.size()) {
    char16_t c = text[pos++];
    if (backslash) {
      add(c);
      backslash = false;
      continue;
    }
    if (c == u'\'' && !inDouble) inSingle = !inSingle;
    else if (c == u'"' && !inSingle) inDouble = !inDouble;
    if (c == u'\\') {
      backslash = true;
    } else if (inSingle || inDouble) {
      add(c);
    } else if (c == u')') {
      // pos is shared with the enclosing call, which resumes just after this bracket: set (1, 2)
      // gives the word set and a list of 1 and 2.
      if (inList) return true;
      return Error(u"Unexpected List End");
    } else if (c == u'(') {
      // A list must stand apart from the word before it: a (b) is two elements, a(b) is an error.
      if (current) return Error(u"Unexpected List Start");
      // The top level is depth 0, so 64 nested lists pass and the 65th fails, which also bounds
      // the recursion.
      if (depth >= MaxListDepth) return Error(u"List Nesting Too Deep");
      auto* list = new ListDataElement();
      target.elements.push_back(list);
      if (!SplitToListAt(text, *list, true, pos, depth + 1)) return false;
    } else if (IsSeparator(c)) {
      current = nullptr;
    } else {
      add(c);
    }
  }
  if (inSingle) return Error(u"Unterminated Single Quotes");
  if (inDouble) return Error(u"Unterminated Double Quotes");
  if (inList) return Error(u"Unterminated List");
  return true;
}

bool DescParserW::IsLiteral(const std::u16string& text) {
  if (text.empty()) return false;
  char16_t c = text[0];
  return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'\'' || c == u'"';
}

std::u16string DescParserW::StripQuotes(const std::u16string& text) {
  if (text.empty() || (text[0] != u'\'' && text[0] != u'"')) return text;
  char16_t quote = text[0];
  std::u16string out;
  bool previousQuote = false;
  for (char16_t c : text) {
    if (c == quote) {
      // The first quote of a run is dropped and later ones are kept, so 'a''b' becomes a'b. Quotes
      // of the other kind stay as they are.
      if (previousQuote) out += c;
      previousQuote = true;
    } else {
      out += c;
      previousQuote = false;
    }
  }
  return out;
}

std::u16string DescParserW::ElementToText(const DataElement* element) {
  if (!element) return std::u16string();
  if (!element->isList) return static_cast<const SingleDataElementW*>(element)->text;
  const auto* list = static_cast<const ListDataElement*>(element);
  std::u16string out = u"(";
  for (size_t i = 0; i < list->elements.size(); ++i) {
    if (i) out += u", ";
    out += ElementToText(list->elements[i]);
  }
  out += u")";
  return out;
}

bool DescParserW::ExpandList(const ListDataElement& source, ListDataElement& dest) {
  // The size count starts afresh for each expansion. Results are appended to dest, which may hold
  // part of them after a failure.
  expandCount_ = 0;
  return ExpandListAt(source, dest, 1);
}

bool DescParserW::ExpandListAt(const ListDataElement& source, ListDataElement& dest, int depth) {
  for (const DataElement* e : source.elements) {
    if (e->isList) {
      if (depth >= MaxListDepth) return Error(u"List Nesting Too Deep");
      auto* list = new ListDataElement();
      dest.elements.push_back(list);
      if (!ExpandListAt(*static_cast<const ListDataElement*>(e), *list, depth + 1)) return false;
      continue;
    }
    const std::u16string& text = static_cast<const SingleDataElementW*>(e)->text;
    if (text.empty()) continue;
    if (text[0] == u'\'' || text[0] == u'"') {
      if (++expandCount_ > MaxListElements) return Error(u"List Too Large");
      // Quotes are lost here, so the result must not be expanded again: a stripped string could
      // then be looked up as a name.
      dest.elements.push_back(new SingleDataElementW(StripQuotes(text)));
    } else if (IsLiteral(text)) {
      if (++expandCount_ > MaxListElements) return Error(u"List Too Large");
      dest.elements.push_back(new SingleDataElementW(text));
    } else {
      DataElement* bound = GetDefine(text);
      if (!bound) return Error(u"Unable to Dereference \"" + text + u"\"");
      // Names may hold lists built from other names: the copy must keep
      // within the nesting and size limits, or scripts could grow values
      // without bound.
      int deepest = 0;
      // The copy would hang one level below this list, so a flat list whose name is used at depth
      // 1 measures as 2. Measuring comes first so that an oversized value is never copied.
      Measure(bound, depth + 1, expandCount_, deepest);
      if (deepest > MaxListDepth) return Error(u"List Nesting Too Deep");
      if (expandCount_ > MaxListElements) return Error(u"List Too Large");
      dest.elements.push_back(bound->Duplicate());
    }
  }
  return true;
}

bool DescParserW::ResolveString(const DataElement* element, std::u16string& out) {
  out.clear();
  if (!element || element->isList) return false;
  const std::u16string& text = static_cast<const SingleDataElementW*>(element)->text;
  // A binding wins over the text itself: with TITLE bound to 'Big' the result is Big, and without
  // a binding it is TITLE.
  if (DataElement* bound = GetDefine(text)) {
    if (bound->isList) return false;
    out = StripQuotes(static_cast<SingleDataElementW*>(bound)->text);
    return true;
  }
  out = StripQuotes(text);
  return true;
}

bool DescParserW::ResolveStringList(const DataElement* element, std::vector<std::u16string>& out) {
  out.clear();
  if (!element) return false;
  ListDataElement expanded;
  const ListDataElement* list;
  if (element->isList) {
    if (!ExpandList(*static_cast<const ListDataElement*>(element), expanded)) return false;
    list = &expanded;
  } else {
    const std::u16string& text = static_cast<const SingleDataElementW*>(element)->text;
    DataElement* bound = GetDefine(text);
    if (!bound) return Error(u"Unable to Dereference \"" + text + u"\"");
    if (!bound->isList) return false;
    // A bound list is read as it stands: names in it are not looked up and quotes are not
    // stripped, unlike a list written in place.
    list = static_cast<ListDataElement*>(bound);
  }
  for (const DataElement* e : list->elements) {
    // The list must be flat; a nested list fails the whole call and leaves out empty.
    if (e->isList) {
      out.clear();
      return false;
    }
    out.push_back(static_cast<const SingleDataElementW*>(e)->text);
  }
  return true;
}

bool DescParserW::ResolveList(const DataElement* element, ListDataElement& out) {
  if (!element) return false;
  if (element->isList) return ExpandList(*static_cast<const ListDataElement*>(element), out);
  DataElement* bound = GetDefine(static_cast<const SingleDataElementW*>(element)->text);
  if (!bound || !bound->isList) return false;
  // A bound list replaces what out holds, while a list written in place is appended to it.
  out.CopyFrom(*static_cast<ListDataElement*>(bound));
  return true;
}

bool DescParserW::ResolveIntList(const DataElement* element, std::vector<int>& out) {
  out.clear();
  std::vector<std::u16string> texts;
  if (!ResolveStringList(element, texts)) return false;
  for (const auto& t : texts) {
    int v;
    // One element that does not convert fails the whole call and empties out, so callers get no
    // partial list.
    if (!StringToInt(std::u16string_view(t), &v)) {
      out.clear();
      return false;
    }
    out.push_back(v);
  }
  return true;
}

bool DescParserW::ResolveDoubleList(const DataElement* element, std::vector<double>& out) {
  out.clear();
  std::vector<std::u16string> texts;
  if (!ResolveStringList(element, texts)) return false;
  for (const auto& t : texts) {
    double v;
    // As with integers, no partial result is left behind.
    if (!StringToReal(std::u16string_view(t), &v)) {
      out.clear();
      return false;
    }
    out.push_back(v);
  }
  return true;
}

}  // namespace Kivo
