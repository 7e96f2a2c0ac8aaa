// The theatre: gains that shrink with each viewing of the day and never
// turn into a loss (in the hero, the HUD preview or the tooltip), counts per
// performance and per theatre, the spell and the skill on the viewing that
// reaches their thresholds, money checked before time, and the hover
// preview that goes when the pointer leaves the buttons; in design mode the
// back's size is stored as the screen's.

#include "game/shops/PerformanceButtonsControl.h"

#include "game/catalogues/PerformancesSceneObject.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/SceneResources.h"
#include "game/shops/ShopFixture.h"
#include "game/hud/InterfaceControl.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/logic/Actions.h"
#include "quobel/gui/Tooltip.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shop_test;
using vanto::math::Point2;

// A fixture writes level keys, opens the theatre's screen on a running session and drives it by
// direct viewings, pointer events and new-day actions. Tests call stock() and any extra level keys
// first, then open(), then watch() or hover(), and compare the hero, the recorded actions, the
// catalogues and the host's messages. The hero, the view counts and the session live on through a
// second open(), which replaces just the programme entry and the screen. watch() clears the shared
// action list, so afterwards it describes the latest viewing alone.
const std::string kTheatreScreenLayout = "root/gui/game_screens/performance";

struct Theatre : ShopFixture {
    std::shared_ptr<PerformancesSceneObject> performances = std::make_shared<PerformancesSceneObject>();
    std::shared_ptr<SpellsSceneObject> spells = std::make_shared<SpellsSceneObject>();
    std::shared_ptr<SceneResourcesObject> resources = std::make_shared<SceneResourcesObject>();
    std::shared_ptr<InterfaceSceneObject> hud = std::make_shared<InterfaceSceneObject>();
    // Built by open(); it stays null until then, and open() takes that null as the sign that the
    // session has not been started.
    std::shared_ptr<PerformanceButtonsControl> screen;
    std::vector<std::string> effects;
    vanto::quobel::Input input;

    // The screen was built on the raw pointer scene.get(), so it is released before the base
    // fixture is torn down beneath it.
    void TearDown() override
    {
        screen.reset();
        ShopFixture::TearDown();
    }

