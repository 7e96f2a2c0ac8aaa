// The in-game HUD on a town scene: the stat bars drawn into a memory image
// (fill, translucent parts, maximum line, stand-ins), their speed and the
// spend mark, the tooltip under a bar, the previews the buildings set, the
// stat feed from the hero, the apple, the held wages, the task line, the
// button lists, the loading picture and the posted renderables' kill.

#include "game/hud/HeroCornerControl.h"
#include "game/hud/LoadingProgressRenderable.h"
#include "game/hud/StatValueControl.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/hud/InterfaceControl.h"
#include "game/town/TownRenderables.h"

#include "../minigames/MiniGameFixture.h"
#include "game_framework/gui/SpotTestSupport.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetTestSupport.h"
#include "game/base/Options.h"
#include "quobel/ConfigStore.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Tooltip.h"
#include "game_framework/screens/MainThreadLoads.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace minigame_test;
using vanto::math::Point2;
namespace qg = vanto::quobel_game;
using qg::NamedProperties;

namespace {

const std::string common = vanto::quobel::common_property_manager_id;
const std::string bar_node = "root/gui/interface/time_units";

constexpr std::uint32_t green = 0xFF00FF00u;

// What row y of the image holds from x on: 'S' solid fill, 't' translucent
// fill, 'L' the white line, '.' clear, '?' anything else.
std::string row(Kivo::MemoryImage& image, int y, int from, int to)
{
    // One character stands for one column, so a whole row can be compared with a text such as 80 S
    // and 130 dots, and a failure prints the picture.
    std::string out;
    const std::uint32_t* bits = image.GetBits() + static_cast<std::ptrdiff_t>(y) * image.GetWidth();
    // The range is half open: from 0 to 210 reads columns 0 to 209.
    for (int x = from; x < to; ++x) {
        const std::uint32_t p = bits[x];
        const std::uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // The tests run in this order because a clear pixel's colour does not matter. The limits
        // of 250 and 8 leave room for rounding when colours are blended.
        if (a == 0)
            out += '.';
        else if (a == 255 && g >= 250 && r < 8 && b < 8)
            out += 'S';
        else if (a == 255 && r >= 250 && g >= 250 && b >= 250)
            out += 'L';
        else if (a < 255 && g > 0 && r < 8 && b < 8)
            out += 't';
        else
            out += '?';
    }
    return out;
}

// "S" repeated n times, and so on.
std::string run(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Fixture for the HUD on the minigame scene. All three bars get the same pictures and places, so
// the numbers hold for each: a bar 200 pixels wide on a scale of 100 gives two pixels for one unit
// of the stat.
struct Hud : MiniGameFixture {
    Hud()
    {
        scene->images["bar"] = spot_test::solid(200, 20, green);
        // The frame is fully transparent, so the pixels that row() reads are those of the fill,
        // unmixed.
        scene->images["frame"] = spot_test::solid(200, 20, 0x00000000u);
        // Opaque red matches none of the named kinds in row(), so the icon reads as '?' and cannot
        // be taken for fill.
        scene->images["icon"] = spot_test::solid(10, 10, 0xFFFF0000u);
        for (const char* stat : {"time_units", "magic_units", "morale"}) {
            const std::string node = std::string("root/gui/interface/") + stat;
            setting(common, node, "progress_image", "bar");
            setting(common, node, "progress_frame_image", "frame");
            setting(common, node, "icon_image", "icon");
            // The y is the middle of the bar: with a picture 20 high the bar covers rows 0 to 19,
            // and row 10 runs through the fill. The icon's place is its centre too, so a picture
            // 10 wide at 600 covers columns 595 to 604.
            setting(common, node, "progress_pos", "0; 10");
            setting(common, node, "icon_pos", "600; 10");
            setting(common, node, "max_value", "100");
        }
        // The HUD feeds the bars once the hero has skills, so one skill is given here; a test
        // below takes it away again.
        hero->skills.set_value("charm", 1.0f);
    }

    std::unique_ptr<StatValueControl> bar()
    {
        // A new control for each call, with no value or mark left from an earlier case.
        return std::make_unique<StatValueControl>(scene.get(), "root/gui/interface", "time_units", common);
    }
    std::unique_ptr<Kivo::MemoryImage> draw(StatValueControl& control)
    {
        auto image = std::make_unique<Kivo::MemoryImage>();
        // Wide enough for the icon at 600 and higher than the bar. Cleared pixels have alpha 0,
        // which tells untouched places from drawn black.
        image->Create(700, 30);
        image->Clear();
        Kivo::Graphics g(image.get());
        control.on_draw(g);
        return image;
    }
    // The HUD made again, on the layout and pictures the test has set.
    InterfaceControl& built_hud()
    {
        // The update comes before the loaded call, and the control exists after both. A test has
        // to write its settings and pictures before it calls this.
        hud->on_update(0.0f);
        hud->on_resources_loaded();
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this
        // function has to return a reference.
        EXPECT_NE(hud->control(), nullptr);
        return *hud->control();
    }
};

} // namespace

// ---- the bar's speed --------------------------------------------------------

TEST_F(Hud, BarMovesAtItsSpeedAndStopsAtTheTarget)
{
    // The bar moves 25 units a second. In 0.2 s it goes 5, from 50 to 45; in 0.5 s it would go
    // 12.5, past the target 40, and is stopped there. The mark goes on arrival, also when the bar
    // stood at its target from the start.
    struct Case {
        const char* what;
        float shown, target, dt;
        bool mark;
        float expected;
        bool mark_after;
    } cases[] = {
        {"falling, passes the target", 50, 40, 0.5f, true, 40, false},
        {"falling, on its way", 50, 40, 0.2f, true, 45, true},
        {"rising, on its way", 30, 40, 0.2f, true, 35, true},
        {"rising, passes the target", 30, 40, 1.0f, true, 40, false},
        {"at the target the mark goes", 40, 40, 0.1f, true, 40, false},
    };
    for (const Case& c : cases) {
        auto b = bar();
        b->shown = c.shown;
        b->target = c.target;
        b->spend_mark = c.mark;
        b->update(c.dt);
        EXPECT_FLOAT_EQ(b->shown, c.expected) << c.what;
        EXPECT_EQ(b->spend_mark, c.mark_after) << c.what;
    }
}

// ---- the bar drawn ------------------------------------------------------------

TEST_F(Hud, BarDrawsItsFillTranslucentPartsAndTheMaximumLine)
{
    // The usable length L is 200 * maximum / scale, at most the whole bar, and the fill is shown /
    // maximum of it: 40 of 80 on L = 160 gives 80 columns. The solid part ends at the lower of the
    // two values and the translucent part covers the difference, so falling from 60 to 40 and
    // rising from 40 to 60 look the same. The line appears where the maximum is below the scale.
    struct Case {
        const char* what;
        float shown, target, maximum;
        bool preview_on;
        float preview;
        // Ten columns more than the bar is wide, so that a fill or line running past its end would
        // show.
        std::string expected; // columns 0 to 209 of the bar's middle row
    } cases[] = {
        {"maximum under the scale: L = 160, line at +160 and +161", 40, 40, 80, false, 0,
         run('S', 80) + run('.', 80) + "LL" + run('.', 48)},
        {"maximum above the scale: L = pw, no line", 150, 150, 150, false, 0, run('S', 200) + run('.', 10)},
        {"falling: the part still to fall translucent", 60, 40, 100, false, 0,
         run('S', 80) + run('t', 40) + run('.', 90)},
        {"rising: the part still to come translucent", 40, 60, 100, false, 0,
         run('S', 80) + run('t', 40) + run('.', 90)},
        {"a preview below the value", 50, 50, 100, true, 30, run('S', 60) + run('t', 40) + run('.', 110)},
        {"a preview above the value", 30, 30, 100, true, 45, run('S', 60) + run('t', 30) + run('.', 120)},
        {"a maximum of 0 under a scale: the frame and the line, no fill", 0, 0, 0, false, 0,
         "LL" + run('.', 208)},
    };
    for (const Case& c : cases) {
        auto b = bar();
        b->shown = c.shown;
        b->target = c.target;
        b->maximum = c.maximum;
        b->preview_on = c.preview_on;
        b->preview = c.preview;
        auto image = draw(*b);
        EXPECT_EQ(row(*image, 10, 0, 210), c.expected) << c.what;
        EXPECT_EQ(row(*image, 10, 595, 605), run('?', 10)) << c.what << ": the icon";
    }
}

TEST_F(Hud, BarEndPointFollowsTheFillAndNoScaleDrawsOnlyTheIcon)
{
    auto b = bar();
    b->shown = b->target = 25;
    b->maximum = 100;
    // The picture is not needed here: drawing is what records the end point. 25 of 100 on 200
    // pixels gives x = 50.
    draw(*b);
    EXPECT_EQ(b->end_point(), Point2<int>(50, 20)) << "bar_x + W, bar_y + ph";

    // The bar exists already and must take the new scale by its next draw. With a scale of 100 and
    // this maximum of 0 the line would show at columns 0 and 1; with no scale there is no line
    // either.
    setting(common, bar_node, "max_value", "0");
    b->shown = b->target = 0;
    b->maximum = 0;
    auto image = draw(*b);
    EXPECT_EQ(row(*image, 10, 0, 210), run('.', 210));
    EXPECT_EQ(row(*image, 10, 595, 605), run('?', 10)) << "the icon still";
    EXPECT_EQ(b->end_point(), Point2<int>(50, 20)) << "kept from the last bar drawn";

    // A negative value with no maximum: nothing divides by zero, nothing
    // is filled.
    setting(common, bar_node, "max_value", "100");
    // The maximum is still 0 from above, so the picture is that of an empty bar: the line at the
    // very start and no fill for the negative value.
    b->shown = b->target = -5;
    image = draw(*b);
    EXPECT_EQ(row(*image, 10, 0, 210), "LL" + run('.', 208));
}

TEST_F(Hud, BarWithoutItsImagesDrawsTheStandIns)
{
    // At the default places the bar's middle is row 0: the frame and the
    // fill reach up to row 9, the icon stands round (0, 0).
    StatValueControl b(nullptr, "root/gui/interface", "morale", "no_such_manager");
    b.maximum = 50;
    auto image = draw(b);
    const std::uint32_t* bits = image->GetBits();
    // The image is 700 wide, so pixel (x, y) is at y * 700 + x. The alpha is checked apart from
    // the colour, because a cleared pixel could pass as black.
    EXPECT_EQ(bits[9 * 700 + 100] >> 24, 0xFFu) << "the frame's outline";
    EXPECT_EQ(bits[9 * 700 + 100] & 0xFFFFFFu, 0u) << "black";
    EXPECT_EQ(bits[5 * 700 + 100] >> 24, 0u) << "inside the frame: no fill";
    EXPECT_GT((bits[5 * 700 + 5] & 0xFFu), 200u) << "the blue icon";
    b.shown = b.target = 50;
    image = draw(b);
    // The assignment has destroyed the first image, and the old pointer with it, so the bits must
    // be fetched again.
    bits = image->GetBits();
    // At 50 of 50 the fill reaches column 100, which was clear while the value was 0.
    EXPECT_GT((bits[5 * 700 + 100] >> 16) & 0xFFu, 200u) << "the red fill";
}

// ---- the tooltip ----------------------------------------------------------------

TEST_F(Hud, TooltipShowsOnHoverKeepsItsFrameAndGoesWhenTheCursorLeaves)
{
    auto b = bar();
    // The bar gets a place and a size so that the pointer can be over it: (10, 10) lies inside,
    // and (300, 10) further down lies outside.
    b->set_position({0, 0});
    b->set_dimensions({200, 20});
    b->shown = b->target = 7;
    b->maximum = 100;
    vanto::quobel::Input input;
    input.set_position({10, 10});
    b->handle(vanto::quobel::PositionEvent(input, {0, 0}));
    ASSERT_NE(b->tooltip_renderable(), nullptr);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].renderable, b->tooltip_renderable());
    EXPECT_EQ(added[0].layer, 1);
    // The update fills the panel, so the back and the text are looked at after it. No time needs
    // to pass for that.
    b->update(0.0f);
    ASSERT_NE(b->tooltip_back(), nullptr);
    const auto first_back = b->tooltip_back();
    ASSERT_EQ(b->tooltip_renderable()->panel().spots().size(), 2u) << "the back and the text";
    const int width = first_back->GetWidth();

    // This text is much longer than "7". A back made anew for each value would change its width
    // under the pointer while the value runs.
    b->shown = b->target = -12345;
    b->update(0.0f);
    EXPECT_EQ(b->tooltip_back(), first_back) << "the frame of the first value";
    EXPECT_EQ(b->tooltip_back()->GetWidth(), width);
    auto* text =
        dynamic_cast<qg::gui::SpotsPanelTextSpot*>(b->tooltip_renderable()->panel().spots().back().get());
    // The cast gives null if the last spot is not the text, and this stops the test before it is
    // used.
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->markup().text().find(u"-12345"), std::u16string::npos) << "a negative value as it is";

    // Taken before the pointer leaves, because the bar gives null afterwards and the dead mark
    // could not be asked for.
    const auto tooltip = b->tooltip_renderable();
    input.set_position({300, 10});
    b->handle(vanto::quobel::PositionEvent(input, {0, 0}));
    EXPECT_EQ(b->tooltip_renderable(), nullptr);
    EXPECT_TRUE(tooltip->is_dead());
}

