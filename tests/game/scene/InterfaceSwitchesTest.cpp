// The interface object: its saved switches, the nesting of "show_interface",
// the script switches and what they do to a built HUD.

#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/hud/InterfaceControl.h"

#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"

#include <gtest/gtest.h>

using namespace vanto::quobel_game::vor_lane;
using vanto::quobel_game::NamedProperties;
namespace logic = vanto::quobel_game::logic;

namespace {

// Taking unsigned char lets a literal such as 0xFF stand in a braced list, where a signed char
// would refuse it as narrowing.
std::string interface_switches_bytes(std::initializer_list<unsigned char> list)
{
    // The iterator pair sets the length, so zero bytes are kept. A string built from a char
    // pointer would end at the first zero, which here comes right after the version byte.
    return std::string(list.begin(), list.end());
}

// A running session whose active scene holds a resources object (loaded at
// once) and the interface object.
struct LiveInterface : ::testing::Test {
    // The handler is registered before the game is attached, so an attach action sent while the
    // scene starts up is recorded too. Both objects are in the scene, and the scene in the game,
    // by the time the session gets them.
    LiveInterface()
    {
        // The id alone tells which action type arrives, so the static_cast holds only as long as
        // attach_control_id is sent with an AttachControlAction.
        session.dispatcher().add_handler(vanto::quobel_game::attach_control_id, [this](const logic::BaseAction& a) {
            const auto& attach = static_cast<const logic::AttachControlAction&>(a);
            attached.push_back({attach.control, attach.layer, attach.level});
        });
        scene->add_object(resources);
        scene->add_object(object);
        game->add_object(scene);
        session.attach_game(game, true);
    }
    // A destructor body runs before the members go. They are destroyed in reverse order,
    // `attached` first and `session` last, so detaching here happens while the list the handler
    // writes to, and the fixture's own references to the objects, still exist.
    ~LiveInterface() override { session.detach_game(); }

    // Needs the resources to be loaded, which the fixture sees to. ASSERT_NE leaves only this
    // helper on failure; the calling test would run on and use a null control.
    void build_hud()
    {
        object->on_update(0.0f);
        ASSERT_NE(object->control(), nullptr);
    }
    // Goes through the session's dispatcher instead of calling the object, so it has an effect
    // only while the object is subscribed. The removal test relies on that.
    void show(bool shown) { session.dispatcher().dispatch(ShowInterfaceAction(shown)); }
    // With no key the record carries just its name and `value` is ignored. That makes "parameter
    // missing" a different case from "parameter false".
    void custom(const std::string& kind, const char* key = nullptr, bool value = false)
    {
        NamedProperties record(kind);
        if (key != nullptr)
            record.set_bool(key, value);
        session.dispatcher().dispatch(logic::CustomAction(record));
    }
    // Dereferences the control and the button without a check, so call build_hud() first and pass
    // a suffix the HUD knows.
    bool button_visible(const char* suffix) { return object->control()->menu_and_buttons().button(suffix)->visible(); }

    // The control pointer serves for comparing identity and owns nothing; do not follow it after
    // the HUD is gone.
    struct Attached {
        vanto::quobel::Control* control;
        int layer;
        int level;
    };
    logic::BaseGameSession session;
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");
    std::shared_ptr<SceneResourcesObject> resources = std::make_shared<SceneResourcesObject>();
    std::shared_ptr<InterfaceSceneObject> object = std::make_shared<InterfaceSceneObject>();
    std::vector<Attached> attached;
};

} // namespace

// ---- saved form -------------------------------------------------------------

