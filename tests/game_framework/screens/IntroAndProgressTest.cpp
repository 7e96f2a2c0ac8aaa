// What the main menu shows while it loads and before it reveals itself: the
// background control's choice of intro, progress and background and its
// finish callback, the intro that plays one animation, the intro loader
// without a thread, the default loading bar, the fading push effect and the
// cursor names.

#include "ScreensTestSupport.h"

#include "game_framework/screens/DefaultLoadProgressRenderable.h"
#include "game_framework/screens/FaderPushScreenEffect.h"
#include "game_framework/screens/MainIntroLoader.h"
#include "game_framework/screens/MenuIntroBackgoundControl.h"

#include "framework/graphics/Graphics.h"
#include "framework/support/RecordingImage.h"
#include "quobel/animation/A3dFormat.h"
#include "quobel/animation/AnimationFixtures.h"
#include "vanto/io/MemoryStream.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/ScreenControl.h"
#include "framework/display/MemoryImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace screens_test;
using fw::DefaultLoadProgressRenderable;
using fw::FaderPushScreenEffect;
using fw::MainIntroSimpleLoader;
using fw::MenuIntroBackgoundControl;
using fw::SimpleIntro;
using vanto::quobel_game::BaseProgressRenderable;
using vanto::quobel_game::BaseRenderable;

namespace {

using Trace = std::vector<std::string>;

// Writes its updates and draws into the test's trace, which it refers to and does not own; the
// trace has to outlive it.
class TraceBackground : public BaseRenderable {
public:
    explicit TraceBackground(Trace& trace) : trace_(trace) {}

protected:
    // The first four characters of the six-decimal text keep two decimals, so 0.05 is recorded as
    // "0.05" and 0.2000003 as "0.20". This holds for times from 0 to below 10.
    void on_update(float dt) override { trace_.push_back("background update " + std::to_string(dt).substr(0, 4)); }
    void on_draw(Kivo::Graphics&) override { trace_.push_back("background draw"); }

private:
    Trace& trace_;
};

// The same recording for the loading progress. It shares the trace with the background and the
// intro, so one comparison covers which of them ran and in what order.
class TraceProgress : public BaseProgressRenderable {
public:
    explicit TraceProgress(Trace& trace) : trace_(trace) {}

protected:
    void on_update(float dt) override { trace_.push_back("progress update " + std::to_string(dt).substr(0, 4)); }
    void on_draw(Kivo::Graphics&) override { trace_.push_back("progress draw"); }

private:
    Trace& trace_;
};

// An intro that ends when told to, records what it is asked and answers
// skips as set.
class TraceIntro : public fw::BaseIntro {
public:
    explicit TraceIntro(Trace& trace) : trace_(trace) {}
    bool finished = false;
    float overtime = 0;
    bool skip_answer = false;

    void update(float) override { trace_.push_back("intro update"); }
    void draw(Kivo::Graphics&) override { trace_.push_back("intro draw"); }
    // The overtime is written only once finished and only when asked for, so a caller's variable
    // stays as it was while the intro runs.
    bool is_finished(float* over) override
    {
        if (finished && over != nullptr)
            *over = overtime;
        return finished;
    }
    // Records whether the control really wants a skip or merely asks; the answer comes from
    // skip_answer and does not depend on the request.
    bool skip(bool request) override
    {
        trace_.push_back(std::string("intro skip ") + (request ? "true" : "false"));
        return skip_answer;
    }

private:
    Trace& trace_;
};

// An animation whose only mesh moves from 0 to `seconds`.
vanto::quobel::a3d::AnimationRef animation_of(float seconds, bool looped = false)
{
    auto animation = std::make_shared<anim_test::Animation>();
    anim_test::Mesh& mesh = anim_test::add_quad(*animation, 0, 0, 4, 4, anim_test::solid_image(4, 4, 0xFFFFFFFF));
    // The mesh's range gives the animation its play time: a range of 0 to 3 makes a 3 s animation.
    mesh.transform.range_start = 0;
    mesh.transform.range_end = seconds;
    animation->set_looped(looped);
    return animation;
}

// Keeps the trace and the number of finish callbacks for the controls under test. The callback and
// the trace renderables refer to this fixture, so a control must not be used after its test ends.
struct IntroScreens : GameScreensFixture {
    Trace trace;
    int finishes = 0;
    vanto::quobel::Input input;

