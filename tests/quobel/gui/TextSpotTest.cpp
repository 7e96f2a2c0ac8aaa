#include "quobel/gui/TextSpot.h"

#include "quobel/gui/RecordingFont.h"

#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace vanto::quobel;
using quobel_test::RecordingFont;
using vanto::math::Dimensions2;
using vanto::math::Point2;

namespace {

// A line as the spot reports it: the offset is the extra shift from paragraphs, not the line's
// position. The defaulted comparison lets whole vectors be compared at once.
struct Line {
    std::u16string text;
    Point2<int> offset;
    bool operator==(const Line&) const = default;
};

std::vector<Line> lines_of(TextSpot& spot)
{
    std::vector<Line> out;
    for (int i = 0; i < spot.line_count(); ++i)
        out.push_back({spot.line_text(i), spot.line_offset(i)});
    return out;
}

TEST(TextSpot, BreaksLinesAtBlanksToTheSpotWidth)
{
    struct Case {
        const char* name;
        std::u16string text;
        int width;
        bool break_words;
        Point2<int> paragraph;
        std::vector<Line> lines;
        Dimensions2<int> size;
    };
    const Case cases[] = {
        {"the second word passes the width: the blank is on neither line", u"Hello world", 80, true, {},
         {{u"Hello", {0, 0}}, {u"world", {0, 0}}}, {50, 27}},
        {"a long word is cut where it passes the width", u"Abcdefgh", 35, true, {},
         {{u"Abc", {0, 0}}, {u"def", {0, 0}}, {u"gh", {0, 0}}}, {30, 42}},
        {"without word breaking it stays one long line", u"Abcdefgh", 35, false, {},
         {{u"Abcdefgh", {0, 0}}}, {80, 12}},
        {"two line breaks give an empty line spaced like a paragraph", u"one\n\ntwo", 200, true, {4, 6},
         {{u"one", {4, 0}}, {u"", {4, 6}}, {u"two", {4, 6}}}, {34, 54}},
        {"only a paragraph's first line is indented", u"aa bb cc", 50, true, {10, 0},
         {{u"aa", {10, 0}}, {u"bb cc", {0, 0}}}, {45, 27}},
        {"leading and trailing blanks stay", u" ab ", 100, true, {}, {{u" ab ", {0, 0}}}, {30, 12}},
        {"escapes: backslash-n breaks, &quot; and backslash-t are replaced", u"x&quot;\\ny\\tz", 200, true, {},
         {{u"x\"", {0, 0}}, {u"y    z", {0, 0}}}, {40, 27}},
    };
    // "Hello world" is 105 wide, so at 80 it breaks, and two lines are 12 + 15 = 27 high. With an
    // indent of 10, "aa bb" needs 55 and passes 50, while "bb cc" without the indent takes 45. In
    // "one", empty line, "two", both later lines begin paragraphs and add 6: 12 + 2 * (15 + 6) =
    // 54. The tab escape becomes four blanks, so "y    z" is 40 wide.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFont font;
        TextSpot spot;
        spot.set_font(&font);
        spot.set_dimensions({c.width, 100});
        spot.set_break_words(c.break_words);
        spot.set_paragraph_offset(c.paragraph);
        spot.set_text(c.text);
        EXPECT_EQ(lines_of(spot), c.lines);
        EXPECT_EQ(spot.text_size(), c.size);
    }
}

TEST(TextSpot, WithoutAFontNothingIsMeasuredOrDrawn)
{
    TextSpot spot;
    spot.set_dimensions({100, 100});
    spot.set_text(u"Hello");
    EXPECT_EQ(spot.line_count(), 0);
    // Line numbers past the end are tolerated: they give an empty text and a zero offset.
    EXPECT_EQ(spot.line_text(0), u"");
    EXPECT_EQ(spot.line_offset(3), (Point2<int>{0, 0}));
    EXPECT_EQ(spot.text_size(), (Dimensions2<int>{0, 0}));
    Kivo::Graphics g;
    spot.draw(&g);  // no font to draw with
}

TEST(TextSpot, LinesAreKeptUntilTheTextFontOrSizeChanges)
{
    RecordingFont font;
    TextSpot spot;
    int changes = 0;
    spot.set_text_changed_callback([&changes] { ++changes; });
    spot.set_font(&font);
    spot.set_dimensions({80, 100});
    spot.set_text(u"Hello world");
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(spot.line_count(), 2);

    // Serves as a probe: the lines can change only once the spot really breaks the text again.
    font.char_width = 5;  // the kept lines do not see it
    spot.set_text(u"Hello world");
    EXPECT_EQ(changes, 1) << "an equal text is no change";
    EXPECT_EQ(spot.line_count(), 2);

    spot.set_dimensions({80, 100});
    EXPECT_EQ(spot.line_count(), 2) << "an equal size clears nothing";
    spot.set_dimensions({81, 100});
    // At 5 per character the text is 55 wide and fits on one line. The changed width made the spot
    // break it again; the one extra unit would not have been enough at the old character width.
    EXPECT_EQ(spot.line_count(), 1);

    font.char_width = 10;
    // The same pointer still counts as a change of font, unlike an equal text or an equal size.
    // This is how a font changed in place gets measured again.
    spot.set_font(&font);
    EXPECT_EQ(spot.line_count(), 2);

    spot.set_text(u"Hello world!");
    EXPECT_EQ(changes, 2);
}

TEST(TextSpot, FitToTextTakesTheBrokenTextSize)
{
    RecordingFont font;
    TextSpot spot;
    spot.set_font(&font);
    // The width of 35 governs the breaking; the height of 0 does not limit the number of lines.
    spot.set_dimensions({35, 0});
    spot.set_text(u"Abcdefgh");
    spot.fit_to_text();
    EXPECT_EQ(spot.dimensions(), (Dimensions2<int>{30, 42}));
    // The spot is now 30 wide, exactly as wide as "Abc". A line that just fills the width still
    // fits, so fitting does not lead to new breaks.
    EXPECT_EQ(spot.line_count(), 3);
}

