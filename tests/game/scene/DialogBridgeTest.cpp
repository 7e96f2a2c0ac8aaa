// The dialogs' side of the scene: page actions run through the action
// runner, named resources come from the game or the scene, and both bridge
// objects keep their targets weakly, also across a saved stream.

#include "game/scene/DialogBridge.h"

#include "game/scene/ActionScripts.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game_framework/dialogs/DialogControl.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/dialogs/DialogPage.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/resources/FakeResourceLoaders.h"
#include "game_framework/resources/GameResources.h"
#include "platform/ScratchFolder.h"
#include "quobel/PropertyManagers.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"

#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using vanto::quobel::PropertyManagers;
using vanto::quobel_game::NamedProperties;
namespace logic = vanto::quobel_game::logic;

namespace {

// Puts a scene into a running game session and tests the two objects through which dialogs reach
// it. One takes action records loaded from the nodes below this path and runs them on the scene,
// the other looks up images, animations and fonts in the game's or the scene's resources. Both
// hold weak references, so the tests also let the targets expire and send the objects through a
// stream. The fixture's handler notes the name of each custom action the session dispatches, which
// shows what ran and in which order.
const char* const kPage = "root/scenes/level/dialogs/intro/page_1/actions";

// The scene "level" running in a session, its manager "level" holding one
// dialog page's actions.
struct Bridge : ::testing::Test {
    PropertyManagers map;
    logic::BaseGameSession session;
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("level");
    std::shared_ptr<SceneResourcesObject> resources = std::make_shared<SceneResourcesObject>();
    std::vector<std::string> fired;

    // The chain is built from the inside out: resources into the scene, the scene into the game,
    // the game into the session. The lookups and the dispatching in the tests follow it the other
    // way.
    Bridge()
    {
        PropertyManagers::set_instance(&map);
        map.disable_saving();
        map.add("level", "");
        scene->add_object(resources);
        game->add_object(scene);
        session.attach_game(game, true);
        // The static_cast is unchecked and relies on this id being used for CustomAction alone.
        // The lambda keeps a pointer to the fixture, which owns the session and so lives as long
        // as the handler is needed.
        session.dispatcher().add_handler(logic::custom_action_id, [this](const logic::BaseAction& a) {
            fired.push_back(static_cast<const logic::CustomAction&>(a).properties.name());
        });
    }
    ~Bridge() override
    {
        // Detaching happens in the destructor body, while the game, the scene, the fired list and
        // the property managers still exist.
        session.detach_game();
        PropertyManagers::set_instance(nullptr);
    }

    // The path is the full one from the manager's root, not relative to kPage.
    void node(const std::string& path, std::vector<std::pair<std::string, std::string>> attributes)
    {
        vanto::properties::Properties* n = map.find("level")->create_node(path);
        for (const auto& [key, value] : attributes)
            property_test::add(n, key, value);
    }
    // Only loads the records; their conditions are not settled until the dispatcher runs them.
    std::list<NamedProperties> page_actions(const std::string& list)
    {
        std::list<NamedProperties> out;
        load_actions(kPage, list, "level", out);
        return out;
    }
};

} // namespace

TEST_F(Bridge, APageMarksTheSceneAndQueuesTheNextDialogLikeMapActions)
{
    const std::string base = std::string(kPage) + "/";
    node(base + "set_mark_1", {{"name", "greeted"}});
    node(base + "show_dialog_2", {{"name", "next"}});
    // The condition asks for the mark that set_mark_1 sets. All three records are loaded before
    // the first one runs, so the dialog can be queued only if conditions are checked at run time
    // and in list order.
    node(base + "show_dialog_2/conditions", {{"conditions", "have_mark"}});
    node(base + "show_dialog_2/conditions/have_mark", {{"name", "greeted"}});
    // The delay of 2 keeps this action out of fired and of the dialog queue; it waits in the
    // scene's delayed actions instead.
    node(base + "show_dialog_3", {{"name", "later"}, {"action_delay", "2"}});

    DialogPageSceneActionDispatcher page(scene);
    page.dispatch(page_actions("set_mark_1; show_dialog_2; show_dialog_3"));

    EXPECT_TRUE(scene->has_mark("greeted"));
    EXPECT_EQ(fired, (std::vector<std::string>{"set_mark", "show_dialog"}));
    ASSERT_EQ(scene->dialog_manager().queue().size(), 1u);
    // The short name "next" has been completed to a path below the scene's dialogs node.
    EXPECT_EQ(scene->dialog_manager().queue().front().name, "root/scenes/level/dialogs/next");
    ASSERT_EQ(scene->delayed_actions().size(), 1u);
    EXPECT_EQ(scene->delayed_actions().front().action.name(), "show_dialog");
}