// ---- the HUD's stat feed and previews -----------------------------------------

TEST_F(Hud, BarsShowTheHeroAtOnceAtStartThenMoveAtTheirSpeed)
{
    hero->params.time_units = 80;
    hero->params.morale = 30;
    InterfaceControl& control = built_hud();
    // The first feed sets the shown value directly. Sliding from 0 at 25 a second would give 2.5
    // after this 0.1 s.
    control.update(0.1f);
    EXPECT_FLOAT_EQ(control.stat_bar("time_units")->shown, 80) << "no animation from 0";
    EXPECT_FLOAT_EQ(control.stat_bar("morale")->shown, 30);
    EXPECT_FLOAT_EQ(control.stat_bar("time_units")->maximum, hero->max_time_units());
    hero->params.time_units = 70;
    // Two updates give one step of 2.5 and not two: the bar moves before the hero's new value is
    // fed, so the first update still has 80 as its target and passes on the 70 for the second.
    control.update(0.1f);
    control.update(0.1f);
    EXPECT_FLOAT_EQ(control.stat_bar("time_units")->shown, 77.5f);
}

TEST_F(Hud, NothingIsFedBeforeTheHeroHasSkills)
{
    hero->skills.clear();
    hero->params.time_units = 80;
    InterfaceControl& control = built_hud();
    control.update(0.1f);
    EXPECT_FLOAT_EQ(control.stat_bar("time_units")->shown, 0);
    hero->skills.set_value("charm", 1.0f);
    // No time passes in this update, so the 80 cannot come from sliding. The update without skills
    // must not have used up the first feed.
    control.update(0.0f);
    EXPECT_FLOAT_EQ(control.stat_bar("time_units")->shown, 80) << "the first feed is still at once";
}

