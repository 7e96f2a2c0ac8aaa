// Spots panels: text, image and colour spots laid out from their nodes,
// aligned, drawn at the panel's origin, and the panel's bounds.

#include "game_framework/screens/SpotsPanel.h"
#include "game_framework/gui/SpotTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/support/RecordingImage.h"
#include "quobel/gui/FixedMetricFont.h"

#include <gtest/gtest.h>

#include <climits>

using namespace vanto::quobel_game::gui;
using vanto::math::Dimensions2;
using vanto::math::Point2;

namespace {

// Makes spots from layout and language nodes and checks where they lie, which text, font and
// colour they take, and what a panel of them draws. Geometry is read from the spots and the panel
// directly. Drawing goes through calls(), which returns what a recording image received, while the
// fixture's fonts log their texts into one shared list. That list is not emptied by drawing, so
// tests clear it before the draw they examine.
constexpr const char* layout = vanto::quobel::common_property_manager_id;

struct SpotsPanelTest : spot_test::SpotFixture {
    std::shared_ptr<spot_test::MapImageLoader> images = std::make_shared<spot_test::MapImageLoader>();
    std::shared_ptr<spot_test::MapFontLoader> fonts = std::make_shared<spot_test::MapFontLoader>();
    std::shared_ptr<std::vector<quobel_test::DrawnText>> drawn = std::make_shared<std::vector<quobel_test::DrawnText>>();

    void SetUp() override
    {
        SpotFixture::SetUp();
        // One pixel per character, so that a text's width is its length.
        fonts->fonts["fonts/main"] = std::make_shared<quobel_test::FixedMetricFont>(1, 40, 30, drawn);
        // Twice the width per character of the main font, so a text's width tells which of the two
        // fonts it took.
        fonts->fonts["fonts/title"] = std::make_shared<quobel_test::FixedMetricFont>(2, 40, 30, drawn);
        // Odd sizes make the rounding of centred blocks visible: half of 101 x 41 is 50 x 20.
        images->images["gui/plate"] = spot_test::solid(101, 41);
        vanto::quobel::Skin::instance()->set_text("root/texts/ok", u"from the key");
    }
    void TearDown() override
    {
        // Images go while the application lives.
        images.reset();
        SpotFixture::TearDown();
    }

    static std::vector<std::string> calls(SpotsPanel& panel)
    {
        // A new image for each call, so the returned list holds this one draw and nothing earlier.
        Kivo::testing::RecordingImage dest(400, 400);
        Kivo::Graphics g(&dest);
        panel.draw(g);
        return dest.calls;
    }
};

} // namespace

TEST_F(SpotsPanelTest, ImageAndTextSpotsAlignTheirBlocksByExactWords)
{
    struct Case {
        const char* h;
        const char* v;
        Point2<int> at; // for a 101 x 41 block at (100, 200) with the offset (1, 2)
    };
    // Position plus offset is the anchor (101, 202). Centring subtracts half the block, 101 - 50
    // and 202 - 20; right and bottom subtract all of it, 101 - 101 and 202 - 41. Words that do not
    // match exactly, a capital letter included, fall back to left and top.
    const Case cases[] = {
        {"left", "top", {101, 202}},    {"center", "center", {51, 182}}, {"right", "bottom", {0, 161}},
        {"Right", "Bottom", {101, 202}}, {"middle", "", {101, 202}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.h) + " / " + c.v);
        for (const char* node : {"root/p/image", "root/p/text"}) {
            set_layout(node, "position", "100; 200");
            set_layout(node, "h_align", c.h);
            set_layout(node, "v_align", c.v);
        }
        set_layout("root/p/image", "image", "gui/plate");
        const auto image = make_image_spot("root/p/image", layout, images);
        // The offset is set after the spot is made, and position() must still include it.
        image->set_offset({1, 2});
        EXPECT_EQ(image->dimensions(), (Dimensions2<int>{101, 41}));
        EXPECT_EQ(image->position(), c.at);

        set_language("root/p/text", "font", "fonts/main");
        // 101 characters at one pixel each make the text as wide as the plate, so the same x
        // values serve for both.
        const auto text = make_text_spot_with_text(std::u16string(101, u'x'), "root/p/text", layout, fonts);
        text->set_offset({1, 2});
        const Dimensions2<int> size = text->dimensions();
        ASSERT_EQ(size.width, 101);
        // The text's height comes from its font, so y is worked out anew. The plate's y tells the
        // alignment: 202 is top and subtracts nothing, 161 is bottom and subtracts the height, and
        // 182 is centre and subtracts half.
        const Point2<int> expected{c.at.x, 202 - (c.at.y == 202 ? 0 : c.at.y == 161 ? size.height : size.height / 2)};
        EXPECT_EQ(text->position(), expected);
    }
}

