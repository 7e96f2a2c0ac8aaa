// A user's saved game and its summary on disk: what a save writes and reads
// back, that a failure at any step keeps the previous files whole, and the
// files that are never taken for a save.

#include "SessionTestSupport.h"

#include "game/catalogues/Catalogues.h"
#include "game/session/SavedGames.h"
#include "platform/ScratchFolder.h"
#include "platform/files/FileFaults.h"
#include "platform/files/NoFollowFile.h"
#include "game_framework/logic/User.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <filesystem>

using namespace session_test;
using namespace vanto::quobel_game::vor_lane;
using platform::FileFaultStep;
using platform_test::ReadFileBytes;

namespace {

class SavedGames : public ::testing::Test {
protected:
    // Only the paths are set here. Folder 7 is not made, so a test's first save or write has to
    // bring it into being.
    void SetUp() override { files = {scratch / "7/game.sav", scratch / "7/last_game_info.sav"}; }
    // Faults outlive the call they were set for, and a failed ASSERT leaves a test before its own
    // clearing; without this the next test would inherit the fault.
    void TearDown() override { platform::ClearFileFaults(); }

    // A game in a scene "main" of day `day` whose hero is Ivo, a wizard of
    // the boy set.
    static std::shared_ptr<Game> game_on_day(std::uint32_t day)
    {
        auto game = std::make_shared<Game>();
        game->pending_scene = furnished_scene("main");
        // The update turns the pending scene into the current one; before it there is no current
        // scene for the lines below to work on.
        game->update(1.0f);
        game->current_scene->set_day(day);
        HeroSceneObject& hero = *game->current_scene->hero();
        hero.name = u"Ivo";
        hero.faculty = "wizard";
        hero.look_set = "boy_set";
        hero.image = std::make_shared<SubjectImage>();
        // The first value of the choice is the part's set: the 2 given here is what
        // get_part_set("head") returns from the summary read back.
        hero.image->choices()["head"] = PartChoice{2, {}};
        game->score = 95;
        game->difficulty = 1;
        return game;
    }

    bool tmp_left() const
    {
        return platform::FileExists(files.game + ".tmp") || platform::FileExists(files.info + ".tmp");
    }

    platform_test::ScratchFolder scratch;
    SavedGameFiles files;
};

} // namespace

TEST_F(SavedGames, ASavedGameAndItsSummaryReadBack)
{
    ASSERT_TRUE(save_game(game_on_day(4), files).saved());
    EXPECT_FALSE(tmp_left());

    auto loaded = std::dynamic_pointer_cast<Game>(load_game(files));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->session(), nullptr); // not attached yet
    ASSERT_NE(loaded->current_scene, nullptr);
    EXPECT_EQ(loaded->current_scene->day_number(), 4u);
    EXPECT_NE(loaded->current_scene->hero(), nullptr); // the hero's own fields are his to save
    EXPECT_EQ(loaded->score, 95);

    auto info = load_last_game_info(nullptr, files.info);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->hero_name, u"Ivo");
    EXPECT_EQ(info->faculty, "wizard");
    EXPECT_EQ(info->image_set, "boy_set");
    EXPECT_EQ(info->day, 4);
    EXPECT_EQ(info->score, 95);
    EXPECT_EQ(info->difficulty, 1);
    ASSERT_NE(info->hero_image, nullptr);
    // The 2 comes from the PartChoice that game_on_day put under "head", so the hero's look has
    // gone through the summary file too.
    EXPECT_EQ(info->hero_image->get_part_set("head"), 2);
    EXPECT_TRUE(info->opponents.empty());
}

TEST_F(SavedGames, TheScenesStateAndSharedObjectsComeBackFromTheFile)
{
    auto game = game_on_day(11);
    Scene& scene = *game->current_scene;
    // The furnished scene has a hero and a resources object but no jobs object, so this one fills
    // a further slot.
    scene.add_object(std::make_shared<JobsSceneObject>());
    scene.set_mark("met_mayor");
    // The game is not updated again before the save, so the delay is written as the full 1.5 and
    // has not begun to run down.
    scene.queue_delayed_action(vanto::quobel_game::NamedProperties("set_mark"), 1.5f);
    ASSERT_TRUE(save_game(game, files).saved());

    auto loaded = std::dynamic_pointer_cast<Game>(load_game(files));
    ASSERT_NE(loaded, nullptr);
    const Scene& back = *loaded->current_scene;
    EXPECT_EQ(back.day_number(), 11u);
    EXPECT_TRUE(back.has_mark("met_mayor"));
    ASSERT_EQ(back.delayed_actions().size(), 1u);
    EXPECT_EQ(back.delayed_actions().front().action.name(), "set_mark");
    EXPECT_FLOAT_EQ(back.delayed_actions().front().delay, 1.5f);
    // Each slot holds the scene's own object, not a copy read apart from it.
    ASSERT_NE(back.jobs(), nullptr);
    // Both slots must be known to be filled before the search, or a null slot could match a null
    // entry in the list and count as found.
    ASSERT_NE(back.hero(), nullptr);
    bool jobs_listed = false;
    bool hero_listed = false;
    for (std::size_t i = 0; i < back.object_count(); ++i) {
        jobs_listed = jobs_listed || back.object_at(i) == back.jobs();
        hero_listed = hero_listed || back.object_at(i) == back.hero();
    }
    EXPECT_TRUE(jobs_listed);
    EXPECT_TRUE(hero_listed);
}

