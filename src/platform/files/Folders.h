#pragma once

// The process's and the user's folders, as windows-1251 paths with "/"
// separators.  Nothing here creates a folder.

#include <string>
#include <string_view>

namespace platform {

// The full path of the running executable; empty when the host cannot tell.
std::string ExecutablePath();

// The executable's folder with its trailing separator; empty when unknown.
// The folder set by SetInstallFolder instead, while one is set.
std::string ExecutableFolder();

// A program that runs the game inside its own process (the tests) names the
// folder the game is installed in: its archives, configuration and links.
// Empty goes back to the executable's own folder.  Set it while no other
// thread reads the folder.
void SetInstallFolder(std::string folder);

// The executable's file name without folder and extension; "_vanto" when
// the executable's path is unknown.
std::string ExecutableBaseName();

// The per-user data folder: the one set by SetUserDataFolder, else
// $XDG_DATA_HOME, else ~/.local/share.  No trailing separator.
std::string UserDataFolder();
// A tool that reads another folder's saves chooses it here, before the
// folders are first used; empty goes back to the environment's.
void SetUserDataFolder(std::string folder);

// The per-user configuration folder: $XDG_CONFIG_HOME, else ~/.config.  No
// trailing separator.
std::string ConfigFolder();

// The per-user runtime folder (lock files, sockets): $XDG_RUNTIME_DIR, else
// "runtime-<uid>" under the temporary folder, made private to the user
// when missing (a folder there that is not is logged).  No trailing
// separator.
std::string RuntimeFolder();

// The folder for temporary files: $TMPDIR, else /tmp; ends in a separator.
std::string TempFolder();

// Creates a new folder of a unique name under the temporary folder, its name
// starting with `prefix` (ASCII); returns it with a trailing separator, or
// empty on failure.  The caller deletes it (DeleteTree).
std::string CreateTempFolder(std::string_view prefix);

// The current folder (no trailing separator) and changing it.
std::string CurrentDirectory();
bool SetCurrentDirectory(std::string_view path);

} // namespace platform
