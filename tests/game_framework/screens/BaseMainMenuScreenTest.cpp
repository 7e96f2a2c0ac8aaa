// The main menu base: the game's resources loading under a progress before
// the menu is built, the logo sequence in front (its progress not followed),
// one reveal, a refocus that restarts nothing, the load on the main thread
// when no worker starts, and the logo folders and their chains.

#include "game_framework/screens/BaseMainMenuScreen.h"
#include "game_framework/screens/MainIntroLoader.h"
#include "game_framework/screens/MainThreadLoads.h"

#include "game_framework/screens/ScreensTestSupport.h"

#include "game_framework/render/BaseRenderable.h"
#include "game_framework/resources/FakeResourceLoaders.h"
#include "game_framework/resources/GameResources.h"

#include "framework/display/MemoryImage.h"
#include "framework/pak/PakInterface.h"
#include "framework/pak/PakWriter.h"
#include "quobel/animation/A3dFormat.h"
#include "quobel/animation/AnimationFixtures.h"
#include "quobel/animation/MethodControllers.h"
#include "quobel/gui/Events.h"
#include "vanto/io/MemoryStream.h"
#include "platform/files/FileSystem.h"
#include "framework/graphics/Graphics.h"
#include "quobel/gui/ScreenControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace screens_test;
using vanto::quobel_game::BaseProgressRenderable;
using vanto::quobel_game::GameResources;

namespace {

// Draws nothing; the tests only read back the progress value the menu sets on it.
class TracedProgress : public BaseProgressRenderable {
protected:
    void on_draw(Kivo::Graphics&) override {}
};

// A menu whose hooks write into a trace.  The worker is scripted (the test
// steps the resources itself between frames, as a worker would), the start
// fails, or it is the menu's own thread.
class TracedMenu : public fw::BaseMainMenuScreen {
public:
    // scripted reports a started worker without starting one, fails reports that none could start,
    // and thread hands over to the base class.
    enum class Worker { scripted, fails, thread };

    TracedMenu(fw::GameScreenSystem& system, Worker worker) : fw::BaseMainMenuScreen(system), worker_(worker) {}

    std::vector<std::string> trace;
    // Holds every progress the menu asked for, so a test can count them and still read the last
    // value after the menu has dropped its own.
    std::vector<std::shared_ptr<TracedProgress>> progresses;
    int worker_starts = 0;

    // Reads the newest progress created, shown or not; -1 means none was ever asked for. Whether
    // the bar is on screen is what progress_shown() tells.
    float progress() const { return progresses.empty() ? -1.0f : progresses.back()->progress(); }
    bool progress_shown() const { return background_control().has_progress(); }

protected:
    void create_menu(vanto::quobel::Control&) override { trace.push_back("create_menu"); }
    void reveal_menu() override { trace.push_back("reveal"); }
    void on_background_shown() override { trace.push_back("background_shown"); }
    std::shared_ptr<BaseProgressRenderable> create_progress_renderable() override
    {
        progresses.push_back(std::make_shared<TracedProgress>());
        return progresses.back();
    }
    bool start_loader_worker() override
    {
        // Counted before the outcome is chosen, so a start that fails counts as well.
        ++worker_starts;
        if (worker_ == Worker::thread)
            return fw::BaseMainMenuScreen::start_loader_worker();
        return worker_ == Worker::scripted;
    }

private:
    Worker worker_;
};

// A bare screen to lay over the menu, so that the menu loses the focus and gets it back.
class OtherScreen : public vanto::quobel::BasicScreen {
public:
    explicit OtherScreen(vanto::quobel::ScreenSystem& system) : vanto::quobel::BasicScreen(system, "") {}
};

struct MainMenuFixture : GameScreensFixture {
    std::shared_ptr<resources_test::FakeLoaders> loaders = std::make_shared<resources_test::FakeLoaders>();
    std::shared_ptr<GameResources> resources;

