// The text parameters the screens fill their localized texts with.

#include "game/base/TextParams.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

using namespace vanto::quobel_game::vor_lane;

TEST(TextParams, SettersInsertOrReplace)
{
    TextParams params;
    set_text_param(params, u"%a%", u"one");
    set_text_param(params, u"%a%", u"two");
    set_text_param_wstring(params, u"%b%", u"three");
    EXPECT_EQ(params, (TextParams{{u"%a%", u"two"}, {u"%b%", u"three"}}));

    const std::pair<float, const char16_t*> floats[] = {
        {2.5f, u"2.5"}, {3.0f, u"3"}, {0.0f, u"0"}, {-0.25f, u"-0.25"}, {123.456f, u"123.456"},
        {1234567.0f, u"1.23457e+06"}, {0.1f, u"0.1"},
    };
    for (const auto& [value, text] : floats) {
        set_text_param_float(u"%v%", params, value);
        EXPECT_EQ(params[u"%v%"], text) << value;
    }

    std::set<std::string> items{"old"};
    set_from_list(items, " apple ;pear;; apple;");
    EXPECT_EQ(items, (std::set<std::string>{"apple", "pear", ""})) << "adjacent separators give an empty item";
    set_from_list(items, "");
    EXPECT_TRUE(items.empty());
}
