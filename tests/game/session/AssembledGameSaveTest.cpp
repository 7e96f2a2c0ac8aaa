// A whole game as the player has it - the sample town built from its level,
// every slot filled, delayed actions, marks, generated characters and a gold
// game running - saved through the session into the user's folder and read
// back: every value comes back, an object referenced from two places is one
// object again, and the gold game goes on where it stopped.

#include "SessionTestSupport.h"

#include "game/catalogues/Catalogues.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/minigames/GatherGold.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/MapInput.h"
#include "game/session/GameSession.h"
#include "game/session/SavedGames.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapObjects.h"
#include "game/tutorial/TutorialSceneObject.h"
#include "game_framework/logic/User.h"
#include "game_framework/resources/ResourcesLoader.h"
#include "game/samples/PackedSampleScreens.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"
#include "framework/util/MTRand.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace session_test;
using namespace vanto::quobel_game::vor_lane;
using platform_test::ReadFileBytes;
using vanto::quobel_game::NamedProperties;

namespace {

using ObjectRef = std::shared_ptr<logic::BaseSceneObject>;

// Every typed slot of a scene, by name.
std::vector<std::pair<std::string, ObjectRef>> slots_of(const Scene& s)
{
    // Each pair holds its own shared_ptr, so the objects stay alive while a test walks the list,
    // and the name lets a failed check say which slot it was. The tests check exactly the slots
    // listed here, so a new slot of the scene needs a line of its own.
    return {
        {"resources", s.resources()},
        {"interface", s.interface_object()},
        {"input_handler", s.input_handler()},
        {"jobs", s.jobs()},
        {"home_upgrade", s.home_upgrade()},
        {"skill_courses", s.skill_courses()},
        {"spells", s.spells()},
        {"foods", s.foods()},
        {"super_market", s.super_market()},
        {"clothings", s.clothings()},
        {"pets", s.pets()},
        {"furnitures", s.furnitures()},
        {"goods", s.goods()},
        {"performances", s.performances()},
        {"vehicles", s.vehicles()},
        {"hero", s.hero()},
        {"tasks", s.tasks()},
        {"opponents", s.opponents()},
        {"duel_opponents", s.duel_opponents()},
        {"discounts", s.discounts()},
        {"tutorial", s.tutorial()},
    };
}

// The set keeps plain addresses, so it is valid only while the scene lives. Repeats fall together:
// a list of five entries with one object in it twice gives a set of four, which is how the first
// test finds an object listed twice.
std::set<const logic::BaseSceneObject*> objects_of(const Scene& s)
{
    std::set<const logic::BaseSceneObject*> out;
    for (std::size_t i = 0; i < s.object_count(); ++i)
        out.insert(s.object_at(i).get());
    return out;
}

// The path names "vezun", the same spell play_a_while gives the gold game's handler; the two have
// to stay in step.
const std::string gold_settings = "root/scenes/main/spells/global/vezun/gather_gold";

// Runs a real session on the sample town and keeps the game, its user and the spells applied for
// the tests. The saves go to the user's folder, the session's profiles to a scratch folder, and
// TearDown removes the save again.
struct AssembledGame : sample_fixture::PackedSampleScreens {
    void SetUp() override
    {
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before anything is built on the sample screens.
        PackedSampleScreens::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Called for its effect, before the first path of a saved game is made; the returned
        // folder is not needed here.
        user_data_folder();
        session = std::make_unique<GameSession>(profiles.path());
        session->set_user(user);
        // Writes each applied spell as kind/spell, so kind "global" and spell "vezun" become
        // "global/vezun". The cast relies on this id being dispatched with a SpellAppliedAction.
        // The handler holds this fixture, so the session must be gone before the fixture's members
        // are.
        session->dispatcher().add_handler(logic::spell_applied_id, [this](const logic::BaseAction& a) {
            const auto& s = static_cast<const logic::SpellAppliedAction&>(a);
            applied.push_back(s.kind + "/" + s.spell);
        });
        game = std::make_shared<Game>();
        ASSERT_TRUE(game->start_main_scene());
        session->attach_game(game, true);
        // A step of zero lets the game take up its scene without adding to the play time.
        session->update(0.0f);
        ASSERT_NE(game->current_scene, nullptr);
        load_media(*game->current_scene);
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that skipped early, and then there is no session and
        // nothing was saved.
        if (session) {
            // The game and the user are let go while the session still exists, and the folder is
            // deleted only after the session has ended, so nothing it does on the way out can
            // leave files behind.
            session->detach_game();
            session->set_user(nullptr);
            session.reset();
            // Cutting the path at its last slash gives the folder: "a/b/game.sav" becomes "a/b".
            platform::DeleteTree(saved_game_files(*user).game.substr(0, saved_game_files(*user).game.rfind('/')));
        }
        // The game's pictures go before the application that drew them.
        game.reset();
        PackedSampleScreens::TearDown();
    }

