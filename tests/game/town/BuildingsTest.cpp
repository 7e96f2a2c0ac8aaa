// Buildings in a running town: the walk there and the arrival, the visit
// with its screen opening and closing, the lock with its clouds and blinking
// tooltip, the click filter, the spend preview, the saved blocks of every
// version, and the home's picture after an upgrade.

#include "game/minigames/MiniGameFixture.h"

#include "game/base/GameEvents.h"
#include "game/catalogues/Catalogues.h"
#include "game/interface/BuildingContentControls.h"
#include "game/interface/MainBuildingScreenControl.h"
#include "game/scene/BuildingScreens.h"
#include "game/scene/Helpers.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/hud/InterfaceControl.h"
#include "game/town/MapObjects.h"

#include "framework/display/MemoryImage.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/MemoryStream.h"
#include "quobel/gui/StringButton.h"
#include "vanto/io/OutputStream.h"
#include "vanto/StreamFixtures.h"
#include "support/PiecesBuf.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace minigame_test;
using vanto::quobel_game::NamedProperties;

using stream_fixtures::le32;
using stream_fixtures::str;
// The length word counts UTF-16 units, not bytes, and each unit follows low byte first, so u"Soon"
// becomes a count of 4 and then 8 bytes. A cut block can therefore announce more units than the
// bytes behind it hold.
std::string wstr(const std::u16string& text)
{
    std::string s = le32(static_cast<std::uint32_t>(text.size()));
    for (char16_t c : text) {
        s += static_cast<char>(c & 0xFF);
        s += static_cast<char>(c >> 8);
    }
    return s;
}
std::string byte(bool b) { return std::string(1, b ? '\1' : '\0'); }
// The material part of an object named like the building: versions 0, a
// scene-object word, the name, visibility set and shown, no cursor, not
// hovered.
std::string material_part(const std::string& name)
{
    return le32(0) + le32(2) + le32(0) + str(name) + byte(true) + byte(true) + byte(false) + byte(false);
}

// Pixels all have the same value, so tests tell one picture from another by its dimensions alone.
// Give pictures that must be told apart different sizes, as the 20 by 20 open hall and the 20 by
// 10 locked one.
std::shared_ptr<Kivo::MemoryImage> buildings_picture(int w, int h)
{
    auto m = std::make_shared<Kivo::MemoryImage>();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h), 0xFFFFFFFFu);
    m->SetBits(pixels.data(), w, h, true);
    return m;
}

// A building whose sounds are recorded.
struct RecordingBuilding : BuildingSceneObject {
    // The log is borrowed, not owned. building() hands in the fixture's own log, so sounds land in
    // one list with the screen events and scripts, and a test can check their order together.
    RecordingBuilding(std::string name, std::vector<std::string>* log) : BuildingSceneObject(std::move(name)), log_(log)
    {
    }
    void play_sound(const std::string& name) override { log_->push_back("sound " + name); }
    std::vector<std::string>* log_;
};

// The task set, whose screen the test shows or hides.
struct FakeTasks : TasksSceneObject {
    // Overrides the real answer with a plain flag, so a test decides from one frame to the next
    // whether arrivals and cloud removal have to wait.
    bool task_screen_shown_or_due() const override { return screen; }
    bool screen = false;
};

// Screens of three kinds: "main" is the main building screen, "plain" an
// ordinary control; any other kind gives none.
struct Screens : BuildingScreensFactory {
    std::shared_ptr<vanto::quobel::Control> create_screen(const std::string& kind, const std::string& group,
                                                          Scene& scene, bool works_here) override
    {
        // The request is recorded before the kind is looked at, so an unknown kind leaves an entry
        // too. A main screen in the hall for a hero who works there reads "main/grp works here".
        made.push_back(kind + "/" + group + (works_here ? " works here" : ""));
        if (kind == "main") {
            auto main = std::make_shared<MainBuildingScreenControl>(&scene);
            // A weak reference lets settle() drive the screen without keeping it alive: once the
            // building drops a closed screen, lock() gives null and the loop passes over it.
            mains.push_back(main);
            // The new screen has slid in before the building receives it. Any older main screen
            // that is still leaving is driven to its end by the same call.
            settle();
            return main;
        }
        if (kind == "plain")
            return std::make_shared<vanto::quobel::Control>();
        // A null screen is a valid answer: the building then reports no opening and the scene
        // records no visited building.
        return nullptr;
    }
    // The main screens slide in and out over a few frames of their own;
    // here each has arrived or left before the building asks again.
    void settle()
    {
        // A leaving screen is stepped until hidden, any other until shown. The limit of 1000 steps
        // of 0.05 s, 50 s of screen time, ends the loop for a screen that never gets there, so a
        // test fails instead of hanging.
        for (const auto& weak : mains)
            if (const auto main = weak.lock())
                for (int i = 0; i < 1000 && !(main->is_leaving() ? main->is_hidden() : main->is_shown()); ++i)
                    main->on_update(0.05f);
    }
    std::vector<std::string> made;
    std::vector<std::weak_ptr<MainBuildingScreenControl>> mains;
};

// The town scene with pictures and animations from tables and the screens
// above.
struct BuildingScene : PictureScene {
    // Hands out the scene's own factory object, so that frame() can settle the same screens the
    // buildings got and tests can read what was asked for in made.
    std::shared_ptr<BuildingScreensFactory> create_building_screens_factory() override { return screens; }
    bool opponent_dialog_active() const override { return opponent_dialog; }
    bool opponent_dialog = false;
    std::shared_ptr<Screens> screens = std::make_shared<Screens>();
};

