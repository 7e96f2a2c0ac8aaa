// The offers of the day: the weighted draw over its 101 steps, the offers
// that may run, the scripted switch, the subscription, the visit bonus, the
// prices at the offer's place and the saved block of both versions.

#include "game/catalogues/CatalogueFixture.h"
#include "game/base/Options.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/subject/ByteFixtures.h"
#include "game/town/MapObjects.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "platform/headless/HeadlessControl.h"
#include "quobel/ConfigStore.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace catalogue_fixture;
using namespace byte_fixtures;
using vanto::quobel_game::NamedProperties;

namespace {

// Tests the daily offers in a town with two buildings, using a scripted draw in place of chance. A
// test picks a share of the total weight and a day; asking for today's offer then makes the draw
// if that day has none yet, and later questions on the same day get the same offer. With offers
// enabled the four weights of 1 make a total of 4, so a share of 0.3 gives 1.2 and lands on the
// second offer. Benefits need the switch turned on first, and the claim flag on the catalogue is
// what limits a visit bonus to one per day.
struct Discounts : Town {
    std::shared_ptr<DiscountsSceneObject> discounts = std::make_shared<DiscountsSceneObject>();
    std::shared_ptr<BuildingSceneObject> taverna = std::make_shared<BuildingSceneObject>("taverna");
    std::shared_ptr<BuildingSceneObject> ratusha = std::make_shared<BuildingSceneObject>("ratusha");
    // The share of the total that the scripted draw returns.
    float share = 0.0f;

    Discounts()
    {
        // The list order is the draw order. With all four running, plain covers draws from 0 up to
        // 1, cheap up to 2, cheer up to 3 and hurry the rest. Only cheer has two benefits, which
        // the visit and warning tests rely on.
        keys({{"discounts", "discounts", "plain; cheap; cheer; hurry"},
              {"discounts/plain", "probability", "1"},
              {"discounts/cheap", "place", "taverna"},
              {"discounts/cheap", "discount", "0.2"},
              {"discounts/cheap", "probability", "1"},
              {"discounts/cheer", "place", "ratusha"},
              {"discounts/cheer", "visit_morale_bonus", "15"},
              {"discounts/cheer", "time_units_bonus", "10"},
              {"discounts/cheer", "probability", "1"},
              {"discounts/hurry", "place", "ratusha"},
              {"discounts/hurry", "dayly_speed_k", "1.5"},
              {"discounts/hurry", "probability", "1"}});
        for (const std::shared_ptr<logic::BaseSceneObject>& o :
             std::vector<std::shared_ptr<logic::BaseSceneObject>>{discounts, taverna, ratusha})
            scene->add_object(o);
        // The function reads share at the moment of the draw, so a test can change it between days
        // without installing a new one.
        discounts->set_draw([this](float total) { return total * share; });
        start();
    }

    // Today's offer after a draw at that share of the total on that day.
    std::string drawn(float at, std::uint32_t day)
    {
        // Share and day are both set before the offer is asked for, because asking is what draws.
        // On a day already drawn the share has no effect.
        share = at;
        scene->set_day(day);
        return discounts->today_discount()->name;
    }
    // Sends the switch as an action, the way a script would, with the value as text.
    void enable(const char* value)
    {
        NamedProperties record("enable_discounts");
        record.set_string("enable", value);
        post(logic::CustomAction(record));
    }
};

std::string discounts_catalogue_written(const DiscountsSceneObject& discounts)
{
    vanto::io::OMemoryStream out(false);
    discounts.write(out);
    return out.data();
}

} // namespace

