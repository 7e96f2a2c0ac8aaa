// The HUD's row and its windows: the mini windows that the pointer on the
// stat, tasks and race buttons slides in, one at a time; the newspaper
// button's page and box; the hero's name.

#include "game/hud/InterfaceControl.h"
#include "game/hero/HeroSceneObject.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/hud/MiniWindows.h"
#include "game/shops/NewsPaperPage.h"
#include "game_framework/gui/ImageButtonSpot.h"

#include "../minigames/MiniGameFixture.h"
#include "game_framework/screens/MessageBoxControl.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "quobel/gui/Events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace minigame_test;
using vanto::math::Point2;

namespace {

const std::string common = vanto::quobel::common_property_manager_id;
const std::string row_node = "root/gui/interface/menu_and_buttons";

// The constructor writes the layout first; each test then calls built_hud() to build the control
// from it, and moves time on by hand with step() or update().
struct HudWindows : MiniGameFixture {
    std::shared_ptr<DiscountsSceneObject> discounts = std::make_shared<DiscountsSceneObject>();
    vanto::quobel::Input input;

    HudWindows()
    {
        // The three windows share one place at x = 0 and are 200 wide, so a hidden one waits at 0
        // - 200 = -200, the x the tests compare with.
        for (const char* window : {"/stat_mini_window", "/tasks_mini_window", "/task_progress_mini_window"}) {
            setting(common, row_node + window, "position", "0; 200");
            setting(common, row_node + window, "dimensions", "200; 100");
        }
        // The newspaper button's two icons, told apart by their places.
        setting(common, row_node + "/read_news/icon_subscribed", "normal_position", "5; 5");
        setting(common, row_node + "/read_news/icon_not_subscribed", "normal_position", "9; 9");
        // The page's height of 300 also gives its waiting place: it starts at y = -300, just above
        // the screen, and slides 400 pixels down to y = 100.
        setting(common, "root/gui/game_screens/news_paper/news_screen", "position", "200; 100");
        setting(common, "root/gui/game_screens/news_paper/news_screen", "dimensions", "400; 300");
        // The sample's speeds: a window goes in or out in well under a second.
        for (const char* mover : {"interface_mini_window", "interface_screens"}) {
            // The mini windows and the page each have their own mover settings. The tests' waits
            // of two and three seconds rely on these speeds, so slower ones need longer waits.
            setting(common, std::string("root/common/arrive_controllers/") + mover, "start_speed", "500");
            setting(common, std::string("root/common/arrive_controllers/") + mover, "delta_speed", "2500");
        }
        scene->add_object(discounts);
    }
    InterfaceControl& built_hud()
    {
        // The zero-length update comes before the resources-loaded call, and only then is the
        // control asked for.
        hud->on_update(0.0f);
        hud->on_resources_loaded();
        EXPECT_NE(hud->control(), nullptr);
        return *hud->control();
    }
    // The pointer rests on the control (null: on nothing).
    void hover(MenuAndButtonsControl& row, vanto::quobel::Control* on)
    {
        // The position is the same {0, 0} in every event; what changes between calls is the
        // handler, and that is how a test says which button the pointer is on.
        vanto::quobel::PositionEvent event(input, {0, 0});
        event.set_handler(on);
        row.handle(event);
    }
    // Updates the row alone, in slices of a hundredth of a second, so 2.0f means about 200
    // updates. The newspaper page is moved by control.update() instead.
    void step(InterfaceControl& control, float seconds)
    {
        for (float t = 0; t < seconds; t += 0.01f)
            control.menu_and_buttons().on_update(0.01f);
    }
};

} // namespace

