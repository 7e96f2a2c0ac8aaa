// The hero's day: walking spends time units, the day end rests him, counts
// his gains and penalties and gives the next day's time units, the morning
// brings the newspaper or its prompt, and his events change his state.

#include "game/base/GameEvents.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/PetsSceneObject.h"
#include "game/catalogues/VehiclesSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/base/ControlMovers.h"
#include "game/scene/Helpers.h"
#include "game/shops/NewsPaperPage.h"
#include "game/scene/Scene.h"
#include "game/session/Game.h"
#include "game/scene/TownBox.h"
#include "game/windows/SleepScreenControl.h"
#include "quobel/gui/Events.h"
#include "game/town/MapObjects.h"
#include "game/ways/WayPointsFixture.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
namespace logic = vanto::quobel_game::logic;
using vanto::quobel_game::NamedProperties;

namespace {

const std::string kScene = "root/scenes/main";

// The player's clicks on the report: the first ends the animation, the
// one after the box opened closes it.
void close_report(vanto::quobel::Control& report)
{
    const vanto::quobel::Input input;
    report.handle(vanto::quobel::SelectPressEvent(input));
    // The box opens in an update, so one has to run between the two clicks; zero seconds are
    // enough. Closing the report does not remove it from the hero: his next on_update() lets it
    // go, which is why callers run one afterwards.
    report.on_update(0.0f);
    report.handle(vanto::quobel::SelectPressEvent(input));
}

// A small level with a hero, his home and the catalogues he can own things from, attached to a
// running session so that posted actions reach him. Tests change his parameters directly, drive
// him with on_update() and read the outcome from his fields and from the recorded events.
struct DayCycle : way_points_fixture::Level {
    vanto::properties::PropertyManager* common = nullptr;
    logic::BaseGameSession session;
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<FurnituresSceneObject> furnitures = std::make_shared<FurnituresSceneObject>();
    std::shared_ptr<PetsSceneObject> pets = std::make_shared<PetsSceneObject>();
    std::shared_ptr<DiscountsSceneObject> discounts = std::make_shared<DiscountsSceneObject>();
    std::shared_ptr<VehiclesSceneObject> vehicles = std::make_shared<VehiclesSceneObject>();
    std::shared_ptr<BuildingSceneObject> home = std::make_shared<BuildingSceneObject>("dom");
    std::vector<std::string> heard;
    std::unique_ptr<logic::PacketActionRegistrator> listener;