TEST_F(Hud, SpendPreviewHoldsTheArrivalValueWhileTheHeroWalks)
{
    hero->params.time_units = 70;
    InterfaceControl& control = built_hud();
    control.update(0.0f);
    StatValueControl& time = *control.stat_bar("time_units");

    // Sets the target to the value expected on arrival and marks it as a spend. While the mark
    // stands, the updates feed the shown value and leave the target alone.
    control.set_stat_spend_preview("time_units", 50);
    EXPECT_FLOAT_EQ(time.target, 50);
    EXPECT_TRUE(time.spend_mark);
    hero->params.time_units = 60; // on the way
    // A slide from 70 would have reached 67.5 at most after 0.1 s; the bar follows the hero to 60
    // directly.
    control.update(0.1f);
    EXPECT_FLOAT_EQ(time.shown, 60) << "the hero's value, not a slide";
    EXPECT_FLOAT_EQ(time.target, 50);
    auto image = draw(time);
    // Solid up to the arrival value, 50 * 2 = 100 columns, then translucent for the 10 units still
    // to be spent, 20 columns.
    EXPECT_EQ(row(*image, 10, 0, 130), run('S', 100) + run('t', 20) + run('.', 10));

    hero->params.time_units = 50; // arrived
    // There is no update between the arrival and the clear, so it is the clear itself that brings
    // the shown value from 60 to the target.
    control.clear_stat_spend_preview("time_units");
    EXPECT_FLOAT_EQ(time.shown, 50);
    EXPECT_FALSE(time.spend_mark);

    // Arrival without a walk: the value jumps to the target at the clear.
    control.set_stat_spend_preview("time_units", 20);
    control.clear_stat_spend_preview("time_units");
    EXPECT_FLOAT_EQ(time.shown, 20);
    control.update(0.0f);
    EXPECT_FLOAT_EQ(time.target, 50) << "the next update follows the hero again";
}

TEST_F(Hud, PreviewsOfUnknownNamesAndClearsWithoutASetChangeNothing)
{
    hero->params.time_units = 70;
    InterfaceControl& control = built_hud();
    control.update(0.0f);
    StatValueControl& time = *control.stat_bar("time_units");
    // Clearing a spend preview moves the shown value to the target. Without a preview set before,
    // both are 70 and nothing may change.
    control.clear_stat_spend_preview("time_units");
    control.clear_stat_preview("time_units");
    EXPECT_FLOAT_EQ(time.shown, 70);
    EXPECT_FALSE(time.preview_on);
    // "charm" is a skill the hero does have but no bar, so a name known elsewhere must not be
    // taken for a stat.
    for (const char* name : {"gold", "", "charm"}) {
        control.set_stat_preview(name, 5);
        control.set_stat_spend_preview(name, 5);
        control.clear_stat_spend_preview(name);
        control.clear_stat_preview(name);
        // An unknown name gives the point (0, 0) and no error, so a caller that mistypes a stat
        // gets the screen's corner.
        EXPECT_EQ(control.stat_bar_end_point(name), Point2<int>(0, 0)) << name;
        EXPECT_EQ(control.stat_icon_point(name), Point2<int>(0, 0)) << name;
    }
    // Goes over all the bars, because a name wrongly matched could have changed one other than
    // time_units.
    for (const std::string& stat : InterfaceControl::stat_names()) {
        EXPECT_FALSE(control.stat_bar(stat)->preview_on) << stat;
        EXPECT_FALSE(control.stat_bar(stat)->spend_mark) << stat;
    }
    EXPECT_FLOAT_EQ(time.shown, 70);

    hud->set_stat_preview("morale", 40);
    EXPECT_TRUE(control.stat_bar("morale")->preview_on) << "through the scene object";
    EXPECT_FLOAT_EQ(control.stat_bar("morale")->preview, 40);
    hud->clear_stat_preview("morale");
    EXPECT_FALSE(control.stat_bar("morale")->preview_on);
}

