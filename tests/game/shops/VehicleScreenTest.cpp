// The vehicle dealer: the first selection without a slide, the buy
// button's slides out on an owned vehicle and in on the next, the bars
// beside every vehicle (full when all are equal), the speed cap, and buying
// (owned before money, another dealer's vehicle replaced, the building
// closed), and the sizes design mode stores in the layout.

#include "game/shops/VehicleButtonsControl.h"

#include "game/catalogues/VehiclesSceneObject.h"
#include "game/base/ControlMovers.h"
#include "game/shops/ShopFixture.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "quobel/gui/Skin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shop_test;
using vanto::math::Point2;

// A fixture stocks two dealers, opens the screen of "dealer" and steps its updates by hand. Tests
// call stock() first; begin() comes before open() when the hero must already own a vehicle,
// because the first selection depends on it. From there select() and buy() act on the screen, and
// the checks read the slide controller, the hero, the host and the stored layout. A slide advances
// only through on_update(), so settle() must run before its end state is checked.
const std::string kVehicleScreenLayout = "root/gui/game_screens/vehicles";

struct Vehicles : ShopFixture {
    std::shared_ptr<VehiclesSceneObject> vehicles = std::make_shared<VehiclesSceneObject>();
    std::shared_ptr<VehicleButtonsControl> screen;
    // Lets begin() be called by a test and again by open(), or by several open() calls, without a
    // second start or a reset of the hero.
    bool started = false;

    // The screen was given the raw scene pointer, so it goes before the base fixture is torn down.
    void TearDown() override
    {
        screen.reset();
        ShopFixture::TearDown();
    }

    // The dealer "dealer" sells "scooter" (30, speed 300, fun 1), "van"
    // (50, speed 600, fun 2) and "jet" (70, speed 3000, fun 1.5); "other"
    // sells "cart" (10, speed 100, fun 1).
    void stock(bool equal = false)
    {
        level("vehicles", "groups", "dealer; other");
        level("vehicles", "morale_bonus", "5");
        level("vehicles/dealer", "vehicles", "scooter; van; jet");
        level("vehicles/other", "vehicles", "cart");
        const struct {
            const char* path;
            const char* price;
            const char* speed;
            const char* fun;
        } rows[] = {{"dealer/scooter", "30", "300", "1"},
                    {"dealer/van", "50", "600", "2"},
                    {"dealer/jet", "70", "3000", "1.5"},
                    {"other/cart", "10", "100", "1"}};
        for (const auto& r : rows) {
            level(std::string("vehicles/") + r.path, "price", r.price);
            // With equal set, all four vehicles get speed 200 and fun 1, which leaves no range
            // between the lowest and the highest.
            level(std::string("vehicles/") + r.path, "speed", equal ? "200" : r.speed);
            level(std::string("vehicles/") + r.path, "fun_factor", equal ? "1" : r.fun);
        }
    }
    void open()
    {
        picture("plate", 60, 50);
        picture("buy", 120, 40);
        set_layout(kVehicleScreenLayout, "position", "0; 0");
        set_layout(kVehicleScreenLayout, "dimensions", "1024; 768");
        set_layout(kVehicleScreenLayout + "/button/back", "normal_image", "plate");
        set_layout(kVehicleScreenLayout + "/stat", "position", "400; 0");
        set_layout(kVehicleScreenLayout + "/buy", "position", "500; 300");
        set_layout(kVehicleScreenLayout + "/buy/back", "normal_image", "buy");
        // The catalogue must be read and the hero ready before the screen is built on them.
        begin();
        screen = std::make_shared<VehicleButtonsControl>(scene.get(), "dealer");
        host.install(*screen);
        // One update of no length lets the screen do its first step while no slide moves on.
        screen->on_update(0.0f);
    }
    // The session runs with the catalogue read.
    void begin()
    {
        if (started)
            return;
        started = true;
        scene->add_object(vehicles);
        start();
        hero->params.base_max_morale = 100.0f;
        hero->params.morale = 50.0f;
        hero->params.money = 100.0f;
    }
    int window_width() const { return vanto::quobel::Skin::layout_size().width; }
    void select(const std::string& name) { screen->on_select_vehicle(name, false); }
    MoveControlsController& slides() const { return screen->arrive_controller(); }
    // Updates until no slide runs (at most ten seconds).
    void settle()
    {
        // A thousand steps of 0.01 seconds. The limit makes a slide that never ends fail the check
        // that follows instead of hanging the run.
        for (int i = 0; i < 1000 && (slides().is_showing("buy_button") || slides().is_hiding("buy_button")); ++i)
            screen->on_update(0.01f);
    }
};

