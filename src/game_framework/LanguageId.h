#pragma once

// The language of the installation: the attribute "lang" of "root/language"
// in "language_id.xml" (found in the archives or on disk), read once and
// kept.  Without the file, the element or the attribute the language is
// "en"; nothing is written.  An empty attribute keeps the id empty, so the
// file is read again at the next call.

#include <string>

namespace vanto::quobel_game {

const std::string& get_language_id();

// Forgets the kept id, so the next call reads the file again.
void reset_language_id();

} // namespace vanto::quobel_game
