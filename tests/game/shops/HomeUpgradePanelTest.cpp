// The home's upgrade panel on a test host: items bought one by one at the
// hero's price at "dom", the level's last item moving the home on with
// "home_upgrade", the last level closing the host's panels, a bought item's
// click only clearing the line, the disabled home function's tooltip, and
// the buttons' sizes stored in design mode.

#include "game/shops/HomeUpgradeControl.h"

#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/shops/ShopFixture.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/Tooltip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shop_test;

// Layout node the panel is built on. The tests set button skins and button sizes below it, so
// these paths have to follow the ones the panel reads.
const std::string kPanel = "root/gui/game_screens/home/upgrade/window";

// A home that counts its returns to the main view.
struct TestHome : HomeScreenControl {
    using HomeScreenControl::HomeScreenControl;
    void close_panels() override
    {
        // Counted before the base class does the real closing, so the home behaves as usual and
        // the tests see how often it was asked.
        ++closes;
        HomeScreenControl::close_panels();
    }
    int closes = 0;
};

// Sets up a hero, a home and its upgrade panel over two levels of items. A test calls open once
// with the hero's money, then buy for each purchase, and reads the results from the panel, the
// home's message line and the hero's money.
struct HomeUpgradePanel : ShopFixture {
    std::shared_ptr<HomeUpgradeSceneObject> upgrades = std::make_shared<HomeUpgradeSceneObject>();
    std::unique_ptr<TestHome> home;
    std::unique_ptr<HomeScreenControl::UpgradeControl> panel;
    int upgrades_done = 0;

    void TearDown() override
    {
        // The panel was built on *home, and the home on the scene's raw pointer, so they go in the
        // reverse order of their making and before the fixture takes down its own part.
        panel.reset();
        home.reset();
        ShopFixture::TearDown();
    }

    // Level 1 sells "roof" (120) and "windows" (60), level 2 "garden" (200).
    void open(float money)
    {
        level("home/upgrades/level_1", "upgrade_items", "roof; windows");
        level("home/upgrades/level_1/roof", "price", "120");
        level("home/upgrades/level_1/windows", "price", "60");
        level("home/upgrades/level_2", "upgrade_items", "garden");
        level("home/upgrades/level_2/garden", "price", "200");
        text("root/home_upgrades_info/@level_1", u"%upgraded% of %total%");
        text("root/home_upgrades_info/@level_2", u"%upgraded% of %total%");
        // The upgrades object joins the scene before start; the home and the panel are made
        // afterwards, once the data, the hero and his money are in place.
        scene->add_object(upgrades);
        start();
        // Counts finished levels, not bought items: the action comes when the last open item of a
        // level is bought.
        session.dispatcher().add_handler(home_upgrade_id, [this](const logic::BaseAction&) { ++upgrades_done; });
        hero->params.money = money;
        home = std::make_unique<TestHome>(scene.get());
        panel = std::make_unique<HomeScreenControl::UpgradeControl>(*home, kPanel,
                                                                    vanto::quobel::common_property_manager_id);
    }
    void buy(const std::string& item)
    {
        // The purchase is followed by one update, so the tests read the buttons and the info text
        // as they stand a frame later.
        panel->buy(item);
        panel->on_update(0.01f);
    }
};

TEST_F(HomeUpgradePanel, ItemsAreBoughtOneByOneAndTheLevelRollsOver)
{
    open(180.0f);
    EXPECT_EQ(panel->button_items(), (std::vector<std::string>{"roof", "windows"}));
    EXPECT_EQ(panel->info_text(), u"0 of 2");
    // Items can be bought in an order other than the list's. The money goes 180 - 60 = 120, then
    // 120 - 120 = 0, and the second purchase completes level 1.
    buy("windows");
    EXPECT_FLOAT_EQ(hero->money(), 120.0f);
    EXPECT_EQ(panel->info_text(), u"1 of 2");
    EXPECT_EQ(upgrades_done, 0);
    buy("roof");
    EXPECT_FLOAT_EQ(hero->money(), 0.0f) << "money equal to the price is enough";
    EXPECT_EQ(upgrades_done, 1);
    EXPECT_EQ(panel->button_items(), (std::vector<std::string>{"garden"}));
    EXPECT_EQ(panel->info_text(), u"0 of 1");
    // Moving on to a level that still has items leaves the panels open.
    EXPECT_EQ(home->closes, 0);
    EXPECT_TRUE(actions.empty()) << "no money_spent and no item event";
}

