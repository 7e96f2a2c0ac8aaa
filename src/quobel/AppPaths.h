#pragma once

// The process's folders: the process path (the executable's folder), the
// system's user path (the per-user data folder and "/") and the product
// path (the user path and the postfix the game sets from its company,
// product and publisher names).  They are computed once, on first use, and
// logged on the channel "QuobelWrapper.PathManager".

#include <string>

namespace vanto::quobel {

// Computes the folders while the process path is empty; later calls do
// nothing.  The product path's folders are created.
void init_paths();
// Sets the postfix, then init_paths: a postfix set after the folders were
// computed changes nothing.
void set_path_postfix(const std::string& postfix);
// The product path, or the process path when there is none, followed
// directly by the relative path.
std::string user_data_path(const std::string& relative);
// The path moved into the language's data folder: "data/" + language id +
// the lower-cased rest after the path's "data" (a "data" of the process
// path's own folder is skipped).  A path without "data" is returned
// unchanged.
std::string localized_data_path(const std::string& path);

std::string process_path();
std::string system_user_path();
std::string product_path();
std::string path_postfix();

// Forgets the folders and the postfix, so that the next use computes them
// again from the host's folders.
void reset_paths();

// ASCII letters only, whatever the locale.
std::string ascii_lower(std::string text);

} // namespace vanto::quobel