TEST(InterfaceSwitchesStream, EachVersionReadsItsOwnSwitchesAndLeavesTheRestAsTheyWere)
{
    // In the rows the first eight bytes are the version and the scene-object part, and the
    // switches follow one byte apiece. In version 1, the bytes 0, 1, 1 turn the stat panels off
    // and the spells button and mana panel on, while discounts keep their default.
    struct Case {
        const char* what;
        std::string data;
        bool stat_panels, discounts, spells, mana;
        // One byte left means the reading stopped just before the 0x7F: a version that took a byte
        // too many would leave 0, one that took too few would leave 2.
        std::int64_t left;
    };
    // A trailing 0x7F byte shows where each reading stops.
    const Case cases[] = {
        {"version 0: only the scene-object part", interface_switches_bytes({0, 0, 0, 0, 0, 0, 0, 0, 0x7F}), true, false, false, false, 1},
        {"version 1: no discounts byte", interface_switches_bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0x7F}), false, false, true, true, 1},
        {"version 3: one dropped byte", interface_switches_bytes({3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0x7F}), false, true, true, false,
         1},
        {"version 4", interface_switches_bytes({4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0x7F}), false, true, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh object per row keeps the defaults visible. Version 0 has no switch bytes, so its
        // expected stat panels "on" and the three others "off" are what the constructor set.
        InterfaceSceneObject object;
        vanto::io::IMemoryStream is(c.data, false);
        object.read(is);
        EXPECT_TRUE(is.good());
        EXPECT_EQ(object.stat_panels_visible(), c.stat_panels);
        EXPECT_EQ(object.discounts_enabled(), c.discounts);
        EXPECT_EQ(object.show_global_spells_button(), c.spells);
        EXPECT_EQ(object.show_mana_panel(), c.mana);
        EXPECT_EQ(is.bytes_left(), c.left);
    }
}

// Covers the saved form from both ends: the object's own bytes, then a round trip through a whole
// scene, where reading has to fill the interface slot without an add_object() call.
TEST(InterfaceSwitchesStream, WritesVersionFourAndTheSceneKeepsItInItsSlot)
{
    auto scene = std::make_shared<Scene>("main");
    auto object = std::make_shared<InterfaceSceneObject>();
    scene->add_object(object);
    EXPECT_EQ(scene->interface_object(), object);

    NamedProperties record("enable_discounts");
    record.set_bool("enable", true);
    // There is no session here, so the action is handed straight to the object instead of being
    // dispatched.
    object->on_action(logic::CustomAction(record));
    object->set_stat_panels_visible(false);

    vanto::io::OMemoryStream os(false);
    object->write(os);
    // After the eight leading bytes come 0 for the hidden stat panels, 1 for discounts, then 0 and
    // 0 for the untouched spells button and mana panel. Giving neighbouring switches different
    // values would expose a swap of the first two.
    EXPECT_EQ(os.data(), interface_switches_bytes({4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}));

    vanto::io::OMemoryStream scene_os;
    scene->write(scene_os);
    Scene loaded;
    vanto::io::IMemoryStream is(scene_os.take());
    loaded.read(is);
    ASSERT_NE(loaded.interface_object(), nullptr);
    EXPECT_FALSE(loaded.interface_object()->stat_panels_visible());
    EXPECT_TRUE(loaded.interface_object()->discounts_enabled());
}

// ---- the HUD and the switches -----------------------------------------------

TEST_F(LiveInterface, ResourcesLoadedBuildTheHudOnceAndAttachIt)
{
    object->on_update(0.0f);
    ASSERT_NE(object->control(), nullptr);
    // The second update must neither rebuild nor attach again, which is why one record is expected
    // after two updates.
    object->on_update(0.0f);
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].control, object->control().get());
    EXPECT_EQ(attached[0].layer, 1);
    EXPECT_EQ(attached[0].level, 0);
    EXPECT_TRUE(object->control()->visible());
    EXPECT_TRUE(button_visible("/stat"));
    EXPECT_TRUE(object->control()->current_task().shown());
    EXPECT_FALSE(button_visible("/read_news"));
    EXPECT_FALSE(object->mana_panel_visible());

    // The fixture's own shared_ptr keeps the object alive after removal, so its cleared control
    // and its count can still be examined.
    scene->remove_object(object.get());
    EXPECT_EQ(object->control(), nullptr);
    EXPECT_EQ(scene->interface_object(), nullptr);
    show(false);
    EXPECT_EQ(object->shown_count(), 0) << "no subscriptions once deactivated";
}

