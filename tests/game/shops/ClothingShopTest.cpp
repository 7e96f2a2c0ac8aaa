// The clothing shop: the groups row and its first choice, the shelf's grid
// and highlight, try-on onto the hero's picture and the selection with its
// total and skill summary, colour edits, buying (owned items charged again), and
// leaving, which gives the hero's look back exactly.

#include "game/shops/ClothingButtonsControl.h"

#include "game/interface/ColourCustomizer.h"
#include "game/shops/ClothingGroupsControl.h"
#include "game/shops/ClothingShopCartControl.h"
#include "game/shops/ClothingShopFixture.h"
#include "game/shops/ClothingTooltip.h"
#include "game/shops/SelectedClothingsControl.h"
#include "game_framework/screens/SpotsPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shop_test;

struct ClothingShop : ClothingShopFixture {
    // hat_1..3, shirt_1..3 and pantaloons_1..2.
    void stock()
    {
        // The number at the end of a name, less one, is the set shown on the hero: hat_2 shows set
        // 1 of the part "hat". Items have to be stocked before open(), which writes the list of
        // names gathered by item() into the catalogue.
        item("hat_1", "hat", 10, {{"charm", 1}});
        item("hat_2", "hat", 12, {{"charm", 2}});
        item("hat_3", "hat", 14);
        item("shirt_1", "shirt", 20, {{"charm", 1}});
        item("shirt_2", "shirt", 25, {{"health", 2}});
        item("shirt_3", "shirt", 30);
        item("pantaloons_1", "pantaloons", 15, {{"discipline", 1}});
        item("pantaloons_2", "pantaloons", 18);
    }
    void drag_hue(float hue)
    {
        // The hue is set on the customizer only. The update at the end is what carries it to the
        // hero's picture, so a test can read the new colour as soon as this returns.
        shop->customizer().select_color();
        shop->customizer().hue_slider().set_value(hue);
        update();
    }
    // The shop open with shirt_2 tried on and its colour edit open; the
    // shirt's colours from before the edit.
    PartColors open_shirt_edit()
    {
        stock();
        open();
        update();
        shop->try_on("shirt_2");
        // Taken after the try-on and before the edit, so these are the colours a cancelled edit
        // has to bring back, not those of the shirt the hero came in with.
        const PartColors tried = colors("shirt");
        shop->on_edit_clothing();
        return tried;
    }
};

TEST_F(ClothingShop, OneGroupButtonPerSubGroupAndTheFirstIsChosenOnTheFirstUpdate)
{
    item("hat_1", "hat", 10);
    item("hat_2", "hat", 10);
    item("shirt_1", "shirt", 10);
    open();
    EXPECT_EQ(shop->groups().group_buttons().size(), 2u);
    // Opening makes the buttons but chooses none. The choice waits for the first update.
    EXPECT_TRUE(shop->groups().current_group().empty());
    update();
    EXPECT_EQ(shop->groups().current_group(), "hat");
    // Only the two hats are on the shelf, as the shirt belongs to the other sub-group.
    EXPECT_EQ(shop->shop_cart().item_buttons().size(), 2u);
}

TEST_F(ClothingShop, AnEmptyGroupChoosesNothingFrameAfterFrame)
{
    open();
    // With no group to choose, the first-choice step finds nothing on the first frame and has to
    // stay harmless on the ones after it.
    update(3);
    EXPECT_TRUE(shop->groups().group_buttons().empty());
    EXPECT_TRUE(shop->groups().current_group().empty());
    EXPECT_TRUE(shop->shop_cart().item_buttons().empty());
    EXPECT_EQ(shop->shop_cart().content().dimensions().width, 0);
}

