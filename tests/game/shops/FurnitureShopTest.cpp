// The furniture shop: its panels, the four states with back from each, the
// record player rule, one-item sub-groups, the kitchen's alchemy things, a
// pick previewed and undone, buying over an earlier item, the colour step
// over part colour lists of any length, and the hover tooltip.

#include "game/shops/FurnitureButtonsControl.h"

#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/interface/ColourCustomizer.h"
#include "game/base/ControlMovers.h"
#include "game/shops/ShopFixture.h"
#include "game/subject/FakeSubjectData.h"
#include "game/subject/SubjectImage.h"

#include "quobel/gui/Events.h"
#include "quobel/gui/Tooltip.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shop_test;
using Shop = vanto::quobel_game::vor_lane::FurnitureButtonsControl;

// Tests describe the stock with item() and then call open(), which writes the collected list,
// starts the scene and builds the shop. The building name is shared by item(), open() and owns(),
// so it has to be set before the first item() call.
struct FurnitureShop : ShopFixture {
    subject_test::ProviderScope provider;
    std::shared_ptr<FurnituresSceneObject> furnitures = std::make_shared<FurnituresSceneObject>();
    std::shared_ptr<HomeUpgradeSceneObject> home = std::make_shared<HomeUpgradeSceneObject>();
    std::shared_ptr<Shop> shop;
    std::string building = "lavka_chudes";
    std::string list;

    void TearDown() override
    {
        shop.reset();
        ShopFixture::TearDown();
    }
    void item(const std::string& name, const std::string& sub_group, float price, float morale = 1.0f,
              float magic = 0.0f)
    {
        // The names are joined as "a; b" in call order, and that order becomes the catalogue's. A
        // test that stocks a second shop must clear the list first, or the old names stay in it.
        list += (list.empty() ? "" : "; ") + name;
        const std::string node = "furnitures/" + building + "/" + name;
        level(node, "sub_group", sub_group);
        level(node, "price", std::to_string(price));
        level(node, "morale", std::to_string(morale));
        level(node, "magic", std::to_string(magic));
    }
    // Parts divan (3 sets of 2 colours), stol (2 sets of 1), media and
    // patefon (1 set of 1), alchim (2 sets of 1) and bare (1 set without
    // colours), the same in the room and the kitchen.
    void open(float bonus = 2.0f)
    {
        auto& data = *provider.provider->data;
        // Each number is the colour count of one set, so {2, 2, 2} is three sets of two colours.
        // An item's number picks the set counting from one: divan_2 shows set 1.
        data.add_part("divan", {2, 2, 2});
        data.add_part("stol", {1, 1});
        data.add_part("media", {1});
        data.add_part("patefon", {1});
        data.add_part("alchim", {1, 1});
        data.add_part("bare", {0});
        ASSERT_TRUE(home->home_image.create("home", "home", "home", nullptr));
        ASSERT_TRUE(home->kitchen_image.create("kitchen", "home", "home", nullptr));
        level("furnitures", "groups", building);
        // The bonus is the morale a purchase adds: with the default of 2, a hero at 50 ends at 52.
        level("furnitures", "morale_bonus", std::to_string(bonus));
        level("furnitures/" + building, "furnitures", list);
        // The high start speed lets the slides finish within the 100 steps of 0.05 that settle()
        // runs, so tests can check end positions.
        set_layout("root/common/arrive_controllers/common", "start_speed", "5000");
        set_layout("root/common/arrive_controllers/exit_button", "start_speed", "5000");
        text("root/common/@not_enough_money", u"Not enough money");
        text("root/common/@already_exist", u"Already yours");
        text("root/common/@buy_media_player_first", u"Buy a radio first");
        scene->add_object(furnitures);
        scene->add_object(home);
        start();
        hero->params.base_max_morale = 100.0f;
        hero->params.morale = 50.0f;
        shop = std::make_shared<Shop>(scene.get(), building);
        host.install(*shop);
    }
    // Every slide to its end.
    void settle()
    {
        for (int i = 0; i < 100; ++i)
            shop->on_update(0.05f);
    }
    // Picks the item of its sub-group, opens the colour step and moves the
    // hue, which the next update puts on the picture.
    void colour(const std::string& sub_group, const std::string& name, float hue)
    {
        // Callers stock at least two items in the sub-group. With one item, on_sub_group() would
        // open the colour step by itself, and the pick would no longer be the step under test.
        shop->on_sub_group(sub_group);
        shop->on_furniture_button(name);
        shop->on_colorize();
        shop->customizer().select_color();
        shop->customizer().hue_slider().set_value(hue);
        shop->on_update(0.01f);
    }
    SubjectImage& room() { return home->home_image; }
    SubjectImage& kitchen() { return home->kitchen_image; }
    // Looks in the current building's stock, so the answer follows a change of the building name.
    bool owns(const std::string& name) const { return furnitures->has_item(building, name); }
    bool shown(const std::string& mover) const { return shop->movers().is_shown(mover); }
    PartColors colors(SubjectImage& picture, const std::string& part)
    {
        PartColors out;
        picture.get_part_colors(part, out);
        return out;
    }
};