    DayCycle()
    {
        common = map.add(vanto::quobel::common_property_manager_id, "");
        // Three points in a row, 100 apart and linked only to their neighbours, so a walk from
        // point_1 to point_3 passes point_2. The home stands at point_3.
        count("3");
        point(1, 0, 0, "point_2");
        point(2, 100, 0, "point_1; point_3");
        point(3, 200, 0, "point_2");
        set(kScene + "/furnitures", "groups", "mebel");
        set(kScene + "/furnitures/mebel", "furnitures", "chair; lamp; rug");
        set(kScene + "/furnitures/mebel/lamp", "magic", "2");
        set(kScene + "/furnitures/mebel/rug", "magic", "-1");
        set(kScene + "/pets", "groups", "zoo");
        set(kScene + "/pets/zoo", "pets", "cat; dog");
        set(kScene + "/pets/zoo/dog", "morale", "-2");
        set(kScene + "/vehicles", "groups", "garage");
        set(kScene + "/vehicles/garage", "vehicles", "bicycle");
        set(kScene + "/vehicles/garage/bicycle", "fun_factor", "1.2");
        set(kScene + "/objects/dom", "subject_point", "point_3");
        hero->needs_init = false;
        hero->params.home = "dom";
        hero->params.morale = 80;
        hero->params.magic_units = 50;
        // Fed by default, so the hunger penalties appear only in tests that clear this flag.
        hero->params.ate_today = true;
        for (const std::shared_ptr<logic::BaseSceneObject>& o : std::vector<std::shared_ptr<logic::BaseSceneObject>>{
                 hero, furnitures, pets, discounts, vehicles, home})
            scene->add_object(o);
        game->add_object(scene);
        session.attach_game(game, true);
        listener = std::make_unique<logic::PacketActionRegistrator>(session.dispatcher());
        // The handler stores the names in the order they arrive, which lets count_of() also prove
        // that an event did not happen.
        for (const vanto::NameId& id : {new_day_id, waked_up_id, not_eat_alarm_id})
            listener->add_handler(id, [this](const logic::BaseAction& a) { heard.push_back(a.id.name()); });
    }
    ~DayCycle() override
    {
        // The listener is registered with the session's dispatcher, so it is released before the
        // game is detached and the session destroyed.
        listener.reset();
        session.detach_game();
    }
    void set_common(const std::string& node_name, const std::string& key, const std::string& value)
    {
        // Reuses an existing node, so several properties can be put on one node by repeated calls,
        // as the newspaper test does with position and dimensions.
        vanto::properties::Properties* n = common->find(node_name);
        property_test::add(n ? n : common->create_node(node_name), key, value);
    }
    void post(const logic::BaseAction& action) { session.dispatcher().dispatch(action); }
    // One frame with the day spent.
    void end_day()
    {
        // Spent time units are what ends a day. The update is zero seconds long, so no walk or
        // countdown moves on with it.
        hero->params.time_units = 0;
        hero->on_update(0.0f);
    }
    int count_of(const std::string& id) const { return static_cast<int>(std::count(heard.begin(), heard.end(), id)); }
};

} // namespace

TEST_F(DayCycle, TheDayEndCountsRestGainsAndPenalties)
{
    // A new day starts from 100 time units. Below 80 morale, half of what is missing to 100 is
    // taken off: morale 50 costs 25, morale 30 costs 35. Hunger costs another 12.5 units and 25
    // morale. The first row thus gives 100 - 12.5 - 25 = 62.5; the third would give 100 - 12.5 -
    // 80 = 7.5 and is raised to the floor of 25. The morale penalty uses morale after the rest but
    // before the hunger loss: 30 rises to 70 by resting and costs 15, while the unfed 50 costs 25,
    // not 37.5.
    const struct {
        const char* name;
        std::uint32_t mode;
        float morale;
        bool ate;
        float unspent;
        std::vector<std::string> furniture, pets;
        float time, morale_after, magic_after;
        NightValues night;
    } rows[] = {
        {"half morale, unfed", 0, 50, false, 0, {}, {}, 62.5f, 25, 50, {0, 0, 0, 0, 25, 12.5f, 25}},
        {"no morale, unfed", 0, 0, false, 0, {}, {}, 37.5f, 0, 50, {0, 0, 0, 0, 25, 12.5f, 50}},
        {"the floor of a quarter", 0, -60, false, 0, {}, {}, 25, 0, 50, {0, 0, 0, 0, 25, 12.5f, 80}},
        {"morale at 0.8 of the maximum", 0, 80, true, 0, {}, {}, 100, 80, 50, {}},
        {"pets, one negative", 0, 80, true, 0, {}, {"cat", "dog"}, 100, 90, 50, {0, 0, 15, 0, 0, 0, 0}},
        {"furniture magic, capped", 0, 80, true, 0, {"lamp", "rug"}, {}, 100, 80, 100, {0, 0, 0, 10, 0, 0, 0}},
        {"two rounds of rest", 0, 30, true, 45, {}, {}, 85, 70, 50, {40, 0, 0, 0, 0, 0, 15}},
        {"rest with furniture", 0, 20, true, 45, {"chair", "lamp"}, {}, 100, 80, 64,
         {60, 4, 0, 10, 0, 0, 0}},
        {"no rest in hardcore", 1, 30, true, 45, {}, {}, 65, 30, 50, {0, 0, 0, 0, 0, 0, 35}},
    };
    // The same hero lives through the rows one after another, so whatever a row depends on is set
    // again here, including the difficulty and the owned things.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        game->difficulty = row.mode;
        hero->params.morale = row.morale;
        // The capped row starts at 95, so that the 10 magic from the furniture would pass 100 and
        // has to be cut. The rug's negative magic takes nothing away from those 10.
        hero->params.magic_units = row.name == std::string("furniture magic, capped") ? 95 : 50;
        hero->params.ate_today = row.ate;
        hero->unspent_time_units = row.unspent;
        furnitures->owned().clear();
        for (const std::string& item : row.furniture)
            furnitures->owned()["mebel"].insert(item);
        pets->owned().clear();
        for (const std::string& pet : row.pets)
            pets->owned()["zoo"].insert(pet);
        end_day();
        EXPECT_FLOAT_EQ(hero->params.time_units, row.time);
        EXPECT_FLOAT_EQ(hero->params.morale, row.morale_after);
        EXPECT_FLOAT_EQ(hero->params.magic_units, row.magic_after);
        // Leftover time is used up by the night even in hardcore, where it brings no rest.
        EXPECT_EQ(hero->unspent_time_units, 0.0f);
        EXPECT_FALSE(hero->params.ate_today);
        const NightValues& v = hero->night_values;
        EXPECT_FLOAT_EQ(v.rest_morale, row.night.rest_morale);
        EXPECT_FLOAT_EQ(v.rest_magic, row.night.rest_magic);
        EXPECT_FLOAT_EQ(v.pets_morale, row.night.pets_morale);
        EXPECT_FLOAT_EQ(v.furniture_magic, row.night.furniture_magic);
        EXPECT_FLOAT_EQ(v.not_eat_morale, row.night.not_eat_morale);
        EXPECT_FLOAT_EQ(v.not_eat_time_penalty, row.night.not_eat_time_penalty);
        EXPECT_FLOAT_EQ(v.morale_time_penalty, row.night.morale_time_penalty);
        ASSERT_TRUE(hero->night_report);
        // The report has to be closed and released before the next row, since no further night
        // falls while it is up.
        close_report(*hero->night_report);
        hero->on_update(0.0f);
    }
    // Nine rows, one night each: the event came once per night and the day number rose from 0 to
    // 9.
    EXPECT_EQ(count_of("new_day"), 9);
    EXPECT_EQ(scene->day_number(), 9u);
}