    // Calls load_next until it returns false, so everything is loaded before the call returns and
    // not spread over later updates. A failed ASSERT leaves only this helper; the caller goes on.
    static void load_media(Scene& scene)
    {
        ASSERT_NE(scene.resources(), nullptr);
        ASSERT_NE(scene.resources()->loader(), nullptr);
        while (scene.resources()->loader()->load_next()) {
        }
    }

    // Sets key = value on a node of the level's property manager.
    void level_setting(const std::string& node, const std::string& key, const std::string& value)
    {
        // The level's properties are changed in memory under the scene's name, "main", where the
        // gold game looks for its settings.
        vanto::properties::PropertyManager* level = managers.find("main");
        ASSERT_NE(level, nullptr);
        vanto::properties::Properties* n = level->find(node);
        if (n == nullptr)
            n = level->create_node(node);
        // A key the node already has is overwritten; only a missing one is added, so no key stands
        // on the node twice.
        if (vanto::properties::Property* p = n->find_own(key))
            p->set_value(value);
        else
            property_test::add(n, key, value);
    }

    // The town as a player leaves it: a week on, marks and delayed actions,
    // blocked way points, a generated rival, and the gold game of "vezun"
    // running with items shown.
    std::shared_ptr<GatherGoldInputHandler> play_a_while()
    {
        Scene& scene = *game->current_scene;
        // Day 7 here and alarm day 6 below differ on purpose: if the two were swapped in the saved
        // form, equal numbers would hide it.
        scene.set_day(7);
        scene.set_mark("met_mayor");
        scene.set_mark("fountain_seen");
        NamedProperties mark("set_mark");
        mark.set_string("mark", "late_visit");
        // Delays of 40 and 55.5 are far longer than the 1.5 played at the end of this method, so
        // both actions are still waiting when the game is saved.
        scene.queue_delayed_action(mark, 40.0f);
        scene.queue_delayed_action(NamedProperties("show_dialog"), 55.5f);
        scene.blocked_points().insert("bridge");
        scene.set_not_eat_alarm_day(6);
        // Both calls are made for what they leave behind, the record of "rival" that the first
        // test compares; their results are dropped.
        scene.characters().get_character("rival");
        scene.characters().get_character_name("rival");
        HeroSceneObject& hero = *scene.hero();
        hero.name = u"Ivo";
        hero.faculty = "wizard";
        hero.look_set = "boy_set";
        // Score, difficulty and tutorial all differ from a new game's 0, 0 and true, so a field
        // that is not read back shows up as its default.
        game->score = 321;
        game->difficulty = 1;
        game->tutorial = false;

        // Equal lower and upper bounds take the chance out of the times: an item is held for 30
        // and the next comes after 0.5. The two names in "items" are the two entries the resumed
        // game must find again. All this has to be in place before the handler joins the scene.
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"items", "g1; g2"},
                 {"min_hold_time", "30"},
                 {"max_hold_time", "30"},
                 {"min_time_to_next", "0.5"},
                 {"max_time_to_next", "0.5"},
                 {"total_time", "20"}})
            level_setting(gold_settings, key, value);
        // With a fixed seed, whatever is still drawn at random comes out the same in every run.
        Kivo::SeedRandom(29);
        auto gold = std::make_shared<GatherGoldInputHandler>("vezun");
        scene.add_object(gold);
        // Three steps of 0.5 use 1.5 of the total time of 20, enough for items to appear at a gap
        // of 0.5. Items held for 30 outlast the whole game, so none of them runs out before the
        // save.
        for (int i = 0; i < 3; ++i)
            session->update(0.5f);
        return gold;
    }

    // Declared before the session, which is built on its path, so the folder is also destroyed
    // after it.
    platform_test::ScratchFolder profiles;
    std::unique_ptr<GameSession> session;
    std::shared_ptr<logic::User> user = std::make_shared<logic::User>(u"Ann", "31");
    std::shared_ptr<Game> game;
    // Filled by the handler from SetUp, in the order the spells are applied.
    std::vector<std::string> applied;
};

} // namespace

