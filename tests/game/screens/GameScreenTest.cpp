// The game screen on the test application: the scene load behind its
// progress (here on the main thread, as when the worker cannot start), the
// reveal fade, the intro against the load, the in-game menu and its save
// and exit, the modal and city counters, the music and the keys.

#include "GameScreenTestSupport.h"

#include "game/base/Options.h"
#include "game/samples/SampleLoading.h"
#include "game/minigames/Teleport.h"
#include "game/scene/SceneResources.h"
#include "game/session/SavedGames.h"
#include "game_framework/render/BaseRenderable.h"
#include "game_framework/screens/MainIntroLoader.h"
#include "platform/files/FileFaults.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "quobel/ConfigStore.h"
#include "quobel/animation/AnimationFixtures.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/ScreenControl.h"
#include "vanto/util/CodePages.h"

#include <gtest/gtest.h>

#include <functional>

using namespace game_screen_test;

namespace {

using Trace = std::vector<std::string>;

// Refuses the worker thread, so a load advances inside frame(). The tests can then stop at a
// chosen image and count frames without waiting for another thread.
struct MainThreadLoad : GameScreenFixture {
    // Shared by the groups of one test, which may attach several scenes one after the other.
    std::shared_ptr<resources_test::FakeLoaders> fakes = std::make_shared<resources_test::FakeLoaders>();

    void SetUp() override
    {
        GameScreenFixture::SetUp();
        // Has to be set before a scene is attached, because the load and its choice of thread
        // begin there.
        parts.refuse_thread = true;
        // Slides that arrive in one frame.
        screen().set_arrive(mover(1e9f));
    }
    // A speed of 1e9 covers a screen's distance within one frame, so the menu tests can count
    // frames and need not know distances.
    static std::unique_ptr<MoveControlsController> mover(float speed)
    {
        auto made = std::make_unique<MoveControlsController>("", "");
        made->set_speeds(speed, 0.0f);
        return made;
    }
    // The group of the next attached scene.
    void group(int total, int loaded) { parts.loader = image_group(fakes, total, loaded); }
};

} // namespace

TEST_F(MainThreadLoad, WithoutAWorkerTheLoadStepsOncePerFrameWithTheSameProgressThenFades)
{
    // Four of ten images are loaded beforehand, so the bar starts at 4 / 10 = 0.4 and not at 0.
    group(10, 4);
    attach_scene();
    ASSERT_TRUE(screen().loading_on_main_thread());
    ASSERT_NE(screen().progress(), nullptr);
    EXPECT_FLOAT_EQ(screen().progress()->progress(), 0.4f);
    // The modal state comes first, hiding the interface, and the bar is added after it.
    EXPECT_EQ(trace, (Trace{"push_modal_state", "add_renderable"}));
    EXPECT_FALSE(interface_shown());
    EXPECT_EQ(screen().modal_count(), 1);

    // A reference of the test's own: the screen lets go of the bar when the load ends, and the bar
    // is still examined after that.
    const std::shared_ptr<qg::BaseProgressRenderable> bar = screen().progress();
    // Each frame loads exactly one image, so the frames of this loop show 0.5 to 0.9.
    for (int loaded = 5; loaded < 10; ++loaded) {
        frame();
        EXPECT_EQ(parts.loader->loaded_count(), static_cast<std::uint32_t>(loaded));
        EXPECT_FLOAT_EQ(bar->progress(), loaded / 10.0f) << loaded;
        EXPECT_FALSE(game->running) << "nothing runs while the scene loads";
    }
    frame(); // the tenth: the bar stands full before anything fades
    EXPECT_EQ(parts.loader->loaded_count(), 10u);
    EXPECT_TRUE(screen().loading());
    EXPECT_FLOAT_EQ(bar->progress(), 1.0f);
    EXPECT_EQ(screen().fade_overlay(), nullptr);
    EXPECT_FALSE(bar->is_dead());
    const float step = sys().frame_time();
    ASSERT_GT(step, 0.0f);
    // Counts how long the full bar stays. The limit of 1000 turns a load that does not end into a
    // failed check, not a hanging test.
    int full_frames = 0;
    while (screen().loading() && full_frames < 1000) {
        frame();
        ++full_frames;
    }
    // Half a frame of tolerance absorbs the rounding in the summed frame times.
    EXPECT_GE(static_cast<float>(full_frames) * step, GameScreen::full_bar_time - step / 2)
        << "the full bar stands for its time";
    EXPECT_FALSE(screen().loading());
    EXPECT_EQ(screen().progress(), nullptr);
    EXPECT_TRUE(bar->is_dead());
    ASSERT_NE(screen().fade_overlay(), nullptr);
    // One pop answers the one push, and it comes when the bar goes: the interface is already shown
    // under the fade.
    EXPECT_EQ(trace, (Trace{"push_modal_state", "add_renderable", "pop_modal_state"}));
    EXPECT_EQ(screen().modal_count(), 0);
    EXPECT_TRUE(interface_shown());

    // The fade lasts a second of frame time; the overlay goes at the first
    // frame that finds it at 0, and only then the game runs.
    const std::shared_ptr<GameScreen::GameShowingControl> fade = screen().fade_overlay();
    // The overlay carries a picture of the screen's full size, taken so that it can fade out over
    // the revealed scene.
    ASSERT_NE(fade->snapshot(), nullptr);
    EXPECT_EQ(fade->dimensions(), screen().control().dimensions());
    EXPECT_EQ(fade->snapshot()->GetWidth(), screen().control().dimensions().width);
    EXPECT_EQ(fade->snapshot()->GetHeight(), screen().control().dimensions().height);
    // Alpha falls by the time passed: 1 - 0.6 leaves 0.4. The second 0.6 would take it below zero,
    // so the exact comparison with 0 also checks that it stops there.
    fade->on_update(0.6f);
    EXPECT_FLOAT_EQ(fade->alpha(), 0.4f);
    frame();
    EXPECT_FALSE(game->running);
    fade->on_update(0.6f);
    EXPECT_EQ(fade->alpha(), 0.0f);
    // The first frame removes the spent overlay, and the next one finds no overlay and lets the
    // game run.
    frame();
    EXPECT_EQ(screen().fade_overlay(), nullptr);
    frame();
    EXPECT_TRUE(game->running);
}

