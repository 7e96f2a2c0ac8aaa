/*
 * Checks TextMarkup by comparing what it draws with exact positions worked out from simple fixed
 * metrics. The markup takes text with tags, asks its loaders for the named fonts and images, lays
 * out lines and draws them through a Graphics. Both fonts write the strings they draw into one
 * shared log, while the target keeps the image blits, so text and images are read from different
 * records. The helper draw() sets the text and empties both records before it draws; tests that
 * call markup.draw() directly add to what is already there.
 */
#include "quobel/gui/TextMarkup.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "quobel/gui/FixedMetricFont.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using quobel_test::DrawnText;
using quobel_test::FixedMetricFont;
using vanto::quobel::TextMarkup;

namespace Kivo {
// The test framework finds PrintTo by the namespace of its argument, so this must stay in Kivo,
// and the one for DrawnText in its own namespace, for failures to be readable.
inline void PrintTo(const Color& c, std::ostream* os)
{
    *os << "(" << c.red << "," << c.green << "," << c.blue << "," << c.alpha << ")";
}
} // namespace Kivo

namespace quobel_test {
// Each UTF-16 unit is narrowed to a char, which is enough for the ASCII texts used here but would
// garble others.
inline void PrintTo(const DrawnText& d, std::ostream* os)
{
    *os << "\"" << std::string(d.text.begin(), d.text.end()) << "\" at " << d.x << "," << d.y << " ";
    Kivo::PrintTo(d.color, os);
}
} // namespace quobel_test

namespace {

const Kivo::Color white = Kivo::Color::White;
const Kivo::Color blue(0, 0, 255, 255);

// A drawing target that records the images blitted into it.
class RecordingTarget : public Kivo::Image {
public:
    struct Blit {
        Kivo::Image* image;
        int x;
        int y;
        Kivo::Color tint;
    };
    // Just the size is set and no pixels are created, which is enough because Blt is overridden
    // and touches none. The size leaves ample room around the positions used.
    RecordingTarget()
    {
        width = 1000;
        height = 1000;
    }
    // The source rectangle and the last argument are dropped. The image is kept as a plain
    // pointer, so it must outlive the record.
    void Blt(Kivo::Image* src, int x, int y, const Kivo::Rect&, const Kivo::Color& color, int) override
    {
        blits.push_back({src, x, y, color});
    }
    std::vector<Blit> blits;
};

// Notes each name before looking it up, so failed requests are recorded too. A test can then see
// both the exact name asked for and how often the markup asked.
class NamedFonts : public TextMarkup::FontLoader {
public:
    Kivo::Font* load(const std::string& name) override
    {
        asked.push_back(name);
        auto it = fonts.find(name);
        return it != fonts.end() ? it->second : nullptr;
    }
    std::map<std::string, Kivo::Font*> fonts;
    std::vector<std::string> asked;
};

class NamedImages : public TextMarkup::ImageLoader {
public:
    Kivo::Image* load(const std::string& name) override
    {
        auto it = images.find(name);
        return it != images.end() ? it->second : nullptr;
    }
    std::map<std::string, Kivo::Image*> images;
};

class TextMarkupTest : public ::testing::Test {
protected:
    TextMarkupTest()
    {
        // The image has a size and no pixels: the layout needs its measures, and the target
        // compares the pointer.
        star.width = 15;
        star.height = 30;
        fonts->fonts["big"] = &big;
        // The same font under a second name, which is what "big title" becomes once its blank is
        // dropped.
        fonts->fonts["bigtitle"] = &big;
        images->images["star"] = &star;
        markup.set_font(&regular);
        markup.set_font_loader(fonts);
        markup.set_image_loader(images);
    }

    // Lays out and draws `text`; the strings drawn, in order.
    std::vector<DrawnText> draw(const std::u16string& text)
    {
        markup.set_text(text);
        log->clear();
        target.blits.clear();
        Kivo::Graphics g(&target);
        markup.draw(g);
        return *log;
    }