TEST_F(SavedGames, AFailureAtAnyStepKeepsThePreviousFilesWholeAndReportsTheStep)
{
    // The previous save is of day 2 and the attempts below are of day 9, so the day read back
    // tells which of the two is on disk.
    ASSERT_TRUE(save_game(game_on_day(2), files).saved());
    const std::string old_game = ReadFileBytes(files.game);
    const std::string old_info = ReadFileBytes(files.info);

    // A fault is aimed at one file by the end of its path. The failure is expected under the
    // file's final name, not under the temporary one that the fault struck.
    struct Case {
        const char* name;
        FileFaultStep fault;
        const char* suffix;
        SaveStep step;
        const char* failed_file;
    };
    // A failed sync of the temporary file and a failed rename are both reported as the replace
    // step. The summary's rename is tried apart, further down, because by then the new game
    // already stands in place and has to be taken back.
    const Case cases[] = {
        {"open the game", FileFaultStep::Open, "game.sav.tmp", SaveStep::open, "game.sav"},
        {"write the game", FileFaultStep::Write, "game.sav.tmp", SaveStep::write, "game.sav"},
        {"close the game", FileFaultStep::Close, "game.sav.tmp", SaveStep::close, "game.sav"},
        {"sync the game", FileFaultStep::Sync, "game.sav.tmp", SaveStep::replace, "game.sav"},
        {"rename the game", FileFaultStep::Rename, "game.sav.tmp", SaveStep::replace, "game.sav"},
        {"open the summary", FileFaultStep::Open, "last_game_info.sav.tmp", SaveStep::open, "last_game_info.sav"},
        {"write the summary", FileFaultStep::Write, "last_game_info.sav.tmp", SaveStep::write, "last_game_info.sav"},
        {"close the summary", FileFaultStep::Close, "last_game_info.sav.tmp", SaveStep::close, "last_game_info.sav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SetFileFault(c.fault, c.suffix, ENOSPC);
        const SaveResult result = save_game(game_on_day(9), files);
        // A hit shows that the save did run into the planted fault, so the failure checked below
        // is that one and not some other.
        EXPECT_GE(platform::FileFaultHits(), 1);
        // The faults go before the files are read, so that the checks and the load below work on
        // an undisturbed disk.
        platform::ClearFileFaults();

        EXPECT_EQ(result.step, c.step);
        // The reported path is a full one; what follows its last slash is compared, so a path
        // ending in 7/game.sav gives game.sav.
        EXPECT_EQ(result.file.substr(result.file.rfind('/') + 1), c.failed_file);
        EXPECT_FALSE(result.reason.empty());
        EXPECT_EQ(ReadFileBytes(files.game), old_game);
        EXPECT_EQ(ReadFileBytes(files.info), old_info);
        EXPECT_FALSE(tmp_left());
        auto loaded = std::dynamic_pointer_cast<Game>(load_game(files));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->current_scene->day_number(), 2u);
    }

    // A summary that cannot take its place (a fault, or a folder standing
    // there) puts the old game back: the pair stays the previous one, as the
    // player is told.
    for (int folder = 0; folder < 2; ++folder) {
        SCOPED_TRACE(folder ? "a folder where the summary goes" : "the summary's rename fails");
        const std::string info_tmp = files.info + ".tmp";
        // A file cannot be renamed over a folder, so this round fails without a planted fault. It
        // has to be the second round, because it deletes the old summary that the first round
        // still compares.
        if (folder) {
            ASSERT_TRUE(platform::DeleteFile(files.info));
            ASSERT_TRUE(platform::MakeFolders(files.info + "/inside"));
        } else {
            platform::SetFileFault(FileFaultStep::Rename, "last_game_info.sav.tmp");
        }
        const SaveResult late = save_game(game_on_day(9), files);
        platform::ClearFileFaults();
        EXPECT_EQ(late.step, SaveStep::replace);
        // The new game was already in place when the summary failed, so this answer holds only if
        // the old game has been put back, which the byte comparison below confirms.
        EXPECT_EQ(late.left, SaveLeft::previous);
        EXPECT_EQ(late.file, files.info);
        EXPECT_EQ(ReadFileBytes(files.game), old_game);
        if (!folder) {
            EXPECT_EQ(ReadFileBytes(files.info), old_info);
        }
        EXPECT_FALSE(tmp_left());
        // The name with .old must be free again too, so that no second copy of a game stays beside
        // the real one.
        EXPECT_FALSE(platform::FileExists(files.game + ".old"));
    }
    // The last round left a folder with another inside it, so the whole tree has to go before the
    // summary's name is free.
    ASSERT_TRUE(platform::DeleteTree(files.info));

    // Without a previous game the new one goes again: nothing is left.
    ASSERT_TRUE(platform::DeleteFile(files.game));
    // With no earlier game to put back, returning to the previous state means deleting the new
    // one. The answer is still SaveLeft::previous, here standing for no files at all.
    platform::SetFileFault(FileFaultStep::Rename, "last_game_info.sav.tmp");
    EXPECT_EQ(save_game(game_on_day(9), files).left, SaveLeft::previous);
    platform::ClearFileFaults();
    EXPECT_FALSE(platform::FileExists(files.game));
    EXPECT_FALSE(platform::FileExists(files.info));
}

