/*
 * Checks how Graphics draws and measures text: colour codes in strings, justification, offsets,
 * wrapping and clipping. The fixture joins a RecordingImage, a FakeFont and a Graphics; the font
 * stores what it is asked to draw, so nothing is compared as pixels. A test draws, then checks the
 * returned width or height and the entries in font.drawn. That record grows from call to call, so
 * it must be cleared before a second comparison in the same test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/display/Image.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/support/RecordingImage.h"

namespace Kivo {
namespace {

using testing::RecordingImage;

// Every character is 10 pixels wide except 'i' (4); "AV" kerns by -2.
// Drawing records the text, position and colour.
class FakeFont : public Font {
 public:
  struct Drawn {
    std::u16string text;
    int x, y;
    uint32_t color;
    bool operator==(const Drawn&) const = default;
  };
  std::vector<Drawn> drawn;

  // These numbers give the positions expected below: descent 10 - 8 = 2, line spacing 10 + 2 = 12,
  // and a first wrapped baseline 8 - 1 = 7 under the top.
  FakeFont() {
    ascent = 8;
    ascentPadding = 1;
    height = 10;
    lineSpacingOffset = 2;
  }
  int StringWidth(const std::u16string& s) override {
    int w = 0;
    for (char16_t c : s) w += c == u'i' ? 4 : 10;
    return w;
  }
  int CharWidthKern(char16_t c, char16_t prev) override { return CharWidth(c) - (prev == u'A' && c == u'V' ? 2 : 0); }
  // Empty pieces are dropped, so a code at the very start of a text adds no entry to the record.
  void DrawString(Graphics*, int x, int y, const std::u16string& s, const Color& c, const Rect&) override {
    if (!s.empty()) drawn.push_back({s, x, y, c.ToInt()});
  }
  Font* Duplicate() override { return new FakeFont(*this); }
};

class TextTest : public ::testing::Test {
 protected:
  RecordingImage dest{400, 300};
  FakeFont font;
  Graphics g{&dest};
  void SetUp() override {
    g.SetFont(&font);
    g.SetColor(Color(1, 2, 3, 200));
  }
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> out;
    for (const auto& d : font.drawn) out.push_back(d.text);
    return out;
  }
};

using Drawn = FakeFont::Drawn;

TEST_F(TextTest, FontBaseMetrics) {
  EXPECT_EQ(font.GetDescent(), 2);
  EXPECT_EQ(font.GetLineSpacing(), 12);
  EXPECT_EQ(font.CharWidth(u'i'), 4);
  std::unique_ptr<Font> copy(font.Duplicate());
  EXPECT_EQ(copy->GetAscent(), 8);
}

TEST_F(TextTest, ColourCodesTable) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<Drawn> expected;
    int width;
  };
  const uint32_t start = Color(1, 2, 3, 200).ToInt();
  const uint32_t red = 0xC8FF0000u;  // the current alpha is kept
  // A code takes no width: in the colour switch row, y starts at 5 + 10 = 15. A doubled caret
  // draws one caret, so a^^b is 3 * 10 = 30 wide. The alpha 200 shows as 0xC8.
  const Case cases[] = {
      {"escaped caret", u"a^^b", {{u"a^b", 5, 7, start}}, 30},
      {"colour switch", u"x^FF0000^y", {{u"x", 5, 7, start}, {u"y", 15, 7, red}}, 20},
      {"back to the old colour", u"x^ff0000^y^oldclr^z",
       {{u"x", 5, 7, start}, {u"y", 15, 7, red}, {u"z", 25, 7, start}}, 30},
      {"incomplete code ends the line", u"ab^12", {{u"ab", 5, 7, start}}, 20},
      {"non-hex digit counts as 0", u"^GG00FF^q", {{u"q", 5, 7, 0xC80000FFu}}, 10},
      {"unknown o-word gives black", u"^oldxxx^q", {{u"q", 5, 7, 0xC8000000u}}, 10},
  };
  for (const auto& c : cases) {
    font.drawn.clear();
    // A code leaves its colour set in g, so without this a row would start in the colour of the
    // row before.
    g.SetColor(Color(1, 2, 3, 200));
    EXPECT_EQ(g.DrawTextLine(c.text, 5, 7, 0, -1), c.width) << c.name;
    EXPECT_EQ(font.drawn, c.expected) << c.name;
  }
  // The colour set by the last code stays set.
  g.SetColor(Color(1, 2, 3, 200));
  g.DrawTextLine(u"a^00FF00^b", 0, 0, 0, -1);
  EXPECT_EQ(g.color, Color(0, 255, 0, 200));
}

TEST_F(TextTest, MeasuringDoesNotChangeTheColour) {
  EXPECT_EQ(g.DrawTextLine(u"x^FF0000^yy", 0, 0, 0, -1, false), 30);
  EXPECT_EQ(g.color, Color(1, 2, 3, 200));
  EXPECT_TRUE(font.drawn.empty());
}

TEST_F(TextTest, Justification) {
  const std::u16string text = u"abcd";  // 40 wide
  struct Case {
    int width, justification, x;
  };
  // 0 centres with integer division, (100 - 40) / 2 = 30 and (41 - 40) / 2 = 0; 1 aligns right,
  // 100 - 40 = 60; -1 and 7 stay at the left edge.
  for (const Case c : {Case{100, 0, 30}, Case{41, 0, 0}, Case{100, 1, 60}, Case{100, -1, 0}, Case{100, 7, 0}}) {
    font.drawn.clear();
    g.DrawTextLine(text, 0, 0, c.width, c.justification);
    ASSERT_EQ(font.drawn.size(), 1u);
    EXPECT_EQ(font.drawn[0].x, c.x) << c.width << " " << c.justification;
  }
}

TEST_F(TextTest, OffsetLengthAndLimit) {
  EXPECT_EQ(g.DrawTextLine(u"abcdef", 0, 0, 0, -1, true, 2, 3), 30);
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"cde"}));
  // The final argument is an index into the whole string, not a count from the offset. Starting at
  // 4 with limit 4 leaves nothing, reported as -1; starting at 1 with limit 3 draws characters 1
  // and 2.
  EXPECT_EQ(g.DrawTextLineUpTo(u"abcdef", 0, 0, 0, -1, true, 4, 2, 0xFFFFFFFF, 4), -1);
  font.drawn.clear();
  EXPECT_EQ(g.DrawTextLineUpTo(u"abcdef", 0, 0, 0, -1, true, 1, 5, 0xFFFFFFFF, 3), 20);
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"bc"}));
}

TEST_F(TextTest, WrappingBreaksAtSpacesAndInsideLongWords) {
  // Width 45: "ab cd" (50) does not fit, so it breaks at the space.
  int widest = 0;
  const int h = g.DrawTextWrapped(Rect(10, 20, 45, 100), u"ab cd abcdefgh", -1, -1, &widest);
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ab", u"cd", u"abcd", u"efgh"}));
  EXPECT_EQ(font.drawn[0].x, 10);
  EXPECT_EQ(font.drawn[0].y, 20 + 7);
  EXPECT_EQ(font.drawn[1].y, 20 + 7 + 12);
  EXPECT_EQ(font.drawn[3].y, 20 + 7 + 36);
  // Descent 2, first baseline 7 and three further line steps of 12 make 45.
  EXPECT_EQ(h, 2 + 7 + 4 * 12 - 12);
  EXPECT_GE(widest, 40);
  // A rectangle narrower than one character still puts one on each line.
  font.drawn.clear();
  g.DrawTextWrapped(Rect(0, 0, 3, 100), u"abc");
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

TEST_F(TextTest, NewlinesAndHeights) {
  EXPECT_EQ(g.DrawTextWrapped(Rect(0, 0, 100, 100), u"a\nb"), 2 + 8 - 1 + 12);
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(g.DrawTextWrapped(Rect(0, 0, 100, 100), u"a\nb", 20), 2 + 8 - 1 + 20);
  // With no lines the same sum loses a step: 2 + 7 - 12 = -3, so empty text measures negative.
  EXPECT_EQ(g.GetWrappedTextHeight(100, u""), 2 + 8 - 1 - 12);
  EXPECT_EQ(g.GetWrappedTextHeight(100, u"a\nb\nc"), 2 + 7 + 2 * 12);
  int last = 0;
  g.DrawTextWrapped(Rect(0, 0, 100, 100), u"ab\n", -1, -1, nullptr, -1, &last);
  EXPECT_EQ(last, 0);
}

TEST_F(TextTest, LinesOutsideTheClipAreCountedButNotDrawn) {
  g.ClipRect(0, 30, 400, 10);
  // Baselines at 7, 19, 31, 43, 55: drawn when 30 <= y < 30 + 10 + 12.
  const int h = g.DrawTextWrapped(Rect(0, 0, 25, 300), u"aa aa bb cc dd");
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"bb", u"cc", u"dd"}));
  // All five lines count, 2 + 7 + 48 = 57, including the two that were not drawn.
  EXPECT_EQ(h, 2 + 7 + 5 * 12 - 12);
}

TEST_F(TextTest, WrappedTextRestoresTheColourAndSkipsCodesInWidths) {
  // Counted as text, the codes would overflow the width of 25; skipped, ab and cd take 20 each.
  // Unlike DrawTextLine, the wrapped call puts the caller's colour back.
  const int h = g.DrawTextWrapped(Rect(0, 0, 25, 100), u"^FF0000^ab ^00FF00^cd");
  EXPECT_EQ(g.color, Color(1, 2, 3, 200));
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ab", u"cd"}));
  EXPECT_EQ(font.drawn[0].color, 0xC8FF0000u);
  EXPECT_EQ(h, 2 + 7 + 12);
}

TEST_F(TextTest, NoFontDrawsNothing) {
  Graphics none(&dest);
  none.DrawString(u"abc", 0, 0);
  EXPECT_EQ(none.DrawTextLine(u"abc", 0, 0, 0, -1), 0);
  EXPECT_EQ(none.GetWrappedTextHeight(10, u"abc"), 0);
}

}  // namespace
}  // namespace Kivo
