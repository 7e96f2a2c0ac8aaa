/*
 * Runs the layer's free file functions against a real disk: moving, replacing, deleting, listing,
 * times, whole reads and links. A test plants files in its own ScratchFolder through
 * WriteFileBytes, makes the call, then reads the result back from disk rather than relying on the
 * return value alone. Paths often go in with another case or with backslashes, so name lookup is
 * tested along with the operation itself. What the layer must not interpret, such as symbolic
 * links and permissions, is set up through std::filesystem with paths from HostPath. Error codes
 * come from LastSystemError, which is shared by the calls and has to be read soon after the
 * failure.
 */
#include "platform/files/FileSystem.h"

#include "platform/text/CodePage.h"
#include "platform/files/FileFaults.h"
#include "platform/files/Folders.h"
#include "platform/system/SystemError.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

using namespace platform;
using platform_test::ReadFileBytes;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;

namespace fs = std::filesystem;

namespace {

// The layer takes names as Windows-1251 bytes while the host stores UTF-8, so a name is converted
// before std::filesystem sees it. No case matching happens on this route: the spelling has to be
// exactly the one on disk, with forward slashes.
fs::path HostPath(const std::string& narrow)
{
    return fs::path(Cp1251ToUtf8(narrow));
}

// Keeps the order of the listing, so comparing the result checks the sorting as well as the set of
// names.
std::vector<std::string> Names(const std::vector<FindData>& entries)
{
    std::vector<std::string> names;
    for (const FindData& e : entries)
        names.push_back(e.name);
    return names;
}

} // namespace

TEST(FileSystem, MoveWithoutReplaceFailsOnAnExistingTarget)
{
    ScratchFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir / "from.txt", "new"));
    ASSERT_TRUE(WriteFileBytes(dir / "to.txt", "old"));
    // "TO.TXT" has to be recognised as the existing to.txt. If only the exact spelling were
    // checked, the move would succeed and leave two files that differ only in case.
    EXPECT_FALSE(MoveFileNoReplace(dir / "from.txt", dir / "TO.TXT"));
    EXPECT_FALSE(MoveFileNoReplace(dir / "from.txt", dir / "to.txt"));
    EXPECT_NE(LastSystemError(), 0);
    EXPECT_EQ(ReadFileBytes(dir / "from.txt"), "new");
    EXPECT_EQ(ReadFileBytes(dir / "to.txt"), "old");

    // The source is looked up without case too: FROM.txt moves the file stored as from.txt.
    EXPECT_TRUE(MoveFileNoReplace(dir / "FROM.txt", dir / "moved.txt"));
    EXPECT_FALSE(FileExists(dir / "from.txt"));
    EXPECT_EQ(ReadFileBytes(dir / "moved.txt"), "new");
}

TEST(FileSystem, ReplaceTakesThePlaceOfTheOldFile)
{
    ScratchFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir / "save.dat", "old"));
    ASSERT_TRUE(WriteFileBytes(dir / "save.dat.tmp", "new"));
    EXPECT_TRUE(ReplaceFile(dir / "save.dat.tmp", dir / "save.dat"));
    EXPECT_EQ(ReadFileBytes(dir / "save.dat"), "new");
    EXPECT_FALSE(FileExists(dir / "save.dat.tmp"));
    // A missing target is fine; a missing source is not.
    ASSERT_TRUE(WriteFileBytes(dir / "b.tmp", "b"));
    EXPECT_TRUE(ReplaceFile(dir / "b.tmp", dir / "b.dat"));
    // The source is missing while b.dat exists from the line above. The failure must leave that
    // target alone, so it still reads "b".
    EXPECT_FALSE(ReplaceFile(dir / "gone.tmp", dir / "b.dat"));
    EXPECT_EQ(ReadFileBytes(dir / "b.dat"), "b");
}