TEST_F(Bridge, TheScenesDialogManagerReadsPageActionsWithTheActionLoader)
{
    // The manager's reader takes the list text first and the page node
    // second; the records name the page's own nodes.
    node(std::string(kPage) + "/set_mark", {{"name", "m"}});
    scene->dialog_manager().push_dialog(nullptr, nullptr, "root/scenes/level/dialogs/intro", "level");
    // This is the same path as kPage. The list is written after the dialog was pushed but before
    // update(), after which the page is expected to hold the action.
    node("root/scenes/level/dialogs/intro/page_1/actions", {{"actions", "set_mark"}});
    scene->dialog_manager().update(0.0f);
    ASSERT_NE(scene->dialog_manager().control(), nullptr);
    // Both assertions guard the pointer and the front() call that follow.
    ASSERT_FALSE(scene->dialog_manager().control()->pages().empty());
    const auto& actions = scene->dialog_manager().control()->pages().front()->scene_actions();
    ASSERT_EQ(actions.size(), 1u);
    std::string prop_base;
    EXPECT_TRUE(actions.front().get_string("prop_base", prop_base));
    // The record's base is the page node plus the action name. Had the reader passed the list text
    // and the node path in the wrong order, this path could not come out.
    EXPECT_EQ(prop_base, std::string(kPage) + "/set_mark");
}

TEST_F(Bridge, AGoneSceneOrResourcesObjectRunsAndFindsNothing)
{
    // This scene is never added to the game, so the local pointer is its only owner and reset()
    // below destroys it.
    auto stray = std::make_shared<Scene>("level");
    DialogPageSceneActionDispatcher page(stray);
    DialogResources named(std::make_shared<SceneResourcesObject>());  // expired at once
    stray.reset();
    // With a living scene this action would reach the session and be noted in fired.
    page.dispatch({NamedProperties("close_screen")});
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(page.scene(), nullptr);
    // Both values are tried because they choose different sources. The fixture gives the session
    // no game resources, so common names find nothing either.
    for (bool common : {false, true}) {
        EXPECT_EQ(named.image("pic", common), nullptr);
        EXPECT_EQ(named.animation("anims/walk", common), nullptr);
        EXPECT_EQ(named.font("main", common), nullptr);
    }
}

TEST_F(Bridge, CommonNamesComeFromTheGameAndFontsOnlyFromThere)
{
    platform_test::ScratchFolder scratch;
    // The resource folders below are relative paths, so the scratch folder becomes the current
    // directory and the old one is kept for the end.
    const std::string before = platform::CurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory(scratch.path()));
    // Empty files are enough because fake loaders stand in for the real ones.
    for (const char* file : {"data/fonts/main.txt", "data/gui/pic.png", "data/gui/anims/walk.a3d"})
        ASSERT_TRUE(platform_test::WriteFileBytes(scratch / file, ""));
    auto game_resources = std::make_shared<vanto::quobel_game::GameResources>(
        "data", "data_en", "fonts", "gui", "sounds", std::make_shared<resources_test::FakeLoaders>());
    // load() comes before load_all(), and both come after the files are written, so that the files
    // can be found.
    game_resources->load();
    game_resources->load_all();
    session.set_resources(game_resources);

    DialogResources named(resources);
    // Names omit the folder and the extension: "pic" is data/gui/pic.png, "anims/walk" is
    // data/gui/anims/walk.a3d and "main" is data/fonts/main.txt.
    EXPECT_NE(named.image("pic", true), nullptr);
    EXPECT_NE(named.animation("anims/walk", true), nullptr);
    EXPECT_NE(named.font("main", true), nullptr);
    // The same names fail here because the lookup goes to the scene's resources object, which
    // holds none of them.
    EXPECT_EQ(named.image("pic", false), nullptr);
    EXPECT_EQ(named.animation("anims/walk", false), nullptr);
    EXPECT_EQ(named.font("main", false), nullptr);
    EXPECT_EQ(named.image("nothing", true), nullptr);

    session.set_resources(nullptr);
    // The directory is restored before scratch goes out of scope, so the folder is no longer in
    // use as the current directory by then.
    platform::SetCurrentDirectory(before);
}