TEST_F(ClothingShop, SevenItemsInThreeColumnsFillThreeRowsAndTheShownSetIsHighlighted)
{
    for (int n = 1; n <= 7; ++n)
        item("hat_" + std::to_string(n), "hat", 10);
    const std::string cart = vanto::quobel_game::vor_lane::game_screen_layout_path("clothing") + "/shop_cart";
    set_layout(cart, "cols", "3");
    set_layout(cart, "button_dim", "40; 30");
    set_layout(cart, "offset_x", "5");
    set_layout(cart, "offset_y", "2");
    open();
    // The set is put on the picture directly, with no try-on, so the highlight checked below has
    // to come from what the hero shows.
    hero->image->set_part_set("hat", 1);
    update();
    // Gaps lie only between buttons: three columns of 40 with two gaps of 5 make 130. Seven items
    // need three rows, the last holding one, so the height is 90 plus two gaps of 2, or 94.
    EXPECT_EQ(shop->shop_cart().content().dimensions().width, 3 * 40 + 2 * 5);
    EXPECT_EQ(shop->shop_cart().content().dimensions().height, 3 * 30 + 2 * 2);
    // The seventh item has index 6, which is row 2, column 0. Each row starts 30 + 2 below the one
    // before, giving y = 64.
    EXPECT_EQ(shop->shop_cart().item_buttons().at("hat_7")->position(), (vanto::math::Point2<int>{0, 64}));
    EXPECT_EQ(shop->shop_cart().current_item(), "hat_2") << "set 1 is the item numbered 2";

    // Fewer than one column counts as one.
    set_layout(cart, "cols", "0");
    // Choosing the sub-group again lays the shelf out afresh with the changed column count. One
    // column puts the seven items in seven rows, 210 plus six gaps of 2, or 222.
    shop->groups().select_group("hat");
    EXPECT_EQ(shop->shop_cart().content().dimensions().height, 7 * 30 + 6 * 2);
}

TEST_F(ClothingShop, TryingOnShowsTheSetAndReplacesTheSubGroupsEntry)
{
    stock();
    open();
    update();
    shop->shop_cart().on_item_click("hat_2");
    EXPECT_EQ(shown("hat"), 1);
    shop->shop_cart().on_item_click("hat_3");
    EXPECT_EQ(shown("hat"), 2);
    // One sub-group holds one entry at most. The second hat takes the first one's place, so the
    // total is 14 and not 12 + 14.
    EXPECT_EQ(selection(), (std::vector<std::string>{"hat_3"}));
    EXPECT_EQ(shop->selected().current(), "hat_3");
    EXPECT_FLOAT_EQ(shop->selected().total_price(), 14.0f);
    EXPECT_EQ(shop->shop_cart().current_item(), "hat_3");
    EXPECT_TRUE(shop->buy_button().visible());
}

TEST_F(ClothingShop, NamesWithoutAUsableSetAreNotTriedOn)
{
    stock();
    // Each name fails in its own way: 0 would give set -1, 99999999999 does not fit in 32 bits, 9
    // asks for set 8 of a part with three, and "shirt" has no number at all. The last name in the
    // loop below has a good number but is not in the catalogue.
    item("shirt_0", "shirt", 5);
    item("shirt_99999999999", "shirt", 5);
    item("shirt_9", "shirt", 5);
    item("shirt", "shirt", 5);
    open();
    update();
    // Shirt set 0 and pantaloons set 0, as open() dressed the hero. Comparing all the choices also
    // catches a change to some other part.
    const PartChoices before = hero->image->choices();
    for (const char* name : {"shirt_0", "shirt_99999999999", "shirt_9", "shirt", "no_such_item_2"}) {
        SCOPED_TRACE(name);
        shop->try_on(name);
        update();
        EXPECT_EQ(hero->image->choices(), before);
        EXPECT_TRUE(selection().empty());
        EXPECT_FALSE(shop->buy_button().visible());
    }

    // Such a name takes off what its sub-group had on.
    for (const char* name : {"shirt_0", "shirt_9"}) {
        SCOPED_TRACE(name);
        // A good shirt goes on first so that there is something to take off. The bad name then
        // empties the selection and puts the hero back in shirt set 0.
        shop->try_on("shirt_2");
        update();
        ASSERT_EQ(selection(), (std::vector<std::string>{"shirt_2"}));
        shop->try_on(name);
        update();
        EXPECT_EQ(hero->image->choices(), before);
        EXPECT_TRUE(selection().empty());
        EXPECT_FALSE(shop->buy_button().visible());
    }
}