TEST_F(MainThreadLoad, ASceneWithNothingToLoadIsShownAtOnce)
{
    struct Case {
        const char* name;
        int total;
        int loaded;
        bool has_group;
    };
    // Three different ways to have nothing to load. A null loader gives a scene without a
    // resources object, which the screen must not take for a load that is still to come.
    for (const Case c : {Case{"no resources object", 0, 0, false}, Case{"an empty group", 0, 0, true},
                         Case{"all loaded already", 6, 6, true}}) {
        parts.loader = c.has_group ? image_group(fakes, c.total, c.loaded) : nullptr;
        trace.clear();
        attach_scene();
        frame();
        EXPECT_FALSE(screen().loading()) << c.name;
        EXPECT_EQ(screen().progress(), nullptr) << c.name;
        EXPECT_EQ(screen().fade_overlay(), nullptr) << c.name;
        // An empty trace means that no modal state was pushed and no bar added, so there is
        // nothing to undo either.
        EXPECT_TRUE(trace.empty()) << c.name;
        frame();
        EXPECT_TRUE(game->running) << c.name;
        // The fixture's scene is attached once per case, so it has to be detached before the next
        // group can be tried.
        detach_scene();
    }
}

TEST_F(MainThreadLoad, DetachingTheSceneMidLoadStopsItAndStillRevealsTheScreen)
{
    group(10, 3);
    attach_scene();
    // Kept by the test so that the bar can be checked after the screen has let go of it.
    const std::shared_ptr<qg::BaseProgressRenderable> bar = screen().progress();
    // Stops the load at 3 of 10. The screen is behind a modal state at this point, so the stop has
    // to pop it and start the reveal, or the interface would stay hidden.
    detach_scene();
    frame();
    EXPECT_FALSE(screen().loading());
    EXPECT_EQ(parts.loader->loaded_count(), 3u) << "no step after the stop";
    EXPECT_TRUE(bar->is_dead());
    EXPECT_NE(screen().fade_overlay(), nullptr);
    EXPECT_EQ(trace, (Trace{"push_modal_state", "add_renderable", "pop_modal_state"}));

    // A load begun while that fade still runs, stopped by detaching the
    // game: the fade goes on and the interface comes back all the same.
    group(10, 3);
    attach_scene();
    // The new load takes its own modal state although the fade of the one before is not over.
    EXPECT_EQ(screen().modal_count(), 1);
    // Detaching the whole game has to end the load at once: the checks that follow come without a
    // frame in between.
    session().detach_game();
    EXPECT_FALSE(screen().loading());
    EXPECT_EQ(screen().modal_count(), 0);
    EXPECT_TRUE(interface_shown());
}

TEST_F(MainThreadLoad, InDesignModeTheWindowTitleNamesTheAttachedScene)
{
    using vanto::quobel::ConfigStore;
    app->windowTitle = u"Vorlane";
    // The pass with design mode on comes first, so the setting is off again when the test ends.
    for (const bool design : {true, false}) {
        ConfigStore::application().set_config_bool("debug/@design_mode", design);
        // The setting is read through a cached value, which does not see the change in the store
        // until it is synced.
        design_mode_value.sync();
        app->mainWindow.SetTitle(u"Vorlane");
        group(1, 0);
        attach_scene();
        EXPECT_EQ(app->mainWindow.Title(), design ? u"Vorlane - main" : u"Vorlane") << design;
        // A marker text tells a title that was written back from one that was left alone: in
        // design mode the detach restores the application's title, otherwise the marker must
        // survive.
        app->mainWindow.SetTitle(u"changed");
        detach_scene();
        EXPECT_EQ(app->mainWindow.Title(), design ? u"Vorlane" : u"changed") << design;
        frame();
    }
}