    std::unique_ptr<MenuIntroBackgoundControl> control()
    {
        auto c = std::make_unique<MenuIntroBackgoundControl>();
        // The callback goes into the same trace as the updates and draws, so tests see when it
        // came and not merely that it did.
        c->set_finish_callback([this] {
            ++finishes;
            trace.push_back("finished");
        });
        return c;
    }
    // Draws into a throw-away image; what matters is the trace, not the picture.
    void draw(MenuIntroBackgoundControl& c)
    {
        Kivo::testing::RecordingImage dest(800, 600);
        Kivo::Graphics g(&dest);
        c.on_draw(g);
    }
    // Returns what was recorded since the last call and starts afresh, so each comparison covers
    // one step. The clear() is needed because a moved-from vector has no promised content.
    Trace take()
    {
        Trace t = std::move(trace);
        trace.clear();
        return t;
    }
    // What the default bar drew into an 800 x 600 layout at a progress.
    static std::vector<std::string> bar_calls(float progress, Kivo::Color colour = Kivo::Color(10, 20, 30))
    {
        DefaultLoadProgressRenderable bar;
        bar.set_progress(progress);
        Kivo::testing::RecordingImage dest(800, 600);
        Kivo::Graphics g(&dest);
        g.SetColor(colour);
        bar.draw(g);
        EXPECT_EQ(g.GetColor(), colour) << "the drawing colour comes back";
        return dest.calls;
    }
    // The width of the bar's white fill; 0 when none was drawn.
    static int bar_fill(float progress)
    {
        for (const std::string& call : bar_calls(progress)) {
            int x = 0, y = 0, w = 0, h = 0;
            // All four numbers must be read; otherwise the call is some other drawing and the
            // search goes on.
            if (call.find("FFFFFFFF") != std::string::npos &&
                std::sscanf(call.c_str(), "FillRect (%d,%d,%d,%d)", &x, &y, &w, &h) == 4)
                return w;
        }
        return 0;
    }
};

} // namespace

