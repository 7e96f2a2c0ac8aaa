// The string push button: its two skin styles, the size of its text, the
// looks rendered per state (the fallback fonts on the normal baseline, the
// selected look shrunk about the centre), and the look following hover,
// press and label changes.

#include "quobel/gui/StringButton.h"
#include "quobel/gui/ButtonFeed.h"
#include "quobel/gui/SkinnedControlFixture.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

using namespace vanto::quobel;
using vanto::math::Dimensions2;
using vanto::math::Point2;

namespace {

// Packed with alpha in the high byte, then red, green and blue. 0xC8 is the 200 of the skin
// colours, so "200;0;0;255" is expected as 0xFFC80000.
constexpr std::uint32_t red = 0xFFC80000u, green = 0xFF00C800u, blue = 0xFF0000C8u;

// Fonts of white glyph strips: "big" has A and B 40 x 40 with the ascent 32,
// "small" has A 20 x 20 with the ascent 10.
struct StringButtons : quobel_test::SkinnedControlFixture {
    // The two styles use the same three colours in a different order, so a look taken from the
    // wrong style or the wrong state shows up as a wrong colour. Only the own style sets a select
    // scale, which leaves the default to be seen in the other.
    std::string skin_body() const override
    {
        return R"(<btn>
  <own on_select_scale="0.9"><normal color="200;0;0;255"/><active color="0;200;0;255"/><disabled color="0;0;200;255"/></own>
  <style><normal color="0;0;200;255"/><active color="200;0;0;255"/><disabled color="0;200;0;255"/></style>
</btn>)";
    }
    std::string layout_body() const override { return R"(<btn><styled position="30; 40"/></btn>)"; }
    // A label may be the element's text, as in own, or its label attribute, as in styled and
    // other; the tests read both forms.
    std::string text_body() const override { return R"(<btn><own>AB</own><styled label="ABA"/><other label="B"/></btn>)"; }
    // The own style gets a font but no active or disabled one, so it has to fall back. The shared
    // style adds a smaller active font, which makes a difference in baseline visible.
    std::string make_resources() override
    {
        files.Png("fonts/big.png", 80, 40, 0xFFFFFFFFu);
        files.Write("fonts/big.txt", "4 32 A 40 B 40");
        files.Png("fonts/small.png", 20, 20, 0xFFFFFFFFu);
        files.Write("fonts/small.txt", "4 10 A 20");
        // This piece ends the tag as well, so a Font element opened with nothing but its id is
        // completed by appending it.
        const std::string big = R"(path="{dir}fonts/big.txt" image="{dir}fonts/big.png"/>)";
        return R"(<Font id="BIG" )" + big + R"(<Font id="root/btn/own/font" )" + big +
               R"(<Font id="root/btn/style/font" )" + big +
               R"(<Font id="root/btn/style/active_font" path="{dir}fonts/small.txt" image="{dir}fonts/small.png"/>)";
    }

    static Kivo::Font* font(const std::string& id) { return Skin::instance()->find_font(id); }
};

// Pixels are stored row after row, so (x, y) is at y * width + x. Nothing checks the range: the
// point must lie inside the image.
std::uint32_t pixel(Kivo::MemoryImage* image, int x, int y) { return image->GetBits()[y * image->GetWidth() + x]; }

Dimensions2<int> size_of(Kivo::MemoryImage* image) { return {image->GetWidth(), image->GetHeight()}; }

// The same size and, but for the rounding of the blit, the same pixels.
bool same_pixels(Kivo::MemoryImage* a, Kivo::MemoryImage* b)
{
    // The sizes are compared first, and && stops there if they differ. That keeps std::equal from
    // reading past the end of b, since it takes its length from a alone.
    return size_of(a) == size_of(b) && std::equal(a->GetBits(), a->GetBits() + a->GetWidth() * a->GetHeight(),
                                                  b->GetBits(), quobel_test::close_colors);
}

} // namespace