TEST(ChooseOffer, TakesTheFirstOfferThatTheRunningSumPasses)
{
    DiscountData a, b, c;
    a.probability = 1;
    b.probability = 3;
    int taken_a = 0, taken_b = 0;
    // Step k draws 4k/100. Offer a, with a sum of 1, is taken for k = 0 to 24; at k = 25 the draw
    // is exactly 1, which the sum does not pass. That leaves 76 steps for b, and at k = 100 no sum
    // passes 4, so the last offer is taken.
    for (int k = 0; k <= 100; ++k) { // the 101 steps of the draw over a total of 4
        const DiscountData* taken = choose_offer({&a, &b}, 4.0f * static_cast<float>(k) / 100.0f);
        (taken == &a ? taken_a : taken_b) += 1;
    }
    EXPECT_EQ(taken_a, 25);
    EXPECT_EQ(taken_b, 76);

    a.probability = b.probability = 0; // all zero: the last one
    EXPECT_EQ(choose_offer({&a, &b, &c}, 0.0f), &c);
    // Without offers there is no last one to fall back on, so the result is null.
    EXPECT_EQ(choose_offer({}, 0.0f), nullptr);
}

TEST_F(Discounts, DrawsOncePerDayAmongTheOffersThatMayRun)
{
    // Disabled: only the offer without a benefit runs.
    EXPECT_EQ(drawn(1.0f, 1), "plain");
    // The share is still 1.0 here, which would pick hurry. The next line gets cheap, so the switch
    // only makes a new draw due and the draw itself waits for the next question.
    enable("true");
    EXPECT_EQ(drawn(0.3f, 1), "cheap"); // the switch draws again
    EXPECT_EQ(discounts->today_offer().place, "taverna");
    EXPECT_EQ(drawn(0.9f, 1), "cheap"); // once per day
    EXPECT_EQ(drawn(0.9f, 2), "hurry");

    taverna->set_enabled(false); // a locked place is skipped from the next draw
    // The total counts only offers that may run: without cheap it is 3, the draw is 1.5 and
    // cheer's sum of 2 passes it. With a total of 4 the draw would be 2 and hurry would win.
    EXPECT_EQ(drawn(0.5f, 3), "cheer");
    taverna->set_enabled(true);
    EXPECT_EQ(drawn(0.3f, 4), "cheap");

    discounts->offer_claimed = true;
    enable("false"); // mid-day: the claim stays until the next draw clears it
    EXPECT_TRUE(discounts->offer_claimed);
    EXPECT_EQ(drawn(0.0f, 4), "plain");
    EXPECT_FALSE(discounts->offer_claimed);

    NamedProperties no_value("enable_discounts");
    post(logic::CustomAction(no_value)); // without "enable": nothing
    EXPECT_EQ(discounts->draw_day(), 4);
}

TEST_F(Discounts, WithoutOffersTheDayIsDrawnEmpty)
{
    set(kScene + "/discounts", "discounts", "");
    EXPECT_TRUE(discounts->offers().empty());
    scene->set_day(5);
    // Even with nothing to draw the result can be followed: it is a blank offer, not null. The day
    // is recorded as drawn, so an offer added later that day has to wait.
    EXPECT_EQ(discounts->today_discount()->place, "");
    EXPECT_EQ(discounts->draw_day(), 5);
    set(kScene + "/discounts", "discounts", "plain");
    EXPECT_EQ(discounts->today_discount()->name, ""); // not again that day
}

TEST_F(Discounts, InDesignModeAnOfferWithMoreThanOneBenefitIsWarnedOfAndKept)
{
    using vanto::quobel::ConfigStore;
    ConfigStore::application().set_config_bool("debug/@design_mode", true);
    // The cached design mode value has to be synced after each change of the setting, both here
    // and when it is switched back.
    design_mode_value.sync();
    ASSERT_TRUE(design_mode_value.value());
    // Clears earlier records first, so that the count below covers only boxes raised by the new
    // list.
    platform::headless::ResetRecords();
    set(kScene + "/discounts", "discounts", "plain; cheer; cheap");
    const auto boxes = platform::headless::ShownMessageBoxes();
    // The setting is restored before the checks, because a failing ASSERT leaves the function and
    // would carry design mode into later tests.
    ConfigStore::application().set_config_bool("debug/@design_mode", false);
    design_mode_value.sync();
    ASSERT_EQ(boxes.size(), 1u) << "only the offer with morale and time units";
    EXPECT_EQ(boxes[0].caption, u"Warning");
    EXPECT_EQ(boxes[0].text, u"\u0421\u043a\u0438\u0434\u043a\u0430: cheer, \u0438\u0441\u043f\u043e\u043b\u044c\u0437\u043e\u0432\u0430\u043d\u0438\u0435 \u043e\u0434\u043d\u043e\u0432\u0440\u0435\u043c\u0435\u043d\u043d\u043e \u0431\u043e\u043b\u0435\u0435 \u043e\u0434\u043d\u043e\u0433\u043e \u043f\u0430\u0440\u0430\u043c\u0435\u0442\u0440\u0430.")
        << "the design tools' own words";
    EXPECT_EQ(discounts->offers().size(), 3u);
}

