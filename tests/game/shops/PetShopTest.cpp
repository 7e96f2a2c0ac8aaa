// The pet shop: its panels, a pick previewed in the home's picture and in
// the zoom, buying with the money checked before ownership and the part's
// earlier pet leaving the owned ones, colouring, going back, closing, and
// the hover tooltip.

#include "game/shops/PetButtonsControl.h"

#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/catalogues/PetsSceneObject.h"
#include "game/interface/ColourCustomizer.h"
#include "game/shops/ShopFixture.h"
#include "game/subject/FakeSubjectData.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/screens/SpotsPanel.h"

#include "framework/display/MemoryImage.h"
#include "quobel/gui/Tooltip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shop_test;

// Runs the pet shop against two real pictures, the home's and the shop's zoom, both fed by fake
// part data. A test declares its pets with pet() and then calls open(), which writes the gathered
// list into the level, creates the pictures, adds both catalogues to the scene and installs the
// shop. From there on_pet_button() starts a preview that changes both pictures, and buy(),
// on_back(), on_close() or the shop's destruction ends it. The tests follow that shared picture
// state together with the hero's money and morale and the owned names.
struct PetShop : ShopFixture {
    // Declared ahead of the catalogues, so it is destroyed after them and the part data outlives
    // the pictures made with it.
    subject_test::ProviderScope provider;
    std::shared_ptr<PetsSceneObject> pets = std::make_shared<PetsSceneObject>();
    std::shared_ptr<HomeUpgradeSceneObject> home = std::make_shared<HomeUpgradeSceneObject>();
    std::shared_ptr<PetButtonsControl> shop;
    // The names in the order of the pet() calls, joined by "; ". It becomes the catalogue's order.
    std::string list;

    void TearDown() override
    {
        // The shop goes while the home and the pets it previews on still exist.
        shop.reset();
        ShopFixture::TearDown();
    }
    void pet(const std::string& name, const std::string& sub_group, float price, float morale = 1.0f)
    {
        // The separator comes only from the second name on, as in "ptic_2; elem_1; ptic_1".
        list += (list.empty() ? "" : "; ") + name;
        level("pets/zooshop/" + name, "sub_group", sub_group);
        level("pets/zooshop/" + name, "price", std::to_string(price));
        level("pets/zooshop/" + name, "morale", std::to_string(morale));
    }
    // Parts ptic (3 variants of one colour layer), pole (1, no colour) and
    // elem (2, no colour) in both pictures; the home shows ptic set 0.
    void open(float bonus = 5.0f)
    {
        provider.provider->data->add_part("ptic", {1, 1, 1});
        provider.provider->data->add_part("pole", {0});
        provider.provider->data->add_part("elem", {0, 0});
        ASSERT_TRUE(home->home_image.create("home", "home", "home", nullptr));
        ASSERT_TRUE(pets->pets_image().create("pets", "zooshop", "zooshop", nullptr));
        level("pets", "groups", "zooshop");
        level("pets", "morale_bonus", std::to_string(bonus));
        // The list is complete only once all pet() calls are done, which is why they must come
        // before open().
        level("pets/zooshop", "pets", list);
        text("root/common/@not_enough_money", u"Not enough money");
        text("root/common/@already_exist", u"Already yours");
        text("root/common/@pet_desc", u"Morale %morale%");
        scene->add_object(pets);
        scene->add_object(home);
        start();
        // Morale 50 under a base maximum of 100 leaves room for the default bonus of 5 and lets a
        // test with a larger bonus run into the cap.
        hero->params.base_max_morale = 100.0f;
        hero->params.morale = 50.0f;
        shop = std::make_shared<PetButtonsControl>(scene.get(), "zooshop");
        host.install(*shop);
    }
    SubjectImage& home_image() { return home->home_image; }
    bool owns(const std::string& name) const { return pets->has_item("zooshop", name); }
};

