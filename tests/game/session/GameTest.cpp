// The game's scene switch, play time, end and restart of the current scene.

#include "SessionTestSupport.h"

#include "game/base/GameEvents.h"
#include "game/session/CharacterImageSet.h"
#include "game/session/SavedGames.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/User.h"
#include "platform/ScratchFolder.h"
#include "quobel/PropertyManagers.h"

#include <gtest/gtest.h>

using namespace session_test;
using vanto::quobel_game::vor_lane::CharacterImageSetBuilder;
using vanto::quobel_game::vor_lane::SubjectImage;
using vanto::quobel_game::vor_lane::character_image_set_callback;
using vanto::quobel_game::vor_lane::restart_current_scene_id;
using Lines = std::vector<std::string>;

namespace {

// Compares the pointers and not the names: another scene with the same name does not count.
bool holds(const Game& game, const std::shared_ptr<Scene>& scene)
{
    for (std::size_t i = 0; i < game.object_count(); ++i)
        if (game.object_at(i) == scene)
            return true;
    return false;
}

// Uses the framework's plain session, so only the game's own behaviour is tested. The recorder is
// declared after the session whose dispatcher it listens to, and so goes before it.
class GameInSession : public ::testing::Test {
protected:
    void SetUp() override { session.attach_game(game, false); }
    void TearDown() override { session.detach_game(); }

    logic::BaseGameSession session;
    SceneActions actions{session.dispatcher()};
    std::shared_ptr<Game> game = std::make_shared<Game>();
};

} // namespace

TEST_F(GameInSession, APendingSceneBecomesCurrentAtTheNextUpdateOnly)
{
    auto first = std::make_shared<Scene>("main");
    game->pending_scene = first;
    EXPECT_EQ(game->current_scene, nullptr);
    // take hands over what was recorded since it was last called, so each check sees only the
    // steps just before it.
    EXPECT_TRUE(actions.take().empty());

    game->update(0.25f);
    EXPECT_EQ(game->current_scene, first);
    EXPECT_EQ(game->pending_scene, nullptr);
    EXPECT_TRUE(holds(*game, first));
    EXPECT_TRUE(first->active());
    EXPECT_EQ(actions.take(), Lines({"attach_scene main"})); // no detach: nothing was current

    auto second = std::make_shared<Scene>("town");
    game->pending_scene = second;
    game->update(0.5f);
    // The order counts: the old scene is detached before the new one is attached.
    EXPECT_EQ(actions.take(), Lines({"detach_scene main", "attach_scene town"}));
    EXPECT_EQ(game->current_scene, second);
    EXPECT_FALSE(holds(*game, first));
    EXPECT_FALSE(first->active());

    game->update(0.25f); // nothing pending: nothing switches
    EXPECT_TRUE(actions.take().empty());
    // Each update adds its time whether or not a scene switches: 0.25 + 0.5 + 0.25 makes 1.
    EXPECT_FLOAT_EQ(game->play_time, 1.0f);
}

TEST_F(GameInSession, ActivationAnnouncesTheCurrentSceneAndDeactivationTakesItBack)
{
    game->pending_scene = std::make_shared<Scene>("main");
    game->update(0.0f);
    // Drops the first attach, so the next list holds only what leaving the session causes.
    actions.take();
    session.detach_game();
    EXPECT_EQ(actions.take(), Lines({"detach_scene main"}));
    EXPECT_FALSE(game->running);
    // The game kept its current scene while it was outside the session, so no update is needed
    // before the scene is announced again.
    session.attach_game(game, false);
    EXPECT_EQ(actions.take(), Lines({"attach_scene main"}));
}

TEST_F(GameInSession, LeavingANameDropsItsLevelPropertiesAndTheSameNameKeepsThem)
{
    vanto::quobel::PropertyManagers managers;
    // Keeps the test from writing the level's properties back to their file.
    managers.disable_saving();
    // The shared instance now points to a local of this test, so it has to be cleared again before
    // the test returns.
    vanto::quobel::PropertyManagers::set_instance(&managers);
    managers.add("main", "xml/levels/main.xml");
    game->pending_scene = std::make_shared<Scene>("main");
    game->update(0.0f);

    // This is a new scene object with the old name, so the level's properties are kept because of
    // the name and not because the scene is the same.
    game->pending_scene = std::make_shared<Scene>("main");
    game->update(0.0f);
    EXPECT_NE(managers.find("main"), nullptr);

    game->pending_scene = std::make_shared<Scene>("town");
    game->update(0.0f);
    EXPECT_EQ(managers.find("main"), nullptr);
    vanto::quobel::PropertyManagers::set_instance(nullptr);
}