// A whole town around the building under test. The constructor writes the level settings, adds the
// objects to the scene, attaches the game and then registers handlers that turn events into log
// lines. Tests act through script(), move() or on_click(), advance time with frame() and compare
// the emptied log.
struct Buildings : ::testing::Test {
    // Declared first and so destroyed last, after the session, the scene and the objects that work
    // with these settings.
    vanto::quobel::PropertyManagers managers;
    logic::BaseGameSession session;
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<BuildingScene> scene = std::make_shared<BuildingScene>();
    std::shared_ptr<SceneResourcesObject> resources = std::make_shared<SceneResourcesObject>();
    std::shared_ptr<InterfaceSceneObject> hud = std::make_shared<InterfaceSceneObject>();
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<FakeTasks> tasks = std::make_shared<FakeTasks>();
    std::shared_ptr<JobsSceneObject> jobs = std::make_shared<JobsSceneObject>();
    std::shared_ptr<HomeUpgradeSceneObject> upgrades = std::make_shared<HomeUpgradeSceneObject>();
    std::shared_ptr<DiscountsSceneObject> discounts = std::make_shared<DiscountsSceneObject>();
    std::vector<std::string> log;
    std::vector<std::shared_ptr<vanto::quobel_game::BaseRenderable>> added;

    Buildings()
    {
        // The instance is one global pointer to a member of this fixture, so the destructor has to
        // reset it before the member dies.
        vanto::quobel::PropertyManagers::set_instance(&managers);
        managers.disable_saving();
        managers.add("main", "");
        managers.add(vanto::quobel::common_property_manager_id, "");
        managers.add(vanto::quobel::lang_property_manager_id, "");
        // One offer a day: a morale bonus for visiting the hall.
        level_setting("root/scenes/main/discounts", "discounts", "cheer");
        level_setting("root/scenes/main/discounts/cheer", "place", "hall");
        level_setting("root/scenes/main/discounts/cheer", "visit_morale_bonus", "15");
        level_setting("root/scenes/main/discounts/cheer", "probability", "1");
        const std::string points = "root/scenes/main/subject_points";
        // Three way points: point_1 and point_2 are joined and lie 300 units apart, a walk of 3 s
        // at 100 units a second. point_3 is linked to nothing, which gives the tests a destination
        // without a route.
        level_setting(points, "count", "3");
        level_setting(points + "/point_1", "position", "0; 0");
        level_setting(points + "/point_1", "dimensions", "0; 0");
        level_setting(points + "/point_1", "linked_points", "point_2");
        level_setting(points + "/point_2", "position", "300; 0");
        level_setting(points + "/point_2", "dimensions", "0; 0");
        level_setting(points + "/point_3", "position", "0; 400");
        level_setting(points + "/point_3", "dimensions", "0; 0");
        // The hero starts at point_1, so a building at point_2 needs a walk and one at point_1
        // does not.
        level_setting("root/scenes/main/params", "hero_point", "point_1");
        level_setting("root/scenes/main/params", "morale", "50");
        level_setting("root/scenes/main/jobs", "jobs", "clerk");
        // Ties the clerk's job to the hall. A hero whose job is "clerk" makes the factory see
        // works_here there; without a job the same screen is requested without it.
        level_setting("root/scenes/main/jobs/clerk", "building", "hall");
        for (const std::shared_ptr<logic::BaseSceneObject>& o :
             std::vector<std::shared_ptr<logic::BaseSceneObject>>{resources, hud, hero, tasks, jobs, upgrades,
                                                                   discounts})
            scene->add_object(o);
        game->add_object(scene);
        // The handlers below are registered after this call, so events sent while the game is
        // being attached do not reach the log.
        session.attach_game(game, true);
        auto& d = session.dispatcher();
        for (const vanto::NameId& id : {building_screen_opening_id, building_screen_opened_id,
                                        building_screen_closing_id, building_screen_closed_id}) {
            d.add_handler(id, [this](const logic::BaseAction& a) {
                // Handlers receive the base action; the id they were registered for is what makes
                // the downcast valid. A new id added to this list must also carry a
                // BuildingScreenAction.
                const auto& s = static_cast<const BuildingScreenAction&>(a);
                // The " +screen" ending shows whether the action carried the screen object. In the
                // expected logs the opening and opened events have it, the closing and closed
                // events do not.
                log.push_back(a.id.name() + " " + s.screen_name + "/" + s.screen_group + (s.screen ? " +screen" : ""));
            });
        }
        d.add_handler(vanto::quobel_game::attach_control_id, [this](const logic::BaseAction& a) {
            const auto& s = static_cast<const logic::AttachControlAction&>(a);
            log.push_back("attach_control " + std::to_string(s.layer) + "/" + std::to_string(s.level));
        });
        d.add_handler(vanto::quobel_game::add_renderable_id, [this](const logic::BaseAction& a) {
            // Keeps the renderables themselves, not log lines, so a test can inspect the last one
            // added. Clear the list just before the step of interest.
            added.push_back(static_cast<const logic::AddRenderableAction&>(a).renderable);
        });
        d.add_handler(hero_begin_moving_to_building_id, [this](const logic::BaseAction& a) {
            log.push_back("hero_begin_moving_to_building " + static_cast<const HeroBeginMovingAction&>(a).building);
        });
        d.add_handler(click_material_object_id, [this](const logic::BaseAction&) { log.push_back("click"); });
        // Every script passes through here as a custom action, but just visit_building is logged.
        // Otherwise the tests' own move_hero_to_building and close_screen calls would fill the
        // expected lists.
        d.add_handler(logic::custom_action_id, [this](const logic::BaseAction& a) {
            const std::string& name = static_cast<const logic::CustomAction&>(a).properties.name();
            if (name == "visit_building")
                log.push_back("script " + name);
        });
        // A frame of zero length gives the objects their first update without moving any clock, so
        // tests start from a town that is already running.
        frame(0.0f);
    }
    ~Buildings() override
    {
        // The game is detached while the property managers are still installed. The global
        // instance is cleared last, so nothing that runs during the detaching finds a null
        // instance.
        session.detach_game();
        vanto::properties::clear_property_value_selecters();
        vanto::quobel::PropertyManagers::set_instance(nullptr);
    }

