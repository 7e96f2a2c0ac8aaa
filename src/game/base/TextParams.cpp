#include "game/base/TextParams.h"

#include "game_framework/NamedProperties.h"

#include <charconv>

namespace vanto::quobel_game::vor_lane {

void set_text_param(TextParams& params, const char16_t* key, const char16_t* text)
{
    params[key] = text;
}

void set_text_param_wstring(TextParams& params, const std::u16string& key, const std::u16string& text)
{
    params[key] = text;
}

void set_text_param_float(const std::u16string& key, TextParams& params, float value)
{
    // What a stream in the classic locale prints: the value as a double
    // with six significant digits, as printf's %g does in the C locale.
    char text[32];
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::general, 6);
    params[key] = std::u16string(text, end.ptr);
}

void set_from_list(std::set<std::string>& out, const std::string& list)
{
    out.clear();
    for (std::string& item : split_list(list))
        out.insert(std::move(item));
}

} // namespace vanto::quobel_game::vor_lane