TEST_F(StringButtons, TheOwnStyleRendersTheTextOfThePathInItsThreeColours)
{
    StringPushButton b(nullptr, "root/btn/own");
    EXPECT_EQ(b.label(), u"AB");
    EXPECT_EQ(b.font(), font("root/btn/own/font"));
    EXPECT_EQ(b.active_font(), nullptr);
    EXPECT_EQ(b.disabled_font(), nullptr);
    EXPECT_FLOAT_EQ(b.select_scale(), 0.9f);
    // Two glyphs of 40 make 80, and the font is 40 high.
    EXPECT_EQ(b.dimensions(), (Dimensions2<int>(80, 40)));
    ASSERT_NE(b.normal_image(), nullptr);
    EXPECT_EQ(b.current_image(), b.normal_image());
    // Without their own fonts the active and disabled looks use the font.
    const struct {
        const char* look;
        Kivo::MemoryImage* image;
        std::uint32_t color;
    } looks[] = {{"normal", b.normal_image(), red}, {"active", b.active_image(), green},
                 {"disabled", b.disabled_image(), blue}};
    for (const auto& l : looks) {
        SCOPED_TRACE(l.look);
        EXPECT_EQ(size_of(l.image), (Dimensions2<int>(80, 40)));
        // The glyphs are solid, so both outer corners and the middle must carry the text colour.
        // An offset or a cut at either end would leave a corner empty.
        for (const Point2<int> at : {Point2<int>{0, 0}, Point2<int>{79, 39}, Point2<int>{40, 20}})
            EXPECT_PRED2(quobel_test::close_colors, pixel(l.image, at.x, at.y), l.color) << at.x << "," << at.y;
    }
}

TEST_F(StringButtons, TheSharedStyleTakesPositionAndLabelFromThePathAndTheLooksFromTheStyle)
{
    StringPushButton b(nullptr, "root/btn/styled", "root/btn/style");
    EXPECT_EQ(b.position(), (Point2<int>(30, 40)));
    EXPECT_EQ(b.label(), u"ABA");
    EXPECT_EQ(b.dimensions(), (Dimensions2<int>(120, 40)));
    EXPECT_FLOAT_EQ(b.select_scale(), 0.95f) << "the style sets no scale";
    EXPECT_EQ(b.active_font(), font("root/btn/style/active_font"));
    // (60, 20) is the middle of the B, which covers columns 40 to 79 of the 120.
    EXPECT_PRED2(quobel_test::close_colors, pixel(b.normal_image(), 60, 20), blue);
    EXPECT_PRED2(quobel_test::close_colors, pixel(b.disabled_image(), 60, 20), green);
    // The active font's glyph stands on the normal font's baseline (32):
    // its 20 rows start at row 22.
    EXPECT_EQ(pixel(b.active_image(), 5, 21), 0u);
    EXPECT_PRED2(quobel_test::close_colors, pixel(b.active_image(), 5, 22), red);
    // The small glyph would run from row 22 to row 41, so row 39, the last of the button's 40, is
    // still inside it.
    EXPECT_PRED2(quobel_test::close_colors, pixel(b.active_image(), 5, 39), red);

    // The fourth path replaces the label alone: one glyph gives 40 x 40, while the position still
    // comes from the first path.
    StringPushButton relabelled(nullptr, "root/btn/styled", "root/btn/style", "root/btn/other");
    EXPECT_EQ(relabelled.label(), u"B");
    EXPECT_EQ(relabelled.dimensions(), (Dimensions2<int>(40, 40)));
    EXPECT_EQ(relabelled.position(), (Point2<int>(30, 40)));
}

TEST_F(StringButtons, AStyleWithoutItsFontIsAnError)
{
    // Runs make and expects a runtime_error that names the missing font. The failure after make()
    // is reached only if nothing was thrown. The message is searched, not compared whole, so it
    // may hold more text around the name.
    const auto fails = [](auto make, const std::string& missing) {
        try {
            make();
            ADD_FAILURE() << "made without " << missing;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Font resource not found: " + missing), std::string::npos)
                << e.what();
        }
    };
    // Without a style path the font is looked for under the button's own path; with one, it is
    // looked for under the style, even though the first path exists.
    fails([] { StringPushButton b(nullptr, "root/btn/nofont"); }, "root/btn/nofont/font");
    fails([] { StringPushButton b(nullptr, "root/btn/styled", "root/btn/nofont"); }, "root/btn/nofont/font");
}

TEST_F(StringButtons, NothingIsRenderedWithoutAFontAndAnEmptyLabelIsZeroWide)
{
    StringPushButton b(nullptr);
    // Without a font the text cannot be measured, so this size stands through the label and colour
    // changes. Once the font is set, the measured 80 x 40 replaces it.
    b.set_dimensions({10, 10});
    b.set_label(u"AB");
    b.set_normal_color(Kivo::Color(200, 0, 0, 255));
    EXPECT_EQ(b.normal_image(), nullptr);
    EXPECT_EQ(b.current_image(), nullptr);
    EXPECT_EQ(b.dimensions(), (Dimensions2<int>(10, 10)));

    // The font comes last on purpose: the label and the colour set before it must be kept and used
    // for this first rendering.
    b.set_font(font("BIG"));
    EXPECT_EQ(b.dimensions(), (Dimensions2<int>(80, 40)));
    EXPECT_PRED2(quobel_test::close_colors, pixel(b.normal_image(), 40, 20), red);

    b.set_label(u"");
    // The width is the sum of the glyphs, here none, but the height is still the font's. The looks
    // exist as images of 0 x 40 and are not null, so drawing has to cope with an image that has no
    // pixels.
    EXPECT_EQ(b.dimensions(), (Dimensions2<int>(0, 40)));
    for (Kivo::MemoryImage* image : {b.normal_image(), b.active_image(), b.selected_image(), b.disabled_image()})
        EXPECT_EQ(size_of(image), (Dimensions2<int>(0, 40)));
    Kivo::MemoryImage target;
    target.Create(4, 4);
    target.Clear();
    Kivo::Graphics g(&target);
    b.on_draw(g);
    EXPECT_EQ(pixel(&target, 0, 0), 0u);
}

