// The balloon: where its pointer tip lands unmirrored and mirrored, how
// aiming it flips it away from the application's edges, its picture's
// frame and hit test, and a tooltip shown meanwhile staying in place.

#include "game_framework/dialogs/DialogPageBaloonSpot.h"
#include "game_framework/dialogs/DialogTestSupport.h"

#include "quobel/gui/Skin.h"
#include "quobel/gui/TextSpot.h"
#include "quobel/gui/TextSpotProp.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/gui/FixedMetricFont.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

using namespace dialog_test;
using vanto::math::Dimensions2;
using vanto::math::Point2;

namespace {

constexpr const char* node = "root/dlg/page_1/baloon";
constexpr const char* tip = "root/gui/tip";

struct Balloons : DialogFixture {
    void SetUp() override
    {
        DialogFixture::SetUp();
        app->width = 1024;
        app->height = 768;
        // A 200-wide text area (the default widths) in a 10-pixel frame at the
        // sides and 40 above and below: a 220 x 80 picture.
        set_layout(tip + std::string("/border"), "left", "10");
        set_layout(tip + std::string("/border"), "right", "10");
        set_layout(tip + std::string("/border"), "top", "40");
        set_layout(tip + std::string("/border"), "bottom", "40");
        describe({{node, "tooltip_base", tip},
                  {node, "pointer_offset", "10; 60"},
                  {node, "position", "300; 200"},
                  {node, "dimensions", "50; 50"}});
    }
    std::unique_ptr<DialogPageBaloonSpot> make()
    {
        return std::make_unique<DialogPageBaloonSpot>(resources.get(), nullptr, node,
                                                      vanto::quobel::common_property_manager_id, false);
    }
};

} // namespace

