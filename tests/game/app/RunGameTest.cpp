// The whole game started and ended by run_game, as a player installs and
// starts it: the logos and the main menu, the first start into the town, the
// window's close that saves it, the next start that continues it, the user's
// configuration, an install folder left untouched, a start without worker
// threads and a start without any data.

#include "RunGameHarness.h"

#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "platform/files/FileFaults.h"
#include "platform/system/SingleInstance.h"
#include "platform/window/VirtualKeys.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace run_game_test;

namespace {

struct RunGame : RunGameHarness {
    void SetUp() override
    {
        RunGameHarness::SetUp();
        install_game();
    }

    // A first start into the town that leaves the town changed in what a
    // save keeps (the day, a script mark, the score) before the close.
    RunResult first_start_with_a_changed_town(const std::function<void(const vl::GameRunView&)>& also = {})
    {
        RunSettings settings;
        bool changed = false;
        settings.hook = [&](const vl::GameRunView& view, const FrameView& seen) {
            if (!seen.running || changed)
                return;
            changed = true;
            vl::Game* game = game_of(view);
            game->current_scene->set_day(game->current_scene->day_number() + 4);
            game->current_scene->set_mark("harness_visited");
            game->score = 4321;
            if (also)
                also(view);
        };
        RunResult result = run(settings);
        EXPECT_TRUE(changed) << "the town never ran";
        return result;
    }

    // The next start: Continue is offered and chosen once the menu is
    // built; the town as it is on the first frame it runs.
    struct NextStart {
        RunResult result;
        bool continue_offered = false;
        bool offered_before_any_game = false;
        std::optional<TownState> continued;
    };
    NextStart next_start_with_continue()
    {
        NextStart next;
        RunSettings settings;
        bool chosen = false;
        settings.hook = [&](const vl::GameRunView& view, const FrameView& seen) {
            vl::MainMenuScreen* menu = view.menu;
            if (!chosen && menu != nullptr && menu->menu_built() && game_of(view) == nullptr) {
                next.offered_before_any_game = true;
                next.continue_offered = menu->offers_continue();
                chosen = true;
                menu->continue_game();
            }
            if (seen.running && !next.continued)
                next.continued = town_state(view);
        };
        next.result = run(settings);
        return next;
    }
};

// The channels of the logo cards in the order they were seen, each once.
std::vector<int> logo_sequence(const RunResult& run)
{
    std::vector<int> seen;
    for (const FrameView& frame : run.frames)
        if (frame.logo && frame.logo_plate >= 0 && (seen.empty() || seen.back() != frame.logo_plate))
            seen.push_back(frame.logo_plate);
    return seen;
}

} // namespace

TEST_F(RunGame, TheThreeLogosPlayInOrderWithoutPollingTheLoadThenTheMenuIsRevealed)
{
    RunSettings settings;
    settings.logos = true;
    settings.close_after_town_frames = 1;
    settings.hook = [](const vl::GameRunView& view, const FrameView& seen) {
        // The cards move on eight times faster than a player sees them.
        if (seen.frame == 1 && view.menu != nullptr && view.menu->logo() != nullptr)
            view.menu->logo()->screen().set_step(0.25f);
    };
    const RunResult run = this->run(settings);
    EXPECT_EQ(run.status, 0);

    // The two cards of data_logo/logo, then the one of the folder that its
    // logo_param.xml names: red, green, blue plates.
    EXPECT_EQ(logo_sequence(run), (std::vector<int>{0, 1, 2}));

    const auto last_logo = std::find_if(run.frames.rbegin(), run.frames.rend(),
                                        [](const FrameView& frame) { return frame.logo; });
    ASSERT_NE(last_logo, run.frames.rend());
    ASSERT_TRUE(run.frames.front().logo) << "the logos come first";
    // The worker loads under the logos, past where the bar started, while
    // the bar keeps that start.
    const float first_progress = run.frames.front().menu_progress;
    EXPECT_GE(first_progress, 0.0f) << "no load under the logos";
    ASSERT_GT(last_logo->resources_total, 0u);
    EXPECT_GT(static_cast<float>(last_logo->resources_loaded) / static_cast<float>(last_logo->resources_total),
              first_progress);
    for (const FrameView& frame : run.frames) {
        if (!frame.logo)
            break;
        EXPECT_EQ(frame.menu_progress, first_progress) << "the load's progress moved under a logo, frame "
                                                       << frame.frame;
        EXPECT_FALSE(frame.menu_revealed) << "the menu showed under a logo, frame " << frame.frame;
        EXPECT_FALSE(frame.game_shown) << frame.frame;
    }

    // The menu is revealed after the logos and stays so; the first start
    // goes on into the town.
    const long revealed = run.first(&FrameView::menu_revealed);
    EXPECT_GT(revealed, last_logo->frame);
    for (const FrameView& frame : run.frames) {
        if (frame.frame >= revealed && frame.menu) {
            EXPECT_TRUE(frame.menu_revealed) << frame.frame;
        }
    }
    EXPECT_TRUE(run.any(&FrameView::running));
}