    // The theatres "theatre" and "opera_house" both play "show" (price 10,
    // 4 time units, morale 5, needs_k 0.25) and "play" (price 20, 6 units,
    // morale 8, magic 4).
    void stock()
    {
        level("performances", "performances", "theatre; opera_house");
        for (const char* group : {"theatre", "opera_house"}) {
            const std::string g = std::string("performances/") + group;
            level(g, "performances", "show; play");
            level(g + "/show", "price", "10");
            level(g + "/show", "time", "4");
            level(g + "/show", "morale", "5");
            // Each earlier viewing of the day takes this share off the full gain, so the morale
            // runs 5, 3.75, 2.5, 1.25 and then 0.
            level(g + "/show", "needs_k", "0.25");
            level(g + "/play", "price", "20");
            level(g + "/play", "time", "6");
            level(g + "/play", "morale", "8");
            level(g + "/play", "magic_units", "4");
        }
        level("spells", "groups", "global");
        level("spells/global", "spells", "gold");
        // A taught spell shows up in the tests as a learning progress of exactly this amount.
        level("spells/global/gold", "learn_units", "30");
    }
    // May be called again in one test, for another building or another mode. The layout keys are
    // written anew each time, so a size that design mode stored in an earlier round is overwritten
    // before the next screen is built.
    void open(const std::string& building = "theatre")
    {
        picture("plate", 100, 40);
        set_layout(kTheatreScreenLayout, "position", "0; 0");
        set_layout(kTheatreScreenLayout, "dimensions", "1024; 768");
        set_layout(kTheatreScreenLayout, "cols", "2");
        set_layout(kTheatreScreenLayout + "/panel", "position", "0; 0");
        set_layout(kTheatreScreenLayout + "/panel", "dimensions", "600; 600");
        set_layout(kTheatreScreenLayout + "/button/back", "normal_image", "plate");
        // Objects, handler and hero values are set up once. A second pass would start the session
        // again, record each viewing twice and wipe out the spending and gains so far.
        if (!screen) {
            scene->add_object(performances);
            scene->add_object(spells);
            scene->add_object(resources);
            scene->add_object(hud);
            start();
            // Viewings are recorded in the same list as the purchase actions, which lets a test
            // check their order against each other.
            session.dispatcher().add_handler(performance_viewed_id,
                                             [this](const logic::BaseAction& a) { actions.push_back(describe(a)); });
            // The maxima of 100 leave room above the starting values, so a gain is cut off only
            // where a test raises the hero to the cap itself.
            hero->params.base_max_morale = 100.0f;
            hero->params.base_max_time_units = 100.0f;
            hero->params.base_max_magic_units = 100.0f;
            hero->params.money = 1000.0f;
            hero->params.time_units = 100.0f;
            hero->params.morale = 10.0f;
            // A fed hero keeps the hunger alarm out of the way; the alarm would swallow the first
            // click of a test that is about something else.
            hero->params.ate_today = true;
        }
        // The programme is set by hand, so the buttons are known. It must be in place before the
        // screen is built for the same building.
        performances->programme[building] = {"show", "play"};
        screen = std::make_shared<PerformanceButtonsControl>(scene.get(), building);
        host.install(*screen);
    }
    // The morale gained by one viewing.
    float watch(const std::string& name)
    {
        // The result is the change in the hero, not the gain the screen computed: a refused
        // viewing, or one at the morale cap, gives 0.
        const float before = hero->params.morale;
        actions.clear();
        screen->watch(name);
        return hero->params.morale - before;
    }
    void new_day() { session.dispatcher().dispatch(logic::BaseAction(new_day_id)); }
    // In the screen's absolute coordinates, so that it can be used as a pointer position; the
    // halves are rounded down.
    Point2<int> centre(const std::string& name) const
    {
        const vanto::quobel::Control* button = screen->item_button(name);
        const Point2<int> at = button->absolute_position();
        return {at.x + button->dimensions().width / 2, at.y + button->dimensions().height / 2};
    }
    // A move over the button, which took the event.
    void hover(const std::string& name)
    {
        input.set_position(centre(name));
        vanto::quobel::PositionEvent event(input, {0, 0});
        // The event is marked as taken by the button, as it would be after passing through it;
        // leave() sends its move without a handler.
        event.set_handler(screen->item_button(name));
        screen->handle(event);
    }
    void leave()
    {
        // Still inside the 1024 by 768 screen but beyond the 600 by 600 panel, so no button lies
        // under the pointer.
        input.set_position({900, 700});
        vanto::quobel::PositionEvent event(input, {0, 0});
        screen->handle(event);
    }
    std::map<std::string, float> previews() const
    {
        // Without a HUD control the map is empty as well. A test that expects an empty map for
        // another reason therefore updates the HUD and asserts its control first.
        return hud->control() ? hud->control()->stat_previews() : std::map<std::string, float>{};
    }
};

TEST_F(Theatre, GainsShrinkToNothingNeverALossAndComeBackOnANewDay)
{
    stock();
    open();
    std::vector<float> gains;
    // Six viewings cost 60 money and 24 time units out of 1000 and 100, so none is refused. The
    // fifth gain is 5 * (1 - 0.25 * 4) = 0, and the sixth would be -1.25 without the lower limit.
    for (int i = 0; i < 6; ++i)
        gains.push_back(watch("show"));
    // The running morale 10, 15, 18.75, 21.25, 22.5 is exact in binary, so the differences can be
    // compared without a tolerance.
    EXPECT_EQ(gains, (std::vector<float>{5.0f, 3.75f, 2.5f, 1.25f, 0.0f, 0.0f}));
    EXPECT_EQ(actions, (std::vector<std::string>{"spend_stat_param_effect time_units", "money_spent theatre 10",
                                                 "performance_viewed theatre/show"}))
        << "no morale effect for a viewing that gives nothing";
    new_day();
    EXPECT_FLOAT_EQ(watch("show"), 5.0f);
}