TEST(FileSystem, ExistsDeleteAndFolders)
{
    ScratchFolder dir;
    // One call makes all three levels, and the trailing backslash does not count as a further,
    // empty name.
    EXPECT_TRUE(MakeFolders(dir / "a\\b\\c\\"));
    EXPECT_TRUE(IsFolder(dir / "A/B/C"));
    EXPECT_TRUE(MakeFolders(dir / "a\\b")); // existing is fine
    EXPECT_FALSE(MakeFolder(dir / "A\\b")); // but not for the single mkdir
    EXPECT_TRUE(MakeFolder(dir / "a\\b\\d"));
    EXPECT_TRUE(FileExists(dir / "a\\B\\d")); // folders count as existing

    ASSERT_TRUE(WriteFileBytes(dir / "a/file.txt", "x"));
    EXPECT_FALSE(MakeFolders(dir / "a/file.txt/sub")); // a file is in the way
    EXPECT_FALSE(IsFolder(dir / "a/file.txt"));
    EXPECT_FALSE(DeleteFile(dir / "a/b")); // never a folder
    EXPECT_TRUE(DeleteFile(dir / "A\\FILE.TXT"));
    EXPECT_FALSE(FileExists(dir / "a/file.txt"));
    // Deleting what is already gone is reported as a failure, not as success.
    EXPECT_FALSE(DeleteFile(dir / "a/file.txt"));
}

TEST(FileSystem, DeleteTreeDoesNotFollowSymbolicLinks)
{
    // The link targets live in a second scratch folder. If the deletion went through a link,
    // precious.txt would be lost there, which the last check would show.
    ScratchFolder outside;
    ASSERT_TRUE(WriteFileBytes(outside / "keep/precious.txt", "keep me"));
    ScratchFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir / "tree/sub/file.txt", "x"));
    ASSERT_TRUE(WriteFileBytes(dir / "tree/locked/file.txt", "x"));
    // The link goes inside tree/sub, so that folder must already exist; writing file.txt into it
    // above made it.
    fs::create_directory_symlink(HostPath(outside / "keep"), HostPath(dir / "tree/sub/link-to-folder"));
    fs::create_symlink(HostPath(outside / "keep/precious.txt"), HostPath(dir / "tree/link-to-file"));
    // A read-only folder keeps its entries from being deleted until it is made writable.
    fs::permissions(HostPath(dir / "tree/locked"), fs::perms::owner_read | fs::perms::owner_exec);

    // Success here means that the tree was found by a name in another case and that the read-only
    // folder was opened up before its entries were removed.
    EXPECT_TRUE(DeleteTree(dir / "TREE\\"));
    EXPECT_FALSE(FileExists(dir / "tree"));
    EXPECT_EQ(ReadFileBytes(outside / "keep/precious.txt"), "keep me");
}

TEST(FileSystem, DeleteTreeOfALinkRemovesOnlyTheLink)
{
    ScratchFolder outside;
    ASSERT_TRUE(WriteFileBytes(outside / "keep/precious.txt", "keep me"));
    ScratchFolder dir;
    fs::create_directory_symlink(HostPath(outside / "keep"), HostPath(dir / "link"));
    // Here the path handed in is itself a link to a folder. The call succeeds by removing the
    // link, and the folder behind it keeps its contents.
    EXPECT_TRUE(DeleteTree(dir / "link"));
    EXPECT_FALSE(FileExists(dir / "link"));
    EXPECT_EQ(ReadFileBytes(outside / "keep/precious.txt"), "keep me");
    EXPECT_FALSE(DeleteTree(""));
    EXPECT_FALSE(DeleteTree(outside / "keep/precious.txt")); // not a folder
    EXPECT_FALSE(DeleteTree(dir / "missing"));
}