// The numbers the intro, the bar, the fader and the cursors must give.
TEST_F(IntroScreens, IntroBarFaderAndCursorFigures)
{
    // A 3 s intro stepped by 0.4 s: not over at 2.8 s, over at 3.2 s by 0.2 s,
    // and the background under it goes on by that much.
    auto overtime_in_steps_of = [](float dt, int steps) {
        // The lambda gives the overtime once the intro is over, or -1 while it runs. Eight steps
        // of 0.4 s reach 3.2 s and give 0.2; seven reach 2.8 s and give -1.
        SimpleIntro intro(animation_of(3));
        for (int i = 0; i < steps; ++i)
            intro.update(dt);
        float overtime = -1;
        return intro.is_finished(&overtime) ? overtime : -1.0f;
    };
    // Gives 1 when the trace is exactly right and 0 otherwise, so that it fits the table of
    // numbers below.
    auto background_update_at_end = [this] {
        auto c = control();
        c->set_background(std::make_shared<TraceBackground>(trace));
        c->set_intro(std::make_shared<SimpleIntro>(animation_of(3)));
        // Setting a background with no intro has already called the finish callback; that entry is
        // thrown away before the steps begin.
        take();
        // The first seven steps must leave no trace, as the background stands still under the
        // intro. The eighth ends the intro, passes on the 0.2 s left over and then finishes.
        for (int i = 0; i < 8; ++i)
            c->update(0.4f);
        return take() == Trace{"background update 0.20", "finished"} ? 1.0f : 0.0f;
    };
    // The fader of 0.5 s at a frame time of 1 / 16 s: the poll that ends it
    // and the dimming alpha half way for a screen dimmed to 0.5.
    auto fader_last_poll = [this](float step, float duration) {
        vanto::quobel::BasicScreen screen(sys(), "");
        FaderPushScreenEffect fader(screen, step, duration);
        fader.start();
        // The limit of 20 polls turns a fader that does not end into a failed row instead of an
        // endless loop.
        for (int poll = 1; poll <= 20; ++poll)
            if (!fader.is_running())
                return static_cast<float>(poll);
        return -1.0f;
    };
    // Four polls of 0.0625 s make 0.25 s, half of the duration. The dimming is then half of 0.5,
    // and 0.25 * 255 = 63.75 is drawn as alpha 64.
    auto fader_alpha_half_way = [this] {
        vanto::quobel::BasicScreen screen(sys(), "");
        screen.set_dim_level(0.5f);
        FaderPushScreenEffect fader(screen, 0.0625f, 0.5f);
        fader.start();
        for (int poll = 0; poll < 4; ++poll)
            fader.is_running();
        Kivo::testing::RecordingImage dest(800, 600);
        Kivo::Graphics g(&dest);
        fader.draw(g);
        unsigned colour = 0;
        // The dimming must be the first call and cover the whole layout; anything else gives -1
        // and fails the row.
        if (dest.calls.empty() || std::sscanf(dest.calls[0].c_str(), "FillRect (0,0,800,600) %8X", &colour) != 1)
            return -1.0f;
        // The recorded colour has its alpha in the top eight bits, so 40000000 gives 64.
        return static_cast<float>(colour >> 24);
    };

    // Each row measures one figure as a float, which lets times, widths, counts and cursor numbers
    // share one loop. The full bar is 200 wide and rounds to the nearest: 0.999 gives 199.8 and
    // fills 200, 0.002 gives 0.4 and fills nothing.
    const struct {
        const char* name;
        std::function<float()> measure;
        float expected;
    } rows[] = {
        {"intro at 2.8 s runs", [&] { return overtime_in_steps_of(0.4f, 7); }, -1},
        {"intro at 3.0 s is over by 0", [&] { return overtime_in_steps_of(1.0f, 3); }, 0},
        {"intro at 3.2 s is over by 0.2", [&] { return overtime_in_steps_of(0.4f, 8); }, 0.2f},
        {"background goes on by the overtime", background_update_at_end, 1},
        {"bar at 0.5 fills 100", [] { return static_cast<float>(bar_fill(0.5f)); }, 100},
        {"bar at 0.999 fills 200", [] { return static_cast<float>(bar_fill(0.999f)); }, 200},
        {"bar at 0.002 fills 0", [] { return static_cast<float>(bar_fill(0.002f)); }, 0},
        {"fader ends on the 8th poll", [&] { return fader_last_poll(0.0625f, 0.5f); }, 8},
        {"fader of no duration ends on the 1st poll", [&] { return fader_last_poll(0.0625f, 0); }, 1},
        {"... even at a frame time of 0", [&] { return fader_last_poll(0, 0); }, 1},
        {"fader dims by 64 half way", fader_alpha_half_way, 64},
        {"cursor normal", [] { return static_cast<float>(fw::cursor_id_for_name("normal")); }, 0},
        {"cursor none", [] { return static_cast<float>(fw::cursor_id_for_name("none")); }, 11},
        {"cursor shop", [] { return static_cast<float>(fw::cursor_id_for_name("shop")); }, 12},
    };
    // The tolerance absorbs the rounding of repeated float steps such as 0.4; whole numbers still
    // have to match.
    for (const auto& row : rows)
        EXPECT_NEAR(row.measure(), row.expected, 1e-4) << row.name;
}

// The 200 x 20 bar is centred in 800 x 600, so it starts at (800 - 200) / 2 = 300 and (600 - 20) /
// 2 = 290. The outline comes last and keeps the full width whatever the progress.
TEST_F(IntroScreens, DefaultBarFillsTheLayoutThenDrawsItsCentredBar)
{
    EXPECT_EQ(bar_calls(0.5f), (std::vector<std::string>{
                                   "FillRect (0,0,800,600) FF0A141E m0",
                                   "FillRect (300,290,100,20) FFFFFFFF m0",
                                   "DrawRect (300,290,200,20) FFFF0000 m0",
                               }));
    // A clear drawing colour leaves the layout as it was.
    EXPECT_EQ(bar_calls(1.0f, Kivo::Color(0, 0, 0, 0)).front(), "FillRect (300,290,200,20) FFFFFFFF m0");
}

