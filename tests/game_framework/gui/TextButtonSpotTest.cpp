// The text button spot: layout from the named manager and looks from the
// language manager, the text from a key or from the caller, placement by
// alignment with the scale, the per-state off-screen rendering of scaled
// text, the hit rectangle and the #font adapter.

#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/gui/SpotTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/support/RecordingImage.h"
#include "quobel/gui/RecordingFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::gui;
using quobel_test::RecordingFont;
using vanto::math::Dimensions2;
using vanto::math::Point2;
using State = ButtonWithSpots::State;

namespace {

constexpr const char* path = "root/gui/btn/label";
constexpr const char* layout = vanto::quobel::common_property_manager_id;
constexpr const char* language = vanto::quobel::lang_property_manager_id;

constexpr State normal = ButtonWithSpots::normal;
constexpr State active = ButtonWithSpots::active;
constexpr State selected = ButtonWithSpots::selected;

// The spots take their fonts from a map of recording fonts, so a test can tell from each font's
// list which one drew what, where and in which colour. These fonts measure 10 pixels a character
// and 12 a line, with the text drawn 8 below the line's top.
struct TextSpots : spot_test::SpotFixture {
    std::shared_ptr<spot_test::MapFontLoader> loader = std::make_shared<spot_test::MapFontLoader>();
    std::shared_ptr<RecordingFont> main = std::make_shared<RecordingFont>();
    std::shared_ptr<RecordingFont> big = std::make_shared<RecordingFont>();

    void SetUp() override
    {
        SpotFixture::SetUp();
        loader->fonts["fonts/main"] = main;
        loader->fonts["fonts/big"] = big;
        // All four states start with the same font, so a test that replaces one of them can see
        // exactly which state uses the replacement.
        for (const char* key : {"normal_font", "active_font", "selected_font", "disabled_font"})
            set_language(path, key, "fonts/main");
        vanto::quobel::Skin::instance()->set_text("root/texts/ok", u"abcdefgh");
        vanto::quobel::Skin::instance()->set_text("root/texts/cancel", u"ab");
    }

    // Takes the text from the text_key property; the overload below fixes it to the caller's text.
    std::shared_ptr<TextButtonSpot> make() { return make_text_button_spot(path, layout, loader); }
    std::shared_ptr<TextButtonSpot> make(const std::u16string& text)
    {
        return make_text_button_spot_with_text(text, path, layout, loader);
    }
    // The calls that reached a 400 x 400 destination.
    static std::vector<std::string> drawn(TextButtonSpot& spot, State state)
    {
        // A new destination for each call keeps earlier drawings out of the result. It is declared
        // before the Graphics that draws into it, so it is destroyed after it, and the calls are
        // copied out on return.
        Kivo::testing::RecordingImage dest(400, 400);
        Kivo::Graphics g(&dest);
        spot.draw(g, state);
        return dest.calls;
    }
};

} // namespace