TEST_F(Discounts, ASubscriptionRunsAWeekFromTodayAndTheFirstFiveDaysMore)
{
    enable("true");
    scene->set_day(3);
    EXPECT_FALSE(discounts->is_subscribed());
    // The first subscription on day 3 gives 3 + 7 + 5 = 15, and day 15 itself still counts. The
    // later one on day 16 gives only 16 + 7 = 23.
    discounts->subscribe();
    EXPECT_EQ(discounts->subscribed_until, 15);
    scene->set_day(15);
    EXPECT_TRUE(discounts->is_subscribed());
    enable("false");
    EXPECT_FALSE(discounts->is_subscribed()); // off, not ended
    enable("true");
    EXPECT_TRUE(discounts->is_subscribed());
    scene->set_day(16);
    EXPECT_FALSE(discounts->is_subscribed());
    discounts->subscribe();
    EXPECT_EQ(discounts->subscribed_until, 23);
}

TEST_F(Discounts, AVisitToThePlaceGivesItsFirstBonusOnceADay)
{
    enable("true");
    hero->params.morale = 50;
    hero->params.time_units = 20;
    EXPECT_EQ(drawn(0.6f, 1), "cheer"); // morale and time units: only morale counts
    EXPECT_EQ(discounts->apply_visit_bonus("taverna"), ""); // another building
    // Returns the path of the message to show, or an empty string when nothing was given. Morale
    // goes 50 + 15 = 65, and the 10 time units of the same offer are ignored.
    EXPECT_EQ(discounts->apply_visit_bonus("ratusha"),
              "root/messages/@discounts_building_visit_morale_bonus_ratusha");
    EXPECT_EQ(hero->params.morale, 65.0f);
    EXPECT_EQ(hero->params.time_units, 20.0f);
    EXPECT_TRUE(discounts->offer_claimed);
    EXPECT_EQ(discounts->apply_visit_bonus("ratusha"), ""); // once a day
    EXPECT_EQ(hero->params.morale, 65.0f);

    // The new day's draw clears yesterday's claim. A bonus with no room to act is still used up
    // and still returns its message.
    hero->params.morale = hero->max_morale(); // full: stays full, still claimed
    EXPECT_EQ(drawn(0.6f, 2), "cheer");
    EXPECT_NE(discounts->apply_visit_bonus("ratusha"), "");
    EXPECT_EQ(hero->params.morale, hero->max_morale());

    hero->walker.set_speed(100);
    // A share of 1.0 draws the full total, which no sum passes, so the last offer is taken; the
    // speed becomes 100 * 1.5 = 150.
    EXPECT_EQ(drawn(1.0f, 3), "hurry");
    EXPECT_EQ(discounts->apply_visit_bonus("ratusha"),
              "root/messages/@discounts_building_visit_dayly_speed_k_bonus");
    EXPECT_EQ(hero->walker.speed(), 150.0f);

    EXPECT_EQ(drawn(0.3f, 4), "cheap"); // a share off is no visit bonus
    EXPECT_EQ(discounts->apply_visit_bonus("taverna"), "");
    EXPECT_FALSE(discounts->offer_claimed);

    // The building's run: the box that tells of the bonus, once.
    map.add(vanto::quobel::common_property_manager_id, ""); // its layout's home
    EXPECT_EQ(drawn(0.6f, 5), "cheer");
    // Asking at the wrong building gives no box and must not use up the bonus, which the next call
    // still gets.
    EXPECT_EQ(discounts->visit_bonus("taverna", {1024, 768}), nullptr);
    const auto box = discounts->visit_bonus("ratusha", {1024, 768});
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->position().x, (1024 - box->dimensions().width) / 2);
    EXPECT_EQ(discounts->visit_bonus("ratusha", {1024, 768}), nullptr);
}