TEST_F(StringButtons, TheSelectedLookIsTheActiveLookShrunkAboutTheCentre)
{
    StringPushButton b(nullptr);
    b.set_font(font("BIG"));
    b.set_label(u"AB");
    b.set_active_color(Kivo::Color(0, 200, 0, 255));

    b.set_select_scale(1.0f);
    EXPECT_TRUE(same_pixels(b.selected_image(), b.active_image()));

    // 80 x 40 at 0.95 covers 76 x 38 from (2, 1), in the active colour
    // (the stretching blit rounds it a little more).
    b.set_select_scale(0.95f);
    Kivo::MemoryImage* selected = b.selected_image();
    EXPECT_EQ(size_of(selected), (Dimensions2<int>(80, 40)));
    // The centre is the reference for the covered pixels below. It is checked loosely for alpha
    // and green, but red and blue must be exactly 0, because scaling one flat colour cannot bring
    // in another.
    const std::uint32_t centre = pixel(selected, 40, 20);
    EXPECT_GE(centre >> 24, 0xF0u);
    EXPECT_NEAR(static_cast<int>((centre >> 8) & 0xFF), 200, 8);
    EXPECT_EQ(centre & 0xFF00FFu, 0u);
    // The shrunk look covers columns 2 to 77 and rows 1 to 38. The probes stand on both sides of
    // the four edges: columns 1 and 78 are outside while 3 and 76 are inside, and rows 0 and 39
    // are outside while 2 and 37 are inside.
    const struct {
        int x, y;
        bool covered;
    } pixels[] = {{1, 20, false}, {3, 20, true}, {76, 20, true}, {78, 20, false},
                  {40, 0, false}, {40, 2, true}, {40, 37, true}, {40, 39, false}};
    for (const auto& p : pixels)
        EXPECT_EQ(pixel(selected, p.x, p.y), p.covered ? centre : 0u) << p.x << "," << p.y;
}

TEST_F(StringButtons, TheDrawnLookFollowsTheStateAndANewLabelShowsTheNormalLook)
{
    StringPushButton b(nullptr, "root/btn/own");
    // The button now covers 10 to 89 across and 10 to 49 down. The moves inside go from (21, 20)
    // to (24, 20), and (500, 500) is well outside.
    b.set_position({10, 10});
    quobel_test::ButtonFeed feed;
    // The looks are member functions and not stored images, so they are asked for after the step
    // has run. Leaving while pressed shows the normal look, and coming back before the release
    // shows the selected one again. After the relabelling, a move inside is no new entry and keeps
    // the normal look; the cursor must leave and return before the active look appears.
    const struct {
        const char* step;
        Kivo::MemoryImage* (StringPushButton::*look)() const;
    } steps[] = {
        {"in", &StringPushButton::active_image},       {"press", &StringPushButton::selected_image},
        {"out", &StringPushButton::normal_image},      {"in", &StringPushButton::selected_image},
        {"release", &StringPushButton::active_image},  {"relabel", &StringPushButton::normal_image},
        {"in", &StringPushButton::normal_image},       {"out", &StringPushButton::normal_image},
        {"in", &StringPushButton::active_image},
    };
    int x = 20;
    for (const auto& s : steps) {
        const std::string step = s.step;
        if (step == "in")
            feed.move(b, ++x, 20); // a new point inside
        else if (step == "out")
            feed.move(b, 500, 500);
        else if (step == "press")
            feed.press(b);
        else if (step == "release")
            feed.release(b);
        else
            b.set_label(u"BA");
        EXPECT_EQ(b.current_image(), (b.*s.look)()) << "after " << s.step;
    }
    // The button shows the hand itself while the cursor is over it.
    EXPECT_EQ(app->GetCursor(), 1);

    // The last step left the cursor over the button, so blue here also shows that the disabled
    // look wins over the hover look.
    b.disable();
    Kivo::MemoryImage target;
    target.Create(80, 40);
    target.Clear();
    Kivo::Graphics g(&target);
    b.on_draw(g);
    EXPECT_PRED2(quobel_test::close_colors, pixel(&target, 40, 20), blue);
}
