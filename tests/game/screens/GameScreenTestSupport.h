/*
 * Test doubles enter through the framework's creation hooks: `TestApp` makes a `System`, and
 * `System` makes the `TestSession` and the `TestGameScreen`. `create_session` and
 * `create_game_screen` take no arguments, so the profiles folder and the test's `ScreenParts`
 * reach them through two function-local statics. The fixture's `SetUp` therefore fills both
 * statics before it builds the system and attaches the game. A test then sets fields of `parts`,
 * dispatches the scene actions, steps frames, and reads the screen's state or the trace.
 */
#pragma once

// A game screen on the framework's test application: a game session over a
// scratch profiles folder, a logged-in user, an attached game, and a screen
// whose intro, menu, options, scene group and worker thread the test
// supplies.  Every action the screen sends is written into a trace.

#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/scene/Scene.h"
#include "game/screens/GameScreen.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/User.h"
#include "game_framework/resources/ResourceInfo.h"
#include "game_framework/resources/ResourcesLoader.h"

#include "game/session/SessionTestSupport.h"
#include "game_framework/resources/FakeResourceLoaders.h"
#include "game_framework/screens/ScreensTestSupport.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace game_screen_test {

using namespace vanto::quobel_game::vor_lane;
namespace logic = vanto::quobel_game::logic;
namespace qg = vanto::quobel_game;

class TestIntro : public qg::gui::BaseIntro {
public:
    void update(float dt) override { elapsed += dt; }
    void draw(Kivo::Graphics&) override {}
    bool is_finished(float*) override { return finished; }
    // Counts the call even when it returns false, and leaves `finished` alone: a test that wants
    // the intro over sets that itself.
    bool skip(bool by_click) override
    {
        (void)by_click;
        ++clicks;
        return skippable;
    }
    bool finished = false;
    bool skippable = true;
    int clicks = 0;
    float elapsed = 0;
};

// What the test hands the screen's makers.
struct ScreenParts {
    // Handed out whatever scene is asked for, so it is set before `attach_scene()` is called.
    std::shared_ptr<qg::ResourcesLoader> loader;
    std::shared_ptr<TestIntro> intro;
    // Made instead of `intro` when set.
    std::shared_ptr<qg::gui::BaseIntro> other_intro;
    std::shared_ptr<GameMenuControl> menu;
    std::shared_ptr<OptionsControl> options;
    // Makes `start_worker` return false without reaching the real one, so no thread is started.
    bool refuse_thread = false;
};

class TestGameScreen : public GameScreen {
public:
    TestGameScreen(qg::gui::GameScreenSystem& system, ScreenParts& parts) : GameScreen(system), parts_(parts) {}

protected:
    std::shared_ptr<qg::gui::BaseIntro> create_intro(IntroControl& control) override
    {
        (void)control;
        if (parts_.other_intro)
            return parts_.other_intro;
        return parts_.intro;
    }
    std::shared_ptr<GameMenuControl> create_game_menu() override { return parts_.menu; }
    std::shared_ptr<OptionsControl> create_options() override { return parts_.options; }
    std::shared_ptr<qg::ResourcesLoader> scene_loader(logic::BaseScene& scene) override
    {
        (void)scene;
        return parts_.loader;
    }
    bool start_worker() override { return !parts_.refuse_thread && GameScreen::start_worker(); }

private:
    // A reference, not a copy: what a test puts into the parts after the screen is made is still
    // seen by the makers. The parts must outlive the screen.
    ScreenParts& parts_;
};

class TestSession : public GameSession {
public:
    using GameSession::GameSession;
    // Failed saves in the order reported; the base class's own reporting is not called.
    std::vector<SaveResult> failures;

protected:
    void report_save_failure(const SaveResult& result) override { failures.push_back(result); }
};

// Returns the pointer by reference so that the fixture can assign it. It is null outside a running
// fixture, and `create_game_screen` dereferences it unchecked, so a screen may be made only
// between the two assignments.
inline ScreenParts*& current_parts()
{
    static ScreenParts* parts = nullptr;
    return parts;
}

inline std::string& test_profiles_folder()
{
    static std::string folder;
    return folder;
}

class System : public screens_test::TestScreenSystem {
public:
    using screens_test::TestScreenSystem::TestScreenSystem;
    std::shared_ptr<logic::BaseGameSession> create_session() override
    {
        return std::make_shared<TestSession>(test_profiles_folder());
    }
    std::shared_ptr<qg::gui::BaseGameScreen> create_game_screen() override
    {
        return std::make_shared<TestGameScreen>(*this, *current_parts());
    }
};

