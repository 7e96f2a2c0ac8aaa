// The game screen system: the game screen's states, pauses, cursors and the
// session's step.

#include "game_framework/screens/ScreensTestSupport.h"

#include "game_framework/resources/FakeResourceLoaders.h"
#include "game_framework/resources/GameResources.h"

#include "framework/display/CursorDrawer.h"
#include "quobel/QuobelTestSupport.h"
#include "quobel/gui/A3dCursorDrawer.h"
#include "quobel/gui/ScreenControl.h"

using namespace screens_test;
using vanto::quobel_game::GameResources;
namespace ids = vanto::quobel_game;

namespace {

// Works on a system that the base fixture has already made and initialised; the tests drive it by
// attach(), detach() and calculate().
struct GameScreenSystemTest : GameScreensFixture {
    // A weak look at the current game screen, to see when it goes.
    std::weak_ptr<fw::BaseGameScreen> screen_now() { return sys().game_screen(); }
};

} // namespace

// Attach and detach change the answer of game_screen_shown() at once, while the stack changes only
// in calculate(), which runs the queued push or pop.
TEST_F(GameScreenSystemTest, GameAttachedAtOncePushesItsScreenAtTheNextStepAndDetachPopsIt)
{
    EXPECT_NE(sys().session(), nullptr) << "the application made and initialised the system";
    attach(true);
    ASSERT_NE(sys().game_screen(), nullptr);
    EXPECT_EQ(sys().game_screen()->control().dimensions(), (vanto::math::Dimensions2<int>{800, 600}));
    EXPECT_TRUE(sys().game_screen_shown());
    EXPECT_TRUE(sys().has_queued_commands());
    EXPECT_EQ(sys().stack_size(), 0u) << "the push waits for the step";
    sys().calculate();
    ASSERT_EQ(sys().stack_size(), 1u);
    EXPECT_EQ(sys().top_screen(), sys().game_screen().get());

    // Taken before the detach, since game_screen() no longer leads to this screen once the pop has
    // run.
    const auto first = screen_now();
    detach();
    EXPECT_FALSE(sys().game_screen_shown());
    EXPECT_TRUE(sys().has_queued_commands()) << "a pop is queued";
    EXPECT_FALSE(first.expired()) << "kept until the next step";
    sys().calculate();
    EXPECT_EQ(sys().stack_size(), 0u);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(sys().game_screen(), nullptr);
}

// A screen attached without an immediate push is held but not queued. As it was not put on the
// stack, a detach in that state has nothing to pop, and the next step merely releases it.
TEST_F(GameScreenSystemTest, DeferredPushWaitsForItsCallAndADetachBeforeItQueuesNoPop)
{
    attach(false);
    EXPECT_FALSE(sys().game_screen_shown());
    EXPECT_FALSE(sys().has_queued_commands());
    sys().calculate();
    EXPECT_EQ(sys().stack_size(), 0u);
    ASSERT_NE(sys().game_screen(), nullptr) << "waiting, held";

    // Marks the waiting screen as shown and queues its push; the stack grows in the calculate()
    // that follows.
    sys().push_pending_game_screen();
    EXPECT_TRUE(sys().game_screen_shown());
    sys().calculate();
    EXPECT_EQ(sys().stack_size(), 1u);

    // A second game, detached while still waiting: nothing is popped, so the
    // first game's screen stays the top one.
    detach();
    // Runs the first game's pop, so the queue is empty before the second game arrives and the
    // check for queued commands speaks of the second one alone.
    sys().calculate();
    attach(false);
    const auto waiting = screen_now();
    detach();
    EXPECT_FALSE(sys().has_queued_commands());
    EXPECT_FALSE(waiting.expired());
    sys().calculate();
    EXPECT_TRUE(waiting.expired());
}

// The system holds one current game screen. A new attach overwrites that reference although the
// old screen's pop is still queued, so the pop has to cope with a screen that is already gone.
TEST_F(GameScreenSystemTest, AnAttachInTheStepOfADetachReplacesTheOldScreenAtOnce)
{
    attach(true);
    sys().calculate();
    const auto old_screen = screen_now();
    detach();
    attach(true);
    EXPECT_TRUE(old_screen.expired()) << "replaced by the assignment, not at the next step";
    const auto new_screen = screen_now();
    // With the pop first the stack goes from 1 to 0 to 1 and the new screen ends on top.
    sys().calculate(); // the pop, then the push
    ASSERT_EQ(sys().stack_size(), 1u);
    EXPECT_EQ(sys().top_screen(), new_screen.lock().get());
    EXPECT_TRUE(sys().game_screen_shown());
}

// The count runs 1, 2, 1, 0, 0, 0, 1, 0 through the steps. If the extra resumes took it to -2, the
// last pause would give -1 and the session would run on.
TEST_F(GameScreenSystemTest, PausesCountAndExtraResumesClampAtZero)
{
    CountingSession& session = sys().counting_session();
    struct Step {
        const char* action;
        bool paused;
    };
    const Step steps[] = {
        {"pause", true},  {"pause", true},  {"resume", true}, // two pauses, one resume
        {"resume", false}, {"resume", false}, {"resume", false}, // extra resumes
        {"pause", true},  {"resume", false},                  // the count did not go below 0
    };
    // Catches the log from here on, because a resume at a count of 0 is reported there rather than
    // by a failure.
    quobel_test::LogCapture log;
    for (const Step& step : steps) {
        send(std::string(step.action) == "pause" ? ids::pause_id : ids::resume_id);
        // The list grows over the whole loop, so each step is judged by the difference from this
        // size.
        const std::size_t before = session.updates.size();
        sys().calculate();
        EXPECT_EQ(sys().is_paused(), step.paused) << step.action;
        EXPECT_EQ(session.updates.size() - before, step.paused ? 0u : 1u)
            << "a step updates the session exactly when not paused (" << step.action << ")";
    }
    EXPECT_EQ(sys().pause_count(), 0);
    EXPECT_NE(log.text().find("\"resume\" without a \"pause\""), std::string::npos) << log.text();
}