TEST_F(DayCycle, TheHeroSleepsAtHomeInHardcoreAndStopsInCasual)
{
    // With true the hero is put on the point at once; with false he sets out for it. He therefore
    // stands at point_1 with a walk to point_2 ahead.
    hero->walker.set_target("point_1", true);
    hero->walker.set_target("point_2", false);
    end_day();
    EXPECT_TRUE(hero->walker.target().empty()) << "casual: the walk stops";
    // He stays where the day's end found him, as casual does not take him home.
    EXPECT_EQ(hero->walker.from(), "point_1");
    close_report(*hero->night_report);
    hero->on_update(0.0f);

    game->difficulty = 1;
    end_day();
    // Hardcore puts him at the home's subject point, point_3, without walking there.
    EXPECT_EQ(hero->walker.from(), "point_3");
}

TEST_F(DayCycle, ManyRoundsOfRestSaturateAtTheMaxima)
{
    // 45 / 1e-30 is 4.5e31 rounds, far more than an int can hold. The count is held at the largest
    // int, which becomes 2147483648 as a float, and at 20 morale a round gives the reported value.
    // The hero's own morale still stops at 100.
    set_common("root/gui/game_screens/home", "relax_time_units", "1e-30");
    hero->params.morale = 10;
    hero->unspent_time_units = 45;
    end_day();
    EXPECT_FLOAT_EQ(hero->params.morale, 100);
    EXPECT_FLOAT_EQ(hero->night_values.rest_morale, 2147483648.0f * 20) << "int rounds, saturated";
}