class TestApp : public screens_test::TestGameApp {
public:
    qg::gui::GameScreenSystem* make_game_screen_system() override { return new System(*this); }
};

// A group of `total` images, `loaded` of them stepped already.
inline std::shared_ptr<qg::ResourcesLoader> image_group(std::shared_ptr<qg::ResourceKindLoaders> loaders, int total,
                                                        int loaded)
{
    auto group = std::make_shared<qg::ResourcesLoader>(std::move(loaders));
    std::vector<qg::ResourceInfo> items;
    // Numbers start at 10, so a total of 3 gives images/i10 to images/i12, and names keep two
    // digits up to a total of 90.
    for (int i = 0; i < total; ++i)
        items.push_back(qg::ResourceInfo{qg::resource_image, "images/i" + std::to_string(10 + i),
                                         "data/images/i" + std::to_string(10 + i), false});
    group->set_resources(items);
    // These steps run on the calling thread, before any screen has the group: with 10 and 4 the
    // screen's progress starts at 0.4. A loader that blocks must be let through first.
    for (int i = 0; i < loaded; ++i)
        group->load_next();
    return group;
}

struct GameScreenFixture : screens_test::GameScreensFixture {
    platform_test::ScratchFolder profiles;
    ScreenParts parts;
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");
    std::shared_ptr<logic::User> user = std::make_shared<logic::User>(u"Ann", "21");
    std::vector<std::string> trace;

    // `SetUp` builds the system itself, once the statics are filled and `TestApp` has replaced the
    // app.
    bool make_system_at_once() const override { return false; }

    void SetUp() override
    {
        // The saved games' folder is fixed at its first use in the process:
        // the session tests' folder, whichever test comes first.
        (void)session_test::user_data_folder();
        (void)vanto::quobel_game::vor_lane::profiles_folder();
        GameScreensFixture::SetUp();
        current_parts() = &parts;
        test_profiles_folder() = profiles.path();
        // Destroys the old app before the new one is constructed; the assignment alone would have
        // both alive for a moment.
        app.reset();
        app = std::make_unique<TestApp>();
        app->create_screen_system();
        session().set_user(user);
        for (const vanto::NameId& id :
             {push_modal_state_id, pop_modal_state_id, qg::pause_id, qg::resume_id, exit_from_game_menu_id,
              qg::detach_game_id, qg::add_renderable_id, qg::attach_control_id, cheat_add_gold_id, load_game_id,
              save_game_id, restart_current_scene_id, increase_hero_speed_id, toggle_design_subject_way_id,
              cheat_tasks_complete_id}) {
            // Attaching and detaching a scene are not among the traced ids, so a test's own
            // dispatches leave no line.
            dispatcher().add_handler(id, [this](const logic::BaseAction& action) {
                // Only the tasks cheat is cast to `BoolAction`, since the cast holds for that id
                // alone; its line is the action's name plus " ctrl" for true or " plain" for
                // false.
                std::string line = action.id.name();
                if (action.id == cheat_tasks_complete_id)
                    line += static_cast<const BoolAction&>(action).value ? " ctrl" : " plain";
                trace.push_back(line);
            });
        }
        session().attach_game(game, true);
        frame(); // the push: the screen is on top and has the focus
        // Drops what was sent while the screen came up, so a test's trace starts empty.
        trace.clear();
    }
    void TearDown() override
    {
        // A test may have detached the game already.
        if (session().game())
            session().detach_game();
        // Lets the screen go while `parts` can still be reached.
        frame();
        current_parts() = nullptr;
        GameScreensFixture::TearDown();
    }

    TestSession& session() { return static_cast<TestSession&>(*sys().session()); }
    // Valid only while a game is attached: after `detach_game()` and a frame the system's screen
    // is null.
    GameScreen& screen() { return static_cast<GameScreen&>(*sys().game_screen()); }
    void frame() { sys().calculate(); }
    // Takes effect within the call: `loading()` can be checked straight after, with no frame
    // between.
    void attach_scene() { dispatcher().dispatch(logic::SceneAction(attach_scene_id, scene)); }
    void detach_scene() { dispatcher().dispatch(logic::SceneAction(detach_scene_id, scene)); }
    bool city_shown() { return screen().layer0().visible(); }
    // Needs both layers, so a visible middle over a hidden `layer0` counts as not shown.
    bool interface_shown() { return screen().middle().visible() && screen().layer0().visible(); }
};

} // namespace game_screen_test