// The application counts its step in milliseconds and the session gets seconds, so a step of 20 ms
// would arrive as 0.02.
TEST_F(GameScreenSystemTest, SessionStepIsTheApplicationStepInSeconds)
{
    sys().calculate();
    ASSERT_EQ(sys().counting_session().updates.size(), 1u);
    EXPECT_FLOAT_EQ(sys().counting_session().updates.back(), static_cast<float>(app->step_ms()) / 1000.0f);
    EXPECT_FLOAT_EQ(sys().frame_time(), static_cast<float>(app->step_ms()) / 1000.0f);
}

// The name "normal" gives cursor 0 and "none" 11. Other names give 12 with a drawer made from the
// resources, or fall back to 1 when no matching image or animation is found. Names are case
// sensitive, so "Normal" falls back too.
TEST_F(GameScreenSystemTest, CursorNamesSelectTheirNumbersAndCustomCursorsTheirDrawers)
{
    // Folder layouts: an image, an a3d animation, both (the image in the
    // language folder over the animation), or neither.
    for (const char* file : {"data/gui/img/cursors/hand.png", "data/gui/anim/cursors/hand.a3d",
                             "data_en/gui/both/cursors/hand.png", "data/gui/both/cursors/hand.a3d"})
        files.Write(file, "");

    struct Case {
        const char* name;
        const char* folder; // the gui folder of the resources; null: none
        int cursor;
        const char* drawer; // "image", "a3d" or "kept"
    };
    // The fallback rows expect "kept": a name that is not found must leave the drawer in slot 12
    // untouched.
    const Case cases[] = {
        {"normal", "img", 0, "kept"}, {"none", "img", 11, "kept"},   {"hand", "img", 12, "image"},
        {"hand", "anim", 12, "a3d"},  {"hand", "both", 12, "image"}, {"hand", "empty", 1, "kept"},
        {"Normal", "img", 1, "kept"}, {"hand", nullptr, 1, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " over " + (c.folder ? c.folder : "no resources"));
        std::shared_ptr<GameResources> resources;
        if (c.folder != nullptr) {
            resources = std::make_shared<GameResources>("data", "data_en", "fonts", std::string("gui/") + c.folder,
                                                        "sounds", std::make_shared<resources_test::FakeLoaders>());
            resources->load();
            resources->load_all();
        }
        sys().session()->set_resources(resources);
        // A fresh drawer in slot 12 for each case; finding this very object afterwards proves that
        // the action did not replace it.
        const auto marker = std::make_shared<Kivo::CursorImageDrawer>(nullptr);
        app->SetCursorDrawer(12, marker);
        // No case expects 5, so a cursor that the action failed to set cannot pass for a right
        // answer.
        app->SetCursor(5);

        dispatcher().dispatch(logic::SetCursorAction(c.name));
        EXPECT_EQ(app->GetCursor(), c.cursor);
        const std::shared_ptr<Kivo::BaseCursorDrawer> drawer = app->cursorDrawers[12];
        // The marker is itself an image drawer, so its identity has to be tested before the casts,
        // or an untouched slot would count as "image".
        const std::string kind = drawer == marker                                                     ? "kept"
                                 : dynamic_cast<vanto::quobel::A3DCursorDrawer*>(drawer.get()) != nullptr ? "a3d"
                                 : dynamic_cast<Kivo::CursorImageDrawer*>(drawer.get()) != nullptr    ? "image"
                                                                                                       : "other";
        EXPECT_EQ(kind, c.drawer);
        if (kind == "image" && resources != nullptr) {
            // The drawer keeps its image alive after the resources are gone.
            Kivo::Image* image = static_cast<Kivo::CursorImageDrawer&>(*drawer).image;
            EXPECT_EQ(image, resources->get_image("cursors/hand").get());
            // The session and the local variable both refer to the resources; both are released
            // here, which leaves the drawer to keep the image.
            sys().session()->set_resources(nullptr);
            resources.reset();
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->filePath.empty(), false) << "still readable";
        }
    }
}

// The handlers of the game screen live as long as the screen does, so they vanish in the step that
// runs the pop and not at the detach itself.
TEST_F(GameScreenSystemTest, DetachedSystemLetsGoOfItsHandlers)
{
    EXPECT_TRUE(dispatcher().has_handlers(ids::attach_game_id));
    attach(true);
    sys().calculate();
    EXPECT_TRUE(dispatcher().has_handlers(ids::add_renderable_id)) << "the game screen's";
    detach();
    sys().calculate();
    EXPECT_FALSE(dispatcher().has_handlers(ids::add_renderable_id)) << "gone with the screen";
}