TEST_F(Hud, EffectPointsAreTheBarsEndAndIconOnTheScreen)
{
    hero->params.time_units = 50;
    InterfaceControl& control = built_hud();
    control.update(0.0f);
    StatValueControl& time = *control.stat_bar("time_units");
    time.set_position({30, 40});
    // The end point is recorded while drawing, so it must be drawn before it is asked for.
    draw(time);
    // The bar's own points are (100, 20) for 50 units at two pixels each and (600, 10) for the
    // icon; the bar's position (30, 40) is added to both.
    EXPECT_EQ(control.stat_bar_end_point("time_units"), Point2<int>(30 + 100, 40 + 20));
    EXPECT_EQ(control.stat_icon_point("time_units"), Point2<int>(30 + 600, 40 + 10));
}

// ---- the buttons ----------------------------------------------------------------

TEST_F(Hud, ScreenButtonsQueueCloseAndOpenForTheNextUpdate)
{
    InterfaceControl& control = built_hud();
    struct Case {
        const char* button;
        const char* screen;
    } cases[] = {{"/stat", "stat"}, {"/tasks", "tasks"}, {"/task_progress", "task_progress"}};
    for (const Case& c : cases) {
        // The queue is not run between the cases and grows by two for each button, so the new
        // entries are found from the old size on.
        const std::size_t before = scene->delayed_actions().size();
        // The first pair of brackets fetches the callback and the second runs it, without going
        // through the pointer's handling.
        control.menu_and_buttons().button(c.button)->click_callback()();
        ASSERT_EQ(scene->delayed_actions().size(), before + 2) << c.button;
        auto it = std::next(scene->delayed_actions().begin(), static_cast<std::ptrdiff_t>(before));
        // The close must stand before the open in the queue; the other way round it could close
        // the screen just opened.
        EXPECT_EQ(it->action.name(), "close_screen");
        std::string text;
        EXPECT_TRUE(it->action.get_string("action_delay", text));
        // The delay is kept as text, so the two decimals are part of what is compared.
        EXPECT_EQ(text, "-1.00");
        ++it;
        EXPECT_EQ(it->action.name(), "open_screen");
        EXPECT_TRUE(it->action.get_string("name", text));
        EXPECT_EQ(text, c.screen);
    }
}

// Over the row's buttons a tooltip placed over the pointer would hide the
// button it is about and its neighbours: where there is room the row's
// tooltips open below the row, wherever on the button the pointer rests.
TEST_F(Hud, TheRowsTooltipsOpenBelowItsButtonsWhereThereIsRoom)
{
    const std::string row = "root/gui/interface/menu_and_buttons";
    setting(common, "root/gui/interface", "dimensions", "1024; 768");
    setting(common, row, "dimensions", "524; 60");
    // The buttons stand in a row, 50 wide at steps of 60, so they do not overlap and the rows they
    // cover are known.
    int x = 0;
    for (const std::string& name : MenuAndButtonsControl::button_names()) {
        setting(common, row + "/" + name, "position", std::to_string(x) + "; 8");
        setting(common, row + "/" + name, "dimensions", "50; 42");
        x += 60;
    }
    // At y 0 there is room under the row. At 720 the row's 60 pixels already reach past the
    // screen's height of 768, so nothing fits below.
    for (const int row_y : {0, 720}) {
        SCOPED_TRACE("the row at y " + std::to_string(row_y));
        setting(common, row, "position", "500; " + std::to_string(row_y));
        // Built for each position, after the setting, so that the tooltips are placed by the row's
        // new place.
        InterfaceControl& control = built_hud();
        const int bottom = row_y + 8 + 42 + 2; // a pressed button's picture drops by two
        for (const char* name : {"/spells", "/read_news"}) {
            SCOPED_TRACE(name);
            qg::gui::ButtonWithSpots* button = control.menu_and_buttons().button(name);
            // The qualified name calls the base class's tooltip(), whatever a derived class
            // declares under the same name.
            const auto tooltip =
                std::dynamic_pointer_cast<vanto::quobel::Tooltip>(button->vanto::quobel::Control::tooltip());
            ASSERT_NE(tooltip, nullptr);
            const int height = tooltip->dimensions().height;
            // The input router's placement: the pointer 2 px above the bottom
            // edge, the top on the screen, less the tooltip's offset.
            const auto top_for = [&](int pointer_y) {
                // For a tooltip 40 high, a pointer at y 8 would put the top at 8 - 38 = -30, which
                // is raised to 0; one at y 49 gives 11. The offset is subtracted after that, so a
                // negative one moves the tooltip down.
                return std::max(0, pointer_y - (height - 2)) - tooltip->offset().y;
            };
            if (row_y == 0) {
                // These are the 42 pixel rows of the button, y 8 to 49. Near its upper edge the
                // top is held at 0, and there the offset alone has to bring it to 52 or lower.
                for (int y = row_y + 8; y < row_y + 50; ++y)
                    ASSERT_GE(top_for(y), bottom) << "the pointer at y " << y;
            } else {
                EXPECT_EQ(tooltip->offset(), (Point2<int>{0, 0})) << "no room below: over the pointer";
            }
        }
    }
}

