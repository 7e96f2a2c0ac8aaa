// The text parameters the screens fill their localized texts with.

#include "game/base/TextParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <set>
#include <sstream>
#include <string>
#include <utility>

using namespace vanto::quobel_game::vor_lane;

// Setting a key again replaces its text. The float setter takes the key before the map, the other
// way round from the two text setters.
TEST(TextParams, SettersInsertOrReplace)
{
    TextParams params;
    set_text_param(params, u"%a%", u"one");
    set_text_param(params, u"%a%", u"two");
    set_text_param_wstring(params, u"%b%", u"three");
    EXPECT_EQ(params, (TextParams{{u"%a%", u"two"}, {u"%b%", u"three"}}));

    // Six significant digits are kept and trailing zeros dropped: 1234567 gives 1.23457e+06, and
    // 999999.5 rounds up to 1e+06, while 100000 still fits without an exponent.
    const std::pair<float, const char16_t*> floats[] = {
        {2.5f, u"2.5"}, {3.0f, u"3"}, {0.0f, u"0"}, {-0.25f, u"-0.25"}, {123.456f, u"123.456"},
        {1234567.0f, u"1.23457e+06"}, {0.1f, u"0.1"}, {999999.5f, u"1e+06"}, {100000.0f, u"100000"},
        {0.0001f, u"0.0001"}, {0.00001f, u"1e-05"}, {-0.0f, u"-0"}, {150.0f, u"150"},
        {std::numeric_limits<float>::infinity(), u"inf"}, {-std::numeric_limits<float>::infinity(), u"-inf"},
    };
    for (const auto& [value, text] : floats) {
        set_text_param_float(u"%v%", params, value);
        EXPECT_EQ(params[u"%v%"], text) << value;
    }
    // Whatever the value, the text is the one a stream in the classic
    // locale prints.
    for (int i = -3000; i <= 3000; ++i) {
        // Four spreads of values: repeating fractions, sizes up to about a million, very small
        // numbers, and powers of two from -75 to 75, since i / 40 is a whole-number division.
        for (const float value : {static_cast<float>(i) / 7.0f, static_cast<float>(i) * 333.3f,
                                  std::ldexp(static_cast<float>(i), -20), std::ldexp(1.0f + static_cast<float>(i) / 4096.0f, i / 40)}) {
            std::ostringstream stream;
            // Keeps the global locale from changing the decimal point or grouping the digits of
            // the expected text.
            stream.imbue(std::locale::classic());
            stream << value;
            const std::string expected = stream.str();
            set_text_param_float(u"%v%", params, value);
            ASSERT_EQ(params[u"%v%"], std::u16string(expected.begin(), expected.end())) << value;
        }
    }

    std::set<std::string> items{"old"};
    // The spaces around items are trimmed, the second "apple" merges with the first, and "old" is
    // dropped.
    set_from_list(items, " apple ;pear;; apple;");
    EXPECT_EQ(items, (std::set<std::string>{"apple", "pear", ""})) << "adjacent separators give an empty item";
    // An empty text gives no items at all, not one empty item.
    set_from_list(items, "");
    EXPECT_TRUE(items.empty());
}
