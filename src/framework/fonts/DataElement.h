#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Kivo {

// A value of a descriptor script: a single word or a list of values.
class DataElement {
 public:
  explicit DataElement(bool isList) : isList(isList) {}
  virtual ~DataElement();
  DataElement(const DataElement&) = default;
  DataElement& operator=(const DataElement&) = delete;

  // A new deep copy, owned by the caller.
  virtual DataElement* Duplicate() const = 0;

  bool isList;
};

// One word exactly as the tokenizer collected it (quotes kept).
class SingleDataElementW : public DataElement {
 public:
  SingleDataElementW() : DataElement(false) {}
  explicit SingleDataElementW(std::u16string text) : DataElement(false), text(std::move(text)) {}
  DataElement* Duplicate() const override;

  std::u16string text;
};

// An ordered list of owned values.
class ListDataElement : public DataElement {
 public:
  ListDataElement() : DataElement(true) {}
  ListDataElement(const ListDataElement& other);
  ~ListDataElement() override;
  ListDataElement& operator=(const ListDataElement&) = delete;

  // Deletes this list's elements, then appends a copy of each of the other's.
  void CopyFrom(const ListDataElement& other);
  DataElement* Duplicate() const override;
  void Clear();

  std::vector<DataElement*> elements;
};

}  // namespace Kivo