TEST_F(MainThreadLoad, AnIntroAndALoadRevealTheSceneOnceWhicheverEndsLast)
{
    struct Case {
        const char* name;
        bool intro_ends_first;
    };
    for (const Case c : {Case{"intro ends before the load", true}, Case{"load ends before the intro", false}}) {
        // The screen takes the intro from parts when the start action arrives, so a new one has to
        // be in place before the dispatch.
        parts.intro = std::make_shared<TestIntro>();
        dispatcher().dispatch(logic::BaseAction(start_game_intro_id));
        ASSERT_NE(screen().intro_control(), nullptr) << c.name;
        EXPECT_FALSE(screen().intro_attached()) << c.name;
        group(4, 0);
        attach_scene();
        // Drops the push and the bar of the attach, so what is left to compare is the intro's own
        // control and, later, the pop.
        trace.clear();
        screen().on_focus_gained(); // the pushed screen gains the focus
        EXPECT_TRUE(screen().intro_attached()) << c.name;
        EXPECT_EQ(session().music_player().state(), MusicPlayer::menu1) << c.name;
        EXPECT_EQ(trace, (Trace{"attach_control"})) << c.name;
        trace.clear();

        if (c.intro_ends_first) {
            // The flag is read by the next frame. The intro then goes, but the reveal has to wait
            // for the four images still loading.
            parts.intro->finished = true;
            frame();
            EXPECT_EQ(screen().intro(), nullptr) << c.name;
            EXPECT_EQ(screen().fade_overlay(), nullptr) << c.name << ": the load still runs";
            EXPECT_TRUE(trace.empty()) << c.name;
            // The limit of 40 frames leaves room for the four images and the time the full bar
            // stands.
            for (int i = 0; i < 40 && screen().loading(); ++i)
                frame();
            EXPECT_NE(screen().fade_overlay(), nullptr) << c.name;
        } else {
            for (int i = 0; i < 40 && screen().loading(); ++i)
                frame();
            // The other order: the load is done, yet the modal state, the missing fade and the
            // menu music all have to hold until the intro ends.
            ASSERT_FALSE(screen().loading()) << c.name;
            EXPECT_EQ(screen().fade_overlay(), nullptr) << c.name << ": the intro plays on";
            EXPECT_TRUE(trace.empty()) << c.name << ": the modal state waits for the intro";
            EXPECT_EQ(session().music_player().state(), MusicPlayer::menu1) << c.name;
            parts.intro->finished = true;
            frame();
            EXPECT_NE(screen().fade_overlay(), nullptr) << c.name;
        }
        // Both orders have to arrive at the same place: one pop, whichever of the two ended last.
        EXPECT_EQ(trace, (Trace{"pop_modal_state"})) << c.name;
        EXPECT_EQ(screen().modal_count(), 0) << c.name;
        // The intro was really updated while it was up, and did not just sit there until its flag
        // was set.
        EXPECT_GT(parts.intro->elapsed, 0.0f) << c.name;

        // Once the overlay is gone the playlist starts.
        screen().fade_overlay()->on_update(1.0f);
        frame();
        frame();
        EXPECT_EQ(session().music_player().state(), MusicPlayer::in_game) << c.name;
        EXPECT_TRUE(game->running) << c.name;
        detach_scene();
        // Takes the player out of in_game, so that state is not carried over into the next case.
        session().music_player().set_state(MusicPlayer::menu1);
    }
}

TEST_F(MainThreadLoad, EveryLoadsModalStateEndsOnceWhateverTheIntroAndTheFadeDo)
{
    // Each case ends with the interface shown and the count at 0, so that a
    // building screen's push hides the city again.
    struct Case {
        // The steps are a function of the fixture, because the cases share the helpers below but
        // combine loads, detaches and intros in different orders.
        const char* name;
        std::function<void(MainThreadLoad&)> play;
        Trace modal_trace;
    };
    // Runs frames until the load is over; the limit of 60 keeps a load that is stuck from hanging
    // the test.
    const auto finish_loads = [](MainThreadLoad& t) {
        for (int i = 0; i < 60 && t.screen().loading(); ++i)
            t.frame();
    };
    // The focus is what attaches the intro's control, so the helper sends it right after the start
    // action.
    const auto start_intro = [](MainThreadLoad& t) {
        t.parts.intro = std::make_shared<TestIntro>();
        t.dispatcher().dispatch(logic::BaseAction(start_game_intro_id));
        t.screen().on_focus_gained();
    };
    // An ASSERT inside a lambda leaves the lambda and not the test, so the checks on the count and
    // the trace still run for the case.
    const auto end_intro = [](MainThreadLoad& t) {
        t.parts.intro->finished = true;
        t.frame();
        ASSERT_EQ(t.screen().intro(), nullptr);
    };
    const std::vector<Case> cases = {
        {"an intro over a scene with nothing to load",
         [&](MainThreadLoad& t) {
             // With all three images loaded no modal state is pushed, so the expected list is
             // empty. The end of the intro must still start the fade by itself.
             start_intro(t);
             t.group(3, 3);
             t.attach_scene();
             end_intro(t);
             EXPECT_NE(t.screen().fade_overlay(), nullptr) << "revealed all the same";
         },
         {}},
        {"the intro ends while the last reveal still fades",
         [&](MainThreadLoad& t) {
             t.group(2, 0);
             t.attach_scene();
             finish_loads(t);
             ASSERT_NE(t.screen().fade_overlay(), nullptr);
             // Leaves the first overlay fading while an intro and a second load begin. The second
             // pop has to come when the intro ends, even though the older fade may not be
             // finished.
             t.detach_scene();
             start_intro(t);
             t.group(2, 0);
             t.attach_scene();
             finish_loads(t);
             end_intro(t);
         },
         {"push_modal_state", "pop_modal_state", "push_modal_state", "pop_modal_state"}},
        {"the scene attached again under the intro",
         [&](MainThreadLoad& t) {
             // The detach stops the first load while the intro holds its pop back, and the second
             // attach pushes again. The count therefore stands at 2 until the intro ends and both
             // pops are sent.
             start_intro(t);
             t.group(4, 0);
             t.attach_scene();
             t.frame();
             t.detach_scene();
             t.group(2, 0);
             t.attach_scene();
             finish_loads(t);
             EXPECT_EQ(t.screen().modal_count(), 2);
             end_intro(t);
         },
         {"push_modal_state", "push_modal_state", "pop_modal_state", "pop_modal_state"}},
    };
    for (const Case& c : cases) {
        trace.clear();
        c.play(*this);
        // Bars, controls and other actions are in the trace as well; only the pushes and pops are
        // compared here.
        Trace modal;
        for (const std::string& line : trace)
            if (line == "push_modal_state" || line == "pop_modal_state")
                modal.push_back(line);
        EXPECT_EQ(modal, c.modal_trace) << c.name;
        EXPECT_EQ(screen().modal_count(), 0) << c.name;
        EXPECT_TRUE(interface_shown()) << c.name;
        // A push hides the interface only when it takes the count from 0 to 1. Had a load popped
        // once too often, the count would go from -1 to 0 and the city would stay visible behind a
        // building screen.
        dispatcher().dispatch(logic::BaseAction(push_modal_state_id));
        EXPECT_FALSE(interface_shown()) << c.name << ": a building screen still hides the city";
        dispatcher().dispatch(logic::BaseAction(pop_modal_state_id));
        detach_scene();
        parts.intro = nullptr;
        // Runs out a fade that is left over, so that the next case starts without an overlay.
        if (screen().fade_overlay()) {
            screen().fade_overlay()->on_update(1.0f);
            frame();
        }
    }
}