TEST_F(AssembledGame, ASavedTownReadsBackWithEveryValueAndEachObjectOnce)
{
    auto gold = play_a_while();
    // The handler points to its scene only while it belongs to it; the second test sees this turn
    // null when the gold game ends.
    ASSERT_EQ(gold->scene(), game->current_scene.get()) << "the gold game still runs";
    ASSERT_FALSE(gold->active_items().empty());
    const Scene& scene = *game->current_scene;
    // The live town has to fill each slot first, or the same check on the town read back would say
    // nothing about saving.
    for (const auto& [name, object] : slots_of(scene))
        ASSERT_NE(object, nullptr) << "the sample town fills the slot " << name;
    // Empty lists would let the loops over them below pass without checking anything.
    ASSERT_FALSE(scene.depth_list().empty());
    ASSERT_FALSE(scene.building_names().empty());

    ASSERT_TRUE(session->save_game(game, *user).saved());
    const SavedGameFiles files = saved_game_files(*user);
    EXPECT_EQ(files.game.rfind(user_data_folder(), 0), 0u) << files.game;
    // The save is written to a .tmp file beside the real one; one left over would mean that it
    // never took its final name.
    EXPECT_FALSE(platform::FileExists(files.game + ".tmp"));

    // The game is read without being attached to a session. The cast gives null both when nothing
    // could be read and when the game is of another type.
    auto loaded = std::dynamic_pointer_cast<Game>(GameSession::load_game(*user));
    ASSERT_NE(loaded, nullptr);
    // No update runs after the save, so the live game still holds exactly what was written and
    // serves as the expected value from here on.
    EXPECT_FLOAT_EQ(loaded->play_time, game->play_time);
    EXPECT_EQ(loaded->score, 321);
    EXPECT_EQ(loaded->difficulty, 1u);
    EXPECT_FALSE(loaded->tutorial);
    EXPECT_FALSE(loaded->finished);
    EXPECT_EQ(loaded->pending_scene, nullptr);
    ASSERT_NE(loaded->current_scene, nullptr);
    ASSERT_EQ(loaded->object_count(), 1u);
    EXPECT_EQ(loaded->object_at(0), loaded->current_scene) << "the current scene is the game's own object";

    const Scene& back = *loaded->current_scene;
    const auto read_back_points = [&] { return loaded->current_scene->blocked_points(); };
    EXPECT_EQ(back.name(), "main");
    EXPECT_EQ(back.day_number(), 7u);
    EXPECT_EQ(back.marks(), (std::set<std::string>{"fountain_seen", "met_mayor"}));
    EXPECT_EQ(read_back_points(), (std::set<std::string>{"bridge"}));
    EXPECT_EQ(back.not_eat_alarm_day(), 6);
    // The loop below tests only the end of the first list, so the sizes have to match before it
    // starts, or b could run past its end.
    ASSERT_EQ(back.delayed_actions().size(), scene.delayed_actions().size());
    for (auto a = scene.delayed_actions().begin(), b = back.delayed_actions().begin();
         a != scene.delayed_actions().end(); ++a, ++b) {
        EXPECT_EQ(b->action.name(), a->action.name());
        EXPECT_FLOAT_EQ(b->delay, a->delay);
    }
    std::string mark;
    // The loop compared names and delays only; this also checks that an action's own arguments
    // were saved. The first entry is the mark with the shorter delay.
    EXPECT_TRUE(back.delayed_actions().front().action.get_string("mark", mark));
    EXPECT_EQ(mark, "late_visit");

    Scene& live = *game->current_scene;
    Scene& read = *loaded->current_scene;
    // Stops here if the record is missing, because at() below would throw.
    ASSERT_EQ(read.characters().records().count("rival"), 1u);
    const CharacterRecord& rival = live.characters().records().at("rival");
    const CharacterRecord& rival_back = read.characters().records().at("rival");
    EXPECT_EQ(rival_back.display_name, rival.display_name);
    EXPECT_EQ(rival_back.part_set, rival.part_set);
    EXPECT_EQ(rival_back.image.choices(), rival.image.choices());
    EXPECT_EQ(read.characters().used_part_sets(), live.characters().used_part_sets());

    // The same objects in the same order, each slot and index holding one of
    // them rather than a copy read apart.
    EXPECT_EQ(types_of(back), types_of(scene));
    const auto objects = objects_of(back);
    EXPECT_EQ(objects.size(), back.object_count()) << "no object is listed twice";
    for (const auto& [name, object] : slots_of(back)) {
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(objects.count(object.get()), 1u) << name;
        // The live town is still in memory, so this tells an object tied to the new scene from one
        // that kept the old scene.
        EXPECT_EQ(object->scene(), &back) << name;
    }
    ASSERT_EQ(back.depth_list().size(), scene.depth_list().size());
    for (std::size_t i = 0; i < back.depth_list().size(); ++i) {
        EXPECT_EQ(objects.count(back.depth_list()[i].get()), 1u) << i;
        EXPECT_EQ(back.depth_list()[i]->name(), scene.depth_list()[i]->name()) << i;
    }
    EXPECT_EQ(back.building_names(), scene.building_names());
    for (const std::string& name : back.building_names()) {
        // Equal names alone could still lead nowhere, so each is looked up and its building must
        // be in the scene's list.
        BuildingSceneObject* building = back.find_building(name);
        ASSERT_NE(building, nullptr) << name;
        EXPECT_EQ(objects.count(building), 1u) << name;
    }

    auto gold_back = object_of<GatherGoldInputHandler>(back);
    ASSERT_NE(gold_back, nullptr);
    EXPECT_EQ(gold_back->spell_name(), "vezun");
    EXPECT_FLOAT_EQ(gold_back->time_left(), gold->time_left());
    EXPECT_FLOAT_EQ(gold_back->time_to_next(), gold->time_to_next());
    // Equal sizes are needed before the walk, which again tests only the live list's end.
    ASSERT_EQ(gold_back->active_items().size(), gold->active_items().size());
    for (auto a = gold->active_items().begin(), b = gold_back->active_items().begin();
         a != gold->active_items().end(); ++a, ++b) {
        EXPECT_EQ(b->name, a->name);
        EXPECT_FLOAT_EQ(b->gold, a->gold);
        EXPECT_EQ(b->x, a->x);
        EXPECT_EQ(b->y, a->y);
        EXPECT_FLOAT_EQ(b->hold_left, a->hold_left);
    }

    // Nothing written was lost on the way: the game read back saves to the
    // same bytes.  (Its summary is not compared: the hero keeps his own
    // values to himself.)
    const SavedGameFiles again{profiles / "again/game.sav", profiles / "again/last_game_info.sav"};
    // This save names its files itself and needs neither session nor user. Comparing the bytes
    // also covers saved fields that have no check of their own above: one lost in reading would be
    // written here with its default and change the file.
    ASSERT_TRUE(save_game(loaded, again).saved());
    EXPECT_EQ(ReadFileBytes(again.game), ReadFileBytes(files.game));

    // Reads the summary the session's save left for the user; the second save went to the scratch
    // folder and plays no part in it.
    auto info = load_last_game_info(nullptr, user);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->hero_name, u"Ivo");
    EXPECT_EQ(info->faculty, "wizard");
    EXPECT_EQ(info->day, 7);
    EXPECT_EQ(info->score, 321);
    EXPECT_EQ(info->difficulty, 1);
}