TEST_F(SpotsPanelTest, TextComesFromTheKeyUnlessSetAndLooksFromTheStyleOrTheSameLanguageNode)
{
    const std::string node = "root/p/text";
    set_layout(node, "text_key", "root/texts/ok");
    set_language(node, "font", "fonts/main");
    set_language(node, "color", "10; 20; 30; 40");
    set_language("root/common/text_styles/title", "font", "fonts/title");
    set_language("root/common/text_styles/title", "color", "1; 2; 3; 4");

    const auto keyed = make_text_spot(node, layout, fonts);
    EXPECT_EQ(keyed->markup().text(), u"from the key");
    // "from the key" has 12 characters; the title font would give 24.
    EXPECT_EQ(keyed->dimensions().width, 12) << "the same node's font (1 px per character)";

    const auto given = make_text_spot_with_text(u"given", node, layout, fonts);
    EXPECT_EQ(given->markup().text(), u"given");
    vanto::quobel::Skin::instance()->set_text("root/texts/other", u"other");
    set_layout(node, "text_key", "root/texts/other");
    EXPECT_EQ(given->markup().text(), u"given") << "the key is not bound";
    EXPECT_EQ(keyed->markup().text(), u"other") << "the key follows its property";

    // Built by hand rather than by a helper, because the style has to be set before load().
    const auto styled = std::make_shared<SpotsPanelTextSpot>(node, layout, fonts);
    styled->set_text(u"abc");
    styled->set_style("root/common/text_styles/title");
    styled->load();
    // Three characters at 2 pixels; the node's own font, still set, would have given 3.
    EXPECT_EQ(styled->dimensions().width, 6) << "the style's font (2 px per character)";

    // Each draws in its look's colour; a colour set by code wins.
    const auto coloured = std::make_shared<SpotsPanelTextSpot>(node, layout, fonts);
    coloured->set_text(u"c");
    // The node's language colour is still 10; 20; 30; 40, so the last check below shows that the
    // set colour takes precedence.
    coloured->set_color(Kivo::Color(5, 6, 7, 8));
    coloured->load();
    SpotsPanel panel;
    for (const auto& spot : {keyed, styled, coloured})
        panel.add_spot(spot);
    // The checks below index the list from 0 in the order the spots were added, so earlier entries
    // must go.
    drawn->clear();
    // The image's record is not needed here: the colours are read from what the fonts logged.
    calls(panel);
    ASSERT_EQ(drawn->size(), 3u);
    EXPECT_EQ((*drawn)[0].color, Kivo::Color(10, 20, 30, 40));
    EXPECT_EQ((*drawn)[1].color, Kivo::Color(1, 2, 3, 4));
    EXPECT_EQ((*drawn)[2].color, Kivo::Color(5, 6, 7, 8));
}