TEST(GameEnd, AFinishedGameLeavesTheSessionAndDeletesOnlyItsUsersSave)
{
    user_data_folder();
    // The files exist in both passes, but only the first session is told the user. Without one the
    // game still ends, and the files have to stay.
    for (bool with_user : {true, false}) {
        SCOPED_TRACE(with_user ? "with a user" : "without a user");
        auto user = std::make_shared<logic::User>(u"Ann", "3");
        const auto files = vanto::quobel_game::vor_lane::saved_game_files(*user);
        ASSERT_TRUE(platform_test::WriteFileBytes(files.game, "saved"));
        ASSERT_TRUE(platform_test::WriteFileBytes(files.info, "summary"));

        logic::BaseGameSession session;
        SceneActions actions(session.dispatcher());
        if (with_user)
            session.set_user(user);
        auto game = std::make_shared<Game>();
        session.attach_game(game, false);
        game->pending_scene = std::make_shared<Scene>("main");
        // The scene is still pending when the end is marked, so the single update below both
        // attaches it and takes it away again.
        game->finished = true;
        session.update(0.1f);

        EXPECT_EQ(actions.take(), Lines({"attach_scene main", "detach_scene main"}));
        EXPECT_EQ(session.game(), nullptr);
        EXPECT_EQ(game->session(), nullptr);
        EXPECT_EQ(game->current_scene, nullptr);
        // Ending empties the game as well: neither the current scene nor the object list still
        // holds the scene.
        EXPECT_EQ(game->object_count(), 0u);
        EXPECT_EQ(platform::FileExists(files.game), !with_user);
        EXPECT_EQ(platform::FileExists(files.info), !with_user);
        platform::DeleteTree(files.game.substr(0, files.game.rfind('/')));
    }
}

namespace {

// The restart's cases: what the game has when "restart_current_scene" comes.
struct RestartCase {
    const char* name;
    // The three flags after the name say what is there when the restart is asked for; the last
    // says whether a new scene should follow.
    bool scene;
    bool hero;
    bool builder;
    bool restarts;
};

} // namespace

TEST(GameRestart, TheSceneIsRebuiltWithItsResourcesAndTheHerosLookOnlyWhenAllIsThere)
{
    // After the full case, one thing is missing at a time. The row without a scene has no hero
    // either, because the hero lives in the scene.
    const RestartCase cases[] = {
        {"everything", true, true, true, true},
        {"no scene", false, false, true, false},
        {"no hero", true, false, true, false},
        {"no picture builder", true, true, false, false},
    };
    for (const RestartCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> built;
        // The callback is shared by the whole program and writes to a local of this pass. The next
        // pass replaces it before anything can call it, and the end of the test clears it. An
        // empty builder stands for a game without one.
        character_image_set_callback() = c.builder ? CharacterImageSetBuilder(
                                                         [&built](const std::string& set, const auto&, SubjectImage&) {
                                                             built.push_back(set);
                                                         })
                                                   : CharacterImageSetBuilder();
        logic::BaseGameSession session;
        auto game = std::make_shared<FurnishedGame>();
        session.attach_game(game, false);
        std::shared_ptr<Scene> old_scene;
        std::shared_ptr<SceneResourcesObject> old_resources;
        if (c.scene) {
            old_scene = furnished_scene("main");
            if (!c.hero)
                old_scene->remove_object(old_scene->hero().get());
            else {
                // Both values are set here by hand, so finding them on the new hero shows that
                // they were carried over.
                old_scene->hero()->look_set = "girl_set";
                old_scene->hero()->faculty = "magic";
            }
            // Kept from before the restart, to tell the loaded resources from any made later.
            old_resources = old_scene->resources();
            game->pending_scene = old_scene;
            game->update(0.0f);
        }

        session.dispatcher().dispatch(logic::BaseAction(restart_current_scene_id));

        EXPECT_EQ(game->current_scene, old_scene); // the switch waits for the update
        if (!c.restarts) {
            EXPECT_EQ(game->pending_scene, nullptr);
            EXPECT_TRUE(built.empty());
            if (old_scene) {
                // A refused restart has to find out what is missing before it moves anything, or
                // the running scene would lose its resources.
                EXPECT_EQ(old_scene->resources(), old_resources);
            }
        } else {
            const std::shared_ptr<Scene> fresh = game->pending_scene;
            ASSERT_NE(fresh, nullptr);
            EXPECT_NE(fresh, old_scene);
            EXPECT_EQ(fresh->name(), "main");
            // The loaded resources went over, at the front of the list.
            EXPECT_EQ(fresh->resources(), old_resources);
            EXPECT_EQ(fresh->object_at(0), old_resources);
            // The two scenes trade their resources. The old one stays current until the update, so
            // it needs an object in that slot meanwhile, also at the front of its list.
            ASSERT_NE(old_scene->resources(), nullptr);
            EXPECT_NE(old_scene->resources(), old_resources);
            EXPECT_EQ(old_scene->object_at(0), old_scene->resources());
            ASSERT_NE(fresh->hero(), nullptr);
            // The picture is built once, from the look the old hero had.
            EXPECT_EQ(built, std::vector<std::string>({"girl_set"}));
            EXPECT_EQ(fresh->hero()->look_set, "girl_set");
            EXPECT_NE(fresh->hero()->image, nullptr);
            EXPECT_EQ(fresh->hero()->faculty, "magic");
            // A fresh hero takes the faculty with its first update.
            EXPECT_TRUE(fresh->hero()->needs_init);

            // Only now does the rebuilt scene replace the old one, by the same switch as for other
            // pending scenes.
            game->update(0.0f);
            EXPECT_EQ(game->current_scene, fresh);
        }
        session.detach_game();
    }
    // The last builder still refers to a list that is gone, so it must not stay set for later
    // tests.
    character_image_set_callback() = nullptr;
}
