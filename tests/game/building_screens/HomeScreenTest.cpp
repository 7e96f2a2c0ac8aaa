// The home: relax and its refusals, sleep, the relax previews on the HUD,
// Escape, the panels sliding in and out, the disabled function's tooltip,
// buying upgrades level by level, drinking in the kitchen, and the repair
// panel's states, live colours, apply and cancel.

#include "game/building_screens/home/HomeScreenControl.h"
#include "game/building_screens/home/KitchenControl.h"
#include "game/building_screens/home/RepairControl.h"
#include "game/building_screens/home/UpgradeControl.h"

#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/catalogues/SuperMarketSceneObject.h"
#include "game/interface/ColourCustomizer.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/building_screens/home/TrophyRoomScreenControl.h"
#include "game/subject/FakeSubjectData.h"
#include "game/support/SceneFixture.h"
#include "game/tasks/CharacterMoneyRelaxTasks.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/hud/InterfaceControl.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include "game_framework/gui/TextButtonSpot.h"

#include "quobel/gui/Buttons.h"

#include <gtest/gtest.h>

#include <cstring>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace scene_test;
using subject_test::preset_color;

// Path of the home's node in the layout, from which the design mode test reaches the nodes of the
// upgrade buttons.
const std::string kHome = "root/gui/game_screens/home";

// A test first declares its content through furniture(), potion() and the layout strings, then
// calls open(), which turns all of it into properties, scene objects and the screen itself.
// Strings changed after open() have no effect. The hero's stats go the other way: open() sets
// them, so a test gives its own values afterwards.
struct Home : SceneFixture {
    // Supplies the fake subject data behind the room's picture. A test that needs other data
    // replaces provider->data before open(), because open() adds the parts to whatever data is
    // there.
    subject_test::ProviderScope provider;
    std::shared_ptr<FurnituresSceneObject> furnitures = std::make_shared<FurnituresSceneObject>();
    std::shared_ptr<SuperMarketSceneObject> market = std::make_shared<SuperMarketSceneObject>();
    std::shared_ptr<HomeUpgradeSceneObject> home_object = std::make_shared<HomeUpgradeSceneObject>();
    std::shared_ptr<TasksSceneObject> tasks = std::make_shared<TasksSceneObject>();
    std::shared_ptr<InterfaceSceneObject> hud = std::make_shared<InterfaceSceneObject>();
    std::shared_ptr<HomeScreenControl> home;

