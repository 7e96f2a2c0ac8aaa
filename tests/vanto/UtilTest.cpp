// Paths, path buffers, trailing numbers, code pages and the folder search.

#include "vanto/util/CodePages.h"
#include "vanto/util/PathBuffer.h"
#include "vanto/util/Paths.h"
#include "vanto/util/SearchPath.h"
#include "vanto/util/Text.h"
#include "vanto/file/File.h"

#include "platform/files/Folders.h"
#include "platform/files/NoFollowFile.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace vanto;
using platform_test::ReadFileBytes;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;

// Runs the path, text, code page, folder and search helpers on fixed inputs and compares exact
// results; table rows print their input on most failures. Each test that writes to disk builds its
// own ScratchFolder, so none relies on files left by another. The folder search is driven in two
// ways: through the Opener recorder, which fakes the opening and keeps the order of names tried,
// and through real file objects, whose effects are then read back from disk.
TEST(SplitPath, Parts)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
    };
    // The folder ends at the last separator of either kind, which is dropped; the extension starts
    // at the last dot after it, which is kept. So "dir\\file.tar.gz" gives "dir", "file.tar" and
    // ".gz", while the dot in "a/b.c/d" stays in the folder. A name that is nothing but a dot
    // part, like ".cfg", is all extension.
    const Case cases[] = {
        {"a/b.c/d", "a/b.c", "d", ""},
        {".cfg", "", "", ".cfg"},
        {"dir\\file.tar.gz", "dir", "file.tar", ".gz"},
        {"file", "", "file", ""},
        {"x\\y/z.", "x\\y", "z", "."},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const SplitPath p = split_path(CharRange(c.path));
        EXPECT_EQ(p.folder.view(), c.folder) << c.path;
        EXPECT_EQ(p.name.view(), c.name) << c.path;
        EXPECT_EQ(p.extension.view(), c.extension) << c.path;
    }
}

TEST(PathBuffer, AppendsNeverPassTheCapacity)
{
    // The capacity counts characters without the terminator: "abcd" and "efgh" fill all 8 and
    // c_str() still returns the whole text.
    FixedText<char, 8> text;
    EXPECT_TRUE(text.assign("abcd"));
    EXPECT_TRUE(text.append("efgh"));
    EXPECT_FALSE(text.overflowed());
    // An append that does not fit adds nothing, not even a part, and sets the overflow flag.
    EXPECT_FALSE(text.append("i"));
    EXPECT_TRUE(text.overflowed());
    EXPECT_STREQ(text.c_str(), "abcdefgh");
    // A failed assign differs from a failed append: nine characters do not fit, and the earlier
    // text is gone as well.
    EXPECT_FALSE(text.assign("123456789"));
    EXPECT_TRUE(text.is_empty());

    PathBuffer path;
    // With "/" already in the buffer, this many characters are at least one too many, so the
    // append is refused and only "/" remains.
    const std::string long_component(kMaxPathLength, 'x');
    EXPECT_TRUE(path.assign("/"));
    EXPECT_FALSE(path.append(long_component));
    EXPECT_STREQ(path.c_str(), "/");
}

TEST(PathBuffer, EditsAndSearches)
{
    PathBuffer p("dir/sub\\name.ext");
    EXPECT_EQ(p.find_last_of("\\/"), 7);
    // The second argument limits the backward search: from 6 it misses the backslash at 7 and
    // finds the slash at 3.
    EXPECT_EQ(p.find_last_of("\\/", 6), 3);
    EXPECT_EQ(p.find_last_of("?"), -1);
    EXPECT_EQ(p.find("name"), 8);
    // The count may run past the end: the text has 16 characters, so 100 from position 3 just cuts
    // the rest.
    p.erase(3, 100);
    EXPECT_STREQ(p.c_str(), "dir");
    // A start beyond the end erases nothing and is no error.
    p.erase(10, 1);
    EXPECT_EQ(p.length(), 3u);
    PathBuffer q("/x");
    EXPECT_TRUE(p.append(q));
    EXPECT_STREQ(p.c_str(), "dir/x");
}