TEST_F(PetShop, SubGroupsInByteOrderEachWithItsPanelAndPetsInCatalogueOrder)
{
    // Declared out of number order, so the buttons can show that they follow the catalogue and not
    // the names.
    pet("ptic_2", "birds", 10);
    pet("elem_1", "elementals", 10);
    pet("ptic_1", "birds", 10);
    open();
    ASSERT_EQ(shop->sub_groups_panel().buttons.size(), 2u);
    ASSERT_EQ(shop->pets_panels().size(), 2u);
    const auto& birds = shop->pets_panels().at("birds").buttons;
    ASSERT_EQ(birds.size(), 2u);
    EXPECT_EQ(birds[0].first, "ptic_2");
    EXPECT_EQ(birds[1].first, "ptic_1");
    // The shop opens on the sub groups, with the pet panels hidden and the home not shown until a
    // group is chosen.
    EXPECT_TRUE(shop->sub_groups_panel().drawer->visible());
    EXPECT_FALSE(shop->pets_panels().at("birds").drawer->visible());
    EXPECT_FALSE(shop->show_interior());
    shop->on_sub_group("birds");
    EXPECT_FALSE(shop->sub_groups_panel().drawer->visible());
    EXPECT_TRUE(shop->pets_panels().at("birds").drawer->visible());
    EXPECT_TRUE(shop->back_button().visible());
    EXPECT_TRUE(shop->show_interior());
    // An unknown name changes nothing: the group chosen before stays current.
    shop->on_sub_group("no_such_group");
    EXPECT_EQ(shop->current_sub_group(), "birds");
}

TEST_F(PetShop, ColumnsBelowOneCountAsOne)
{
    pet("ptic_1", "birds", 10);
    pet("ptic_2", "birds", 10);
    const std::string path = vanto::quobel_game::vor_lane::game_screen_layout_path("pets");
    set_layout(path + "/pets/button/back", "normal_image", "plate");
    picture("plate", 40, 30);
    set_layout(path + "/pets", "cols", "0");
    set_layout(path + "/pets", "button_offset", "5; 7");
    open();
    const auto& birds = shop->pets_panels().at("birds").buttons;
    // With a single column the second pet stands under the first: x is 0 and y is the plate's
    // height 30 plus the offset 7. A second column would have moved it sideways instead.
    EXPECT_EQ(birds[1].second->position(), (vanto::math::Point2<int>{0, 37}));
}

TEST_F(PetShop, APickPreviewsInTheHomeAndTheZoomAndBackPutsTheHomeAsItWas)
{
    pet("ptic_2", "birds", 10);
    open();
    // Set 0 differs from the set 1 that "ptic_2" previews, so both the change and its undoing can
    // be seen.
    home_image().set_part_set("ptic", 0);
    const PartChoices before = home_image().choices();
    shop->on_sub_group("birds");
    shop->on_pet_button("ptic_2");
    EXPECT_EQ(shop->pet_part(), "ptic");
    // Names count from 1 and sets from 0, so "ptic_2" is set 1.
    EXPECT_EQ(shop->pet_set(), 1);
    EXPECT_EQ(home_image().get_part_set("ptic"), 1);
    EXPECT_EQ(home_image().get_part_set("pole"), 0) << "the bird's perch";
    EXPECT_EQ(pets->pets_image().get_part_set("ptic"), 1);
    EXPECT_TRUE(shop->zoom_frame().visible());
    EXPECT_TRUE(shop->buy_button().visible());
    EXPECT_TRUE(shop->colorize_button().visible());
    shop->on_back();
    EXPECT_EQ(home_image().choices(), before);
    EXPECT_FALSE(shop->zoom_frame().visible());
    // One step back drops the pick and leaves the sub group as well.
    EXPECT_FALSE(shop->pets_panels().at("birds").drawer->visible());
    EXPECT_TRUE(shop->sub_groups_panel().drawer->visible());
    EXPECT_TRUE(shop->show_interior()) << "the home stays behind the shop";
}