    // A table case's fresh start: a new scene with new scene objects.
    void restart_with_new_objects()
    {
        // The content declared by furniture() and potion() is not cleared here, so a table whose
        // cases declare their own clears the lists and maps itself.
        restart();
        furnitures = std::make_shared<FurnituresSceneObject>();
        market = std::make_shared<SuperMarketSceneObject>();
        home_object = std::make_shared<HomeUpgradeSceneObject>();
        tasks = std::make_shared<TasksSceneObject>();
        hud = std::make_shared<InterfaceSceneObject>();
    }
    // Names joined with "; ", in the form the properties expect. open() writes both lists out.
    std::string furniture_list;
    std::string potion_list;
    // The upgrade panel's window under the upgrade button's node: its items'
    // places on the first level.
    std::string upgrade_window = R"(<window position="100; 100" dimensions="400; 300"><buttons><level_1>
            <roof position="10; 10" dimensions="100; 40"/><windows position="120; 10" dimensions="100; 40"/>
            <porch position="230; 10" dimensions="100; 40"/></level_1></buttons>
            <button_skin><back normal_image="plate" active_image="plate" selected_image="plate"
            disabled_image="plate"/></button_skin></window>)";

    void TearDown() override
    {
        // The screen was built on a bare pointer to the scene, so it has to go before the base
        // class takes the scene down.
        home.reset();
        SceneFixture::TearDown();
    }
    std::vector<vanto::NameId> recorded_ids() const override
    {
        // Adds the home's actions to the ones the fixture records, so that they appear in the
        // lists the tests compare. The food_eaten id is included so that a test can show it is not
        // sent.
        std::vector<vanto::NameId> ids = SceneFixture::recorded_ids();
        for (vanto::NameId id : {relaxed_id, sleepped_id, home_repaired_id, food_eaten_id, push_modal_state_id,
                                 pop_modal_state_id, home_upgrade_id})
            ids.push_back(id);
        return ids;
    }

    // Owned furniture of the given morale and magic.
    void furniture(const std::string& name, float morale, float magic)
    {
        // The separator goes only between names: "item_0" followed by "item_1" gives "item_0;
        // item_1".
        furniture_list += (furniture_list.empty() ? "" : "; ") + name;
        level("furnitures/mebel/" + name, "morale", std::to_string(morale));
        level("furnitures/mebel/" + name, "magic", std::to_string(magic));
        // Only noted here. The scene object gets its owned furniture in open(), once it has joined
        // the scene.
        owned.push_back(name);
    }
    // A potion of the kitchen's group, held `count` times.
    void potion(const std::string& name, float morale, float time_units, float magic, std::uint32_t count)
    {
        potion_list += (potion_list.empty() ? "" : "; ") + name;
        level("super_market/alchim/" + name, "morale", std::to_string(morale));
        level("super_market/alchim/" + name, "time_units", std::to_string(time_units));
        level("super_market/alchim/" + name, "magic_units", std::to_string(magic));
        // The count is kept by name until open() copies it to the market, while the order of the
        // buttons comes from potion_list.
        held[name] = count;
    }
    // More of the home's layout: the repair panel's nodes.
    std::string repair_layout;
    // The groups the repair panel offers, in this order. A name without a part in the subject data
    // gives a group with no variants.
    std::string repair_parts = "stena; okno; pol";
    // The room's parts of the repair panel: a wall of three variants of one
    // colour layer each, a window of two variants of two layers and a floor
    // of one variant.
    void open(const std::string& functions = "upgrade; kitchen; repair")
    {
        // The list has one number for each variant, and that number is the variant's count of
        // colour layers.
        provider.provider->data->add_part("stena", {1, 1, 1});
        provider.provider->data->add_part("okno", {2, 2});
        provider.provider->data->add_part("pol", {1});
        level("home/repair", "repair_part_names", repair_parts);
        level("furnitures", "groups", "mebel");
        level("furnitures/mebel", "furnitures", furniture_list);
        level("super_market", "groups", "alchim");
        level("super_market/alchim", "items", potion_list);
        text("root/home_kitchen/@potions_count", u"x%count%");
        picture("plate", 100, 40);
        std::string buttons;
        // Heights of the buttons, which all stand at x 600 and measure 100 by 40. The relax button
        // thus covers y 150 to 190, and the tests' point 650, 170 is its middle.
        const std::pair<const char*, int> places[] = {{"sleep", 100}, {"relax", 150}, {"upgrade", 200},
                                                      {"kitchen", 250}, {"repair", 300}, {"trophy", 350}};
        const std::string back = R"(<back normal_image="plate" active_image="plate" selected_image="plate"
                disabled_image="plate"/>)";
        for (const auto& [node, y] : places)
            buttons += std::string("<") + node + " position=\"600; " + std::to_string(y) +
                       "\" dimensions=\"100; 40\">" + back + (std::string(node) == "upgrade" ? upgrade_window : "") +
                       "</" + node + ">";
        buttons += "<back position=\"700; 700\" dimensions=\"100; 40\">" + back + "</back>";
        // The panels and buttons slide at 4000 pixels a second.
        const std::string movers = R"(<common><arrive_controllers><common start_speed="4000" delta_speed="0"/>
                <exit_button start_speed="4000" delta_speed="0"/></arrive_controllers></common>)";
        // A relax costs 20 time units and gives 20 morale before furniture is counted. The results
        // in the relax tests follow from these two numbers.
        layout_xml(movers + R"(<gui><game_screens><home relax_time_units="20" relax_value="20">)" + buttons +
                   repair_layout + "</home></game_screens></gui>");
        // The objects join the scene before start(). What the hero owns is written into them
        // directly afterwards, without any purchase.
        scene->add_object(furnitures);
        scene->add_object(market);
        scene->add_object(home_object);
        scene->add_object(tasks);
        scene->add_object(hud);
        start();
        hud->on_resources_loaded();
        ASSERT_TRUE(home_object->home_image.create("home", "home", "home", nullptr));
        // Both parts start on variant 0, which the repair tests later expect as the previous set
        // and as the one a cancel returns to.
        home_object->home_image.set_part_set("stena", 0);
        home_object->home_image.set_part_set("okno", 0);
        for (const std::string& name : owned)
            furnitures->owned()["mebel"].insert(name);
        for (const auto& [name, count] : held)
            market->counts["alchim"][name] = count;
        // A function is opened by dispatching the action that enables it. One left out of the list
        // stays disabled, as repair does in the tooltip test.
        for (const std::string& f : split(functions)) {
            vanto::quobel_game::NamedProperties record("enable_home_function");
            record.set_string("name", f);
            session.dispatcher().dispatch(logic::CustomAction(record));
        }
        // Middling stats under caps of 100, so that gains and costs both show. The hero has
        // already eaten, which keeps the not-eaten alarm out of the relax tests; a test of
        // drinking has to set ate_today to false first.
        hero->params.base_max_morale = 100.0f;
        hero->params.base_max_magic_units = 100.0f;
        hero->params.base_max_time_units = 100.0f;
        hero->params.morale = 50.0f;
        hero->params.magic_units = 50.0f;
        hero->params.time_units = 60.0f;
        hero->params.ate_today = true;
        // Built last, when the stats, the owned items and the enabled functions are all in place.
        home = std::make_shared<HomeScreenControl>(scene.get());
        host.install(*home);
        // Drops what the set-up itself sent, so that a test's lists hold only what it caused.
        actions.clear();
        attached.clear();
        // From here on sounds go into the same list as the actions, which lets a test check their
        // order against each other.
        log_sounds_with_actions();
    }
    static std::vector<std::string> split(const std::string& list)
    {
        std::vector<std::string> out;
        std::string item;
        // The added semicolon ends the last item, so no separate step is needed after the loop.
        for (char c : list + ";") {
            if (c == ';') {
                // Only leading spaces are removed, which is enough for lists written as "a; b".
                // Items left empty are dropped.
                while (!item.empty() && item.front() == ' ')
                    item.erase(item.begin());
                if (!item.empty())
                    out.push_back(item);
                item.clear();
            } else {
                item += c;
            }
        }
        return out;
    }
    // Gives an empty map both when the HUD has no control and when nothing is previewed, so a test
    // that expects no preview should first see one.
    std::map<std::string, float> previews() const
    {
        return hud->control() ? hud->control()->stat_previews() : std::map<std::string, float>{};
    }
    // Each step is a hundredth of a second, so update(1200) stands for 12 seconds. At 4000 pixels
    // a second that is far more than a slide across the screen takes.
    void update(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            home->on_update(0.01f);
    }
    // Usable only after open(), since it goes through the screen.
    HomeScreenControl::RepairControl::GroupsControl& groups() { return home->repair().groups(); }

    // What furniture() and potion() declared, held here until open() copies it into the scene
    // objects.
    std::vector<std::string> owned;
    std::map<std::string, std::uint32_t> held;
};

// --- Relax ----------------------------------------------------------------------------

