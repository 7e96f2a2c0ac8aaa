#pragma once

// Opening a web address in the user's browser through xdg-open.  Only
// http:// and https:// addresses are opened; the address is passed to
// xdg-open as one argument, never through a shell.

#include <string_view>

namespace platform {

// Whether OpenUrl accepts the address: an http or https scheme (any case)
// followed by "://" and something more, and no control characters.
bool IsOpenableUrl(std::string_view url);

// Starts the browser for a windows-1251 address.  False when the address is
// refused or the launch failed; true says nothing about the browser itself.
bool OpenUrl(std::string_view url1251);

} // namespace platform
