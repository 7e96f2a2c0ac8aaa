// Arbitrary bytes through every text conversion: nothing may read or write out
// of bounds, and UTF-8 output must always decode back to the same wide text.
#include "platform/text/CodePage.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto wide = platform::Utf8ToWide(bytes);
    const auto utf8 = platform::WideToUtf8(wide);
    if (platform::Utf8ToWide(utf8) != wide)
        std::abort();
    const auto narrow = platform::WideToCp1251(wide);
    if (platform::Cp1251ToWide(bytes).size() != size)
        std::abort();
    (void)platform::Utf8ToCp1251(bytes);
    (void)platform::ToUpper1251(narrow);
    return 0;
}