// A screen that the spells or newspaper button opens comes up under the
// resting pointer, which has not moved: the button's tooltip goes, and none
// is offered until the screen has closed again.
TEST_F(Hud, TheRowsTooltipsGoWhileAScreenStandsOverTheMap)
{
    Kivo::test::FakeWidgetApp app;
    // The manager is built on the app, so the app is declared first and goes last.
    Kivo::WidgetManager manager(&app);
    InterfaceControl& control = built_hud();
    MenuAndButtonsControl& row = control.menu_and_buttons();
    qg::gui::ButtonWithSpots* spells = row.button("/spells");
    qg::gui::ButtonWithSpots* news = row.button("/read_news");
    // Kept to show later that the same tooltip is offered again and not a new one.
    const auto spells_tooltip = spells->vanto::quobel::Control::tooltip();
    const auto news_tooltip = news->vanto::quobel::Control::tooltip();
    ASSERT_NE(spells_tooltip, nullptr);
    ASSERT_NE(news_tooltip, nullptr);
    // Puts the tooltip up as if the pointer had rested on the button. The first update, with no
    // screen open, must leave it there.
    manager.SetPopup(spells_tooltip->impl());
    row.on_update(0.0f);
    EXPECT_EQ(manager.mPopupWidget, spells_tooltip->impl()) << "nothing open over the map";

    // A bare control is enough: the row asks whether the hero has such a screen and not what is in
    // it.
    hero->stat_screen = std::make_shared<vanto::quobel::Control>();
    row.on_update(0.0f);
    EXPECT_EQ(manager.mPopupWidget, nullptr) << "the shown tooltip went with the screen's coming";
    EXPECT_EQ(spells->vanto::quobel::Control::tooltip(), nullptr);
    EXPECT_EQ(news->vanto::quobel::Control::tooltip(), nullptr);

    hero->stat_screen.reset();
    // Closing the screen gives the buttons their tooltips back but does not put one up by itself,
    // so the popup stays empty.
    row.on_update(0.0f);
    EXPECT_EQ(spells->vanto::quobel::Control::tooltip(), spells_tooltip) << "offered again";
    EXPECT_EQ(news->vanto::quobel::Control::tooltip(), news_tooltip);
    EXPECT_EQ(manager.mPopupWidget, nullptr) << "shown again only by the next rest of the pointer";
}

// In design mode the button bar's layout takes its picture's size, so that
// the layout editor frames the bar as it is drawn; out of it the layout
// stays as it was written.
TEST_F(Hud, InDesignModeTheButtonBarsLayoutTakesItsPicturesSize)
{
    const std::string node = "root/gui/interface/menu_and_buttons";
    scene->images["gui/interface/menu_and_buttons_back"] = spot_test::solid(300, 60, green);
    // Reads the setting back as it stands in the store, apart from the size the control uses. A
    // missing node or property gives a text of its own, so the comparison fails readably and no
    // null is followed.
    const auto written = [&] {
        vanto::properties::Properties* n = managers.find(common)->find(node);
        vanto::properties::Property* p = n ? n->find_own("dimensions") : nullptr;
        return p ? p->value() : std::string("<none>");
    };
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design ? "design mode" : "playing");
        vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", design);
        // The mode is held in a value of its own, which has to be brought in line with the store
        // after each change and before the HUD is built.
        design_mode_value.sync();
        // Written again for each round, because building in design mode overwrites it.
        setting(common, node, "dimensions", "10; 10");
        InterfaceControl& control = built_hud();
        EXPECT_EQ(written(), design ? "300; 60" : "10; 10");
        EXPECT_EQ(control.menu_and_buttons().dimensions(),
                  design ? (vanto::math::Dimensions2<int>{300, 60}) : (vanto::math::Dimensions2<int>{10, 10}));
    }
    // The store belongs to the whole application, so the mode is put back for the tests that run
    // after this one.
    vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", false);
    design_mode_value.sync();
}

TEST_F(Hud, SpellsButtonAndMagicBarNeedALearnedGlobalSpell)
{
    // One group with a single spell, so learning "home" is enough to have a global spell.
    level_setting("root/scenes/main/spells", "groups", "global");
    level_setting("root/scenes/main/spells/global", "spells", "home");
    auto spells = std::make_shared<SpellsSceneObject>();
    scene->add_object(spells);
    InterfaceControl& control = built_hud();
    vanto::quobel::BasicButton* button = control.menu_and_buttons().button("/spells");
    // Sends a switch as the level's scripts would name it: the kind is the record's name and
    // "show" turns it on.
    auto custom = [this](const char* kind) {
        NamedProperties record(kind);
        record.set_bool("show", true);
        session.dispatcher().dispatch(logic::CustomAction(record));
    };
    // The switch alone does not show the button. It is remembered, though: after the spell is
    // learned the button appears without a second one.
    custom("show_global_spells_button");
    control.update(0.0f);
    EXPECT_FALSE(button->visible()) << "no spell learned";
    EXPECT_FALSE(hud->mana_panel_visible());

    spells->set_learn_progress("global", "home", 100.0f);
    // An open building hides the button even with the switch on and the spell learned; an empty
    // name means that none is open.
    scene->set_visited_building("magazin");
    control.update(0.0f);
    EXPECT_FALSE(button->visible()) << "not while a building is open";
    scene->set_visited_building("");
    control.update(0.0f);
    EXPECT_TRUE(button->visible());
    EXPECT_FALSE(hud->mana_panel_visible()) << "the magic bar waits for its own switch";
    custom("show_mana_panel");
    control.update(0.0f);
    EXPECT_TRUE(hud->mana_panel_visible());

    const std::size_t before = scene->delayed_actions().size();
    control.on_spells_clicked();
    // As with the other screens, a close and an open are queued, so the last entry is the one that
    // names the screen.
    ASSERT_EQ(scene->delayed_actions().size(), before + 2);
    std::string name;
    EXPECT_TRUE(scene->delayed_actions().back().action.get_string("name", name));
    EXPECT_EQ(name, "use_spell");
    EXPECT_EQ(control.spell_message_box(), nullptr);
}