    // Creates the node when it is missing and replaces the value when the key exists, so a test
    // may set the same key twice. The "main" manager must have been added first, since its pointer
    // is used without a check.
    void level_setting(const std::string& node, const std::string& key, const std::string& value)
    {
        vanto::properties::PropertyManager* level = managers.find("main");
        vanto::properties::Properties* n = level->find(node);
        if (n == nullptr)
            n = level->create_node(node);
        if (vanto::properties::Property* p = n->find_own(key))
            p->set_value(value);
        else
            property_test::add(n, key, value);
    }

    // A building at a way point with a screen, clicking walks the hero
    // there and arriving visits it.
    std::shared_ptr<RecordingBuilding> building(const std::string& name, const std::string& point,
                                                const std::string& screen_name = "main")
    {
        // The settings are written before the object joins the scene, and the zero frame at the
        // end lets it take them up. A test that wants other settings, such as "enabled" or
        // "position", writes them before calling building().
        const std::string node = "root/scenes/main/objects/" + name;
        level_setting(node, "subject_point", point);
        level_setting(node, "screen_name", screen_name);
        level_setting(node, "screen_group", "grp");
        // "actions" lists the script names and a child node of the same name holds each one's
        // parameters. "instantly" has to be given even when it is false, because the move script
        // is ignored without it.
        level_setting(node + "/on_click_actions", "actions", "move_hero_to_building");
        level_setting(node + "/on_click_actions/move_hero_to_building", "building_name", name);
        level_setting(node + "/on_click_actions/move_hero_to_building", "instantly", "false");
        // This flag links the two lists: it leaves the arrival pending on the building, and once
        // the hero stands at the door the on_arrive_actions run, here visit_building.
        level_setting(node + "/on_click_actions/move_hero_to_building", "call_on_arrive", "true");
        level_setting(node + "/on_arrive_actions", "actions", "visit_building");
        level_setting(node + "/on_arrive_actions/visit_building", "building_name", name);
        auto b = std::make_shared<RecordingBuilding>(name, &log);
        scene->add_object(b);
        frame(0.0f);
        return b;
    }

    void frame(float dt)
    {
        // Settling comes before the update, so a slide that begins during one update is finished
        // at the start of the next frame. A test that needs a screen still on its way calls the
        // scene's on_update directly.
        scene->screens->settle();
        scene->on_update(dt);
    }
    // At the default step, n frames are n / 10 seconds: 25 frames move a walking hero 250 units.
    void frames(int n, float dt = 0.1f)
    {
        for (int i = 0; i < n; ++i)
            frame(dt);
    }
    void script(const std::string& name, const std::vector<std::pair<std::string, std::string>>& params)
    {
        // All parameters travel as strings, and one left out of the list is absent rather than
        // empty. Some tests rely on that difference.
        NamedProperties record(name);
        for (const auto& [key, value] : params)
            record.set_string(key, value);
        session.dispatcher().dispatch(logic::CustomAction(record));
    }
    void move(const std::string& building, const std::string& instantly = "false",
              const std::string& on_arrive = "true")
    {
        script("move_hero_to_building",
               {{"building_name", building}, {"instantly", instantly}, {"call_on_arrive", on_arrive}});
    }
    // Empties the log while returning it, so each expectation covers just the events since the one
    // before.
    std::vector<std::string> take_log() { return std::exchange(log, {}); }
    // The arrival scripts run since the last look.
    long visits()
    {
        // Uses up the whole log, not just the arrival lines. Check other events before calling
        // this.
        const std::vector<std::string> l = take_log();
        return std::count(l.begin(), l.end(), "script visit_building");
    }
    std::map<std::string, float> spend_previews() { return hud->control()->stat_spend_previews(); }
};

} // namespace

// Follows one visit from the click to the closed screen, with the log emptied between the steps so
// that each event is pinned to the frame it belongs to.
TEST_F(Buildings, AClickWalksTheHeroThereAndTheArrivalOpensTheMainScreenWhichClosesThroughItsLeaving)
{
    auto hall = building("hall", "point_2");
    hero->params.job = "clerk";
    hall->on_click({0, 0});
    // The click scripts run before the click event is sent, so the walk is announced first.
    EXPECT_EQ(take_log(), (std::vector<std::string>{"hero_begin_moving_to_building hall", "click"}));
    EXPECT_TRUE(hero->walker.walking());
    // 300 map units at 100 a second.
    frames(25);
    EXPECT_TRUE(log.empty()) << "still on his way";
    // 35 frames make 3.5 s, past the 3 s of the walk. The spare frames leave room for the arrival
    // and for the update after it, in which the main screen is reported open.
    frames(10);
    EXPECT_EQ(take_log(), (std::vector<std::string>{"script visit_building", "building_screen_opening main/grp +screen",
                                                    "attach_control 0/3", "building_screen_opened main/grp +screen"}));
    EXPECT_EQ(scene->screens->made, (std::vector<std::string>{"main/grp works here"}));
    EXPECT_EQ(scene->visited_building(), "hall");
    ASSERT_NE(hall->open_screen(), nullptr);
    // The pending arrival is used up by the visit, so standing at the door does not open the
    // screen again on later frames.
    EXPECT_FALSE(hall->call_on_arrive());

    auto* main = dynamic_cast<MainBuildingScreenControl*>(hall->open_screen().get());
    ASSERT_NE(main, nullptr);
    main->exit_button().click_callback()();
    EXPECT_TRUE(take_log().empty()) << "the close runs at the scene's next update";
    frame(0.0f);
    EXPECT_EQ(take_log(), (std::vector<std::string>{"building_screen_closing main/grp"}));
    EXPECT_EQ(hall->open_screen(), nullptr);
    EXPECT_EQ(scene->visited_building(), "hall") << "until the screen has left";
    // The screen began to leave inside the last update, after that frame had settled the screens.
    // This frame's settling takes it out of sight, and the update then reports it closed.
    frame(0.0f);
    EXPECT_EQ(take_log(), (std::vector<std::string>{"building_screen_closed main/grp"}));
    EXPECT_EQ(scene->visited_building(), "");
    EXPECT_EQ(hall->closing_screen(), nullptr);
}

