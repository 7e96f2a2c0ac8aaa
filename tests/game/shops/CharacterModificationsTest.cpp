// The parlour: a slot's colour edited in the customizer shows on the hero
// at once (the skin's on his face too), is paid for at the price of the
// moment the edit began, and is put back by a cancel, by another slot's
// change click and by leaving.

#include "game/shops/CharacterModificationsButtonsControl.h"

#include "game/base/GamePaths.h"
#include "game/interface/ColourCustomizer.h"
#include "game/shops/ShopFixture.h"
#include "game/subject/FakeSubjectData.h"
#include "game/subject/SubjectImage.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shop_test;

struct Parlour : ShopFixture {
    subject_test::ProviderScope provider;
    std::shared_ptr<CharacterModificationsButtonsControl> parlour;
    PartColors original;

    void TearDown() override
    {
        parlour.reset();
        ShopFixture::TearDown();
    }

    // The body's variant 0 has `slots` colours; the prices are the layout's.
    void open(std::uint32_t slots = 3)
    {
        provider.provider->data->add_part("body", {slots});
        hero->image = std::make_shared<SubjectImage>();
        ASSERT_TRUE(hero->image->create("boy_set", "hero", "characters", nullptr));
        hero->image->set_part_set("body", 0);
        ASSERT_TRUE(hero->image->get_part_colors("body", original));
        const std::string path = game_screen_layout_path("char_mod");
        set_layout(path, "change_skin_price", "10");
        set_layout(path, "change_hair_price", "12.7");
        set_layout(path, "change_eye_price", "30");
        text("root/common/@not_enough_money", u"Not enough money");
        start();
        session.dispatcher().add_handler(character_modified_id,
                                         [this](const logic::BaseAction&) { actions.push_back("character_modified"); });
        parlour = std::make_shared<CharacterModificationsButtonsControl>(scene.get());
        host.install(*parlour);
    }
    PartColors body() const
    {
        PartColors colors;
        hero->image->get_part_colors("body", colors);
        return colors;
    }
    // The hero's picture as a saved game holds it.
    PartChoices saved_look() const
    {
        vanto::io::OMemoryStream out(false);
        hero->image->write(out);
        vanto::io::IMemoryStream in(out.data(), false);
        std::uint32_t version = 1;
        in >> version;
        PartChoices written;
        read_subject_parts(in, written);
        return written;
    }
    // Moves the customizer's hue and lets the screen follow.
    void drag_hue(float hue)
    {
        parlour->customizer().hue_slider().set_value(hue);
        parlour->on_update(0.01f);
    }
};

TEST_F(Parlour, AnEditOffersTheSlotsPresetsAndPreviewsTheCustomizersColour)
{
    open();
    parlour->on_change_hair();
    EXPECT_EQ(parlour->edited_slot(), 1);
    EXPECT_TRUE(parlour->customizer().visible());
    EXPECT_TRUE(parlour->picture().visible());
    EXPECT_TRUE(parlour->pay_button().visible());
    EXPECT_EQ(parlour->customizer().color_sets().size(), 4u);
    ASSERT_EQ(parlour->customizer().colors.size(), 1u);
    // The sliders take the colour as 1 - lighter and 1 - darker, which
    // may round it by a hair.
    const PartColor offered = parlour->customizer().colors[0].color;
    EXPECT_FLOAT_EQ(offered.hue, original[1].hue);
    EXPECT_NEAR(offered.lighter, original[1].lighter, 1e-6);
    EXPECT_NEAR(offered.darker, original[1].darker, 1e-6);
    EXPECT_TRUE(parlour->customizer().hue_slider().visible());
    EXPECT_FALSE(parlour->customizer().back_button.visible());
    EXPECT_EQ(parlour->saved_colors(), original);

    drag_hue(0.75f);
    const PartColors shown = body();
    EXPECT_FLOAT_EQ(shown[1].hue, 0.75f);
    EXPECT_EQ(shown[0], original[0]);
    EXPECT_EQ(shown[2], original[2]);
}

TEST_F(Parlour, MoneyEqualToTheTruncatedPricePaysItAndTheActionsComeInOrder)
{
    open();
    hero->set_money(13.0f);
    parlour->on_change_hair();
    EXPECT_EQ(parlour->edit_price(), 13u) << "12.7 at the hero's price";
    drag_hue(0.4f);
    parlour->on_pay();
    EXPECT_EQ(hero->money(), 0.0f);
    EXPECT_EQ(actions, (std::vector<std::string>{"character_modified", "money_spent morf 13"}));
    EXPECT_EQ(parlour->edited_slot(), -1);
    EXPECT_FALSE(parlour->customizer().visible());
    EXPECT_FALSE(parlour->pay_button().visible());
    EXPECT_FLOAT_EQ(body()[1].hue, 0.4f) << "the paid colour stays";
    parlour.reset();
    EXPECT_FLOAT_EQ(body()[1].hue, 0.4f) << "leaving after paying keeps it";
}