    // Members are initialised in the order they are declared, so the log must come before the two
    // fonts, which take a copy of the pointer. It is emptied in place and never replaced, or the
    // fonts would go on writing to the old one.
    std::shared_ptr<std::vector<DrawnText>> log = std::make_shared<std::vector<DrawnText>>();
    // Characters 10 wide; lines 20 high with the baseline at 16.
    FixedMetricFont regular{10, 20, 16, log};
    // Characters 20 wide; lines 40 high with the baseline at 30.
    FixedMetricFont big{20, 40, 30, log};
    Kivo::Image star;
    std::shared_ptr<NamedFonts> fonts = std::make_shared<NamedFonts>();
    std::shared_ptr<NamedImages> images = std::make_shared<NamedImages>();
    RecordingTarget target;
    // Declared last and so destroyed first, while the fonts and images it was given still exist.
    TextMarkup markup;
};

struct TagCase {
    const char* name;
    std::u16string text;
    std::vector<DrawnText> drawn;
};

TEST_F(TextMarkupTest, ColorTagsReadTheirArgumentAfterOneSeparator)
{
    // Nothing limits the width, so x is 10 times the characters before a string, blanks included:
    // after "#color " the next word starts at 70. The digits are read as alpha, red, green, blue,
    // so 80FF0000 is red with alpha 128. An empty argument restores the default colour, which is
    // why the third case stays white, while an argument without any hexadecimal digit gives
    // transparent black.
    const TagCase cases[] = {
        {"bracket right after the keyword is text", u"#color(FF0000FF)x", {{u"#color(FF0000FF)x", 0, 16, white}}},
        {"separated bracket turns blue", u"a#color (FF0000FF)b", {{u"a", 0, 16, white}, {u"b", 10, 16, blue}}},
        {"quote right after the bracket closes an empty argument",
         u"#color ('80FF0000')x",
         {{u"80FF0000')x", 0, 16, white}}},
        {"quotes alone carry the argument", u"#color '80FF0000'x", {{u"x", 0, 16, Kivo::Color(255, 0, 0, 128)}}},
        {"any character separates", u"#color_(FF0000FF)x", {{u"x", 0, 16, blue}}},
        {"default restores the default colour",
         u"#color (FF0000FF)a#color (default)b",
         {{u"a", 0, 16, blue}, {u"b", 10, 16, white}}},
        {"blanks inside the argument are dropped", u"#color (FF 00 00 FF)x", {{u"x", 0, 16, blue}}},
        {"no hexadecimal digits give transparent black", u"#color (zz)x", {{u"x", 0, 16, Kivo::Color(0, 0, 0, 0)}}},
        {"an unclosed argument is text", u"#color (FF0000FF", {{u"#color", 0, 16, white}, {u"(FF0000FF", 70, 16, white}}},
        {"an unknown keyword is text", u"#colour (FF0000FF)x",
         {{u"#colour", 0, 16, white}, {u"(FF0000FF)x", 80, 16, white}}},
        {"a tag at the end leaves nothing", u"ab#color (FF0000FF)", {{u"ab", 0, 16, white}}},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(draw(c.text), c.drawn);
    }
}

TEST_F(TextMarkupTest, FontTagsLoadByNameAndUnknownFontsTakeNoSpace)
{
    // Mixed fonts sit on the line's common bottom, drawn at their baselines.
    EXPECT_EQ(draw(u"a#font (big)b"), (std::vector<DrawnText>{{u"a", 0, 36, white}, {u"b", 10, 30, white}}));
    // One character of each font gives 10 + 20. The line is as high as the big font, so the
    // regular one starts at 40 - 20 = 20 and has its baseline at 20 + 16 = 36, while the big one
    // has its baseline at 30.
    EXPECT_EQ(markup.dimensions(), (vanto::math::Dimensions2<int>{30, 40}));

    EXPECT_EQ(draw(u"#font (big title)a#font (default)b"),
              (std::vector<DrawnText>{{u"a", 0, 30, white}, {u"b", 20, 36, white}}));
    EXPECT_EQ(fonts->asked.back(), "bigtitle");

    // The text under the unknown font is dropped, not drawn in the default one: b follows a
    // directly at 10. The empty argument brings the default font back.
    EXPECT_EQ(draw(u"a#font (nope)xyz#font ()b"), (std::vector<DrawnText>{{u"a", 0, 16, white}, {u"b", 10, 16, white}}));
    EXPECT_EQ(markup.dimensions(), (vanto::math::Dimensions2<int>{20, 20}));

    // Without a loader even a known name is unknown, and no later tag restores the font, so b is
    // lost.
    markup.set_font_loader(nullptr);
    EXPECT_EQ(draw(u"a#font (big)b"), (std::vector<DrawnText>{{u"a", 0, 16, white}}));
}

TEST_F(TextMarkupTest, ImagesTakeTheirWidthAndSitOnTheLineBottom)
{
    Kivo::Graphics g(&target);
    // The graphics comes with its own colour and tinting switched on. The blit must still be
    // recorded with white, so the markup may not let the caller's state reach the image.
    g.SetColorizeImages(true);
    g.SetColor(Kivo::Color(10, 20, 30, 40));
    markup.set_text(u"a#image (star)b");
    markup.set_position({100, 200});
    markup.draw(g);
    // The star is 15 x 30 and sets the line height. The text starts 30 - 20 = 10 lower, with its
    // baseline at 200 + 10 + 16 = 226, and b stands at 100 + 10 + 15 = 125.
    EXPECT_EQ(*log, (std::vector<DrawnText>{{u"a", 100, 226, white}, {u"b", 125, 226, white}}));
    ASSERT_EQ(target.blits.size(), 1u);
    EXPECT_EQ(target.blits[0].image, &star);
    EXPECT_EQ(target.blits[0].x, 110);
    EXPECT_EQ(target.blits[0].y, 200);
    EXPECT_EQ(target.blits[0].tint, white);

    // An image that passes the limit starts a new line.
    markup.set_position({0, 0});
    // The two characters take 20 and the star would end at 35, past 30. On its own line it starts
    // at y 20, and the whole is 20 wide, the wider of 20 and 15, and 20 + 30 = 50 high.
    markup.set_width(30);
    EXPECT_EQ(draw(u"aa#image (star)"), (std::vector<DrawnText>{{u"aa", 0, 16, white}}));
    ASSERT_EQ(target.blits.size(), 1u);
    EXPECT_EQ(target.blits[0].x, 0);
    EXPECT_EQ(target.blits[0].y, 20);
    EXPECT_EQ(markup.dimensions(), (vanto::math::Dimensions2<int>{20, 50}));

    // Unknown images and a markup without an image loader add nothing.
    markup.set_width(-1);
    EXPECT_EQ(draw(u"a#image (none)b"), (std::vector<DrawnText>{{u"a", 0, 16, white}, {u"b", 10, 16, white}}));
    markup.set_image_loader(nullptr);
    EXPECT_EQ(draw(u"a#image (star)b"), (std::vector<DrawnText>{{u"a", 0, 16, white}, {u"b", 10, 16, white}}));
    EXPECT_TRUE(target.blits.empty());
}

struct WrapCase {
    const char* name;
    int width;
    std::u16string text;
    std::vector<DrawnText> drawn;
    vanto::math::Dimensions2<int> size;
};

TEST_F(TextMarkupTest, LinesWrapAtWordsAndBreakWordsWiderThanTheLimit)
{
    // A word ending exactly at the limit fits: 7 characters are 70. The blank at which a line
    // wraps is not counted, so "aaa bbb" at 50 is 30 wide and not 40. A change of colour does not
    // end a word: "xx yy" would fit in 50, but yy and zz are one word and move together. With a
    // limit of 5 a line still takes one character, so the result is 10 wide, more than the limit.
    const WrapCase cases[] = {
        {"no limit never wraps", -1, u"aaaaaaaaaa bbbbbbbbbb cccccccccc",
         {{u"aaaaaaaaaa", 0, 16, white}, {u"bbbbbbbbbb", 110, 16, white}, {u"cccccccccc", 220, 16, white}},
         {320, 20}},
        {"a line break still breaks without a limit", -1, u"ab\\ncd",
         {{u"ab", 0, 16, white}, {u"cd", 0, 36, white}},
         {20, 40}},
        {"words wrap", 50, u"aaa bbb", {{u"aaa", 0, 16, white}, {u"bbb", 0, 36, white}}, {30, 40}},
        {"a word exactly at the limit fits", 70, u"aaa bbb", {{u"aaa", 0, 16, white}, {u"bbb", 40, 16, white}}, {70, 20}},
        {"a blank past the limit ends the line", 30, u"aaa bbb",
         {{u"aaa", 0, 16, white}, {u"bbb", 0, 36, white}},
         {30, 40}},
        {"a wide word is broken by characters", 25, u"abcdefg",
         {{u"ab", 0, 16, white}, {u"cd", 0, 36, white}, {u"ef", 0, 56, white}, {u"g", 0, 76, white}},
         {20, 80}},
        {"at least one character per line", 5, u"abc",
         {{u"a", 0, 16, white}, {u"b", 0, 36, white}, {u"c", 0, 56, white}},
         {10, 60}},
        {"a word of several blocks moves whole", 50, u"xx yy#color (FF0000FF)zz",
         {{u"xx", 0, 16, white}, {u"yy", 0, 36, white}, {u"zz", 20, 36, blue}},
         {40, 40}},
        {"a word too wide for the rest of the line starts a new one before it breaks", 40, u"a bcdefg",
         {{u"a", 0, 16, white}, {u"bcde", 0, 36, white}, {u"fg", 0, 56, white}},
         {40, 60}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        markup.set_width(c.width);
        EXPECT_EQ(draw(c.text), c.drawn);
        EXPECT_EQ(markup.dimensions(), c.size);
    }
}

TEST_F(TextMarkupTest, LineBreaksAndSpacingStackLines)
{
    markup.set_line_spacing(5);
    // Only the spacing below a last line that is empty.
    EXPECT_EQ(draw(u"ab\n"), (std::vector<DrawnText>{{u"ab", 0, 16, white}}));
    // The first line gives 20 and the spacing 5; the empty line after the break adds no height of
    // its own.
    EXPECT_EQ(markup.dimensions(), (vanto::math::Dimensions2<int>{20, 25}));

    // Two breaks make an empty line as high as the font at the second one.
    EXPECT_EQ(draw(u"ab\n\ncd"), (std::vector<DrawnText>{{u"ab", 0, 16, white}, {u"cd", 0, 66, white}}));
    // Two lines of 20 with their spacing put the third at 50, so its baseline is 66 and the total
    // is 70.
    EXPECT_EQ(markup.dimensions(), (vanto::math::Dimensions2<int>{20, 70}));
    // The font tag stands before the second break, so the empty line is 40 high. The last line
    // starts at 20 + 5 + 40 + 5 = 70, with its baseline at 100 and its bottom at 110.
    EXPECT_EQ(draw(u"ab\n#font (big)\ncd"), (std::vector<DrawnText>{{u"ab", 0, 16, white}, {u"cd", 0, 100, white}}));
    EXPECT_EQ(markup.dimensions(), (vanto::math::Dimensions2<int>{40, 110}));
}

TEST_F(TextMarkupTest, AlignmentMovesEachLineWithinTheWidestOne)
{
    // The second line is 40 wide under one of 100, which leaves 60: none, half or all of it goes
    // to the left. The longest line itself never moves.
    const struct {
        int align;
        int second_line_x;
    } cases[] = {{0, 0}, {1, 30}, {2, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        markup.set_align(c.align);
        const auto drawn = draw(u"aaaaaaaaaa\naaaa");
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].x, 0);
        EXPECT_EQ(drawn[1].x, c.second_line_x);
        EXPECT_EQ(markup.dimensions(), (vanto::math::Dimensions2<int>{100, 40}));
    }
}

TEST_F(TextMarkupTest, LayoutIsKeptUntilASetterOtherThanThePositionChangesIt)
{
    // A layout of this text loads the font once, so the number of names asked for counts the
    // layouts.
    markup.set_text(u"#font (big)a");
    markup.dimensions();
    markup.dimensions();
    // The position is added when drawing: x is 5 and the baseline 5 + 30 = 35, with no second
    // request for the font. The colour below does force a new layout, and the count goes to 2.
    markup.set_position({5, 5});
    Kivo::Graphics g(&target);
    markup.draw(g);
    EXPECT_EQ(fonts->asked.size(), 1u);
    EXPECT_EQ(log->back(), (DrawnText{u"a", 5, 35, white}));

    markup.set_color(blue);
    markup.draw(g);
    EXPECT_EQ(fonts->asked.size(), 2u);
    EXPECT_EQ(log->back(), (DrawnText{u"a", 5, 35, blue}));
}

} // namespace