TEST_F(FurnitureShop, PanelsListSubGroupsInByteOrderAndItemsInCatalogueOrder)
{
    item("stol_2", "stol", 10);
    item("divan_2", "divan", 10);
    // The capital letter shows the byte order: "Z" sorts before "d", so Zed comes ahead of divan
    // although it was stocked later.
    item("Zed_1", "Zed", 10);
    item("divan1", "divan", 10);
    item("stol_1", "stol", 99.6f);
    const std::string path = game_screen_layout_path("furnitures");
    set_layout(path + "/furnitures/button/back", "normal_image", "plate");
    picture("plate", 40, 30);
    set_layout(path + "/furnitures", "cols", "0");
    set_layout(path + "/furnitures", "button_offset", "5; 7");
    open();
    std::vector<std::string> sub_groups;
    for (const auto& [name, button] : shop->sub_groups_panel().entries)
        sub_groups.push_back(name);
    EXPECT_EQ(sub_groups, (std::vector<std::string>{"Zed", "divan", "stol"}));
    const auto& stol = shop->furnitures_panels().at("stol").entries;
    ASSERT_EQ(stol.size(), 2u);
    EXPECT_EQ(stol[0].first, "stol_2");
    EXPECT_EQ(stol[1].first, "stol_1");
    // In a single column the second button stands one height and one gap down: 30 + 7 = 37.
    EXPECT_EQ(stol[1].second->position(), (vanto::math::Point2<int>{0, 37})) << "cols 0 is one column";
    // The price is rounded to a whole number, so 99.6 is asked as 100.
    EXPECT_FLOAT_EQ(shop->price_of(*furnitures->find_item(building, "stol_1")), 100.0f);
    EXPECT_TRUE(shown(Shop::sub_groups_mover));
    EXPECT_FALSE(shown(Shop::sub_group_mover("stol")));
    EXPECT_FALSE(shop->show_interior());
}

