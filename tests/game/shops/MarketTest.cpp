// The market's shelf, cart, buy button and hover tooltip: the shelf sorted
// by price with ties in catalogue order, without disabled, owned or carted
// goods, laid out in "cols" columns; the cart's column closing up when an
// entry leaves; the buy button's looks; and the tooltip following the
// pointer over rebuilds.

#include "game/shops/GoodsButtonsControl.h"

#include "game/shops/ShopFixture.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "quobel/gui/Tooltip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace shop_test;
using vanto::math::Point2;

// Layout node of the market screen. The tests write sizes, offsets and pictures below it, and the
// buy button's picture names are compared with paths built from it.
const std::string kMarketLayout = "root/gui/game_screens/goods";

// Drives a GoodsButtonsControl without a real screen: stock writes the goods, open writes the
// layout and builds the control, update stands for one frame. A click changes the cart at once,
// but the shelf is read after the next update, which rebuilds it. A test that changes the goods or
// the money directly raises the rebuild flag itself before that update.
struct Market : ShopFixture {
    std::shared_ptr<GoodsButtonsControl> market;

    // The screen's pictures go while the application lives.
    void TearDown() override
    {
        market.reset();
        ShopFixture::TearDown();
    }

    // The goods of the group "market" in catalogue order, with their prices.
    void stock(const std::vector<std::pair<std::string, float>>& items)
    {
        std::string list;
        for (const auto& [name, price] : items) {
            // Joins the names as "a; b; c", the list form the catalogue reads. The order given
            // here is the catalogue order that decides ties in price.
            list += (list.empty() ? "" : "; ") + name;
            // std::to_string writes a float with six decimals, so 25 becomes "25.000000"; a NaN is
            // written as "nan" and reaches the catalogue in that form.
            level("goods/market/" + name, "price", std::to_string(price));
        }
        level("goods", "groups", "market");
        level("goods/market", "goods", list);
    }
    // Shelf and cart buttons of 100 x 40, the screen at (0, 0) of 1024 x 768.
    void open()
    {
        picture("shelf_back", 100, 40);
        picture("cart_back", 100, 30);
        set_layout(kMarketLayout, "position", "0; 0");
        set_layout(kMarketLayout, "dimensions", "1024; 768");
        set_layout(kMarketLayout + "/panel", "position", "0; 0");
        set_layout(kMarketLayout + "/panel", "dimensions", "600; 600");
        set_layout(kMarketLayout + "/button/back", "normal_image", "shelf_back");
        set_layout(kMarketLayout + "/shop_cart/button/back", "normal_image", "cart_back");
        start();
        // Made after start, so the goods and layout written earlier are in place; the first update
        // then gives the test a built shelf.
        market = std::make_shared<GoodsButtonsControl>(scene.get(), "market");
        host.install(*market);
        market->on_update(0.01f);
    }
    void update() { market->on_update(0.01f); }
    // Buttons of 100 x 40 with gaps of 10 x 5 from (20, 30): where the
    // third of three stands.
    Point2<int> third_at(const char* cols)
    {
        // One column is 100 + 10 = 110 wide and one row 40 + 5 = 45 high, so the third button
        // shows directly how many columns were used.
        set_layout(kMarketLayout, "cols", cols);
        set_layout(kMarketLayout, "button_offset", "10; 5");
        set_layout(kMarketLayout + "/panel", "first_position", "20; 30");
        stock({{"a", 1.0f}, {"b", 2.0f}, {"c", 3.0f}});
        open();
        EXPECT_EQ(shelf_position("a"), (Point2<int>{20, 30}));
        return shelf_position("c");
    }
    std::vector<std::string> shelf() const
    {
        std::vector<std::string> out;
        for (const auto& entry : market->shelf())
            out.push_back(entry->name);
        return out;
    }
    Point2<int> shelf_position(const std::string& name) const
    {
        // Meant for short shelves: the button is dereferenced unchecked, and on a long shelf an
        // entry far from the view has none yet. A name that is not on the shelf gives (-1, -1).
        for (const auto& entry : market->shelf())
            if (entry->name == name)
                return entry->button->position();
        return {-1, -1};
    }
    // The centre of the shelf button on the screen.
    Point2<int> centre(const std::string& name) const
    {
        for (const auto& entry : market->shelf())
            if (entry->name == name) {
                // Takes the absolute position, since the pointer is given in screen coordinates,
                // and adds half of the 100 x 40 plate.
                const Point2<int> at = entry->button->absolute_position();
                return {at.x + 50, at.y + 20};
            }
        return {-1, -1};
    }
    // The resource name of the buy button's back.
    std::string buy_back() const
    {
        // The back is the first spot of the button. The two bracketed strings cannot equal a
        // layout path, so a button without a picture fails the comparison with a readable message.
        const auto& spots = market->buy_button().spots();
        if (spots.empty())
            return "<none>";
        auto* image = dynamic_cast<vanto::quobel_game::gui::ImageButtonSpot*>(spots.front().spot.get());
        return image ? image->holder().name() : "<not an image>";
    }
};