// "Go to work now?" answered yes in the hall where the hero works: the
// screen closes and the hero, at its door already, arrives at once, so the
// next screen opens while the last one still leaves.  The scene goes on
// knowing the hall's screen is open (the day's end and a finished task set
// wait for it), until that one closes too.
TEST_F(Buildings, AScreenOpenedWhileTheLastOneLeavesKeepsTheBuildingVisited)
{
    auto hall = building("hall", "point_2");
    script("visit_building", {{"building_name", "hall"}});
    frame(0.0f);
    ASSERT_NE(hall->open_screen(), nullptr);
    take_log();
    script("close_screen", {});
    // The script visit has already put the hero at the hall's door, so this move needs no walk and
    // its arrival is due at the very next update.
    move("hall");
    // The arrival comes at the next update, before the last screen has left.
    scene->on_update(0.0f);
    // Both screens exist at once here: the old one is held as closing while the new one is
    // opening. The two slots must stay separate for this overlap to work.
    ASSERT_NE(hall->closing_screen(), nullptr);
    ASSERT_NE(hall->opening_screen(), nullptr);
    frames(3, 0.0f);
    // This local copy hides the fixture's log of the same name. The searches below ask whether
    // both events came, not in which order.
    const std::vector<std::string> log = take_log();
    EXPECT_NE(std::find(log.begin(), log.end(), "building_screen_closed main/grp"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "building_screen_opened main/grp +screen"), log.end());
    EXPECT_EQ(hall->closing_screen(), nullptr);
    ASSERT_NE(hall->open_screen(), nullptr);
    // The old screen's closing must not clear the visited building, because the new screen belongs
    // to the same one.
    EXPECT_EQ(scene->visited_building(), "hall");

    script("close_screen", {});
    frames(2, 0.0f);
    EXPECT_EQ(hall->open_screen(), nullptr);
    EXPECT_EQ(scene->visited_building(), "");
}

// A plain control has no slide, so its opening and opened events come within one script call, and
// so do closing and closed. No frame is needed between them, unlike with the main screen.
TEST_F(Buildings, VisitsOfAnOrdinaryScreenAnUnknownKindAndACloseWhileOpening)
{
    auto shop = building("shop", "point_2", "plain");
    script("visit_building", {{"building_name", "shop"}});
    EXPECT_EQ(hero->walker.from(), "point_2") << "put at the door at once";
    EXPECT_FALSE(hero->walker.walking());
    EXPECT_EQ(take_log(), (std::vector<std::string>{"script visit_building", "building_screen_opening plain/grp +screen",
                                                    "attach_control 0/3", "building_screen_opened plain/grp +screen"}));
    EXPECT_EQ(scene->screens->made, (std::vector<std::string>{"plain/grp"})) << "he has no job there";
    script("close_screen", {});
    EXPECT_EQ(take_log(),
              (std::vector<std::string>{"building_screen_closing plain/grp", "building_screen_closed plain/grp"}));
    EXPECT_EQ(scene->visited_building(), "");

    auto nowhere = building("nowhere", "point_1", "no_such_kind");
    script("visit_building", {{"building_name", "nowhere"}});
    EXPECT_EQ(take_log(), (std::vector<std::string>{"script visit_building"}));
    EXPECT_EQ(scene->visited_building(), "");
    script("close_screen", {});
    EXPECT_TRUE(take_log().empty());

    auto hall = building("hall", "point_1");
    script("visit_building", {{"building_name", "hall"}});
    take_log();
    // No frame has run since the visit, so the main screen is still held as opening and the close
    // below meets it before it was ever reported open.
    ASSERT_NE(hall->opening_screen(), nullptr);
    script("close_screen", {});
    // The close_screen script starts the closing during the call itself, whereas the exit button's
    // request waits for the scene's next update.
    EXPECT_EQ(take_log(), (std::vector<std::string>{"building_screen_closing main/grp"}));
    frame(0.0f);
    EXPECT_EQ(take_log(), (std::vector<std::string>{"building_screen_closed main/grp"}))
        << "closed through the same path, never reported opened";
    EXPECT_EQ(hall->opening_screen(), nullptr);
    EXPECT_EQ(hall->open_screen(), nullptr);
}

TEST_F(Buildings, MovingTheHero)
{
    auto hall = building("hall", "point_2");
    auto home = building("home", "point_1");
    // Without "instantly" the script is ignored.
    script("move_hero_to_building", {{"building_name", "hall"}, {"call_on_arrive", "true"}});
    EXPECT_FALSE(hero->walker.walking());
    EXPECT_TRUE(take_log().empty());

    // Moving at once places the hero without a walk, but the arrival still comes from the scene's
    // update, so nothing is logged until the next frame.
    move("hall", "true");
    EXPECT_EQ(hero->walker.from(), "point_2") << "placed at once";
    EXPECT_FALSE(hero->walker.walking());
    EXPECT_TRUE(take_log().empty()) << "no hero_begin_moving_to_building";
    frame(0.0f);
    EXPECT_EQ(take_log(), (std::vector<std::string>{"script visit_building", "building_screen_opening main/grp +screen",
                                                    "attach_control 0/3"}));
    frame(0.0f);
    EXPECT_EQ(take_log(), (std::vector<std::string>{"building_screen_opened main/grp +screen"}));
    script("close_screen", {});
    frame(0.0f);
    take_log();

    // Two in a row: only the second building's arrival runs.
    move("hall");
    move("home");
    // The second move takes the pending arrival away from the hall. If the flag stayed, the hall
    // would still open its screen whenever the hero next stood at its door.
    EXPECT_FALSE(hall->call_on_arrive());
    EXPECT_TRUE(home->call_on_arrive());
    frames(40);
    const std::vector<std::string> seen = take_log();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], "hero_begin_moving_to_building hall");
    EXPECT_EQ(seen[1], "hero_begin_moving_to_building home");
    EXPECT_EQ(seen[2], "script visit_building");
    // The log line does not name the building, so the visited building is what shows whose arrival
    // script ran.
    EXPECT_EQ(scene->visited_building(), "home");
}