// A first start makes User_0, loads the town on the worker and saves it at
// the close; the next start offers Continue, which brings back the saved
// town. Everything both starts write goes to the user's folder: nothing is
// written under the install folder.
TEST_F(RunGame, TheFirstStartSavesTheTownTheNextContinuesItAndNothingIsWrittenUnderTheInstallFolder)
{
    const auto shipped = folder_snapshot(install);
    const RunResult run = first_start_with_a_changed_town();
    ASSERT_EQ(run.status, 0);
    ASSERT_FALSE(run.frames.empty());

    // Without logos the menu's load shows from the first frame, and the
    // menu is revealed before any game screen.
    EXPECT_FALSE(run.any(&FrameView::logo));
    EXPECT_GE(run.frames.front().menu_progress, 0.0f) << "no loading bar on the first frame";
    EXPECT_FALSE(run.any(&FrameView::menu_main_thread_load));
    const long revealed = run.first(&FrameView::menu_revealed);
    ASSERT_GT(revealed, 0);
    EXPECT_LE(revealed, run.first(&FrameView::game_shown));

    // No profile: User_0 is made and plays at once.
    EXPECT_EQ(run.user, u"User_0");

    // The town's group loads on the worker under the progress renderable,
    // then the fade, then the game runs.
    const long loading = run.first(&FrameView::scene_loading);
    ASSERT_GT(loading, 0) << "the town loaded nothing";
    for (const FrameView& frame : run.frames) {
        if (frame.scene_loading) {
            EXPECT_FALSE(frame.scene_loading_on_main_thread) << frame.frame;
            EXPECT_TRUE(frame.scene_progress) << frame.frame;
            EXPECT_FALSE(frame.running) << frame.frame;
        }
    }
    const long fade = run.first(&FrameView::fade);
    const long running = run.first(&FrameView::running);
    EXPECT_GT(fade, loading);
    EXPECT_GT(running, fade);

    // The close saved the running game in the user's folder.
    ASSERT_TRUE(run.close_asked);
    ASSERT_TRUE(run.town_at_close);
    EXPECT_FALSE(run.town_at_close->scene.empty());
    const fs::path user_folder = run.user_folder;
    EXPECT_EQ(user_folder.string().rfind(user_home.string(), 0), 0u) << user_folder;
    for (const std::string& file : {run.saved.game, run.saved.info}) {
        EXPECT_EQ(file.rfind(user_folder.string(), 0), 0u) << file;
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_GT(fs::file_size(file), 0u) << file;
    }
    EXPECT_EQ(fs::path(run.saved.game).filename(), "game.sav");
    EXPECT_EQ(fs::path(run.saved.info).filename(), "last_game_info.sav");

    const auto after_first = folder_snapshot(install);
    for (const auto& [name, file] : after_first) {
        ASSERT_TRUE(shipped.count(name)) << "made under the install folder: " << name;
        EXPECT_EQ(shipped.at(name), file) << "changed under the install folder: " << name;
    }
    EXPECT_EQ(after_first.size(), shipped.size());

    EXPECT_TRUE(run.town_at_close->marks.count("harness_visited"));
    // Placed where the level's layout puts them, not all at the corner.
    const std::vector<std::string>& placed = run.town_at_close->placements;
    for (const char* expected : {"taverna@480,142/300", "dom@180,480/610", "fountain@460,400/500", "tree@800,440/568"})
        EXPECT_NE(std::find(placed.begin(), placed.end(), expected), placed.end()) << expected;

    const NextStart next = next_start_with_continue();
    EXPECT_EQ(next.result.status, 0);
    EXPECT_TRUE(next.offered_before_any_game) << "the next start went past the menu";
    EXPECT_TRUE(next.continue_offered);
    EXPECT_EQ(next.result.user, u"User_0");
    EXPECT_TRUE(next.result.any(&FrameView::scene_loading)) << "the continued town loaded nothing";
    ASSERT_TRUE(next.continued) << "the continued town never ran";
    EXPECT_EQ(*next.continued, *run.town_at_close);
    EXPECT_EQ(folder_snapshot(install), shipped) << "the next start wrote under the install folder";
    EXPECT_FALSE(find_files(user_home, "game.sav").empty());
    EXPECT_FALSE(find_files(user_home, "config_user.cfg.xml").empty());
}