TEST_F(FurnitureShop, EachStateGoesBackOneStepAndTheListPutsThePictureBack)
{
    item("divan_1", "divan", 10);
    item("divan_2", "divan", 10);
    open();
    // The room starts with set 0 on show, and its choices are kept so that the end of the test can
    // tell a real return to them from merely dropping the preview.
    room().set_part_set("divan", 0);
    const PartChoices before = room().choices();

    shop->on_sub_group("divan");
    settle();
    EXPECT_EQ(shop->current_sub_group(), "divan");
    EXPECT_TRUE(shown(Shop::sub_group_mover("divan")));
    EXPECT_TRUE(shown(Shop::back_mover));
    EXPECT_FALSE(shown(Shop::sub_groups_mover));
    // Entering a sub-group sends the exit button away and the back button in. The reverse entry,
    // true, is added once the list of sub-groups returns.
    EXPECT_EQ(host.exits, (std::vector<bool>{false}));

    shop->on_furniture_button("divan_2");
    settle();
    EXPECT_EQ(room().get_part_set("divan"), 1);
    EXPECT_TRUE(shown(Shop::colorize_mover));
    // For a sofa the pick offers the colour step, and the buy button waits until that step is
    // open.
    EXPECT_FALSE(shown(Shop::buy_mover));

    shop->on_colorize();
    settle();
    EXPECT_TRUE(shop->colorizing());
    EXPECT_TRUE(shown(Shop::customizer_mover));
    EXPECT_TRUE(shown(Shop::buy_mover));
    EXPECT_FALSE(shown(Shop::colorize_mover));
    EXPECT_FALSE(shown(Shop::sub_group_mover("divan")));

    shop->on_back();
    settle();
    EXPECT_FALSE(shop->colorizing());
    EXPECT_EQ(shop->selected_furniture(), "divan_2") << "back at the pick";
    EXPECT_TRUE(shown(Shop::colorize_mover));
    EXPECT_FALSE(shown(Shop::buy_mover));
    EXPECT_TRUE(shown(Shop::sub_group_mover("divan")));
    // The customizer rests one full width left of the screen's edge, just out of sight. The side
    // depends on how the step was reached: from a pick it is the left, from a one-item sub-group
    // the right.
    EXPECT_EQ(shop->customizer().position().x, -shop->customizer().dimensions().width) << "out to the left";

    shop->on_back();
    settle();
    EXPECT_EQ(shop->current_sub_group(), "");
    EXPECT_EQ(shop->selected_furniture(), "");
    EXPECT_EQ(room().choices(), before);
    EXPECT_TRUE(shown(Shop::sub_groups_mover));
    EXPECT_FALSE(shown(Shop::back_mover));
    EXPECT_EQ(host.exits, (std::vector<bool>{false, true}));
}

TEST_F(FurnitureShop, TheGramophoneNeedsARadioOnlyInTheWonderShop)
{
    const struct {
        const char* building;
        const char* sub_group;
        bool radio;
        bool opens;
    } cases[] = {
        {"lavka_chudes", "patefon", false, false},
        {"lavka_chudes", "patefon", true, true},
        {"lavka_chudes", "media", false, true},
        {"mebel", "patefon", false, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.building) + " " + row.sub_group + (row.radio ? " radio" : ""));
        // Each row needs a new scene, part data, catalogue and home. Old objects would carry over
        // the parts open() adds again, and the media set placed by an earlier row would count as a
        // radio.
        restart();
        list.clear();
        building = row.building;
        provider.provider->data = std::make_shared<subject_test::FakeSubjectData>();
        furnitures = std::make_shared<FurnituresSceneObject>();
        home = std::make_shared<HomeUpgradeSceneObject>();
        item("patefon_1", "patefon", 10);
        // Two items per sub-group keep on_sub_group() from going straight to the colour step, so
        // the check below sees the opened sub-group alone.
        item("patefon_2", "patefon", 10);
        item("media_1", "media", 10);
        item("media_2", "media", 10);
        open();
        // The radio counts as present when the room shows a media set. Owning a media item is not
        // needed here: nothing is put among the owned ones.
        if (row.radio)
            room().set_part_set("media", 0);
        shop->on_sub_group(row.sub_group);
        EXPECT_EQ(shop->current_sub_group(), row.opens ? row.sub_group : "");
        EXPECT_EQ(host.line(), row.opens ? u"" : u"Buy a radio first");
        if (!row.opens) {
            EXPECT_TRUE(shop->show_interior()) << "the home is drawn behind the refusal";
        }
        // The shop holds this row's scene by a bare pointer, so it is dropped before the next row
        // restarts.
        shop.reset();
    }
}