// The folder's sync comes after the replacing, so its failure cannot be treated like the earlier
// ones: the save is not reported as saved, yet both new files stand and load. A caller has to look
// at what was left, not only at saved().
TEST_F(SavedGames, AFolderThatDoesNotConfirmTheSaveIsReportedWithBothNewFilesInPlace)
{
    ASSERT_TRUE(save_game(game_on_day(2), files).saved());
    // The leading slash belongs to the target: the check below cuts the reported path from its
    // last slash on, slash included.
    for (const char* target : {"/game.sav", "/last_game_info.sav"}) {
        SCOPED_TRACE(target);
        platform::SetFileFault(FileFaultStep::FolderSync, target, EIO);
        const SaveResult result = save_game(game_on_day(6), files);
        platform::ClearFileFaults();
        EXPECT_FALSE(result.saved());
        EXPECT_EQ(result.step, SaveStep::sync);
        EXPECT_EQ(result.left, SaveLeft::new_files);
        EXPECT_EQ(result.file.substr(result.file.rfind('/')), target);
        EXPECT_FALSE(result.reason.empty());
        EXPECT_EQ(std::dynamic_pointer_cast<Game>(load_game(files))->current_scene->day_number(), 6u);
        EXPECT_EQ(load_last_game_info(nullptr, files.info)->day, 6);
        EXPECT_FALSE(tmp_left());
        // Going back to day 2 gives the second round a fresh start; otherwise a day 6 found there
        // could be the first round's.
        ASSERT_TRUE(save_game(game_on_day(2), files).saved());
    }
}

TEST_F(SavedGames, TemporaryFilesAreMadeNewAndNeverWriteThroughALink)
{
    ASSERT_TRUE(save_game(game_on_day(2), files).saved());
    const std::string outside = scratch / "outside.txt";
    ASSERT_TRUE(platform_test::WriteFileBytes(outside, "not a save"));
    namespace fs = std::filesystem;
    // Links wait under both temporary names. A save that opened them as they are would write its
    // bytes into outside.txt.
    for (const std::string* file : {&files.game, &files.info})
        fs::create_symlink(fs::path(outside), fs::path(*file + ".tmp"));
    // A leftover under the .old name must not stop the save, and must be gone when it is done.
    platform_test::WriteFileBytes(files.game + ".old", "stale");

    ASSERT_TRUE(save_game(game_on_day(8), files).saved());
    EXPECT_EQ(ReadFileBytes(outside), "not a save");
    // Had a link been kept and renamed into place, the entry here would be a link and not a file.
    EXPECT_EQ(platform::EntryKindOf(files.game), platform::EntryKind::file);
    EXPECT_EQ(platform::EntryKindOf(files.info), platform::EntryKind::file);
    EXPECT_EQ(std::dynamic_pointer_cast<Game>(load_game(files))->current_scene->day_number(), 8u);
    EXPECT_FALSE(tmp_left());
    EXPECT_FALSE(platform::FileExists(files.game + ".old"));

    // A folder where a temporary file goes fails the save at its opening.
    ASSERT_TRUE(platform::MakeFolders(files.info + ".tmp"));
    // Only the summary's temporary name is blocked, but the game must stay as it was as well: day
    // 8 is read back, not day 9.
    const SaveResult blocked = save_game(game_on_day(9), files);
    EXPECT_EQ(blocked.step, SaveStep::open);
    EXPECT_EQ(blocked.left, SaveLeft::previous);
    EXPECT_EQ(std::dynamic_pointer_cast<Game>(load_game(files))->current_scene->day_number(), 8u);
}