// An intro takes precedence in drawing, then a progress above 0, then the background. The control
// starts at progress 0, so a progress renderable alone shows nothing.
TEST_F(IntroScreens, ControlDrawsProgressOnlyAboveZeroAndTheBackgroundOnceUnderAnIntro)
{
    auto c = control();
    auto progress = std::make_shared<TraceProgress>(trace);
    c->set_progress_renderable(progress);
    draw(*c);
    EXPECT_EQ(take(), Trace{}) << "progress at 0, no background";

    c->set_background(std::make_shared<TraceBackground>(trace));
    // Without this the later progress draw would have nothing to show, as setting a background
    // ends the loading state.
    c->set_progress_renderable(progress); // the background dropped it
    draw(*c);
    EXPECT_EQ(take(), (Trace{"finished", "background draw"})) << "progress at 0: the background instead";
    c->set_progress(0.01f);
    draw(*c);
    EXPECT_EQ(take(), Trace{"progress draw"});
    // A value above 1 is limited to 1 before it reaches the renderable.
    c->set_progress(7.0f);
    EXPECT_EQ(progress->progress(), 1.0f);

    auto intro = std::make_shared<TraceIntro>(trace);
    c->set_intro(intro);
    // The first draw lays the background under the intro and the second draws the intro alone, so
    // the background appears once in the trace for two draws.
    draw(*c);
    draw(*c);
    EXPECT_EQ(take(), (Trace{"background draw", "intro draw", "intro draw"}));
    EXPECT_FALSE(c->shows_background());
}

// The menu may show once a background is there and no intro plays. Whichever of the two conditions
// is met last calls the callback, and it must not come a second time.
TEST_F(IntroScreens, FinishComesOnceTheMenuMayShow)
{
    // Background while the intro plays: the intro's end finishes.
    {
        auto c = control();
        auto intro = std::make_shared<TraceIntro>(trace);
        c->set_intro(intro);
        // An intro is playing, so setting the background does not finish yet; in a control without
        // an intro the same call would.
        c->set_background(std::make_shared<TraceBackground>(trace));
        EXPECT_EQ(finishes, 0);
        c->update(0.1f);
        // The intro is still updated in the step that ends it. The background then gets the 0.05 s
        // of overtime rather than the whole 0.1 s, and the callback follows.
        intro->finished = true;
        intro->overtime = 0.05f;
        c->update(0.1f);
        EXPECT_EQ(take(), (Trace{"intro update", "intro update", "background update 0.05", "finished"}));
        EXPECT_EQ(c->intro(), nullptr);
        EXPECT_TRUE(c->shows_background());
        // A further update moves the background alone and must not repeat the callback.
        c->update(0.25f);
        EXPECT_EQ(take(), Trace{"background update 0.25"});
    }
    // The intro ends first, while the load runs: the background finishes.
    {
        auto c = control();
        auto intro = std::make_shared<TraceIntro>(trace);
        intro->finished = true;
        // With a progress renderable in place and no background, the control counts as loading, so
        // the end of the intro has to hold back the callback.
        c->set_progress_renderable(std::make_shared<TraceProgress>(trace));
        c->set_intro(intro);
        c->update(0.1f);
        EXPECT_EQ(take(), Trace{"intro update"}) << "no callback while a load runs";
        // The intro has gone in the update before, so time now goes to the progress.
        c->update(0.1f);
        EXPECT_EQ(take(), Trace{"progress update 0.10"});
        c->set_background(std::make_shared<TraceBackground>(trace));
        EXPECT_EQ(take(), Trace{"finished"});
        EXPECT_TRUE(c->shows_background());
    }
    // One finish from each block; the counter belongs to the fixture and runs on across both
    // controls.
    EXPECT_EQ(finishes, 2);
}