TEST(TrailingNumbers, ParseAndStrip)
{
    struct Case {
        const char* text;
        bool has_number;
        int value;
        const char* stripped;
    };
    // Digits count as a trailing number only if something stands before them, so "2007" is left
    // alone. One underscore before the digits goes with them, hence "a__3" leaves "a_". Stripping
    // does not depend on the value: 2147483648 is one more than an int holds, so parsing fails,
    // yet the digits are still removed. Leading zeros must not be taken for overflow.
    const Case cases[] = {
        {"level12", true, 12, "level"},
        {"12", false, 0, "12"},
        {"level", false, 0, "level"},
        {"", false, 0, ""},
        {"button_3", true, 3, "button"},
        {"item07", true, 7, "item"},
        {"a__3", true, 3, "a_"},
        {"2007", false, 0, "2007"},
        {"shirt_0", true, 0, "shirt"},
        {"shirt_2147483647", true, 2147483647, "shirt"},
        {"shirt_2147483648", false, 0, "shirt"},
        {"shirt_4294967297", false, 0, "shirt"},
        {"shirt_00000000000000000000012", true, 12, "shirt"},
    };
    for (const Case& c : cases) {
        // The -1 shows that a failed parse leaves the output variable untouched.
        int value = -1;
        EXPECT_EQ(parse_trailing_number(c.text, &value), c.has_number) << c.text;
        EXPECT_EQ(value, c.has_number ? c.value : -1) << c.text;
        std::string s = c.text;
        strip_trailing_number(s);
        EXPECT_EQ(s, c.stripped);
    }
    // Bytes above ASCII are lowered too, here by the same 0x20 step: 0xC0 becomes 0xE0 and 0xDF
    // becomes 0xFF.
    EXPECT_EQ(to_lower("ABC\xC0\xDF"), "abc\xE0\xFF");
}

TEST(CodePages, ConversionsAndFailures)
{
    // The preset text proves that a failed conversion leaves the output alone. Empty input counts
    // as a failure, -1, not as a success of length 0.
    std::string narrow = "unchanged";
    EXPECT_EQ(wide_to_multibyte(u"", 0, narrow), -1);
    EXPECT_EQ(narrow, "unchanged");
    // The result is the number of bytes written: one per letter in the default code page, two per
    // letter in UTF-8 below.
    EXPECT_EQ(wide_to_multibyte(u"Ёж", narrow), 2);
    EXPECT_EQ(narrow, "\xA8\xE6");
    EXPECT_EQ(wide_to_multibyte(u"Ёж", narrow, code_page_utf8), 4);
    EXPECT_EQ(narrow, "Ёж");
    // The letter is plain ASCII, so the failure comes from the code page number and not from the
    // character.
    EXPECT_EQ(wide_to_multibyte(u"x", narrow, 437), -1);
    std::u16string wide = u"unchanged";
    EXPECT_EQ(multibyte_to_wide("", 0, wide), -1);
    EXPECT_EQ(wide, u"unchanged");
    EXPECT_EQ(multibyte_to_wide("\xA8\xE6", 2, wide), 2);
    EXPECT_EQ(wide, u"Ёж");
}

TEST(Folders, CreateDirectoriesMakesOnlyTheFoldersOfTheFile)
{
    ScratchFolder scratch;
    // Whatever follows the last separator is taken as the file name and is not created; both kinds
    // of separator divide folders.
    EXPECT_TRUE(create_directories(scratch / "x\\y/file.txt"));
    EXPECT_TRUE(platform::IsFolder(scratch / "x/y"));
    EXPECT_FALSE(file_exists(scratch / "x/y/file.txt"));
    // With a trailing slash there is no file name, so "q" itself is created.
    EXPECT_TRUE(create_directories(scratch / "p/q/"));
    EXPECT_TRUE(platform::IsFolder(scratch / "p/q"));
    // A bare name has no folder to make, which counts as success.
    EXPECT_TRUE(create_directories("file.txt"));
    // A file in the way stops the creation.
    ASSERT_TRUE(WriteFileBytes(scratch / "f", "x"));
    EXPECT_FALSE(create_directories(scratch / "f/g/h.txt"));
}

TEST(Folders, MoveDeleteAndTree)
{
    ScratchFolder scratch;
    ASSERT_TRUE(WriteFileBytes(scratch / "a.txt", "a"));
    ASSERT_TRUE(WriteFileBytes(scratch / "b.txt", "b"));
    // The target exists, so the move is refused; "a.txt" must stay in place for the next move to
    // work.
    EXPECT_FALSE(move_file_to(scratch / "a.txt", scratch / "b.txt"));
    // The missing folders "new" and "dir" are made on the way.
    EXPECT_TRUE(move_file_to(scratch / "a.txt", scratch / "new/dir/a.txt"));
    EXPECT_EQ(ReadFileBytes(scratch / "new/dir/a.txt"), "a");
    EXPECT_TRUE(delete_file(scratch / "b.txt"));
    EXPECT_FALSE(file_exists(scratch / "b.txt"));
    EXPECT_FALSE(delete_tree(""));
    // The trailing slash is accepted and the folder goes together with its contents, "dir/a.txt".
    EXPECT_TRUE(delete_tree(scratch / "new/"));
    EXPECT_FALSE(file_exists(scratch / "new"));
    EXPECT_FALSE(delete_tree(scratch / "missing"));
}