TEST_F(ClothingShop, TheFirstTryOnSlidesEverythingInAndLaterOnesMoveNothing)
{
    stock();
    const std::string path = vanto::quobel_game::vor_lane::game_screen_layout_path("clothing");
    set_layout(path, "subject_pos", "600; 100");
    set_layout(path, "shop_cart_initial_pos", "300; 200");
    set_layout(path + "/shop_cart", "position", "100; 100");
    set_layout(path + "/groups", "position", "100; 40");
    set_layout(path + "/selected_clothings", "position", "700; 80");
    open();
    // Until something is tried on, the shelf stands at its initial place and not at the position
    // in its own layout.
    EXPECT_EQ(shop->shop_cart().position(), (vanto::math::Point2<int>{300, 200}));
    // The groups row keeps its distance from the shelf. Its layout place is 60 above the shelf's,
    // so with the shelf at y = 200 it starts at 140.
    EXPECT_EQ(shop->groups().position(), (vanto::math::Point2<int>{300, 140}));
    // The hero and the selection start further right by the same amount, 1024 - 600 = 424. That
    // puts the hero's picture at x = 1024 and the selection at 1124.
    EXPECT_EQ(shop->selected().position(), (vanto::math::Point2<int>{700 + 1024 - 600, 80}));
    EXPECT_EQ(shop->subject_drawer().picture_position(), (vanto::math::Point2<int>{600 + 1024 - 600, 100}));
    update();
    shop->try_on("hat_1");
    // Six seconds of frames at 0.01 each, enough for the slide to finish.
    update(600);
    EXPECT_EQ(shop->shop_cart().position(), (vanto::math::Point2<int>{100, 100}));
    EXPECT_EQ(shop->groups().position(), (vanto::math::Point2<int>{100, 40}));
    EXPECT_EQ(shop->selected().position(), (vanto::math::Point2<int>{700, 80}));
    EXPECT_EQ(shop->subject_drawer().picture_position(), (vanto::math::Point2<int>{600, 100}));
    shop->try_on("hat_2");
    // A single frame is enough here: had the second try-on started the slide again, the selection
    // would be away from its place.
    update();
    EXPECT_EQ(shop->selected().position(), (vanto::math::Point2<int>{700, 80}));
}

TEST_F(ClothingShop, LeavingGivesTheLookBackExactly)
{
    stock();
    open();
    update();
    const PartChoices before = hero->image->choices();
    shop->try_on("hat_2");
    shop->try_on("shirt_3");
    // The edit opens on shirt_3, the last item tried on. The look now differs in two sets and in
    // an unapplied colour, and leaving has to undo all three.
    shop->on_edit_clothing();
    drag_hue(0.9f);
    ASSERT_NE(hero->image->choices(), before);
    shop->on_start_leaving();
    EXPECT_EQ(hero->image->choices(), before);
    EXPECT_FALSE(hero->image->preview());

    // Trying on still works after the leaving call, and each new try-on needs its own undo. That
    // lets on_close and the destructor be checked separately, without relying on an earlier
    // restore.
    shop->try_on("pantaloons_2");
    shop->on_close();
    EXPECT_EQ(hero->image->choices(), before);
    shop->try_on("pantaloons_2");
    shop.reset();
    EXPECT_EQ(hero->image->choices(), before) << "the screen going";
}

TEST_F(ClothingShop, BuyingKeepsTheLookAndALaterTryOnIsUndoneAlone)
{
    stock();
    open();
    hero->set_money(100.0f);
    update();
    shop->try_on("hat_2");
    shop->try_on("shirt_2");
    shop->buy();
    update();
    // The items are reported in the order they were tried on, and the money comes last as one sum:
    // 12 + 25 = 37.
    EXPECT_EQ(actions, (std::vector<std::string>{"clothing_buyed atelie/hat_2", "clothing_buyed atelie/shirt_2",
                                                 "money_spent atelie 37"}));
    EXPECT_FLOAT_EQ(hero->money(), 63.0f);
    // Morale starts at 50 and the bonus is 3. Two items in one purchase still give 53, not 56.
    EXPECT_FLOAT_EQ(hero->params.morale, 53.0f) << "the bonus once per purchase";
    EXPECT_TRUE(clothings->has_clothing("atelie", "hat_2"));
    EXPECT_EQ(clothings->worn_count("atelie"), 2u);
    EXPECT_TRUE(selection().empty());
    EXPECT_FALSE(shop->buy_button().visible());
    // Buying makes the present look the one to go back to. Leaving later has to return to the
    // bought hat_2, not to the bare head from before the purchase.
    const PartChoices bought = hero->image->choices();

    shop->try_on("hat_3");
    ASSERT_EQ(shown("hat"), 2);
    shop->on_start_leaving();
    EXPECT_EQ(hero->image->choices(), bought);
}