TEST_F(Buildings, TheArrivalWaitsForTheWalkAndForAnOpponentDialog)
{
    auto hall = building("hall", "point_2");
    move("hall");
    take_log();
    // Half a second covers 50 of the 300 units, so the hero is still well short of the door.
    frames(5);
    EXPECT_TRUE(hall->call_on_arrive()) << "an unfinished walk holds the arrival";
    EXPECT_TRUE(take_log().empty());
    // The hero stands elsewhere (a design edit put him back): no arrival.
    hero->walker.set_target("point_1", true);
    // The target was set with true, which puts the hero there without a walk. He stands still, but
    // at point_1 and not at the hall's point, so standing still is not enough for an arrival.
    frames(3);
    EXPECT_TRUE(hall->call_on_arrive());
    EXPECT_TRUE(take_log().empty());
    // Arrived while an opponent talks to him: the arrival waits for the
    // dialog to end.
    scene->opponent_dialog = true;
    hero->walker.set_target("point_2", true);
    frames(3);
    EXPECT_TRUE(hall->call_on_arrive());
    EXPECT_TRUE(take_log().empty());
    scene->opponent_dialog = false;
    // The arrival was kept pending, not dropped, so one update after the dialog ends is enough to
    // run it.
    frame(0.0f);
    EXPECT_FALSE(hall->call_on_arrive());
    EXPECT_EQ(take_log().front(), "script visit_building");
}

// A dialog of the map (a call for help that came while he walked, the
// second page of a tale) holds the hero at the door like an opponent's, and
// so does one queued behind it: the screen opens once the last is clicked
// away, and every one of them was shown on the map.
TEST_F(Buildings, TheArrivalWaitsUntilTheMapsDialogsAreClickedAway)
{
    auto hall = building("hall", "point_2");
    auto& dialogs = scene->dialog_manager();
    script("show_dialog", {{"name", "river"}});
    // Asked for while the first dialog is due, this one queues behind it. The loop below checks
    // that both are shown in the order they were asked for.
    script("show_dialog", {{"name", "storm"}});
    frame(0.0f);
    move("hall");
    // Skips the walk, so that from here on the dialogs alone can be holding the arrival back.
    hero->walker.set_target("point_2", true);
    for (const std::string call : {"river", "storm"}) {
        ASSERT_NE(dialogs.control(), nullptr) << call;
        EXPECT_EQ(dialogs.current()->name, "root/scenes/main/dialogs/" + call) << "each call is shown in turn";
        frames(3);
        EXPECT_TRUE(hall->call_on_arrive()) << "the " << call << "'s call stands";
        EXPECT_EQ(visits(), 0) << call;
        // The request takes effect in the next frame, and in that same frame the queued dialog
        // comes up. That is why the loop can check for it at once on its second pass.
        dialogs.request_close();
        frame(0.0f);
    }
    frame(0.0f);
    EXPECT_EQ(dialogs.control(), nullptr);
    EXPECT_FALSE(hall->call_on_arrive());
    // Each pass of the loop emptied the log and found no visit, so this count of one is the total
    // for the whole test.
    EXPECT_EQ(visits(), 1);
}

// The task list opened on the way closes every building screen when it
// closes: a screen opened beneath it would go unused, so the hero waits at
// the door until it is gone.
TEST_F(Buildings, TheArrivalWaitsUntilTheWindowsOverTheMapAreClosed)
{
    auto hall = building("hall", "point_2");
    move("hall");
    // Puts the hero at the door at once, so the walk cannot be what delays the visit.
    hero->walker.set_target("point_2", true);
    tasks->screen = true;
    frames(3);
    EXPECT_TRUE(hall->call_on_arrive()) << "the task list stands";
    EXPECT_EQ(visits(), 0);
    tasks->screen = false;
    frame(0.0f);
    EXPECT_FALSE(hall->call_on_arrive());
    EXPECT_EQ(visits(), 1);
}

TEST_F(Buildings, TheWalkPreviewsItsCostOnlyWithARoute)
{
    auto hall = building("hall", "point_2");
    auto far = building("far", "point_3");
    // Sets a hover preview beforehand, so that the move has something to clear and the empty list
    // further down proves that it did.
    hud->control()->set_stat_preview(time_units_stat, 5.0f);
    // The previews show what will be left, not what is spent. A 3 s walk costs 3 time units, which
    // leaves 97 of 100, while morale stays at the level's 50.
    move("hall");
    // 300 units at 100 a second, one time unit a second.
    EXPECT_EQ(spend_previews(), (std::map<std::string, float>{{"morale", 50.0f}, {"time_units", 97.0f}}));
    EXPECT_TRUE(hud->control()->stat_previews().empty()) << "the hover previews are cleared";
    frame(0.1f);
    EXPECT_FALSE(spend_previews().empty()) << "kept while he walks";
    frames(40);
    EXPECT_TRUE(spend_previews().empty()) << "cleared once he stands";

    // No route to point_3: no cost to show (and no gain of time).
    move("far");
    EXPECT_TRUE(spend_previews().empty());
}