// The control passes the intro a request of true only when there is a background to go on with.
// Whatever the request was, the intro's answer decides whether it ends.
TEST_F(IntroScreens, ClicksAskTheIntroToSkipOnlyWithABackground)
{
    auto c = control();
    // Select presses are wanted even when no intro is set; context presses and pointer moves are
    // left to others.
    EXPECT_TRUE(c->accepts(vanto::quobel::SelectPressEvent(input)).value());
    EXPECT_FALSE(c->accepts(vanto::quobel::ContextPressEvent(input)).value());
    EXPECT_FALSE(c->accepts(vanto::quobel::PositionEvent(input, {1, 1})).value());

    // No background: the simple intro is asked with false and plays on.
    c->set_intro(std::make_shared<SimpleIntro>(animation_of(3)));
    vanto::quobel::SelectPressEvent press(input);
    // The press counts as handled although the intro goes on playing, so it does not pass through
    // to what lies beneath.
    EXPECT_TRUE(c->handle(press).value());
    EXPECT_NE(c->intro(), nullptr);

    // No background: the intro is asked with false, and its answer counts.
    auto intro = std::make_shared<TraceIntro>(trace);
    intro->skip_answer = true;
    c->set_intro(intro);
    EXPECT_TRUE(c->handle(press).value());
    EXPECT_EQ(take(), (Trace{"intro skip false", "finished"}));
    EXPECT_EQ(c->intro(), nullptr);

    // Handled by another control first: not claimed, not skipped.
    c->set_intro(intro);
    c->set_background(std::make_shared<TraceBackground>(trace));
    vanto::quobel::Control other;
    vanto::quobel::SelectPressEvent taken(input);
    // An event that already has a handler belongs to that control; this one must neither claim it
    // nor ask the intro.
    taken.set_handler(&other);
    EXPECT_FALSE(c->handle(taken).value());
    EXPECT_EQ(take(), Trace{});

    // The unhandled press from above is used again: now that a background is set, the same intro
    // is asked with true.
    EXPECT_TRUE(c->handle(press).value());
    EXPECT_EQ(take(), (Trace{"intro skip true", "finished"}));
    EXPECT_EQ(c->intro(), nullptr);

    // An intro that refuses the skip keeps playing.
    auto stubborn = std::make_shared<TraceIntro>(trace);
    c->set_intro(stubborn);
    // A refusal still claims the press, but the intro stays and no callback is recorded.
    EXPECT_TRUE(c->handle(press).value());
    EXPECT_EQ(take(), Trace{"intro skip true"});
    EXPECT_EQ(c->intro(), stubborn);
}

// A simple intro is over when its animation is; a looped animation keeps it running however long
// it is updated, so only a skip can end it.
TEST(SimpleIntroTest, EndsWithItsAnimationUnlessItLoops)
{
    SimpleIntro empty(nullptr);
    EXPECT_TRUE(empty.is_finished(nullptr)) << "no animation: over at once";

    SimpleIntro looping(animation_of(1, true));
    // More than five rounds of a 1 s animation, so an intro that ignored the looping would be over
    // by now.
    looping.update(5.5f);
    float overtime = -1;
    EXPECT_FALSE(looping.is_finished(&overtime));
    EXPECT_EQ(overtime, -1) << "left alone while running";

    // The simple intro answers a skip with the request itself, which is why a control without a
    // background cannot end it by a press.
    EXPECT_TRUE(looping.skip(true));
    EXPECT_FALSE(looping.skip(false));
}