TEST_F(Discounts, PricesAtThePlaceTakeTheOffersShare)
{
    hero->skills.set_max_value("charm", 50);
    hero->skills.set_value("charm", 50);
    enable("true");
    EXPECT_EQ(drawn(0.3f, 1), "cheap");
    // Full charm alone brings 100 down to 75. At the offer's place the share comes off that
    // reduced price: 75 * 0.8 = 60, not 100 less both shares, which would be 55.
    EXPECT_EQ(hero->discounted_price(100, "ratusha"), 75.0f);
    EXPECT_EQ(hero->discounted_price(100, "taverna"), 60.0f);
    set(kScene + "/discounts/cheap", "discount", "1.5"); // level data beyond 1: nothing to pay, never paid
    EXPECT_EQ(drawn(0.3f, 2), "cheap");
    // A share of 1.5 would give 75 * -0.5, a negative price, so the result is held at zero.
    EXPECT_EQ(hero->discounted_price(100, "taverna"), 0.0f);
}

TEST_F(Discounts, SavedBlocksOfBothVersions)
{
    enable("true");
    EXPECT_EQ(drawn(0.6f, 4), "cheer");
    discounts->subscribe();
    discounts->offer_claimed = true;
    const std::string block = discounts_catalogue_written(*discounts);

    // This object has no scene and no level, so everything checked on it, the offer's own values
    // included, must come from the block.
    DiscountsSceneObject back;
    {
        vanto::io::IMemoryStream in(block, false, 0);
        back.read(in);
        EXPECT_TRUE(in.good());
        EXPECT_EQ(in.bytes_left(), 0);
    }
    EXPECT_EQ(back.today_offer().name, "cheer");
    EXPECT_EQ(back.today_offer().visit_morale_bonus, 15.0f);
    EXPECT_EQ(back.draw_day(), 4);
    EXPECT_EQ(back.subscribed_until, 16);
    EXPECT_TRUE(back.offer_claimed);
    EXPECT_TRUE(back.discounts_enabled);
    EXPECT_EQ(discounts_catalogue_written(back), block);

    // The whole block, field by field.
    const std::string v1 = u32_bytes(1) + u32_bytes(0) + u32_bytes(1) + str_bytes("cheer") + str_bytes("ratusha") +
                           f32_bytes(0) + f32_bytes(1) + str_bytes("") + f32_bytes(15) + f32_bytes(10) +
                           f32_bytes(0) + f32_bytes(0) + u32_bytes(4) + u32_bytes(16) + std::string("\x01\x01", 2);
    // A round trip cannot notice two fields swapped in both reading and writing; comparing with
    // hand-built bytes can. The last two bytes are the claim and the switch, and 16 is the
    // subscription made on day 4.
    EXPECT_EQ(block, v1);

    // Version 0: the offer's name, place, share and weight, and the day.
    const std::string v0 = u32_bytes(0) + u32_bytes(0) + u32_bytes(0) + str_bytes("cheap") + str_bytes("taverna") +
                           f32_bytes(0.2f) + f32_bytes(1.0f) + u32_bytes(7);
    DiscountsSceneObject old;
    vanto::io::IMemoryStream in(v0, false, 0);
    old.read(in);
    EXPECT_TRUE(in.good());
    // The old layout ends after the day, so the reader must stop there. What it lacks keeps its
    // starting value: no subscription (-1), no claim and offers switched off.
    EXPECT_EQ(in.bytes_left(), 0);
    EXPECT_EQ(old.today_offer().place, "taverna");
    EXPECT_EQ(old.today_offer().discount, 0.2f);
    EXPECT_EQ(old.draw_day(), 7);
    EXPECT_EQ(old.subscribed_until, -1);
    EXPECT_FALSE(old.offer_claimed);
    EXPECT_FALSE(old.discounts_enabled);
}