// Counting a hide as -1 and a show as +1, the HUD is visible at 0 or above. The calls run -1
// (before the HUD), -2, -1, 0, then 1 and 0: it appears at the first 0 and the surplus show is
// remembered, so the last hide does not conceal it.
TEST_F(LiveInterface, HidesAndShowsNest)
{
    show(false);
    build_hud();
    EXPECT_FALSE(object->control()->visible()) << "a hide before the HUD exists holds";
    show(false);
    show(true);
    EXPECT_FALSE(object->control()->visible());
    show(true);
    EXPECT_TRUE(object->control()->visible());
    show(true);
    show(false);
    EXPECT_TRUE(object->control()->visible());
}

// The first half sends records that must change nothing: two without a parameter, one whose
// parameter has another switch's name, and one of an unknown kind. The second half sends the same
// switches properly, so the earlier failures cannot be blamed on a dead subscription.
TEST_F(LiveInterface, ScriptSwitchesChangeOnlyWithTheirParameter)
{
    build_hud();
    custom("show_mana_panel");
    custom("show_global_spells_button");
    custom("enable_discounts", "show", true);  // the wrong parameter name
    custom("show_interface_unknown", "show", true);
    EXPECT_FALSE(object->show_mana_panel());
    EXPECT_FALSE(object->show_global_spells_button());
    EXPECT_FALSE(object->discounts_enabled());
    EXPECT_FALSE(button_visible("/read_news"));

    custom("show_mana_panel", "show", true);
    custom("show_global_spells_button", "show", true);
    custom("enable_discounts", "enable", true);
    // The switch itself has reached the HUD here; whether the panel is really seen is the object's
    // separate answer below, which also depends on a learned spell.
    EXPECT_TRUE(object->control()->mana_panel());
    EXPECT_FALSE(object->mana_panel_visible()) << "no global spell learned: no spells button, no magic bar";
    EXPECT_TRUE(object->show_global_spells_button());
    EXPECT_TRUE(button_visible("/read_news"));
}

// Two gates lie over the panels. The tutorial switch covers the stat and task buttons and the
// current task but leaves "/read_news" alone; the allowed switch covers that button as well.
TEST_F(LiveInterface, PanelsFollowTheTutorialSwitchAndTheMiniGames)
{
    // Both switches are set before the HUD exists, so building it has to apply the stored state
    // and not just later changes.
    object->set_stat_panels_visible(false);
    custom("enable_discounts", "enable", true);
    build_hud();
    for (const char* suffix : {"/stat", "/tasks", "/task_progress"})
        EXPECT_FALSE(button_visible(suffix)) << suffix;
    EXPECT_FALSE(object->control()->current_task().shown());
    EXPECT_TRUE(button_visible("/read_news"));

    object->set_stat_panels_visible(true);
    EXPECT_TRUE(button_visible("/tasks"));
    object->set_panels_allowed(false);
    EXPECT_FALSE(button_visible("/tasks"));
    EXPECT_FALSE(button_visible("/read_news"));
    EXPECT_FALSE(object->control()->current_task().shown());
    // Allowing the panels again restores what the other switches say. Here the stat panels and
    // discounts are both on, so everything checked returns.
    object->set_panels_allowed(true);
    EXPECT_TRUE(button_visible("/task_progress"));
    EXPECT_TRUE(button_visible("/read_news"));
    EXPECT_TRUE(object->control()->current_task().shown());
}

// Gain and spend previews are kept in separate maps. Clearing the gain for "time_units" must leave
// both "morale" and the spend of 7 under the same stat name.
TEST_F(LiveInterface, PreviewsReachTheHudAndAreClearedOneStatAtATime)
{
    build_hud();
    object->set_stat_preview("time_units", 40.0f);
    object->set_stat_preview("morale", 12.0f);
    object->set_stat_spend_preview("time_units", 7.0f);
    object->clear_stat_preview("time_units");
    EXPECT_EQ(object->control()->stat_previews(), (std::map<std::string, float>{{"morale", 12.0f}}));
    EXPECT_EQ(object->control()->stat_spend_previews(), (std::map<std::string, float>{{"time_units", 7.0f}}));
    object->clear_stat_spend_preview("time_units");
    // Clearing a stat that has no preview is allowed and changes nothing.
    object->clear_stat_spend_preview("magic_units");
    EXPECT_TRUE(object->control()->stat_spend_previews().empty());
}