TEST_F(PetShop, ClosingDuringAPreviewOrColouringRestoresBothPictures)
{
    pet("ptic_2", "birds", 10);
    open();
    const PartChoices before = home_image().choices();
    shop->on_sub_group("birds");
    shop->on_pet_button("ptic_2");
    shop->on_colorize();
    // The preview is given a colour of its own and one frame to apply it, so closing has both a
    // changed part and a changed colour to undo.
    shop->customizer().select_color();
    shop->customizer().hue_slider().set_value(0.8f);
    shop->on_update(0.01f);
    shop->on_close();
    EXPECT_EQ(home_image().choices(), before);
    shop->on_pet_button("ptic_2");
    // The second pick is never closed, so restoring is left to the destructor. The fixture still
    // holds the home, and its picture can be read afterwards.
    shop.reset();
    EXPECT_EQ(home_image().choices(), before) << "the screen going";
}

TEST_F(PetShop, MoneyIsCheckedBeforeOwnershipAndEqualMoneyPays)
{
    pet("ptic_1", "birds", 30);
    open();
    // Both reasons to refuse hold at once, 29 of 30 money and a pet already owned, so the line
    // shown tells which one is tested first.
    pets->owned()["zooshop"].insert("ptic_1");
    hero->set_money(29.0f);
    shop->on_pet_button("ptic_1");
    shop->buy();
    EXPECT_EQ(host.line(), u"Not enough money");
    hero->params.money = 30.0f;
    // No new pick is needed: a refused purchase leaves the pet chosen.
    shop->buy();
    EXPECT_EQ(host.line(), u"Already yours");
    // Two refusals must have reported no action and taken no money.
    EXPECT_TRUE(actions.empty());
    EXPECT_FLOAT_EQ(hero->money(), 30.0f);

    pets->owned()["zooshop"].clear();
    shop->buy();
    EXPECT_EQ(host.line(), u"");
    EXPECT_FLOAT_EQ(hero->money(), 0.0f);
    EXPECT_TRUE(owns("ptic_1"));
    EXPECT_EQ(actions, (std::vector<std::string>{"money_spent zooshop 30", "pet_buyed zooshop/ptic_1"}));
    // 50 plus the default bonus of 5; the pet's own morale of 1 is not added.
    EXPECT_FLOAT_EQ(hero->params.morale, 55.0f);
    EXPECT_EQ(home_image().get_part_set("ptic"), 0) << "the bought pet stays";
    EXPECT_EQ(home_image().get_part_set("pole"), 0) << "and its perch";
    // The purchase ends the preview by keeping what it showed, where going back would have
    // restored the earlier picture.
    EXPECT_FALSE(home_image().preview());
    EXPECT_TRUE(shop->sub_groups_panel().drawer->visible());
}

TEST_F(PetShop, ANegativePriceRaisesTheMoneyAndTheEarnedTotal)
{
    pet("ptic_2", "birds", -12.0f);
    open();
    hero->set_money(100.0f);
    // Read after set_money(), so that only the purchase counts in the difference.
    const float earned = hero->money_earned();
    shop->on_pet_button("ptic_2");
    shop->buy();
    EXPECT_TRUE(owns("ptic_2"));
    // Taking away a price of -12 adds 12: 100 becomes 112. The reported action keeps the minus
    // sign.
    EXPECT_FLOAT_EQ(hero->money(), 112.0f);
    EXPECT_FLOAT_EQ(hero->money_earned(), earned + 12.0f);
    EXPECT_EQ(actions.front(), "money_spent zooshop -12");
}