TEST(Folders, SystemFolders)
{
    PathBuffer exe;
    EXPECT_GT(executable_path(exe), 0u);
    // This ties the test to the name of the test program: renaming the executable breaks it.
    EXPECT_NE(exe.find("vanto_tests"), -1);
    PathBuffer temp;
    // This has to stop the test on failure, because back() on an empty view is undefined.
    ASSERT_GT(temporary_folder(temp), 0u);
    EXPECT_TRUE(temp.view().back() == '/' || temp.view().back() == '\\');
    EXPECT_STREQ(short_path(u"/tmp/Ёж").c_str(), "/tmp/\xA8\xE6");
}

TEST(Folders, SpecialFoldersByNumberAndNoneForANumberWithoutAFolder)
{
    const std::string user_data = platform::UserDataFolder();
    // An empty reference would let the length checks below pass with 0, the value that stands for
    // no folder.
    ASSERT_FALSE(user_data.empty());
    PathBuffer out;
    EXPECT_EQ(application_data_folder(out), user_data.size());
    EXPECT_EQ(out.view(), user_data);
    // Old text in the buffer shows that the call replaces it and does not append.
    out.assign("left over");
    EXPECT_EQ(special_folder(out, special_folder_application_data), user_data.size());
    EXPECT_EQ(out.view(), user_data);
    out.assign("left over");
    // The buffer is emptied even when no folder is found, so old text cannot pass for a result.
    EXPECT_EQ(special_folder(out, 0x05), 0u); // the documents: none here
    EXPECT_TRUE(out.is_empty());
}

TEST(UniqueNames, Base36SixDigits)
{
    EXPECT_EQ(unique_name_counter(0), "000000");
    EXPECT_EQ(unique_name_counter(35), "00000z");
    // The digits run 0 to 9, then a to z: 100 is 2 * 36 + 28, and digit 28 is "s".
    EXPECT_EQ(unique_name_counter(100), "00002s");
    // The product is 2176782336, too large for a signed int, hence 36u. In base 36 it has seven
    // digits, "1000000"; the expected text is the first six.
    EXPECT_EQ(unique_name_counter(36u * 36 * 36 * 36 * 36 * 36), "100000");
}

namespace {

// Records the names tried; opens the ones in `openable`.
struct Opener {
    std::vector<std::string> tried;
    // Names are matched as exact text, so the kind of separator matters.
    std::set<std::string> openable;
    bool open_everything = false;

    SearchPathOpener fn()
    {
        // The function holds a pointer to this Opener, which must therefore outlive it and stay in
        // place. A name is recorded before the answer is given, so refused names are listed too.
        return [this](const std::string& name, int) {
            tried.push_back(name);
            return open_everything || openable.count(name) > 0;
        };
    }
};

} // namespace

TEST(SearchPath, ReadingLooksOnlyInTheFileOwnFolder)
{
    ScratchFolder scratch;
    Opener o;
    EXPECT_FALSE(open_in_search_path(o.fn(), scratch / "settings.ini", file_in));
    ASSERT_EQ(o.tried.size(), 1u);
    // The scratch path ends in a separator; it is cut off here because the search joins folder and
    // name with a backslash of its own.
    const std::string folder = scratch.path().substr(0, scratch.path().size() - 1);
    EXPECT_EQ(o.tried[0], folder + "\\settings.ini");

    // A bare name is looked for beside the executable only.
    Opener bare;
    EXPECT_FALSE(open_in_search_path(bare.fn(), "settings.ini", file_in));
    ASSERT_EQ(bare.tried.size(), 1u);
    EXPECT_EQ(bare.tried[0], platform::ExecutableFolder() + "settings.ini");
}

TEST(SearchPath, WritingTriesUniqueNamesThenTheNextFolder)
{
    ScratchFolder scratch;
    Opener o;
    const std::string folder = scratch.path() + "logs";
    const std::string expected = folder + "\\run_00002s.log";
    // Only the name beside the executable opens, which forces the search through every name in the
    // first folder.
    o.openable.insert(platform::ExecutableFolder() + "run.log");
    EXPECT_TRUE(open_in_search_path(o.fn(), folder + "\\run.log", file_out | file_trunc));
    // 1 plain name and 101 unique names in the file's folder, then beside
    // the executable.
    ASSERT_EQ(o.tried.size(), 103u);
    EXPECT_EQ(o.tried[0], folder + "\\run.log");
    EXPECT_EQ(o.tried[1], folder + "\\run_000000.log");
    // Index 0 is the plain name and the counters start at 0, so index 101 holds counter 100,
    // written "00002s".
    EXPECT_EQ(o.tried[101], expected);
    EXPECT_EQ(o.tried[102], platform::ExecutableFolder() + "run.log");
}