TEST_F(SpotsPanelTest, PanelDrawsItsSpotsInOrderAtItsOriginAndKnowsTheirBounds)
{
    SpotsPanel panel;
    // With no spots the bounds are the starting values of a minimum and a maximum search, which
    // the first spot replaces. They are not a size: subtracting one from the other would overflow
    // an int.
    EXPECT_EQ(panel.top_left(), (Point2<int>{INT_MAX, INT_MAX}));
    EXPECT_EQ(panel.extent(), (Point2<int>{INT_MIN, INT_MIN}));
    panel.add_spot(nullptr);
    EXPECT_TRUE(panel.spots().empty());

    set_layout("root/p/color", "position", "5; 300");
    panel.add_spot(make_color_spot("root/p/default", layout)); // a 50 x 50 white square at (0, 0)
    panel.add_spot(make_color_spot("root/p/color", layout));
    // Size and colour are written after the spot was made, so the bounds and the fill below also
    // show that it follows its node.
    set_layout("root/p/color", "dimensions", "10; 20");
    set_layout("root/p/color", "color", "1; 2; 3; 255");
    set_layout("root/p/image", "image", "gui/plate");
    set_layout("root/p/image", "position", "-7; 4");
    panel.add_spot(make_image_spot("root/p/image", layout, images));
    // The least corner takes x from the image at -7 and y from the default square at 0.
    EXPECT_EQ(panel.top_left(), (Point2<int>{-7, 0}));
    // The image ends at -7 + 101 = 94, further right than the squares at 50 and 15; the coloured
    // square ends lowest, at 300 + 20 = 320.
    EXPECT_EQ(panel.extent(), (Point2<int>{94, 320}));

    panel.set_origin({100, 10});
    const std::vector<std::string> drawn_calls = calls(panel);
    ASSERT_EQ(drawn_calls.size(), 3u) << ::testing::PrintToString(drawn_calls);
    // Searching backwards from position 0 matches only at the start, so this tests a prefix and
    // leaves the rest of the record free.
    EXPECT_EQ(drawn_calls[0].rfind("FillRect (100,10,50,50) FFFFFFFF", 0), 0u) << drawn_calls[0];
    // The origin is added to the position, 5 + 100 and 300 + 10. The colour is recorded alpha
    // first, so 1; 2; 3; 255 reads FF010203.
    EXPECT_EQ(drawn_calls[1].rfind("FillRect (105,310,10,20) FF010203", 0), 0u) << drawn_calls[1];
    // The image lands at -7 + 100 = 93 and 4 + 10 = 14.
    EXPECT_NE(drawn_calls[2].find("93,14"), std::string::npos) << drawn_calls[2];
}

TEST_F(SpotsPanelTest, UnknownNamesAndEmptyLoadersGiveEmptySpots)
{
    set_layout("root/p/image", "image", "gui/none");
    set_language("root/p/text", "font", "fonts/none");
    set_layout("root/p/text2", "image", "gui/plate");
    set_language("root/p/text2", "font", "fonts/main");
    // Two ways to have no image: a name the loader does not hold, and a name it does hold but with
    // no loader given.
    const std::shared_ptr<SpotsPanelImageSpot> spots[] = {make_image_spot("root/p/image", layout, images),
                                                          make_image_spot("root/p/text2", layout, nullptr)};
    for (const auto& spot : spots) {
        EXPECT_EQ(spot->image(), nullptr);
        EXPECT_EQ(spot->dimensions(), (Dimensions2<int>{0, 0}));
        SpotsPanel panel;
        panel.add_spot(spot);
        EXPECT_TRUE(calls(panel).empty());
    }
    // The same two cases for fonts: a known name without a loader, then an unknown name with one.
    const auto no_font = make_text_spot_with_text(u"abc", "root/p/text2", layout, nullptr);
    const auto unknown = make_text_spot_with_text(u"abc", "root/p/text", layout, fonts);
    drawn->clear();
    SpotsPanel panel;
    panel.add_spot(no_font);
    panel.add_spot(unknown);
    calls(panel);
    EXPECT_TRUE(drawn->empty()) << "no default font: nothing of the fixture's fonts draws";
}
