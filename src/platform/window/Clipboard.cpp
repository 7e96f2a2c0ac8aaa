/*
 * Passes text between callers and the backend driver's clipboard, which is exchanged as UTF-8. The
 * setters cut the text at its first zero before converting it, and both getters convert what the
 * same helper has read and cut.
 */
#include "platform/window/Clipboard.h"

#include "platform/BackendDriver.h"
#include "platform/text/CodePage.h"

namespace platform {
namespace {

std::string_view UpToZero(std::string_view text)
{
    const auto zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

std::string GetUtf8()
{
    std::string text;
    // A failed read gives empty text, whatever the driver left in `text`.
    if (!detail::Driver().GetClipboardUtf8(text))
        return {};
    return std::string(UpToZero(text));
}

} // namespace

bool SetClipboardText(std::string_view text1251)
{
    return detail::Driver().SetClipboardUtf8(Cp1251ToUtf8(UpToZero(text1251)));
}

bool SetClipboardUnicodeText(std::u16string_view text)
{
    const auto zero = text.find(u'\0');
    if (zero != std::u16string_view::npos)
        text = text.substr(0, zero);
    return detail::Driver().SetClipboardUtf8(WideToUtf8(text));
}

std::string GetClipboardText()
{
    return Utf8ToCp1251(GetUtf8());
}

std::u16string GetClipboardUnicodeText()
{
    return Utf8ToWide(GetUtf8());
}

} // namespace platform