TEST_F(Theatre, AViewingPaysSpendsAndTellsInOrder)
{
    stock();
    open();
    // Exactly the price and the time of "show": having just enough must pass, and both end at
    // zero.
    hero->params.money = 10.0f;
    hero->params.time_units = 4.0f;
    watch("show");
    EXPECT_EQ(actions, (std::vector<std::string>{"get_stat_param_effect morale", "spend_stat_param_effect time_units",
                                                 "money_spent theatre 10", "performance_viewed theatre/show"}));
    EXPECT_FLOAT_EQ(hero->money(), 0.0f);
    EXPECT_FLOAT_EQ(hero->params.time_units, 0.0f);
    // This test writes no text for the key, and the line comes out as the key itself.
    EXPECT_EQ(host.line(), u"root/common/@performance_viewed");
    EXPECT_EQ(played_sounds(), (std::vector<std::string>{"money_spent", "performance_viewed"}));
}

TEST_F(Theatre, CountsArePerPerformanceAndPerTheatre)
{
    stock();
    open();
    watch("show");
    watch("show");
    EXPECT_FLOAT_EQ(watch("play"), 8.0f) << "another performance starts afresh";
    // The counts are kept in the catalogue object that both screens share, so the 5 comes from a
    // separate count for the building, not from a fresh start.
    open("opera_house");
    EXPECT_FLOAT_EQ(watch("show"), 5.0f) << "the same performance in another theatre starts afresh";
}

// The show costs 10 money and 4 time units. With 9 and 3 both are missing and only the money is
// reported; with 100 and 3 the time is reported and the host is asked once to go to sleep.
TEST_F(Theatre, MoneyIsCheckedBeforeTime)
{
    const struct {
        const char* name;
        float money;
        float time;
        const char16_t* line;
        int go_sleeps;
    } cases[] = {
        {"short of both", 9.0f, 3.0f, u"root/common/@not_enough_money", 0},
        {"short of time", 100.0f, 3.0f, u"root/common/@not_enough_time_units", 1},
    };
    stock();
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hero->params.money = c.money;
        hero->params.time_units = c.time;
        // The host serves both cases, so its counter starts from zero in each.
        host.go_sleeps = 0;
        EXPECT_FLOAT_EQ(watch("show"), 0.0f);
        EXPECT_TRUE(actions.empty());
        EXPECT_EQ(host.line(), c.line);
        EXPECT_EQ(host.go_sleeps, c.go_sleeps);
        EXPECT_FLOAT_EQ(hero->money(), c.money);
    }
}

// A hungry hero whose time after the show would not reach a meal hears the
// alarm and nothing else happens; the same click then goes through.
TEST_F(Theatre, TheHungerAlarmComesOnceADayBeforeTheChecks)
{
    stock();
    open();
    hero->params.ate_today = false;
    hero->params.money = 100.0f;
    // The show takes 4 units and would leave 0.5. The amount still covers the show itself, so the
    // second click is not stopped by the time check.
    hero->params.time_units = 4.5f;
    // With a line already there, an unchanged last line proves that the alarm added none; an empty
    // list would not show which line was kept.
    host.messages.push_back(u"earlier");
    watch("show");
    EXPECT_EQ(actions, (std::vector<std::string>{"not_eat_alarm"}));
    EXPECT_FLOAT_EQ(hero->money(), 100.0f);
    EXPECT_FLOAT_EQ(hero->params.time_units, 4.5f);
    EXPECT_EQ(host.line(), u"earlier") << "the alarm writes no line";
    watch("show");
    EXPECT_FLOAT_EQ(hero->money(), 90.0f) << "once a day";
    EXPECT_EQ(host.line(), u"root/common/@performance_viewed");
}