TEST_F(MainThreadLoad, AClickEndsTheIntroOnlyWhenTheIntroAgrees)
{
    parts.intro = std::make_shared<TestIntro>();
    // The intro refuses to end at a click, but still counts the click.
    parts.intro->skippable = false;
    dispatcher().dispatch(logic::BaseAction(start_game_intro_id));
    screen().on_focus_gained();
    GameScreen::IntroControl& control = *screen().intro_control();
    vanto::quobel::Input input;
    vanto::quobel::KeyPressEvent key(input, 65, false);
    // The control takes the key, so it goes no further, but a key is not a click and the intro
    // does not hear of it.
    EXPECT_TRUE(control.accepts(key));
    EXPECT_TRUE(control.handle(key)) << "nothing beneath the intro gets input";
    EXPECT_EQ(parts.intro->clicks, 0);

    vanto::quobel::SelectPressEvent click(input);
    EXPECT_TRUE(control.handle(click));
    // The click is kept until a frame passes; only then does the intro get it and decide.
    frame();
    EXPECT_EQ(parts.intro->clicks, 1);
    EXPECT_NE(screen().intro(), nullptr) << "the intro turned a page";

    parts.intro->skippable = true;
    // The same event is used again, now with an intro that agrees, so it is the intro's answer
    // that makes the difference.
    EXPECT_TRUE(screen().intro_control()->handle(click));
    frame();
    EXPECT_EQ(screen().intro(), nullptr);
    EXPECT_EQ(screen().intro_control(), nullptr);
    // No scene was loaded here: the end of an intro reveals the screen even with no load to wait
    // for.
    EXPECT_NE(screen().fade_overlay(), nullptr);

    // A game without an intro drops the control at once.
    parts.intro = nullptr;
    dispatcher().dispatch(logic::BaseAction(start_game_intro_id));
    EXPECT_EQ(screen().intro_control(), nullptr);
}

TEST_F(MainThreadLoad, TheFrameworksSimpleIntroPlaysItsAnimationBeforeTheReveal)
{
    auto animation = std::make_shared<anim_test::Animation>();
    anim_test::Mesh& mesh = anim_test::add_quad(*animation, 0, 0, 4, 4, anim_test::solid_image(4, 4, 0xFFFFFFFF));
    // The range from 0 to 1 makes the animation one second long, which is the end time expected of
    // the case without a click.
    mesh.transform.range_start = 0;
    mesh.transform.range_end = 1;
    vanto::quobel::Input input;
    struct Case {
        const char* name;
        bool click; // half way
    };
    for (const Case c : {Case{"played to its end", false}, Case{"ended by a click", true}}) {
        // A finished player cannot serve twice, so each case gets its own intro over the same
        // animation.
        auto intro = std::make_shared<qg::gui::SimpleIntro>(animation);
        parts.other_intro = intro;
        dispatcher().dispatch(logic::BaseAction(start_game_intro_id));
        ASSERT_EQ(screen().intro(), intro) << c.name;
        // Two images are few enough for the load to be done before the intro, which makes the
        // intro the one that triggers the reveal.
        group(2, 0);
        attach_scene();
        screen().on_focus_gained();
        ASSERT_TRUE(screen().intro_attached()) << c.name;
        trace.clear();

        const float dt = sys().frame_time();
        ASSERT_GT(dt, 0.0f);
        int frames = 0;
        // While the intro is up there must be no fade, no pop and no running game, so these are
        // checked at every frame and not just at the end.
        while (screen().intro() != nullptr && frames < 1000) {
            EXPECT_EQ(screen().fade_overlay(), nullptr) << c.name << ": revealed under the intro";
            if (frames > 0) { // the flag follows at the next frame
                EXPECT_FALSE(game->running) << c.name;
            }
            EXPECT_TRUE(trace.empty()) << c.name << ": the modal state ends with the intro";
            // The click goes in at the first frame time t of at least 0.5, so t is below 0.5 + dt.
            // The next frame adds one more dt, and the player stops between 0.5 + dt and 0.5 + 2
            // dt, within the 1.5 dt allowed around 0.5 + dt.
            if (c.click && intro->player().get_time() >= 0.5f) {
                EXPECT_TRUE(screen().intro_control()->handle(vanto::quobel::SelectPressEvent(input)));
            }
            frame();
            ++frames;
        }
        EXPECT_FALSE(screen().loading()) << c.name;
        // A click takes effect at the next frame, after that frame's update.
        EXPECT_NEAR(intro->player().get_time(), c.click ? 0.5f + dt : 1.0f, 1.5f * dt) << c.name;
        ASSERT_NE(screen().fade_overlay(), nullptr) << c.name;
        EXPECT_EQ(trace, (Trace{"pop_modal_state"})) << c.name;
        screen().fade_overlay()->on_update(1.0f);
        frame();
        frame();
        EXPECT_TRUE(game->running) << c.name;
        detach_scene();
        parts.other_intro = nullptr;
    }
}