TEST_F(TextSpots, LayoutComesFromTheNamedManagerAndLooksFromTheLanguageManager)
{
    set_layout(path, "text_key", "root/texts/ok");
    set_layout(path, "normal_position", "5; 6");
    set_layout(path, "active_scale", "2");
    set_language(path, "active_font", "fonts/big");
    set_language(path, "normal_color", "10; 20; 30; 40");
    const auto spot = make();
    EXPECT_EQ(spot->markup(normal).text(), u"abcdefgh");
    EXPECT_EQ(spot->markup(selected).text(), u"abcdefgh");
    EXPECT_EQ(spot->position(normal), (Point2<int>(5, 6)));
    EXPECT_FLOAT_EQ(spot->scale(active), 2.0f);
    // "abcdefgh" is 80 x 12 unscaled, doubled by the active scale.
    EXPECT_EQ(spot->dimensions(active), (Dimensions2<int>(160, 24)));

    // No destination image is needed at scale 1, since the text goes straight to the recording
    // font.
    Kivo::Graphics g;
    spot->draw(g, normal);
    ASSERT_EQ(main->drawn.size(), 1u);
    // The y of 14 is the position's 6 plus the 8 down to where the font draws; a40 is the colour's
    // fourth component.
    EXPECT_EQ(main->drawn[0].brief(), "abcdefgh@5,14 a40");
    EXPECT_EQ(main->drawn[0].color, Kivo::Color(10, 20, 30, 40));
    EXPECT_TRUE(big->drawn.empty());

    // Defaults are created where they are read.
    EXPECT_EQ(value(layout, path, "max_width"), "1024");
    EXPECT_EQ(value(layout, path, "lines_h_align"), "left");
    EXPECT_EQ(value(layout, path, "line_offset"), "0");
    EXPECT_EQ(value(layout, path, "deep_level"), "0");
    EXPECT_EQ(value(layout, path, "input_enabled"), "true");
    EXPECT_EQ(value(layout, path, "normal_color"), "<none>");
    EXPECT_EQ(value(language, path, "selected_color"), "255; 255; 255; 255");
    EXPECT_EQ(value(language, path, "normal_position"), "<none>");
    // The markup's width is the max_width limit, not the 80 pixels the text takes up.
    EXPECT_EQ(spot->markup(normal).width(), 1024);
}

TEST_F(TextSpots, FollowsTheTextKeyAndTheLooksWhenThePropertiesChange)
{
    set_layout(path, "text_key", "root/texts/ok");
    const auto spot = make();
    // The spot already exists, so the new text must arrive through the property change. It is
    // checked in another state than the one drawn later, as the key serves all states.
    set_layout(path, "text_key", "root/texts/cancel");
    EXPECT_EQ(spot->markup(active).text(), u"ab");
    set_layout(path, "deep_level", "3");
    EXPECT_EQ(spot->order(), 3);
    set_language(path, "normal_font", "fonts/big");
    Kivo::Graphics g;
    spot->draw(g, normal);
    EXPECT_EQ(big->drawn.size(), 1u);
    EXPECT_TRUE(main->drawn.empty());
}

TEST_F(TextSpots, GivenTextStaysWhateverTheTextKeySays)
{
    // The key is valid and has a text, so the given text must win over it both at construction and
    // when the key changes later.
    set_layout(path, "text_key", "root/texts/ok");
    const auto spot = make(u"Given");
    EXPECT_EQ(spot->markup(normal).text(), u"Given");
    set_layout(path, "text_key", "root/texts/cancel");
    EXPECT_EQ(spot->markup(normal).text(), u"Given");
}

TEST_F(TextSpots, PlacesTheScaledTextByItsAlignment)
{
    // "abcdefgh" is 80 x 12 at scale 1.
    const struct {
        const char* h_align;
        const char* v_align;
        float scale;
        // The property names an anchor point, and the alignment takes a share of the scaled size
        // off it. With "center" at 1.5 the width is 120, so x is 100 - 60 = 40; "right" gives 100
        // - 120 = -20; "bottom" at 2 gives y 50 - 24 = 26.
        Point2<int> position;
    } rows[] = {
        {"left", "top", 1.0f, {100, 50}},
        {"center", "top", 1.5f, {40, 50}}, // 120 wide, halved
        {"right", "top", 1.5f, {-20, 50}},
        {"center", "center", 1.0f, {60, 44}},
        {"left", "bottom", 2.0f, {100, 26}},
        {"Right", "Center", 1.5f, {100, 50}},
    };
    // The last row pins that alignment words are case sensitive: "Right" and "Center" act as left
    // and top, leaving the anchor (100, 50) unchanged.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.h_align) + " " + row.v_align + " x" + std::to_string(row.scale));
        // Every property is written for each row, because the node keeps the values of the row
        // before.
        set_layout(path, "normal_position", "100; 50");
        set_layout(path, "normal_scale", vanto::properties::float_text(row.scale));
        set_layout(path, "h_align", row.h_align);
        set_layout(path, "v_align", row.v_align);
        const auto spot = make(u"abcdefgh");
        EXPECT_EQ(spot->position(normal), row.position);
    }
}

