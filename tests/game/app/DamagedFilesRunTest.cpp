// The whole game started over damaged files, as a player meets them: content
// archives that cannot be read, a saved game that cannot be read, and a
// damaged list of players with a damaged record of who played last.

#include "RunGameHarness.h"

#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/logic/UserManager.h"
#include "game/menu/ProfilesScreen.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "platform/files/FileFaults.h"

#include <gtest/gtest.h>

using namespace run_game_test;

namespace {

struct DamagedFiles : RunGameHarness {
    void SetUp() override
    {
        RunGameHarness::SetUp();
        install_game();
    }

    static void write_bytes(const fs::path& file, const std::string& bytes)
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // The main menu's Continue as the next start shows it, before any game.
    struct MenuSeen {
        bool built = false;
        bool continue_offered = false;
        std::u16string user;
        // The rows of the profiles screen, when it opened instead.
        std::vector<std::u16string> profiles;
    };
    static MenuSeen menu_of(const vl::GameRunView& view)
    {
        MenuSeen seen;
        vl::MainMenuScreen* menu = view.menu;
        if (menu == nullptr || !menu->menu_built())
            return seen;
        seen.built = true;
        seen.continue_offered = menu->offers_continue();
        if (menu->profiles())
            seen.profiles = menu->profiles()->list().names();
        if (vl::GameSession* session = session_of(view))
            if (session->user())
                seen.user = session->user()->name();
        return seen;
    }

    // A first start into the town and its close, played by the first test
    // that asks and copied for the next ones.
    RunResult first_start()
    {
        return kept_start("first start", [this] { return run(RunSettings{}); });
    }

    // A start that closes the window as soon as the main menu is built.
    RunResult run_to_menu(MenuSeen& seen_menu)
    {
        RunSettings settings;
        settings.close_after_town_frames = 0;
        settings.hook = [&](const vl::GameRunView& view, const FrameView&) {
            if (seen_menu.built)
                return;
            seen_menu = menu_of(view);
            if (seen_menu.built)
                platform::headless::InjectClose();
        };
        return run(settings);
    }
};

} // namespace

TEST_F(DamagedFiles, AContentArchiveThatCannotBeReadEndsTheStartWithOneMessage)
{
    const fs::path data = install / "packages" / "data.pak";
    const std::string whole = read_text(data);
    std::string flipped = whole;
    for (std::size_t i = 12; i <= 24; ++i)
        flipped[i] = static_cast<char>(flipped[i] ^ 0xFF);
    struct Case {
        const char* name;
        std::optional<std::string> bytes; // none: the archive is missing
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", std::string()},
        {"cut", whole.substr(0, whole.size() / 2)},
        {"garbage", std::string(4096, 'x')},
        {"a damaged entry name", flipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes)
            write_bytes(data, *c.bytes);
        else
            fs::remove(data);
        RunSettings settings;
        settings.frame_limit = 20;
        const RunResult run = this->run(settings);
        EXPECT_NE(run.status, 0);
        EXPECT_FALSE(run.any(&FrameView::menu_built));
        EXPECT_FALSE(run.any(&FrameView::game_shown));
        EXPECT_EQ(run.message_boxes.size(), 1u) << "the player is told once";
        EXPECT_TRUE(find_files(user_home, "game.sav").empty());
    }
}