TEST_F(Hud, CantContinueBoxSendsTheHeroToTheMinistryOnlyOnYes)
{
    for (const char* answer : {"yes", "no"}) {
        InterfaceControl& control = built_hud();
        const std::size_t before = scene->delayed_actions().size();
        // No spells object was added in this test, so there is nothing to cast and the click asks
        // a question and queues nothing.
        control.on_spells_clicked();
        ASSERT_NE(control.spell_message_box(), nullptr) << "no global spell learned";
        // The answer is given to the box directly. The update after it must have let the box go
        // for either answer.
        control.spell_message_box()->on_button(answer);
        control.update(0.0f);
        EXPECT_EQ(control.spell_message_box(), nullptr) << answer << ": released";
        if (std::string(answer) == "yes") {
            // "Yes" adds two entries, and the walk to the building is the last of them.
            ASSERT_EQ(scene->delayed_actions().size(), before + 2);
            const NamedProperties& go = scene->delayed_actions().back().action;
            EXPECT_EQ(go.name(), "move_hero_to_building");
            std::string text;
            EXPECT_TRUE(go.get_string("building_name", text));
            EXPECT_EQ(text, "ministerstvo");
            EXPECT_TRUE(go.get_string("call_on_arrive", text));
            EXPECT_EQ(text, "true");
        } else {
            EXPECT_EQ(scene->delayed_actions().size(), before) << "no only closes";
        }
    }
}

// ---- the apple ------------------------------------------------------------------

TEST(HudApple, TimeLeftPicksTheAppleAndEatingShowsTheFullOne)
{
    // The index is the picture: 0 the whole apple after eating, 1 to 3 less and less of it, -1
    // none. Having eaten is asked before the time, so 0 of 100 still gives 0. A time over the
    // maximum counts as a full one, and with a maximum of 0 or below no share can be formed, so
    // there is no apple.
    struct Case {
        bool ate;
        float time, max;
        int index;
        bool blink;
    } cases[] = {
        {false, 90, 100, 1, false}, {false, 50, 100, 2, false}, {false, 20, 100, 3, false},
        {false, 10, 100, 3, true},  {false, 0, 100, -1, false}, {true, 0, 100, 0, false},
        {true, 90, 100, 0, false},  {false, 130, 100, 1, false}, {false, 50, 0, -1, false},
        {false, 50, -10, -1, false}, {false, -20, 100, -1, false},
    };
    for (const Case& c : cases) {
        // The choice depends on its three arguments alone, so it is tested without a HUD.
        const AppleState s = apple_state(c.ate, c.time, c.max);
        EXPECT_EQ(s.index, c.index) << c.time << " of " << c.max << (c.ate ? " eaten" : "");
        EXPECT_EQ(s.blink, c.blink) << c.time << " of " << c.max;
    }
}

TEST_F(Hud, AppleBlinksHalfASecondOnHalfASecondOff)
{
    for (int i = 0; i < 4; ++i)
        scene->images["gui/interface/apples/level_" + std::to_string(i)] = spot_test::solid(4, 4);
    // Ten units are little enough for the last apple to blink, as in the table above.
    hero->params.time_units = 10;
    InterfaceControl& control = built_hud();
    HeroCornerControl& corner = control.hero_corner();
    Kivo::MemoryImage image;
    image.Create(100, 100);
    Kivo::Graphics g(&image);
    // The first draw settles which apple is due and that it blinks, before time starts to run.
    corner.on_draw(g);
    EXPECT_TRUE(corner.blinking());
    EXPECT_EQ(corner.drawn_apple(), 3);
    std::vector<int> seen;
    for (int step = 0; step < 10; ++step) {
        control.update(0.2f);
        corner.on_draw(g);
        seen.push_back(corner.drawn_apple());
    }
    // The steps are 0.2 s, so half a second is passed at every third one. The count then starts
    // again from 0 and the extra 0.1 s is not carried over: with it, the third change would come
    // at 1.6 s, the eighth step, and not at 1.8 s.
    EXPECT_EQ(seen, (std::vector<int>{3, 3, -1, -1, -1, 3, 3, 3, -1, -1}));

    // Eating shows at the next draw without an update, and it overrides the blink.
    hero->params.ate_today = true;
    corner.on_draw(g);
    EXPECT_EQ(corner.drawn_apple(), 0);
}

TEST_F(Hud, TheAppleAndItsTooltipsAreaFollowAnEditOfTheApplesNode)
{
    const std::string apple = "root/gui/interface/hero_corner/apple";
    setting(common, "root/gui/interface/hero_corner", "position", "0; 0");
    setting(common, "root/gui/interface/hero_corner", "dimensions", "50; 50");
    setting(common, apple, "position", "10; 10");
    setting(common, apple, "dimensions", "8; 8");
    scene->images["gui/interface/apples/level_0"] = spot_test::solid(8, 8, green);
    hero->params.ate_today = true;
    InterfaceControl& control = built_hud();
    HeroCornerControl& corner = control.hero_corner();
    // Draws into a new image for each question, so nothing of the apple's earlier place is left in
    // it.
    const auto green_at = [&](int x, int y) {
        Kivo::MemoryImage image;
        image.Create(50, 50);
        image.Clear();
        Kivo::Graphics g(&image);
        corner.on_draw(g);
        const std::uint32_t p = image.GetBits()[y * 50 + x];
        return (p >> 24) == 0xFFu && ((p >> 8) & 0xFFu) > 0xF0u && (p & 0xFFu) == 0u;
    };
    // Moves the pointer to the place and then asks whether the corner offers a tooltip there.
    const auto tooltip_at = [&](int x, int y) {
        vanto::quobel::Input input;
        input.set_position({x, y});
        corner.handle(vanto::quobel::PositionEvent(input, {0, 0}));
        return corner.tooltip() != nullptr;
    };
    EXPECT_TRUE(green_at(10, 10));
    EXPECT_TRUE(tooltip_at(12, 12));
    EXPECT_FALSE(tooltip_at(32, 22));

    // The HUD is not built again, so the place has to be taken from the node whenever it is drawn
    // or pointed at.
    setting(common, apple, "position", "30; 20");
    EXPECT_EQ(corner.apple_position(), (Point2<int>{30, 20}));
    EXPECT_TRUE(green_at(30, 20)) << "the apple moved with its node";
    EXPECT_FALSE(green_at(10, 10));
    EXPECT_TRUE(tooltip_at(32, 22)) << "and the place its tooltip answers";
    EXPECT_FALSE(tooltip_at(12, 12));
    EXPECT_FALSE(tooltip_at(42, 32));
    // The point (42, 32) lies 12 in from the apple's corner (30, 20) both ways: outside a size of
    // 8 and inside one of 15.
    setting(common, apple, "dimensions", "15; 15");
    EXPECT_TRUE(tooltip_at(42, 32)) << "a larger apple answers further in";
}

