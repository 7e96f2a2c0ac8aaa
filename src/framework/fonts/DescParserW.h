#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "framework/fonts/DataElement.h"

namespace Kivo {

// Reads the whole of a descriptor file into bytes; false when it cannot be
// opened. The default reads through the data archives (PakFOpen), which
// fall back to the disk.
using DescriptorFileReader = bool (*)(const std::string& path, std::string& bytes);
void SetDescriptorFileReader(DescriptorFileReader reader);  // null restores the default
bool ReadDescriptorFile(const std::string& path, std::string& bytes);

// Reader of descriptor scripts: commands of values (words, quoted strings,
// numbers, parenthesised lists) separated by semicolons, with "#" comments
// and names bound to values. A derived class handles the commands.
class DescParserW {
 public:
  // Deepest nesting of "(" a script may use.
  static constexpr int MaxListDepth = 64;
  // Most elements one expanded list may hold, copies of bound names included.
  static constexpr size_t MaxListElements = 100000;

  DescParserW();
  virtual ~DescParserW();
  DescParserW(const DescParserW&) = delete;
  DescParserW& operator=(const DescParserW&) = delete;

  // Stores the text and returns false.
  virtual bool Error(const std::u16string& text);
  // The value bound to the (upper-cased) name, or null; owned by the table.
  virtual DataElement* GetDefine(const std::u16string& name);
  // One command; its first element is the command name. False stops the load.
  virtual bool HandleCommand(ListDataElement& params) = 0;

  bool LoadFile(const std::string& path);
  // Runs the commands of a script already in memory, as LoadFile does.
  bool LoadBytes(const std::string& bytes);
  bool ProcessCommand(const std::u16string& command);
  bool SplitToList(const std::u16string& text, ListDataElement& target, bool inList, size_t* position = nullptr);

  static bool IsLiteral(const std::u16string& text);
  static std::u16string StripQuotes(const std::u16string& text);
  static std::u16string ElementToText(const DataElement* element);

  bool ExpandList(const ListDataElement& source, ListDataElement& dest);
  bool ResolveString(const DataElement* element, std::u16string& out);
  bool ResolveStringList(const DataElement* element, std::vector<std::u16string>& out);
  bool ResolveList(const DataElement* element, ListDataElement& out);
  bool ResolveIntList(const DataElement* element, std::vector<int>& out);
  bool ResolveDoubleList(const DataElement* element, std::vector<double>& out);

  // Binds the value (the table takes it; null only unbinds) under the
  // upper-cased name, deleting a value bound before.
  void SetDefine(const std::u16string& name, DataElement* value);

  const std::u16string& GetErrorText() const { return errorText_; }
  int GetCurrentLine() const { return currentLine_; }
  const std::u16string& GetCurrentCommand() const { return currentCommand_; }
  const std::map<std::u16string, DataElement*>& Defines() const { return defines_; }

 protected:
  std::u16string errorText_;
  int currentLine_ = 0;
  std::u16string currentCommand_;
  std::map<std::u16string, DataElement*> defines_;

 private:
  size_t expandCount_ = 0;
  bool SplitToListAt(const std::u16string& text, ListDataElement& target, bool inList, size_t& pos, int depth);
  bool ExpandListAt(const ListDataElement& source, ListDataElement& dest, int depth);
};

}  // namespace Kivo