TEST_F(MainThreadLoad, SaveAndExitSavesThenExitsAndAFailedSaveKeepsTheGame)
{
    struct Case {
        const char* name;
        bool save_fails;
        Trace expected;
    };
    // In both cases the game resumes before anything else happens. The exit and the detach follow
    // only after a save that worked; after a failed one the list ends with the resume.
    for (const Case& c : {Case{"saved", false, {"attach_control", "pause", "resume", "exit_from_game_menu", "detach_game"}},
                          Case{"the save fails", true, {"attach_control", "pause", "resume"}}}) {
        // A successful save and exit detaches the game, so the second case has to attach it again.
        if (!session().game())
            session().attach_game(game, true);
        frame();
        const SavedGameFiles files = saved_game_files(*user);
        // With the old file gone, a file found afterwards must have been written by this case.
        platform::DeleteFile(files.game);
        // The fault strikes the temporary file, so a save that fails there must leave no game.sav
        // behind.
        if (c.save_fails)
            platform::SetFileFault(platform::FileFaultStep::Write, "game.sav.tmp");
        parts.menu = std::make_shared<GameMenuControl>();
        trace.clear();
        dispatcher().dispatch(logic::BaseAction(want_game_menu_id));
        EXPECT_EQ(sys().pause_count(), 1) << c.name;
        // Closing only records the choice; the save, the resume and the exit all happen in the
        // frame that follows.
        parts.menu->close(GameMenuControl::save_and_exit);
        frame();
        // Cleared straight after the frame that saves, so the fault cannot reach file work done
        // later.
        platform::ClearFileFaults();

        EXPECT_EQ(trace, c.expected) << c.name;
        EXPECT_EQ(screen().game_menu(), nullptr) << c.name;
        // The choice goes back to 0 once it was acted on, so it cannot be carried out a second
        // time.
        EXPECT_EQ(screen().menu_choice(), 0) << c.name;
        EXPECT_EQ(sys().pause_count(), 0) << c.name;
        EXPECT_EQ(platform::FileExists(files.game), !c.save_fails) << c.name;
        EXPECT_EQ(session().game() != nullptr, c.save_fails) << c.name;
        // A failed save is reported through the session once, and the player stays in the game.
        EXPECT_EQ(session().failures.size(), c.save_fails ? 1u : 0u) << c.name;
        session().failures.clear();
    }
}

TEST_F(MainThreadLoad, TheMenuSlidesOutAndItsOptionsChoiceOpensTheOptionsOverTheScreen)
{
    parts.menu = std::make_shared<GameMenuControl>();
    // Set before the menu is opened, because this is the resting place the slide has to bring it
    // back to.
    parts.menu->set_position({100, 50});
    dispatcher().dispatch(logic::BaseAction(want_game_menu_id));
    EXPECT_TRUE(screen().arrive().is_hidden(game_menu_control_key)) << "it waits above the screen";
    frame();
    EXPECT_EQ(parts.menu->position(), (vanto::math::Point2<int>{100, 50})) << "slid in to where it was";
    EXPECT_FALSE(screen().arrive().is_hidden(game_menu_control_key));

    // Continue: the menu leaves, the game resumes, nothing else opens.
    parts.menu->close(GameMenuControl::continue_game);
    frame(); // the slide up starts
    frame(); // and arrives
    EXPECT_EQ(screen().game_menu(), nullptr);
    EXPECT_EQ(screen().options_control(), nullptr);
    EXPECT_EQ(sys().pause_count(), 0);

    // Options: the modal options screen is pushed, then popped on close.
    parts.menu = std::make_shared<GameMenuControl>();
    // The options control also has to be ready in parts before the choice is acted on, since the
    // screen asks for it then.
    parts.options = std::make_shared<OptionsControl>();
    dispatcher().dispatch(logic::BaseAction(want_game_menu_id));
    parts.menu->close(GameMenuControl::open_options);
    frame();
    frame();
    ASSERT_NE(screen().options_control(), nullptr);
    ASSERT_NE(screen().options_screen(), nullptr);
    // The options screen exists already, but the push shows in the modal count after this further
    // frame.
    frame();
    EXPECT_EQ(sys().modal_count(), 1);
    parts.options->close();
    frame(); // slides out
    frame(); // released and the pop asked for
    frame();
    EXPECT_EQ(screen().options_control(), nullptr);
    EXPECT_EQ(sys().modal_count(), 0);
    // Giving the focus back is done by hand here, after which the screen must have let go of the
    // options screen it pushed.
    screen().on_focus_gained();
    EXPECT_EQ(screen().options_screen(), nullptr);
}

