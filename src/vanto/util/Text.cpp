#include "vanto/util/Text.h"

#include "platform/text/CodePage.h"

#include <limits>

namespace vanto {

namespace {

// Index of the first of the trailing digits, or npos when the text does not
// end in digits after at least one other character.
std::size_t trailing_digits(std::string_view text)
{
    std::size_t start = text.size();
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
        --start;
    if (start == text.size() || start == 0)
        return std::string_view::npos;
    return start;
}

} // namespace

std::string to_lower(std::string_view text)
{
    return platform::ToLower1251(text);
}

bool parse_trailing_number(std::string_view text, int* value)
{
    const std::size_t start = trailing_digits(text);
    if (start == std::string_view::npos)
        return false;
    // A number beyond the int range names nothing: the text counts as
    // having no number rather than wrapping into some other value.
    long long result = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        result = result * 10 + (text[i] - '0');
        if (result > std::numeric_limits<int>::max())
            return false;
    }
    if (value)
        *value = static_cast<int>(result);
    return true;
}

void strip_trailing_number(std::string& text)
{
    const std::size_t start = trailing_digits(text);
    if (start == std::string_view::npos)
        return;
    std::size_t cut = start;
    if (text[cut - 1] == '_')
        --cut;
    text.erase(cut);
}

void set_text_param_uint(TextParams& params, const char16_t* key, std::uint32_t value)
{
    // Classic-locale digits, whatever the global locale says.
    const std::string digits = std::to_string(value);
    params[std::u16string(key ? key : u"")] = std::u16string(digits.begin(), digits.end());
}

} // namespace vanto