TEST_F(Buildings, ALockedBuildingRefusesClicksWithASoundAndBlinksItsTooltip)
{
    // Written before building() so that the hall starts out locked by the level itself and not by
    // an action.
    level_setting("root/scenes/main/objects/hall", "enabled", "false");
    auto hall = building("hall", "point_2");
    ASSERT_FALSE(hall->enabled());
    auto tooltip = std::make_shared<ImageSceneObjectRenderable>(buildings_picture(10, 10));
    hall->set_tooltip(tooltip);
    hall->on_click({0, 0});
    EXPECT_EQ(take_log(), (std::vector<std::string>{"sound building_locked"})) << "no script, no click";
    EXPECT_FALSE(hero->walker.walking());
    std::vector<bool> shown;
    // Twelve steps of 0.05 s cover 0.6 s, longer than the blinking lasts, so the list also shows
    // that the tooltip stays visible afterwards.
    for (int i = 0; i < 12; ++i) {
        frame(0.05f);
        shown.push_back(tooltip->is_visible());
    }
    // Hidden on the first frame, then every 0.1 s: shown, hidden, shown.
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, true, false, false, true, true, true, true, true, true}));
    EXPECT_FALSE(hall->blink_active());
    // Four switches: hidden in frame 1, shown in frame 3, hidden in frame 5, shown in frame 7. An
    // even count that starts with hiding leaves the tooltip visible.
    EXPECT_EQ(hall->blink_count(), 4);
}

TEST_F(Buildings, TheClickFilterSilencesEvenALockedBuilding)
{
    auto hall = building("hall", "point_2");
    auto shed = building("shed", "point_1");
    shed->set_enabled(false);
    take_log();
    std::vector<std::string> asked;
    // Returning true swallows the click and false lets it through. Both buildings share this
    // filter, and it notes each name it is asked about.
    const auto filter = [&](const std::string& name) {
        asked.push_back(name);
        return true;
    };
    hall->set_click_filter(filter);
    shed->set_click_filter(filter);
    hall->on_click({0, 0});
    shed->on_click({0, 0});
    EXPECT_TRUE(take_log().empty());
    // The filter is asked before the lock is looked at, so a swallowed click on a locked building
    // gives neither the refusal sound nor the blinking.
    EXPECT_FALSE(shed->blink_active());
    EXPECT_EQ(asked, (std::vector<std::string>{"hall", "shed"}));
    hall->set_click_filter([](const std::string&) { return false; });
    hall->on_click({0, 0});
    EXPECT_EQ(take_log(), (std::vector<std::string>{"hero_begin_moving_to_building hall", "click"}));
}

TEST_F(Buildings, EnablingByScriptLocksAndUnlocksUnderCloudsThatBlowAwayOnceNoTaskScreenShows)
{
    // Pictures are found by the building's name: the bare name for the open state,
    // locked_buildings/ for the locked one and building_icons/ for the icon. The shed gets just
    // the open picture, so it shows what locking does without the others.
    scene->images["hall"] = buildings_picture(20, 20);
    scene->images["locked_buildings/hall"] = buildings_picture(20, 10);
    scene->images["building_icons/hall"] = buildings_picture(8, 6);
    scene->images["shed"] = buildings_picture(20, 20);
    scene->animations["locked_buildings/clouds"] = square_animation(30);
    scene->animations["locked_buildings/hall_clouds_winded"] = square_animation(30);
    level_setting("root/scenes/main/objects/hall", "clouds_offset", "5; 7");
    level_setting("root/scenes/main/objects/hall", "position", "100; 50");
    auto hall = building("hall", "point_2");
    auto shed = building("shed", "point_1");
    ASSERT_NE(hall->icon_renderable(), nullptr) << "an open building shows its icon over its way point";
    // The icon is centred on the way point: point_2 lies at 300, 0 and the picture is 8 by 6, so
    // its corner is at 300 - 4 and 0 - 3. The building's own position of 100, 50 plays no part.
    EXPECT_EQ(hall->icon_renderable()->position(), (vanto::math::Point2<int>(296, -3)));

    // A missing "enable" does nothing; nor does the state it already has.
    script("enable_building", {{"building_name", "hall"}});
    EXPECT_TRUE(hall->enabled());
    script("enable_building", {{"building_name", "hall"}, {"enable", "true"}});
    EXPECT_TRUE(hall->enabled());
    // This flag also decides what is saved: the enabled state goes into the block just when an
    // action has set it. A script that changes nothing must therefore leave it false.
    EXPECT_FALSE(hall->enabled_by_action()) << "the level's own state still holds";
    EXPECT_FALSE(hall->unlock_pending());
    // One script may name several buildings, separated by semicolons. The space after the
    // semicolon is optional, as the call further down without one shows.
    script("enable_building", {{"building_name", "hall; shed"}, {"enable", "false"}});
    EXPECT_FALSE(hall->enabled());
    EXPECT_FALSE(shed->enabled());
    EXPECT_TRUE(hall->enabled_by_action());
    EXPECT_EQ(hall->renderable()->dimensions(), (vanto::math::Dimensions2<int>(20, 10))) << "the locked picture";
    EXPECT_EQ(hall->icon_renderable(), nullptr);
    ASSERT_NE(hall->clouds_renderable(), nullptr);
    EXPECT_EQ(hall->clouds_renderable()->level(), 1000);
    EXPECT_EQ(shed->clouds_renderable(), nullptr) << "without a locked picture nothing is placed";

    // Repeating the state changes nothing.
    auto clouds = hall->clouds_renderable();
    // The pointers are kept to compare identity. Placing the same pictures again would pass a
    // check of sizes but make new objects and restart the clouds.
    auto locked_picture = hall->renderable();
    script("enable_building", {{"building_name", "hall"}, {"enable", "false"}});
    EXPECT_EQ(hall->renderable(), locked_picture);
    EXPECT_EQ(hall->clouds_renderable(), clouds);

    tasks->screen = true;
    // Emptied so that the last entry after the unlocking comes from this step and not from the
    // locking before it.
    added.clear();
    script("enable_building", {{"building_name", "shed;hall"}, {"enable", "true"}});
    EXPECT_TRUE(hall->enabled());
    // The building is open at once; what waits is the removal of the clouds. Game rules should ask
    // enabled(), not whether clouds are still there.
    EXPECT_TRUE(hall->unlock_pending());
    EXPECT_EQ(hall->clouds_renderable(), clouds) << "the clouds stay while a task screen shows";
    frames(3);
    EXPECT_EQ(hall->clouds_renderable(), clouds);
    take_log();
    tasks->screen = false;
    frame(0.0f);
    EXPECT_FALSE(hall->unlock_pending());
    EXPECT_EQ(hall->clouds_renderable(), nullptr);
    EXPECT_TRUE(clouds->is_dead());
    EXPECT_EQ(take_log(), (std::vector<std::string>{"sound clouds_winded"})) << "only the hall has a wind";
    ASSERT_FALSE(added.empty());
    auto* wind = dynamic_cast<vanto::quobel_game::Animation3DRenderable*>(added.back().get());
    ASSERT_NE(wind, nullptr);
    // The wind plays once and then removes itself, so the building need not keep hold of it. The
    // looping clouds, in contrast, had to be killed.
    EXPECT_TRUE(wind->kill_when_done());
    EXPECT_EQ(wind->level(), hall->deep_level() + 1);
}