TEST_F(Theatre, ASpellTheCatalogueLacksTeachesNothingAndTheViewingCounts)
{
    stock();
    level("performances/theatre/show", "spell_group", "global");
    level("performances/theatre/show", "spell_name", "missing");
    // One viewing is enough to reach the threshold, so the lookup of the absent spell really takes
    // place.
    level("performances/theatre/show", "learn_spell_views_count", "1");
    open();
    watch("show");
    EXPECT_EQ(performances->view_count("theatre", "show"), 1u);
    EXPECT_FLOAT_EQ(hero->money(), 990.0f);
    // Both lookups must find no entry: neither the absent name nor the spell of the same group
    // that does exist may be given progress.
    float progress = 0.0f;
    EXPECT_FALSE(spells->learn_progress("global", "missing", progress));
    EXPECT_FALSE(spells->learn_progress("global", "gold", progress));
}

TEST_F(Theatre, MoraleAtItsCapGivesNoEffectButTheViewingCosts)
{
    stock();
    open();
    hero->params.morale = 100.0f;
    watch("show");
    // In an ordinary viewing the morale effect comes first; here the time effect has moved to the
    // front.
    EXPECT_EQ(actions.front(), "spend_stat_param_effect time_units");
    EXPECT_FLOAT_EQ(hero->money(), 990.0f);
}

// The hero's magic goes from 1 to 1 + 4 = 5, yet no effect is announced for it. The whole list is
// searched because the other effects of the viewing are allowed.
TEST_F(Theatre, MagicRisesWithTheManaBarHidden)
{
    stock();
    open();
    hero->params.magic_units = 1.0f;
    watch("play");
    EXPECT_FLOAT_EQ(hero->params.magic_units, 5.0f);
    for (const std::string& a : actions)
        EXPECT_NE(a, "get_stat_param_effect magic_units");
}

// No views count is written here, so the test also fixes the default threshold at five.
TEST_F(Theatre, TheSpellOnTheFifthViewingNotTheSixthAndAgainOnALaterDay)
{
    stock();
    level("performances/theatre/show", "spell_group", "global");
    level("performances/theatre/show", "spell_name", "gold");
    open();
    float progress = 0.0f;
    for (int i = 0; i < 4; ++i)
        watch("show");
    // Before the spell has been taught there is no entry at all, and the lookup returns false.
    EXPECT_FALSE(spells->learn_progress("global", "gold", progress));
    watch("show");
    ASSERT_TRUE(spells->learn_progress("global", "gold", progress));
    EXPECT_FLOAT_EQ(progress, 30.0f);
    // Set back to zero so that a second grant would be seen. The entry itself remains, which is
    // why the later lookups need not check the return value.
    spells->set_learn_progress("global", "gold", 0.0f);
    watch("show");
    spells->learn_progress("global", "gold", progress);
    EXPECT_FLOAT_EQ(progress, 0.0f) << "not again on the sixth";
    new_day();
    for (int i = 0; i < 5; ++i)
        watch("show");
    spells->learn_progress("global", "gold", progress);
    EXPECT_FLOAT_EQ(progress, 30.0f);
}

// The views count per day: four on each of two days never make five, and
// with one view needed the first view of every day teaches the spell again.
TEST_F(Theatre, TheSpellCountsTheViewsOfOneDayOnly)
{
    stock();
    level("performances/theatre/show", "spell_group", "global");
    level("performances/theatre/show", "spell_name", "gold");
    open();
    float progress = 0.0f;
    for (int day = 0; day < 2; ++day) {
        for (int i = 0; i < 4; ++i)
            watch("show");
        // Confirms that all four viewings went through; refused ones would make the check after
        // the loop pass for the wrong reason.
        ASSERT_EQ(performances->view_count("theatre", "show"), 4u);
        new_day();
    }
    EXPECT_FALSE(spells->learn_progress("global", "gold", progress)) << "four a day teach nothing";

    // Written while the session is running, and the next viewing already goes by it.
    level("performances/theatre/show", "learn_spell_views_count", "1");
    for (int day = 0; day < 2; ++day) {
        SCOPED_TRACE(day);
        watch("show");
        ASSERT_TRUE(spells->learn_progress("global", "gold", progress));
        EXPECT_FLOAT_EQ(progress, 30.0f) << "the first view of the day teaches";
        spells->set_learn_progress("global", "gold", 0.0f);
        watch("show");
        spells->learn_progress("global", "gold", progress);
        EXPECT_FLOAT_EQ(progress, 0.0f) << "not the second";
        ASSERT_EQ(performances->view_count("theatre", "show"), 2u);
        new_day();
    }
}