TEST_F(RunGame, TheUserConfigurationKeepsAFullScreenToggleForTheNextStart)
{
    const RunResult first = first_start_with_a_changed_town([](const vl::GameRunView&) {
        // Alt+Enter, the player's toggle.
        namespace hl = platform::headless;
        hl::InjectKey(platform::vk::Menu, true);
        hl::InjectKey(platform::vk::Return, true);
        hl::InjectKey(platform::vk::Return, false);
        hl::InjectKey(platform::vk::Menu, false);
    });
    ASSERT_EQ(first.status, 0);
    ASSERT_TRUE(first.frames.front().windowed) << "the first start is not windowed";
    EXPECT_FALSE(first.frames.back().windowed) << "the toggle did not reach full screen";

    const std::vector<fs::path> configs = find_files(user_home, "config_user.cfg.xml");
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs.front().parent_path(), first.user_folder / "config");
    const std::string text = read_text(configs.front());
    // The toggle rewrote the entry that was there.
    EXPECT_NE(text.find("full_screen=\"1\""), std::string::npos) << text;
    EXPECT_EQ(read_text(install / "config" / "config_user.cfg.xml").find("full_screen=\"true\""), std::string::npos)
        << "the install's template was changed";

    RunSettings settings;
    settings.close_after_town_frames = 0;
    settings.frame_limit = 2;
    const RunResult next = run(settings);
    EXPECT_EQ(next.status, 0);
    ASSERT_FALSE(next.frames.empty());
    EXPECT_FALSE(next.frames.front().windowed) << "the next start forgot the full screen";
}