// Unlocked while a task screen shows and locked again before it goes: the
// building stays under its looping clouds, and they blow away only once it
// is open again and no task screen shows.
TEST_F(Buildings, ALockBeforeTheCloudsBlowAwayKeepsThemOverTheLockedBuilding)
{
    scene->images["hall"] = buildings_picture(20, 20);
    scene->images["locked_buildings/hall"] = buildings_picture(20, 10);
    scene->animations["locked_buildings/clouds"] = square_animation(30);
    // No wind of the hall's own is given here, so the common one is used. In the test before, the
    // animation with the building's name in it served.
    scene->animations["locked_buildings/clouds_winded"] = square_animation(30);
    auto hall = building("hall", "point_2");
    script("enable_building", {{"building_name", "hall"}, {"enable", "false"}});
    const auto clouds = hall->clouds_renderable();
    ASSERT_NE(clouds, nullptr);

    tasks->screen = true;
    script("enable_building", {{"building_name", "hall"}, {"enable", "true"}});
    // The building is locked again while the first unlocking still waits for the task screen. That
    // wait must not end in a wind once the screen goes.
    script("enable_building", {{"building_name", "hall"}, {"enable", "false"}});
    take_log();
    tasks->screen = false;
    frames(3);
    EXPECT_FALSE(hall->enabled());
    EXPECT_EQ(hall->clouds_renderable(), clouds) << "the locked building keeps its clouds";
    EXPECT_FALSE(clouds->is_dead());
    EXPECT_EQ(take_log(), std::vector<std::string>{}) << "no wind for a locked building";

    script("enable_building", {{"building_name", "hall"}, {"enable", "true"}});
    frame(0.0f);
    EXPECT_FALSE(hall->unlock_pending());
    EXPECT_TRUE(clouds->is_dead());
    EXPECT_EQ(take_log(), (std::vector<std::string>{"sound clouds_winded"}));
}

namespace {

std::string buildings_saved(const logic::BaseSceneObject& object)
{
    vanto::io::OMemoryStream os(false);
    object.write(os);
    return std::string(os.data().begin(), os.data().end());
}

// Read from a memory stream (piece 0), or from a buffer that hands its
// bytes out `piece` at a time, so that a text it holds whole is read
// straight into its field and one it cuts the long way.
template <class T>
std::shared_ptr<T> read_back(const std::string& bytes, std::size_t piece = 0)
{
    // The object starts with its defaults, so a field that an old version lacks or a cut block
    // never reaches shows its default afterwards, such as "clouds" for the clouds.
    auto object = std::make_shared<T>();
    if (piece == 0) {
        vanto::io::IMemoryStream is(bytes, false, 0);
        object->read(is);
        return object;
    }
    // Declared before the stream that is attached to it, so the buffer outlives the stream.
    test_support::PiecesBuf pieces(bytes, piece);
    vanto::io::IStream is;
    is.attach(&pieces);
    // Failures are only marked, as with the memory stream above. A cut block then ends the reading
    // quietly instead of throwing out of read().
    is.exceptions(0);
    object->read(is);
    return object;
}

} // namespace

