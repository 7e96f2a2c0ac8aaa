#include "game/base/TextParams.h"

#include "game_framework/NamedProperties.h"

#include <locale>
#include <sstream>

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
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    // The classic locale prints only ASCII digits, signs and letters.
    const std::string text = stream.str();
    params[key] = std::u16string(text.begin(), text.end());
}

void set_from_list(std::set<std::string>& out, const std::string& list)
{
    out.clear();
    for (std::string& item : split_list(list))
        out.insert(std::move(item));
}

} // namespace vanto::quobel_game::vor_lane