TEST_F(ClothingShop, MoneyEqualToTheTotalPaysAndOneShortChangesNothing)
{
    stock();
    open();
    update();
    shop->try_on("hat_1");
    shop->try_on("pantaloons_1");
    // The total is 10 + 15 = 25, so 24 is the largest whole sum that must be refused.
    hero->set_money(24.0f);
    shop->buy();
    EXPECT_EQ(host.line(), u"Not enough money");
    EXPECT_EQ(selection().size(), 2u);
    EXPECT_EQ(shown("hat"), 0);
    // After a refusal the items stay on the hero as a preview, so the same selection can be paid
    // for later without trying anything on again.
    EXPECT_TRUE(hero->image->preview());
    EXPECT_TRUE(actions.empty());
    hero->params.money = 25.0f;
    shop->buy();
    // A payment that goes through also clears the message left by the refused one.
    EXPECT_EQ(host.line(), u"");
    EXPECT_FLOAT_EQ(hero->money(), 0.0f);
}

TEST_F(ClothingShop, AnOwnedItemIsChargedAgainAndRecordedInItsShownColours)
{
    stock();
    open();
    hero->set_money(100.0f);
    // The shirt is owned with no colours recorded, so any colours found after the purchase must
    // have been written by it.
    clothings->add_owned("shirt_2", "atelie", {});
    update();
    shop->try_on("shirt_2");
    shop->try_on("hat_1");
    EXPECT_FLOAT_EQ(shop->selected().total_price(), 35.0f) << "the owned shirt costs as any other";
    // Trying on the hat made it the current entry, and an edit works on the current entry. Without
    // this click the hat would be recoloured.
    shop->selected().on_entry_click("shirt_2");
    shop->on_edit_clothing();
    drag_hue(0.25f);
    // The edit is applied before buying, so the edited hue is what the purchase has to record.
    shop->apply_color_edit();
    const PartColors shirt = colors("shirt");
    shop->buy();
    EXPECT_EQ(actions, (std::vector<std::string>{"clothing_buyed atelie/shirt_2", "clothing_buyed atelie/hat_1",
                                                 "money_spent atelie 35"}));
    EXPECT_FLOAT_EQ(hero->money(), 65.0f);
    // The shirt's second purchase updates its existing record. The count of two is that shirt and
    // the new hat.
    EXPECT_EQ(clothings->owned_count("atelie"), 2u) << "the shirt is owned once";
    const std::int32_t index = clothings->owned_index("atelie", "shirt_2");
    ASSERT_NE(index, -1);
    EXPECT_EQ(clothings->owned_colors("atelie", static_cast<std::uint32_t>(index)), shirt);
    EXPECT_EQ(clothings->worn_count("atelie"), 2u);
}

TEST_F(ClothingShop, ASelectionThatCostsNothingHasNoBuyButton)
{
    item("hat_1", "hat", 0);
    item("hat_2", "hat", 0.4f);
    item("shirt_1", "shirt", 0.6f);
    open();
    hero->set_money(0.0f);
    update();
    shop->try_on("hat_1");
    // The hero has no money in this test, so the button's visibility follows from the total alone
    // and not from whether it can be paid.
    EXPECT_FALSE(shop->buy_button().visible());
    shop->try_on("hat_2");
    EXPECT_FALSE(shop->buy_button().visible()) << "0.4 rounds to 0";
    // Fractions are added before rounding: 0.4 + 0.6 makes 1. Rounding each price first would
    // happen to give the same sum here, but hat_2 alone has already shown that 0.4 counts as
    // nothing.
    shop->try_on("shirt_1");
    EXPECT_TRUE(shop->buy_button().visible()) << "1.0 in all";
}