TEST(BuildingBlocks, EveryVersionReadsAndTheWrittenBlockHasItsLayout)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool call_on_arrive;
        bool by_action;
        bool enabled;
        std::string clouds;
        std::u16string reason;
    };
    // After the material part come the pending arrival and the by-action flag. The enabled byte
    // follows only when that flag is set, then the clouds from version 1 on and the reason from
    // version 2 on. So "v0, untouched" ends after two bytes and "v0, locked by an action" after
    // three.
    const Case cases[] = {
        {"v0, untouched", le32(0) + material_part("hall") + byte(true) + byte(false), true, false, true, "clouds", u""},
        {"v0, locked by an action", le32(0) + material_part("hall") + byte(false) + byte(true) + byte(false), false,
         true, false, "clouds", u""},
        {"v1", le32(1) + material_part("hall") + byte(false) + byte(true) + byte(true) + str("fog"), false, true,
         true, "fog", u""},
        {"v2", le32(2) + material_part("hall") + byte(true) + byte(false) + str("fog") + wstr(u"Soon"), true, false,
         true, "fog", u"Soon"},
    };
    // Pieces of 1 split every number and text, pieces of 5 split some of them, and 32768 is longer
    // than any block here, so each is held whole.
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{32768}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            auto b = read_back<BuildingSceneObject>(c.bytes, piece);
            EXPECT_EQ(b->name(), "hall");
            EXPECT_EQ(b->call_on_arrive(), c.call_on_arrive);
            EXPECT_EQ(b->enabled_by_action(), c.by_action);
            EXPECT_EQ(b->enabled(), c.enabled);
            EXPECT_EQ(b->clouds(), c.clouds);
            EXPECT_EQ(b->disabled_reason(), c.reason);
        }
    }
    // An old block is always written back in the newest layout: read as version 0, it comes out as
    // version 2 with the clouds and the reason added.
    auto b = read_back<BuildingSceneObject>(cases[1].bytes);
    b->set_clouds("fog");
    b->set_disabled_reason(u"Soon");
    EXPECT_EQ(buildings_saved(*b), le32(2) + material_part("hall") + byte(false) + byte(true) + byte(false) + str("fog") +
                             wstr(u"Soon"));
    // Untouched by actions, the state is not saved: the level gives it.
    auto open = read_back<BuildingSceneObject>(cases[0].bytes);
    EXPECT_EQ(buildings_saved(*open), le32(2) + material_part("hall") + byte(true) + byte(false) + str("clouds") + wstr(u""));

    // The home puts its own version first.
    const std::string home = le32(0) + buildings_saved(*open);
    auto h = read_back<HomeSceneObject>(home);
    EXPECT_TRUE(h->call_on_arrive());
    EXPECT_EQ(buildings_saved(*h), home);

    // A cut block keeps what was read.
    auto cut = read_back<BuildingSceneObject>(le32(1) + material_part("hall") + byte(true) + byte(true));
    EXPECT_TRUE(cut->call_on_arrive());
    EXPECT_TRUE(cut->enabled_by_action());
    // The block ends right after the by-action flag, so the enabled byte is missing and the state
    // keeps its default of true.
    EXPECT_TRUE(cut->enabled());
    EXPECT_EQ(cut->clouds(), "clouds");
    // Cut inside a text, the field keeps the value it had, however the
    // buffer hands out the bytes.
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{32768}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        auto cut_text = read_back<BuildingSceneObject>(
            le32(2) + material_part("hall") + byte(true) + byte(false) + le32(3) + "fo", piece);
        // The text announces 3 bytes and brings 2. The partial "fo" must not reach the field, not
        // even when the text is read straight into it.
        EXPECT_EQ(cut_text->clouds(), "clouds");
        auto cut_reason = read_back<BuildingSceneObject>(
            le32(2) + material_part("hall") + byte(true) + byte(false) + str("fog") + le32(4) + "So", piece);
        // The clouds were complete before the cut and stay. The reason announces 4 units, 8 bytes,
        // but 2 bytes follow, so it stays empty.
        EXPECT_EQ(cut_reason->clouds(), "fog");
        EXPECT_EQ(cut_reason->disabled_reason(), u"");
    }
}

TEST_F(Buildings, TheHomeShowsItsUpgradePictureAfterTheFirstLevel)
{
    EXPECT_EQ(HomeSceneObject::upgrade_picture_name("dom", 0), "");
    EXPECT_EQ(HomeSceneObject::upgrade_picture_name("dom", 1), "home_upgrades/dom_2");
    // The picture's number is the level plus one. At the largest int the sum no longer fits an
    // int, so it has to be formed in a wider type.
    EXPECT_EQ(HomeSceneObject::upgrade_picture_name("dom", 2147483647), "home_upgrades/dom_2147483648");

    // The first level has a single item, so buying the roof completes it and moves the home on to
    // the picture numbered 2.
    level_setting("root/scenes/main/home/upgrades/level_1", "upgrade_items", "roof");
    scene->images["dom"] = buildings_picture(30, 30);
    scene->images["home_upgrades/dom_2"] = buildings_picture(40, 40);
    auto home = std::make_shared<HomeSceneObject>("dom");
    scene->add_object(home);
    frame(0.0f);
    ASSERT_NE(home->renderable(), nullptr);
    EXPECT_EQ(home->renderable()->dimensions(), (vanto::math::Dimensions2<int>(30, 30)));
    ASSERT_TRUE(upgrades->upgrade("roof"));
    // The home looks for its picture again when this event comes. The test calls upgrade()
    // directly, so it sends the event itself.
    session.dispatcher().dispatch(logic::BaseAction(home_upgrade_id));
    ASSERT_NE(home->renderable(), nullptr);
    EXPECT_EQ(home->renderable()->dimensions(), (vanto::math::Dimensions2<int>(40, 40)));
    // Without the next picture the home has none.
    ASSERT_FALSE(upgrades->upgrade("roof")) << "level 2 has no items";
    scene->images.erase("home_upgrades/dom_2");
    session.dispatcher().dispatch(logic::BaseAction(home_upgrade_id));
    // A missing upgrade picture does not bring back the earlier one, although "dom" is still in
    // the table.
    EXPECT_EQ(home->renderable(), nullptr);
}

TEST_F(Buildings, AVisitGrantsTheDaysVisitBonusAndKeepsItsBoxUntilItCloses)
{
    discounts->discounts_enabled = true;
    // A fixed draw, together with the offer's probability of 1, keeps the day's offer from
    // depending on chance.
    discounts->set_draw([](float) { return 0.0f; });
    scene->set_day(1);
    auto shop = building("shop", "point_1", "plain");
    auto hall = building("hall", "point_2", "plain");
    // Taken before any visit, so both checks below measure against the same start: the bonus adds
    // 15 once, and the second visit adds nothing.
    const float morale = hero->params.morale;
    script("visit_building", {{"building_name", "shop"}});
    EXPECT_EQ(shop->message_box(), nullptr) << "the offer is not at the shop";
    EXPECT_EQ(hero->params.morale, morale);
    script("visit_building", {{"building_name", "hall"}});
    ASSERT_NE(hall->message_box(), nullptr);
    EXPECT_EQ(hero->params.morale, morale + 15.0f);
    frame(0.0f);
    ASSERT_NE(hall->message_box(), nullptr) << "kept while it is shown";
    // Pressing the button does not drop the box by itself; the building lets go of it in the next
    // update.
    hall->message_box()->on_button("ok");
    frame(0.0f);
    EXPECT_EQ(hall->message_box(), nullptr);
    script("close_screen", {});
    script("visit_building", {{"building_name", "hall"}});
    EXPECT_EQ(hall->message_box(), nullptr) << "once a day";
    EXPECT_EQ(hero->params.morale, morale + 15.0f);
}