// The pet to drop is found from what the home shows, not from the owned names alone. Set 0 means
// number 1, so both "ptic_1" and "ptic1" name the replaced pet.
TEST_F(PetShop, TheReplacedPetLeavesTheOwnedOnesWithOrWithoutTheUnderscore)
{
    const struct {
        const char* owned;
        const char* bought;
        bool owned_stays;
    } cases[] = {
        {"ptic_1", "ptic_2", false},
        {"ptic1", "ptic_2", false},
        {"ptic_3", "ptic_2", true}, // the home showed set 0, not 2
        {"elem_1", "ptic_2", true}, // another part
    };
    pet("ptic_1", "birds", 1);
    pet("ptic1", "birds", 1);
    pet("ptic_2", "birds", 1);
    pet("ptic_3", "birds", 1);
    pet("elem_1", "elementals", 1);
    open();
    hero->set_money(100.0f);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.owned);
        // The whole set is replaced, so nothing bought in an earlier row can affect this one.
        pets->owned()["zooshop"] = {row.owned};
        // The previous row's purchase left set 1 in the home, and each row has to start from set
        // 0.
        home_image().set_part_set("ptic", 0);
        shop->on_pet_button(row.bought);
        shop->buy();
        EXPECT_TRUE(owns(row.bought));
        EXPECT_EQ(owns(row.owned), row.owned_stays);
    }
}

TEST_F(PetShop, APartThatShowedNothingDropsNoPetAndMoraleStopsAtItsCap)
{
    pet("ptic_1", "birds", 1);
    pet("ptic_2", "birds", 1);
    // 50 + 80 would be 130, well over the maximum, so the bonus has to be cut.
    open(80.0f);
    hero->set_money(10.0f);
    pets->owned()["zooshop"] = {"ptic_1"};
    // -1 means the part shows nothing. There is then no replaced pet, and "ptic_1" stays owned
    // beside the new one although both belong to the same part.
    ASSERT_EQ(home_image().get_part_set("ptic"), -1);
    shop->on_pet_button("ptic_2");
    shop->buy();
    EXPECT_TRUE(owns("ptic_1"));
    EXPECT_TRUE(owns("ptic_2"));
    EXPECT_FLOAT_EQ(hero->params.morale, hero->max_morale());
}

TEST_F(PetShop, AnElementalCannotBeColoured)
{
    pet("elem_2", "elementals", 1);
    open();
    shop->on_pet_button("elem_2");
    // The elem part has no colour layers, so there is nothing to colour and the button stays
    // hidden.
    EXPECT_FALSE(shop->colorize_button().visible());
    // The perch comes with birds only.
    EXPECT_EQ(home_image().get_part_set("pole"), -1);
}

TEST_F(PetShop, ColouringShowsTheFirstDefaultSetAtTheNextFrameAndCancelPutsItBack)
{
    pet("ptic_2", "birds", 1);
    open();
    shop->on_pet_button("ptic_2");
    // The default colours of the previewed set 1, read before anything changes them.
    const PartColors first = pets->pets_image().get_default_colors("ptic", 1, 0);
    PartColors changed = first;
    changed[0].hue = 0.77f;
    pets->pets_image().set_part_colors("ptic", changed);
    // Both pictures get the same altered hue, so the default colours appearing later, and the
    // altered ones returning on cancel, can be told apart in each.
    home_image().set_part_colors("ptic", changed);
    shop->on_colorize();
    EXPECT_FALSE(shop->back_button().visible());
    EXPECT_TRUE(shop->cancel_colorize_button().visible());
    EXPECT_TRUE(shop->customizer().visible());
    EXPECT_EQ(shop->customizer().color_sets().size(), 4u);
    PartColors shown;
    home_image().get_part_colors("ptic", shown);
    // on_colorize() only opens the customizer; the pictures take its colours in on_update().
    EXPECT_EQ(shown, changed) << "nothing before the next frame";
    shop->on_update(0.01f);
    home_image().get_part_colors("ptic", shown);
    EXPECT_EQ(shown, first);
    pets->pets_image().get_part_colors("ptic", shown);
    EXPECT_EQ(shown, first);
    // Cancelling works at once: the checks below run without another frame.
    shop->on_cancel_colorize();
    home_image().get_part_colors("ptic", shown);
    EXPECT_EQ(shown, changed);
    pets->pets_image().get_part_colors("ptic", shown);
    EXPECT_EQ(shown, changed);
    EXPECT_FALSE(shop->customizer().visible());
}