TEST_F(FurnitureShop, AOneItemSubGroupOpensTheColourStepFromTheRightAndBackLeavesInOneClick)
{
    item("media_1", "media", 10);
    item("divan_1", "divan", 10);
    open();
    // Kept before the sub-group opens, as opening it already puts the single item's picture into
    // the room.
    const PartChoices before = room().choices();
    shop->on_sub_group("media");
    EXPECT_EQ(shop->selected_furniture(), "media_1");
    EXPECT_TRUE(shop->colorizing());
    EXPECT_EQ(room().get_part_set("media"), 0);
    // The position is read before any update, so it is the start of the slide, at the right edge
    // of a screen 1024 wide.
    EXPECT_EQ(shop->customizer().position().x, 1024) << "it starts at the right edge";
    settle();
    EXPECT_TRUE(shown(Shop::customizer_mover));
    EXPECT_TRUE(shown(Shop::buy_mover));
    shop->on_back();
    // There was no choice to go back to, so one step back closes the colour step and the sub-group
    // together and undoes the preview.
    EXPECT_EQ(shop->current_sub_group(), "");
    EXPECT_FALSE(shop->colorizing());
    EXPECT_EQ(room().choices(), before);
    settle();
    EXPECT_EQ(shop->customizer().position().x, 1024) << "and leaves by it";
    EXPECT_TRUE(shown(Shop::sub_groups_mover));
}

TEST_F(FurnitureShop, AlchemyPreviewsTheKitchenBringsItsBuyButtonAtThePickAndRefusesWhatIsOwned)
{
    item("alchim_1", "alchim", 10);
    item("alchim_2", "alchim", 10);
    item("crystal_ball", "alchim", 10);
    open();
    hero->set_money(100.0f);
    const PartChoices room_before = room().choices();
    shop->on_sub_group("alchim");
    shop->on_furniture_button("alchim_2");
    settle();
    EXPECT_EQ(kitchen().get_part_set("alchim"), 1);
    EXPECT_EQ(room().choices(), room_before) << "the room is left alone";
    // Alchemy things have no colour step, so the buy button comes with the pick and the colorize
    // button stays away.
    EXPECT_TRUE(shown(Shop::buy_mover));
    EXPECT_FALSE(shown(Shop::colorize_mover));
    EXPECT_FALSE(shop->colorizing());

    // Ownership is written straight into the set, without a purchase, so the refusal that follows
    // comes from that entry. Sofas differ: the installed one may be bought again.
    furnitures->owned()[building].insert("alchim_2");
    shop->buy();
    EXPECT_EQ(host.line(), u"Already yours");
    EXPECT_EQ(kitchen().get_part_set("alchim"), 1) << "the preview stays";
    EXPECT_TRUE(actions.empty());

    // A thing of no picture is sold as it is.
    shop->on_furniture_button("crystal_ball");
    // The value -1 means the part shows no set, which is how the kitchen began. The crystal ball
    // has no number in its name and so no picture, yet picking it still undoes the earlier
    // preview.
    EXPECT_EQ(kitchen().get_part_set("alchim"), -1) << "the earlier pick put back";
    shop->buy();
    EXPECT_TRUE(owns("crystal_ball"));
    EXPECT_EQ(actions, (std::vector<std::string>{"money_spent lavka_chudes 10", "furniture_buyed lavka_chudes/crystal_ball"}));
    EXPECT_EQ(shop->current_sub_group(), "");
}