TEST_F(MainThreadLoad, AMenuAskedForAgainReplacesTheOpenOneAndTheCloseStillResumesTheGame)
{
    struct Case {
        const char* name;
        bool first_closing; // its choice read (and "resume" sent) before the second ask
    };
    for (const Case c : {Case{"asked twice while open", false}, Case{"asked again while it slides out", true}}) {
        const auto first = std::make_shared<GameMenuControl>();
        first->set_dimensions({200, 100}); // its hidden place lies above the screen
        parts.menu = first;
        dispatcher().dispatch(logic::BaseAction(want_game_menu_id));
        if (c.first_closing) {
            // A slide that takes its time: the choice is read, the menu waits.
            screen().arrive().set_speeds(0.0f, 0.0f);
            first->close(GameMenuControl::continue_game);
            frame();
            ASSERT_EQ(screen().game_menu(), first) << c.name;
            // The resume was already sent for the first menu, although it is still on the screen.
            EXPECT_EQ(sys().pause_count(), 0) << c.name;
            // Fast slides again, so the second menu can arrive and leave within a frame.
            screen().arrive().set_speeds(1e9f, 0.0f);
        }
        const auto second = std::make_shared<GameMenuControl>();
        parts.menu = second;
        dispatcher().dispatch(logic::BaseAction(want_game_menu_id));
        EXPECT_EQ(screen().game_menu(), second) << c.name;
        // The choice made in the first menu must not be taken for one made in the second.
        EXPECT_EQ(screen().menu_choice(), 0) << c.name;
        // Exactly one pause in both cases: asking twice must not count 2, which one close could
        // not undo, and a first menu that already resumed must not leave the second open over a
        // running game.
        EXPECT_EQ(sys().pause_count(), 1) << c.name;
        second->close(GameMenuControl::continue_game);
        frame();
        EXPECT_EQ(screen().game_menu(), nullptr) << c.name;
        EXPECT_EQ(sys().pause_count(), 0) << c.name << ": the game runs again";
    }
}

TEST_F(MainThreadLoad, ModalStateAndCityHidingActOnlyAtTheirFirstAndLastCount)
{
    using Step = std::pair<vanto::NameId, bool>;
    struct Case {
        const char* name;
        // The flag of a step is used by the city action alone, where true hides and false shows;
        // pushes and pops ignore it.
        std::vector<Step> steps;
        bool interface_shown;
        bool city_shown;
    };
    const vanto::NameId push = push_modal_state_id, pop = pop_modal_state_id, city = hide_city_id;
    // In the third case the pop takes the count to -1 and the push back to 0. Hiding happens on
    // reaching 1, so the interface stays shown. The city has a count of its own, and hiding it
    // leaves the interface visible.
    for (const Case& c : {
             Case{"two pushes, one pop", {{push, false}, {push, false}, {pop, false}}, false, true},
             Case{"two pushes, two pops", {{push, false}, {push, false}, {pop, false}, {pop, false}}, true, true},
             Case{"pop below zero, then a push", {{pop, false}, {push, false}}, true, true},
             Case{"city hidden twice, shown once", {{city, true}, {city, true}, {city, false}}, true, false},
             Case{"city hidden twice, shown twice",
                  {{city, true}, {city, true}, {city, false}, {city, false}},
                  true,
                  true},
         }) {
        for (const Step& s : c.steps) {
            if (s.first == city)
                dispatcher().dispatch(BoolAction(city, s.second));
            else
                dispatcher().dispatch(logic::BaseAction(s.first));
        }
        EXPECT_EQ(screen().middle().visible(), c.interface_shown) << c.name;
        EXPECT_EQ(screen().middle().enabled(), c.interface_shown) << c.name;
        EXPECT_EQ(screen().layer0().visible(), c.interface_shown) << c.name;
        // Hiding the city acts on levels 0 to 2 of layer0. A level that does not exist yet counts
        // as shown and updating, which also keeps the index within the list.
        const auto& levels = screen().layer0().layer().levels();
        for (int level : {0, 1, 2}) {
            const bool shown = static_cast<std::size_t>(level) >= levels.size() || levels[level].visible;
            const bool updating = static_cast<std::size_t>(level) >= levels.size() || levels[level].updating;
            EXPECT_EQ(shown, c.city_shown) << c.name << " level " << level;
            EXPECT_EQ(updating, c.city_shown) << c.name << " level " << level;
        }
        // The modal state covers layer0 and the middle; layer1 has to stay visible in all cases.
        EXPECT_TRUE(screen().layer1().visible()) << c.name;
        // Back to the start for the next case.
        while (screen().modal_count() > 0)
            dispatcher().dispatch(logic::BaseAction(pop));
        while (screen().modal_count() < 0)
            dispatcher().dispatch(logic::BaseAction(push));
        while (screen().hide_city_count() > 0)
            dispatcher().dispatch(BoolAction(city, false));
    }

}