TEST_F(Market, ShelfIsSortedByPriceWithTiesInCatalogueOrder)
{
    stock({{"vase", 40.0f}, {"ring", 25.0f}, {"coin", 25.0f}, {"hat", 15.0f}, {"bowl", 25.0f}});
    open();
    // Three goods cost 25 and stay as "ring", "coin", "bowl", the order they were stocked in, so
    // the sort has to be stable.
    EXPECT_EQ(shelf(), (std::vector<std::string>{"hat", "ring", "coin", "bowl", "vase"}));
}

TEST_F(Market, DisabledOwnedAndCartedGoodsAreNotOffered)
{
    stock({{"vase", 40.0f}, {"ring", 25.0f}, {"coin", 20.0f}, {"hat", 15.0f}});
    level("goods/market/vase", "enabled", "false");
    open();
    goods->add_item("market", "ring");
    // The item was added behind the market's back, so the test asks for the rebuild itself.
    market->set_rebuild_flag();
    update();
    EXPECT_EQ(shelf(), (std::vector<std::string>{"hat", "coin"}));

    // No flag is raised by hand here: after a click, the next update is enough to take the goods
    // off the shelf.
    market->on_goods_click("hat");
    update();
    EXPECT_EQ(shelf(), (std::vector<std::string>{"coin"}));

    goods->set_enabled("market", "vase", true);
    market->set_rebuild_flag();
    update();
    // "hat" is still in the cart and "ring" still owned, so only "vase" comes back, after "coin"
    // because 40 is more than 20.
    EXPECT_EQ(shelf(), (std::vector<std::string>{"coin", "vase"})) << "enabled by a script, it is offered";
}

TEST_F(Market, TwoColumnsPutTheThirdButtonOnTheSecondRow)
{
    // The third button starts the second row: x is back at 20 and y is 30 + 45 = 75.
    EXPECT_EQ(third_at("2"), (Point2<int>{20, 75}));
}

TEST_F(Market, ZeroColumnsCountAsOne)
{
    // With a single column, the third button stands two rows down, at 30 + 2 * 45 = 120.
    EXPECT_EQ(third_at("0"), (Point2<int>{20, 120}));
}

TEST_F(Market, ThreeColumnsKeepTheThirdButtonOnTheFirstRow)
{
    // Two columns to the right on the same row: 20 + 2 * 110 = 240.
    EXPECT_EQ(third_at("3"), (Point2<int>{240, 30}));
}

TEST_F(Market, ANegativeColumnCountKeepsEveryButtonOnTheFirstRow)
{
    // The same place as with three columns: a negative count is not treated like 0, which would
    // stack the buttons.
    EXPECT_EQ(third_at("-1"), (Point2<int>{240, 30}));
}

TEST_F(Market, BuyButtonHidesAtZeroAndShowsItsDenyLookBelowTheTotal)
{
    stock({{"hat", 15.0f}, {"vase", 40.0f}});
    open();
    // 20 covers the hat at 15 but not the hat and the vase at 55, so the second click tips the
    // button into its deny look while it stays visible.
    hero->params.money = 20.0f;
    EXPECT_FALSE(market->buy_button().visible()) << "empty cart";

    market->on_goods_click("hat");
    update();
    EXPECT_TRUE(market->buy_button().visible());
    EXPECT_FALSE(market->buy_denied());
    EXPECT_EQ(buy_back(), kMarketLayout + "/buy/back");

    market->on_goods_click("vase");
    update();
    EXPECT_TRUE(market->buy_denied());
    EXPECT_EQ(buy_back(), kMarketLayout + "/buy/back_deny");

    hero->params.money = 55.0f;
    // Setting the money directly does not pass through the market, so the rebuild is requested to
    // have the button judged again.
    market->set_rebuild_flag();
    update();
    EXPECT_FALSE(market->buy_denied()) << "money equal to the total";
}