    // `total` interface pictures of which `loaded` are loaded already.
    void give_resources(int total, int loaded)
    {
        // The files are empty, as the fake loaders take the place of real picture loading. The
        // number starts at 100, so that the names run p100, p101 and so on.
        for (int i = 0; i < total; ++i)
            files.Write("data/gui/p" + std::to_string(100 + i) + ".png", "");
        resources = std::make_shared<GameResources>("data", "data_en", "fonts", "gui", "sounds", loaders);
        resources->load();
        ASSERT_EQ(resources->resource_count(), static_cast<std::uint32_t>(total));
        // Each step loads one picture: with 120 in all and 30 stepped here, a menu starts at 30 /
        // 120 = 0.25.
        for (int i = 0; i < loaded; ++i)
            resources->load_step();
        // Handed to the session only after the steps, so a menu pushed afterwards meets resources
        // that are already partly loaded.
        sys().session()->set_resources(resources);
    }
    // The scripted worker's share of a frame.
    void work(int steps)
    {
        // Ends early once load_step() has nothing left, so a test may ask for more than remains,
        // such as 200 steps with 90 to go.
        for (int i = 0; i < steps && resources->load_step(); ++i) {
        }
    }
    int count(const std::vector<std::string>& trace, const std::string& what)
    {
        return static_cast<int>(std::count(trace.begin(), trace.end(), what));
    }
};

// One row: the resources, whether a screen comes above the menu and goes
// again during the load, and what the menu shows.
struct LoadCase {
    const char* name;
    int total;       // 0: the session has no resources
    int loaded;
    bool refocus;
    // The expected share at the first frame, 30 / 120 = 0.25 for the partly loaded rows. A
    // negative value also selects the branch that expects no load at all.
    float first_progress; // -1: no progress at all
};

TEST_F(MainMenuFixture, LoadsUnderItsProgressThenBuildsAndRevealsTheMenuOnce)
{
    const LoadCase cases[] = {
        {"a quarter loaded", 120, 30, false, 0.25f},
        {"a screen above it and gone again", 120, 30, true, 0.25f},
        {"everything loaded already", 120, 120, false, -1.0f},
        {"no resources", 0, 0, false, -1.0f},
    };
    for (const LoadCase& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.total > 0)
            give_resources(row.total, row.loaded);
        else
            sys().session()->set_resources(nullptr);
        // On the heap, so that the row can destroy the menu before it clears the resources and the
        // next row starts anew.
        auto menu = std::make_unique<TracedMenu>(sys(), TracedMenu::Worker::scripted);
        sys().push_screen(*menu);
        sys().calculate();

        if (row.first_progress < 0) {
            EXPECT_TRUE(menu->progresses.empty());
            EXPECT_EQ(menu->worker_starts, 0);
            // Without an intro the reveal comes before the building, and both fall in the same
            // frame.
            EXPECT_EQ(menu->trace, (std::vector<std::string>{"reveal", "create_menu", "background_shown"}))
                << "built on the first frame";
            EXPECT_TRUE(menu->menu_control().visible());
        } else {
            ASSERT_EQ(menu->progresses.size(), 1u);
            EXPECT_FLOAT_EQ(menu->progress(), row.first_progress);
            EXPECT_TRUE(menu->progress_shown());
            EXPECT_FALSE(menu->menu_control().visible());
            EXPECT_TRUE(menu->trace.empty());

            // Declared outside the loop because it stays pushed for two frames and must outlive
            // them.
            OtherScreen other(sys());
            int frames = 0;
            while (menu->is_loading() && frames < 100) {
                // The other screen covers the menu for the frames counted 2 and 3 and is gone
                // before the fifth. The load goes on below it, so the total stays at nine frames.
                if (row.refocus && frames == 2)
                    sys().push_modal_screen(other);
                if (row.refocus && frames == 4)
                    sys().pop_screen();
                work(10);
                sys().calculate();
                ++frames;
                // Checked again after the frame, because the frame that finds the load finished
                // already builds and reveals the menu.
                if (menu->is_loading()) {
                    EXPECT_FALSE(menu->menu_control().visible());
                    EXPECT_TRUE(menu->trace.empty());
                    EXPECT_FLOAT_EQ(menu->progress(), static_cast<float>(resources->loaded_count()) / 120.0f);
                }
            }
            EXPECT_EQ(frames, 9); // 90 left, 10 a frame
            EXPECT_EQ(menu->worker_starts, 1) << "a second focus starts no second load";
            EXPECT_EQ(menu->progresses.size(), 1u);
            EXPECT_EQ(menu->trace, (std::vector<std::string>{"reveal", "create_menu", "background_shown"}));
            EXPECT_TRUE(menu->menu_control().visible());
            EXPECT_FALSE(menu->progress_shown());
        }
        // Any later ask reveals nothing more.
        menu->reveal_menu_once();
        sys().calculate();
        EXPECT_EQ(count(menu->trace, "reveal"), 1);
        EXPECT_EQ(count(menu->trace, "create_menu"), 1);

        // The system was given only a reference to the menu, so the menu is popped and a frame is
        // run before it is freed.
        sys().pop_screen();
        sys().calculate();
        menu.reset();
        sys().session()->set_resources(nullptr);
        resources.reset();
    }
}