// When no thread can be started the loader loads inside start(), so the result is there when
// start() returns. The injected functions record the path, the thread and the number of attempts.
TEST(IntroLoaderWithoutThreads, LoadsAtOnceOnTheCallingThread)
{
    std::vector<std::string> paths;
    std::thread::id loaded_on;
    int starts = 0;
    MainIntroSimpleLoader loader(
        "intro/movie",
        [&](const std::string& path) {
            paths.push_back(path);
            loaded_on = std::this_thread::get_id();
            return animation_of(2);
        },
        [&](platform::Thread&, platform::ThreadFunction, void*) {
            ++starts;
            // False tells the loader that no thread runs; the loader must then do the work itself
            // and claim no worker.
            return false;
        });
    EXPECT_FALSE(loader.is_done());
    EXPECT_EQ(loader.result(), nullptr);

    loader.start();
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(loader.has_worker());
    ASSERT_TRUE(loader.is_done());
    EXPECT_EQ(loaded_on, std::this_thread::get_id());
    const auto intro = std::dynamic_pointer_cast<SimpleIntro>(loader.result());
    ASSERT_NE(intro, nullptr);
    // The intro carries the loaded 2 s animation and stands at its beginning, so loading time does
    // not eat into playing time.
    EXPECT_EQ(intro->player().play_time(), 2);
    EXPECT_EQ(intro->player().get_time(), 0);

    loader.start();
    EXPECT_EQ(paths.size(), 1u) << "a done loader does not load again";

    // finish() drops the result and the path too, so a new path has to be set before the loader
    // can load something else.
    loader.finish();
    EXPECT_FALSE(loader.is_done());
    EXPECT_EQ(loader.result(), nullptr);
    EXPECT_EQ(loader.file_path(), "");

    loader.set_file_path("intro/other");
    // Without a thread this load is complete before cancel() is reached, so the cancel has a
    // finished result to discard.
    loader.start();
    loader.cancel();
    EXPECT_FALSE(loader.is_done()) << "a cancelled result is dropped";
    EXPECT_EQ(loader.result(), nullptr);
    EXPECT_EQ(paths, (std::vector<std::string>{"intro/movie", "intro/other"}));
}

