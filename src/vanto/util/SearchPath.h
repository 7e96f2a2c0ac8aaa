#pragma once

// Opening a file through a search over several folders, the way the log file
// and the crash dump are opened.
//
// Folders, in order: the path's own folder (when it has one); the
// executable's folder; the per-user data folder followed by the path's
// folder part; the temporary folder; ".\".  A file for reading is looked for
// only in its own folder or, for a bare name, beside the executable.  When a
// file is opened for writing over an existing one, the old file is first
// moved aside to name + ".prev" + extension.  When a folder refuses the name,
// name_000000.ext, name_000001.ext, ... (base 36) are tried there.
//
// Symbolic links are never followed when files are made or moved: a name
// that is a link is neither moved aside nor opened (the temporary folder is
// shared with other users).

#include <functional>
#include <string>
#include <string_view>

namespace vanto {

// Open-mode bits of the core library's files.
enum OpenModeBits : int {
    file_in = 0x01,
    file_out = 0x02,
    file_ate = 0x04,
    file_app = 0x08,
    file_trunc = 0x10,
    file_binary = 0x20,
};

// `open` is asked to open one full name with the mode and says whether it did.
using SearchPathOpener = std::function<bool(const std::string& full_name, int mode)>;

bool open_in_search_path(const SearchPathOpener& open, std::string_view path, int mode);

// Any file type with open(name, mode) -> bool.  Its open should refuse
// symbolic links too (see platform/files/NoFollowFile.h).
template <class FileT>
bool open_in_search_path(FileT& file, std::string_view path, int mode)
{
    return open_in_search_path(
        [&file](const std::string& name, int m) { return file.open(name.c_str(), m); }, path, mode);
}

// The unique-name counter: base 36 (0-9, a-z), six digits.
std::string unique_name_counter(unsigned value);

} // namespace vanto
