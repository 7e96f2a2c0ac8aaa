/*
 * Pins down how NamedProperties stores, streams and converts its values, and how the list and
 * clamp helpers treat odd input. Setters turn values into text kept in params(), and typed getters
 * parse that text again on each call. The stream test spells out the expected bytes by hand, so a
 * change of format fails even if writing and reading still agree with each other. The conversion
 * and helper tests are tables with one row per input.
 */
#include "game_framework/NamedProperties.h"

#include "vanto/StreamFixtures.h"

#include <gtest/gtest.h>

#include <limits>

using vanto::math::Point2;
using vanto::quobel_game::NamedProperties;
using namespace stream_fixtures;

namespace {

// Goes through set_string, so the getters under test see exactly the text given, with no
// formatting by a typed setter.
NamedProperties record_of(std::initializer_list<std::pair<const char*, const char*>> params)
{
    NamedProperties r("x");
    for (const auto& [k, v] : params)
        r.set_string(k, v);
    return r;
}

} // namespace

TEST(NamedProperties, RecordIsWrittenAsVersionNameCountAndSortedPairs)
{
    NamedProperties r("x");
    // "b" is set before "a", but the bytes below hold "a" first: pairs are written in key order,
    // not in the order they were set.
    r.set_bool("b", true);
    r.set_string("a", "1");
    const std::string bytes = written([&](OStream& os) { NamedProperties::write(os, r); });
    EXPECT_EQ(bytes, header() + le32(0) + str("x") + le32(2) + str("a") + str("1") + str("b") + str("true"));

    // Starts with another name and a stale pair to show that reading replaces the contents and
    // does not merge into them.
    NamedProperties back("old");
    back.set_string("stale", "gone");
    IMemoryStream is(bytes);
    NamedProperties::read(is, back);
    EXPECT_TRUE(is.good());
    EXPECT_EQ(back.name(), "x");
    EXPECT_EQ(back.params(), r.params());
}

TEST(NamedProperties, ReadingKeepsThePairsBeforeADamageAndTheLaterOfARepeatedKey)
{
    // The count promises four pairs, but only three follow. The closing 99 is then taken as the
    // length of a fourth key that has no bytes, so the stream fails after k=1, k=2 and m=3 have
    // been read.
    const std::string body = le32(7) + str("act") + le32(4) + str("k") + str("1") + str("k") + str("2") +
                             str("m") + str("3") + le32(99);
    IMemoryStream is(header() + body, true, 0);
    NamedProperties r;
    NamedProperties::read(is, r);
    EXPECT_FALSE(is.good());
    EXPECT_EQ(r.name(), "act");
    EXPECT_EQ(r.params(), (NamedProperties::Params{{"k", "2"}, {"m", "3"}}));

    // A count far beyond the bytes allocates nothing and keeps what is there.
    IMemoryStream huge(header() + le32(0) + str("n") + le32(0xFFFFFFF0u) + str("a") + str("b"), true, 0);
    // r still holds k and m from the first read. Only a=b may remain, so the old pairs go even
    // when the new read fails.
    NamedProperties::read(huge, r);
    EXPECT_EQ(r.params(), (NamedProperties::Params{{"a", "b"}}));
}