TEST_F(MainThreadLoad, ShowingAndFreezingAControlLayerActOnTheIndexedControlOnly)
{
    struct Case {
        int index;
        // A function and not a pointer to the control, because the controls belong to the screen,
        // which is passed in when the case runs.
        vanto::quobel::Control* (*target)(GameScreen&);
    };
    // Indexes 0, 1 and 2 name layer0, the middle and layer1, and 7, which names none of them, ends
    // at layer0 as well.
    for (const Case c : {Case{0, [](GameScreen& s) -> vanto::quobel::Control* { return &s.layer0(); }},
                         Case{1, [](GameScreen& s) -> vanto::quobel::Control* { return &s.middle(); }},
                         Case{2, [](GameScreen& s) -> vanto::quobel::Control* { return &s.layer1(); }},
                         Case{7, [](GameScreen& s) -> vanto::quobel::Control* { return &s.layer0(); }}}) {
        vanto::quobel::Control* const target = c.target(screen());
        // layer2 is watched too, although none of the tried indexes leads to it: it must stay as
        // it was.
        const std::vector<vanto::quobel::Control*> all = {&screen().layer0(), &screen().middle(), &screen().layer1(),
                                                          &screen().layer2()};
        // The two flags point in opposite directions: false hides the control, while true freezes
        // it, which shows as not enabled.
        dispatcher().dispatch(ControlLayerAction(show_control_layer_id, c.index, false));
        dispatcher().dispatch(ControlLayerAction(freeze_control_layer_id, c.index, true));
        for (vanto::quobel::Control* control : all) {
            EXPECT_EQ(control->visible(), control != target) << c.index;
            EXPECT_EQ(control->enabled(), control != target) << c.index;
        }
        dispatcher().dispatch(ControlLayerAction(freeze_control_layer_id, c.index, false));
        EXPECT_TRUE(target->enabled()) << c.index;
        EXPECT_FALSE(target->visible()) << c.index << ": thawing does not show";
        // Shows the control again after the thaw, so each case starts with all four visible and
        // enabled.
        dispatcher().dispatch(ControlLayerAction(show_control_layer_id, c.index, true));
        EXPECT_TRUE(target->visible()) << c.index;
    }
}

TEST_F(MainThreadLoad, TheInGameMusicStartsUnlessTheDuelOrTheCreditsPlay)
{
    struct Case {
        int before;
        int after;
    };
    // The silent state and both menu tracks give way to the playlist, while the duel and the
    // credits keep theirs.
    for (const Case c : {Case{MusicPlayer::none, MusicPlayer::in_game}, Case{MusicPlayer::menu1, MusicPlayer::in_game},
                         Case{MusicPlayer::menu2, MusicPlayer::in_game}, Case{MusicPlayer::duel, MusicPlayer::duel},
                         Case{MusicPlayer::credits, MusicPlayer::credits}}) {
        // The first case sets nothing and relies on the player starting at none.
        if (c.before != MusicPlayer::none)
            session().music_player().set_state(c.before);
        frame();
        EXPECT_EQ(session().music_player().state(), c.after) << c.before;
    }

    // Neither while the scene loads nor while an intro is pending.
    session().music_player().set_state(MusicPlayer::menu2);
    group(3, 0);
    attach_scene();
    frame();
    EXPECT_EQ(session().music_player().state(), MusicPlayer::menu2);
    detach_scene();
    // The intro is only asked for and not attached yet, as no focus was gained; even so the menu
    // music has to stay.
    parts.intro = std::make_shared<TestIntro>();
    dispatcher().dispatch(logic::BaseAction(start_game_intro_id));
    frame();
    EXPECT_EQ(session().music_player().state(), MusicPlayer::menu2);
}

TEST_F(MainThreadLoad, DeveloperKeysFollowTheSettingsAndWaitForTheLoad)
{
    struct Case {
        const char* name;
        bool cheats;
        bool design;
        int key;
        bool control_down;
        Trace expected;
    };
    using vanto::quobel::ConfigStore;
    // W depends on design mode alone and works without cheats; the other listed keys need the
    // cheats. F11 sends the same action with or without Control, with a different flag.
    for (const Case& c : {
             Case{"S without cheats", false, false, 83, false, {}},
             Case{"W in design mode without cheats", false, true, 87, false, {"toggle_design_subject_way"}},
             Case{"W outside design mode", true, false, 87, false, {}},
             Case{"G", true, false, 71, false, {"cheat_add_gold"}},
             Case{"L", true, false, 76, false, {"load_game"}},
             Case{"R", true, false, 82, false, {"restart_current_scene"}},
             Case{"S", true, false, 83, false, {"save_game"}},
             Case{"keypad +", true, false, 107, false, {"increase_hero_speed"}},
             Case{"F11", true, false, 122, false, {"cheat_tasks_complete plain"}},
             Case{"Control F11", true, false, 122, true, {"cheat_tasks_complete ctrl"}},
             Case{"another key", true, true, 65, false, {}},
         }) {
        ConfigStore::application().set_config_bool("debug/@cheat_enabled", c.cheats);
        ConfigStore::application().set_config_bool("debug/@design_mode", c.design);
        // Both cached values have to be synced after the store changes, or the keys would follow
        // the settings of the case before.
        cheat_enabled_value.sync();
        design_mode_value.sync();
        vanto::quobel::Input input;
        // Whether Control is down is read from the input state that the event carries, so it is
        // set before the press is handled.
        input.set_key(GameScreen::control_key, c.control_down);
        vanto::quobel::KeyPressEvent press(input, c.key, false);
        trace.clear();
        EXPECT_TRUE(screen().key_input().accepts(press)) << c.name;
        // The key is reported as not handled even when it sent an action, so listening for
        // developer keys does not claim them.
        EXPECT_FALSE(screen().key_input().handle(press)) << c.name << ": never handled";
        EXPECT_EQ(trace, c.expected) << c.name;
    }

    // Nothing while a load runs, nor for an event another control took.
    vanto::quobel::Input input;
    vanto::quobel::KeyPressEvent save(input, 83, false);
    // The last case left the cheats on, so S would save here; the running load is what has to stop
    // it.
    group(3, 0);
    attach_scene();
    trace.clear();
    screen().key_input().handle(save);
    EXPECT_TRUE(trace.empty());
    detach_scene();
    trace.clear();
    // Marks the event as taken by another control, with the load out of the way this time.
    save.set_handler(&screen().middle());
    screen().key_input().handle(save);
    EXPECT_TRUE(trace.empty());
    vanto::quobel::SelectPressEvent click(input);
    EXPECT_FALSE(screen().key_input().accepts(click));
    // These settings belong to the whole application and would outlast the test, so they are
    // switched off again and synced.
    ConfigStore::application().set_config_bool("debug/@cheat_enabled", false);
    ConfigStore::application().set_config_bool("debug/@design_mode", false);
    cheat_enabled_value.sync();
    design_mode_value.sync();
}