TEST(TextSpot, DrawsRevealedAlignedLines)
{
    struct Case {
        const char* name;
        std::u16string text;
        // Runs after the text is set, so that it can change the revealing without the text
        // resetting it.
        std::function<void(TextSpot&)> setup;
        std::vector<std::string> drawn;
    };
    // The spot lies at (10, 20), 120 x 50; the first baseline is at y 28;
    // the colour's alpha is 200.
    const Case cases[] = {
        {"the whole text once set", u"one\ntwo", [](TextSpot&) {}, {"one@10,28 a200", "two@10,43 a200"}},
        {"five visible and three faded", u"Hello world",
         [](TextSpot& s) {
             s.set_visible_length(5);
             // The faded part follows the visible one and multiplies the colour's alpha: 200 * 0.5
             // = 100. It starts at 10 + 50 = 60, where "Hello" ends.
             s.set_faded_length(3, 0.5f);
         },
         {"Hello@10,28 a200", " wo@60,28 a100"}},
        {"the faded part starts after the kerned pair", u"AVA",
         [](TextSpot& s) {
             s.set_visible_length(1);
             // The pair "AV" is kerned by 2, so "VA" starts at 10 + 10 - 2 = 18. The length of 5
             // passes the end of the text and is simply cut there.
             s.set_faded_length(5, 0.25f);
         },
         {"A@10,28 a200", "VA@18,28 a50"}},
        {"revealing runs on across lines", u"one\ntwo\nsix",
         [](TextSpot& s) {
             s.set_visible_length(5);
             // Line breaks use up no characters: "one" and "tw" make the five visible, then "o"
             // and the "s" of the next line make the two faded.
             s.set_faded_length(2, 0.5f);
         },
         {"one@10,28 a200", "tw@10,43 a200", "o@30,43 a100", "s@10,58 a100"}},
        {"nothing visible or faded draws nothing", u"one",
         [](TextSpot& s) { s.set_visible_length(0); }, {}},
        {"centred lines ignore the block alignment", u"ab",
         [](TextSpot& s) {
             s.set_alignment(1);
             // Centring places each line in the spot's full width, 10 + (120 - 20) / 2 = 60, which
             // leaves the block alignment nothing to move.
             s.set_rect_alignment_hor(2);
         },
         {"ab@60,28 a200"}},
        {"right-aligned lines", u"abcd\nab", [](TextSpot& s) { s.set_alignment(2); },
         {"abcd@90,28 a200", "ab@110,43 a200"}},
        {"a right-aligned block keeps the lines' left edge", u"abcd\nab",
         [](TextSpot& s) { s.set_rect_alignment_hor(2); }, {"abcd@90,28 a200", "ab@90,43 a200"}},
        {"a centred block", u"abcd\nab", [](TextSpot& s) { s.set_rect_alignment_hor(1); },
         {"abcd@50,28 a200", "ab@50,43 a200"}},
        {"vertically centred", u"ab", [](TextSpot& s) { s.set_rect_alignment_ver(1); }, {"ab@10,47 a200"}},
        {"at the bottom", u"ab\ncd", [](TextSpot& s) { s.set_rect_alignment_ver(2); },
         {"ab@10,51 a200", "cd@10,66 a200"}},
        {"paragraph offsets move the lines", u"ab\ncd",
         [](TextSpot& s) {
             s.set_paragraph_offset({4, 6});
             // The text is really a different one, so the lines are laid out again with the new
             // offset. The second paragraph then lies 15 + 6 = 21 below the first.
             s.set_text(u"ab\ncd!");
         },
         {"ab@14,28 a200", "cd!@14,49 a200"}},
        {"a new text shows whole again", u"one",
         [](TextSpot& s) {
             s.set_visible_length(1);
             s.set_text(u"two");
         },
         {"two@10,28 a200"}},
        {"a hidden spot draws nothing", u"one", [](TextSpot& s) { s.hide(); }, {}},
    };
    // Right-aligned lines end at 130 one by one, so "ab" starts at 110. A right-aligned block
    // moves as a whole by its widest line, so both lines start at 90. Two lines are 27 high and at
    // the bottom give a first baseline of 20 + 50 - 27 + 8 = 51.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFont font;
        TextSpot spot;
        spot.set_font(&font);
        spot.set_color(Kivo::Color(10, 20, 30, 200));
        spot.set_rect({10, 20, 120, 50});
        spot.set_text(c.text);
        c.setup(spot);
        Kivo::Graphics g;
        spot.draw(&g);
        EXPECT_EQ(font.briefs(), c.drawn);
    }
}

TEST(TextSpot, ClipsToTheSpotInAbsoluteCoordinates)
{
    RecordingFont font;
    TextSpot spot;
    spot.set_font(&font);
    spot.set_color(Kivo::Color(10, 20, 30));
    spot.set_rect({10, 20, 120, 50});
    spot.set_text(u"a");
    Kivo::Graphics g;
    g.transX = 3;
    g.transY = 4;
    spot.draw(&g);
    ASSERT_EQ(font.drawn.size(), 1u);
    // The clip includes the translation, 10 + 3 and 20 + 4, and is one unit wider and higher than
    // the spot.
    EXPECT_EQ(font.drawn[0].clip, Kivo::Rect(13, 24, 121, 51));
    EXPECT_EQ(font.drawn[0].color, Kivo::Color(10, 20, 30));
    EXPECT_EQ(font.drawn[0].x, 10) << "the font adds the translation itself";
}

} // namespace
