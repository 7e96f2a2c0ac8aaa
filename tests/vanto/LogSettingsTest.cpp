// Thresholds and the ".log.ini" grammar.

#include "vanto/log/LogLevels.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using namespace vanto;

namespace {

// The largest threshold, which lets every level through. It is what "+*" and a lone star raise to.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A table as the start-up code leaves it: "!" and "*" let nothing through.
struct Table {
    LogLevelTable table;
    std::vector<std::string> notes;

    explicit Table(const std::string& settings, bool lowered = true)
    {
        // Channels made at start-up, before the thresholds were lowered.
        table.levels_for("vanto.io");
        // Lowering changes "!" and "*" but not records that already exist, so "vanto.io", made
        // just above, stays fully open. Grammar cases rely on this when they expect its info level
        // 99 to pass with only "[!] +*" set.
        if (lowered)
            table.lower_levels(log_all_bits, -2147483647);
        std::istringstream in(settings);
        notes = table.apply_settings(in);
    }

    // A line has to pass twice: the master first, then the channel's own record. A channel that no
    // section or earlier call has named has no record either, and falls back to "*" like the
    // unnamed ones.
    bool passes(const std::string& channel, int severity, std::int32_t level)
    {
        // The unnamed channels have no record: "*" decides for them.
        LogLevels* own = channel.empty() ? nullptr : table.levels_of(channel);
        return table.master().passes(severity, level) && (own ? *own : table.defaults()).passes(severity, level);
    }
};

} // namespace

TEST(LogLevels, StartUpLoweringStopsEverything)
{
    LogLevelTable table;
    table.lower_levels(log_all_bits, -2147483647);
    for (int s = 0; s < 3; ++s) {
        // The lowest possible number, so that even negative levels are stopped.
        EXPECT_EQ(table.master().threshold[s], std::numeric_limits<std::int32_t>::min());
        EXPECT_EQ(table.defaults().threshold[s], std::numeric_limits<std::int32_t>::min());
    }
    // A new record copies "*" as it is now.
    EXPECT_EQ(table.levels_for("late").threshold[0], std::numeric_limits<std::int32_t>::min());
}

TEST(LogLevels, ValuesMoveThresholds)
{
    struct Case {
        const char* name;
        std::int32_t before;
        std::int32_t value;
        std::int32_t after;
    };
    // A positive value raises the threshold to at least that value. A negative one, -n, stops
    // level n and above, so -5 leaves at most 4 and a threshold of 2 stays as it is. The star form
    // -2147483647 is special and gives -1, not 2147483646. Zero is the one value that moves the
    // threshold either way.
    const Case cases[] = {
        {"raise keeps the larger", 3, 7, 7},
        {"raise below leaves it", 9, 7, 9},
        {"lower stops from the value up", kMax, -5, 4},
        {"lower never raises", 2, -5, 2},
        {"minus star stops all", kMax, -2147483647, -1},
        {"zero sets exactly zero", kMax, 0, 0},
        {"zero from below also", -8, 0, 0},
    };
    for (const Case& c : cases) {
        std::int32_t t = c.before;
        apply_log_value(t, c.value);
        EXPECT_EQ(t, c.after) << c.name;
    }
}

