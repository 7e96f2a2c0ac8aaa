#pragma once

// Clipboard text.  8-bit text is windows-1251; whatever is set is also
// available as Unicode.  Text ends at its first zero character.  Failures
// (no clipboard, no text) give empty text.

#include <string>
#include <string_view>

namespace platform {

bool SetClipboardText(std::string_view text1251);
// Puts Unicode text as it is, for text that windows-1251 cannot hold; the
// 8-bit reader then gets '?' for those characters.
bool SetClipboardUnicodeText(std::u16string_view text);
std::string GetClipboardText();
std::u16string GetClipboardUnicodeText();

} // namespace platform
