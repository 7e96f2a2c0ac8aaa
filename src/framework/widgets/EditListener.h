#pragma once

#include <string>

namespace Kivo {

// May veto the keys, characters and texts of an edit widget, and hears of
// Enter.
class EditListener {
 public:
  virtual ~EditListener() = default;

  virtual void OnEditText(int, const std::u16string&) {}
  virtual bool AcceptKey(int, int) { return true; }
  virtual bool AcceptChar(int, char16_t) { return true; }
  virtual bool AcceptText(int, const std::u16string&) { return true; }
};

}  // namespace Kivo