TEST_F(SavedGames, ATemporaryFileIsNeverTakenForASave)
{
    ASSERT_TRUE(save_game(game_on_day(5), files).saved());
    // Two whole, readable files are moved to the temporary names, so nothing but the name can be
    // why they are not read.
    ASSERT_TRUE(platform::ReplaceFile(files.game, files.game + ".tmp"));
    ASSERT_TRUE(platform::ReplaceFile(files.info, files.info + ".tmp"));
    EXPECT_EQ(load_game(files), nullptr);
    EXPECT_EQ(load_last_game_info(nullptr, files.info), nullptr);
}

TEST_F(SavedGames, DamagedOrForeignFilesReadAsNoGame)
{
    const std::string cases[] = {
        "",                          // empty
        "vanto::io::Stream",         // the header cut short
        "not a stream at all, just text",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        ASSERT_TRUE(platform_test::WriteFileBytes(files.game, bytes));
        ASSERT_TRUE(platform_test::WriteFileBytes(files.info, bytes));
        EXPECT_EQ(load_game(files), nullptr);
        EXPECT_EQ(load_last_game_info(nullptr, files.info), nullptr);
    }
    // A whole save cut anywhere reads as nothing, never as half a game.
    ASSERT_TRUE(save_game(game_on_day(3), files).saved());
    const std::string whole = ReadFileBytes(files.game);
    // The cuts fall early, halfway and one byte before the end; a file of 300 bytes would be cut
    // to 100, 150 and 299. The last is the hardest, since the reader must miss a single byte.
    for (std::size_t cut : {whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
        ASSERT_TRUE(platform_test::WriteFileBytes(files.game, whole.substr(0, cut)));
        EXPECT_EQ(load_game(files), nullptr) << cut;
    }
}

TEST_F(SavedGames, ASaveThatCannotBeTakenIsRefusedWithItsReasonKeptAndNoLongerOffered)
{
    struct Case {
        const char* name;
        // A failed ASSERT inside one of these functions ends only that function, not the test, and
        // the checks of the round still run.
        std::function<void()> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"its game has already ended",
         [&] {
             // An ended game is saved without complaint; it is the loading that refuses it.
             auto ended = game_on_day(4);
             ended->finished = true;
             ASSERT_TRUE(save_game(ended, files).saved());
         },
         "already ended"},
        {"garbage", [&] { ASSERT_TRUE(platform_test::WriteFileBytes(files.game, "garbage")); }, ""},
        {"a pipe",
         [&] {
             platform::DeleteFile(files.game);
             platform::DeleteFile(files.info);
             // Opening a pipe for reading normally waits for a writer, and none comes here, so the
             // load must see what kind of entry it has before it reads. The names are freed first
             // because a pipe can only be made where nothing stands.
             ASSERT_TRUE(platform::MakeNamedPipe(files.game));
             ASSERT_TRUE(platform::MakeNamedPipe(files.info));
         },
         "not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        // The bytes are taken only from a real file, since reading the pipe could wait for ever.
        // For the pipe the text stays empty and the comparison further down is skipped.
        const std::string before = platform::EntryKindOf(files.game) == platform::EntryKind::file
                                       ? ReadFileBytes(files.game)
                                       : std::string();
        std::string reason;
        EXPECT_EQ(load_game(files, &reason), nullptr);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_FALSE(reason.empty());
        // The refused file is still there when this is asked, so its mere presence is not enough
        // for a game to be offered.
        EXPECT_FALSE(has_saved_game(files));
        // Only the name of the ended game's case begins with i. That case wrote a good summary,
        // which still reads; the garbage case has no summary file, and in the last one the summary
        // is a pipe.
        EXPECT_EQ(load_last_game_info(nullptr, files.info) != nullptr, c.name[0] == 'i');
        // The file stays as it was.
        ASSERT_TRUE(platform::FileExists(files.game));
        if (!before.empty()) {
            EXPECT_EQ(ReadFileBytes(files.game), before);
        }
        // Both files go after each round, or the ended game's summary would still be there in the
        // garbage round and be read.
        platform::DeleteFile(files.game);
        platform::DeleteFile(files.info);
    }

    // A good save is offered again, also where a refused one stood.
    EXPECT_FALSE(has_saved_game(files));
    ASSERT_TRUE(save_game(game_on_day(3), files).saved());
    EXPECT_TRUE(has_saved_game(files));
    // The text is set beforehand to show that a load that succeeds leaves the caller's reason
    // alone.
    std::string reason = "unchanged";
    EXPECT_NE(load_game(files, &reason), nullptr);
    EXPECT_EQ(reason, "unchanged");
    platform::DeleteFile(files.game);
    // The same text goes in again and comes out empty, so a missing file clears the reason where a
    // good load does not touch it.
    EXPECT_EQ(load_game(files, &reason), nullptr);
    EXPECT_TRUE(reason.empty()) << "no file is no failure";
}

namespace {

// A summary file of the given version: no game, or a hero with difficulty
// when the version has it.
std::string summary_file(std::uint32_t version, bool has_game)
{
    vanto::io::OMemoryStream os(true);
    // The values have no names in the file, so they must be written in just the order in which the
    // loader reads them.
    os.write_u32(version);
    os.write_u8(has_game ? 1 : 0);
    if (has_game) {
        os.write_wstring(u"Ola");
        os.write_string("healer");
        os.write_u32(8);   // day
        os.write_u32(300); // score
        // Version 0 has no difficulty: its score is followed directly by the image set, and a
        // value written here would shift all that follows.
        if (version >= 1)
            os.write_u32(1);
        os.write_string("girl_set");
        os.write_u32(0); // the parts: version, none
        os.write_u32(0);
        os.write_u32(0); // no opponents
    }
    return os.take();
}

} // namespace

TEST_F(SavedGames, SummaryVersionsAndTheSummaryWithoutAGame)
{
    struct Row {
        std::uint32_t version;
        bool has_game;
        std::int32_t day;
        std::int32_t difficulty;
    };
    // The version 0 file holds no difficulty, so 0 is expected, while version 1 gives back the 1
    // written. Without a game the file ends after its flag, and the day and difficulty are both 0.
    const Row rows[] = {{0, true, 8, 0}, {1, true, 8, 1}, {1, false, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.version << (r.has_game ? " game" : " none"));
        ASSERT_TRUE(platform_test::WriteFileBytes(files.info, summary_file(r.version, r.has_game)));
        auto info = load_last_game_info(nullptr, files.info);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->day, r.day);
        EXPECT_EQ(info->difficulty, r.difficulty);
        EXPECT_EQ(info->hero_name, r.has_game ? u"Ola" : u"");
        EXPECT_EQ(info->hero_image != nullptr, r.has_game);
    }

    // A game without a current scene is summed up as no game.
    ASSERT_TRUE(save_game(std::make_shared<Game>(), files).saved());
    auto info = load_last_game_info(nullptr, files.info);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->hero_name.empty());
    EXPECT_EQ(info->hero_image, nullptr);
    // Past the first 21 bytes exactly five remain: version 1 as four bytes, lowest first, and a
    // zero flag for no game. The length 5 has to be given, because a string built from the literal
    // alone would end at its first zero byte.
    EXPECT_EQ(ReadFileBytes(files.info).substr(21), std::string("\x01\x00\x00\x00\x00", 5));
}

TEST(SavedGamesOfAUser, DeletingTheSaveLeavesNoGameAndNoSummary)
{
    // Called for its effect: it points the user-data paths at the scratch folder, and it must come
    // before anything is saved for the user.
    user_data_folder();
    logic::User user(u"Ann", "12");
    // The summary is asked for through a shared pointer and the other calls take the user itself.
    // Both objects have the same name and key, so they must lead to the same files.
    auto user_ptr = std::make_shared<logic::User>(u"Ann", "12");
    EXPECT_FALSE(has_saved_game(user));
    ASSERT_TRUE(save_game(std::make_shared<Game>(), user).saved());
    EXPECT_TRUE(has_saved_game(user));
    // The game saved has no scene, yet its summary reads as an object and not as null; null is
    // what comes back once the file is deleted.
    EXPECT_NE(load_last_game_info(nullptr, user_ptr), nullptr);
    EXPECT_EQ(load_last_game_info(nullptr, std::shared_ptr<logic::User>()), nullptr);
    delete_saved_game(user);
    EXPECT_FALSE(has_saved_game(user));
    EXPECT_EQ(load_last_game_info(nullptr, user_ptr), nullptr);
    delete_saved_game(user); // nothing left to delete
}