TEST_F(Home, RelaxTable)
{
    struct Case {
        const char* name;
        float morale, magic, time_units;
        std::vector<std::pair<float, float>> furniture; // morale, magic
        bool relax_task;
        bool ate;
        std::u16string line;
        float morale_after, magic_after, time_after;
        std::vector<std::string> sent;
    };
    // The morale gain is 20 plus the furniture's morale: with -2 it is 18, so 50 becomes 68, and
    // with 1 it is 21, so 50 becomes 71. Magic comes from furniture alone and counts only when
    // positive, so 4 gives 54 and -2 leaves 50. Time falls by 20 but not below 0, so 5 becomes 0.
    const std::vector<Case> cases = {
        {"full stats and no task: no need", 100, 100, 60, {}, false, true, u"root/common/@no_need_to_relax", 100, 100, 60, {}},
        {"full stats with an open relax task at home: only time spent", 100, 100, 60, {}, true, true, u"", 100, 100, 40,
         {"spend_stat_param_effect time_units", "relaxed", "sound relax_dom"}},
        {"no time units at all", 50, 50, 0, {}, false, true, u"root/common/@not_enough_time_units", 50, 50, 0, {}},
        {"fewer time units than a relax costs: it goes ahead and leaves none", 50, 50, 5, {}, false, true, u"", 70, 50, 0,
         {"spend_stat_param_effect time_units", "get_stat_param_effect morale", "relaxed",
          "sound relax_dom"}},
        {"no furniture: the relax value in morale, no magic", 50, 50, 60, {}, false, true, u"", 70, 50, 40,
         {"spend_stat_param_effect time_units", "get_stat_param_effect morale", "relaxed",
          "sound relax_dom"}},
        {"magic -2 adds nothing, morale -2 lowers the gain", 50, 50, 60, {{-2.0f, -2.0f}}, false, true, u"", 68, 50, 40,
         {"spend_stat_param_effect time_units", "get_stat_param_effect morale", "relaxed",
          "sound relax_dom"}},
        {"gains capped; a full stat gets no effect", 95, 100, 60, {{0.0f, 5.0f}}, false, true, u"", 100, 100, 40,
         {"spend_stat_param_effect time_units", "get_stat_param_effect morale", "relaxed",
          "sound relax_dom"}},
        {"order: time, morale, magic, relaxed, then the sound", 50, 50, 60, {{1.0f, 4.0f}}, false, true, u"", 71, 54,
         40,
         {"spend_stat_param_effect time_units", "get_stat_param_effect morale", "get_stat_param_effect magic_units",
          "relaxed", "sound relax_dom"}},
        {"the not-eaten alarm sends only its alarm", 50, 50, 10, {}, false, false, u"", 50, 50, 10, {"not_eat_alarm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own scene, since stats, owned furniture and tasks would otherwise
        // carry over from the case before.
        restart_with_new_objects();
        furniture_list.clear();
        owned.clear();
        for (std::size_t i = 0; i < c.furniture.size(); ++i)
            furniture("item_" + std::to_string(i), c.furniture[i].first, c.furniture[i].second);
        open();
        if (c.relax_task) {
            // Added after open(), when the tasks object is already in the scene. This open task is
            // what lets a hero with full stats spend time on a relax.
            auto task = std::make_shared<RelaxTaskSceneObject>("set_1", "relax");
            tasks->add_task(task);
        }
        // Replaces the stats that open() gave the hero, so these lines must stay below it.
        hero->params.morale = c.morale;
        hero->params.magic_units = c.magic;
        hero->params.time_units = c.time_units;
        hero->params.ate_today = c.ate;
        home->on_relax_clicked();
        // An empty line means that no refusal was told. The alarm case shows none either, so there
        // only the list of actions tells it from a relax.
        EXPECT_EQ(host.line(), c.line);
        EXPECT_FLOAT_EQ(hero->params.morale, c.morale_after);
        EXPECT_FLOAT_EQ(hero->params.magic_units, c.magic_after);
        EXPECT_FLOAT_EQ(hero->params.time_units, c.time_after);
        EXPECT_EQ(actions, c.sent);
        // Releases the screen while its scene still stands, since the next case starts by
        // replacing that scene.
        home.reset();
    }
}

// Sleeping moves the time left into unspent_time_units, sets the time to 0 and asks the host to
// close.
TEST_F(Home, SleepKeepsTheTimeLeftForTheNightAndClosesTheHome)
{
    open();
    // The value has a fraction, so the check also shows that the time is carried over without
    // rounding.
    hero->params.time_units = 37.5f;
    home->on_sleep_clicked();
    EXPECT_FLOAT_EQ(hero->unspent_time_units, 37.5f);
    EXPECT_FLOAT_EQ(hero->params.time_units, 0.0f);
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(actions, (std::vector<std::string>{"sleepped"}));
    // A double click: the second comes while the home slides away.
    home->on_sleep_clicked();
    EXPECT_FLOAT_EQ(hero->unspent_time_units, 37.5f) << "the night's rest is kept";
    EXPECT_FLOAT_EQ(hero->params.time_units, 0.0f);
}

// --- Previews, Escape and the function tooltip ----------------------------------------

TEST_F(Home, TheRelaxButtonPreviewsTheTradeClampedAndNotWithoutTime)
{
    // With this sofa a relax would give 25 morale and 70 magic. From 90 and 50 that makes 115 and
    // 120, both shown as 100, and the 15 time units less 20 are shown as 0.
    furniture("sofa", 5.0f, 70.0f);
    open();
    // Tests that use move() or click() put the screen up first. Those that call the click handlers
    // directly can do without it.
    put_up(home);
    hero->params.morale = 90.0f;
    hero->params.magic_units = 50.0f;
    hero->params.time_units = 15.0f;
    move(650, 170);
    EXPECT_EQ(previews(), (std::map<std::string, float>{{"magic_units", 100.0f}, {"morale", 100.0f}, {"time_units", 0.0f}}));
    // Well left of the buttons, which begin at x 600.
    move(300, 600);
    EXPECT_TRUE(previews().empty()) << "off the button";
    // Changed while the cursor is off the button, so the preview is worked out anew when it comes
    // back.
    hero->params.time_units = 0.0f;
    move(650, 170);
    EXPECT_TRUE(previews().empty()) << "no time units";
}

TEST_F(Home, EscapeClosesOnlyWhenNothingHandledIt)
{
    open();
    const vanto::quobel::Input input;
    // Key code 27 is Escape.
    vanto::quobel::KeyPressEvent escape(input, 27, false);
    home->handle(escape);
    EXPECT_EQ(host.closes, 1);
    vanto::quobel::KeyPressEvent handled(input, 27, false);
    // An event with a handler counts as dealt with, so the number of closes must stay at 1.
    handled.set_handler(&home->sleep_button());
    home->handle(handled);
    EXPECT_EQ(host.closes, 1);
}

TEST_F(Home, ADisabledFunctionExplainsItselfAtTheCursor)
{
    // Repair is left out of the functions, so its button is built disabled.
    open("upgrade; kitchen");
    // The key ends in the function's own name, so each disabled function can have its own
    // explanation.
    text("root/common/@disabled_home_function_repair", u"Later");
    put_up(home);
    EXPECT_FALSE(home->repair_button().enabled());
    EXPECT_TRUE(home->kitchen_button().enabled());
    // Inside the repair button, which covers y 300 to 340.
    move(640, 320);
    ASSERT_NE(home->function_tooltip(), nullptr);
    // The cast gives null for content of another kind, and the check below then ends the test
    // before the text is read.
    const auto* content = dynamic_cast<const vanto::quobel::StaticText*>(home->function_tooltip()->content().get());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->text(), u"Later");
    const auto size = home->function_tooltip()->dimensions();
    // The tooltip is centred on the cursor from side to side, and its lower edge is at the
    // cursor's height.
    EXPECT_EQ(home->function_tooltip()->position(),
              (vanto::math::Point2<int>{640 - size.width / 2, 320 - size.height}));
    move(660, 330);
    EXPECT_EQ(home->function_tooltip()->position(),
              (vanto::math::Point2<int>{660 - size.width / 2, 330 - size.height})) << "it follows the cursor";
    // This point is on the kitchen button, at y 250 to 290, and the kitchen is enabled.
    move(650, 270);
    EXPECT_EQ(home->function_tooltip(), nullptr) << "an open function's button";
}

TEST_F(Home, APanelSlidesInOverTheButtonsAndBackSlidesItAway)
{
    open();
    home->on_kitchen_clicked();
    EXPECT_TRUE(home->kitchen_shown());
    EXPECT_EQ(home->open_panel(), "kitchen");
    // The host notes each call that hides or shows the main exit: false when a panel opens, true
    // when the home returns to its buttons.
    EXPECT_EQ(host.exits, (std::vector<bool>{false}));
    // Lets the slide finish, because the mover is asked here about the end positions.
    update(1200);
    EXPECT_TRUE(home->controls_mover().is_hidden("sleep"));
    EXPECT_TRUE(home->controls_mover().is_shown("back"));
    home->on_back_clicked();
    // Already false right after the click, before the slide back has run.
    EXPECT_FALSE(home->kitchen_shown());
    EXPECT_EQ(host.exits, (std::vector<bool>{false, true}));
    update(1200);
    EXPECT_EQ(home->open_panel(), "");
    EXPECT_TRUE(home->controls_mover().is_shown("sleep"));
    // Opens a different panel after the first has gone, to show that nothing of the kitchen stays
    // behind.
    home->on_repair_clicked();
    EXPECT_EQ(home->open_panel(), "repair");
    EXPECT_FALSE(home->kitchen_shown());
}

// --- The upgrade panel ----------------------------------------------------------------

// Level 1 sells "roof" (120), "windows" (60) and "porch" (20), level 2
// "garden" (200).
struct HomeUpgradePanel : Home {
    void open_with_upgrades(float money)
    {
        // A level is the set of items listed under its node, and each item's price stands in a
        // node of its own below it.
        level("home/upgrades/level_1", "upgrade_items", "roof; windows; porch");
        level("home/upgrades/level_1/roof", "price", "120");
        level("home/upgrades/level_1/windows", "price", "60");
        level("home/upgrades/level_1/porch", "price", "20");
        level("home/upgrades/level_2", "upgrade_items", "garden");
        level("home/upgrades/level_2/garden", "price", "200");
        text("root/home_upgrades_info/@level_1", u"%upgraded% of %total%");
        text("root/home_upgrades_info/@level_2", u"%upgraded% of %total%");
        open();
        // Set after open(), and before the buttons are built again, so that they are built for a
        // hero with this money.
        hero->params.money = money;
        // The prices the buttons show are read when they are built.
        home->upgrade().rebuild_buttons();
    }
    void buy(const std::string& item)
    {
        // Buys and then runs one update, because the panel builds its buttons anew in on_update. A
        // test that wants to see the state inside the click calls on_item_clicked without the
        // update.
        home->upgrade().buy(item);
        home->upgrade().on_update(0.01f);
    }
    const std::vector<std::string>& items() const { return home->upgrade().button_items(); }
    const std::u16string& info() const { return home->upgrade().info_text(); }
};

TEST_F(HomeUpgradePanel, ALevelOfThreeRollsOverAtItsThirdBuyWithMoneyEqualToThePrice)
{
    // 200 less 60 for the windows and 20 for the porch leaves 120, exactly the price of the roof.
    open_with_upgrades(200.0f);
    EXPECT_EQ(items(), (std::vector<std::string>{"roof", "windows", "porch"}));
    EXPECT_EQ(info(), u"0 of 3");
    buy("windows");
    buy("porch");
    EXPECT_FLOAT_EQ(hero->money(), 120.0f);
    EXPECT_EQ(info(), u"2 of 3");
    // A buy that does not finish the level only plays its sound. The home_upgrade action comes
    // with the item that completes a level.
    EXPECT_EQ(actions, (std::vector<std::string>{"sound home_upgrade", "sound home_upgrade"}));
    actions.clear();
    home->upgrade().on_item_clicked("roof");
    EXPECT_FLOAT_EQ(hero->money(), 0.0f) << "money equal to the price is enough";
    EXPECT_EQ(actions, (std::vector<std::string>{"home_upgrade", "sound home_upgrade_complete"})) << "no money_spent";
    EXPECT_EQ(items().size(), 3u) << "the buttons are rebuilt on the next update, not in the click";
    home->upgrade().on_update(0.01f);
    EXPECT_EQ(items(), (std::vector<std::string>{"garden"}));
    EXPECT_EQ(info(), u"0 of 1");
    // One level is finished, so the value is 1 although the items on offer now come from the node
    // level_2.
    EXPECT_EQ(home_object->level(), 1);
}

TEST_F(HomeUpgradePanel, RefusedAndIgnoredBuys)
{
    // One less than the 60 that the windows cost.
    open_with_upgrades(59.0f);
    buy("windows");
    EXPECT_EQ(host.line(), u"root/common/@not_enough_money");
    EXPECT_FLOAT_EQ(hero->money(), 59.0f);
    EXPECT_FALSE(home_object->is_upgraded("windows"));

    hero->params.money = 1000.0f;
    buy("windows");
    // Puts a message on the line, so that clearing it is a change the test can see.
    host.messages.push_back(u"earlier");
    buy("windows");
    EXPECT_EQ(host.line(), u"") << "a bought item's button only clears the line";
    EXPECT_FLOAT_EQ(hero->money(), 940.0f);
    // The garden costs 200 and the hero has 940, so money cannot be the reason for the refusal.
    buy("garden");
    EXPECT_FLOAT_EQ(hero->money(), 940.0f) << "not an item of the current level";
    EXPECT_EQ(actions, (std::vector<std::string>{"sound home_upgrade"})) << "the one buy; refusals play nothing";
}

TEST_F(HomeUpgradePanel, TheLastItemOfTheLastLevelTellsAllIsDoneAndTheHomeGoesBackToItsButtons)
{
    open_with_upgrades(1000.0f);
    put_up(home);
    home->on_upgrade_clicked();
    // Lets the panel arrive before the purchases, so that the last one has a full slide back to
    // make.
    update(1200);
    for (const char* item : {"roof", "windows", "porch"})
        buy(item);
    actions.clear();
    // Called without an update, so the message, the actions and the returning exit are all shown
    // to come from the click itself.
    home->upgrade().on_item_clicked("garden");
    EXPECT_EQ(host.line(), u"root/common/@all_upgrades_maked");
    EXPECT_EQ(actions, (std::vector<std::string>{"home_upgrade", "sound home_upgrade_complete"}));
    EXPECT_EQ(host.exits.back(), true) << "the exit comes back with the main buttons";
    update(1200);
    EXPECT_EQ(home->open_panel(), "");
    EXPECT_TRUE(home->controls_mover().is_shown("sleep"));
    // The screen's updates above ran the slide. This one is the panel's own, after which the
    // buttons and the text must be gone.
    home->upgrade().on_update(0.01f);
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(info(), u"") << "no level is left to tell of";
    // Level 1 costs 120 + 60 + 20 = 200 and the garden another 200, which leaves 600.
    EXPECT_FLOAT_EQ(hero->money(), 1000.0f - 200.0f - 200.0f);

    // Built again with every level done: no buttons, no text, and the
    // upgrade button only tells that all is done.
    home->upgrade().rebuild_buttons();
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(info(), u"");
    home->on_upgrade_clicked();
    EXPECT_EQ(home->open_panel(), "");
    EXPECT_EQ(host.line(), u"root/common/@all_upgrades_maked");
}

TEST_F(HomeUpgradePanel, TheShownAndPaidPriceIsTheHerosAtTheHome)
{
    // Halves prices at "dom", so the roof costs 60 instead of 120 and 940 of the 1000 is left.
    offer("dom", 0.5f);
    open_with_upgrades(1000.0f);
    buy("roof");
    EXPECT_FLOAT_EQ(hero->money(), 940.0f);
}

TEST_F(HomeUpgradePanel, TheUpgradeButtonSlidesThePanelInWhereItsWindowStandsAndItsItemsTakeClicks)
{
    open_with_upgrades(1000.0f);
    put_up(home);
    home->on_upgrade_clicked();
    EXPECT_EQ(home->open_panel(), "upgrade");
    EXPECT_EQ(host.exits, (std::vector<bool>{false}));
    update(1200);
    // The place given by the window node in the layout, reached once the slide is over.
    EXPECT_EQ(home->upgrade().position(), (vanto::math::Point2<int>{100, 100}));
    EXPECT_TRUE(home->controls_mover().is_hidden("upgrade_button"));
    // The middle of the windows button: the panel's corner at 100, 100, plus the button's place
    // 120, 10 inside it, plus half of its 100 by 40 size, which makes 270, 130.
    click(100 + 120 + 50, 100 + 10 + 20);
    EXPECT_TRUE(home_object->is_upgraded("windows"));
    EXPECT_FLOAT_EQ(hero->money(), 940.0f);
}

TEST_F(HomeUpgradePanel, DesignModeStoresEachButtonsSizeFromItsBack)
{
    // The items' boxes are smaller than the 100 x 40 back; a bought item
    // wears the 70 x 50 bought skin.
    for (const char* item : {"<roof ", "<windows "}) {
        // The search for the box begins at the item's own tag, so the replacement hits that item's
        // size and not an earlier one. Only the roof and the windows are changed.
        const std::string box = "dimensions=\"100; 40\"";
        upgrade_window.replace(upgrade_window.find(box, upgrade_window.find(item)), box.size(), "dimensions=\"7; 7\"");
    }
    // The 9 is the length of the closing tag. The new text ends with the same tag, so the window
    // stays closed properly.
    upgrade_window.replace(upgrade_window.find("</window>"), 9,
                           R"(<button_skin_upgraded><back normal_image="bought" active_image="bought"
                           selected_image="bought" disabled_image="bought"/></button_skin_upgraded></window>)");
    picture("bought", 70, 50);
    const std::string buttons = kHome + "/upgrade/window/buttons/level_1/";
    const auto dimensions = [&](const char* item) {
        vanto::properties::Properties* node =
            managers.find(vanto::quobel::common_property_manager_id)->find(buttons + item);
        vanto::properties::Property* property = node ? node->find_own("dimensions") : nullptr;
        return property ? property->value() : std::string("<none>");
    };
    // Must be on before the screen is opened, because the sizes are stored while the buttons are
    // being built.
    const DesignModeScope mode(true);
    open_with_upgrades(1000.0f);
    // The 7 by 7 box has been replaced by the size of the "plate" picture.
    EXPECT_EQ(dimensions("roof"), "100; 40");
    EXPECT_EQ(dimensions("windows"), "100; 40");
    buy("windows");
    EXPECT_EQ(dimensions("windows"), "70; 50") << "measured again in the bought skin";
    EXPECT_EQ(dimensions("roof"), "100; 40");
}

// Buys everything without putting the screen up or updating it, so the return to the main buttons
// is shown not to depend on the slide having run.
TEST_F(HomeUpgradePanel, TheLastLevelBoughtGoesBackToTheHomeAndTheUpgradeButtonSaysSoAfter)
{
    open_with_upgrades(1000.0f);
    home->on_upgrade_clicked();
    for (const char* item : {"roof", "windows", "porch", "garden"})
        buy(item);
    EXPECT_EQ(home->open_panel(), "");
    EXPECT_EQ(host.exits, (std::vector<bool>{false, true})) << "the main screen's exit shows again";
    EXPECT_EQ(host.line(), u"root/common/@all_upgrades_maked");
    // The first two buys only sound, the porch finishes level 1, and the garden finishes level 2
    // by itself, being its only item.
    EXPECT_EQ(actions, (std::vector<std::string>{"sound home_upgrade", "sound home_upgrade", "home_upgrade",
                                                 "sound home_upgrade_complete", "home_upgrade",
                                                 "sound home_upgrade_complete"}));
    EXPECT_TRUE(home->upgrade().buttons().empty());
    EXPECT_EQ(info(), u"");

    // Removes the message of the last buy, so that the one checked below can only come from the
    // second click on the upgrade button.
    host.messages.clear();
    home->on_upgrade_clicked();
    EXPECT_EQ(host.line(), u"root/common/@all_upgrades_maked");
    EXPECT_EQ(home->open_panel(), "");
    EXPECT_EQ(host.exits, (std::vector<bool>{false, true})) << "the buttons stay";
}

// --- The trophy room ----------------------------------------------------------------

TEST_F(Home, TheTrophyRoomHoldsTheTownModalUntilItsExitAndASecondClickChangesNothing)
{
    open();
    // A message put there first shows that neither click on the trophy button touches the line.
    host.messages.push_back(u"earlier");
    home->on_trophy_clicked();
    // This copy keeps the room alive after the home has let go of it, which the check on done()
    // further down needs.
    const std::shared_ptr<TrophyRoomScreenControl> room = home->trophy_room();
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].control, room.get());
    EXPECT_EQ(attached[0].layer, 2);
    EXPECT_EQ(attached[0].level, 0);
    EXPECT_EQ(actions, (std::vector<std::string>{"push_modal_state"}));

    home->on_trophy_clicked();
    EXPECT_EQ(home->trophy_room(), room) << "the room held stays";
    EXPECT_EQ(attached.size(), 1u);
    EXPECT_EQ(actions, (std::vector<std::string>{"push_modal_state"}));
    EXPECT_EQ(host.messages, (std::vector<std::u16string>{u"earlier"})) << "the message line is left alone";

    // The town stops being modal as soon as the exit is asked for, not when the room has finished
    // closing.
    room->exit();
    EXPECT_EQ(actions, (std::vector<std::string>{"push_modal_state", "pop_modal_state"}));
    // Ends as soon as the home releases the room. The limit of 400 steps, or 4 seconds, makes a
    // room that never closes fail the checks instead of hanging the test.
    for (int i = 0; i < 400 && home->trophy_room(); ++i) {
        // Both need updating: the room to get through its closing, the home to notice that it is
        // done.
        room->on_update(0.01f);
        home->on_update(0.01f);
    }
    EXPECT_TRUE(room->done());
    EXPECT_EQ(home->trophy_room(), nullptr) << "released once it reports closed";
    // Releasing the room must not send a second pop.
    EXPECT_EQ(actions, (std::vector<std::string>{"push_modal_state", "pop_modal_state"}));

    home->on_trophy_clicked();
    EXPECT_NE(home->trophy_room(), nullptr) << "a new room after the last one went";
    EXPECT_EQ(attached.size(), 2u);
}