TEST_F(Market, RemovingTheMiddleCartEntryClosesTheColumn)
{
    stock({{"hat", 15.0f}, {"ring", 25.0f}, {"vase", 40.0f}});
    set_layout(kMarketLayout + "/shop_cart", "first_pos", "5; 7");
    open();
    for (const char* item : {"hat", "ring", "vase"})
        market->on_goods_click(item);
    GoodsButtonsControl::ShopCart& cart = market->cart();
    ASSERT_EQ(cart.entries().size(), 3u);
    EXPECT_EQ(cart.entries()[0]->button->position(), (Point2<int>{5, 7}));
    // The entries stand one cart picture of height 30 apart: 7, 37 and 67.
    EXPECT_EQ(cart.entries()[1]->button->position(), (Point2<int>{5, 37}));
    EXPECT_EQ(cart.total(), 80u);
    update();

    // The cart closes up within the click itself: the total drops from 80 to 55 and "vase" moves
    // from 67 to 37 before an update runs.
    cart.on_button_click("ring");
    EXPECT_FALSE(cart.contains("ring"));
    EXPECT_EQ(cart.total(), 55u);
    ASSERT_EQ(cart.entries().size(), 2u);
    EXPECT_EQ(cart.entries()[1]->goods_name, "vase");
    EXPECT_EQ(cart.entries()[1]->button->position(), (Point2<int>{5, 37})) << "the third moved up";
    EXPECT_TRUE(market->rebuild_flag());
    cart.on_update(0.01f);
    update();
    EXPECT_EQ(shelf(), (std::vector<std::string>{"ring"})) << "back on the shelf";

    // Emptying the cart one entry at a time has to bring the total back to exactly 0, as that is
    // what hides the buy button.
    cart.on_button_click("hat");
    cart.on_button_click("vase");
    update();
    EXPECT_EQ(cart.total(), 0u);
    EXPECT_FALSE(market->buy_button().visible());
}

TEST_F(Market, ASecondClickBeforeTheRebuildDoesNotCartTwice)
{
    stock({{"hat", 15.0f}});
    open();
    market->on_goods_click("hat");
    // With no update between the clicks the plate is still on the shelf, so the cart itself has to
    // turn the duplicate away, or the total would be 30.
    market->on_goods_click("hat");
    EXPECT_EQ(market->cart().entries().size(), 1u);
    EXPECT_EQ(market->cart().total(), 15u);
}

TEST_F(Market, TooltipFollowsThePointerAndSurvivesARebuild)
{
    stock({{"hat", 15.0f}, {"ring", 25.0f}});
    open();
    ASSERT_TRUE(market->update_tooltip(centre("hat")));
    ASSERT_NE(market->goods_tooltip(), nullptr);
    // Asserted, not just expected, because the lines below index the list.
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].control, market->goods_tooltip().get());
    EXPECT_EQ(attached[0].layer, 2);
    EXPECT_EQ(attached[0].level, 0);
    EXPECT_EQ(market->goods_tooltip()->position(), (Point2<int>{600, 500}));

    // Kept only to compare identity: an equal pointer means the tooltip was not made anew.
    const auto* first = market->goods_tooltip().get();
    EXPECT_TRUE(market->update_tooltip(centre("hat")));
    EXPECT_EQ(market->goods_tooltip().get(), first) << "the same button keeps its tooltip";

    market->set_rebuild_flag();
    update();
    ASSERT_NE(market->hovered_button(), nullptr);
    EXPECT_EQ(market->hovered_button()->name, "hat");
    EXPECT_EQ(market->goods_tooltip().get(), first) << "kept over a rebuild";

    EXPECT_TRUE(market->update_tooltip(centre("ring")));
    EXPECT_NE(market->goods_tooltip().get(), first);
    // One attachment for "hat" and one for "ring": neither the repeated hover nor the rebuild
    // attached another.
    EXPECT_EQ(attached.size(), 2u);

    // A point outside the 1024 x 768 screen is over no button, so the tooltip and the hovered
    // button are both dropped.
    EXPECT_FALSE(market->update_tooltip({2000, 2000}));
    EXPECT_EQ(market->goods_tooltip(), nullptr);
    EXPECT_EQ(market->hovered_button(), nullptr);
}

TEST_F(Market, ClosingTheBuildingEmptiesTheCart)
{
    stock({{"hat", 15.0f}});
    open();
    market->on_goods_click("hat");
    update();
    market->on_close();
    // The cart is empty at once; the hat's return to the shelf is read after the next update, like
    // other shelf changes.
    EXPECT_TRUE(market->cart().entries().empty());
    update();
    EXPECT_EQ(shelf(), (std::vector<std::string>{"hat"}));
}