TEST_F(FurnitureShop, ASofaBoughtOverAnotherTakesItOutOfTheOwnedOnesWithOrWithoutTheUnderscore)
{
    // An owned item leaves when it belongs to the bought item's part and its number matches the
    // set the home showed before the preview. divan_1 and divan1 both stand for set 0. In the
    // fourth row the home showed set 0 while divan_3 stands for set 2, so divan_3 stays.
    const struct {
        const char* owned;
        int shown_set;
        const char* bought;
        bool owned_stays;
    } cases[] = {
        {"divan_1", 0, "divan_2", false},
        {"divan1", 0, "divan_2", false},
        {"divan_1", 0, "divan3", false},
        {"divan_3", 0, "divan_2", true}, // the home showed set 0, not 2
        {"stol_1", 0, "divan_2", true},  // another part
    };
    item("divan_1", "divan", 1);
    item("divan1", "divan", 1);
    item("divan_2", "divan", 1);
    item("divan_3", "divan", 1);
    item("divan3", "divan", 1);
    item("stol_1", "stol", 1);
    open();
    hero->set_money(100.0f);
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.owned) + " -> " + row.bought);
        furnitures->owned()[building] = {row.owned};
        // The set is placed before the sub-group opens, because what the room shows before the
        // pick decides which owned sofa is replaced.
        room().set_part_set("divan", static_cast<std::uint32_t>(row.shown_set));
        shop->on_sub_group("divan");
        shop->on_furniture_button(row.bought);
        shop->on_colorize();
        shop->buy();
        EXPECT_TRUE(owns(row.bought));
        EXPECT_EQ(owns(row.owned), row.owned_stays);
        // The purchase has to end the preview and forget the saved parts. Otherwise the next row,
        // which runs in the same shop, could put this row's old sofa back.
        EXPECT_FALSE(room().preview());
        EXPECT_TRUE(room().saved_parts().empty());
    }
}

TEST_F(FurnitureShop, TheInstalledSofaIsSoldAgainInItsNewColoursAndStaysOwned)
{
    item("divan_1", "divan", 10);
    item("divan_2", "divan", 10);
    open();
    hero->set_money(100.0f);
    // Owned and installed agree here: divan_2 stands for set 1, the set placed in the room on the
    // next line. The bought sofa therefore replaces itself.
    furnitures->owned()[building] = {"divan_2"};
    room().set_part_set("divan", 1);
    colour("divan", "divan_2", 0.5f);
    const PartColors chosen = colors(room(), "divan");
    shop->buy();
    EXPECT_EQ(host.line(), u"");
    EXPECT_FLOAT_EQ(hero->money(), 90.0f) << "charged again";
    EXPECT_FLOAT_EQ(hero->params.morale, 52.0f) << "and the bonus again";
    EXPECT_EQ(actions, (std::vector<std::string>{"money_spent lavka_chudes 10", "furniture_buyed lavka_chudes/divan_2"}));
    // The replaced sofa and the new one share a name, so the order of the change matters: taking
    // the old one out after putting the new one in would leave the set empty.
    EXPECT_EQ(furnitures->owned()[building], (std::set<std::string>{"divan_2"})) << "the owned ones end as they were";
    EXPECT_EQ(room().get_part_set("divan"), 1);
    EXPECT_EQ(colors(room(), "divan"), chosen);
    EXPECT_FALSE(room().preview());
}

TEST_F(FurnitureShop, PicksPutTheEarlierPickBackAndTheSameSofaAgainTakesItsSetsColours)
{
    item("divan_2", "divan", 10);
    item("stol_2", "stol", 10);
    open();
    room().set_part_set("divan", 0);
    room().set_part_set("stol", 0);
    const PartChoices before = room().choices();
    shop->on_sub_group("divan");
    shop->on_furniture_button("divan_2");
    // The stol is picked while the divan sub-group is open, which shows that a pick puts back the
    // earlier one even when it changed another part.
    shop->on_furniture_button("stol_2");
    EXPECT_EQ(room().get_part_set("divan"), 0) << "the sofa is back";
    EXPECT_EQ(room().get_part_set("stol"), 1);

    shop->on_furniture_button("divan_2");
    PartColors odd = colors(room(), "divan");
    // The odd hue makes the next pick of the same sofa visible: it must return to the first preset
    // of set 1 and not keep the edited colours.
    odd[0].hue = 0.9f;
    room().set_part_colors("divan", odd);
    shop->on_furniture_button("divan_2");
    EXPECT_EQ(colors(room(), "divan"), room().get_default_colors("divan", 1, 0));

    // A name without a number shows nothing, and no earlier pick outlives
    // it.
    shop->on_furniture_button("lampa");
    EXPECT_EQ(room().get_part_set("divan"), 0);
    EXPECT_EQ(room().get_part_set("stol"), 0);

    shop->on_furniture_button("divan_2");
    shop->on_close();
    EXPECT_EQ(room().choices(), before) << "leaving puts the home back";
    EXPECT_FALSE(room().preview());
}

