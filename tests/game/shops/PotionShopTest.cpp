// The potion shop: one or seven at once, refused whole, money checked
// before the furniture, counts without a limit, the price its button shows
// is the price paid, the tooltip's pause after a click and its furniture
// lines, and the count buttons' sizes stored in design mode.

#include "game/shops/SuperMarketButtonsControl.h"

#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/SuperMarketSceneObject.h"
#include "game/shops/ShopFixture.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "quobel/gui/Tooltip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shop_test;
using vanto::math::Point2;

// Sells two potions in one shop, a plain "tonic" and an "elixir" that needs three furnitures, and
// checks what buying does to money, stock, messages and tooltips. open() writes the catalogue and
// the layout, adds both catalogues to the scene, starts it and installs the screen. The tests then
// work on the item panels directly, buying through panel() and moving the pointer through hover().
// The market's counts, the owned furnitures and the hero's money are the state they share.
const std::string kPotionShopLayout = "root/gui/game_screens/super_market";

// The furniture catalogue with a way to own an item, as the furniture shop
// would.
struct OwnedFurnitures : FurnituresSceneObject {
    // Writes into the inherited set directly, so no price is paid and no purchase is reported.
    void own(const std::string& group, const std::string& name) { owned_[group].insert(name); }
};

struct PotionShop : ShopFixture {
    std::shared_ptr<SuperMarketSceneObject> market = std::make_shared<SuperMarketSceneObject>();
    std::shared_ptr<OwnedFurnitures> furnitures = std::make_shared<OwnedFurnitures>();
    std::shared_ptr<SuperMarketButtonsControl> screen;
    vanto::quobel::Input input;

    void TearDown() override
    {
        // The screen goes before the base fixture whose scene it was built on.
        screen.reset();
        ShopFixture::TearDown();
    }

    // "alchim" sells "tonic" (10, no furniture) and "elixir" (20, needing
    // the "lab" furnitures "flask", "burner" and "still").
    void open(float money = 1000.0f, const char* tonic_price = "10", const char* elixir_price = "20")
    {
        level("super_market", "groups", "alchim");
        level("super_market/alchim", "items", "tonic; elixir");
        level("super_market/alchim/tonic", "price", tonic_price);
        // Both bonuses end in a half, so the tooltip test can see how positive and negative halves
        // are rounded.
        level("super_market/alchim/tonic", "morale", "2.5");
        level("super_market/alchim/tonic", "magic_units", "-0.5");
        level("super_market/alchim/elixir", "price", elixir_price);
        level("super_market/alchim/elixir", "requiered_furniture_group", "lab");
        level("super_market/alchim/elixir", "furnitures", "burner; flask; still");
        level("furnitures", "groups", "lab");
        level("furnitures/lab", "furnitures", "burner; flask; still");
        text("root/building_screens/super_market/info/@info", u"%morale% %magic_units%");
        set_layout(kPotionShopLayout, "position", "0; 0");
        set_layout(kPotionShopLayout, "dimensions", "1024; 768");
        // The tonic covers x from 0 to 300 and the elixir from 400 to 700, so a point in one panel
        // is never in the other.
        set_layout(kPotionShopLayout + "/items/positions/tonic", "position", "0; 0");
        set_layout(kPotionShopLayout + "/items/positions/tonic", "dimensions", "300; 200");
        set_layout(kPotionShopLayout + "/items/positions/elixir", "position", "400; 0");
        set_layout(kPotionShopLayout + "/items/positions/elixir", "dimensions", "300; 200");
        scene->add_object(market);
        scene->add_object(furnitures);
        start();
        hero->params.money = money;
        screen = std::make_shared<SuperMarketButtonsControl>(scene.get(), "alchim");
        host.install(*screen);
    }
    // The result is dereferenced unchecked, so the name must be one that open() put on sale.
    SuperMarketButtonsControl::ItemControl& panel(const std::string& name) const { return *screen->find_panel(name); }
    std::uint32_t held(const std::string& name) const { return market->owned_count("alchim", name); }
    // The point is counted from the panel's own corner: the default lies inside it and negative
    // values lie outside. The event goes straight to the panel, past the screen.
    void hover(const std::string& name, Point2<int> at = {10, 10})
    {
        const Point2<int> origin = panel(name).absolute_position();
        input.set_position({origin.x + at.x, origin.y + at.y});
        vanto::quobel::PositionEvent event(input, {0, 0});
        panel(name).handle(event);
    }
};