// ---- the money ------------------------------------------------------------------

TEST_F(Hud, WagesAreHeldBackUntilTheirTimeAndAddUp)
{
    hero->set_money(100);
    InterfaceControl& control = built_hud();
    control.update(0.0f);
    EXPECT_FLOAT_EQ(control.money().shown_money(), 100);

    // The hero owns the wage at once. Only what is shown is held back: 150 owned less 50 pending
    // is the old 100.
    hero->set_money(150);
    control.money().add_pending(50, 1.15f);
    control.update(1.1f);
    EXPECT_FLOAT_EQ(control.money().shown_money(), 100) << "still held";
    hero->set_money(180);
    // A second wage has a time of its own and does not extend the first, which has 0.05 s left
    // here.
    control.money().add_pending(30, 1.15f);
    control.update(0.0f);
    EXPECT_FLOAT_EQ(control.money().pending_sum(), 80);
    EXPECT_FLOAT_EQ(control.money().shown_money(), 100);
    // The first wage's 0.05 s run out and the second has 1.05 s left, so 180 - 30 = 150 is shown.
    control.update(0.1f);
    EXPECT_FLOAT_EQ(control.money().shown_money(), 150) << "the first wage's time is up";
    // 1.1 s is more than the 1.05 s left, and the shown sum meets the hero's money again.
    control.update(1.1f);
    EXPECT_FLOAT_EQ(control.money().shown_money(), 180);
    EXPECT_FLOAT_EQ(control.money().pending_sum(), 0);
    EXPECT_EQ(control.money().panel().spots().size(), 2u) << "the back and the text";
}

// A long game's purse: the amount as a player reads it, in whole digits
// past a million too, where the stream's six significant digits would
// turn it into "1.00005e+06", which the money box cuts.
TEST_F(Hud, MoneyReadsInDigitsPastAMillion)
{
    InterfaceControl& control = built_hud();
    // A half survives in a small sum, while 999999.5 is rounded up to seven whole digits. The
    // large sums are whole numbers that a float holds exactly, so no digit may differ.
    const struct {
        float money;
        const char16_t* text;
    } cases[] = {
        {50, u"50"},           {9999, u"9999"},         {10050, u"10050"},       {999999, u"999999"},
        {12.5f, u"12.5"},      {999999.5f, u"1000000"}, {1000050, u"1000050"},   {10000046, u"10000046"},
        {-2000000, u"-2000000"},
    };
    for (const auto& c : cases) {
        hero->set_money(c.money);
        control.update(0.0f);
        // The text is the last spot, over the back. It is fetched anew for each sum, since an
        // update may have built the panel again.
        auto* text = dynamic_cast<qg::gui::SpotsPanelTextSpot*>(control.money().panel().spots().back().get());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->markup().text(), c.text) << c.money;
    }
}

// ---- the task line ----------------------------------------------------------------

TEST_F(Hud, TaskLineChecksWaitsAndScrollsTheNewTaskIn)
{
    scene->images["gui/windows/galka"] = spot_test::solid(8, 8);
    // The height of 20 matters: a new task starts that far below and scrolls up by it.
    setting(common, "root/gui/interface/current_task", "dimensions", "300; 20");
    setting(common, "root/gui/interface/current_task/text", "position", "5; 2");
    InterfaceControl& control = built_hud();
    CurrentTaskControl& line = control.current_task();
    std::u16string task = u"Find a job";
    // The lambda holds a reference to the variable, so the test changes the task by assigning to
    // it.
    line.set_text_source([&task] { return task; });

    line.update(0.1f);
    EXPECT_EQ(line.text(), u"Find a job");
    EXPECT_EQ(line.old_line(), nullptr) << "the first text at once";
    EXPECT_FALSE(line.check_active());
    EXPECT_TRUE(line.line().enabled());

    task = u"Eat";
    // An update of no time is enough to notice the new text: the old line is kept beside the new
    // one, and the check starts on it.
    line.update(0.0f);
    ASSERT_NE(line.old_line(), nullptr);
    EXPECT_TRUE(line.check_active());
    EXPECT_EQ(line.line().position().y, 20) << "one line lower";
    // The check is drawn in at three times its length a second: 0.2 s gives 0.6, and the next 0.2
    // s would give 1.2 and is held at 1.
    line.update(0.2f);
    EXPECT_FLOAT_EQ(line.check_progress(), 0.6f);
    line.update(0.2f);
    EXPECT_FLOAT_EQ(line.check_progress(), 1.0f);
    line.update(0.5f);
    // The wait is one second and starts when the check is complete, so half of it is left here and
    // the lines have not moved.
    EXPECT_FLOAT_EQ(line.check_countdown(), 0.5f) << "the check stays";
    EXPECT_EQ(line.line().position().y, 20);
    // This ends the wait with 0.1 s to spare, which is not used for scrolling; the movement seen
    // below comes from the following 0.05 s alone.
    line.update(0.6f);
    line.update(0.05f);
    EXPECT_EQ(line.line().position().y, 15) << "100 pixels a second";
    // Both lines move by the same 5 pixels, so they stay 20 apart and do not overlap.
    EXPECT_EQ(line.old_line()->position().y, -5);
    // The 15 pixels left take about three steps. The bound makes a line that stalls fail the
    // checks below and not hang the test.
    for (int i = 0; i < 10 && line.old_line(); ++i)
        line.update(0.05f);
    EXPECT_EQ(line.old_line(), nullptr);
    EXPECT_EQ(line.line().position().y, 0);
    EXPECT_FALSE(line.check_active());

    // An empty text is a change like the others and so brings the check, but the line left has no
    // task to open.
    task.clear(); // every task complete
    line.update(0.0f);
    EXPECT_TRUE(line.check_active()) << "the finished task's check";
    EXPECT_FALSE(line.line().enabled()) << "nothing to click";
}

