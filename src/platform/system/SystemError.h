#pragma once

// The host's error codes as the layer reports them.  Every failing call of the
// files, folders and settings functions records the host's error number for
// the calling thread; callers that keep an error record read it from here.

#include <string>

namespace platform {

// The error code of the calling thread's last failed layer call (the host's
// errno numbers; 0 when nothing has failed yet).
int LastSystemError();

// Sets the calling thread's last error code (0 clears it).
void SetLastSystemError(int code);

// The host's message text for a code, windows-1251, without a line end.
std::string SystemErrorText(int code);

} // namespace platform