TEST_F(DayCycle, NoDayEndsWhileABuildingScreenIsOpen)
{
    // An open building screen holds the night back without cancelling it: the time units stay at
    // 0, so the first update after the screen is gone ends the day.
    scene->set_visited_building("taverna");
    end_day();
    EXPECT_FALSE(hero->night_report);
    EXPECT_EQ(count_of("new_day"), 0);
    scene->set_visited_building("");
    hero->on_update(0.0f);
    EXPECT_TRUE(hero->night_report);
    EXPECT_EQ(count_of("new_day"), 1);
}

TEST_F(DayCycle, AHomeWithoutBuildingStillAdvancesTheDayOnce)
{
    // No building of this name is in the scene. Hardcore would normally move the hero home, but
    // here the night has to manage without a place to put him.
    hero->params.home = "nowhere";
    hero->walker.set_target("point_1", true);
    hero->walker.set_target("point_3", false);
    game->difficulty = 1;
    hero->params.ate_today = false;
    hero->params.morale = 50;
    end_day();
    EXPECT_EQ(count_of("new_day"), 1);
    EXPECT_EQ(scene->day_number(), 1u);
    // The same sum as for an unfed hero at morale 50 in casual: 100 - 12.5 - 25.
    EXPECT_FLOAT_EQ(hero->params.time_units, 62.5f);
    EXPECT_EQ(hero->walker.target(), "point_3") << "nobody moves him";
    ASSERT_TRUE(hero->night_report);
    // Keeping the pointer lets the test tell the same report from a new one made by a second
    // night.
    const auto report = hero->night_report;
    hero->on_update(0.0f);
    EXPECT_EQ(count_of("new_day"), 1) << "the night is not repeated";
    EXPECT_EQ(hero->night_report, report);
}