// A click on the fountain brings up its dialog: the dark band and the text
// fade in over the town, and the script marks the fountain as seen. A
// second click turns to the second page, whose text comes up as bright as
// the first over the band that stays.
TEST_F(RunGame, AClickOnTheFountainShowsItsDialogOverTheTown)
{
    namespace hl = platform::headless;
    const auto band_pixel = [] {
        const hl::Frame frame = hl::LastFrame();
        // The band's left margin, beside its text, on the lower road.
        return frame.pixels.at(static_cast<std::size_t>(724) * frame.width + 164);
    };
    // The brightest pixel of the text's area, as red, green, blue.
    const auto brightest_text = [] {
        const hl::Frame frame = hl::LastFrame();
        std::uint32_t best = 0;
        int best_sum = -1;
        for (int y = 661; y < 727; ++y)
            for (int x = 170; x < 490; ++x) {
                const std::uint32_t p = frame.pixels.at(static_cast<std::size_t>(y) * frame.width + x);
                const int sum = static_cast<int>((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF));
                if (sum > best_sum) {
                    best_sum = sum;
                    best = p;
                }
            }
        return best;
    };
    // The fountain's own dialog: no tutorial dialog before it.
    struct TutorialOff {
        bool before = vl::tutorial_in_new_games_on();
        TutorialOff() { vl::set_tutorial_in_new_games(false); }
        ~TutorialOff() { vl::set_tutorial_in_new_games(before); }
    } tutorial_off;
    RunSettings settings;
    settings.close_after_town_frames = 0;
    int clicked_at = -1;
    std::uint32_t before = 0;
    std::uint32_t after = 0;
    std::uint32_t first_text = 0;
    std::uint32_t second_text = 0;
    bool shown = false;
    bool marked = false;
    settings.hook = [&](const vl::GameRunView& view, const FrameView& seen) {
        if (!seen.running)
            return;
        const int frame = hl::FramesPresented();
        if (clicked_at < 0) {
            before = band_pixel();
            hl::InjectMouseMove({518, 465});
            hl::InjectClick(platform::MouseButton::Left, {518, 465});
            clicked_at = frame;
        } else if (frame == clicked_at + 800 / settings.frame_ms) {
            after = band_pixel();
            first_text = brightest_text();
            vl::Game* game = game_of(view);
            shown = game->current_scene->dialog_manager().control() != nullptr;
            marked = game->current_scene->marks().count("fountain_seen") > 0;
            hl::InjectClick(platform::MouseButton::Left, {518, 465});
        } else if (frame == clicked_at + 1600 / settings.frame_ms) {
            second_text = brightest_text();
            hl::InjectClose();
        }
    };
    const RunResult run = this->run(settings);
    ASSERT_EQ(run.status, 0);
    ASSERT_GE(clicked_at, 0) << "the town never ran";
    EXPECT_TRUE(shown) << "no dialog after the click";
    EXPECT_TRUE(marked);
    // Grass before; the dark blue band after.
    const auto channel = [](std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); };
    EXPECT_GT(channel(before, 8), channel(before, 0)) << std::hex << before;
    EXPECT_LT(channel(after, 8), 80) << std::hex << after;
    EXPECT_GE(channel(after, 0), channel(after, 16)) << std::hex << after;
    // The texts' cream (255, 240, 200), not the band's blue over them.
    for (const std::uint32_t text : {first_text, second_text}) {
        EXPECT_GT(channel(text, 16), 200) << std::hex << text;
        EXPECT_GT(channel(text, 16), channel(text, 0)) << std::hex << text;
    }
}

// A start that finds the game already running tells that copy and ends;
// it never ran in any screen mode, so the player's full screen stays.
TEST_F(RunGame, AStartHandedToTheRunningCopySaysSoEndsNonZeroAndKeepsTheUsersSettings)
{
    RunSettings menu_only;
    menu_only.close_after_town_frames = 0;
    menu_only.frame_limit = 1;
    const RunResult first = run(menu_only);
    ASSERT_EQ(first.status, 0);
    const fs::path config = first.user_folder / "config" / "config_user.cfg.xml";
    std::string text = read_text(config);
    const std::size_t windowed = text.find("full_screen=\"false\"");
    ASSERT_NE(windowed, std::string::npos) << text;
    text.replace(windowed, 19, "full_screen=\"true\"");
    std::ofstream(config, std::ios::binary | std::ios::trunc) << text;

    platform::SingleInstance running;
    ASSERT_EQ(running.Acquire(u"Vorlane", runtime.string()), platform::SingleInstance::Result::First);
    testing::internal::CaptureStderr();
    const RunResult second = run({});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(said.find("The game is already running"), std::string::npos) << said;
    EXPECT_TRUE(second.frames.empty()) << "the second copy ran";
    EXPECT_NE(read_text(config).find("full_screen=\"true\""), std::string::npos) << read_text(config);
}

