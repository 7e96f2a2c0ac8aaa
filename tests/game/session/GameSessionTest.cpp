// The session's save and load requests, saves asked for inside a handler,
// and what the player is told when a save fails.

#include "SessionTestSupport.h"

#include "game/base/GameEvents.h"
#include "game/session/GameSession.h"
#include "game_framework/logic/User.h"
#include "platform/ScratchFolder.h"
#include "platform/files/FileFaults.h"
#include "platform/headless/HeadlessControl.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace session_test;
using namespace vanto::quobel_game::vor_lane;

namespace {

// Each test starts with a game attached to a session and its scene current, saves real files into
// the user's folder and reads the message boxes from the headless platform's records.
class SessionSaves : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A position of 0 means the path starts with the data folder. The check comes before the
        // delete below: if it fails, SetUp returns and no folder outside the test's own is removed
        // here.
        ASSERT_EQ(files.game.rfind(data_folder, 0), 0u) << files.game;
        // Another test of this program may have saved for the same player.
        platform::DeleteTree(files.game.substr(0, files.game.rfind('/')));
        session.set_user(user);
        // The scene is set before the game is attached, and the zero step makes it current, so no
        // test has to wait for the switch.
        game->pending_scene = furnished_scene("main");
        session.attach_game(game, false);
        session.update(0.0f);
        // Clears what the setup itself recorded, so that the tests count only their own message
        // boxes.
        platform::headless::ResetRecords();
    }
    void TearDown() override
    {
        // The faults belong to the whole program and not to this fixture, so one left set would
        // break the saves of the next test. They go first, so the session ends without them.
        platform::ClearFileFaults();
        session.detach_game();
        session.set_user(nullptr);
        platform::DeleteTree(files.game.substr(0, files.game.rfind('/')));
    }

    // Members are set up in the order they are declared, so this has to stay above the paths made
    // by the members below.
    const std::string& data_folder = user_data_folder(); // before any path is made
    platform_test::ScratchFolder scratch;
    // Needs the scratch folder above it, which therefore also outlives the session.
    GameSession session{scratch.path()};
    std::shared_ptr<logic::User> user = std::make_shared<logic::User>(u"Ann", "21");
    std::shared_ptr<Game> game = std::make_shared<Game>();
    // Made from the user, so it has to stay below that member.
    SavedGameFiles files = saved_game_files(*user);
};

} // namespace

TEST_F(SessionSaves, SaveRequestsAreCarriedOutOnceAtTheNextUpdate)
{
    // A request only sets a mark in the session; no file appears until the update.
    session.dispatcher().dispatch(logic::BaseAction(save_game_id));
    session.dispatcher().dispatch(logic::BaseAction(save_game_id));
    EXPECT_TRUE(session.save_requested());
    EXPECT_FALSE(platform::FileExists(files.game));

    session.update(0.1f);
    EXPECT_FALSE(session.save_requested());
    EXPECT_TRUE(platform::FileExists(files.game));
    EXPECT_TRUE(platform::FileExists(files.info));

    // Both requests were one: the next update writes nothing.
    platform::DeleteFile(files.game);
    // The file was deleted just before, so a second save would show as the file coming back.
    session.update(0.1f);
    EXPECT_FALSE(platform::FileExists(files.game));
}

TEST_F(SessionSaves, ASaveAskedForInsideAHandlerWaitsForTheNextUpdate)
{
    // The handler below writes to this local, so its action may be dispatched only while the test
    // body runs.
    SaveResult inside;
    const vanto::NameId task_set_done{"test_task_set_done"};
    session.dispatcher().add_handler(task_set_done, [&](const logic::BaseAction&) {
        // The score is 50 when the save is asked for and 60 when the handler is done. Finding 60
        // in the file proves that the save waited for the whole dispatch.
        game->score = 50; // half of what the handlers change
        inside = session.save_game(game, *user);
        game->score = 60;
    });
    session.dispatcher().dispatch(logic::BaseAction(task_set_done));
    EXPECT_EQ(inside.step, SaveStep::deferred);
    EXPECT_FALSE(platform::FileExists(files.game));

    session.update(0.1f);
    // Reads straight from the files and leaves the session's own game alone.
    auto saved = std::dynamic_pointer_cast<Game>(load_game(files));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->score, 60);

    // Outside any dispatch the save is made at once, also after a handler
    // left its dispatch by throwing.
    const vanto::NameId failing{"test_failing_handler"};
    // The exception passes through dispatch to the caller. If the session then still took itself
    // to be inside a handler, the save below would be deferred and not made at once.
    session.dispatcher().add_handler(failing, [](const logic::BaseAction&) { throw std::runtime_error("no"); });
    EXPECT_THROW(session.dispatcher().dispatch(logic::BaseAction(failing)), std::runtime_error);
    game->score = 70;
    EXPECT_TRUE(session.save_game(game, *user).saved());
    EXPECT_EQ(std::dynamic_pointer_cast<Game>(load_game(files))->score, 70);
}