TEST_F(MainMenuFixture, WithoutAWorkerTheMainThreadLoadsAStepAFrame)
{
    // A worker that cannot start, and the process-wide choice of main-thread
    // loads (a step clock, a demo), under which no worker is even asked for
    // although one could start.
    const struct {
        const char* name;
        TracedMenu::Worker worker;
        bool main_thread_loads;
        int worker_starts;
    } rows[] = {
        {"no worker starts", TracedMenu::Worker::fails, false, 1},
        {"loads on the main thread", TracedMenu::Worker::scripted, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        give_resources(6, 2);
        // The switch is process-wide and has to be set before the push, since the menu chooses how
        // to load once it is running.
        fw::set_loads_on_main_thread(row.main_thread_loads);
        auto menu = std::make_unique<TracedMenu>(sys(), row.worker);
        sys().push_screen(*menu);
        std::vector<float> seen;
        // Ends at the first trace entry, that is when the menu is built. The limit of ten frames
        // turns a load that hangs into a failure.
        for (int frame = 0; frame < 10 && menu->trace.empty(); ++frame) {
            sys().calculate();
            seen.push_back(menu->progress());
        }
        // Put back right after the loop, ahead of the ASSERT below, which could leave the test
        // early and pass the setting on to other tests.
        fw::set_loads_on_main_thread(false);
        EXPECT_FALSE(menu->is_loading());
        // False in both rows although the main thread did the loading: the answer holds only while
        // a load runs.
        EXPECT_FALSE(menu->loads_on_main_thread());
        EXPECT_EQ(menu->worker_starts, row.worker_starts);
        EXPECT_EQ(resources->loaded_count(), 6u);
        // One step in each frame, the bar following it; the frame that loads
        // the last one builds the menu.
        std::vector<float> expected = {3 / 6.0f, 4 / 6.0f, 5 / 6.0f, 5 / 6.0f};
        ASSERT_EQ(seen.size(), expected.size());
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_FLOAT_EQ(seen[i], expected[i]) << "frame " << i;
        EXPECT_EQ(menu->trace, (std::vector<std::string>{"reveal", "create_menu", "background_shown"}));
        EXPECT_TRUE(menu->menu_control().visible());
        sys().pop_screen();
        sys().calculate();
        menu.reset();
        sys().session()->set_resources(nullptr);
        resources.reset();
    }
}

TEST_F(MainMenuFixture, ItsOwnWorkerLoadsEverythingAndIsJoinedWhenTheMenuGoesFirst)
{
    const struct {
        const char* name;
        bool wait_for_the_menu;
    } rows[] = {
        {"the load ends", true},
        {"the menu goes in the middle of the load", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without the delay the worker could finish the 90 remaining pictures before the first
        // frame is checked or the menu is destroyed.
        loaders->slow = true; // each picture takes a moment
        give_resources(120, 30);
        auto menu = std::make_unique<TracedMenu>(sys(), TracedMenu::Worker::thread);
        sys().push_screen(*menu);
        sys().calculate();
        ASSERT_EQ(menu->worker_starts, 1);
        EXPECT_FALSE(menu->menu_control().visible());
        if (row.wait_for_the_menu) {
            // The worker runs in real time, so the loop sleeps between frames and gives up after
            // 5000 of them instead of hanging on a load that never ends.
            for (int frame = 0; frame < 5000 && menu->trace.empty(); ++frame) {
                sys().calculate();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_EQ(menu->trace, (std::vector<std::string>{"reveal", "create_menu", "background_shown"}));
            EXPECT_EQ(resources->loaded_count(), 120u);
            EXPECT_FALSE(menu->is_loading());
            EXPECT_TRUE(menu->menu_control().visible());
        }
        sys().pop_screen();
        sys().calculate();
        menu.reset(); // joins a worker still loading
        // Read only after the menu is gone and its worker joined; any later rise can then only
        // come from a thread that kept running.
        const std::uint32_t after = resources->loaded_count();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(resources->loaded_count(), after) << "a worker loads on after the menu went";
        // Only for the row that leaves early: a menu that merely waited for its worker to finish
        // would show all 120 loaded here.
        if (!row.wait_for_the_menu) {
            EXPECT_LT(after, 120u) << "the worker was not stopped";
        }
        sys().session()->set_resources(nullptr);
        resources.reset();
    }
}

// The colour at the middle of the logo screen's picture: "red", "green",
// "blue" or "" for anything else.
std::string middle_colour(vanto::quobel::LogoFaderScreen& screen, int w, int h)
{
    Kivo::MemoryImage target;
    target.Create(w, h);
    // The inner block ends the Graphics before the pixels are read.
    target.Clear();
    {
        Kivo::Graphics g(&target);
        screen.control().draw_to(g, 0, 0);
    }
    // The rows lie one after another, w pixels each, so the middle is h / 2 full rows plus w / 2.
    const std::uint32_t pixel = target.GetBits()[(h / 2) * w + w / 2];
    const auto channel = [pixel](int shift) { return (pixel >> shift) & 0xFFu; };
    for (auto [name, shift] : {std::pair{"red", 16}, std::pair{"green", 8}, std::pair{"blue", 0}})
        if (channel(shift) > 240 && channel(16) + channel(8) + channel(0) - channel(shift) < 16)
            return name;
    return "";
}

TEST_F(MainMenuFixture, LogosPlayInOrderWithTheProgressStillThenItJumpsAndTheMenuComesOnce)
{
    files.Png("logos/1.png", 4, 4, 0xFFFF0000);
    files.Png("logos/2.png", 4, 4, 0xFF00FF00);
    // The parameter file leads on to a second folder, which supplies the blue logo. That is why
    // three logos are counted below with only two pictures in the first folder.
    files.Write("logos/logo_param.xml",
                "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                "<root><params additional_folder=\"more_logos\"/></root>\n");
    files.Png("more_logos/3.png", 4, 4, 0xFF0000FF);
    give_resources(120, 30);

    TracedMenu menu(sys(), TracedMenu::Worker::scripted);
    menu.show_logo("logos");
    ASSERT_NE(menu.logo(), nullptr);
    // Refers into the logo object, so it is good only while menu.logo() is not null. The loop
    // below checks that after each frame before using it.
    vanto::quobel::LogoFaderScreen& logos = menu.logo()->screen();
    ASSERT_EQ(logos.logo_count(), 3u);
    // Times are whole multiples of the 0.25 step, so a fade takes one step and a logo stands for
    // two, whatever the real time between frames.
    logos.set_fade_time(0.25f);
    logos.set_default_show_time(0.5f);
    logos.set_step(0.25f);
    sys().push_screen(menu);

    const int w = app->width, h = app->height;
    std::vector<std::string> shown; // each logo once, in the order shown
    sys().calculate();
    EXPECT_FLOAT_EQ(menu.progress(), 0.25f);
    int frames = 0;
    while (menu.logo() != nullptr && frames < 200) {
        // One picture a frame: the loaded count rises while the bar has to stay at 0.25, which
        // shows that it is not polled under the logos.
        work(1);
        sys().calculate();
        ++frames;
        // The frame may have ended the logos and freed the screen that logos refers to, so nothing
        // below may touch it.
        if (menu.logo() == nullptr)
            break;
        EXPECT_FLOAT_EQ(menu.progress(), 0.25f) << "frame " << frames << ": polled under the logos";
        EXPECT_TRUE(menu.trace.empty());
        // Colours are taken in phase 2 only, and a repeat of the last one is dropped, so a logo
        // standing for several frames gives one entry.
        if (logos.phase() == 2) {
            const std::string colour = middle_colour(logos, w, h);
            if (shown.empty() || shown.back() != colour)
                shown.push_back(colour);
        } else {
            middle_colour(logos, w, h); // the sequence moves on drawn frames only
        }
    }
    ASSERT_EQ(menu.logo(), nullptr) << "the logos never ended";
    EXPECT_EQ(shown, (std::vector<std::string>{"red", "green", "blue"}));
    // The frame after the last logo follows the load again.
    EXPECT_FLOAT_EQ(menu.progress(), static_cast<float>(resources->loaded_count()) / 120.0f);
    // Pictures were loaded under the logos, so the first value after them has to lie above the
    // frozen 0.25. This is the jump.
    EXPECT_GT(menu.progress(), 0.25f);

    // frames goes on from the logo loop, so the limit of 400 covers both loops together.
    while (menu.is_loading() && frames < 400) {
        work(5);
        sys().calculate();
        ++frames;
    }
    EXPECT_EQ(menu.trace, (std::vector<std::string>{"reveal", "create_menu", "background_shown"}));
    sys().calculate();
    EXPECT_EQ(count(menu.trace, "reveal"), 1);
}

// An intro that stands still until the test ends it.
class HeldIntro : public fw::BaseIntro {
public:
    void update(float) override {}
    void draw(Kivo::Graphics&) override {}
    // Leaves the float pointer unwritten; only the flag decides when the intro ends.
    bool is_finished(float*) override { return over; }
    // Agrees to a skip exactly when asked with true, so a test can see from the outcome which
    // value the background passed.
    bool skip(bool request) override { return request; }
    bool over = false;
};

// Writes its calls into a trace that belongs to the test, so they can still be read after the menu
// is destroyed. It finishes nothing by itself: the test sets done.
class FakeIntroLoader : public fw::MainIntroLoader {
public:
    std::vector<std::string>& trace;
    explicit FakeIntroLoader(std::vector<std::string>& trace_) : trace(trace_) {}

    void start() override { trace.push_back("intro_load"); }
    void finish() override { trace.push_back("intro_taken"); }
    void cancel() override { trace.push_back("intro_cancel"); }
    bool is_done() const override { return done; }
    // Null until done, so an intro taken too early would show up as missing.
    std::shared_ptr<fw::BaseIntro> result() const override { return done ? intro : nullptr; }

    bool done = false;
    // Shared with the menu, which lets the test end the very intro that is playing by setting its
    // flag.
    std::shared_ptr<HeldIntro> intro = std::make_shared<HeldIntro>();
};

// Adds the start of the intro to the menu's own trace. The loader's calls go to a separate one, so
// the two orders are checked apart.
class IntroMenu : public TracedMenu {
public:
    explicit IntroMenu(fw::GameScreenSystem& system) : TracedMenu(system, Worker::scripted) {}

protected:
    void on_intro_started() override { trace.push_back("intro_started"); }
};

TEST_F(MainMenuFixture, AnIntroLoadsUnderTheLogosPlaysAfterThemAndRevealsTheMenuWhenItEnds)
{
    files.Png("logos/1.png", 4, 4, 0xFFFF0000);
    give_resources(120, 30);
    std::vector<std::string> trace;
    auto loader = std::make_shared<FakeIntroLoader>(trace);
    IntroMenu menu(sys());
    fw::MenuIntroBackgoundControl& background = menu.background_control();
    menu.show_logo("logos");
    menu.set_intro_loader(loader);
    vanto::quobel::LogoFaderScreen& logos = menu.logo()->screen();
    logos.set_fade_time(0.25f);
    logos.set_default_show_time(0.25f);
    logos.set_step(0.25f);
    sys().push_screen(menu);
    sys().calculate();
    EXPECT_EQ(trace, (std::vector<std::string>{"intro_load"}));
    EXPECT_FALSE(menu.logo()->skip_enabled()) << "no skipping while the intro loads";

    // The menu finds out by asking on its next frame: it takes the result then and allows the
    // logos to be skipped.
    loader->done = true;
    sys().calculate();
    ASSERT_NE(menu.logo(), nullptr);
    EXPECT_TRUE(menu.logo()->skip_enabled());
    EXPECT_EQ(trace, (std::vector<std::string>{"intro_load", "intro_taken"}));
    EXPECT_EQ(background.intro(), nullptr) << "not before the logos end";

    // The logo sequence advances only on drawn frames, so the test has to draw. The picture itself
    // is thrown away.
    const auto draw = [&] {
        Kivo::MemoryImage target;
        target.Create(app->width, app->height);
        Kivo::Graphics g(&target);
        logos.control().draw_to(g, 0, 0);
    };
    // The condition is tested before each draw, which matters because draw() uses the logo screen
    // that goes away with the last logo.
    for (int frame = 0; frame < 50 && menu.logo() != nullptr; ++frame) {
        draw();
        sys().calculate();
    }
    ASSERT_EQ(menu.logo(), nullptr);
    // The frame that ends the logos does not start the intro yet; that takes one more.
    sys().calculate();
    ASSERT_EQ(background.intro(), loader->intro);
    EXPECT_EQ(menu.trace, (std::vector<std::string>{"intro_started"}));
    EXPECT_TRUE(background.has_progress());

    // The load ends while the intro plays: the menu is built, not revealed.
    work(200);
    sys().calculate();
    EXPECT_EQ(menu.trace, (std::vector<std::string>{"intro_started", "create_menu"}));
    EXPECT_TRUE(background.has_background());
    EXPECT_FALSE(background.has_progress());
    // One more frame under the running intro, to show that the finished load does not build the
    // menu a second time or reveal it.
    sys().calculate();
    EXPECT_EQ(menu.trace, (std::vector<std::string>{"intro_started", "create_menu"}));
    EXPECT_FALSE(menu.menu_control().visible());

    loader->intro->over = true;
    sys().calculate();
    EXPECT_EQ(menu.trace,
              (std::vector<std::string>{"intro_started", "create_menu", "reveal", "background_shown"}));
    EXPECT_TRUE(menu.menu_control().visible());
    EXPECT_FALSE(menu.is_loading());
}

// The loader's done stays false in every row, so the intro is never taken and only the cancel
// differs from row to row.
TEST_F(MainMenuFixture, AnIntroStillLoadingIsCancelledOnlyWhenTheApplicationShutsDown)
{
    const struct {
        const char* name;
        bool shutting_down;
        bool load_ends; // else the menu goes while the load runs
        std::vector<std::string> trace;
    } rows[] = {
        {"the load ends while running", false, true, {"intro_load"}},
        {"the load ends while shutting down", true, true, {"intro_load", "intro_cancel"}},
        {"the menu goes while running", false, false, {"intro_load"}},
        {"the menu goes while shutting down", true, false, {"intro_load", "intro_cancel"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        give_resources(12, 3);
        std::vector<std::string> trace;
        auto loader = std::make_shared<FakeIntroLoader>(trace);
        auto menu = std::make_unique<IntroMenu>(sys());
        menu->set_intro_loader(loader);
        sys().push_screen(*menu);
        sys().calculate();
        // Set after the first frame, so the intro load has already started when the shutdown
        // becomes visible.
        app->shutdown = row.shutting_down;
        if (row.load_ends) {
            // Nine of the twelve pictures are left, so 20 steps finish the load and the next frame
            // ends the loading state.
            work(20);
            sys().calculate();
            EXPECT_FALSE(menu->is_loading());
        }
        sys().pop_screen();
        sys().calculate();
        menu.reset();
        // Cleared before the next row, whose first frame must run with the application not
        // shutting down.
        app->shutdown = false;
        EXPECT_EQ(trace, row.trace);
        // A count of 1 means only the test's own pointer is left, so nothing in the menu or the
        // system holds on to the loader.
        EXPECT_EQ(loader.use_count(), 1) << "the menu keeps no loader";
        sys().session()->set_resources(nullptr);
        resources.reset();
    }
}

TEST_F(MainMenuFixture, TheMenusOwnBackgroundPlaysTheIntroOverTheLoadAndAClickWithTheBackgroundEndsIt)
{
    give_resources(120, 30);
    std::vector<std::string> trace;
    auto loader = std::make_shared<FakeIntroLoader>(trace);
    // Done before the menu is even pushed, so a single frame both starts the load and takes its
    // result. With no logos in front the intro begins in that frame too.
    loader->done = true;
    IntroMenu menu(sys());
    menu.set_intro_loader(loader);
    sys().push_screen(menu);
    sys().calculate();
    EXPECT_EQ(trace, (std::vector<std::string>{"intro_load", "intro_taken"}));
    EXPECT_TRUE(menu.background_control().has_intro());
    EXPECT_TRUE(menu.background_control().has_progress());
    EXPECT_EQ(menu.trace, (std::vector<std::string>{"intro_started"}));

    // No background yet: the click asks the intro with false and it plays on.
    vanto::quobel::Input input;
    vanto::quobel::SelectPressEvent press(input);
    // The click counts as handled even though the skip was refused, so it does not go on to
    // anything behind the background.
    EXPECT_TRUE(menu.background_control().handle(press).value());
    EXPECT_TRUE(menu.background_control().has_intro());

    // The load ends under the intro: the menu is built, kept hidden and not revealed.
    work(200);
    sys().calculate();
    sys().calculate();
    EXPECT_EQ(menu.trace, (std::vector<std::string>{"intro_started", "create_menu"}));
    EXPECT_FALSE(menu.background_control().has_progress());
    EXPECT_TRUE(menu.background_control().has_background());
    EXPECT_FALSE(menu.menu_control().visible());

    // The same press now succeeds, because a background exists and the intro is asked with true.
    EXPECT_TRUE(menu.background_control().handle(press).value());
    EXPECT_FALSE(menu.background_control().has_intro());
    // The reveal happens inside handle(), before any frame runs; background_shown follows only
    // with the next frame.
    EXPECT_EQ(menu.trace, (std::vector<std::string>{"intro_started", "create_menu", "reveal"}));
    sys().calculate();
    EXPECT_EQ(menu.trace, (std::vector<std::string>{"intro_started", "create_menu", "reveal", "background_shown"}));
    EXPECT_TRUE(menu.menu_control().visible());
    EXPECT_FALSE(menu.is_loading());
}

TEST_F(MainMenuFixture, AnIntroFileLoadsOnAWorkerAndPlaysOnTheMenuUntilItsAnimationEnds)
{
    struct IntroFile {
        const char* name;
        bool written; // an animation of one second, or no file at all
        float seconds; // how long it plays
        std::vector<std::string> trace;
    };
    const IntroFile cases[] = {
        // Nothing to load: the menu is built under the intro, revealed at its end.
        {"an animation of one second", true, 1, {"intro_started", "create_menu", "reveal", "background_shown"}},
        {"a missing file", false, 0, {"intro_started", "reveal", "create_menu", "background_shown"}},
    };
    for (const IntroFile& row : cases) {
        SCOPED_TRACE(row.name);
        // Removes the animation left by an earlier row, or the missing-file row would find it and
        // play it.
        platform::DeleteFile(files.dir() + "/intro/movie.a3d");
        if (row.written) {
            auto animation = std::make_shared<anim_test::Animation>();
            anim_test::Mesh& mesh = anim_test::add_quad(*animation, 0, 0, 4, 4, nullptr);
            // Without a texture name the mesh needs no picture file beside the animation.
            mesh.material.map1.texture_name.clear();
            auto* alpha = new vanto::quobel::a3d::AlphaController;
            alpha->track = vanto::PtrRefsHandle<vanto::g::FloatTrack>(new vanto::g::FloatTrack);
            // Both keys hold the same alpha, so nothing visible changes. Lying one second apart,
            // they give the animation its length.
            alpha->track->add_key({1, 0});
            alpha->track->add_key({1, 1});
            mesh.material.add_controller(vanto::g::ControllerRef(alpha));
            vanto::io::OMemoryStream out(true);
            anim_test::write_a3d_animation(out, *animation);
            files.Write("intro/movie.a3d", out.data());
        }
        // No resources means no load to wait for, so only the intro decides when the menu is
        // revealed.
        sys().session()->set_resources(nullptr);
        IntroMenu menu(sys());
        // The name is given without the .a3d ending under which the file was written.
        menu.set_intro_file("intro/movie");
        sys().push_screen(menu);
        // The real loader works on a thread of its own, so frames are run with short sleeps until
        // the first trace entry comes, at most 2000 times.
        for (int tries = 0; tries < 2000 && menu.trace.empty(); ++tries) {
            sys().calculate();
            if (menu.trace.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Holds for the missing file as well: the start is reported there too, followed by an
        // intro that is over at once.
        ASSERT_EQ(menu.trace, (std::vector<std::string>{"intro_started"})) << "the intro never came";
        int playing = 0;
        while (menu.background_control().has_intro() && playing < 1000) {
            EXPECT_EQ(count(menu.trace, "reveal"), 0) << "revealed under the intro";
            sys().calculate();
            // A frame counts only if the intro is still there after it, so the missing file comes
            // to 0 and the frame that ends the animation is left out.
            if (menu.background_control().has_intro())
                ++playing;
        }
        const float dt = sys().frame_time();
        // Allows one frame more or less. With frames of 0.01 seconds, 99 to 101 counted frames
        // would pass for the animation of one second.
        EXPECT_NEAR(static_cast<float>(playing) * dt, row.seconds, 1.5f * dt);
        // background_shown comes a frame after the reveal, so the full trace can be compared only
        // after this one.
        sys().calculate();
        EXPECT_EQ(menu.trace, row.trace);
        // The menu is local to the row, so it has to leave the screen system before the end of the
        // loop body destroys it.
        sys().pop_screen();
        sys().calculate();
    }
}

// One row: which folders get a parameter file, where each leads, and how many logos a fader
// starting at "a" must find. An empty second name writes the tag without its attribute.
struct LogoFolder {
    const char* name;
    std::vector<std::pair<std::string, std::string>> params; // folder, the folder its parameter file names
    std::size_t logos;
};

TEST_F(MainMenuFixture, LogoFoldersChainUntilAFolderComesAgain)
{
    // Each folder holds one picture and a text file that is no picture.
    for (const char* folder : {"a", "b", "c"}) {
        // One picture per folder makes the logo count equal to the number of folders visited;
        // counting the text file too would double it.
        files.Png(std::string(folder) + "/logo.png", 2, 2);
        files.Write(std::string(folder) + "/readme.txt", "not a picture");
    }
    // Each folder is visited once. In the chain of three, a leads to b, b to c, and c back to b,
    // which is known already, so the walk stops at three logos.
    const LogoFolder cases[] = {
        {"no parameter file", {}, 1},
        {"a folder naming itself", {{"a", "a"}}, 1},
        {"itself spelled otherwise", {{"a", "./a/"}}, 1},
        {"two folders naming each other", {{"a", "b"}, {"b", "a"}}, 2},
        {"a chain of three back to its second", {{"a", "b"}, {"b", "c"}, {"c", "b"}}, 3},
        {"a folder that does not exist", {{"a", "missing"}}, 1},
        {"a parameter without the folder", {{"a", ""}}, 1},
    };
    for (const LogoFolder& row : cases) {
        SCOPED_TRACE(row.name);
        // Clears the parameter files of the row before; a leftover in b or c would lengthen the
        // chain.
        for (const char* folder : {"a", "b", "c"})
            platform::DeleteFile(files.dir() + "/" + folder + "/logo_param.xml");
        for (const auto& [folder, next] : row.params)
            files.Write(folder + "/logo_param.xml",
                        "<root><params" + (next.empty() ? std::string() : " additional_folder=\"" + next + "\"") +
                            "/></root>");
        fw::LogoFader fader(sys(), "a");
        EXPECT_EQ(fader.screen().logo_count(), row.logos);
        // A fader just built has shown nothing yet, even when its chain ended at a missing folder.
        EXPECT_FALSE(fader.is_finished());
    }
}

// Archive names are matched without regard to case, so the check for a folder seen before must do
// the same. Otherwise "pa" and "PA/" would count as two folders and their logo would come twice.
TEST_F(MainMenuFixture, InTheArchivesAFolderNamedInOtherLettersIsTheSameFolder)
{
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> params;
        std::size_t logos;
    } rows[] = {
        {"itself in capitals", {{"pa", "PA/"}}, 1},
        {"two folders naming each other in other letters", {{"pa", "Pb"}, {"pb", "pA"}}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Kivo::PakWriter writer;
        // Both folders go into the archive in every row, so in the first one the count of 1 also
        // shows that pb is not picked up unasked.
        for (const char* folder : {"pa", "pb"})
            writer.Add(std::string(folder) + "/logo.png", Kivo::testing::ResourceFiles::PngBytes(2, 2, [](int, int) {
                           return 0xFF336699u;
                       }));
        for (const auto& [folder, next] : row.params)
            writer.Add(folder + "/logo_param.xml", "<root><params additional_folder=\"" + next + "\"/></root>");
        const std::string pak = files.Path("logos.pak");
        ASSERT_TRUE(platform_test::WriteFileBytes(pak, writer.Build()));
        // Made anew for each row and declared before the fader, so it outlives the fader that
        // reads through it.
        Kivo::PakInterface paks;
        ASSERT_TRUE(paks.LoadPakFile(pak));
        // The fader is not handed an archive, so the shared interface has to be this one or its
        // folders would not be looked up here.
        ASSERT_EQ(fw::shared_pak_interface(), &paks);
        fw::LogoFader fader(sys(), "pa");
        EXPECT_EQ(fader.screen().logo_count(), row.logos);
    }
}

} // namespace