TEST_F(TextSpots, AScaleChangedLaterTakesEffectAtTheNextPlacing)
{
    set_layout(path, "h_align", "right");
    set_layout(path, "normal_position", "100; 0");
    const auto spot = make(u"abcdefgh");
    // Right aligned at scale 1: 100 - 80 = 20.
    EXPECT_EQ(spot->position(normal), (Point2<int>(20, 0)));
    // The size follows the new scale at once, but the position stays until the next placing. A
    // caller who changes the scale of aligned text must therefore set the position again.
    spot->set_scale(2.0f, normal);
    EXPECT_EQ(spot->position(normal), (Point2<int>(20, 0)));
    EXPECT_EQ(spot->dimensions(normal), (Dimensions2<int>(160, 24)));
    // The argument is the anchor, not the left edge: 100 - 160 = -60.
    spot->set_position({100, 0}, normal);
    EXPECT_EQ(spot->position(normal), (Point2<int>(-60, 0)));
}

TEST_F(TextSpots, ScaledTextIsRenderedOncePerStateAndRebuiltOnlyAfterALookChanges)
{
    // Only normal and active are scaled; selected keeps the default scale of 1 and so covers the
    // path that draws directly.
    set_layout(path, "normal_scale", "1.5");
    set_layout(path, "active_scale", "1.5");
    set_layout(path, "normal_position", "10; 20");
    const auto spot = make(u"abcdefgh");
    Kivo::testing::RecordingImage dest(400, 400);
    Kivo::Graphics g(&dest);

    // Scale 1 never renders off screen.
    spot->draw(g, selected);
    EXPECT_EQ(spot->cached_image(selected), nullptr);
    ASSERT_EQ(main->briefs(), (std::vector<std::string>{"abcdefgh@0,8 a255"}));

    // The first scaled drawing renders the text at (0, 0) into an image of its
    // unscaled size, then stretches that image to the placed position.
    main->drawn.clear();
    // Both recorders are emptied, so the checks below see this one drawing only: the font records
    // the off-screen rendering, the destination the stretch.
    dest.calls.clear();
    spot->draw(g, normal);
    const std::shared_ptr<Kivo::Image> normal_image = spot->cached_image(normal);
    // An assertion that stops the test, because the pointer is dereferenced next.
    ASSERT_NE(normal_image, nullptr);
    // The image has the unscaled size; the scale is applied only in the stretch, where 80 x 12
    // becomes 120 x 18.
    EXPECT_EQ(normal_image->GetWidth(), 80);
    EXPECT_EQ(normal_image->GetHeight(), 12);
    EXPECT_EQ(main->briefs(), (std::vector<std::string>{"abcdefgh@0,8 a255"}));
    EXPECT_EQ(dest.calls, (std::vector<std::string>{
                              "StretchBlt img (10,20,120,18) (0,0,80,12) clip(0,0,400,400) FFFFFFFF m0"}));
    EXPECT_EQ(spot->position(normal), (Point2<int>(10, 20))) << "the markup is moved back";

    // Later drawings reuse it.
    main->drawn.clear();
    spot->draw(g, normal);
    spot->draw(g, active);
    // Holding both images keeps the old ones alive after the spot drops them. A new image then
    // cannot get the same address, which makes the pointer comparisons below reliable.
    const std::shared_ptr<Kivo::Image> active_image = spot->cached_image(active);
    EXPECT_EQ(spot->cached_image(normal), normal_image);
    EXPECT_EQ(main->drawn.size(), 1u) << "only the active state was rendered";

    // Moving and aligning keep the images; a colour renews only its state's.
    spot->set_position({30, 30}, normal);
    // Position and alignment only decide where the image is stretched to, not what is in it.
    spot->set_h_align("center");
    EXPECT_EQ(spot->cached_image(normal), normal_image);
    // The colour is part of the rendered pixels, so the active image is dropped at once and made
    // again only by the next drawing.
    spot->set_color(Kivo::Color(1, 2, 3, 255), active);
    EXPECT_EQ(spot->cached_image(active), nullptr);
    EXPECT_EQ(spot->cached_image(normal), normal_image);
    spot->draw(g, active);
    ASSERT_NE(spot->cached_image(active), nullptr);
    EXPECT_NE(spot->cached_image(active), active_image);

    // What changes every state's rendering renews every image.
    spot->set_max_width(500);
    // The images go even though the 80 pixel text fits into 500 just as it did into 1024: the
    // change itself drops them, without a look at whether the layout differs.
    EXPECT_EQ(spot->cached_image(normal), nullptr);
    EXPECT_EQ(spot->cached_image(active), nullptr);
}

