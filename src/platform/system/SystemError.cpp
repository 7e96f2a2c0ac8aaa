#include "platform/system/SystemError.h"

#include "platform/text/CodePage.h"

#include <cstring>

namespace platform {

namespace {
thread_local int tLastError = 0;
} // namespace

int LastSystemError()
{
    return tLastError;
}

void SetLastSystemError(int code)
{
    tLastError = code;
}

std::string SystemErrorText(int code)
{
    char buffer[256];
    // The GNU form returns a pointer that may or may not be the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    std::string result = Utf8ToCp1251(text ? text : "");
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r'))
        result.pop_back();
    return result;
}

} // namespace platform
