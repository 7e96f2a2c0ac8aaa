// The duel, food, job, fun, map-character, look, money and relax tasks: the
// events and hero states that complete them and those that do not, their
// texts and places, and their saved blocks.

#include "game/tasks/CharacterMoneyRelaxTasks.h"
#include "game/tasks/DuelFoodJobFunTasks.h"

#include "game/base/GameEvents.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/session/Game.h"
#include "game/subject/ByteFixtures.h"
#include "game/tasks/TaskClasses.h"
#include "game/town/MapCharacterSceneObject.h"
#include "game/town/MapObjects.h"
#include "game/ways/WayPointsFixture.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using namespace byte_fixtures;
namespace logic = vanto::quobel_game::logic;

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// Drives single tasks through game events and direct changes to the hero, then compares their
// complete flag, text, target and saved bytes with tables of expected results. The Kinds fixture
// builds a small running game in which task() writes a task's keys under this path, creates it and
// puts it in the scene. From there event() dispatches through the session, while job and money
// cases change the hero's params and call on_update themselves. BeggarTask adds a home and a map
// character on the same road, for the cases where a task blocks the hero's way. The block test
// needs no game: it writes and reads bare task objects.
const std::string kSet = "root/scenes/main/tasks/set_1/tasks/";

struct Kinds : way_points_fixture::Level {
    logic::BaseGameSession session;
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<JobsSceneObject> jobs = std::make_shared<JobsSceneObject>();
    std::shared_ptr<DuelOpponentsSceneObject> duels = std::make_shared<DuelOpponentsSceneObject>();

    // The level's keys are written before the objects join the scene and the game is attached, so
    // whatever reads them on the way finds them in place. Tests add task keys later, through
    // task().
    Kinds()
    {
        EXPECT_TRUE(task_classes_linked());
        set("root/scenes/main/jobs", "jobs", "forty; fifty");
        set("root/scenes/main/jobs/forty", "wage", "40");
        set("root/scenes/main/jobs/fifty", "wage", "50");
        set("root/scenes/main/jobs/fifty", "building", "bank");
        set("root/scenes/main/duel_opponents", "opponents", "a; b; c; d; e");
        set("root/scenes/main/duel_opponents", "special_opponents", "boss");
        // A road point_1 - point_4 - point_2 - point_3.
        count("4");
        // A link is named from one end: point_3 and point_4 list no neighbours of their own, yet
        // the road runs through them. Since point_2 lies between point_3 and the rest, blocking it
        // cuts point_3 off, which the beggar tests rely on.
        point(1, 0, 0, "point_4");
        point(2, 100, 0, "point_3; point_4");
        point(3, 200, 0);
        point(4, 50, 40);
        scene->add_object(hero);
        scene->add_object(jobs);
        scene->add_object(duels);
        game->add_object(scene);
        game->running = true;
        session.attach_game(game, true);
        duels->on_update(0.0f);
    }
    // The body runs before any member is destroyed, so the game is detached while the scene and
    // its objects still exist.
    ~Kinds() override { session.detach_game(); }

    // Makes a task of the kind its id begins with: "duel_win_3" is a duel task with keys of its
    // own. The keys stay in the level after the task is gone, so cases within one test use
    // different ids. When creation fails, the failure is recorded and null returned, with nothing
    // added to the scene.
    std::shared_ptr<BaseTaskSceneObject> task(const std::string& id, const Keys& keys = {})
    {
        // The keys must be in the level before create_task, because some tests check the result
        // without any update in between.
        for (const auto& [key, value] : keys)
            set(kSet + id, key, value);
        std::shared_ptr<BaseTaskSceneObject> made = create_task("set_1", id);
        EXPECT_NE(made, nullptr) << id;
        if (made)
            scene->add_object(made);
        return made;
    }