TEST_F(Theatre, ThresholdsOfZeroNeverTeach)
{
    stock();
    level("performances/theatre/show", "spell_group", "global");
    level("performances/theatre/show", "spell_name", "gold");
    level("performances/theatre/show", "learn_spell_views_count", "0");
    level("performances/theatre/show", "skill_name", "charm");
    level("performances/theatre/show", "skill_views_count", "0");
    open();
    // The skill has room to rise from 0 to 10, so a value still at 0 means that nothing was
    // granted, not that it was cut off.
    hero->skills.set_max_value("charm", 10.0f);
    hero->skills.set_value("charm", 0.0f);
    for (int i = 0; i < 3; ++i)
        watch("show");
    float progress = 0.0f;
    EXPECT_FALSE(spells->learn_progress("global", "gold", progress));
    EXPECT_FLOAT_EQ(hero->skills.value("charm"), 0.0f);
    EXPECT_EQ(screen->skill_message_box(), nullptr);
}

// The skill is due on the second viewing: 3 + 2 = 5, while 10 + 2 stays at the maximum of 10. The
// box appears in both cases.
TEST_F(Theatre, TheSkillRisesOnItsViewingAndAtItsMaximumTheBoxStillTells)
{
    const struct {
        const char* name;
        float value;
        float after;
    } cases[] = {{"below the maximum", 3.0f, 5.0f}, {"at the maximum", 10.0f, 10.0f}};
    stock();
    level("performances/theatre/show", "skill_name", "charm");
    level("performances/theatre/show", "skill_views_count", "2");
    level("performances/theatre/show", "skill_value", "2");
    open();
    hero->skills.set_max_value("charm", 10.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count starts afresh in each case, so the first viewing is below the threshold and
        // the second one reaches it.
        new_day();
        // Emptied for each case, so the size checked below counts the box of this round and not
        // the one before.
        attached.clear();
        hero->skills.set_value("charm", c.value);
        watch("show");
        EXPECT_TRUE(attached.empty());
        watch("show");
        EXPECT_FLOAT_EQ(hero->skills.value("charm"), c.after);
        EXPECT_NE(screen->skill_message_box(), nullptr);
        EXPECT_EQ(attached.size(), 1u) << "the box tells";
        watch("show");
        EXPECT_FLOAT_EQ(hero->skills.value("charm"), c.after) << "once a day";
    }
}

// The tooltip shows the gain, the preview the value the hero would end up with: morale 10 + 5 = 15
// and time 100 - 4 = 96.
TEST_F(Theatre, TheTooltipAndThePreviewShowNoLoss)
{
    stock();
    text("root/common/@performance_desc", u"morale %morale% mana %mana%");
    open();
    hud->on_update(0.0f);
    ASSERT_NE(hud->control(), nullptr);
    hover("show");
    ASSERT_NE(screen->performance_tooltip(), nullptr);
    EXPECT_EQ(screen->tooltip_lines().at(2), u"morale 5 mana 0");
    EXPECT_EQ(previews(), (std::map<std::string, float>{{"magic_units", 0.0f}, {"morale", 15.0f}, {"time_units", 96.0f}}));
    // After five viewings the next gain would be 5 * (1 - 0.25 * 5) = -1.25; both the tooltip and
    // the preview must treat it as 0.
    for (int i = 0; i < 5; ++i)
        watch("show");
    // The pointer leaves and comes back, so the tooltip and the preview are those of a new hover,
    // made with the new count.
    leave();
    hover("show");
    EXPECT_EQ(screen->tooltip_lines().at(2), u"morale 0 mana 0");
    EXPECT_FLOAT_EQ(previews().at("morale"), hero->params.morale) << "the sixth viewing previews no loss";
    leave();
    EXPECT_EQ(screen->performance_tooltip(), nullptr);
    EXPECT_TRUE(previews().empty());
}

