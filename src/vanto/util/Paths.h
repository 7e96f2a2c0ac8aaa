#pragma once

// Paths, folders and the system's folders.  Paths are narrow windows-1251
// texts; "\" and "/" both separate components.

#include "vanto/util/CharRange.h"
#include "vanto/util/PathBuffer.h"

#include <string>
#include <string_view>

namespace vanto {

struct SplitPath {
    CharRange folder;    // before the last separator; empty without one
    CharRange name;      // after it, up to the extension
    CharRange extension; // from the name's last "." on, or empty
};

SplitPath split_path(CharRange path);

// Creates the folders leading to the file the path names (never the file's
// own name); true when all exist afterwards, also when there is nothing to do.
bool create_directories(std::string_view path);

// Deletes a folder with everything in it, never following symbolic links.
bool delete_tree(std::string_view folder);

bool delete_file(std::string_view path);
// Any entry, file or folder.
bool file_exists(std::string_view path);
// create_directories(to), then moves the file; fails when the target exists.
bool move_file_to(std::string_view from, std::string_view to);

// Folders of the system.  Each returns the length written, 0 (and an empty
// buffer) when the system has none.
std::size_t executable_path(PathBuffer& out);
// Ends in a separator.
std::size_t temporary_folder(PathBuffer& out);
// The system's special folders by their numbers; a number this host has no
// folder for gives an empty buffer.  Nothing is created here.
enum SpecialFolder : int {
    special_folder_application_data = 0x1a,       // per user
    special_folder_local_application_data = 0x1c, // per user, this machine
};
std::size_t special_folder(PathBuffer& out, int folder_id);
// special_folder(out, special_folder_application_data).
std::size_t application_data_folder(PathBuffer& out);

// Wide system path to a narrow one (this host has no short names, so the
// path is only converted).
PathBuffer short_path(std::u16string_view wide_path);

} // namespace vanto