TEST_F(ClothingShop, RemovingTheSecondOfThreeRenumbersTheRest)
{
    stock();
    open();
    update();
    shop->try_on("hat_2");
    shop->try_on("shirt_2");
    shop->try_on("pantaloons_1");
    // Removal takes the current entry, which is pantaloons_1 after the last try-on, so the shirt
    // has to be clicked first.
    shop->selected().on_entry_click("shirt_2");
    shop->remove_current();
    EXPECT_EQ(shown("shirt"), 0) << "the part shows what it showed before";
    update();
    EXPECT_EQ(selection(), (std::vector<std::string>{"hat_2", "pantaloons_1"}));
    // The current entry has gone, and the choice moves to the one that followed it rather than to
    // nothing.
    EXPECT_EQ(shop->selected().current(), "pantaloons_1");
    // This entry was made as the third and is now the second. Its layout holder has to follow, as
    // the holders are counted from 1 by place in the list.
    const auto& third = shop->selected().entries().back()->button;
    EXPECT_EQ(third->holder()->name(),
              vanto::quobel_game::vor_lane::game_screen_layout_path("clothing") + "/selected_clothings/buttons/button_2");
}

TEST_F(ClothingShop, TheSummaryCountsThePictureAndShowsTwoSkillsRoundedAwayFromZero)
{
    // The values sit exactly on a half, where the rounding direction shows: 2.5 becomes 3 and -2.5
    // becomes -3.
    item("hat_1", "hat", 10, {{"charm", 2.5f}, {"health", -2.5f}, {"luck", 4}});
    item("shirt_1", "shirt", 10, {{"discipline", 1}});
    open();
    update();
    // The hero already shows shirt set 0, so its skill counts too.
    EXPECT_EQ(shop->selected().summary_texts()[0], u"root/skill_names/@discipline +1");
    shop->try_on("hat_1");
    update();
    // With the hat on there are four skills and room for two. They are taken in name order, not by
    // size, so luck is left out although its 4 is the largest.
    EXPECT_EQ(shop->selected().summary_texts()[0], u"root/skill_names/@charm +3");
    EXPECT_EQ(shop->selected().summary_texts()[1], u"root/skill_names/@discipline +1");
    // Set 5 would belong to an item numbered 6, and there is none. Discipline therefore drops out
    // and health moves up to the second line.
    hero->image->set_part_set("shirt", 5);
    shop->selected().add_clothing("hat_1");
    update();
    // The plus sign is fixed in the text pattern, so a negative value shows as "+-3".
    EXPECT_EQ(shop->selected().summary_texts()[1], u"root/skill_names/@health +-3");
}

TEST_F(ClothingShop, AColourEditAppliesOrCancels)
{
    const PartColors tried = open_shirt_edit();
    EXPECT_EQ(shop->edit_part(), "shirt");
    EXPECT_EQ(shop->edit_set(), 1);
    EXPECT_TRUE(shop->customizer().visible());
    // Buying is not offered while an edit is open. The button returns once the edit ends, as the
    // selection still has a price.
    EXPECT_FALSE(shop->buy_button().visible());
    EXPECT_EQ(shop->customizer().color_sets().size(), 4u);
    drag_hue(0.6f);
    EXPECT_FLOAT_EQ(colors("shirt")[0].hue, 0.6f) << "the picture follows at the next update";
    shop->cancel_color_edit();
    EXPECT_EQ(colors("shirt"), tried);
    EXPECT_TRUE(shop->edit_part().empty());
    EXPECT_FALSE(shop->customizer().visible());
    EXPECT_TRUE(shop->buy_button().visible());

    // The cancel ended only the edit. The shirt is still on and still current, so it can be edited
    // again at once.
    shop->on_edit_clothing();
    drag_hue(0.6f);
    shop->apply_color_edit();
    EXPECT_FLOAT_EQ(colors("shirt")[0].hue, 0.6f);
    EXPECT_FALSE(shop->customizer().visible());
}

// The designers' preset store reloads the presets with the edit still
// open; a cancel afterwards still gives back the colours from before the
// edit, not the stored ones.
TEST_F(ClothingShop, StoringAPresetKeepsTheEditOpenAndACancelGoesBackToBeforeIt)
{
    const PartColors tried = open_shirt_edit();
    drag_hue(0.6f);
    // Unlike tried, these are the colours of the open edit. Storing must leave them showing, and
    // the cancel must not return to them.
    const PartColors edited = colors("shirt");
    shop->set_color_as_default();
    EXPECT_EQ(shop->edit_part(), "shirt");
    EXPECT_EQ(colors("shirt"), edited);
    shop->cancel_color_edit();
    EXPECT_EQ(colors("shirt"), tried);
}