TEST_F(Theatre, WithoutTheTimeTheTooltipShowsButNoPreview)
{
    stock();
    open();
    hud->on_update(0.0f);
    ASSERT_NE(hud->control(), nullptr);
    // One unit less than the show needs. The description is still of use, but a preview would
    // promise a result the hero cannot reach.
    hero->params.time_units = 3.0f;
    hover("show");
    EXPECT_NE(screen->performance_tooltip(), nullptr);
    EXPECT_TRUE(previews().empty());
}

TEST_F(Theatre, APressHidesTheTooltipUntilThePointerLeavesTheButton)
{
    stock();
    open();
    hover("show");
    ASSERT_NE(screen->performance_tooltip(), nullptr);
    input.set_position(centre("show"));
    vanto::quobel::SelectPressEvent press(input);
    press.set_handler(screen->item_button("show"));
    screen->handle(press);
    EXPECT_EQ(screen->performance_tooltip(), nullptr);
    // Another move over the same button is not enough to bring the tooltip back.
    hover("show");
    EXPECT_EQ(screen->performance_tooltip(), nullptr);
    // The first move over another button ends the press, and one more move follows before the
    // tooltip is looked for.
    hover("play");
    EXPECT_EQ(screen->pressed_button(), nullptr);
    hover("play");
    EXPECT_NE(screen->performance_tooltip(), nullptr);
}

// The gain is the full value times (1 - needs_k * earlier viewings): 8 * (1 - 0.5) = 4 for morale
// and 4 * (1 - 0.75) = 1 for magic. It goes below zero by itself, 8 * (1 - 1.5) = -4 after six
// viewings, so callers need shown_gain() to limit it to 0.
TEST(PerformanceGains, ShrinkByTheDecayPerEarlierViewing)
{
    PerformanceDataProp record;
    record.morale = 8.0f;
    record.magic_units = 4.0f;
    record.needs_k = 0.25f;
    EXPECT_FLOAT_EQ(performance_morale_gain(record, 0), 8.0f);
    EXPECT_FLOAT_EQ(performance_morale_gain(record, 2), 4.0f);
    EXPECT_FLOAT_EQ(performance_magic_gain(record, 3), 1.0f);
    EXPECT_FLOAT_EQ(performance_morale_gain(record, 6), -4.0f);
    EXPECT_FLOAT_EQ(shown_gain(performance_morale_gain(record, 6)), 0.0f);
}

TEST_F(Theatre, DesignModeStoresTheBacksSizeAsTheScreens)
{
    // A size unlike the 1024 by 768 that open() writes, so the two sources cannot be confused.
    picture("gui/windows/theatre_back", 640, 480);
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design ? "design" : "plain");
        // The mode holds until the end of the round, so it must be set before open() builds the
        // screen.
        const DesignModeScope mode(design);
        open();
        const vanto::math::Dimensions2<int> size = design ? vanto::math::Dimensions2<int>{640, 480}
                                                          : vanto::math::Dimensions2<int>{1024, 768};
        EXPECT_EQ(value(vanto::quobel::common_property_manager_id, kTheatreScreenLayout, "dimensions"),
                  std::to_string(size.width) + "; " + std::to_string(size.height));
        EXPECT_EQ(screen->dimensions(), size);
    }
}

} // namespace