TEST_F(FurnitureShop, TheColourStepShowsLiveGoesBackToItsExactColoursAndARefusalKeepsIt)
{
    item("divan_1", "divan", 40);
    item("divan_2", "divan", 40);
    open();
    hero->set_money(10.0f);
    shop->on_sub_group("divan");
    shop->on_furniture_button("divan_2");
    PartColors start = colors(room(), "divan");
    // This shade sets the start apart from the preset. Without it, going back to the preset would
    // look the same as going back to the exact colours the step began with.
    start[1].lighter = 0.123f;
    room().set_part_colors("divan", start);
    shop->on_colorize();
    EXPECT_EQ(shop->customizer().color_sets().size(), 4u);
    ASSERT_EQ(shop->customizer().colors.size(), 2u);
    EXPECT_EQ(shop->customizer().colors[1].color, start[1]) << "the present colours, not the preset's";
    shop->on_update(0.01f);
    EXPECT_EQ(colors(room(), "divan"), start) << "an untouched customizer writes nothing";

    shop->customizer().select_color();
    shop->customizer().hue_slider().set_value(0.8f);
    shop->on_update(0.01f);
    const PartColors edited = colors(room(), "divan");
    EXPECT_NE(edited, start);
    EXPECT_EQ(edited, shop->applied_colors());

    // The hero has 10 and the sofa costs 40, so the purchase fails on money. The edited colours
    // and the open step stay, and the player can still go back.
    shop->buy();
    EXPECT_EQ(host.line(), u"Not enough money");
    EXPECT_EQ(colors(room(), "divan"), edited) << "a refusal keeps the preview";
    EXPECT_TRUE(shop->colorizing());

    // Going back from the colour step undoes the colours alone. The picked sofa, set 1, stays in
    // the room until the pick itself is left.
    shop->on_back();
    EXPECT_EQ(colors(room(), "divan"), start);
    EXPECT_EQ(room().get_part_set("divan"), 1);
}

TEST_F(FurnitureShop, ABoughtColourStaysAndTheCustomizerLeavesToTheRight)
{
    item("divan_2", "divan", 40);
    item("divan_3", "divan", 40);
    open(5.0f);
    // The money is exactly the price, which is enough, and leaves 0. With the bonus of 5 the
    // morale goes from 50 to 55.
    hero->set_money(40.0f);
    colour("divan", "divan_2", 0.3f);
    const PartColors bought = colors(room(), "divan");
    shop->buy();
    EXPECT_EQ(actions, (std::vector<std::string>{"money_spent lavka_chudes 40", "furniture_buyed lavka_chudes/divan_2"}));
    EXPECT_FLOAT_EQ(hero->money(), 0.0f);
    EXPECT_FLOAT_EQ(hero->params.morale, 55.0f);
    EXPECT_EQ(shop->current_sub_group(), "");
    // Closing puts back a preview that was not bought. After a purchase nothing is left to undo,
    // so the new sofa and its colours must survive it.
    shop->on_close();
    EXPECT_EQ(colors(room(), "divan"), bought);
    EXPECT_EQ(room().get_part_set("divan"), 1);
    settle();
    EXPECT_EQ(shop->customizer().position().x, 1024);
    EXPECT_TRUE(shown(Shop::sub_groups_mover));
}

