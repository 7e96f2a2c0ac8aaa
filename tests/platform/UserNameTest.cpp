// The login name's text: UTF-8 into wide text, malformed text refused.

#include "platform/system/UserName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LoginName, DecodesUtf8AndRefusesMalformedText)
{
    const struct {
        const char* text;
        bool ok;
        std::u16string wide;
    } rows[] = {
        {"ann", true, u"ann"},
        {"", true, u""},
        {"\xD0\x90\xD0\xBD\xD0\xBD", true, u"\u0410\u043D\u043D"},
        {"\xF0\x9F\x98\x80", true, u"\U0001F600"},
        {"an\xD0", false, u"kept"},       // cut short
        {"\xC0\xAF", false, u"kept"},     // overlong
        {"\xED\xA0\x80", false, u"kept"}, // a surrogate
        {"\xFF", false, u"kept"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::u16string out = u"kept";
        EXPECT_EQ(platform::Utf8ToWide(row.text, out), row.ok);
        EXPECT_EQ(out, row.wide);
    }
}

} // namespace