TEST(FileSystem, CyrillicNamesRoundTripThroughTheDiskAndListing)
{
    ScratchFolder dir;
    const std::string name1251 = "\xCF\xF0\xE8\xE2\xE5\xF2 \xB8\xE6.txt"; // "Привет ёж.txt"
    ASSERT_TRUE(WriteFileBytes(dir / name1251, "data"));
    // Asks the host directly, past the layer, to prove that the name on disk is UTF-8. Reading
    // back through the layer alone would also pass if the raw 1251 bytes had been stored.
    EXPECT_TRUE(fs::exists(HostPath(dir.path()) / fs::path("Привет ёж.txt")));

    std::vector<FindData> found;
    ASSERT_TRUE(FindFiles(dir / "*.*", found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, name1251);
    // Upper case is not one fixed offset in this code page: ж goes from E6 to C6, a distance of
    // 0x20, but ё goes from B8 to A8, only 0x10. The name holds both, so lookup has to fold each
    // correctly.
    EXPECT_EQ(ReadFileBytes(dir / ToUpper1251(name1251)), "data");
}

TEST(FileSystem, FindFilesGivesFindDataSortedWithoutCase)
{
    ScratchFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir / "b.txt", "12345"));
    ASSERT_TRUE(WriteFileBytes(dir / "A.TXT", "1"));
    ASSERT_TRUE(WriteFileBytes(dir / "c.dat", ""));
    ASSERT_TRUE(WriteFileBytes(dir / ".hidden", "xy"));
    ASSERT_TRUE(MakeFolder(dir / "Sub.txt"));

    std::vector<FindData> found;
    ASSERT_TRUE(FindFiles(dir / "*.*", found));
    // Plain byte order would put "Sub.txt" ahead of "b.txt", since capitals come first; ignoring
    // case puts it last. The checks below pick entries by index and depend on this order.
    EXPECT_EQ(Names(found), (std::vector<std::string>{".hidden", "A.TXT", "b.txt", "c.dat", "Sub.txt"}));
    EXPECT_EQ(found[0].attributes, kAttributeHidden);
    EXPECT_EQ(found[0].size, 2u);
    EXPECT_EQ(found[2].attributes, 0u);
    EXPECT_EQ(found[2].size, 5u);
    // A folder is listed with size 0, whatever size the host reports for it.
    EXPECT_EQ(found[4].attributes, kAttributeFolder);
    EXPECT_EQ(found[4].size, 0u);

    // The times agree with the single-file queries; the file-time epoch is 1601.
    EXPECT_EQ(found[2].lastWriteTime, FileWriteTime(dir / "b.txt"));
    // File times count units of 100 ns, so dividing by 10000000 gives whole seconds since 1601;
    // 11644473600 is the number of seconds from there to 1970.
    EXPECT_EQ(found[2].lastWriteTime / 10000000 - 11644473600ULL,
              static_cast<std::uint64_t>(FileWriteTimeUnix(dir / "B.TXT")));
    EXPECT_NE(found[2].creationTime, 0u);
    EXPECT_NE(found[2].lastAccessTime, 0u);

    // The pattern is appended straight to path(), which therefore has to end in a separator. It
    // matches without case and picks up the folder Sub.txt as well as files.
    ASSERT_TRUE(FindFiles(dir.path() + "*.TXT", found));
    EXPECT_EQ(Names(found), (std::vector<std::string>{"A.TXT", "b.txt", "Sub.txt"}));
    ASSERT_TRUE(FindFiles(dir.path() + "?.dat", found));
    EXPECT_EQ(Names(found), (std::vector<std::string>{"c.dat"}));
    // No match in an existing folder is still success. The vector holds c.dat from the previous
    // call, so it must be emptied and not appended to.
    ASSERT_TRUE(FindFiles(dir.path() + "*.png", found));
    EXPECT_TRUE(found.empty());
    // A folder that does not exist is a failure, unlike a pattern that matches nothing.
    EXPECT_FALSE(FindFiles(dir / "missing\\*.*", found));
}

TEST(FileSystem, FindFilesResolvesTheFolderWithoutCase)
{
    ScratchFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir / "Saves/Slot1.sav", "1"));
    std::vector<FindData> found;
    // Folder and pattern both match in another case, but the entry carries the name as stored on
    // disk.
    ASSERT_TRUE(FindFiles(dir / "SAVES\\slot?.SAV", found));
    EXPECT_EQ(Names(found), (std::vector<std::string>{"Slot1.sav"}));
}

TEST(FileSystem, FileTimes)
{
    EXPECT_EQ(FileTimeFromUnix(0, 0), 116444736000000000ULL);
    // One second adds 10000000 units, and 999 ns adds 9, the remaining 99 ns being dropped.
    EXPECT_EQ(FileTimeFromUnix(1, 999), 116444736010000009ULL);
    ScratchFolder dir;
    EXPECT_EQ(FileWriteTime(dir / "missing"), 0u);
    EXPECT_EQ(FileWriteTimeUnix(dir / "missing"), 0);
    ASSERT_TRUE(WriteFileBytes(dir / "f", "x"));
    EXPECT_GT(FileWriteTimeUnix(dir / "F"), 1600000000);
}

