#pragma once
// The product version the build stamps into every executable: an ELF note
// of the owner "Vorlane" (type 1) whose text is the project's version, and
// the reading of that note back from an executable file.

#include <string>
#include <string_view>

namespace platform {

// The version this build stamped (the project's version).
std::string_view StampedProductVersion();

// The version text of the note in the ELF file at `path` (a windows-1251
// path as the file layer takes it); empty when the file cannot be read, is
// no ELF file or carries no such note.
std::string ReadProductVersionNote(const std::string& path);

} // namespace platform