TEST_F(TextSpots, AScaleOfZeroOrBelowDrawsNothing)
{
    for (const char* scale : {"0", "-1.5"}) {
        SCOPED_TRACE(scale);
        set_layout(path, "normal_scale", scale);
        const auto spot = make(u"abcdefgh");
        // Checked on both recorders: no stretch reaches the destination, and the font is not even
        // asked to render an image.
        EXPECT_TRUE(drawn(*spot, normal).empty());
        EXPECT_TRUE(main->drawn.empty());
    }
}

TEST_F(TextSpots, HitsTheRectangleOfThePlacedText)
{
    set_layout(path, "normal_position", "10; 20");
    const auto spot = make(u"abcdefgh");
    // The rectangle is half open: from (10, 20) it covers x up to 10 + 80 - 1 = 89 and y up to 20
    // + 12 - 1 = 31. The rows sit on both sides of each edge.
    const struct {
        Point2<int> point;
        bool hit;
    } rows[] = {
        {{10, 20}, true}, {{89, 31}, true}, {{90, 25}, false}, {{50, 32}, false}, {{9, 25}, false}, {{50, 19}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.point.x) + "," + std::to_string(row.point.y));
        EXPECT_EQ(spot->inside(row.point, normal), row.hit);
    }
    // (50, 25) lies within the rectangle, so only the switch can make this miss. Disabling input
    // does not hide the spot.
    spot->set_input_enabled(false);
    EXPECT_FALSE(spot->inside({50, 25}, normal));
    Kivo::Graphics g;
    spot->draw(g, normal);
    EXPECT_EQ(main->drawn.size(), 1u) << "still drawn";
}

TEST_F(TextSpots, LineAlignmentAndOffsetApplyToEveryLine)
{
    // Lines of 20 and 40 pixels.
    const struct {
        const char* align;
        // Lines align within the widest line, 40 pixels, not within max_width: centred, the short
        // line starts at (40 - 20) / 2 = 10, on the right at 20. "Center" with a capital and the
        // unknown "justify" both fall back to left.
        int first_line_x;
    } rows[] = {{"left", 0}, {"center", 10}, {"right", 20}, {"Center", 0}, {"justify", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.align);
        set_layout(path, "lines_h_align", row.align);
        // The string holds a backslash followed by the letter n, not a newline character; the
        // markup breaks the line there.
        const auto spot = make(u"ab\\nabcd");
        // The font is shared by all rows, so the lines of the row before have to go first.
        main->drawn.clear();
        Kivo::Graphics g;
        spot->draw(g, normal);
        ASSERT_EQ(main->drawn.size(), 2u);
        EXPECT_EQ(main->drawn[0].x, row.first_line_x);
    }
    set_layout(path, "line_offset", "0");
    const auto spot = make(u"ab\\nabcd");
    // Compared with the measured height, so the check holds whatever the line height is. Two lines
    // have one gap, hence 5 more pixels and not 10.
    const int height = spot->dimensions(normal).height;
    spot->set_line_offset(5);
    EXPECT_EQ(spot->dimensions(normal).height, height + 5);
}