    // One event of a script: "win" (any duel), "win:NAME" (the duel
    // against NAME), "day", "food:GROUP:NAME", "relax:PLACE", "met:NAME"
    // (a map character's demand met), "pre" (the rivals finished first),
    // "cheat" and "look".
    void event(const std::string& word)
    {
        // "food:bar:pie" splits at its first colon into head "food" and rest "bar:pie". A word
        // without a colon, such as "day", is all head. Its rest needs the separate npos test,
        // since npos + 1 wraps to 0 and would give the whole word again.
        const std::size_t colon = word.find(':');
        const std::string head = word.substr(0, colon);
        const std::string rest = colon == std::string::npos ? std::string() : word.substr(colon + 1);
        logic::ActionDispatcher& d = session.dispatcher();
        if (head == "win") {
            // The win action carries no name, so the opponent is set on the duel before the
            // dispatch. A plain "win" leaves him nameless.
            duels->duel.opponent = DuelParticipant(rest);
            d.dispatch(logic::BaseAction(duel_win_id));
        } else if (head == "day") {
            d.dispatch(logic::BaseAction(new_day_id));
        } else if (head == "food") {
            // Splits "bar:pie" into group "bar" and name "pie". Both parts must be given: with no
            // second colon the same text would serve as group and name.
            const std::size_t second = rest.find(':');
            d.dispatch(ItemEventAction(food_eaten_id, rest.substr(0, second), rest.substr(second + 1)));
        } else if (head == "relax") {
            d.dispatch(NameEventAction(relaxed_id, rest));
        } else if (head == "met") {
            d.dispatch(NameEventAction(map_character_complete_id, rest));
        } else if (head == "pre") {
            d.dispatch(logic::BaseAction(opponents_pre_term_complete_id));
        } else if (head == "cheat") {
            d.dispatch(logic::BaseAction(cheat_tasks_complete_id));
        } else if (head == "look") {
            d.dispatch(logic::BaseAction(character_modified_id));
        } else {
            // A mistyped word fails the test instead of passing as an event that no task heard.
            ADD_FAILURE() << "no event " << word;
        }
    }
};

// Splits at white space, so the tables may hold several events or flags in one string. Empty text
// gives an empty list.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