TEST_F(Balloons, ThePointerTipLandsOnTheCentreOfThePlacement)
{
    struct Case {
        const char* name;
        bool horizontal;
        bool vertical;
        Point2<int> at;
    };
    const Case cases[] = {
        {"unmirrored", false, false, {315, 165}},
        {"left to right", true, false, {115, 165}},
        {"top to bottom", false, true, {315, 205}},
        {"both", true, true, {115, 205}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto balloon = make();
        balloon->set_flip_horizontal(c.horizontal);
        balloon->set_flip_vertical(c.vertical);
        balloon->build_picture();
        ASSERT_TRUE(balloon->picture());
        EXPECT_EQ(balloon->picture_size(), Dimensions2<int>(220, 80));
        EXPECT_EQ(balloon->position(), c.at);
    }
}

TEST_F(Balloons, TheAnchorTruncatesHalfSizesTowardZero)
{
    const std::pair<const char*, Point2<int>> cases[] = {
        {"51; 51", {325 - 10, 225 - 60}},
        {"-51; -3", {300 - 25 - 10, 200 - 1 - 60}},
    };
    for (const auto& [size, at] : cases) {
        set_layout(node, "dimensions", size);
        auto balloon = make();
        EXPECT_EQ(balloon->position(), at) << size;
    }
}

TEST_F(Balloons, AimingFlipsAwayFromTheEdgesAndLeavesTheMiddleAlone)
{
    struct Case {
        const char* name;
        Point2<int> point;
        bool before;
        bool horizontal_after;
        bool vertical_after;
    };
    // o = point - (10, 60); the picture is 220 x 80 in a 1024 x 768 window.
    const Case cases[] = {
        {"near the left edge", {100, 400}, true, false, true},
        {"near the right edge", {900, 400}, false, true, false},
        {"in the middle, set", {500, 400}, true, true, true},
        {"in the middle, clear", {500, 400}, false, false, false},
        {"near the top", {500, 100}, true, true, false},
        {"near the bottom", {500, 760}, false, false, true},
        {"just inside the bottom", {500, 740}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto balloon = make();
        balloon->set_flip_horizontal(c.before);
        balloon->set_flip_vertical(c.before);
        balloon->point_at(c.point);
        EXPECT_EQ(balloon->flip_horizontal(), c.horizontal_after);
        EXPECT_EQ(balloon->flip_vertical(), c.vertical_after);
        EXPECT_FALSE(balloon->picture()) << "built again at the next draw";
        EXPECT_EQ(balloon->placement().position(), c.point - Point2<int>(25, 25));
        EXPECT_EQ(value(vanto::quobel::common_property_manager_id, node, "position"), "300; 200");
    }
}

TEST_F(Balloons, HitTestsFollowTheFramesAlphaAndNoBaseGivesNoBalloon)
{
    for (const char* side : {"left", "right", "top", "bottom"})
        set_layout(tip + std::string("/border"), side, "10");
    auto frame = spot_test::solid(30, 30);
    frame->GetBits()[0] = 0; // a rounded corner
    frame->BitsChanged();
    resources->common_images["frame"] = frame;
    set_layout(tip, "frame_image", "frame");
    auto balloon = make();
    ASSERT_FALSE(balloon->inside({0, 0}));
    const Point2<int> at = balloon->position();
    EXPECT_FALSE(balloon->inside(at)) << "the transparent corner";
    EXPECT_TRUE(balloon->inside(at + Point2<int>(1, 0)));
    EXPECT_TRUE(balloon->inside(at + Point2<int>(100, 10)));

    set_layout(node, "tooltip_base", "");
    EXPECT_FALSE(balloon->inside(at + Point2<int>(100, 10)));
    EXPECT_FALSE(balloon->picture());
}

// A short text still makes the balloon as wide as its minimum; a long one
// wraps at the maximum width and the balloon grows downwards.
TEST_F(Balloons, ShortTextsTakeTheMinimumWidthAndLongOnesWrapAtTheMaximum)
{
    resources->fonts["f"] = std::make_shared<quobel_test::FixedMetricFont>(10, 20, 16);
    set_language(node, "font", "f");
    set_layout(node, "min_width", "100");
    set_layout(node, "max_width", "150");
    vanto::quobel::Skin::instance()->set_text("root/texts/short", u"ab");
    vanto::quobel::Skin::instance()->set_text("root/texts/long", u"aaaa bbbb cccc dddd");
    set_layout(node, "text_key", "root/texts/short");
    auto balloon = make();
    balloon->build_picture();
    ASSERT_TRUE(balloon->picture());
    const Dimensions2<int> one_line = balloon->picture_size();
    EXPECT_EQ(one_line.width, 100 + 20) << "the minimum and the frame's sides";

    set_layout(node, "text_key", "root/texts/long");
    balloon->build_picture();
    ASSERT_TRUE(balloon->picture());
    EXPECT_LE(balloon->picture_size().width, 150 + 20);
    EXPECT_GE(balloon->picture_size().width, 100 + 20);
    EXPECT_GT(balloon->picture_size().height, one_line.height) << "wrapped onto more lines";

    // Parameters given to a built picture wait until it is made again.
    vanto::quobel::Skin::instance()->set_text("root/texts/param", u"%n%");
    set_layout(node, "text_key", "root/texts/param");
    balloon->build_picture();
    const Dimensions2<int> placeholder = balloon->picture_size();
    balloon->set_text_params(std::make_shared<DialogPageBaloonSpot::TextParams>(
        DialogPageBaloonSpot::TextParams{{u"%n%", u"a much longer name than the key"}}));
    EXPECT_EQ(balloon->picture_size(), placeholder);
    balloon->build_picture();
    EXPECT_GT(balloon->picture_size().height, placeholder.height) << "the long name wraps";
}

TEST_F(Balloons, WidthsBeyondAnyScreenGiveNoPicture)
{
    set_layout(node, "min_width", "2147483647");
    auto balloon = make();
    balloon->build_picture();
    EXPECT_FALSE(balloon->picture());
    EXPECT_FALSE(balloon->inside(balloon->position()));
}

TEST_F(Balloons, AFrameTheSkinCannotReadGivesNoPicture)
{
    set_layout(tip + std::string("/border"), "left", "ten");
    auto balloon = make();
    EXPECT_NO_THROW(balloon->build_picture());
    EXPECT_FALSE(balloon->picture());
    EXPECT_FALSE(balloon->inside(balloon->position()));
}

TEST_F(Balloons, BuildingOneLeavesAShownTooltipInPlace)
{
    auto shown = std::make_shared<vanto::quobel::Tooltip>("root/gui/other");
    shown->impl()->mWidgetManager = &widgets();
    widgets().SetPopup(shown->impl());
    ASSERT_TRUE(shown->is_shown());

    auto balloon = make();
    balloon->build_picture();
    ASSERT_TRUE(balloon->picture());
    EXPECT_TRUE(shown->is_shown());
    EXPECT_EQ(widgets().mPopupWidget, shown->impl());
    widgets().RemovePopup();
}

TEST_F(Balloons, InDesignModeItsTextIsAnEditableSpotFramedWhereTheTextIsDrawn)
{
    EXPECT_EQ(make()->design_text(), nullptr) << "only in design mode";

    set_layout(tip + std::string("/padding"), "left", "12");
    set_layout(tip + std::string("/padding"), "top", "8");
    vanto::quobel::Skin::instance()->set_text("root/dlg/hello", u"Hello %who%");
    set_layout(node, "text_key", "root/dlg/hello");
    auto balloon = std::make_unique<DialogPageBaloonSpot>(resources.get(), nullptr, node,
                                                          vanto::quobel::common_property_manager_id, true);
    vanto::quobel::TextSpotProp* text = balloon->design_text();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text_key(), "root/dlg/hello");
    EXPECT_EQ(text->spot()->text(), u"Hello %who%");
    const std::string fake = "for_remove/" + std::string(node) + "/text_fake";
    EXPECT_EQ(text->layout().name(), fake);
    ASSERT_NE(text->layout().properties(), nullptr);
    EXPECT_TRUE(text->layout().properties()->not_saved()) << "scaffolding, not saved with the files";
    EXPECT_EQ(managers.find(vanto::quobel::lang_property_manager_id)->find(fake), text->layout().properties());

    // The frame lies 12 by 8 inside the picture; the text area is the
    // default 200 wide.
    balloon->build_picture();
    ASSERT_TRUE(balloon->picture());
    EXPECT_EQ(text->layout().position(), balloon->position() + Point2<int>(12, 8));
    EXPECT_EQ(text->layout().dimensions().width, 200);
    EXPECT_EQ(text->spot()->position(), balloon->position() + Point2<int>(12, 8));

    // An edit of the text makes the picture again; a new key reaches the spot.
    vanto::quobel::Skin::instance()->set_text("root/dlg/hello", u"Hi");
    text->reload_text();
    EXPECT_FALSE(balloon->picture());
    balloon->build_picture();
    set_layout(node, "text_key", "root/dlg/other");
    EXPECT_EQ(text->text_key(), "root/dlg/other");
    EXPECT_FALSE(balloon->picture());

    // Going while the caret is shown takes the caret out of the text.
    vanto::quobel::Skin::instance()->set_text("root/dlg/other", u"ab_");
    text->set_caret(2);
    text->set_caret_shown(true);
    balloon.reset();
    EXPECT_EQ(vanto::quobel::Skin::instance()->text("root/dlg/other"), u"ab");
}