TEST_F(AssembledGame, TheReloadedGoldGameTakesTheMapOverAndEndsWithTheSpellApplied)
{
    auto gold = play_a_while();
    // Taken before the game is detached, as the value the resumed gold game must start from. It
    // has to be above 1 so that the step of 0.5 below cannot end the game.
    const float left = gold->time_left();
    ASSERT_GT(left, 1.0f);
    ASSERT_TRUE(session->save_game(game, *user).saved());

    // The player quits the gold game's town and comes back to the save.
    session->detach_game();
    auto loaded = std::dynamic_pointer_cast<Game>(GameSession::load_game(*user));
    ASSERT_NE(loaded, nullptr);
    session->attach_game(loaded, true);
    // The zero step attaches and starts the loaded objects without using up time, so the time left
    // can be compared with the saved one directly.
    session->update(0.0f);
    Scene& scene = *loaded->current_scene;
    load_media(scene);
    auto resumed = object_of<GatherGoldInputHandler>(scene);
    ASSERT_NE(resumed, nullptr);
    auto* map = dynamic_cast<InputHandler*>(scene.input_handler().get());
    ASSERT_NE(map, nullptr);
    // The count has to be exactly one. The end of the gold game takes one back, so a second
    // suspension, say one read from the save and one added on attaching, would leave the map off
    // for good.
    EXPECT_EQ(map->suspend_count(), 1) << "the map input stays off while the gold game runs";
    EXPECT_FLOAT_EQ(resumed->time_left(), left) << "a resumed game keeps its saved time";
    EXPECT_EQ(resumed->items().size(), 2u) << "the catalogue comes from the level again";

    session->update(0.5f);
    EXPECT_FLOAT_EQ(resumed->time_left(), left - 0.5f);
    EXPECT_TRUE(applied.empty());
    // Only left - 0.5 remains, so this step is sure to reach the end: with 5 at the save, 4.5 are
    // left and the step is 5.
    session->update(left);
    // Comparing the whole list shows that the spell was applied once and that no other was.
    EXPECT_EQ(applied, std::vector<std::string>{"global/vezun"});
    // The handler has left the scene by itself; the test's own pointer keeps it alive to be asked.
    EXPECT_EQ(resumed->scene(), nullptr);
    EXPECT_EQ(map->suspend_count(), 0);
    ASSERT_NE(scene.interface_object(), nullptr);
    EXPECT_TRUE(scene.interface_object()->panels_allowed());
}