TEST_F(MainThreadLoad, TheProfilerKeyWritesTheReportBesideTheGameAndSendsNothing)
{
    platform_test::ScratchFolder folder;
    const std::string before = platform::CurrentDirectory();
    // The report is written relative to the current directory, so the test moves to a folder of
    // its own first and stops if it cannot.
    ASSERT_TRUE(platform::SetCurrentDirectory(folder.path()));
    vanto::quobel::Input input;
    vanto::quobel::KeyPressEvent press(input, 80, false);
    // The pass without cheats comes first: once the report exists, its absence could not be
    // checked any more.
    for (const bool cheats : {false, true}) {
        vanto::quobel::ConfigStore::application().set_config_bool("debug/@cheat_enabled", cheats);
        cheat_enabled_value.sync();
        trace.clear();
        EXPECT_FALSE(screen().key_input().handle(press));
        EXPECT_EQ(platform::FileExists(folder / "profile.log"), cheats) << cheats;
        EXPECT_TRUE(trace.empty()) << cheats;
    }
    vanto::quobel::ConfigStore::application().set_config_bool("debug/@cheat_enabled", false);
    cheat_enabled_value.sync();
    // The current directory is shared by the whole process, so it has to be put back for the tests
    // that follow.
    platform::SetCurrentDirectory(before);
}

TEST_F(MainThreadLoad, EscapeLeavesAPaidTeleportPickerWaitingForItsBuilding)
{
    scene->add_object(std::make_shared<SceneResourcesObject>());
    auto picker = std::make_shared<TeleportInputHandler>();
    scene->add_object(picker);
    // Makes this the game's current scene, so that a key acting on the current scene would find
    // the picker there.
    game->current_scene = scene;
    vanto::quobel::Input input;
    // The spell's magic was paid when it was cast: no key takes the picker
    // away before the hero is teleported.
    for (const int key : {27, 32, 13, 8})
        EXPECT_FALSE(screen().key_input().handle(vanto::quobel::KeyPressEvent(input, key, false))) << key;
    // The picker still belongs to its scene, so none of the four keys removed it.
    EXPECT_EQ(picker->scene(), scene.get());
    scene->remove_object(picker.get());
    game->current_scene = nullptr;
}

TEST(GameScreenRecords, TheRecordMakersAndTheNarrowConversions)
{
    auto renderable = std::make_shared<LoadingBarRenderable>(40, 30);
    const logic::AddRenderableAction add = make_add_renderable_action(renderable, 1, 3);
    EXPECT_EQ(add.id, qg::add_renderable_id);
    EXPECT_EQ(add.renderable, renderable);
    // One reference is the local one and one is the record's, so the renderable stays alive for as
    // long as the record does, even if the caller lets go.
    EXPECT_EQ(renderable.use_count(), 2) << "the record counts the renderable";
    EXPECT_EQ(add.layer, 1);
    EXPECT_EQ(add.level, 3);
    vanto::quobel::Control control;
    // The record holds the plain address of the control and does not own it, so the control has to
    // outlive the record.
    const logic::AttachControlAction attach = make_attach_control_action(&control, 2, 1);
    EXPECT_EQ(attach.id, qg::attach_control_id);
    EXPECT_EQ(attach.control, &control);
    EXPECT_EQ(attach.layer, 2);
    EXPECT_EQ(attach.level, 1);

    struct Case {
        std::u16string text;
        int code_page;
        int bytes;
        std::string out;
    };
    // The result is the number of bytes: U+0416 takes one in windows-1251 and two in UTF-8. Empty
    // text gives 0 and empties the output, while an unknown code page gives -1 and leaves the
    // output alone.
    for (const Case& c : {Case{u"Main", vanto::code_page_ansi, 4, "Main"},
                          Case{u"\u0416", vanto::code_page_ansi, 1, "\xC6"},
                          Case{u"\u0416", vanto::code_page_utf8, 2, "\xD0\x96"},
                          Case{u"", vanto::code_page_ansi, 0, ""},
                          Case{u"Main", 999, -1, "kept"}}) {
        // Filled beforehand, so an output that was emptied can be told from one that was not
        // touched.
        std::string out = "kept";
        EXPECT_EQ(narrow(c.text, out, c.code_page), c.bytes) << c.code_page;
        EXPECT_EQ(out, c.out) << c.code_page;
    }
    // The short form returns the text itself and uses the ANSI code page, as the single byte 0xC6
    // shows.
    EXPECT_EQ(narrow(u"Ann \u0416"), "Ann \xC6");
}