TEST_F(Vehicles, TheFirstVehicleIsSelectedWithoutASlide)
{
    stock();
    open();
    EXPECT_EQ(screen->selected_vehicle(), "scooter");
    EXPECT_TRUE(slides().has_buy_button());
    EXPECT_FALSE(slides().is_showing("buy_button"));
    EXPECT_EQ(screen->buy_button().position(), (Point2<int>{500, 300}));
    // The offset carries the stat node, which stands at x 400, to the right edge of the window.
    EXPECT_EQ(screen->buy_hidden_offset(), (Point2<int>{window_width() - 400, 0}));
    ASSERT_EQ(screen->buttons().size(), 3u);
    // The second button starts one plate width, 60, to the right; no "cols" key is written here.
    EXPECT_EQ(screen->buttons().at("van")->button->position(), (Point2<int>{60, 0})) << "three to a row by default";
}

TEST_F(Vehicles, AnOwnedFirstVehicleShowsNoBuyButton)
{
    stock();
    begin();
    // Owned before the screen exists, so "van" is selected first although "scooter" heads the
    // dealer's list.
    hero->set_vehicle("dealer", "van");
    open();
    EXPECT_EQ(screen->selected_vehicle(), "van");
    EXPECT_FALSE(slides().has_buy_button());
    EXPECT_TRUE(screen->buy_button().spots().empty());
}

TEST_F(Vehicles, TheBuyButtonSlidesOutOnAnOwnedVehicleAndInOnTheNext)
{
    stock();
    begin();
    hero->set_vehicle("dealer", "van");
    open();
    select("scooter");
    EXPECT_TRUE(slides().is_showing("buy_button")) << "from the right edge";
    // The slide starts at the resting x of 500 plus the hidden offset; in a window 1024 wide that
    // is 500 + 624 = 1124.
    EXPECT_EQ(screen->buy_button().position(), (Point2<int>{500 + window_width() - 400, 300}));
    settle();
    EXPECT_TRUE(slides().is_shown("buy_button"));
    select("jet");
    EXPECT_FALSE(slides().is_showing("buy_button")) << "only the price changes while it is shown";
    select("van");
    EXPECT_TRUE(slides().is_hiding("buy_button"));
    // Asked for during the slide out, the button is not turned round. It ends up hidden although
    // "scooter" is not owned, and it takes the next selection to bring it in.
    select("scooter");
    EXPECT_FALSE(slides().is_showing("buy_button")) << "no slide in while it still slides out";
    settle();
    EXPECT_TRUE(slides().is_hidden("buy_button"));
    select("jet");
    EXPECT_TRUE(slides().is_showing("buy_button"));
}

TEST_F(Vehicles, SelectingTheSelectedVehicleChangesNothing)
{
    stock();
    open();
    // The count of spots is taken beforehand, since selecting again must not add a second set to
    // the button.
    const auto spots = screen->buttons().at("scooter")->button->spots().size();
    screen->on_select_vehicle("scooter", false);
    EXPECT_FALSE(slides().is_showing("buy_button"));
    EXPECT_EQ(screen->buttons().at("scooter")->button->spots().size(), spots);
}

TEST_F(Vehicles, TheBarsStandBesideEveryVehicle)
{
    stock();
    open();
    select("van");
    // A bar is the place between the lowest and the highest of both dealers. The lowest speed is
    // the cart's 100 at the other dealer, so the van gets (600 - 100) / (3000 - 100), about 0.17,
    // and its fun is (2 - 1) / (2 - 1) = 1.
    EXPECT_FLOAT_EQ(screen->speed_bar(), 500.0f / 2900.0f);
    EXPECT_FLOAT_EQ(screen->fun_bar(), 1.0f);
    select("jet");
    EXPECT_FLOAT_EQ(screen->speed_bar(), 1.0f) << "its whole relative speed, beyond the walkers' cap";
}