TEST_F(TextSpots, AFontNameTheLoaderDoesNotKnowLeavesTheStateWithoutAFont)
{
    // The loader gives null for this name. Only the active state loses its size; the others keep
    // their own fonts.
    set_language(path, "active_font", "fonts/missing");
    const auto spot = make(u"abcdefgh");
    EXPECT_EQ(spot->dimensions(active), (Dimensions2<int>(0, 0)));
    EXPECT_EQ(spot->dimensions(normal), (Dimensions2<int>(80, 12)));

    // A null loader is accepted too and leaves the text unmeasured. The point (0, 0) is the corner
    // of an empty rectangle, which contains no point.
    const auto without_loader = make_text_button_spot_with_text(u"abc", path, layout, nullptr);
    EXPECT_EQ(without_loader->dimensions(normal), (Dimensions2<int>(0, 0)));
    EXPECT_FALSE(without_loader->inside({0, 0}, normal));
}

TEST_F(TextSpots, FontTagsFindTheirFontsThroughTheFontLoader)
{
    // Empties the list so that the count below covers just the spot made next.
    loader->asked.clear();
    const auto spot = make(u"a#font (fonts/big)b#font (default)c");
    Kivo::Graphics g;
    spot->draw(g, normal);
    // The state fonts, then the tag's font for the layout; "default" is the
    // state's font and never asked for.
    EXPECT_EQ(std::count(loader->asked.begin(), loader->asked.end(), "fonts/main"), 4);
    EXPECT_NE(std::find(loader->asked.begin(), loader->asked.end(), "fonts/big"), loader->asked.end());
    EXPECT_EQ(std::find(loader->asked.begin(), loader->asked.end(), "default"), loader->asked.end());
    // The tags take up no room: a, b and c follow each other at 0, 10 and 20, although b is drawn
    // by the other font.
    EXPECT_EQ(big->briefs(), (std::vector<std::string>{"b@10,8 a255"}));
    EXPECT_EQ(main->briefs(), (std::vector<std::string>{"a@0,8 a255", "c@20,8 a255"}));
}

TEST(TextMarkupFontLoader, GivesThePlainFontOfTheLoaderOrNone)
{
    auto loader = std::make_shared<spot_test::MapFontLoader>();
    auto font = std::make_shared<RecordingFont>();
    loader->fonts["f"] = font;
    // The adapter turns the shared pointers of the loader into plain ones. Here the loader's map
    // and the local variable keep the font alive.
    TextMarkup_FontLoader over(loader);
    EXPECT_EQ(over.load("f"), font.get());
    EXPECT_EQ(over.load("g"), nullptr);
    TextMarkup_FontLoader empty(nullptr);
    EXPECT_EQ(empty.load("f"), nullptr);
}

TEST_F(TextSpots, DesignModeOffersTheAlignmentWords)
{
    // The registry has to exist before the spot is made, since the lists are then looked up under
    // the spot's path.
    vanto::properties::make_property_value_selecters();
    const auto spot = make(u"x");
    auto* selecters = vanto::properties::property_value_selecters();
    std::vector<std::string> lists;
    for (const char* key : {"h_align", "v_align", "lines_h_align"}) {
        // The cast gives null when nothing is registered or the selecter is of another kind. The
        // loop then adds nothing, and the comparison fails instead of the test crashing.
        const auto list = std::dynamic_pointer_cast<vanto::properties::StringListPropertyValueSelecter>(
            selecters->find(path, key));
        std::string items;
        for (std::size_t i = 0; list && i < list->count(); ++i)
            items += list->item(i) + " ";
        lists.push_back(items);
    }
    // The words were copied into strings, so the global registry can be cleared before the
    // comparison and is not left behind for other tests.
    vanto::properties::clear_property_value_selecters();
    EXPECT_EQ(lists, (std::vector<std::string>{"left center right ", "top center bottom ", "left center right "}));
}