TEST(SearchPath, AnExistingFileIsMovedToPrevFirst)
{
    ScratchFolder scratch;
    ASSERT_TRUE(WriteFileBytes(scratch / "game.log", "last run"));
    // Both names are taken beforehand, so the move has to replace the older ".prev" file: "run
    // before" is lost and "last run" takes its place.
    ASSERT_TRUE(WriteFileBytes(scratch / "game.prev.log", "run before"));
    platform::NoFollowFile file;
    ASSERT_TRUE(open_in_search_path(file, scratch / "game.log", file_out | file_trunc));
    file.write("new", 3);
    // The file is closed before the check so that the written bytes can be read back from disk.
    file.close();
    EXPECT_EQ(ReadFileBytes(scratch / "game.log"), "new");
    EXPECT_EQ(ReadFileBytes(scratch / "game.prev.log"), "last run");

    // Reading leaves everything where it is.
    platform::NoFollowFile reader;
    ASSERT_TRUE(open_in_search_path(reader, scratch / "game.log", file_in));
    EXPECT_EQ(ReadFileBytes(scratch / "game.prev.log"), "last run");
}

TEST(SearchPath, SymbolicLinksAreNeitherFollowedNorMoved)
{
    ScratchFolder scratch;
    const std::string victim = scratch / "victim.txt";
    ASSERT_TRUE(WriteFileBytes(victim, "precious"));
    // A link planted under the predictable log name, and one under its
    // ".prev" name.
    std::filesystem::create_symlink(victim, scratch / "trap.log");
    std::filesystem::create_symlink(victim, scratch / "other.prev.log");
    ASSERT_TRUE(WriteFileBytes(scratch / "other.log", "old"));

    platform::NoFollowFile file;
    // The link at the plain name is neither opened nor moved aside, so the search goes on to the
    // first unique name, "trap_000000.log".
    ASSERT_TRUE(open_in_search_path(file, scratch / "trap.log", file_out | file_trunc));
    file.write("log text", 8);
    file.close();
    EXPECT_EQ(ReadFileBytes(victim), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(scratch / "trap.log"));
    EXPECT_EQ(ReadFileBytes(scratch / "trap_000000.log"), "log text");

    // Moving the old log aside replaces the link itself, never its target.
    platform::NoFollowFile other;
    ASSERT_TRUE(open_in_search_path(other, scratch / "other.log", file_out | file_trunc));
    other.close();
    EXPECT_EQ(ReadFileBytes(victim), "precious");
    EXPECT_EQ(ReadFileBytes(scratch / "other.prev.log"), "old");
    EXPECT_FALSE(std::filesystem::is_symlink(scratch / "other.prev.log"));
}

TEST(NoFollowFile, RefusesLinksAndNonFiles)
{
    ScratchFolder scratch;
    ASSERT_TRUE(WriteFileBytes(scratch / "real", "data"));
    std::filesystem::create_symlink(scratch / "real", scratch / "link");
    platform::NoFollowFile f;
    EXPECT_FALSE(f.open(scratch / "link", platform::NoFollowFile::in));
    EXPECT_FALSE(f.open(scratch / "link", platform::NoFollowFile::out));
    EXPECT_FALSE(f.open(scratch.path(), platform::NoFollowFile::in));
    // The same object is used after three refused opens, so a refusal must leave it ready for
    // another try.
    ASSERT_TRUE(f.open(scratch / "real", platform::NoFollowFile::in));
    char buf[8] = {};
    // Eight bytes are asked for and four exist: the result is the count really read.
    EXPECT_EQ(f.read(buf, 8), 4);
    EXPECT_EQ(std::string(buf, 4), "data");
    // The kind is that of the entry itself, not of what a link points to; a missing name gives a
    // kind of its own.
    EXPECT_EQ(platform::EntryKindOf(scratch / "link"), platform::EntryKind::link);
    EXPECT_EQ(platform::EntryKindOf(scratch / "real"), platform::EntryKind::file);
    EXPECT_EQ(platform::EntryKindOf(scratch / "none"), platform::EntryKind::none);
}

TEST(SearchPath, TheCoreFileOpensThroughTheSearch)
{
    ScratchFolder scratch;
    ASSERT_TRUE(WriteFileBytes(scratch / "dump.dmp", "old"));
    File file;
    // The search accepts File as it does NoFollowFile, with the same move to ".prev" placed before
    // the extension.
    ASSERT_TRUE(open_in_search_path(file, scratch / "dump.dmp", file_out | file_trunc));
    EXPECT_EQ(file.write("new", 3), 3);
    file.close();
    EXPECT_EQ(ReadFileBytes(scratch / "dump.dmp"), "new");
    EXPECT_EQ(ReadFileBytes(scratch / "dump.prev.dmp"), "old");
}
