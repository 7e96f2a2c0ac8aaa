// The newspaper kiosk: a subscription of seven days from today (and the
// first one's bonus) paid when the yes/no box closes, the notice while one
// is valid, "no" only bringing the exit back, the page that slides in and
// out, and reading alone while the discounts are off.

#include "game/shops/NewsPaperScreenControl.h"

#include "game/shops/ShopFixture.h"
#include "game/shops/NewsPaperPage.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/screens/MessageBoxControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shop_test;

// Drives the kiosk screen through its public calls and checks what comes out: the hero's money,
// the last subscribed day, the host's line and the exit being taken away and brought back. open()
// comes first, because it starts the scene, sets the discounts flag and the hero's money, and
// installs a fresh screen in the host. on_subscribe() then puts up a box and answer() presses one
// of its buttons and runs one update, after which the effects can be checked. The screen is shared
// by the helpers, and a test that needs a second one resets it first.
struct NewsKiosk : ShopFixture {
    std::shared_ptr<NewsPaperScreenControl> screen;

    // The screen was built on the scene's raw pointer, so it goes before the base fixture is torn
    // down.
    void TearDown() override
    {
        screen.reset();
        ShopFixture::TearDown();
    }
    void open(bool enabled = true)
    {
        start();
        // Set before the screen is built, since the tests look at the buttons right after
        // construction with no update in between.
        discounts->discounts_enabled = enabled;
        hero->params.money = 100.0f;
        screen = std::make_shared<NewsPaperScreenControl>(scene.get());
        host.install(*screen);
    }
    // The player answers the open box.
    void answer(const std::string& button)
    {
        // A fatal assertion leaves only this helper, not the calling test. It keeps the next line
        // from using a null box.
        ASSERT_NE(screen->message_box(), nullptr);
        screen->message_box()->on_button(button);
        // One short frame after the press gives the screen its chance to act on the closed box.
        screen->on_update(0.01f);
    }
    void subscribe_on(std::uint32_t day)
    {
        scene->set_day(day);
        screen->on_subscribe();
        answer("yes");
    }
};

TEST_F(NewsKiosk, TheFirstSubscriptionHasItsBonusALaterOneStartsFromToday)
{
    open();
    subscribe_on(3);
    // 3 + 7 = 10 for the week, and the first subscription's bonus adds 5 more: 15.
    EXPECT_EQ(discounts->subscribed_until, 15);
    EXPECT_EQ(host.line(), u"root/common/@news_subscribed");
    EXPECT_FLOAT_EQ(hero->money(), 90.0f);
    EXPECT_EQ(actions, (std::vector<std::string>{"money_spent gazeta 10"}));
    subscribe_on(20);
    // No bonus this time, and nothing carried over from day 15: 20 + 7 = 27.
    EXPECT_EQ(discounts->subscribed_until, 27);
    // Each box takes the exit away and its closing brings it back, so two subscriptions leave two
    // pairs.
    EXPECT_EQ(host.exits, (std::vector<bool>{false, true, false, true}));
}

TEST_F(NewsKiosk, AValidSubscriptionGetsTheNoticeAndTheNextDayTheOffer)
{
    open();
    subscribe_on(3);
    // Day 15 is the last subscribed day itself and still counts as valid, so the box is a notice
    // with "ok" and no money goes.
    scene->set_day(15);
    screen->on_subscribe();
    answer("ok");
    EXPECT_EQ(discounts->subscribed_until, 15);
    EXPECT_FLOAT_EQ(hero->money(), 90.0f);
    scene->set_day(16);
    subscribe_on(16);
    // Day 16 is the first one past the old end: 16 + 7 = 23, again without the bonus.
    EXPECT_EQ(discounts->subscribed_until, 23);
}

TEST_F(NewsKiosk, MoneyIsTestedWhenTheBoxCloses)
{
    open();
    // One less than the price of 10. The box opens all the same, and the refusal comes only after
    // "yes".
    hero->params.money = 9.0f;
    screen->on_subscribe();
    answer("yes");
    EXPECT_EQ(host.line(), u"root/common/@not_enough_money");
    // -1 stands for never having subscribed, so a refused purchase must leave it there.
    EXPECT_EQ(discounts->subscribed_until, -1);
    // Exactly the price is enough and leaves 0.
    hero->params.money = 10.0f;
    screen->on_subscribe();
    answer("yes");
    EXPECT_FLOAT_EQ(hero->money(), 0.0f);
}