TEST_F(HomeUpgradePanel, NotEnoughMoneyChangesNothing)
{
    // One less than the price of 60, the nearest whole amount that has to be refused.
    open(59.0f);
    buy("windows");
    EXPECT_EQ(home->message(), u"root/common/@not_enough_money");
    EXPECT_FLOAT_EQ(hero->money(), 59.0f);
    EXPECT_FALSE(upgrades->is_upgraded("windows"));
}

TEST_F(HomeUpgradePanel, ABoughtOrUnknownItemOnlyClearsTheLine)
{
    open(1000.0f);
    buy("windows");
    // A line put up by hand shows that the second click really clears it, and does not just leave
    // an empty one as it was.
    home->show_message(u"earlier");
    buy("windows");
    EXPECT_EQ(home->message(), u"");
    EXPECT_FLOAT_EQ(hero->money(), 940.0f);
    // "garden" belongs to level 2, while "roof" keeps level 1 current, so the money stays at 1000
    // - 60 = 940.
    buy("garden");
    EXPECT_FLOAT_EQ(hero->money(), 940.0f) << "not an item of the current level";
}

TEST_F(HomeUpgradePanel, TheLastLevelClosesThePanels)
{
    // Enough for everything, 120 + 60 + 200 = 380, so no purchase here fails for lack of money.
    open(1000.0f);
    buy("roof");
    buy("windows");
    buy("garden");
    EXPECT_EQ(home->closes, 1);
    EXPECT_EQ(home->message(), u"root/common/@all_upgrades_maked");
    // One action for each of the two levels; the last level sends it too, besides closing the
    // panels.
    EXPECT_EQ(upgrades_done, 2);
    EXPECT_TRUE(panel->buttons().empty());
    EXPECT_EQ(panel->info_text(), u"");
}

TEST_F(HomeUpgradePanel, TheShownPriceIsTheHerosAtTheHome)
{
    // The offer halves the price at "dom": "roof" costs 120 * 0.5 = 60, which leaves 940, where
    // the full price would leave 880.
    offer("dom", 0.5f);
    open(1000.0f);
    buy("roof");
    EXPECT_FLOAT_EQ(hero->money(), 940.0f);
}

TEST_F(HomeUpgradePanel, TheDisabledFunctionTooltipTellsItsText)
{
    open(0.0f);
    text("root/common/@disabled_home_function_kitchen", u"Later");
    // The function's name is the tail of the text's name, so "kitchen" leads to
    // "@disabled_home_function_kitchen".
    const std::shared_ptr<vanto::quobel::Tooltip> tooltip = make_disabled_home_function_tooltip(*scene, "kitchen");
    ASSERT_NE(tooltip, nullptr);
    const auto* content = dynamic_cast<const vanto::quobel::StaticText*>(tooltip->content().get());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->text(), u"Later");
}

TEST_F(HomeUpgradePanel, DesignModeStoresEachButtonsSizeFromItsBack)
{
    const char* const common = vanto::quobel::common_property_manager_id;
    picture("upgrade_back", 90, 60);
    picture("upgraded_back", 70, 50);
    set_layout(kPanel + "/button_skin/back", "normal_image", "upgrade_back");
    set_layout(kPanel + "/button_skin_upgraded/back", "normal_image", "upgraded_back");
    // 7 x 7 matches neither picture, so a stored size that changed can only have come from the
    // panel.
    for (const char* item : {"roof", "windows"})
        set_layout(kPanel + "/buttons/level_1/" + item, "dimensions", "7; 7");
    open(180.0f);
    EXPECT_EQ(value(common, kPanel + "/buttons/level_1/roof", "dimensions"), "7; 7");
    // Stays in force to the end of the test, so the purchase below is measured in design mode too.
    const DesignModeScope mode(true);
    // The new panel is built before the assignment destroys the old one, so for a moment both
    // stand on the same home.
    panel = std::make_unique<HomeScreenControl::UpgradeControl>(*home, kPanel, common);
    EXPECT_EQ(value(common, kPanel + "/buttons/level_1/roof", "dimensions"), "90; 60");
    EXPECT_EQ(value(common, kPanel + "/buttons/level_1/windows", "dimensions"), "90; 60");
    // A bought item's button wears the bought skin, measured again.
    buy("windows");
    // Only the bought button takes the 70 x 50 of the bought skin; "roof" is still for sale and
    // keeps 90 x 60.
    EXPECT_EQ(value(common, kPanel + "/buttons/level_1/windows", "dimensions"), "70; 50");
    EXPECT_EQ(value(common, kPanel + "/buttons/level_1/roof", "dimensions"), "90; 60");
}

} // namespace