// Numbers start at 1, so 0 names no set, and 99999999999 is far beyond a 32-bit int, whose largest
// value is 2147483647. Both must end as -1 and not wrap round to some existing variant.
TEST_F(PetShop, APetNameWithoutAUsableNumberShowsNoVariant)
{
    pet("ptic_0", "birds", 1);
    pet("ptic_99999999999", "birds", 1);
    open();
    // A set to lose and to get back: the preview empties the part and on_back() returns it to 0.
    home_image().set_part_set("ptic", 0);
    for (const char* name : {"ptic_0", "ptic_99999999999"}) {
        SCOPED_TRACE(name);
        shop->on_pet_button(name);
        EXPECT_EQ(shop->pet_set(), -1);
        EXPECT_EQ(home_image().get_part_set("ptic"), -1);
        shop->on_back();
        EXPECT_EQ(home_image().get_part_set("ptic"), 0);
    }
}

TEST_F(PetShop, TheTooltipShowsFiveTimesTheMoraleRoundedAwayFromZero)
{
    pet("ptic_1", "birds", 1, 2.5f);
    set_layout(vanto::quobel_game::vor_lane::game_screen_layout_path("pets") + "/pets/button/back", "normal_image",
               "plate");
    // The plate gives the button its area of 40 by 30, so the cursor has something to hit.
    picture("plate", 40, 30);
    open();
    shop->on_sub_group("birds");
    const auto& button = shop->pets_panels().at("birds").buttons.front().second;
    // Confirms the hit first, at the button's own corner, so a failure further on concerns the
    // tooltip and not the position.
    ASSERT_EQ(shop->pet_under_cursor(button->absolute_position()), "ptic_1");
    text("root/pet_names/@ptic_1", u"Bluebird");
    vanto::quobel::Input input;
    input.set_position(button->absolute_position());
    const vanto::quobel::PositionEvent moved(input, {0, 0});
    shop->handle(moved);
    ASSERT_NE(shop->pet_tooltip(), nullptr);
    EXPECT_EQ(shop->hovered_pet(), "ptic_1");
    ASSERT_EQ(attached.size(), 1u);
    shop->handle(moved);
    // A second move over the same pet attaches no further tooltip.
    EXPECT_EQ(attached.size(), 1u) << "built once while the cursor stays";
    // 2.5 times 5 is 12.5, which rounds to 13.
    EXPECT_EQ(shop->pet_description(*pets->find_item("zooshop", "ptic_1")), u"Morale 13");
    input.set_position({2000, 10});
    shop->handle(vanto::quobel::PositionEvent(input, {0, 0}));
    EXPECT_EQ(shop->pet_tooltip(), nullptr) << "the cursor left the screen";
}

TEST(PetZoom, ThePictureIsCentredOnTheControlWhateverItsSize)
{
    const struct {
        int width;
        int height;
        vanto::math::Point2<int> corner;
    } cases[] = {{60, 40, {20, 20}}, {100, 80, {0, 0}}, {140, 100, {-20, -10}}, {61, 41, {19, 19}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        PetButtonsControl::CenteredImage zoom;
        zoom.set_dimensions({100, 80});
        // Asked before a picture is set, so the position must not depend on having one.
        EXPECT_EQ(zoom.image_position(), (vanto::math::Point2<int>{0, 0})) << "no picture";
        auto picture = std::make_shared<Kivo::MemoryImage>();
        picture->Create(c.width, c.height);
        zoom.set_image(picture);
        EXPECT_EQ(zoom.image_position(), c.corner);
    }
}

} // namespace