TEST_F(HudWindows, FromTheStatButtonToTheTasksButtonTheStatWindowLeavesFirst)
{
    InterfaceControl& control = built_hud();
    MenuAndButtonsControl& row = control.menu_and_buttons();
    const MoveControlsController& mover = *row.mini_window_mover();
    EXPECT_EQ(row.stat_window()->position(), Point2<int>(-200, 200)) << "waiting left of its place";
    // Nothing else is out, so the stat window may start at once; two seconds is ample for its 200
    // pixels.
    hover(row, row.button("/stat"));
    step(control, 2.0f);
    EXPECT_TRUE(mover.is_shown(MenuAndButtonsControl::stat_window_name));
    EXPECT_EQ(row.stat_window()->position(), Point2<int>(0, 200));

    hover(row, row.button("/tasks"));
    // A single update is enough to turn the stat window back, while the tasks window must not have
    // left x = -200 yet.
    control.menu_and_buttons().on_update(0.01f);
    EXPECT_TRUE(mover.is_hiding(MenuAndButtonsControl::stat_window_name));
    EXPECT_EQ(row.tasks_window()->position(), Point2<int>(-200, 200)) << "the tasks window waits";
    // The final states would look the same if both windows had moved together, so the overlap is
    // watched for after each of the 300 updates and remembered here.
    bool tasks_moved_while_stat_out = false;
    for (int i = 0; i < 300; ++i) {
        control.menu_and_buttons().on_update(0.01f);
        if (!mover.is_hidden(MenuAndButtonsControl::stat_window_name) && row.tasks_window()->position().x != -200)
            tasks_moved_while_stat_out = true;
    }
    EXPECT_FALSE(tasks_moved_while_stat_out);
    EXPECT_TRUE(mover.is_hidden(MenuAndButtonsControl::stat_window_name));
    EXPECT_TRUE(mover.is_shown(MenuAndButtonsControl::tasks_window_name));

    hover(row, nullptr);
    step(control, 2.0f);
    EXPECT_TRUE(mover.is_hidden(MenuAndButtonsControl::tasks_window_name)) << "off the buttons all hide";
}

TEST_F(HudWindows, AScreenOpenedUnderTheRestingPointerTakesTheWindowsIn)
{
    // The pointer stays on the button while the screen opens, so no move
    // tells the row that a screen now stands over the town.
    InterfaceControl& control = built_hud();
    MenuAndButtonsControl& row = control.menu_and_buttons();
    const MoveControlsController& mover = *row.mini_window_mover();
    // The pointer to member lets one loop body open and close either of the hero's screens:
    // (*hero).*c.screen is stat_screen in the first pass and news_screen in the second.
    struct Case {
        const char* name;
        std::shared_ptr<vanto::quobel::Control> HeroSceneObject::*screen;
    };
    for (const Case& c : {Case{"the statistics", &HeroSceneObject::stat_screen},
                          Case{"the newspaper", &HeroSceneObject::news_screen}}) {
        SCOPED_TRACE(c.name);
        hover(row, row.button("/tasks"));
        step(control, 2.0f);
        // Asserted, because the check that the window went in would pass without meaning if it had
        // not been out.
        ASSERT_TRUE(mover.is_shown(MenuAndButtonsControl::tasks_window_name));
        (*hero).*c.screen = std::make_shared<vanto::quobel::Control>();
        step(control, 2.0f);
        EXPECT_TRUE(mover.is_hidden(MenuAndButtonsControl::tasks_window_name)) << "the window that was out";

        // A window still waiting for the one before it to leave stays in.
        ((*hero).*c.screen).reset();
        // With the screen closed, the stat window is brought fully out, so that the race window
        // asked for next has something to wait for.
        hover(row, row.button("/stat"));
        step(control, 2.0f);
        hover(row, row.button("/task_progress"));
        control.menu_and_buttons().on_update(0.01f);
        // A window counts as showing from the moment it is asked for, even while it waits for
        // another to leave.
        ASSERT_TRUE(mover.is_showing(MenuAndButtonsControl::task_progress_window_name));
        (*hero).*c.screen = std::make_shared<vanto::quobel::Control>();
        step(control, 2.0f);
        EXPECT_TRUE(mover.is_hidden(MenuAndButtonsControl::stat_window_name));
        EXPECT_TRUE(mover.is_hidden(MenuAndButtonsControl::task_progress_window_name)) << "the window that waited";
        // Being hidden is not enough: the request must be dropped too, or the window would come
        // out as soon as the stat window had left.
        EXPECT_FALSE(mover.is_showing(MenuAndButtonsControl::task_progress_window_name));
        ((*hero).*c.screen).reset();
        // Puts the row back as it began, with no screen, no button under the pointer and the
        // windows in, so the second case starts like the first.
        hover(row, nullptr);
        step(control, 2.0f);
    }
}