TEST_F(PotionShop, OneOrSevenAtTheirButtonsPricesWithoutALimit)
{
    open();
    panel("tonic").buy(1);
    panel("tonic").buy(7);
    panel("tonic").buy(7);
    // 1 + 7 + 7 = 15 for 10 + 70 + 70 = 150.
    EXPECT_EQ(held("tonic"), 15u);
    EXPECT_FLOAT_EQ(hero->money(), 1000.0f - 150.0f);
    // A purchase of seven reports one payment and one item action, not seven of each.
    EXPECT_EQ(actions, (std::vector<std::string>{"money_spent alchim 10", "super_market_item_buyed alchim/tonic",
                                                 "money_spent alchim 70", "super_market_item_buyed alchim/tonic",
                                                 "money_spent alchim 70", "super_market_item_buyed alchim/tonic"}));
    EXPECT_EQ(panel("tonic").count_text(), u"root/building_screens/super_market/@count");
}

TEST_F(PotionShop, SevenWithMoneyForSixIsRefusedWhole)
{
    // Six tonics' worth. Nothing is bought and nothing is paid, where a partial sale would have
    // left six and no money.
    open(60.0f);
    panel("tonic").buy(7);
    EXPECT_EQ(host.line(), u"root/common/@not_enough_money");
    EXPECT_EQ(held("tonic"), 0u);
    EXPECT_FLOAT_EQ(hero->money(), 60.0f);
    hero->params.money = 70.0f;
    panel("tonic").buy(7);
    EXPECT_FLOAT_EQ(hero->money(), 0.0f) << "money equal to seven prices is enough";
}

TEST_F(PotionShop, MoneyIsCheckedBeforeTheFurniture)
{
    // The money is short of 20 and the furnitures are missing too, so the first line shows which
    // test comes first.
    open(5.0f);
    panel("elixir").buy(1);
    EXPECT_EQ(host.line(), u"root/common/@not_enough_money");
    hero->params.money = 100.0f;
    panel("elixir").buy(1);
    EXPECT_EQ(host.line(), u"root/common/@some_furnitures_needed");
    EXPECT_EQ(held("elixir"), 0u);
    // All three are needed before the same purchase goes through.
    for (const char* f : {"burner", "flask", "still"})
        furnitures->own("lab", f);
    panel("elixir").buy(1);
    EXPECT_EQ(held("elixir"), 1u);
    EXPECT_EQ(host.line(), u"");
}

TEST_F(PotionShop, APurchasePaysThePriceOfItsMomentWhileTheButtonKeepsItsOwn)
{
    open();
    EXPECT_EQ(panel("tonic").shown_price(7), 70);
    // The offer comes after the screen was built, so the button has already fixed its 70.
    offer("alchim", 0.5f);
    scene->set_day(3);
    panel("tonic").buy(7);
    // The payment is worked out anew when buying: 10 at half price is 5, and seven make 35.
    EXPECT_EQ(actions.front(), "money_spent alchim 35");
    EXPECT_FLOAT_EQ(hero->money(), 965.0f);
    EXPECT_EQ(panel("tonic").shown_price(7), 70) << "not refreshed";
}

TEST_F(PotionShop, AButtonShowsANegativePriceAndItRaisesTheMoney)
{
    open(100.0f, "3", "-2");
    EXPECT_EQ(panel("tonic").shown_price(7), 21);
    EXPECT_EQ(panel("elixir").shown_price(1), -2) << "what the purchase pays the hero";
    // 7 times -2. The sign is kept on the button, and no lower bound of 0 applies.
    EXPECT_EQ(panel("elixir").shown_price(7), -14);
    for (const char* f : {"burner", "flask", "still"})
        furnitures->own("lab", f);
    const float earned = hero->money_earned();
    panel("elixir").buy(7);
    // 100 - (-14) = 114, and the same 14 goes into the earned total.
    EXPECT_FLOAT_EQ(hero->money(), 114.0f) << "the price itself, not the shown one";
    EXPECT_FLOAT_EQ(hero->money_earned(), earned + 14.0f);
    EXPECT_EQ(held("elixir"), 7u);
}