TEST_F(NewsKiosk, NoOnlyBringsTheExitBack)
{
    open();
    // An older line is planted so that the empty one checked below proves "no" replaced it, and is
    // not just the untouched start.
    host.messages.push_back(u"earlier");
    screen->on_subscribe();
    answer("no");
    EXPECT_EQ(host.line(), u"");
    EXPECT_EQ(discounts->subscribed_until, -1);
    EXPECT_FLOAT_EQ(hero->money(), 100.0f);
    EXPECT_EQ(host.exits, (std::vector<bool>{false, true}));
    EXPECT_EQ(screen->message_box(), nullptr);
}

TEST_F(NewsKiosk, APageClosedWhileSlidingInVanishesAtTheSlidesEnd)
{
    open();
    screen->on_read_news();
    ASSERT_NE(screen->news_page(), nullptr);
    // Closing in mid slide must not drop the page at once: it is still there after the next
    // update.
    screen->news_page()->close();
    screen->on_update(0.01f);
    EXPECT_NE(screen->news_page(), nullptr) << "the slide in goes on";
    // The bound of 1000 steps, 50 seconds of game time, turns a page that never leaves into a
    // failed check instead of a hang.
    for (int i = 0; i < 1000 && screen->news_page(); ++i)
        screen->on_update(0.05f);
    EXPECT_EQ(screen->news_page(), nullptr);
    EXPECT_EQ(host.exits.back(), true);
}

TEST_F(NewsKiosk, DisabledDiscountsHideTheSubscribeButton)
{
    // Both places are set before open(), so the same layout serves both halves and only the
    // discounts flag decides which one is used.
    set_layout("root/gui/game_screens/news_paper/read_news", "position", "100; 200");
    set_layout("root/gui/game_screens/news_paper/read_news", "discounts_disabled_position", "300; 250");
    open(false);
    EXPECT_FALSE(screen->subscribe_button().visible());
    EXPECT_TRUE(screen->read_news_button().visible());
    EXPECT_EQ(screen->read_news_button().position(), (vanto::math::Point2<int>{300, 250}))
        << "where the subscribe button would stand beside it";
    screen->on_read_news();
    EXPECT_NE(screen->news_page(), nullptr) << "reading still works";

    // The old screen is let go before the scene it points to is restarted.
    screen.reset();
    restart();
    open(true);
    EXPECT_EQ(screen->read_news_button().position(), (vanto::math::Point2<int>{100, 200}));
    EXPECT_TRUE(screen->subscribe_button().visible());
}

// In design mode each button's layout takes the size of its face alone:
// neither its caption nor an icon standing out of the face widens it.
TEST_F(NewsKiosk, DesignModeStoresEachButtonsFaceSizeAsItsLayoutSize)
{
    const char* const common = vanto::quobel::common_property_manager_id;
    const std::string path = "root/gui/game_screens/news_paper";
    // The icon, 40 by 40 at 180; 30, reaches to 220; 70, and the caption starts at 190; 60. A size
    // that counted them would exceed the face's 200; 50 and be caught.
    picture("kiosk/face", 200, 50);
    picture("kiosk/icon", 40, 40);
    const std::string button = R"( position="280; 150" dimensions="10; 10">
        <back normal_image="kiosk/face" active_image="kiosk/face" selected_image="kiosk/face" disabled_image="kiosk/face"/>
        <text normal_position="190; 60" active_position="190; 60" selected_position="190; 60" disabled_position="190; 60"/>
        <icon normal_image="kiosk/icon" active_image="kiosk/icon" selected_image="kiosk/icon" disabled_image="kiosk/icon"
              normal_position="180; 30" active_position="180; 30" selected_position="180; 30" disabled_position="180; 30"/>)";
    layout_xml(R"(<gui><game_screens><news_paper position="0; 0" dimensions="800; 480"><read_news)" + button +
               "</read_news><subscribe_news" + button + "</subscribe_news></news_paper></game_screens></gui>");
    // open() is not used, because the screen has to be built anew inside the loop, once in each
    // mode.
    start();
    discounts->discounts_enabled = true;
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design ? "design mode" : "playing");
        const DesignModeScope mode(design);
        // Put back on every pass, so a size stored by an earlier construction cannot pass for the
        // result of this one.
        for (const char* name : {"/read_news", "/subscribe_news"})
            set_layout(path + name, "dimensions", "10; 10");
        screen = std::make_shared<NewsPaperScreenControl>(scene.get());
        for (const char* name : {"/read_news", "/subscribe_news"})
            EXPECT_EQ(value(common, path + name, "dimensions"), design ? "200; 50" : "10; 10") << name;
        EXPECT_EQ(screen->read_news_button().dimensions(),
                  design ? (vanto::math::Dimensions2<int>{200, 50}) : (vanto::math::Dimensions2<int>{10, 10}));
        // Released while this pass's design mode object is still alive, before the next pass
        // changes the layout.
        screen.reset();
    }
}

} // namespace