TEST_F(HudWindows, TheNewspaperButtonShowsThePageWhileSubscribedElseTheBox)
{
    InterfaceControl& control = built_hud();
    control.on_read_news_clicked();
    ASSERT_NE(control.news_message_box(), nullptr) << "not subscribed";
    EXPECT_EQ(control.newspaper(), nullptr);
    // The answer is given directly to the box; its release is checked after the next update.
    control.news_message_box()->on_button("yes");
    control.update(0.01f);
    EXPECT_EQ(control.news_message_box(), nullptr);
    int to_gazeta = 0;
    // Counted by name, so other delayed actions do not disturb the result, and one "yes" must
    // queue exactly one walk.
    for (const auto& delayed : scene->delayed_actions())
        if (delayed.action.name() == "move_hero_to_building")
            ++to_gazeta;
    EXPECT_EQ(to_gazeta, 1) << "\"yes\" sends the hero to the newspaper office";

    // Tells the icons apart by the anchor of the button's last spot: (5, 5) is the subscribed one,
    // (9, 9) the other. A spot of another type gives (-1, -1), which matches neither.
    const auto news_icon = [&]() -> Point2<int> {
        const auto& spots = control.menu_and_buttons().button("/read_news")->spots();
        EXPECT_EQ(spots.size(), 2u) << "the back and one icon";
        auto* icon = dynamic_cast<vanto::quobel_game::gui::ImageButtonSpot*>(spots.back().spot.get());
        return icon != nullptr ? icon->anchor(vanto::quobel::BasicButton::normal) : Point2<int>(-1, -1);
    };
    EXPECT_EQ(news_icon(), Point2<int>(9, 9)) << "not subscribed";
    discounts->discounts_enabled = true;
    discounts->subscribe();
    // The subscription must really have started before the icon is judged; the icon itself is
    // looked at after the next update.
    ASSERT_TRUE(discounts->is_subscribed());
    control.update(0.01f);
    EXPECT_EQ(news_icon(), Point2<int>(5, 5)) << "the subscribed icon once the subscription runs";
    vanto::quobel::BasicButton* button = control.menu_and_buttons().button("/read_news");
    // The qualified call reads the tooltip held by Control itself, whatever BasicButton does under
    // that name. It is kept to check that the very same one comes back once the page has gone.
    const auto tooltip = button->vanto::quobel::Control::tooltip();
    ASSERT_NE(tooltip, nullptr);
    control.on_read_news_clicked();
    ASSERT_NE(control.newspaper(), nullptr);
    EXPECT_EQ(control.newspaper()->position(), Point2<int>(200, -300)) << "above the screen";
    for (int i = 0; i < 300; ++i)
        control.update(0.01f);
    EXPECT_EQ(control.newspaper()->position(), Point2<int>(200, 100));
    step(control, 0.01f);
    EXPECT_EQ(button->vanto::quobel::Control::tooltip(), nullptr) << "none over the page the button opened";
    control.newspaper()->close();
    // Closing takes time: the page slides up first and the control lets go of it afterwards. The
    // loop stops as soon as that happens, or after three seconds.
    for (int i = 0; i < 300 && control.newspaper(); ++i)
        control.update(0.01f);
    EXPECT_EQ(control.newspaper(), nullptr) << "slid up and released";
    step(control, 0.01f);
    EXPECT_EQ(button->vanto::quobel::Control::tooltip(), tooltip) << "offered again";
}

TEST_F(HudWindows, AHeroWithoutAnAppearanceDrawsNoPicture)
{
    InterfaceControl& control = built_hud();
    Kivo::MemoryImage image;
    // The target is far smaller than the picture's control, whose size must still be the layout's
    // 1024 by 768.
    image.Create(64, 64);
    Kivo::Graphics g(&image);
    hero->image_created = false;
    // Drawing is called directly, without any appearance made for the hero; it must return
    // normally and report that no picture was drawn.
    control.hero_picture().on_draw(g);
    EXPECT_FALSE(control.hero_picture().drew_picture());
    EXPECT_EQ(control.hero_picture().dimensions(), (vanto::math::Dimensions2<int>{1024, 768})) << "over the layout";
}