TEST_F(ClothingShop, APickOrASubGroupChoiceCancelsAnOpenEdit)
{
    const PartColors tried = open_shirt_edit();
    drag_hue(0.6f);
    shop->shop_cart().on_item_click("hat_1");
    EXPECT_TRUE(shop->edit_part().empty());
    // The shirt stays on the hero through the hat's try-on. Only its unapplied colour is undone.
    EXPECT_EQ(colors("shirt"), tried);
    EXPECT_EQ(shown("hat"), 0);

    // The hat is current after the pick, so the shirt has to be made current again before it can
    // be edited.
    shop->selected().on_entry_click("shirt_2");
    shop->on_edit_clothing();
    drag_hue(0.7f);
    // Choosing a sub-group ends the edit by itself, with no item picked.
    shop->groups().select_group("pantaloons");
    EXPECT_TRUE(shop->edit_part().empty());
    EXPECT_EQ(colors("shirt"), tried);
}

TEST_F(ClothingShop, OutsideDesignModeTheDesignButtonsNeverShow)
{
    stock();
    open();
    update();
    shop->try_on("shirt_1");
    shop->on_edit_clothing();
    // The buttons are checked in the middle of an edit with a changed colour, with an item on and
    // something there to store.
    drag_hue(0.3f);
    EXPECT_FALSE(shop->set_default_button().visible());
    EXPECT_FALSE(shop->save_png_button().visible());
    EXPECT_FALSE(shop->export_psd_button().visible());
}

// A part whose variant has only its first two presets.
struct TwoPresets : subject_test::FakeSubjectData {
    PartColors default_colors(const std::string& part, std::uint32_t variant, std::uint32_t preset) const override
    {
        // An empty set of colours is how a variant says that it lacks a preset. Presets 0 and 1
        // come from the base class unchanged.
        return preset < 2 ? FakeSubjectData::default_colors(part, variant, preset) : PartColors{};
    }
};

TEST_F(ClothingShop, AVariantWithFewerPresetsOffersThoseItHas)
{
    // The data has to be replaced before open(), which adds the hero's parts to whatever data the
    // provider holds at that moment.
    provider.provider->data = std::make_shared<TwoPresets>();
    stock();
    open();
    update();
    shop->try_on("shirt_2");
    shop->on_edit_clothing();
    EXPECT_EQ(shop->customizer().color_sets().size(), 2u);
    // This counts the shirt's colour layers, not the presets counted on the line above. The two
    // numbers only happen to be equal.
    EXPECT_EQ(shop->customizer().colors.size(), 2u);
}

TEST_F(ClothingShop, TheTooltipFallsBackToTheSubGroupAndSharesOneOffset)
{
    item("hat_1", "hat", 10, {{"charm", 0.5f}}, {{"fire", 0.5f}});
    item("hat_2", "hat", 10, {}, {{"water", 2}});
    open();
    const std::string path = vanto::quobel_game::vor_lane::game_screen_layout_path("clothing") + "/tooltip";
    text("root/clothing_group_names/@hat", u"A hat");
    text("root/clothing_names/@hat_2", u"The blue hat");
    const auto lines = [&](const std::string& name) {
        // Each call fills a fresh panel, so no line from one item's tooltip can turn up in the
        // other's.
        vanto::quobel_game::gui::SpotsPanel panel;
        fill_clothing_tooltip(panel, *scene, *clothings->find_clothing("atelie", name));
        std::vector<std::pair<std::u16string, int>> out;
        for (const auto& spot : panel.spots()) {
            auto* text = dynamic_cast<vanto::quobel_game::gui::SpotsPanelTextSpot*>(spot.get());
            out.emplace_back(text->markup().text(), spot->position().y);
        }
        return out;
    };
    const auto first = lines("hat_1");
    ASSERT_EQ(first.size(), 3u);
    // Only hat_2 has a name text of its own, so this title is the one for the sub-group "hat".
    EXPECT_EQ(first[0].first, u"A hat");
    // Skills are rounded to whole numbers, so 0.5 shows as 1, while the defence value below keeps
    // its fraction.
    EXPECT_EQ(first[1].first, u"root/skill_names/@charm +1");
    EXPECT_EQ(first[2].first, u"root/duel_element_names/@fire 0.5");
    const auto second = lines("hat_2");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].first, u"The blue hat");
    EXPECT_EQ(second[1].second, first[1].second) << "a lone defence line stands where a first skill would";
}

} // namespace