TEST_F(Parlour, ARefusedPaymentKeepsTheEditOpenAndThePreviewOn)
{
    open();
    hero->set_money(29.0f);
    parlour->on_change_eye();
    drag_hue(0.9f);
    parlour->on_pay();
    EXPECT_EQ(host.line(), u"Not enough money");
    EXPECT_EQ(hero->money(), 29.0f);
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(parlour->edited_slot(), 2);
    EXPECT_TRUE(parlour->customizer().visible());
    EXPECT_FLOAT_EQ(body()[2].hue, 0.9f);
}

TEST_F(Parlour, CancelAndLeavingPutTheSlotBack)
{
    open();
    parlour->on_change_skin();
    drag_hue(0.3f);
    ASSERT_NE(body(), original);
    parlour->on_cancel_edit();
    EXPECT_EQ(body(), original);
    EXPECT_EQ(parlour->edited_slot(), -1);
    EXPECT_FALSE(parlour->customizer().visible());
    EXPECT_FALSE(parlour->cancel_edit_button().visible());

    parlour->on_change_skin();
    drag_hue(0.6f);
    parlour->on_close();
    EXPECT_EQ(body(), original) << "the building closing";

    parlour->on_change_skin();
    drag_hue(0.6f);
    parlour.reset();
    EXPECT_EQ(body(), original) << "the screen going";
}

TEST_F(Parlour, ASecondChangeClickEndsTheFirstEditBeforeStartingItsOwn)
{
    open();
    hero->set_money(100.0f);
    parlour->on_change_skin();
    drag_hue(0.55f);
    parlour->on_change_eye();
    EXPECT_EQ(body(), original) << "the unpaid skin colour is undone";
    EXPECT_EQ(parlour->saved_colors(), original);
    EXPECT_EQ(parlour->edited_slot(), 2);
    EXPECT_EQ(parlour->edit_price(), 30u);
    drag_hue(0.2f);
    parlour->on_cancel_edit();
    EXPECT_EQ(body(), original) << "a cancel cannot keep the first preview";
}

// The game is saved when the window closes, whatever screen is open: an
// edit not paid for is no part of the saved look, a paid one is.
TEST_F(Parlour, AGameSavedDuringAnEditKeepsTheLookFromBeforeIt)
{
    open();
    hero->set_money(100.0f);
    const PartChoices before = hero->image->choices();
    parlour->on_change_hair();
    drag_hue(0.4f);
    ASSERT_NE(body(), original);
    EXPECT_EQ(saved_look(), before) << "saved during the edit";
    parlour->on_cancel_edit();
    EXPECT_FALSE(hero->image->preview());
    EXPECT_EQ(saved_look(), before);

    parlour->on_change_hair();
    drag_hue(0.4f);
    const PartColors paid = body();
    parlour->on_pay();
    EXPECT_FALSE(hero->image->preview());
    EXPECT_EQ(saved_look().at("body").colors, paid) << "paid for, it is the hero's";
    parlour->on_change_eye();
    drag_hue(0.8f);
    parlour.reset();
    EXPECT_EQ(body(), paid) << "leaving puts back the edit, not the paid colour";
    EXPECT_FALSE(hero->image->preview());
}

// The face takes its skin from the head's first colour, which the wizard
// gives the body's skin: the skin slot recolours the face with the arms and
// legs, the other slots leave the head alone, and what a cancel puts back
// on the body it puts back on the face.
TEST_F(Parlour, TheSkinsColourReachesTheFaceAndGoesBackWithTheBodys)
{
    provider.provider->data->add_part("head", {2});
    open();
    hero->image->set_part_set("head", 0);
    const auto head = [this] {
        PartColors colors;
        hero->image->get_part_colors("head", colors);
        return colors;
    };
    const PartColors face = head();
    ASSERT_EQ(face.size(), 2u);
    hero->set_money(100.0f);

    parlour->on_change_hair();
    drag_hue(0.4f);
    EXPECT_EQ(head(), face) << "the hair's colour on the head";
    parlour->on_change_skin();
    drag_hue(0.3f);
    EXPECT_EQ(head()[0], body()[0]) << "the face keeps its old skin";
    EXPECT_EQ(head()[1], face[1]);
    parlour->on_cancel_edit();
    EXPECT_EQ(head(), face);

    parlour->on_change_skin();
    drag_hue(0.7f);
    parlour->on_pay();
    EXPECT_EQ(head()[0], body()[0]);
    EXPECT_NE(head()[0], face[0]) << "the paid skin left the face";
}

TEST_F(Parlour, ABodyWithFewerColoursThanSlotsDisablesTheMissingSlots)
{
    open(2);
    EXPECT_TRUE(parlour->change_button(1).enabled());
    EXPECT_FALSE(parlour->change_button(2).enabled());
    parlour->on_change_eye();
    EXPECT_EQ(parlour->edited_slot(), -1);
    EXPECT_FALSE(parlour->customizer().visible());
    parlour->on_change_hair();
    EXPECT_EQ(parlour->edited_slot(), 1);
}

} // namespace
