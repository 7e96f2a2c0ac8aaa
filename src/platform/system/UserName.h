#pragma once

// The name the person at this machine logged in with.

#include <string>

namespace platform {

// $USER, else $LOGNAME, else the account name of the process's user, as
// wide text; empty when none is known or the name is not valid UTF-8.
std::u16string LoginUserName();

// UTF-8 into wide text; false (and `out` untouched) on a malformed
// sequence.
bool Utf8ToWide(const std::string& text, std::u16string& out);

} // namespace platform