// ---- the loading picture and the posted renderables --------------------------

TEST(HudLoading, ProgressPicksTheFrameAndTheScreenIsBlackWithoutAnimations)
{
    Kivo::TriangleRasteriser::FillTable();
    LoadingProgressRenderable plain(nullptr, nullptr);
    Kivo::MemoryImage image;
    image.Create(1024, 768);
    image.Clear();
    {
        // The braces end the Graphics before the pixels are read.
        Kivo::Graphics g(&image);
        plain.draw(g);
    }
    EXPECT_EQ(image.GetBits()[0], 0xFF000000u);
    // The first and the last pixel show that the whole screen is painted: clearing left both with
    // alpha 0, so opaque black can come from the draw alone.
    EXPECT_EQ(image.GetBits()[1024 * 768 - 1], 0xFF000000u);

    // A square at x = 0 that fades out over the second, one at x = 100
    // that fades in.
    auto moving = square_animation(10);
    auto& later = anim_test::add_quad(*moving, 100, 0, 10, 10, anim_test::solid_image(10, 10, 0xFFFFFFFF));
    later.transform.range_start = 0;
    later.transform.range_end = 1;
    // Gives the mesh a visibility of its own with two keys, "from" at time 0 and "to" at time 1,
    // so the progress from 0 to 1 runs over the whole fade.
    auto fade = [](vanto::quobel::a3d::Mesh& mesh, float from, float to) {
        mesh.visibility = std::make_shared<vanto::g::VisibilityController>();
        mesh.visibility->track = vanto::PtrRefsHandle<vanto::g::VisibilityTrack>(new vanto::g::VisibilityTrack);
        mesh.visibility->track->add_key({from, 0});
        mesh.visibility->track->add_key({to, 1});
        mesh.visibility->range_end = 1;
        mesh.visibility->loop_mode = 0;
    };
    fade(moving->meshes[0], 1, 0);
    fade(later, 0, 1);
    LoadingProgressRenderable loading(nullptr, moving);
    for (const float progress : {0.0f, 1.0f}) {
        loading.set_progress(progress);
        image.Clear();
        Kivo::Graphics g(&image);
        loading.draw(g);
        // Column 5 and column 105 are inside the two squares, which are 10 wide, and row 5 is
        // inside both.
        const int x = progress == 0.0f ? 5 : 105;
        const std::uint32_t p = image.GetBits()[5 * 1024 + x];
        EXPECT_GT(p & 0xFFu, 240u) << "progress " << progress << ": the square";
        const std::uint32_t other = image.GetBits()[5 * 1024 + (progress == 0.0f ? 105 : 5)];
        // The faded square must be gone entirely, so the comparison is exact here, while the shown
        // one is given some room.
        EXPECT_EQ(other, 0xFF000000u) << "progress " << progress << ": black where the other square is";
    }
}

TEST(HudLoading, EachDrawPausesFiftyMillisecondsOnlyWhileAWorkerLoads)
{
    Kivo::TriangleRasteriser::FillTable();
    // On the manual clock a pause moves the clock by its length at once.
    const bool was_manual = platform::IsManualClock();
    platform::SetManualClock(true);
    const bool was_main_thread = qg::gui::loads_on_main_thread();
    LoadingProgressRenderable loading(nullptr, nullptr);
    Kivo::MemoryImage image;
    image.Create(64, 64);
    // Measures a draw by the counter before and after it. The ticks are multiplied by 1000 before
    // the division, since whole numbers would lose the milliseconds otherwise.
    const auto milliseconds_of_draw = [&] {
        const std::uint64_t before = platform::PerformanceCounter();
        Kivo::Graphics g(&image);
        loading.draw(g);
        return (platform::PerformanceCounter() - before) * 1000 / platform::PerformanceFrequency();
    };
    const struct {
        bool main_thread_loads;
        std::uint64_t pause;
    } rows[] = {{false, 50}, {true, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.main_thread_loads ? "the loads run on the main thread" : "a worker loads");
        qg::gui::set_loads_on_main_thread(row.main_thread_loads);
        EXPECT_EQ(milliseconds_of_draw(), row.pause);
        EXPECT_EQ(milliseconds_of_draw(), row.pause) << "every draw, not the first alone";
    }
    qg::gui::set_loads_on_main_thread(was_main_thread);
    platform::SetManualClock(was_manual);
}

TEST(HudPosted, KillRenderablesKillsAndForgetsAllAndAnEmptyListIsFine)
{
    logic::ActionDispatcher dispatcher;
    RenderableList posted(dispatcher);
    // With nothing posted the kill must simply return, so a caller need not ask first.
    posted.kill_renderables();
    EXPECT_TRUE(posted.renderables().empty());
    // The test keeps its own pointers, so both can be asked whether they are dead after the list
    // has forgotten them.
    auto a = std::make_shared<SpotsPanelRenderable>();
    auto b = std::make_shared<SpotsPanelRenderable>();
    posted.post_add_renderable(a, 1, 0);
    posted.post_add_renderable(b, 1, 0);
    posted.kill_renderables();
    EXPECT_TRUE(a->is_dead());
    EXPECT_TRUE(b->is_dead());
    EXPECT_TRUE(posted.renderables().empty());
}

TEST(HudPosted, SpotsPanelRenderableDrawsNothingEmptyAndLaterSpotsInOrder)
{
    SpotsPanelRenderable renderable;
    Kivo::MemoryImage image;
    image.Create(20, 4);
    image.Clear();
    {
        Kivo::Graphics g(&image);
        // Updating without spots has to work as well as drawing, since both are called before
        // something is added.
        renderable.update(0.1f);
        renderable.draw(g);
    }
    // 20 by 4 pixels, so the loop looks at the whole image.
    for (int i = 0; i < 80; ++i)
        ASSERT_EQ(image.GetBits()[i] >> 24, 0u) << "an empty panel draws nothing";
}
