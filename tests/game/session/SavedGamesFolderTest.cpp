// A save whose user folder cannot be made: the failure names the folder step
// and nothing is written anywhere.

#include "SessionTestSupport.h"

#include "game/session/SavedGames.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

using namespace session_test;
using namespace vanto::quobel_game::vor_lane;
using platform_test::ReadFileBytes;

TEST(SavedGamesFolder, AFileStandingWhereTheUserFolderGoesFailsTheFolderStep)
{
    platform_test::ScratchFolder scratch;
    // A plain file takes the name 7, so the folder that both paths below need cannot be made.
    ASSERT_TRUE(platform_test::WriteFileBytes(scratch / "7", "not a folder"));
    const SavedGameFiles files{scratch / "7/game.sav", scratch / "7/last_game_info.sav"};

    auto game = std::make_shared<Game>();
    game->pending_scene = furnished_scene("main");
    // The update makes the pending scene the current one, so the save has a whole game to write
    // and only the folder stands in its way.
    game->update(1.0f);
    const SaveResult result = save_game(game, files);
    EXPECT_EQ(result.step, SaveStep::folder);
    EXPECT_FALSE(result.saved());
    // The failure names the game's own file, although the step that failed is the folder's.
    EXPECT_EQ(result.file, files.game);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_STREQ(save_step_name(result.step), "folder");

    EXPECT_EQ(ReadFileBytes(scratch / "7"), "not a folder");
    EXPECT_FALSE(platform::FileExists(files.game + ".tmp"));
    EXPECT_EQ(load_game(files), nullptr);
    EXPECT_EQ(load_last_game_info(nullptr, files.info), nullptr);
}