TEST(FileSystem, ReadWholeFile)
{
    ScratchFolder dir;
    // Multiplying by 7 and cutting to a byte runs through all 256 values in every 256 positions,
    // zeros and line ends included. A read that stopped at a zero or translated line ends would
    // not compare equal.
    std::string bytes(10000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(WriteFileBytes(dir / "blob.bin", bytes));
    EXPECT_EQ(ReadFileBytes(dir / "BLOB.BIN"), bytes);
    // Starts non-empty so that the failed read can be seen to clear it.
    std::vector<std::uint8_t> out{1, 2, 3};
    EXPECT_FALSE(ReadWholeFile(dir / "missing.bin", out));
    EXPECT_TRUE(out.empty());
}

TEST(FileSystem, ReplaceReportsAFolderThatDidNotConfirmTheRename)
{
    ScratchFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir / "save.dat", "old"));
    ASSERT_TRUE(WriteFileBytes(dir / "save.dat.tmp", "new"));
    SetFileFault(FileFaultStep::FolderSync, "save.dat", EIO);
    bool renamed = false;
    SetLastSystemError(0);
    // An EXPECT and not an ASSERT, because leaving the test here would skip ClearFileFaults and
    // keep the fault armed for later tests. The false result does not mean the old file is still
    // there: callers need `renamed` to tell the two failures apart.
    EXPECT_FALSE(ReplaceFile(dir / "save.dat.tmp", dir / "save.dat", &renamed));
    ClearFileFaults();
    EXPECT_EQ(LastSystemError(), EIO);
    EXPECT_TRUE(renamed); // the new file is in place all the same
    EXPECT_EQ(ReadFileBytes(dir / "save.dat"), "new");

    ASSERT_TRUE(WriteFileBytes(dir / "other.tmp", "x"));
    // `renamed` is still true from the call above, so this shows that a failure before the rename
    // writes false into it.
    EXPECT_FALSE(ReplaceFile(dir / "missing.tmp", dir / "save.dat", &renamed));
    EXPECT_FALSE(renamed);
    EXPECT_TRUE(ReplaceFile(dir / "other.tmp", dir / "save.dat", &renamed));
    EXPECT_TRUE(renamed);
}

TEST(FileSystem, MakingRoomForANewFileRemovesLinksAndPipesButNotWhatTheyNameNorFolders)
{
    ScratchFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir / "outside", "keep"));
    fs::create_symlink(HostPath(dir / "outside"), HostPath(dir / "link"));
    ASSERT_TRUE(MakeNamedPipe(dir / "pipe"));
    ASSERT_TRUE(WriteFileBytes(dir / "file", "old"));
    // "missing" succeeds as well: a name with nothing under it already has room.
    for (const char* name : {"link", "pipe", "file", "missing"}) {
        EXPECT_TRUE(MakeRoomForNewFile(dir / name)) << name;
        EXPECT_FALSE(FileExists(dir / name)) << name;
    }
    EXPECT_EQ(ReadFileBytes(dir / "outside"), "keep");
    ASSERT_TRUE(MakeFolder(dir / "folder"));
    // A folder is refused and left in place, even though it is empty.
    EXPECT_FALSE(MakeRoomForNewFile(dir / "folder"));
    EXPECT_TRUE(IsFolder(dir / "folder"));
}

TEST(FileSystem, ALinkGivesAFileASecondNameOnlyWhereNoneStands)
{
    ScratchFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir / "a", "data"));
    ASSERT_TRUE(WriteFileBytes(dir / "taken", "other"));
    EXPECT_TRUE(LinkFile(dir / "a", dir / "b"));
    // With the first name deleted, "b" still reads the data: both names stand for one file, which
    // lasts until its last name goes.
    ASSERT_TRUE(DeleteFile(dir / "a"));
    EXPECT_EQ(ReadFileBytes(dir / "b"), "data");
    EXPECT_FALSE(LinkFile(dir / "b", dir / "taken"));
    EXPECT_EQ(LastSystemError(), EEXIST);
    EXPECT_EQ(ReadFileBytes(dir / "taken"), "other");
}