TEST_F(DamagedFiles, ContinueOnASaveThatCannotBeReadTellsThePlayerInABoxKeepsTheFileAndANewGameStarts)
{
    const RunResult first = first_start();
    ASSERT_EQ(first.status, 0);
    ASSERT_TRUE(fs::is_regular_file(first.saved.game));
    const std::string damaged = "vanto::io::Stream" + std::string(40, '\x7f');
    write_bytes(first.saved.game, damaged);

    RunSettings settings;
    settings.close_after_town_frames = 2;
    bool continued = false;
    bool offered_before = false;
    bool offered_after = true;
    bool box_shown = false;
    bool kept_under_box = false;
    bool ok_pressed = false;
    settings.hook = [&](const vl::GameRunView& view, const FrameView&) {
        const MenuSeen menu = menu_of(view);
        if (!menu.built || game_of(view) != nullptr)
            return;
        if (!continued) {
            continued = true;
            offered_before = menu.continue_offered;
            view.menu->continue_game();
            return;
        }
        const auto& box = view.menu->load_failure_box();
        if (box != nullptr && !ok_pressed) {
            box_shown = true;
            kept_under_box = read_text(first.saved.game) == damaged;
            offered_after = menu.continue_offered;
            ok_pressed = true;
            box->on_button("ok");
        }
    };
    const RunResult next = run(settings);
    EXPECT_EQ(next.status, 0);
    EXPECT_TRUE(offered_before);
    ASSERT_TRUE(box_shown) << "the player was not told";
    EXPECT_TRUE(kept_under_box) << "the unreadable save went while the box was up";
    EXPECT_TRUE(next.message_boxes.empty()) << "told in the menu's own box, not the system's";
    EXPECT_FALSE(offered_after) << "Continue is offered for a save that cannot be read";
    EXPECT_TRUE(next.any(&FrameView::running)) << "the new game did not reach the town";
    // The damaged save stayed until the new game was saved over it.
    EXPECT_NE(read_text(next.saved.game), damaged);
    EXPECT_TRUE(fs::is_regular_file(next.saved.game));
}

TEST_F(DamagedFiles, ADamagedPlayerListAndRecordOfTheLastPlayerStillFindTheProfileAndItsSave)
{
    const RunResult first = first_start();
    ASSERT_EQ(first.status, 0);
    ASSERT_TRUE(fs::is_regular_file(first.saved.game));
    const fs::path profiles = fs::path(first.saved.game).parent_path().parent_path();
    write_bytes(profiles / "user_names.dat", "");
    write_bytes(profiles / "last_logged_user.dat", "vanto::io::Stream?");
    const std::string save = read_text(first.saved.game);

    MenuSeen seen_menu;
    const RunResult next = run_to_menu(seen_menu);
    EXPECT_EQ(next.status, 0);
    ASSERT_TRUE(seen_menu.built);
    // Without a record of who played last the player chooses.
    EXPECT_EQ(seen_menu.user, u"");
    EXPECT_EQ(seen_menu.profiles, std::vector<std::u16string>{u"User_0"});
    EXPECT_TRUE(next.message_boxes.empty()) << "every profile could be read";
    EXPECT_EQ(read_text(first.saved.game), save) << "the save is kept for the profile";
    EXPECT_TRUE(fs::is_regular_file(profiles / "user_names.dat.damaged"));
    vanto::quobel_game::logic::UserManager users(profiles.string());
    EXPECT_EQ(users.names().size(), 1u);
}

TEST_F(DamagedFiles, PipesWhereTheProfileAndTheSaveGoNeitherHoldTheStartNorAreOfferedAsASave)
{
    const RunResult first = first_start();
    ASSERT_EQ(first.status, 0);
    const fs::path user_folder = fs::path(first.saved.game).parent_path();
    for (const char* name : {"user.dat", "game.sav", "last_game_info.sav"}) {
        fs::remove(user_folder / name);
        ASSERT_TRUE(platform::MakeNamedPipe((user_folder / name).string()));
    }

    MenuSeen seen_menu;
    const RunResult next = run_to_menu(seen_menu);
    EXPECT_EQ(next.status, 0);
    ASSERT_TRUE(seen_menu.built);
    // The profile whose files cannot be read is kept and listed for a new game.
    EXPECT_EQ(seen_menu.user, u"");
    EXPECT_EQ(seen_menu.profiles, std::vector<std::u16string>{u"User_0"});
    EXPECT_FALSE(seen_menu.continue_offered);
    EXPECT_TRUE(fs::is_fifo(user_folder / "game.sav")) << "the save's place is left as it was";
}