// Each row ends a running or finished load in another way. In all of them the worker must have
// been joined by the time the call returns, since it writes to variables local to the loop.
TEST(IntroLoaderOnAWorker, CancelAndFinishJoinTheWorkerAndDropItsIntro)
{
    enum class End { cancel, finish, finish_when_done, destroy };
    const struct {
        const char* name;
        End end;
    } rows[] = {
        {"cancel while it loads", End::cancel},
        {"finish while it loads", End::finish},
        {"finish once it is done", End::finish_when_done},
        {"the loader goes while it loads", End::destroy},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The worker changes these two while the test thread runs, hence the atomics. The thread
        // id is a plain variable and is read only in the row that first waits for the loader to be
        // done.
        std::atomic<int> loads{0};
        std::atomic<bool> loading_ended{false};
        std::thread::id loaded_on;
        auto loader = std::make_unique<MainIntroSimpleLoader>("intro/movie", [&](const std::string&) {
            loaded_on = std::this_thread::get_id();
            ++loads;
            // Holds the worker long enough for the checks after start() to meet a load that is
            // still running.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            loading_ended = true;
            return animation_of(1);
        });
        loader->start();
        loader->start(); // a second start while the worker runs starts nothing
        ASSERT_TRUE(loader->has_worker());
        EXPECT_FALSE(loader->is_done());
        EXPECT_EQ(loader->result(), nullptr);

        switch (row.end) {
        case End::cancel:
            loader->cancel();
            break;
        case End::finish:
            loader->finish();
            break;
        case End::finish_when_done:
            // Waits at least two seconds in short sleeps before giving up, so a load that does not
            // end fails the check below instead of hanging the test.
            for (int i = 0; i < 2000 && !loader->is_done(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(loader->is_done());
            ASSERT_NE(loader->result(), nullptr);
            EXPECT_NE(loaded_on, std::this_thread::get_id());
            loader->finish();
            break;
        case End::destroy:
            loader.reset();
            break;
        }
        // The flag is set after the worker's sleep, so finding it set right after the call shows
        // that the call waited for the worker.
        EXPECT_TRUE(loading_ended) << "the worker was not waited for";
        // Also covers the second start(): another worker would have raised the count to 2.
        EXPECT_EQ(loads, 1);
        // In the row that destroys the loader there is nothing left to ask.
        if (loader != nullptr) {
            EXPECT_FALSE(loader->has_worker());
            EXPECT_FALSE(loader->is_done()) << "a cancelled or finished load keeps no intro";
            EXPECT_EQ(loader->result(), nullptr);
            // A cancelled loader keeps its path and can be started again; a finished one has
            // forgotten it.
            EXPECT_EQ(loader->file_path(), row.end == End::cancel ? "intro/movie" : "");
        }
    }
}

// Reads a real animation file through the loader's own reading instead of an injected function. A
// missing file still gives an intro, one without an animation, so the caller meets an intro that
// is over at once instead of a null pointer.
TEST_F(IntroScreens, LoaderReadsTheNamedAnimationWithOrWithoutItsExtension)
{
    auto animation = std::make_shared<anim_test::Animation>();
    anim_test::Mesh& mesh = anim_test::add_quad(*animation, 0, 0, 4, 4, nullptr);
    // With no image and no texture name the animation needs no second file, so the one written
    // below is enough.
    mesh.material.map1.texture_name.clear();
    vanto::io::OMemoryStream out(true);
    anim_test::write_a3d_animation(out, *animation);
    files.Write("intro/movie.a3d", out.data());

    // Refusing the thread makes start() load on the spot, so the results can be checked without
    // waiting.
    const auto no_thread = [](platform::Thread&, platform::ThreadFunction, void*) { return false; };
    for (const char* path : {"intro/movie", "intro/movie.a3d", "intro/missing"}) {
        MainIntroSimpleLoader loader(path, {}, no_thread);
        loader.start();
        ASSERT_TRUE(loader.is_done()) << path;
        const auto intro = std::dynamic_pointer_cast<SimpleIntro>(loader.result());
        ASSERT_NE(intro, nullptr) << path;
        const bool missing = std::string(path) == "intro/missing";
        EXPECT_EQ(intro->player().has_animation(), !missing) << path;
        if (!missing)
            EXPECT_EQ(intro->player().get_animation()->meshes.size(), 1u) << path;
        else
            EXPECT_TRUE(intro->is_finished(nullptr)) << "a missing intro is over at once";
    }
}

// The effect takes a picture of the screen at start(), then dims what lies beneath and blends the
// picture in over it while the polls move its time on.
TEST_F(IntroScreens, FaderDimsThenFadesThePictureInCentred)
{
    vanto::quobel::BasicScreen screen(sys(), "");
    screen.control().set_dimensions({200, 100});
    screen.set_dim_level(0.5f);
    // This form takes the system in place of a fixed frame time and remembers it as the owner of
    // the screen.
    FaderPushScreenEffect fader(screen, sys(), 0.5f);
    EXPECT_EQ(fader.screen_system(), &sys());
    fader.start();
    ASSERT_NE(fader.snapshot(), nullptr);
    EXPECT_EQ(fader.snapshot()->GetWidth(), 200);

    // Gives the calls of one draw and checks that the drawing colour is put back. The snapshot is
    // given a name so that its blit can be recognised in the recorded text.
    auto drawn = [&] {
        Kivo::testing::RecordingImage dest(800, 600);
        Kivo::testing::NamedImage name(const_cast<Kivo::MemoryImage*>(fader.snapshot()), "snapshot");
        Kivo::Graphics g(&dest);
        g.SetColor(Kivo::Color(1, 2, 3));
        fader.draw(g);
        EXPECT_EQ(g.GetColor(), Kivo::Color(1, 2, 3));
        return dest.calls;
    };
    EXPECT_EQ(drawn(), std::vector<std::string>{}) << "nothing shows at the start";
    // The condition does the work: each poll advances the effect by a frame time, so the empty
    // body still reaches the end.
    while (fader.is_running()) {
    }
    const std::vector<std::string> calls = drawn();
    ASSERT_EQ(calls.size(), 2u);
    // The dimming has reached its full level of 0.5, which is alpha 80 in hexadecimal, or 128 of
    // 255.
    EXPECT_EQ(calls[0], "FillRect (0,0,800,600) 80000000 m0");
    // The 200 x 100 picture is centred in 800 x 600 at (300, 250). rfind with position 0 tests the
    // beginning of the call, so the rest of its text may differ.
    EXPECT_EQ(calls[1].rfind("Blt snapshot 300,250 ", 0), 0u) << calls[1];
}