TEST_F(Home, LeavingTheHomeWithTheRoomOpenLeavesTheTownNotModal)
{
    struct Case {
        const char* name;
        bool exited;
        std::vector<std::string> sent;
    };
    // Both cases expect the same list. Push and pop have to balance: a home that goes away pops
    // for a room still open, but not again for one whose exit has already done so.
    const std::vector<Case> cases = {
        {"the room still open", false, {"push_modal_state", "pop_modal_state"}},
        {"the room fading out after its exit", true, {"push_modal_state", "pop_modal_state"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart_with_new_objects();
        open();
        home->on_trophy_clicked();
        if (c.exited)
            home->trophy_room()->exit();
        // Destroys the screen in the middle of things, as when the player leaves. The recorded
        // actions belong to the fixture and can still be read.
        home.reset();
        EXPECT_EQ(actions, c.sent);
    }
}

// --- The kitchen ---------------------------------------------------------------------

TEST_F(Home, DrinkingIsTheDaysMealAtItsCostInTime)
{
    // The tonic costs 10 time units and gives 5 morale and 8 magic. Only one is held, so drinking
    // it uses up the stock.
    potion("tonic", 5.0f, 10.0f, 8.0f, 1);
    potion("elixir", 5.0f, 1.0f, 0.0f, 3);
    open();
    HomeScreenControl::KitchenControl& kitchen = home->kitchen();
    EXPECT_EQ(kitchen.potions(), (std::vector<std::string>{"tonic", "elixir"}));
    EXPECT_EQ(kitchen.count_texts(), (std::vector<std::u16string>{u"x1", u"x3"}));

    // The two lines set up a hero who may eat but has less time than the tonic costs. Having any
    // time is enough, and the 3 units drop to 0.
    hero->params.ate_today = false;
    hero->params.time_units = 3.0f;
    ASSERT_TRUE(kitchen.on_potion_clicked("tonic", "alchim"));
    EXPECT_FLOAT_EQ(hero->params.time_units, 0.0f);
    EXPECT_FLOAT_EQ(hero->params.morale, 55.0f);
    EXPECT_FLOAT_EQ(hero->params.magic_units, 58.0f);
    EXPECT_TRUE(hero->params.ate_today);
    EXPECT_EQ(actions, (std::vector<std::string>{"get_stat_param_effect morale", "get_stat_param_effect magic_units",
                                                 "sound drink_potion"}))
        << "no food_eaten, no spend_stat_param_effect";
    EXPECT_EQ(kitchen.potions().size(), 2u) << "rebuilt on the next update, not in the click";
    kitchen.on_update(0.01f);
    // The tonic was the last of its kind, so its button disappears while the elixir's stays.
    EXPECT_EQ(kitchen.potions(), (std::vector<std::string>{"elixir"}));

    // Gives time back, so that the refusal below can only be about the meal already taken.
    hero->params.time_units = 50.0f;
    EXPECT_FALSE(kitchen.on_potion_clicked("elixir", "alchim"));
    EXPECT_EQ(host.line(), u"root/common/@already_eaten");
    EXPECT_EQ(market->owned_count("alchim", "elixir"), 3u);
}

TEST_F(Home, ADrinkTable)
{
    struct Case {
        const char* name;
        bool ate;
        float time_units, morale;
        bool drunk;
        std::u16string line;
        std::vector<std::string> sent;
        std::u16string count_after;
    };
    // In the last case the elixir's 5 morale would go over the cap of 100, and it has no magic to
    // give, so only the sound is sent.
    const std::vector<Case> cases = {
        {"a meal elsewhere today", true, 50, 50, false, u"root/common/@already_eaten", {}, u"x3"},
        {"no time units", false, 0, 50, false, u"root/common/@not_enough_time_units", {}, u"x3"},
        {"full morale gains and sends nothing for morale", false, 50, 100, true, u"", {"sound drink_potion"}, u"x2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart_with_new_objects();
        // Starts each case with the elixir alone. Without this its name would be listed once more
        // for every case already run.
        potion_list.clear();
        held.clear();
        potion("elixir", 5.0f, 1.0f, 0.0f, 3);
        open();
        hero->params.ate_today = c.ate;
        hero->params.time_units = c.time_units;
        hero->params.morale = c.morale;
        EXPECT_EQ(home->kitchen().on_potion_clicked("elixir", "alchim"), c.drunk);
        EXPECT_EQ(host.line(), c.line);
        EXPECT_EQ(actions, c.sent);
        // The morale ends where it began in all three cases: two drinks are refused, and the third
        // finds it at its cap.
        EXPECT_FLOAT_EQ(hero->params.morale, c.morale == 100 ? 100.0f : c.morale);
        // The count on the button is renewed by this update and would otherwise still be the one
        // from before the drink.
        home->kitchen().on_update(0.01f);
        ASSERT_EQ(home->kitchen().count_texts().size(), 1u);
        EXPECT_EQ(home->kitchen().count_texts().front(), c.count_after);
        home.reset();
    }
}

// --- The repair panel -------------------------------------------------------------------

TEST_F(Home, RepairStatesFromTheGroupsToEditingAndBack)
{
    open();
    auto& g = groups();
    EXPECT_EQ(g.state(), "groups");
    EXPECT_EQ(g.group_names(), (std::vector<std::string>{"stena", "okno", "pol"}));
    g.on_group_clicked("stena");
    EXPECT_EQ(g.state(), "parts");
    // Part names count from 1 while sets count from 0, so "stena_3" is set 2.
    EXPECT_EQ(g.part_names(), (std::vector<std::string>{"stena_1", "stena_2", "stena_3"}));
    EXPECT_TRUE(g.back_button().visible());
    g.on_part_clicked("stena_3");
    EXPECT_EQ(g.state(), "editing");
    EXPECT_EQ(g.current_set(), 2);
    // The variant that open() put on the wall, remembered so that a cancel can bring it back.
    EXPECT_EQ(g.previous_set(), 0);
    EXPECT_TRUE(home->repair().customizer().visible());
    EXPECT_FALSE(g.back_button().visible());
    g.on_apply_clicked();
    EXPECT_EQ(g.state(), "parts") << "a group of three parts goes back to its parts";
    // The choice stays in the home's picture after editing ends.
    EXPECT_EQ(home_object->home_image.get_part_set("stena"), 2);
    g.on_groups_back_clicked();
    EXPECT_EQ(g.state(), "groups");
    EXPECT_TRUE(g.part_buttons().empty());

    // A group of one part is edited at once and left for the groups.
    g.on_group_clicked("pol");
    // The floor has a single variant, so the step through the parts is skipped on the way in, and
    // on the way out as well.
    EXPECT_EQ(g.state(), "editing");
    EXPECT_EQ(g.current_part(), "pol");
    g.on_cancel_clicked();
    EXPECT_EQ(g.state(), "groups");
    EXPECT_FALSE(home->repair().customizer().visible());
    g.on_group_clicked("pol");
    g.on_apply_clicked();
    EXPECT_EQ(g.state(), "groups") << "applied, too, it goes back to the groups";
    EXPECT_TRUE(g.part_buttons().empty());
}

TEST_F(Home, AGroupWhosePartHasNoVariantsListsNoParts)
{
    // The name "dver" is never added to the subject data, so the group exists but has no variants
    // to offer.
    repair_parts = "stena; dver";
    open();
    auto& g = groups();
    ASSERT_EQ(g.group_names(), (std::vector<std::string>{"stena", "dver"}));
    g.on_group_clicked("dver");
    // None is not the same as one: the panel stops at the empty list of parts and does not go on
    // to editing.
    EXPECT_EQ(g.state(), "parts");
    EXPECT_TRUE(g.part_buttons().empty());
    EXPECT_EQ(g.current_part(), "");
    EXPECT_FALSE(home->repair().customizer().visible());
    EXPECT_TRUE(g.back_button().visible());
    // An update with no part chosen must get through without a part to colour.
    g.on_update(0.01f);
    g.on_groups_back_clicked();
    EXPECT_EQ(g.state(), "groups");
}

TEST_F(Home, TheRepairPanelsValueButtonsShowTheTextsTheirLayoutNames)
{
    std::string nodes;
    // Gives all five buttons a text in the layout, including the default button, whose own text
    // must win over it.
    for (const char* node : {"back", "colorize_apply", "colorize_cancel", "edit_color", "set_color_default"})
        nodes += std::string("<") + node + R"(><text text_key="root/test/@)" + node + "\"/></" + node + ">";
    repair_layout = "<repair_screen><groups>" + nodes + "</groups></repair_screen>";
    // The node names are plain ASCII, so they can be widened character by character.
    for (const char* node : {"back", "colorize_apply", "colorize_cancel", "edit_color", "set_color_default"})
        text(std::string("root/test/@") + node, u"layout " + std::u16string(node, node + std::strlen(node)));
    text("root/color_customizer/@set_as_default", u"As before");
    open();
    auto& g = groups();
    const auto shown = [](vanto::quobel_game::gui::ButtonWithSpots& button) -> std::u16string {
        for (const auto& entry : button.spots())
            if (auto* spot = dynamic_cast<vanto::quobel_game::gui::TextButtonSpot*>(entry.spot.get()))
                return spot->markup(vanto::quobel::BasicButton::normal).text();
        return u"<none>";
    };
    EXPECT_EQ(shown(g.back_button()), u"layout back");
    EXPECT_EQ(shown(g.apply_button()), u"layout colorize_apply");
    EXPECT_EQ(shown(g.cancel_button()), u"layout colorize_cancel");
    EXPECT_EQ(shown(g.edit_color_button()), u"layout edit_color");
    EXPECT_EQ(shown(g.set_default_button()), u"As before") << "this one's text is the skin's";
}

TEST_F(Home, AChannelChangeRecoloursTheRoomAtTheNextUpdateAndCancelRestoresTheVariantsDefaults)
{
    open();
    auto& g = groups();
    g.on_group_clicked("stena");
    g.on_part_clicked("stena_3");
    ColorCustomizerControl& customizer = home->repair().customizer();
    // The wall's variants have one layer, so the customizer offers one colour.
    ASSERT_EQ(customizer.colors.size(), 1u);
    // Sets the colour straight in the customizer's list. The panel picks it up by comparing lists
    // in its next update.
    customizer.colors[0].color = PartColor{0.5f, 0.25f, 0.125f};
    PartColors shown;
    home_object->home_image.get_part_colors("stena", shown);
    EXPECT_NE(shown, (PartColors{PartColor{0.5f, 0.25f, 0.125f}})) << "not before the update";
    g.on_update(0.01f);
    home_object->home_image.get_part_colors("stena", shown);
    EXPECT_EQ(shown, (PartColors{PartColor{0.5f, 0.25f, 0.125f}}));

    g.on_cancel_clicked();
    // Cancelling brings back the earlier variant as well as its colours.
    EXPECT_EQ(home_object->home_image.get_part_set("stena"), 0);
    home_object->home_image.get_part_colors("stena", shown);
    EXPECT_EQ(shown, home_object->home_image.get_default_colors("stena", 0, 0)) << "the variant's defaults";
    // Trying colours and cancelling reports nothing, neither an action nor a sound.
    EXPECT_TRUE(actions.empty());
}

TEST_F(Home, ApplyReportsOneRepairAndCostsNothing)
{
    open();
    hero->params.money = 40.0f;
    auto& g = groups();
    g.on_group_clicked("okno");
    g.on_part_clicked("okno_2");
    g.on_apply_clicked();
    // The window has two variants, so the first apply returned the panel to its parts. With
    // nothing being edited, this second call must not report another repair.
    g.on_apply_clicked();
    EXPECT_EQ(actions, (std::vector<std::string>{"home_repaired", "sound home_repaired"}));
    EXPECT_FLOAT_EQ(hero->params.money, 40.0f);
    // "okno_2" is set 1, counted from 0.
    EXPECT_EQ(home_object->home_image.get_part_set("okno"), 1);
}

TEST_F(Home, TheEditColourButtonHidesWhileTheSlidersAreOpen)
{
    open();
    auto& g = groups();
    g.on_group_clicked("stena");
    g.on_part_clicked("stena_2");
    // The button's visibility is set in on_update, so the test runs an update before each check.
    g.on_update(0.01f);
    EXPECT_TRUE(g.edit_color_button().visible());
    g.on_edit_color_clicked();
    g.on_update(0.01f);
    EXPECT_FALSE(g.edit_color_button().visible());
    home->repair().customizer().on_back();
    g.on_update(0.01f);
    EXPECT_TRUE(g.edit_color_button().visible()) << "back once the sliders close";
}

// Subject data with two default-colour slots and a preset list longer than
// the variant's layers: the panel offers the two and stays in bounds.
struct ShortData : subject_test::FakeSubjectData {
    PartColors default_colors(const std::string& part, std::uint32_t variant, std::uint32_t preset) const override
    {
        // An empty list tells the panel that the variant has no such slot, so it is not offered.
        if (preset >= 2)
            return {};
        PartColors colors = FakeSubjectData::default_colors(part, variant, preset);
        // Only the first slot gets the extra colour. For a window part with two layers it then
        // holds 3 colours.
        if (preset == 0 && !colors.empty())
            colors.push_back(PartColor{0.9f, 0.9f, 0.9f});
        return colors;
    }
};

// Subject data whose variants lack the first and third colour slots, and
// that keeps the slot every "Set as default" writes.
struct OddSlotData : subject_test::FakeSubjectData {
    PartColors default_colors(const std::string& part, std::uint32_t variant, std::uint32_t preset) const override
    {
        // Only slots 1 and 3 have colours, so the position of a list among those offered differs
        // from its slot number.
        return preset == 1 || preset == 3 ? FakeSubjectData::default_colors(part, variant, preset) : PartColors{};
    }
    void set_default_colors(const std::string&, std::uint32_t, std::uint32_t preset, const PartColors&) override
    {
        // Keeps the slot number alone, since the test checks where a default is written and not
        // which colours.
        written.push_back(preset);
    }
    std::vector<std::uint32_t> written;
};

TEST_F(Home, SetAsDefaultWritesTheSlotTheOfferedListStandsFor)
{
    // Held by its own type, so that the test can read the slots written. It must be in place
    // before open() adds the parts.
    auto data = std::make_shared<OddSlotData>();
    provider.provider->data = data;
    open();
    auto& g = groups();
    g.on_group_clicked("okno");
    g.on_part_clicked("okno_1");
    ColorCustomizerControl& customizer = home->repair().customizer();
    ASSERT_EQ(customizer.color_sets().size(), 2u);
    // Pairs of the position offered and the slot it stands for: with slots 0 and 2 empty, the
    // first list offered is slot 1 and the second is slot 3.
    for (const auto& [offered, slot] : {std::pair{0u, 1u}, std::pair{1u, 3u}}) {
        customizer.select_set(offered);
        g.on_set_default_clicked();
        ASSERT_FALSE(data->written.empty());
        EXPECT_EQ(data->written.back(), slot) << "offered list " << offered;
    }
}

TEST_F(Home, TwoSlotsAndColourListsOfOtherLengthsStayInBounds)
{
    provider.provider->data = std::make_shared<ShortData>();
    open();
    auto& g = groups();
    g.on_group_clicked("okno");
    g.on_part_clicked("okno_1");
    ColorCustomizerControl& customizer = home->repair().customizer();
    EXPECT_EQ(customizer.color_sets().size(), 2u) << "only the slots the variant has";
    ASSERT_EQ(customizer.colors.size(), 3u) << "the first preset has a colour more than the layers";
    // Changes the third colour, for which the window's two layers have no place.
    customizer.colors[2].color = PartColor{0.1f, 0.2f, 0.3f};
    g.on_update(0.01f);
    EXPECT_EQ(g.part_colors().size(), 3u) << "the customizer's list, compared and taken whole";
    // This update finds the panel's list equal to the customizer's. It and the apply that follows
    // must both cope with three colours over two layers.
    g.on_update(0.01f);
    g.on_apply_clicked();
    EXPECT_EQ(actions, (std::vector<std::string>{"home_repaired", "sound home_repaired"}));
}

} // namespace