TEST_F(Kinds, EventsCompleteTheKindsThatHearThem)
{
    struct Case {
        const char* id;
        Keys keys;
        const char* events;
        // The complete flag after each event.
        const char* flags;
    };
    // In the first row the day wipes two wins, so three more are needed; duel_win_2, not bound to
    // one day, keeps its win overnight. A need_win of 0 is met by a win over anyone, even with
    // another opponent named, while -1 is not met by two wins. Food must match both group and name
    // when both are given, and "pi" does not pass for "pie". Place names are case-sensitive:
    // "Taverna" is not counted, so the third "taverna" completes relax. Without a place, relax
    // expects "dom", and a count of 0 still takes one visit. No event here completes have_fun, not
    // even the cheat.
    const Case cases[] = {
        {"duel_win", {{"need_win", "3"}, {"during_one_day", "true"}}, "win win day win win win", "0 0 0 0 0 1"},
        {"duel_win_2", {{"need_win", "2"}}, "win day win", "0 0 1"},
        {"duel_win_3", {{"opponent_name", "d"}}, "win:e win:d", "0 1"},
        {"duel_win_4", {{"opponent_name", "d"}, {"need_win", "0"}}, "win:e", "1"},
        {"duel_win_5", {{"need_win", "-1"}}, "win win", "0 0"},
        {"eat_food", {{"food_group", "taverna"}}, "food:bar:pie food:taverna:cake", "0 1"},
        {"eat_food_2", {{"food_name", "pie"}}, "food:taverna:cake food:bar:pie", "0 1"},
        {"eat_food_3", {{"food_group", "taverna"}, {"food_name", "pie"}},
         "food:bar:pie food:taverna:cake food:taverna:pi food:taverna:pie", "0 0 0 1"},
        {"eat_food_4", {}, "day food:any:thing", "0 1"},
        {"relax", {{"place", "taverna"}, {"count", "3"}},
         "relax:dom relax:taverna relax:taverna relax:Taverna relax:taverna", "0 0 0 0 1"},
        {"relax_2", {{"count", "0"}}, "relax:taverna relax:dom", "0 1"},
        {"relax_3", {}, "look relax:dom", "0 1"},
        {"modify_character", {}, "day relax:dom look", "0 0 1"},
        {"have_fun", {}, "win food:a:b relax:dom look cheat day met:x pre", "0 0 0 0 0 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::shared_ptr<BaseTaskSceneObject> t = task(c.id, c.keys);
        ASSERT_NE(t, nullptr);
        // One update comes before the events, so a flag that the update itself raised would show
        // up after the first event of a row that expects 0.
        t->on_update(0.0f);
        const std::vector<std::string> events = words(c.events);
        const std::vector<std::string> flags = words(c.flags);
        // Stops the test on a row of unequal lengths, because the loop uses the same index for
        // both lists.
        ASSERT_EQ(events.size(), flags.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            event(events[i]);
            EXPECT_EQ(t->complete, flags[i] == "1") << "after " << events[i];
        }
        // Taken out so that the next case does not share the scene with this task.
        scene->remove_object(t.get());
    }
}

TEST_F(Kinds, AnInactiveTaskHearsNothingAndACompleteDuelTaskStillForgetsItsWins)
{
    const auto duel = std::dynamic_pointer_cast<DuelWinTaskSceneObject>(
        task("duel_win", {{"need_win", "2"}, {"during_one_day", "true"}}));
    ASSERT_NE(duel, nullptr);
    event("win");
    event("win");
    EXPECT_TRUE(duel->complete);
    EXPECT_EQ(duel->wins, 2u);
    // A new day clears the wins of a during_one_day task even after it is complete, but leaves the
    // complete flag standing.
    event("day");
    EXPECT_EQ(duel->wins, 0u);
    EXPECT_TRUE(duel->complete);

    const auto relax = std::dynamic_pointer_cast<RelaxTaskSceneObject>(task("relax", {{"count", "2"}}));
    event("relax:dom");
    // The visit made while the task is inactive is lost, not stored: the count stays at 1, and the
    // visit after activate() brings it to 2.
    relax->deactivate();
    event("relax:dom");
    EXPECT_EQ(relax->relaxed_count, 1u);
    relax->activate();
    event("relax:dom");
    EXPECT_EQ(relax->relaxed_count, 2u);
    EXPECT_TRUE(relax->complete);
}

TEST_F(Kinds, ADuelTaskNamingAnOpponentTheOrderHasPassedIsCompleteAtOnce)
{
    // Four steps move the order from a, at index 0, to e, at index 4, so a to d have been passed.
    for (int i = 0; i < 4; ++i)
        duels->next_opponent();
    ASSERT_EQ(duels->regular_index(), 4u);
    struct Case {
        const char* opponent;
        bool special;
        bool complete;
    };
    // With the index at 4, c (index 2) has been passed and its task is complete at once. The
    // opponent now due, e, has not, and neither a name outside the list nor the special boss
    // counts as passed. The last row names c again while the boss is selected, and then the task
    // stays open.
    const Case cases[] = {{"c", false, true}, {"e", false, false}, {"nobody", false, false}, {"boss", true, false},
                          {"c", true, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opponent);
        // The selection comes before the task is made, as the flag is checked right after
        // creation, without an update.
        duels->select_special_opponent(c.special ? "boss" : "");
        // The rising number gives each row its own id, and so its own opponent_name key.
        const std::shared_ptr<BaseTaskSceneObject> t =
            task("duel_win_" + std::to_string(++n), {{"opponent_name", c.opponent}});
        EXPECT_EQ(t->complete, c.complete);
    }
}

TEST_F(Kinds, TheJobTaskFollowsTheHerosJobAndTheMoneyTaskHisPurse)
{
    struct Step {
        const char* job;
        bool complete;
    };
    struct Case {
        const char* id;
        Keys keys;
        std::vector<Step> steps;
    };
    // A wage equal to min_wage is enough: fifty pays 50. With a wage or a name as goal, completion
    // is not final, and going back to forty clears the flag. A job missing from the catalogue
    // leaves the flag as it was: "unknown" keeps false in get_job_3 but true in get_job_4. With no
    // goal keys, any catalogued job completes the task, and losing it afterwards does not undo
    // that.
    const Case cases[] = {
        {"get_job", {{"min_wage", "50"}}, {{"", false}, {"forty", false}, {"fifty", true}, {"forty", false}}},
        {"get_job_2", {{"job_name", "fifty"}}, {{"forty", false}, {"fifty", true}, {"forty", false}}},
        {"get_job_3", {}, {{"", false}, {"unknown", false}, {"forty", true}, {"", true}}},
        {"get_job_4", {{"min_wage", "50"}}, {{"fifty", true}, {"unknown", true}, {"forty", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::shared_ptr<BaseTaskSceneObject> t = task(c.id, c.keys);
        for (const Step& s : c.steps) {
            // The job is changed directly, with no event, so the task learns of it from the update
            // that follows.
            hero->params.job = s.job;
            t->on_update(0.0f);
            EXPECT_EQ(t->complete, s.complete) << "holding \"" << s.job << "\"";
        }
        EXPECT_EQ(t->target_name(), "ratusha");
        scene->remove_object(t.get());
    }

    const std::shared_ptr<BaseTaskSceneObject> money = task("money", {{"value", "150"}});
    hero->params.job = "fifty";
    // The money task points to the building of the hero's job, which is "bank" for fifty, and
    // falls back to "ratusha" when he has none.
    EXPECT_EQ(money->target_name(), "bank");
    hero->params.job = "";
    EXPECT_EQ(money->target_name(), "ratusha");
    // 149.5 falls short of 150 and exactly 150 is enough. Unlike the job task, this one stays
    // complete when the money drops to 3.
    for (const auto& [held, done] : std::vector<std::pair<float, bool>>{{149.5f, false}, {150.0f, true}, {3.0f, true}}) {
        hero->params.money = held;
        money->on_update(0.0f);
        EXPECT_EQ(money->complete, done) << held;
    }
    // Without a value key even an empty purse is enough, so the task completes at its first
    // update.
    const std::shared_ptr<BaseTaskSceneObject> nothing = task("money_2");
    hero->params.money = 0.0f;
    nothing->on_update(0.0f);
    EXPECT_TRUE(nothing->complete);
}

TEST_F(Kinds, TextsAndPlacesFollowTheGoalKeys)
{
    struct Case {
        const char* id;
        Keys keys;
        const char16_t* text;
        const char* target;
    };
    // The more specific goal picks the text. An opponent's name outranks the number of wins, and a
    // wage outranks a job name. The one-day text needs a need_win above one: with 0 the plain text
    // is used. A relax count of 1 also keeps the plain text, while 3 adds "_count". Food points to
    // its group, so a task with just a food_name has no target.
    const Case cases[] = {
        {"duel_win", {}, u"root/tasks/@duel_win", "stadion"},
        {"duel_win_2", {{"need_win", "3"}}, u"root/tasks/@duel_win_count", "stadion"},
        {"duel_win_3", {{"need_win", "3"}, {"during_one_day", "true"}}, u"root/tasks/@duel_win_one_day", "stadion"},
        {"duel_win_4", {{"need_win", "0"}, {"during_one_day", "true"}}, u"root/tasks/@duel_win", "stadion"},
        {"duel_win_5", {{"opponent_name", "zed"}, {"need_win", "3"}}, u"root/tasks/@duel_win_opponent", "stadion"},
        {"eat_food", {{"food_group", "taverna"}}, u"root/tasks/@eat_food_any", "taverna"},
        {"eat_food_2", {{"food_name", "pie"}}, u"root/tasks/@eat_food", ""},
        {"get_job", {}, u"root/tasks/@get_job_any", "ratusha"},
        {"get_job_2", {{"job_name", "forty"}}, u"root/tasks/@get_job", "ratusha"},
        {"get_job_3", {{"job_name", "forty"}, {"min_wage", "10"}}, u"root/tasks/@get_job_wage", "ratusha"},
        {"get_job_4", {{"min_wage", "10"}}, u"root/tasks/@get_job_wage", "ratusha"},
        {"have_fun", {}, u"root/tasks/@have_fun", "have_fun"},
        {"map_character", {}, u"root/tasks/@map_character", ""},
        {"map_character_2", {{"character_name", "beggar"}}, u"root/tasks/@map_character_beggar", "beggar"},
        {"modify_character", {}, u"root/tasks/@modify_character", "morf"},
        {"money", {{"value", "150"}}, u"root/tasks/@money", "ratusha"},
        {"relax", {}, u"root/tasks/@relax_dom", "dom"},
        {"relax_2", {{"place", "taverna"}, {"count", "3"}}, u"root/tasks/@relax_taverna_count", "taverna"},
        {"relax_3", {{"place", "banket"}, {"count", "1"}}, u"root/tasks/@relax_banket", "banket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::shared_ptr<BaseTaskSceneObject> t = task(c.id, c.keys);
        // Both are read without an update, so text and target must be ready once the task is in
        // the scene.
        EXPECT_EQ(t->description(), c.text);
        EXPECT_EQ(t->target_name(), c.target);
    }
}

TEST(TaskKindBlocks, KindsWithAStateSaveItAfterTheTaskPart)
{
    // The part shared by the kinds: three zero words, the set's name, the task's id and one byte
    // for the complete flag. Whatever a kind adds comes after it, so a change in this order would
    // make existing saves unreadable.
    const std::string part = u32_bytes(0) + u32_bytes(0) + u32_bytes(0) + str_bytes("s") + str_bytes("t") +
                             std::string(1, '\1');
    DuelWinTaskSceneObject duel("s", "t");
    duel.complete = true;
    duel.wins = 7;
    RelaxTaskSceneObject relax("s", "t");
    relax.complete = true;
    relax.relaxed_count = 3;
    MapCharacterTaskSceneObject character("s", "t");
    character.complete = true;
    character.started = true;
    MoneyTaskSceneObject money("s", "t");
    money.complete = true;
    // Duel and relax add their count, the map character adds started and then settled, and money
    // adds nothing. The explicit length 2 keeps the zero byte, at which a plain literal would end.
    const std::pair<BaseTaskSceneObject*, std::string> cases[] = {
        {&duel, part + u32_bytes(7)},
        {&relax, part + u32_bytes(3)},
        {&character, part + std::string("\1\0", 2)},
        {&money, part},
    };
    for (const auto& [saved, bytes] : cases) {
        vanto::io::OMemoryStream out(false);
        saved->write(out);
        EXPECT_EQ(out.data(), bytes);
    }
    DuelWinTaskSceneObject duel_back;
    RelaxTaskSceneObject relax_back;
    MapCharacterTaskSceneObject character_back;
    // These objects start without names, so a task_id of "t" can come from the bytes alone. Here
    // both character bytes are 1, which shows that settled is read too, not just started.
    for (const auto& [read, bytes] : std::vector<std::pair<BaseTaskSceneObject*, std::string>>{
             {&duel_back, part + u32_bytes(7)}, {&relax_back, part + u32_bytes(3)},
             {&character_back, part + std::string("\1\1", 2)}}) {
        vanto::io::IMemoryStream in(bytes, false);
        read->read(in);
        EXPECT_TRUE(in.good());
        EXPECT_EQ(read->task_id, "t");
        EXPECT_TRUE(read->complete);
    }
    EXPECT_EQ(duel_back.wins, 7u);
    EXPECT_EQ(relax_back.relaxed_count, 3u);
    EXPECT_TRUE(character_back.started);
    EXPECT_TRUE(character_back.settled);
}

// The home at point_1, the beggar at point_2.
struct BeggarTask : Kinds {
    std::shared_ptr<BuildingSceneObject> home = std::make_shared<BuildingSceneObject>("dom");
    std::shared_ptr<MapCharacterSceneObject> beggar = std::make_shared<MapCharacterSceneObject>("beggar");

    BeggarTask()
    {
        // Both objects join the scene before they get their points on the road.
        scene->add_object(home);
        scene->add_object(beggar);
        home->set_subject_point("point_1");
        beggar->subject_point = "point_2";
        // Hidden at first, so the tests can tell that the task's update is what shows him.
        beggar->set_visible(false);
    }
};

TEST_F(BeggarTask, ShownWithTheMoneyDemandItCutsTheHeroOffAndPutsHimHomeThenBesideIt)
{
    // The hero starts at point_3, on the far side of point_2. Once the beggar stands there, no
    // road leads from the hero to the home at point_1.
    hero->walker.set_target("point_3", true);
    const auto t = std::dynamic_pointer_cast<MapCharacterTaskSceneObject>(
        task("map_character",
             {{"character_name", "beggar"}, {"need_money", "30"}, {"item_group_name", "g"}, {"item_name", "i"}}));
    ASSERT_NE(t, nullptr);
    // Making the task does not show the character yet; that waits for its first update.
    EXPECT_FALSE(beggar->visible());
    t->on_update(0.0f);
    EXPECT_TRUE(t->started);
    EXPECT_FALSE(t->complete);
    EXPECT_TRUE(beggar->visible());
    EXPECT_EQ(scene->blocked_points().count("point_2"), 1u);
    // Money and an item are both demanded in the keys, but the character takes the money alone and
    // his item stays empty.
    EXPECT_FLOAT_EQ(beggar->money, 30.0f);
    EXPECT_TRUE(beggar->item_name.empty());
    // Cut off from home, the hero is moved, and ends at point_4, the neighbour of the home's
    // point_1.
    EXPECT_EQ(hero->walker.from(), "point_4");

    // Another character's demand does not count. When the rivals finish first, the beggar leaves
    // and his point is free again, but the task stays open and can still be completed by his own
    // demand being met.
    event("met:tramp");
    EXPECT_FALSE(t->complete);
    EXPECT_TRUE(beggar->visible());
    event("pre");
    EXPECT_FALSE(t->complete);
    EXPECT_FALSE(beggar->visible());
    EXPECT_EQ(scene->blocked_points().count("point_2"), 0u);
    event("met:beggar");
    EXPECT_TRUE(t->complete);
}

TEST_F(BeggarTask, AHeroWhoCanStillReachHomeStaysAndTheCheatCompletes)
{
    // From point_1 the hero is already on the home's side of point_2, so the block does not part
    // him from it and he is not moved.
    hero->walker.set_target("point_1", true);
    // The morning paper's question on the map keeps nothing waiting.
    hero->news_prompt = std::make_shared<vanto::quobel_game::gui::MessageBoxControl>();
    const auto t = task("map_character", {{"character_name", "beggar"}});
    t->on_update(0.0f);
    EXPECT_TRUE(std::static_pointer_cast<MapCharacterTaskSceneObject>(t)->settled);
    hero->news_prompt.reset();
    EXPECT_EQ(hero->walker.from(), "point_1");
    EXPECT_TRUE(beggar->visible());
    // With no need_money key the character asks for no money.
    EXPECT_EQ(beggar->money, 0.0f);
    // The cheat completes the task and also takes the character off the map.
    event("cheat");
    EXPECT_TRUE(t->complete);
    EXPECT_FALSE(beggar->visible());

    // Without its character the task is done at its first update.
    const auto missing = std::dynamic_pointer_cast<MapCharacterTaskSceneObject>(
        task("map_character_2", {{"character_name", "nobody"}}));
    missing->on_update(0.0f);
    EXPECT_TRUE(missing->complete);
    // Settled is set even though there was nobody to show, so the task is not left half begun.
    EXPECT_TRUE(missing->settled);
}

} // namespace