TEST(LogSettings, Grammar)
{
    // A probe without a fourth value expects the line to pass.
    struct Probe {
        const char* channel;
        int severity;
        std::int32_t level;
        bool passes = true;
    };
    struct Case {
        const char* name;
        const char* settings;
        std::vector<Probe> probes;
    };
    // A severity word is remembered for the next value only. If something cancels it, the value
    // applies to all severities: in "warning 7 -5" the 7 drops the word, and -5 then leaves error,
    // warning and info at 4. Many cases open "[x] +*" first, because a new record copies "*",
    // which start-up has lowered to nothing.
    const std::vector<Case> cases = {
        {"everything on", "[!] +* [*] +*", {{"", log_info, 1000}, {"vanto.io", log_error, 5}}},
        {"master alone does not open the unnamed channels", "[!] +*", {{"", log_error, 0, false}}},
        {"error -1 keeps level 0 and stops level 1",
         "[!] +*\n[vanto.io]\nerror -1\n",
         {{"vanto.io", log_error, 0, true}, {"vanto.io", log_error, 1, false}, {"vanto.io", log_info, 99, true}}},
        {"info = 0 lets only info level 0 through",
         "[!] +*\n[vanto.io] info = 0",
         {{"vanto.io", log_info, 0, true}, {"vanto.io", log_info, 1, false}, {"vanto.io", log_error, 99, true}}},
        {"a comment between word and value keeps the word",
         "[!] +* [x] +* [x] error\n; a comment\n-5",
         {{"x", log_error, 4, true}, {"x", log_error, 5, false}, {"x", log_info, 50, true}}},
        {"a // comment keeps the word too",
         "[!] +* [x] +* [x] e // note\n -5",
         {{"x", log_error, 5, false}, {"x", log_warning, 50, true}}},
        {"a # line cancels the word",
         "[!] +* [x] +* [x] error\n#note\n-5",
         {{"x", log_error, 5, false}, {"x", log_info, 5, false}, {"x", log_info, 4, true}}},
        {"a stray character cancels the word",
         "[!] +* [x] +* [x] warning 7 -5",
         {{"x", log_error, 5, false}, {"x", log_warning, 4, true}}},
        {"\"=\" with a sign and a star", "[!] +* [x] = - *", {{"x", log_error, 0, false}}},
        {"\"=\" followed by a word is zero", "[!] +* [x] = junk", {{"x", log_info, 0, true}, {"x", log_info, 1, false}}},
        {"a lone star raises everything", "[!] * [x] *", {{"x", log_info, kMax, true}}},
        {"sign followed by a word is a star", "[!] +* [x] +* [x] -q", {{"x", log_error, 0, false}}},
        {"values in * spread to earlier sections",
         "[!] +* [x] +* [*] +* [*] error -3",
         {{"x", log_error, 2, true}, {"x", log_error, 3, false}, {"", log_error, 3, false}}},
        {"values before any section touch no channel",
         "+* [!] +*",
         {{"", log_error, 0, false}}},
    };
    for (const Case& c : cases) {
        Table t(c.settings);
        for (const Probe& p : c.probes)
            EXPECT_EQ(t.passes(p.channel, p.severity, p.level), p.passes)
                << c.name << ": channel '" << p.channel << "' severity " << p.severity << " level " << p.level;
    }
}

TEST(LogSettings, SectionNames)
{
    struct Case {
        const char* name;
        const char* settings;
        const char* section;
    };
    // The doubled backslashes are C++ escapes; the settings text itself has one. Naming a section
    // is enough to make its record, as "[   a.b]" without a value shows. A blank before the
    // bracket belongs to a bare name but is dropped after a closing quote.
    const Case cases[] = {
        {"a blank before the bracket stays in the name", "[ScreenSystem ] -1", "ScreenSystem "},
        {"leading blanks are skipped", "[   a.b]", "a.b"},
        {"double quotes", "[\"quoted \\] name\" ] -1", "quoted ] name"},
        {"a bracket ends even a quoted name", "[\"open] -1", "open"},
        {"single quotes", "['q'] -1", "q"},
        {"escaped bracket", "[a\\]b] -1", "a]b"},
        {"control escapes", "[a\\tb\\n] -1", "a\tb\n"},
        {"other escapes stand for themselves", "[\\q\\\\] -1", "q\\"},
    };
    for (const Case& c : cases) {
        Table t(c.settings);
        EXPECT_NE(t.table.levels_of(c.section), nullptr) << c.name;
    }
    // The two names differ only by the trailing blank. The one with the blank has its own record,
    // lowered to 0, so level 5 is stopped. The other has none and follows "*", which is open.
    Table blank("[!] +* [*] +* [ScreenSystem ] -1");
    EXPECT_TRUE(blank.passes("ScreenSystem", log_info, 5));
    EXPECT_FALSE(blank.passes("ScreenSystem ", log_info, 5));
}

TEST(LogSettings, PlusEqualsIsSkippedWithANote)
{
    // "[x] +*" opens all severities, so level 100 would fail below if the 5 were set as the error
    // threshold. "warning -2" comes after it and still applies, leaving warnings up to level 1.
    Table t("[!] +* [x] +* [x] error += 5 warning -2");
    ASSERT_EQ(t.notes.size(), 1u);
    EXPECT_NE(t.notes[0].find("'+='"), std::string::npos);
    // Nothing after "+=" is taken as its value; the rest still applies.
    EXPECT_TRUE(t.passes("x", log_error, 100));
    EXPECT_FALSE(t.passes("x", log_warning, 2));
    EXPECT_TRUE(t.passes("x", log_warning, 1));
}

TEST(LogSettings, ExistingRecordsKeepTheirThresholdsWhenNamedAgain)
{
    LogLevelTable table;
    // Keeps a reference across the later calls; the record must stay at this address while the
    // table is changed and "early" is named again.
    LogLevels& early = table.levels_for("early"); // made before the lowering
    table.lower_levels(log_all_bits, -2147483647);
    std::istringstream in("[!] +* [early]");
    table.apply_settings(in);
    EXPECT_EQ(&early, table.levels_of("early"));
    // A section header without a value changes no threshold, so the record keeps the open one it
    // was made with, although "*" is lowered by then.
    EXPECT_EQ(early.threshold[log_info], kMax);
}