TEST_F(Bridge, StreamedBridgesReferToTheSameObjectsAsTheRestOfTheStream)
{
    // The pointers have the base types, so the stream itself has to record which class to create
    // again.
    std::shared_ptr<vanto::quobel_game::gui::DialogPageActionDispatcher> page =
        std::make_shared<DialogPageSceneActionDispatcher>(scene);
    std::shared_ptr<vanto::quobel_game::gui::DialogResources> named = std::make_shared<DialogResources>(resources);
    std::shared_ptr<vanto::quobel_game::gui::DialogPageActionDispatcher> orphan =
        std::make_shared<DialogPageSceneActionDispatcher>(std::weak_ptr<Scene>());

    vanto::io::OMemoryStream os;
    {
        using vanto::io::operator<<;
        // The page goes first, so the stream meets the scene through a weak reference before the
        // owning pointer is written. Both have to end up as one object after reading.
        os << page << scene << named << orphan;
    }
    vanto::io::IMemoryStream is(os.take());
    std::shared_ptr<vanto::quobel_game::gui::DialogPageActionDispatcher> page_back;
    std::shared_ptr<Scene> scene_back;
    std::shared_ptr<vanto::quobel_game::gui::DialogResources> named_back;
    std::shared_ptr<vanto::quobel_game::gui::DialogPageActionDispatcher> orphan_back;
    {
        using vanto::io::operator>>;
        is >> page_back >> scene_back >> named_back >> orphan_back;
    }
    ASSERT_TRUE(is.good());
    // The casts check that the concrete classes came back, not just some object of the base type.
    auto* typed_page = dynamic_cast<DialogPageSceneActionDispatcher*>(page_back.get());
    auto* typed_named = dynamic_cast<DialogResources*>(named_back.get());
    auto* typed_orphan = dynamic_cast<DialogPageSceneActionDispatcher*>(orphan_back.get());
    ASSERT_NE(typed_page, nullptr);
    ASSERT_NE(typed_named, nullptr);
    ASSERT_NE(typed_orphan, nullptr);
    ASSERT_NE(scene_back, nullptr);
    // The scene is a new object, so the comparisons below cannot pass by pointing at the original.
    EXPECT_NE(scene_back, scene);
    EXPECT_EQ(typed_page->scene(), scene_back);
    // The resources object was not streamed on its own but inside the scene, and the reference
    // still has to meet that very copy.
    EXPECT_EQ(typed_named->resources_object(), scene_back->resources());
    EXPECT_EQ(typed_orphan->scene(), nullptr);
}

TEST(BridgeStream, EachBridgeWritesVersionZeroAndAnEmptyReferenceWhenItsTargetIsGone)
{
    vanto::io::OMemoryStream gone_page(false);
    DialogPageSceneActionDispatcher(std::weak_ptr<Scene>()).write(gone_page);
    vanto::io::OMemoryStream gone_named(false);
    DialogResources(std::weak_ptr<SceneResourcesObject>()).write(gone_named);
    // Equal bytes mean that write() adds nothing that tells the two classes apart when the target
    // is gone.
    EXPECT_EQ(gone_page.data(), gone_named.data());
    ASSERT_GE(gone_page.data().size(), 4u);
    // The version comes first and takes four zero bytes. The size is asserted above because a
    // shorter stream would give a shorter substring.
    EXPECT_EQ(gone_page.data().substr(0, 4), std::string(4, '\0'));
}