TEST_F(PotionShop, TheTooltipWaitsASecondAfterAClickAndGoesWhenThePointerLeaves)
{
    open();
    hover("tonic");
    ASSERT_NE(panel("tonic").item_tooltip(), nullptr);
    EXPECT_EQ(attached.size(), 1u);
    // 2.5 becomes 3 and -0.5 becomes -1.
    EXPECT_EQ(panel("tonic").tooltip_lines().at(2), u"3 -1") << "halves away from zero";
    // Buying removes the tooltip at once and starts the pause.
    panel("tonic").buy(1);
    EXPECT_EQ(panel("tonic").item_tooltip(), nullptr);
    hover("tonic");
    EXPECT_EQ(panel("tonic").item_tooltip(), nullptr) << "paused";
    // 0.6 seconds is still within the pause; the second step brings it to 1.2, past the one
    // second.
    panel("tonic").on_update(0.6f);
    hover("tonic");
    EXPECT_EQ(panel("tonic").item_tooltip(), nullptr);
    panel("tonic").on_update(0.6f);
    hover("tonic");
    EXPECT_NE(panel("tonic").item_tooltip(), nullptr);
    // A point outside the panel takes the tooltip away without starting a new pause, as the zero
    // below shows.
    hover("tonic", {-50, -50});
    EXPECT_EQ(panel("tonic").item_tooltip(), nullptr);
    EXPECT_FLOAT_EQ(panel("tonic").tooltip_pause(), 0.0f);
}

TEST_F(PotionShop, AnEventTakenInFrontLeavesTheTooltipAlone)
{
    open();
    hover("tonic");
    ASSERT_NE(panel("tonic").item_tooltip(), nullptr);
    vanto::quobel::Control front;
    // Outside the panel, where an event nobody had taken would have removed the tooltip.
    input.set_position({-50, -50});
    vanto::quobel::PositionEvent event(input, {0, 0});
    // Any control will do as the taker; the panel must then neither handle the event nor change
    // its tooltip.
    event.set_handler(&front);
    EXPECT_FALSE(panel("tonic").handle(event));
    EXPECT_NE(panel("tonic").item_tooltip(), nullptr);
}

TEST_F(PotionShop, TheFurnitureLinesStandTwentyApartWithTheirSigns)
{
    open();
    // Only the middle one of "burner; flask; still" is owned, so a sign given to the wrong line
    // would show.
    furnitures->own("lab", "flask");
    hover("elixir");
    const auto& lines = panel("elixir").requirements();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].offset_y, 0);
    EXPECT_EQ(lines[1].offset_y, 20);
    EXPECT_EQ(lines[2].offset_y, 40);
    EXPECT_FALSE(lines[0].owned);
    EXPECT_TRUE(lines[1].owned) << "the flask";
    hover("tonic");
    // An item without a required furniture has no lines at all.
    EXPECT_TRUE(panel("tonic").requirements().empty());
}

TEST_F(PotionShop, DesignModeStoresTheCountButtonsSizesWithoutTheirBacksOffset)
{
    using Size = vanto::math::Dimensions2<int>;
    const char* const common = vanto::quobel::common_property_manager_id;
    picture("count_back", 80, 30);
    set_layout(kPotionShopLayout + "/buttons/count_1/back", "normal_image", "count_back");
    // The back is 80 by 30 and drawn from 4; 6. A size that counted the offset would be 84; 36.
    set_layout(kPotionShopLayout + "/buttons/count_1/back", "normal_position", "4; 6");
    for (const char* node : {"/buttons/count_1", "/buttons/count_7"})
        set_layout(kPotionShopLayout + node, "dimensions", "7; 7");
    open();
    // Outside design mode the stored setting stays as it was, though the button itself already has
    // its back's size.
    EXPECT_EQ(value(common, kPotionShopLayout + "/buttons/count_1", "dimensions"), "7; 7");
    EXPECT_EQ(panel("tonic").count_button(1).dimensions(), (Size{80, 30}));
    const DesignModeScope mode(true);
    // A second screen is needed because the sizes are stored while it is being built, and the
    // first was built in normal mode.
    screen = std::make_shared<SuperMarketButtonsControl>(scene.get(), "alchim");
    EXPECT_EQ(value(common, kPotionShopLayout + "/buttons/count_1", "dimensions"), "80; 30");
    // No back picture was set for this button, so its size is 0; 0, which replaces the 7; 7 from
    // above.
    EXPECT_EQ(value(common, kPotionShopLayout + "/buttons/count_7", "dimensions"), "0; 0");
    EXPECT_EQ(panel("elixir").count_button(1).dimensions(), (Size{80, 30}));
}

} // namespace