TEST(NamedProperties, TypedGettersConvertPresentValuesAndLeaveAbsentOnesAlone)
{
    const NamedProperties r = record_of({{"true", "true"},
                                         {"True", "True"},
                                         {"one", "1"},
                                         {"float", "  -2.5e1xyz"},
                                         {"letters", "abc"},
                                         {"int", " +42 rest"},
                                         {"neg", "-7.9"},
                                         {"big", "99999999999"},
                                         {"small", "-99999999999"},
                                         {"hex", "0x10"},
                                         {"single", "5"},
                                         {"triple", "5, 7, 9"}});
    struct Row {
        const char* key;
        bool found;
        int as_int;
        float as_float;
        bool as_bool;
    };
    // Numbers are read from the front of the text as far as they go. "  -2.5e1xyz" is -25 as a
    // float, but -2 as an int because that stops at the point; "0x10" is 16 as a float and 0 as an
    // int. Ints out of range stop at the limits. Only the exact text "true" is true, so "True" and
    // "1" are false.
    const Row rows[] = {
        {"true", true, 0, 0.0f, true},
        {"True", true, 0, 0.0f, false},
        {"one", true, 1, 1.0f, false},
        {"float", true, -2, -25.0f, false},
        {"letters", true, 0, 0.0f, false},
        {"int", true, 42, 42.0f, false},
        {"neg", true, -7, -7.9f, false},
        {"big", true, std::numeric_limits<int>::max(), 99999999999.0f, false},
        {"small", true, std::numeric_limits<int>::min(), -99999999999.0f, false},
        {"hex", true, 0, 16.0f, false},
        {"absent", false, 123, 4.5f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        // These start values are the ones the "absent" row expects back, so a getter that writes
        // on a missing key is caught. The return value says that the key exists, not that its text
        // converted: "letters" returns true and gives 0.
        int i = 123;
        float f = 4.5f;
        bool b = true;
        EXPECT_EQ(r.get_int(row.key, i), row.found);
        EXPECT_EQ(r.get_float(row.key, f), row.found);
        EXPECT_EQ(r.get_bool(row.key, b), row.found);
        EXPECT_EQ(i, row.as_int);
        EXPECT_FLOAT_EQ(f, row.as_float);
        EXPECT_EQ(b, row.as_bool);
    }

    // "5" holds one number only, so the call fails and leaves both coordinates alone, x included.
    // "5, 7, 9" succeeds with the first two.
    Point2<int> p(-1, -1);
    EXPECT_FALSE(r.get_point("single", p));
    EXPECT_EQ(p, Point2<int>(-1, -1));
    EXPECT_FALSE(r.get_point("absent", p));
    EXPECT_TRUE(r.get_point("triple", p));
    EXPECT_EQ(p, Point2<int>(5, 7));

    std::string s = "kept";
    EXPECT_FALSE(r.get_string("absent", s));
    EXPECT_EQ(s, "kept");
    EXPECT_TRUE(r.get_string("float", s));
    EXPECT_EQ(s, "  -2.5e1xyz");
}

TEST(NamedProperties, FloatsAreStoredWithTwoDecimals)
{
    // The float nearest to -1.255 lies slightly closer to zero, so it prints as "-1.25" and not
    // "-1.26". Small values are lost altogether: 0.004 becomes "0.00".
    const std::pair<float, const char*> rows[] = {
        {2.0f, "2.00"}, {3.0f, "3.00"}, {0.5f, "0.50"}, {-1.255f, "-1.25"}, {1234567.0f, "1234567.00"}, {0.004f, "0.00"}};
    for (const auto& [value, text] : rows) {
        NamedProperties r;
        r.set_float("v", value);
        EXPECT_EQ(r.params().at("v"), text);
    }
    NamedProperties r;
    // Stored as "2.00", which still reads as the int 2 because parsing stops at the point.
    r.set_float("v", 2.0f);
    int i = 0;
    EXPECT_TRUE(r.get_int("v", i));
    EXPECT_EQ(i, 2);
    // A key has no fixed type: the bool replaces the float's text.
    r.set_bool("v", false);
    EXPECT_EQ(r.params().at("v"), "false");
}

TEST(TextHelpers, SplitList)
{
    // Empty items at the front or in the middle are kept, but a blank rest after the last
    // semicolon is dropped, so "a; " gives one item. Blank text without a semicolon gives one
    // empty item, and empty text gives none. Control characters are trimmed like spaces. The
    // "\x01" "b" literal is in two parts because b is a hex digit and would join the escape.
    const std::pair<const char*, std::vector<std::string>> rows[] = {
        {"random_1; have_mark_2", {"random_1", "have_mark_2"}},
        {"a;;b", {"a", "", "b"}},
        {"a;", {"a"}},
        {"a; ", {"a"}},
        {"", {}},
        {"   ", {""}},
        {"one", {"one"}},
        {" a \t; b\r\n", {"a", "b"}},
        {";a", {"", "a"}},
        {"a;\x01" "b", {"a", "b"}},
    };
    for (const auto& [text, items] : rows)
        EXPECT_EQ(vanto::quobel_game::split_list(text), items) << '"' << text << '"';
}

TEST(TextHelpers, ParseIntList)
{
    // Commas and semicolons separate, a space does not: "10 20" gives 10 and 0. Parsing ends at an
    // empty item, so "7;;8" gives only 7, and values too large for an int stop at its limits.
    const std::pair<const char*, std::vector<int>> rows[] = {
        {"10, 20", {10, 20}},
        {"10;20", {10, 20}},
        {"10 20", {10, 0}},
        {"", {}},
        {"x", {}},
        {"-3;+4;5", {-3, 4, 5}},
        {"7;;8", {7}},
        {"1;2;", {1, 2}},
        {"  12  ", {12}},
        {"3000000000;-3000000000", {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}},
    };
    for (const auto& [text, values] : rows) {
        // The 99 must vanish in every row, so the "" and "x" rows show that the output is emptied
        // even when no number is found.
        std::vector<int> out{99};
        vanto::quobel_game::parse_int_list(text, out);
        EXPECT_EQ(out, values) << '"' << text << '"';
    }
}

TEST(TextHelpers, ClampFloatTestsTheLowBoundFirst)
{
    // The last three rows have lo above hi, where the order of the tests matters. 1.5 in 2..1 is
    // below 2 and becomes 2; testing the high bound first would give 1. 3 is not below 2, so it
    // falls to the high bound, 1.
    const struct {
        float value, lo, hi, result;
    } rows[] = {{1.5f, 0, 1, 1}, {-0.2f, 0, 1, 0}, {0.5f, 0, 1, 0.5f}, {-5, 2, 1, 2}, {1.5f, 2, 1, 2}, {3, 2, 1, 1}};
    for (const auto& row : rows) {
        float v = row.value;
        vanto::quobel_game::clamp_float(v, row.lo, row.hi);
        EXPECT_EQ(v, row.result) << row.value << " in " << row.lo << ".." << row.hi;
    }
}