TEST_F(DayCycle, AnEarlySleepsLeftoverTimeOutlivesASaveBeforeTheNight)
{
    // The sleep button leaves the day's time over and closes the home; the
    // day ends once the home's screen is gone.  A save in between must keep
    // the leftover, which the night turns into rest.
    scene->set_visited_building("dom");
    hero->unspent_time_units = 45;
    hero->params.time_units = 0;
    // With the home still open this update must leave the leftover 45 untouched, so that the block
    // written next contains it.
    hero->on_update(0.0f);
    ASSERT_FALSE(hero->night_report) << "no night while a building screen is open";
    vanto::io::OMemoryStream out(false);
    hero->write(out);
    const std::string block = out.take();

    struct Case {
        const char* what;
        std::string bytes;
        bool rested;
    };
    // The block as it stands, and cut to the fields of version 6 (without
    // the leftover time and the newspaper prompt's flag).
    std::string older = block.substr(0, block.size() - 5);
    // The block begins with its version as four bytes, lowest first, so 6 is written as a six and
    // three zeros. The length is given explicitly because a plain literal would end at the first
    // zero. The five bytes cut off above are a four-byte float and a one-byte flag.
    older.replace(0, 4, std::string("\6\0\0\0", 4));
    // Read as version 6 the block has no leftover time, so the hero starts with none and the night
    // brings no rest, though the day still ends.
    const Case cases[] = {{"version 7", block, true}, {"version 6", older, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto loaded = std::make_shared<HeroSceneObject>();
        vanto::io::IMemoryStream in(c.bytes, false, 0);
        loaded->read(in);
        ASSERT_TRUE(in.good());
        // The loaded hero takes the old one's place in the scene, so that only one hero lives
        // through the night. The home is still marked as visited during the swap, which keeps the
        // day from ending early.
        scene->remove_object(hero.get());
        hero = loaded;
        scene->add_object(hero);
        scene->set_visited_building("");
        hero->on_update(0.0f);
        ASSERT_TRUE(hero->night_report);
        EXPECT_EQ(hero->night_values.rest_morale > 0.0f, c.rested);
        // Opens the home again, so the next case swaps its hero in under the same conditions.
        scene->set_visited_building("dom");
    }
}

TEST_F(DayCycle, TheSpeedBonusIsCappedAndEndsWithTheDay)
{
    hero->walker.set_speed(150);
    // A bonus of 3000 runs into the speed limit of 2500. The speed of 150 from before is
    // remembered and comes back at the day's end, when both bonus fields return to 0.
    hero->set_speed_bonus(3000);
    EXPECT_EQ(hero->walker.speed(), 2500);
    end_day();
    EXPECT_EQ(hero->walker.speed(), 150);
    EXPECT_EQ(hero->speed_before_bonus, 0);
    EXPECT_EQ(hero->bonus_speed, 0);
}

TEST_F(DayCycle, TheNewspaperPromptFollowsTheLastPaidDayOnce)
{
    discounts->discounts_enabled = true;
    // Paid up to day 0, so the first night leads into day 1, the first unpaid one.
    discounts->subscribed_until = 0;
    end_day();
    // The night only marks the prompt as due; it appears once the report has been closed and an
    // update has run.
    EXPECT_TRUE(hero->news_notice_pending);
    close_report(*hero->night_report);
    hero->on_update(0.0f);
    ASSERT_TRUE(hero->news_prompt) << "day 1 is not paid";
    EXPECT_FALSE(hero->news_screen);
    EXPECT_EQ(count_of("waked_up"), 0);
    hero->news_prompt->on_button("no");
    hero->on_update(0.0f);
    EXPECT_FALSE(hero->news_prompt);
    EXPECT_EQ(count_of("waked_up"), 0) << "an answered prompt ends the morning without the event";

    // Day 2 is not paid either, but the prompt belongs only to the day right after the last paid
    // one. This morning therefore goes straight to the waking event.
    end_day();
    EXPECT_FALSE(hero->news_notice_pending);
    close_report(*hero->night_report);
    hero->on_update(0.0f);
    EXPECT_FALSE(hero->news_prompt);
    EXPECT_EQ(count_of("waked_up"), 1);
}

TEST_F(DayCycle, APaidMorningBringsTheNewspaperUntilItIsPutDown)
{
    discounts->discounts_enabled = true;
    // Paid up to day 5, so the morning of day 1 brings the newspaper instead of the prompt.
    discounts->subscribed_until = 5;
    set_common("root/gui/game_screens/news_paper/news_screen", "position", "300; 40");
    set_common("root/gui/game_screens/news_paper/news_screen", "dimensions", "400; 300");
    end_day();
    close_report(*hero->night_report);
    hero->on_update(0.0f);
    ASSERT_TRUE(hero->news_screen);
    EXPECT_FALSE(hero->night_report);
    EXPECT_EQ(count_of("waked_up"), 0);
    // It starts at minus its own height of 300, just above the top edge, with x already in place.
    EXPECT_EQ(hero->news_screen->position(), (vanto::math::Point2<int>{300, -300})) << "above its layout place";
    // Ten seconds in short steps, ample for the slide to reach y = 40 and stay there.
    for (int i = 0; i < 100; ++i)
        hero->on_update(0.1f);
    EXPECT_EQ(hero->news_screen->position(), (vanto::math::Point2<int>{300, 40})) << "slid down to it";
    std::dynamic_pointer_cast<NewsControl>(hero->news_screen)->close();
    // Closing only starts the slide out; the hero drops the screen when it has finished, and only
    // then is the waking event sent. The count keeps a screen that never leaves from hanging the
    // test.
    for (int i = 0; i < 200 && hero->news_screen; ++i)
        hero->on_update(0.1f);
    EXPECT_FALSE(hero->news_screen) << "slid out and let go";
    EXPECT_EQ(count_of("waked_up"), 1);
}

TEST_F(DayCycle, WalkingSpendsTimeUnitsAndGivesTheVehiclesFun)
{
    hero->set_vehicle("garage", "bicycle");
    hero->time_units_k = 1.5f;
    hero->params.time_units = 10;
    hero->params.morale = 50;
    // A walk of 2 costs 2 x 1.5 = 3 time units, so 10 falls to 7 and the second walk takes it to
    // 4. The bicycle's fun adds 0.6 morale per such walk; from 99.9 that would make 100.5, so it
    // is cut to 100.
    hero->walk_listener.on_walked(2.0f);
    EXPECT_FLOAT_EQ(hero->params.time_units, 7);
    EXPECT_FLOAT_EQ(hero->params.morale, 50.6f);
    hero->params.morale = 99.9f;
    hero->walk_listener.on_walked(2.0f);
    EXPECT_FLOAT_EQ(hero->params.morale, 100) << "capped at the maximum";
    EXPECT_FLOAT_EQ(hero->params.time_units, 4);
}

TEST_F(DayCycle, TheHerosEventsChangeHisState)
{
    hero->params.time_units = 50;
    hero->params.money = 5;
    post(logic::BaseAction(cheat_add_gold_id));
    // The gold counts as earned too, so both totals rise by 10000, the money from 5.
    EXPECT_EQ(hero->params.money, 10005);
    EXPECT_EQ(hero->params.money_earned, 10000);

    hero->walker.set_speed(300);
    post(logic::BaseAction(increase_hero_speed_id));
    EXPECT_EQ(hero->walker.speed(), 600);
    // The raised speed is a new base and not a bonus: nothing is remembered for the day's end to
    // restore.
    EXPECT_EQ(hero->speed_before_bonus, 0);

    // An open_screen for another screen, one without a name and a close_screen with nothing open
    // must all leave the hero without a stat screen.
    NamedProperties other("open_screen");
    other.set_string("name", "tasks");
    post(logic::CustomAction(other));
    post(logic::CustomAction(NamedProperties("open_screen")));
    post(logic::CustomAction(NamedProperties("close_screen")));
    EXPECT_FALSE(hero->stat_screen);
    NamedProperties stat_screen("open_screen");
    stat_screen.set_string("name", "stat");
    post(logic::CustomAction(stat_screen));
    ASSERT_TRUE(hero->stat_screen);
    post(logic::CustomAction(NamedProperties("close_screen")));
    // The close hides the screen over several updates, and the hero releases it only after that.
    for (int i = 0; i < 200 && hero->stat_screen; ++i)
        hero->on_update(0.1f);
    EXPECT_FALSE(hero->stat_screen) << "hidden and let go";
}

TEST_F(DayCycle, TheHungerCheckOnTheWayStopsTheWalk)
{
    set(kScene + "/objects/taverna", "subject_point", "point_3");
    auto taverna = std::make_shared<BuildingSceneObject>("taverna");
    scene->add_object(taverna);
    hero->params.ate_today = false;
    hero->params.time_units = 10;
    hero->walker.set_target("point_1", true);
    hero->walker.set_target("point_3", false);
    hero->hunger_check_pending = true;
    // With 10 time units left the check passes, keeps itself pending and waits about a second
    // before looking again: 1 - 0.01 leaves 0.99.
    hero->on_update(0.01f);
    EXPECT_TRUE(hero->hunger_check_pending) << "time enough to eat after the walk";
    EXPECT_FLOAT_EQ(hero->hunger_check_countdown, 0.99f);

    // Too little time is left now, but the check does not look until the countdown is over. After
    // half a second 0.49 remains; the second half takes it past zero, and the check then stops the
    // walk and raises the alarm once.
    hero->params.time_units = 3.5f;
    hero->on_update(0.5f);
    EXPECT_TRUE(hero->hunger_check_pending) << "the countdown runs";
    hero->on_update(0.5f);
    EXPECT_FALSE(hero->hunger_check_pending);
    EXPECT_TRUE(hero->walker.target().empty());
    EXPECT_EQ(count_of("not_eat_alarm"), 1);

    // The alarm above cleared the target, so the hero stands still; the check ends at once and the
    // event count stays at one.
    hero->hunger_check_pending = true;
    hero->on_update(0.01f);
    EXPECT_FALSE(hero->hunger_check_pending) << "no walk: the check is dropped";
    EXPECT_EQ(count_of("not_eat_alarm"), 1);
}
