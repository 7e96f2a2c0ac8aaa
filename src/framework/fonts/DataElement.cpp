/*
 * Copies and destroys descriptor values. A list owns its elements through raw pointers, so copying
 * calls each element's Duplicate, which recurses into nested lists, and clearing deletes them;
 * copying a list onto itself changes nothing.
 */
#include "framework/fonts/DataElement.h"

namespace Kivo {

DataElement::~DataElement() = default;

DataElement* SingleDataElementW::Duplicate() const { return new SingleDataElementW(text); }

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true) { CopyFrom(other); }

ListDataElement::~ListDataElement() { Clear(); }

void ListDataElement::Clear() {
  for (DataElement* e : elements) delete e;
  elements.clear();
}

void ListDataElement::CopyFrom(const ListDataElement& other) {
  if (&other == this) return;
  Clear();
  elements.reserve(other.elements.size());
  for (const DataElement* e : other.elements) elements.push_back(e->Duplicate());
}

DataElement* ListDataElement::Duplicate() const { return new ListDataElement(*this); }

}  // namespace Kivo