TEST_F(RunGame, WithoutWorkerThreadsTheLoadsStepOnTheMainThreadAndTheTownIsReached)
{
    platform::RefuseThreadStarts(true);
    const RunResult run = this->run({});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.any(&FrameView::menu_main_thread_load));
    EXPECT_TRUE(run.any(&FrameView::scene_loading_on_main_thread));
    EXPECT_TRUE(run.any(&FrameView::running)) << "the town was not reached";
    EXPECT_TRUE(run.close_asked);
    EXPECT_TRUE(fs::is_regular_file(run.saved.game));
}

using RunGameWithoutData = RunGameHarness;

TEST_F(RunGameWithoutData, AStartWithNothingInstalledFailsWithoutAFrame)
{
    RunSettings settings;
    settings.frame_limit = 5;
    const RunResult run = this->run(settings);
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.frames.empty());
    ASSERT_EQ(run.message_boxes.size(), 1u) << "the player was not told";
    EXPECT_NE(run.message_boxes.front().text.find(u"data is missing"), std::u16string::npos);
    EXPECT_TRUE(find_files(user_home, "game.sav").empty());
}

namespace run_game_test {

// The game installed with its xml archive unpacked beside the executable,
// so that the level can be damaged in place.
struct RunGameWithALooseLevel : RunGameHarness {
    void SetUp() override
    {
        RunGameHarness::SetUp();
        install_game();
        const fs::path staged = fs::path(test_paths::packages_dir).parent_path() / "data" / "stage" / "xml";
        ASSERT_TRUE(fs::is_regular_file(staged / "xml" / "levels" / "main.xml")) << staged;
        fs::remove(install / "packages" / "xml.pak");
        fs::copy(staged, install, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        level = install / "xml" / "levels" / "main.xml";
        whole = read_text(level);
    }
    fs::path level;
    std::string whole; // the level as the sample has it
};

TEST_F(RunGameWithALooseLevel, AHeroHeadFactorPastAnyPictureIsBoundedAndTheTownRuns)
{
    const std::string sample = "hero_head_k=\"0.5\"";
    ASSERT_NE(whole.find(sample), std::string::npos);
    // 1000 asked for a picture of 28 GB; 1e30 and the like go through the
    // same bound (see the content numbers' own test).
    for (const char* factor : {"1000"}) {
        SCOPED_TRACE(factor);
        std::string changed = whole;
        changed.replace(changed.find(sample), sample.size(), std::string("hero_head_k=\"") + factor + "\"");
        std::ofstream(level, std::ios::binary | std::ios::trunc) << changed;
        fs::remove_all(user_home);
        fs::create_directories(user_home);
        const RunResult run = this->run({});
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.any(&FrameView::running)) << "the town was not reached";
    }
}

TEST_F(RunGameWithALooseLevel, ALevelThatCannotBeReadEndsTheStartAndTellsThePlayerOnce)
{
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"missing", [&] { fs::remove(level); }},
        {"empty", [&] { std::ofstream(level, std::ios::trunc).flush(); }},
        {"cut in an element", [&] { std::ofstream(level, std::ios::trunc) << whole.substr(0, whole.size() / 2) << "<a b="; }},
        {"cut after a tag", [&] { std::ofstream(level, std::ios::trunc) << whole.substr(0, whole.find("<params")); }},
        {"not xml", [&] { std::ofstream(level, std::ios::trunc) << "\x89PNG\r\n\x1a\n not a level"; }},
        {"a pipe", [&] { fs::remove(level); ASSERT_TRUE(platform::MakeNamedPipe(level.string())); }},
        {"a folder", [&] { fs::remove(level); fs::create_directories(level / "inside"); }},
        {"a link to /dev/zero", [&] { fs::remove(level); fs::create_symlink("/dev/zero", level); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        RunSettings settings;
        settings.frame_limit = 5;
        const RunResult run = this->run(settings);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.frames.empty());
        ASSERT_EQ(run.message_boxes.size(), 1u) << "the player is told once";
        EXPECT_NE(run.message_boxes.front().text.find(u"xml/levels/main.xml"), std::u16string::npos);
        fs::remove_all(level);
        std::ofstream(level, std::ios::binary) << whole;
    }
}

} // namespace run_game_test
