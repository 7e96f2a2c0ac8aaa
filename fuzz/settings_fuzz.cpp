// Arbitrary bytes as a settings key's file: parsing must never read out of
// bounds, and what was understood must be written so that it reads back the
// same and writes back to the same text.
#include "platform/system/SettingsText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto values = platform::ParseSettingsText(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto text = platform::FormatSettingsText(values);
    const auto again = platform::ParseSettingsText(text);
    if (again != values)
        std::abort();
    if (platform::FormatSettingsText(again) != text)
        std::abort();
    return 0;
}