// Highest and lowest are the same, so the usual division would be 0 / 0; the bars count as full
// instead.
TEST_F(Vehicles, EqualStatsFillTheBars)
{
    stock(true);
    open();
    EXPECT_FLOAT_EQ(screen->speed_bar(), 1.0f);
    EXPECT_FLOAT_EQ(screen->fun_bar(), 1.0f);
}

TEST_F(Vehicles, BuyingReplacesAnotherDealersVehicleAndClosesTheBuilding)
{
    stock();
    begin();
    hero->set_vehicle("other", "cart");
    open();
    // Exactly the scooter's price, which is enough. The hero's cart belongs to another dealer, so
    // the scooter is the one selected and can be bought.
    hero->params.money = 30.0f;
    // Close enough to the maximum of 100 that the bonus is cut off there.
    hero->params.morale = 98.0f;
    screen->buy();
    EXPECT_EQ(actions, (std::vector<std::string>{"money_spent dealer 30", "vehicle_buyed dealer/scooter"}));
    EXPECT_FLOAT_EQ(hero->money(), 0.0f);
    EXPECT_FLOAT_EQ(hero->params.morale, 100.0f);
    EXPECT_EQ(hero->vehicle_group(), "dealer");
    EXPECT_EQ(hero->vehicle(), "scooter");
    EXPECT_FLOAT_EQ(hero->walker.speed(), 300.0f);
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(host.line(), u"");
    EXPECT_TRUE(screen->rebuild_pending());
}

TEST_F(Vehicles, AVehicleFasterThanTheCapWalksAtTheCap)
{
    stock();
    open();
    select("jet");
    screen->buy();
    // The jet's own speed is 3000 and the walker gets 2500. The scooter's 300 in the test above is
    // below this limit and passes unchanged.
    EXPECT_FLOAT_EQ(hero->walker.speed(), 2500.0f);
}

TEST_F(Vehicles, OwnedIsCheckedBeforeMoney)
{
    stock();
    begin();
    hero->set_vehicle("dealer", "scooter");
    open();
    // Both reasons to refuse apply to the scooter, so the message shows which is checked first.
    // The van is not owned, and there the missing money is reported.
    hero->params.money = 0.0f;
    screen->buy();
    EXPECT_EQ(host.line(), u"root/common/@already_exist");
    select("van");
    screen->buy();
    EXPECT_EQ(host.line(), u"root/common/@not_enough_money");
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(hero->vehicle(), "scooter");
    EXPECT_EQ(host.closes, 0);
}

TEST_F(Vehicles, DesignModeStoresTheBacksTheStatPicturesAndTheBuyButtonsSizes)
{
    const char* const common = vanto::quobel::common_property_manager_id;
    stock();
    picture("gui/windows/vehicles_back", 300, 200);
    picture("stat_back", 150, 90);
    set_layout(kVehicleScreenLayout + "/stat/back", "image", "stat_back");
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design ? "design" : "plain");
        // No picture here measures 7 by 7, so a key that still reads this was not written by the
        // screen. It is set again in each round because design mode overwrites it.
        for (const char* node : {"/vehicles", "/stat", "/buy"})
            set_layout(kVehicleScreenLayout + node, "dimensions", "7; 7");
        const DesignModeScope mode(design);
        open();
        EXPECT_EQ(value(common, kVehicleScreenLayout + "/vehicles", "dimensions"), design ? "300; 200" : "7; 7");
        EXPECT_EQ(value(common, kVehicleScreenLayout + "/stat", "dimensions"), design ? "150; 90" : "7; 7");
        EXPECT_EQ(value(common, kVehicleScreenLayout + "/buy", "dimensions"), design ? "120; 40" : "7; 7");
        // The next vehicle's picture and button are measured again.
        set_layout(kVehicleScreenLayout + "/stat", "dimensions", "7; 7");
        set_layout(kVehicleScreenLayout + "/buy", "dimensions", "7; 7");
        // Each round's new screen starts on "scooter", as the hero owns nothing, so this is a real
        // change of selection and not the repeated one that does nothing.
        select("van");
        EXPECT_EQ(value(common, kVehicleScreenLayout + "/stat", "dimensions"), design ? "150; 90" : "7; 7");
        EXPECT_EQ(value(common, kVehicleScreenLayout + "/buy", "dimensions"), design ? "120; 40" : "7; 7");
    }
}

} // namespace