TEST_F(Market, PricesFromTheDataNeverWrapTheTotal)
{
    // NaN and negative prices cost nothing; a huge one the most an int holds.
    stock({{"nan", std::nanf("")}, {"minus", -5.0f}, {"huge", 3e10f}, {"huge2", 3e10f}});
    open();
    for (const char* item : {"nan", "minus", "huge", "huge2"})
        market->on_goods_click(item);
    // Each 3e10 is held to 2147483647 and the other two add 0, so the total is 4294967294. That is
    // more than an int holds, hence the sum in unsigned long long.
    EXPECT_EQ(market->cart().total(), 2ull * 2147483647ull);
    market->cart().on_button_click("huge");
    EXPECT_EQ(market->cart().total(), 2147483647ull);
    hero->params.money = 100.0f;
    // One capped price is left in the cart, far above the 100 the hero has, so the purchase is
    // refused with the usual line.
    market->buy();
    EXPECT_EQ(host.line(), u"root/common/@not_enough_money");
}

TEST_F(Market, DesignModeFitsTheShelfsScrollBarAndTheCartToTheirPictures)
{
    using Size = vanto::math::Dimensions2<int>;
    // The stored shelf scroll bar is 50 x 4 (its arrows need more height and
    // less width), the stored cart 300 x 300 and its back 240 x 180.
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design ? "design" : "plain");
        // The sizes are written again in both rounds, so the second does not depend on what the
        // first left in the layout.
        set_layout(kMarketLayout + "/scroll", "position", "700; 0");
        set_layout(kMarketLayout + "/scroll", "dimensions", "50; 4");
        set_layout(kMarketLayout + "/shop_cart", "position", "650; 100");
        set_layout(kMarketLayout + "/shop_cart", "dimensions", "300; 300");
        picture("gui/windows/goods/shop_cart_back", 240, 180);
        stock({{"a", 1.0f}});
        {
            // The mode covers only the building and first update of the control; the sizes are
            // read after it has ended and have to persist.
            DesignModeScope mode(design);
            open();
        }
        const Size least = market->scroll_bar().min_dimensions();
        // Checks the test's own premise: the least size differs from 50 x 4 in both directions, so
        // fitting has to shrink the width and raise the height, and a one-way clamp would fail.
        ASSERT_LT(least.width, 50);
        ASSERT_GT(least.height, 4);
        EXPECT_EQ(market->scroll_bar().dimensions(), (design ? least : Size{50, 4}));
        EXPECT_EQ(market->cart().dimensions(), (design ? Size{240, 180} : Size{300, 300}));
        EXPECT_EQ(market->dimensions(), (Size{1024, 768})) << "the screen keeps its stored size";
        // The control goes before the restart, for the same reason as in TearDown, and the next
        // round opens a new one.
        market.reset();
        restart();
    }
}

} // namespace

// A long shelf makes only the plates near its view: the others are made as
// a scroll brings them near, at their place on the grid, and carts their
// goods when clicked.
TEST_F(Market, ALongShelfMakesItsFarPlatesWhenAScrollBringsThemNear)
{
    std::vector<std::pair<std::string, float>> items;
    for (int i = 0; i < 150; ++i)
        items.push_back({"g" + std::to_string(1000 + i), 1.0f + static_cast<float>(i)});
    stock(items);
    open();
    ASSERT_EQ(market->shelf().size(), 150u);
    // A copy of the shelf's handle to the same entry, so a button made later by the scroll is seen
    // through it.
    const auto last = market->shelf().back();
    EXPECT_EQ(last->name, "g1149");
    EXPECT_EQ(last->button, nullptr) << "49 rows of 40 below a panel 600 high";
    EXPECT_NE(market->shelf().front()->button, nullptr);

    // The plate is made within this call, with no update in between. At 1960 - 1500 = 460 the last
    // row lies inside the panel, which is 600 high.
    market->set_scroll_position({0, -1500});
    ASSERT_NE(last->button, nullptr);
    // Index 149 in three columns is row 49, column 2. Without offsets that gives 2 * 100 = 200 and
    // 49 * 40 = 1960; scrolling does not change this position.
    EXPECT_EQ(last->button->position(), (Point2<int>{200, 1960}));
    EXPECT_TRUE(last->button->visible());
    EXPECT_FALSE(market->shelf().front()->button->visible()) << "scrolled far above the panel";

    // Runs the callback the button carries, which shows that a plate made late is wired like those
    // made at the start.
    last->button->click_callback()();
    update();
    EXPECT_TRUE(market->cart().contains("g1149"));
    EXPECT_EQ(market->shelf().size(), 149u);
}