TEST_F(FurnitureShop, ADesignersStoredPresetIsOfferedWhenTheStepOpensAgain)
{
    // The mode is set before open(), so the shop is built in it, and it holds until the test ends.
    const DesignModeScope mode(true);
    item("divan_1", "divan", 40);
    item("divan_2", "divan", 40);
    open();
    colour("divan", "divan_2", 0.3f);
    EXPECT_TRUE(shop->set_color_default_button().visible());
    const PartColors stored = colors(room(), "divan");
    const int preset = shop->customizer().current_set();
    ASSERT_GE(preset, 0);
    // The edited colours must differ from the preset beforehand, or the check after storing would
    // pass even if nothing had been written.
    ASSERT_NE(room().get_default_colors("divan", 1, static_cast<std::uint32_t>(preset)), stored);
    shop->on_set_color_default();
    EXPECT_EQ(room().get_default_colors("divan", 1, static_cast<std::uint32_t>(preset)), stored);
    EXPECT_TRUE(shop->colorizing()) << "the step opens again";
    // The preset count is checked before the index is used. The reopened step must offer the new
    // colours, so a list of presets kept from its first opening would fail here.
    ASSERT_GT(shop->customizer().color_sets().size(), static_cast<std::size_t>(preset));
    const auto& offered = shop->customizer().color_sets()[static_cast<std::size_t>(preset)];
    ASSERT_EQ(offered.size(), stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(offered[i].color, stored[i]);
}

TEST_F(FurnitureShop, ColourListsOfOtherLengthsAreReadOnlyAsFarAsBothGo)
{
    item("divan_2", "divan", 10);
    item("bare_1", "bare", 10);
    // This second item gives the sub-group a choice, so it does not open the colour step by
    // itself. It is not picked in the test.
    item("bare_2", "bare", 10);
    open();
    shop->on_sub_group("divan");
    shop->on_furniture_button("divan_2");
    // The part keeps one colour of its set's two.
    const PartColors presets = room().get_default_colors("divan", 1, 0);
    // The room now has one colour where the set has two. The customizer still offers two channels:
    // the first takes the room's colour, and the second falls back on the preset.
    room().set_part_colors("divan", {PartColor{0.5f, 0.5f, 0.5f}});
    ASSERT_EQ(colors(room(), "divan").size(), 1u);
    shop->on_colorize();
    ASSERT_EQ(shop->customizer().colors.size(), 2u);
    EXPECT_EQ(shop->customizer().colors[0].color, (PartColor{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(shop->customizer().colors[1].color, presets[1]) << "the other channel keeps the preset";
    shop->customizer().select_color();
    shop->customizer().hue_slider().set_value(0.7f);
    shop->on_update(0.01f);
    // The edit writes back as many colours as the part has, so the list stays at one and the extra
    // channel is not applied.
    EXPECT_EQ(shop->applied_colors().size(), 1u);
    shop->on_back();
    shop->on_back();

    // A part without colours.
    shop->on_sub_group("bare");
    shop->on_furniture_button("bare_1");
    shop->on_colorize();
    EXPECT_TRUE(shop->colorizing());
    EXPECT_TRUE(shop->applied_colors().empty());
    // With no colours there is nothing to copy, and the update must leave the part's list empty.
    shop->on_update(0.01f);
    EXPECT_TRUE(colors(room(), "bare").empty());
}

TEST_F(FurnitureShop, TheTooltipsDescriptionKeysAndParameters)
{
    item("patefon_1", "patefon", 10, 3.0f, 2.5f);
    item("divan_1", "divan", 10, 4.0f, 0.0f);
    item("stol_1", "stol", 10, 0.0f, 1.0f);
    item("alchim_1", "alchim", 10, 3.0f, 2.0f);
    open();
    const struct {
        const char* name;
        const char* key;
        std::map<std::u16string, std::u16string> params;
    } cases[] = {
        {"patefon_1", "root/common/@furniture_desc_both", {{u"%magic%", u"13"}, {u"%magic_relax%", u"3"}, {u"%morale%", u"3"}}},
        {"divan_1", "root/common/@furniture_desc", {{u"%magic%", u"0"}, {u"%magic_relax%", u"0"}, {u"%morale%", u"4"}}},
        {"stol_1", "root/common/@furniture_desc_magic", {{u"%magic%", u"5"}, {u"%magic_relax%", u"1"}, {u"%morale%", u"0"}}},
        {"alchim_1", "root/common/@furniture_desc_alchim", {{u"%magic%", u"10"}, {u"%magic_relax%", u"2"}, {u"%morale%", u"3"}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const FurnitureDataProp* record = furnitures->find_item(building, row.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(shop->description_key(*record), row.key);
        EXPECT_EQ(shop->description_params(*record), row.params);
    }
}

TEST_F(FurnitureShop, TheTooltipStandsCentredAtItsPointAndWaitsForAnotherButtonAfterAClick)
{
    item("divan_1", "divan", 10);
    item("divan_2", "divan", 10);
    const std::string path = game_screen_layout_path("furnitures");
    set_layout(path + "/furnitures/button/back", "normal_image", "plate");
    // The stored point is the middle of the tooltip's top edge, so its left edge is 301 less half
    // its width, halved as a whole number.
    set_layout(path + "/tooltip", "center_top_pos", "301; 420");
    picture("plate", 40, 30);
    open();
    const auto& entries = shop->sub_groups_panel().entries;
    ASSERT_EQ(entries.size(), 1u);
    vanto::quobel::Input input;
    const auto hover = [&](const vanto::math::Point2<int>& at) {
        input.set_position(at);
        shop->handle(vanto::quobel::PositionEvent(input, {0, 0}));
    };
    hover(entries.front().second->absolute_position());
    EXPECT_EQ(shop->furniture_tooltip(), nullptr) << "nothing over the sub-groups panel";

    shop->on_sub_group("divan");
    const auto& buttons = shop->furnitures_panels().at("divan").entries;
    // One short update leaves the panel under way, so the hover that follows meets a moving button
    // and must show nothing.
    shop->on_update(0.01f);
    hover(buttons[0].second->absolute_position());
    EXPECT_EQ(shop->furniture_tooltip(), nullptr) << "nothing while the panel slides";
    settle();
    hover(buttons[0].second->absolute_position());
    ASSERT_NE(shop->furniture_tooltip(), nullptr);
    EXPECT_EQ(shop->hovered_furniture(), "divan_1");
    const auto& tip = *shop->furniture_tooltip();
    EXPECT_EQ(tip.position().x, 301 - tip.dimensions().width / 2);
    EXPECT_EQ(tip.position().y, 420);
    ASSERT_EQ(attached.size(), 1u);

    shop->on_furniture_button("divan_1");
    EXPECT_EQ(shop->furniture_tooltip(), nullptr) << "a click drops it";
    hover(buttons[0].second->absolute_position());
    EXPECT_EQ(shop->furniture_tooltip(), nullptr) << "and it stays away over the same button";
    // Hovering the other button ends the wait that the click began, so the clicked button shows
    // its tooltip again on the next visit.
    hover(buttons[1].second->absolute_position());
    EXPECT_NE(shop->furniture_tooltip(), nullptr);
    hover(buttons[0].second->absolute_position());
    EXPECT_NE(shop->furniture_tooltip(), nullptr);
    EXPECT_EQ(shop->hovered_furniture(), "divan_1");

    shop->go_back(true);
    hover(buttons[0].second->absolute_position());
    EXPECT_EQ(shop->furniture_tooltip(), nullptr) << "nothing while the sub-groups come back";
    // This point is right of the screen, and leaving it must clear the hovered name as well as the
    // tooltip.
    hover({2000, 10});
    EXPECT_EQ(shop->hovered_furniture(), "");
}

} // namespace