TEST_F(SessionSaves, ALoadRequestAttachesTheSavedGameAtTheNextUpdate)
{
    game->score = 33;
    ASSERT_TRUE(session.save_game(game, *user).saved());
    bool pushed_now = false;
    // Added after SetUp attached its game, so it hears only the attachment made by the load. That
    // one asks to be pushed at once, unlike the fixture's own.
    session.dispatcher().add_handler(vanto::quobel_game::attach_game_id, [&](const logic::BaseAction& action) {
        pushed_now = static_cast<const logic::AttachGameAction&>(action).push_now;
    });

    session.dispatcher().dispatch(logic::BaseAction(load_game_id));
    // The request leaves the running game in place until the update.
    EXPECT_EQ(session.game(), game);
    session.update(0.1f);
    auto loaded = std::dynamic_pointer_cast<Game>(session.game());
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, game);
    EXPECT_EQ(loaded->score, 33);
    EXPECT_TRUE(pushed_now);
    // The replaced game no longer knows the session; the fixture's pointer alone keeps it here to
    // be asked.
    EXPECT_EQ(game->session(), nullptr);

    // Without a save the request does nothing.
    delete_saved_game(*user);
    session.dispatcher().dispatch(logic::BaseAction(load_game_id));
    session.update(0.1f);
    EXPECT_EQ(session.game(), loaded);
}

TEST_F(SessionSaves, AFailedSaveIsReportedAndThePlayerToldThePreviousSaveIsKept)
{
    // A good save has to exist first, so that there is a previous one to keep.
    ASSERT_TRUE(session.save_game(game, *user).saved());
    EXPECT_TRUE(platform::headless::ShownMessageBoxes().empty());
    // The fault hits the temporary file, so the write fails before the real save is touched.
    platform::SetFileFault(platform::FileFaultStep::Write, "game.sav.tmp");

    const SaveResult result = session.save_game(game, *user);
    EXPECT_EQ(result.step, SaveStep::write);
    const auto boxes = platform::headless::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"previous save is kept"), std::u16string::npos);
    EXPECT_NE(session.game(), nullptr); // the caller decides what happens to the game
    // The earlier save can still be read, which is what the message promised.
    EXPECT_NE(load_game(files), nullptr);
}

TEST_F(SessionSaves, ALoadOfASaveThatCannotBeReadTellsThePlayerWhyAndKeepsTheFile)
{
    // With no game attached, a null game at the end shows that the failed load attached nothing.
    session.detach_game();
    for (const bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "a game that has already ended" : "a save of another program");
        platform::headless::ResetRecords();
        if (ended) {
            // The mark is set only for as long as the save is written. The free save_game is
            // called with the files, past the session, to put an ended game on disk.
            game->finished = true;
            ASSERT_TRUE(vanto::quobel_game::vor_lane::save_game(game, files).saved());
            game->finished = false;
        } else {
            ASSERT_TRUE(platform_test::WriteFileBytes(files.game, "a save of another program"));
        }
        const std::string before = platform_test::ReadFileBytes(files.game);
        // In the second pass this has to be true again, although the first pass ended with false:
        // a new save lifts the verdict on the old one.
        ASSERT_TRUE(has_saved_game(*user));
        session.dispatcher().dispatch(logic::BaseAction(load_game_id));
        session.update(0.1f);
        // The second update would show a request carried out twice as a second message box.
        session.update(0.1f);
        EXPECT_EQ(session.game(), nullptr);
        const auto boxes = platform::headless::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(u"could not be read"), std::u16string::npos);
        if (ended) {
            EXPECT_NE(boxes[0].text.find(u"already ended"), std::u16string::npos);
        }
        // The failed load must leave the player's file as it was, byte for byte.
        EXPECT_EQ(platform_test::ReadFileBytes(files.game), before);
        EXPECT_FALSE(has_saved_game(*user)) << "Continue is no longer offered";
    }
}

TEST_F(SessionSaves, ASaveTheDiskDidNotConfirmIsNotReportedDone)
{
    ASSERT_TRUE(session.save_game(game, *user).saved());
    platform::SetFileFault(platform::FileFaultStep::FolderSync, "/game.sav");
    const SaveResult result = session.save_game(game, *user);
    EXPECT_EQ(result.step, SaveStep::sync);
    const auto boxes = platform::headless::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"did not confirm"), std::u16string::npos);
    // By this step the new file may already stand in the place of the old one, so the message must
    // not promise that the old one is still there.
    EXPECT_EQ(boxes[0].text.find(u"previous save is kept"), std::u16string::npos);
}

// Nothing saves the user by hand: the flag is set, the session ends with the inner block, and a
// second session on the same folder has to find it.
TEST(SessionLife, TheSessionSavesItsUserWhenItEnds)
{
    platform_test::ScratchFolder profiles;
    {
        GameSession session(profiles.path());
        auto user = session.user_manager().create_user(u"Bo");
        ASSERT_NE(user, nullptr);
        user->set_flag("tutorial_seen");
        session.set_user(user);
    }
    GameSession again(profiles.path());
    auto user = again.user_manager().load_user(u"Bo");
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(user->has_flag("tutorial_seen"));
}
