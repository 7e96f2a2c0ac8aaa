// Pak archives and the file layer over them.

#include "support/TestPaths.h"
#include "framework/pak/PakFormat.h"
#include "framework/pak/PakInterface.h"
#include "framework/pak/PakWriter.h"

#include "platform/files/Folders.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace Kivo;
using platform_test::ReadFileBytes;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;

namespace {

// Builds the archive bytes in memory. The entries share one fixed write time, which the search
// test expects to get back unchanged.
std::string archive(std::initializer_list<std::pair<const char*, std::string>> entries)
{
    PakWriter writer;
    for (const auto& e : entries)
        writer.Add(e.first, e.second, 0x01D0000012345678ull);
    return writer.Build();
}

// Runs the test from another current folder, and comes back.
struct CurrentFolder {
    // The initialiser runs before the constructor body, so this holds the folder as it was before
    // the change.
    std::string before = platform::CurrentDirectory();
    explicit CurrentFolder(const std::string& folder) { EXPECT_TRUE(platform::SetCurrentDirectory(folder)); }
    ~CurrentFolder() { platform::SetCurrentDirectory(before); }
};

// Every test gets the process's interface of its own.
class PakTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    // Declared after `scratch`, so it is destroyed first, before the scratch folder that holds the
    // archives it loaded.
    std::unique_ptr<PakInterface> pak = std::make_unique<PakInterface>();

    // Constructing the interface is enough to make it the process-wide one. The free functions
    // used below go through that one, so a leftover interface from elsewhere would make these
    // tests read the wrong archives.
    void SetUp() override { ASSERT_EQ(GetPakInterface(), pak.get()); }

    std::string add(const std::string& name, const std::string& bytes)
    {
        const std::string path = scratch / name;
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    std::string read_all(std::string_view name)
    {
        PakFileHandle* f = PakFOpen(name, "rb");
        if (!f)
            return "<none>";
        std::string out;
        char buf[7];
        for (std::size_t n; (n = PakFRead(buf, 1, sizeof buf, f)) > 0;)
            out.append(buf, n);
        PakFClose(f);
        return out;
    }
};

} // namespace

TEST_F(PakTest, EntriesReadBackDescrambled)
{
    const std::string data(3000, 'q');
    ASSERT_TRUE(pak->LoadPakFile(add("a.pak", archive({{"images\\a.png", "PNGDATA"}, {"big.bin", data}}))));
    EXPECT_EQ(read_all("images/a.png"), "PNGDATA");
    EXPECT_EQ(read_all("BIG.BIN"), data);
    EXPECT_TRUE(PakFileExists("Images\\A.png"));
    EXPECT_TRUE(pak->FileExistsInPak("images/a.png"));
    EXPECT_FALSE(pak->FileExistsInPak("images/b.png"));
    // The scrambled bytes on disk do not show the data.
    EXPECT_EQ(ReadFileBytes(scratch / "a.pak").find("PNGDATA"), std::string::npos);
    // The archive itself is an entry, under its file name.
    EXPECT_TRUE(pak->FileExistsInPak("A.PAK"));
}

TEST_F(PakTest, NamesInEveryFormFindTheSameEntry)
{
    ASSERT_TRUE(pak->LoadPakFile(add("n.pak", archive({{"data\\images\\a.png", "x"}}))));
    const std::string cwd = platform::CurrentDirectory();
    const char* forms[] = {"Data//Images\\a.png", "data\\images\\..\\images\\A.PNG", "DATA/IMAGES/A.PNG"};
    for (const char* f : forms)
        EXPECT_EQ(read_all(f), "x") << f;
    // A full path below the current folder finds the entry stored under the relative name, with
    // either kind of slash.
    EXPECT_EQ(read_all(cwd + "\\data\\images\\a.png"), "x");
    EXPECT_EQ(read_all(cwd + "/data/images/a.png"), "x");
    // A leading "." component stays in the name.
    EXPECT_FALSE(pak->FileExistsInPak("./data/images/a.png"));

    struct Case {
        const char* name;
        const char* normal;
    };
    // Normal form is upper case with single backslashes, and ".." takes back the component before
    // it: x/y/../z loses Y and gives X\Z.
    const Case cases[] = {
        {"a//b\\\\c", "A\\B\\C"},
        {"x/y/../z", "X\\Z"},
        {"x/../y", "XY"}, // the first character always stays
        {"/../a", "\\A"},
        {"./a.png", ".\\A.PNG"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizePakPath(c.name), c.normal) << c.name;
}

TEST_F(PakTest, TheArchiveLoadedLastWins)
{
    // Both archives hold the same name once case is folded, so the second hides the first for that
    // name alone; "only1" is still found in the older archive.
    ASSERT_TRUE(pak->LoadPakFile(add("one.pak", archive({{"IMAGES\\A.PNG", "first"}, {"only1", "1"}}))));
    ASSERT_TRUE(pak->LoadPakFile(add("two.pak", archive({{"images\\a.png", "second"}}))));
    EXPECT_EQ(read_all("images/a.png"), "second");
    EXPECT_EQ(read_all("only1"), "1");
}

TEST_F(PakTest, ArchivesOverDiskAndDiskAsFallback)
{
    add("over.txt", "disk");
    add("disk_only.txt", "from disk");
    ASSERT_TRUE(pak->LoadPakFile(add("p.pak", archive({{"over.txt", "archive"}}))));
    const std::string folder = scratch.path();
    // Archive names are relative; the disk file is found under the full path.
    const CurrentFolder here(folder);
    EXPECT_EQ(read_all("over.txt"), "archive");
    PakFileHandle* disk = PakFOpen("DISK_ONLY.TXT", "r");
    ASSERT_NE(disk, nullptr);
    // A null record marks a handle that reads from disk rather than from an archive. The name was
    // given in upper case, so the disk lookup ignores case too.
    EXPECT_EQ(disk->record, nullptr);
    PakFClose(disk);
    // Writing never touches the archives.
    PakFileHandle* w = PakFOpen("over.txt", "wb");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->record, nullptr);
    PakFClose(w);
    // Opening with "wb" emptied the disk copy and nothing was written, so the file is now empty,
    // while a read by the same name still gets the archive's bytes.
    EXPECT_EQ(ReadFileBytes(folder + "over.txt"), "");
    EXPECT_EQ(read_all("over.txt"), "archive");
}

TEST_F(PakTest, TheShellsFileFunctionsReadArchiveAndDisk)
{
    add("over.txt", "disk");
    add("disk_only.txt", "from disk");
    ASSERT_TRUE(pak->LoadPakFile(add("p.pak", archive({{"over.txt", "archive"}}))));
    const CurrentFolder here(scratch.path());
    for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"over.txt", "archive"},
                                      {"disk_only.txt", "from disk"}}) {
        PakFileHandle* f = PakFileOpen(name, "rb");
        ASSERT_NE(f, nullptr) << name;
        // Origin 2 counts from the end and 0 from the start, so seeking to the end and asking for
        // the position gives the size for both kinds of file.
        EXPECT_EQ(PakFileSeek(f, 0, 2), 0);
        EXPECT_EQ(PakFileTell(f), static_cast<std::int64_t>(bytes.size())) << name;
        EXPECT_EQ(PakFileSeek(f, 0, 0), 0);
        std::string read(bytes.size() + 4, '\0');
        // Four bytes more than the file holds are requested; the count returned, not the request,
        // sets the final length, so a read past the end would show up as extra bytes.
        read.resize(PakFileRead(read.data(), 1, read.size(), f));
        EXPECT_EQ(read, bytes);
        EXPECT_EQ(PakFileClose(f), 0);
    }
    EXPECT_EQ(PakFileOpen("missing.txt", "rb"), nullptr);
}

TEST_F(PakTest, CharacterReadsSkipCarriageReturns)
{
    // The "odd" entry contains zero bytes, so its length is given explicitly; a plain literal
    // would end at the first zero.
    ASSERT_TRUE(pak->LoadPakFile(add("c.pak", archive({{"crlf", "a\r\nb"}, {"abc", "abcdef"}, {"lines", "ab\ncd"},
                                                      {"odd", std::string("\x41\x00\x0D\x00\x42", 5)},
                                                      {"pushed", "\r\na\r\r\nb"}}))));
    PakFileHandle* f = PakFOpen("crlf", "r");
    EXPECT_EQ(PakFGetC(f), 'a');
    EXPECT_EQ(PakFGetC(f), '\n');
    EXPECT_EQ(PakFGetC(f), 'b');
    EXPECT_EQ(PakFGetC(f), -1);
    EXPECT_NE(PakFEof(f), 0);
    PakFSeek(f, 0, 0);
    char all[8];
    // Block reads return the raw bytes, carriage return included, so the same entry gives 4 bytes
    // here but 3 characters above.
    EXPECT_EQ(PakFRead(all, 1, 8, f), 4u);
    EXPECT_EQ(std::string(all, 4), "a\r\nb");
    PakFClose(f);

    char buf[16];
    f = PakFOpen("abc", "r");
    // A size of 4 leaves room for three characters and the terminator, so the read stops after
    // "abc" although the entry goes on.
    EXPECT_STREQ(PakFGetS(buf, 4, f), "abc");
    PakFClose(f);
    f = PakFOpen("lines", "r");
    EXPECT_STREQ(PakFGetS(buf, 16, f), "ab\n");
    EXPECT_STREQ(PakFGetS(buf, 16, f), "cd");
    // Nothing is left to read, which gives null; the last line "cd" had no line feed and was still
    // returned.
    EXPECT_EQ(PakFGetS(buf, 16, f), nullptr);
    PakFClose(f);

    // Push-back steps over the carriage returns the reads skipped, so the
    // same characters come again; the end of the file is never pushed.
    f = PakFOpen("pushed", "r");
    std::string first;
    for (int c; (c = PakFGetC(f)) >= 0;)
        first += static_cast<char>(c);
    EXPECT_EQ(first, "\na\nb");
    EXPECT_EQ(PakUnGetC(-1, f), -1);
    EXPECT_EQ(PakFTell(f), 7);
    for (auto it = first.rbegin(); it != first.rend(); ++it)
        PakUnGetC(*it, f);
    // The 7 bytes are CR LF a CR CR LF b. Pushing back from 7 goes to b at 6, LF at 5, over the
    // two CRs to a at 2, and to LF at 1. The CR at 0 is not stepped over, since no further
    // character is pushed.
    EXPECT_EQ(PakFTell(f), 1);
    std::string again;
    for (int c; (c = PakFGetC(f)) >= 0;)
        again += static_cast<char>(c);
    EXPECT_EQ(again, first);
    PakFClose(f);

    // Wide units: CR units are skipped; one byte left is the end.
    f = PakFOpen("odd", "r");
    EXPECT_EQ(PakFGetWC(f), 0x41);
    EXPECT_EQ(PakFGetWC(f), 0xFFFF);
    PakFClose(f);
}

TEST_F(PakTest, BulkCharacterReadsGiveWhatSingleReadsGive)
{
    // Carriage returns alone, doubled, before line feeds, at the end and on
    // both sides of the disk layer's 4096-byte reads.
    std::string bytes = "\r\nab\rc\r\r\nd";
    // Padding to 4095 bytes puts the CR at offset 4095 and its LF at 4096, on either side of the
    // first block boundary. The 4094 y's then run up to 8191, so the doubled CR straddles the
    // second boundary at 8192. The last byte is a CR with nothing after it.
    bytes += std::string(4095 - bytes.size(), 'x') + "\r\n" + std::string(4094, 'y') + "\r\r\nz\r";
    ASSERT_TRUE(pak->LoadPakFile(add("b.pak", archive({{"entry", bytes}}))));
    const std::string loose = add("loose.txt", bytes);
    const struct {
        std::string name;
        const char* mode;
    } cases[] = {{"entry", "r"}, {loose, "r"}, {loose, "rb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.mode);
        PakFileHandle* f = PakFOpen(c.name, c.mode);
        ASSERT_NE(f, nullptr);
        std::string single;
        for (int ch; (ch = PakFGetC(f)) >= 0;)
            single += static_cast<char>(ch);
        PakFSeek(f, 0, 0);
        // The two declarators are evaluated in order, so `first` is read before `second`. They are
        // pushed back in reverse, and the bulk read has to begin with them, which shows that it
        // honours pushed-back characters.
        const int first = PakFGetC(f), second = PakFGetC(f);
        PakUnGetC(second, f);
        PakUnGetC(first, f);
        std::string bulk;
        // 333 does not divide 4096, so chunk ends fall at varying places within the disk layer's
        // blocks.
        char chunk[333];
        for (std::size_t n; (n = PakFGetChars(chunk, sizeof chunk, f)) > 0;)
            bulk.append(chunk, n);
        EXPECT_EQ(bulk, single);
        PakFClose(f);
    }
}

TEST_F(PakTest, SeeksClampAndPushBackRereads)
{
    ASSERT_TRUE(pak->LoadPakFile(add("s.pak", archive({{"ten", "0123456789"}}))));
    PakFileHandle* f = PakFOpen("ten", "rb");
    struct Case {
        std::int32_t offset;
        int origin;
        std::int64_t position;
    };
    // Each case starts where the one before ended: 10 - 5 = 5, then 3, then 3 + 2 = 5, then 105
    // cut to 10, then -100 raised to 0. The unknown origin 9 leaves the position at 0, and 4 past
    // the end is cut to 10.
    const Case cases[] = {{-5, 2, 5}, {3, 0, 3}, {2, 1, 5}, {100, 1, 10}, {-100, 0, 0}, {7, 9, 0}, {4, 2, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(PakFSeek(f, c.offset, c.origin), 0);
        EXPECT_EQ(PakFTell(f), c.position) << c.offset << " from " << c.origin;
    }
    PakFSeek(f, 0, 0);
    EXPECT_EQ(PakFGetC(f), '0');
    EXPECT_EQ(PakUnGetC('z', f), 'z');
    EXPECT_EQ(PakFGetC(f), '0'); // the byte itself is read again
    EXPECT_EQ(PakUnGetC('a', f), 'a');
    EXPECT_EQ(PakUnGetC('b', f), 'b'); // never below 0
    EXPECT_EQ(PakFTell(f), 0);
    // Whole elements only; no byte is dropped.
    PakFSeek(f, 7, 0);
    char two[4];
    // Three bytes remain after position 7. They make one whole two-byte element, so 1 is returned,
    // yet the position moves to 10, past the odd third byte as well.
    EXPECT_EQ(PakFRead(two, 2, 2, f), 1u);
    EXPECT_EQ(PakFTell(f), 10);
    // An element size of 0 gives 0 elements, so callers need not check for it first.
    EXPECT_EQ(PakFRead(two, 0, 2, f), 0u);
    PakFClose(f);
}

TEST_F(PakTest, FindOrderAndFolders)
{
    ASSERT_TRUE(pak->LoadPakFile(
        add("f.pak", archive({{"images\\a.png", "1"}, {"images\\sub\\b.png", "22"}, {"images\\sub\\c.png", "3"},
                              {"images\\z.jpg", "4"}}))));
    // Collects the names a search yields from the archives and stops once it reaches the disk, so
    // files under the current folder cannot affect the result. Folders get a "/" appended. The
    // search is closed even when the loop ends early.
    auto names = [&](const char* pattern) {
        std::vector<std::string> out;
        PakFindFileData data;
        PakFindData* search = PakFindFirstFile(pattern, &data);
        for (bool more = search != nullptr; more; more = PakFindNextFile(search, &data)) {
            if (search->disk_active)
                break;
            out.push_back(data.name + ((data.attributes & platform::kAttributeFolder) ? "/" : ""));
        }
        if (search)
            PakFindClose(search);
        return out;
    };
    EXPECT_EQ(names("images\\*.png"), (std::vector<std::string>{"A.PNG"}));
    // Two entries lie below images\sub, but the folder is reported once, in its sorted place among
    // the files. The archive stores no folder records; SUB comes from the entries' names.
    EXPECT_EQ(names("images/*.*"), (std::vector<std::string>{"A.PNG", "SUB/", "Z.JPG"}));
    EXPECT_EQ(names("images\\sub\\*"), (std::vector<std::string>{"B.PNG", "C.PNG"}));
    EXPECT_TRUE(names("images\\a.png").empty()); // no '*': no entry matches

    PakFindFileData data;
    PakFindData* search = PakFindFirstFile("images\\sub\\*", &data);
    ASSERT_NE(search, nullptr);
    // The first match is b.png, whose data "22" is two bytes long. A record carries a single time,
    // so the creation time repeats the write time.
    EXPECT_EQ(data.size, 2u);
    EXPECT_EQ(data.lastWriteTime, 0x01D0000012345678ull);
    EXPECT_EQ(data.creationTime, data.lastWriteTime);
    PakFindClose(search);
    EXPECT_EQ(PakFindFirstFile("nothing\\*.x", &data), nullptr);
}

TEST_F(PakTest, SearchesGoOnWithTheDisk)
{
    add("dir/disk.png", "d");
    ASSERT_TRUE(pak->LoadPakFile(add("g.pak", archive({{"dir\\pak.png", "p"}}))));
    const CurrentFolder here(scratch.path());
    std::vector<std::string> seen;
    PakFindFileData data;
    PakFindData* search = PakFindFirstFile("dir\\*.png", &data);
    for (bool more = search != nullptr; more; more = PakFindNextFile(search, &data))
        seen.push_back(data.name);
    PakFindClose(search);
    // Archive matches come first, in their upper-case form; disk matches follow with the name as
    // it is on disk. The differing case shows which source each name came from.
    EXPECT_EQ(seen, (std::vector<std::string>{"PAK.PNG", "disk.png"}));
}

TEST_F(PakTest, HasEntryIgnoringExtensionLooksAtOneKey)
{
    ASSERT_TRUE(pak->LoadPakFile(add("h.pak", archive({{"images\\A-B.PNG", "1"}, {"images\\A.PNG", "2"},
                                                      {"sounds\\x.ogg", "3"}}))));
    // Keys are sorted, and "-" (0x2D) comes before "." (0x2E), so A-B.PNG is the first key after
    // the stem IMAGES\A. That one key does not match, and A.PNG behind it is not considered. The
    // extension given by the caller is ignored, so x.wav finds x.ogg.
    EXPECT_FALSE(pak->HasEntryIgnoringExtension("images/a"));
    EXPECT_TRUE(pak->HasEntryIgnoringExtension("sounds/x.wav"));
    EXPECT_FALSE(pak->HasEntryIgnoringExtension("sounds/y"));
}

TEST_F(PakTest, BadHeadersAddNoEntries)
{
    std::string good = archive({{"kept", "k"}});
    std::string bad_signature = good;
    // Scrambling is an XOR with a key, so a bit flipped in the stored byte is also flipped once
    // descrambled. Byte 0 belongs to the signature and byte 4 to the version; five bytes, as in
    // the short archive, end inside the 8-byte header.
    bad_signature[0] = static_cast<char>(bad_signature[0] ^ 1);
    std::string bad_version = good;
    bad_version[4] = static_cast<char>(bad_version[4] ^ 1);
    EXPECT_FALSE(pak->LoadPakFile(add("sig.pak", bad_signature)));
    EXPECT_FALSE(pak->LoadPakFile(add("ver.pak", bad_version)));
    EXPECT_FALSE(pak->LoadPakFile(add("short.pak", good.substr(0, 5))));
    EXPECT_FALSE(pak->LoadPakFile(scratch / "missing.pak"));
    EXPECT_FALSE(pak->FileExistsInPak("kept"));
}

TEST_F(PakTest, CorruptDirectoriesAreRefusedWhole)
{
    // Overwrites a stored size in place: least significant byte first, each byte XORed with the
    // key as the writer stores it, so the reader sees exactly `value`.
    auto scrambled_u32 = [](std::string& bytes, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(((value >> (8 * i)) & 0xFF) ^ kPakKey);
    };
    const std::string good = archive({{"a", "AAAA"}, {"b", "BB"}});
    // Layout: 8 header bytes, record a at 8 (size at 11), record b at 23
    // (size at 26), the end flag at 38, data from 39.
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string too_big = good;
    // The data begins at 39 and `a` takes 4 bytes, so b starts at 43 and a size of 3 would end at
    // 46 in a file of 45 bytes.
    scrambled_u32(too_big, 26, 3); // b claims one byte more than there is
    std::string huge = good;
    scrambled_u32(huge, 11, 0x7FFFFFFF);
    std::string overflow = good;
    // Together the sizes make 0xFFFFFFE0; added to the data start of 39 this is 0x100000007, which
    // 32 bits would cut to 7, a position inside the file. The bounds check must therefore not
    // wrap.
    scrambled_u32(overflow, 11, 0x7FFFFFF0);
    scrambled_u32(overflow, 26, 0x7FFFFFF0);
    std::string negative = good;
    // As a signed 32-bit number this is -16, which would move the next entry's data backwards.
    scrambled_u32(negative, 11, 0xFFFFFFF0);
    const Case cases[] = {
        {"data past the end", too_big},
        {"a size past the end", huge},
        {"offsets that overflow", overflow},
        {"a size above 2 GB", negative},
        {"a record cut in its name", good.substr(0, 10)},
        {"a record cut in its size", good.substr(0, 13)},
        {"no end flag and data missing", good.substr(0, 38)},
    };
    for (const Case& c : cases) {
        // A fresh interface for each case, so no entry can come from an earlier one. Several cases
        // have a valid record for `a` before the damage, and it must not be found either: records
        // become visible only if the whole directory is good.
        PakInterface own;
        ScratchFolder folder;
        ASSERT_TRUE(WriteFileBytes(folder / "x.pak", c.bytes));
        EXPECT_FALSE(own.LoadPakFile(folder / "x.pak")) << c.name;
        EXPECT_FALSE(own.FileExistsInPak("a")) << c.name;
        EXPECT_FALSE(own.FileExistsInPak("b")) << c.name;
    }
    // A directory that ends with the file and has no data is whole.
    PakWriter empty_data;
    empty_data.Add("e", "");
    std::string no_flag = empty_data.Build();
    // The only entry has no data, so the end flag is the last byte of the archive. Without it, the
    // end of the file closes the directory.
    no_flag.pop_back(); // the end flag
    PakInterface own;
    ASSERT_TRUE(WriteFileBytes(scratch / "noflag.pak", no_flag));
    EXPECT_TRUE(own.LoadPakFile(scratch / "noflag.pak"));
    EXPECT_TRUE(own.FileExistsInPak("e"));
}

TEST(PakFallback, WithoutAnInterfaceTheDiskIsUsed)
{
    // Holds only while no PakInterface is alive, so an interface kept by another test would break
    // this one.
    ASSERT_EQ(GetPakInterface(), nullptr);
    ScratchFolder scratch;
    ASSERT_TRUE(WriteFileBytes(scratch / "t.txt", "a\r\nb\rc"));
    // Text mode drops a CR right before an LF; binary mode keeps it.
    PakFileHandle* f = PakFOpen(scratch / "T.TXT", "r");
    ASSERT_NE(f, nullptr);
    std::string text;
    for (int c; (c = PakFGetC(f)) >= 0;)
        text += static_cast<char>(c);
    // Unlike archive reads, which skip each carriage return, the disk's text mode keeps the one
    // before "c" because no line feed follows it.
    EXPECT_EQ(text, "a\nb\rc");
    EXPECT_NE(PakFEof(f), 0);
    // Three bytes of push-back at the start.
    PakFSeek(f, 0, 0);
    const int a = PakFGetC(f), b = PakFGetC(f), c = PakFGetC(f);
    PakUnGetC(c, f);
    PakUnGetC(b, f);
    PakUnGetC(a, f);
    EXPECT_EQ(PakFGetC(f), 'a');
    EXPECT_EQ(PakFGetC(f), '\n');
    EXPECT_EQ(PakFGetC(f), 'b');
    PakFClose(f);

    f = PakFOpen(scratch / "t.txt", "rb");
    char buf[16];
    EXPECT_EQ(PakFRead(buf, 1, 16, f), 6u);
    EXPECT_EQ(std::string(buf, 6), "a\r\nb\rc");
    PakFSeek(f, 0, 0);
    // A wide unit takes the low byte first: 'a' (0x61) and CR (0x0D) make 0x0D61, which is not a
    // CR unit and so is returned.
    EXPECT_EQ(PakFGetWC(f), 'a' | ('\r' << 8));
    PakFClose(f);
    EXPECT_TRUE(PakFileExists(scratch / "t.txt"));
    EXPECT_EQ(PakFOpen(scratch / "none.txt", "r"), nullptr);
}

TEST(PakTool, APackedFolderReadsBackIdentically)
{
    const std::string tool = std::string(VORLANE_TOOLS_DIR) + "/pak";
    ScratchFolder scratch;
    std::string binary;
    for (int i = 0; i < 70000; ++i)
        binary += static_cast<char>((i * 7919) & 0xFF);
    const std::pair<std::string, std::string> files[] = {
        {"Readme.txt", "line one\r\nline two\n"},
        {"images/Hero.png", binary},
        {"xml/deep/er/\xE6.xml", "<a/>"}, // a Cyrillic name (windows-1251 here, UTF-8 on disk)
        {"empty.dat", ""},
    };
    for (const auto& f : files)
        ASSERT_TRUE(WriteFileBytes(scratch / ("src/" + f.first), f.second));
    // Single quotes keep the shell from splitting paths that contain spaces. The scratch path
    // already ends in a separator, so the names are appended directly.
    const std::string pack = "'" + tool + "' pack '" + scratch.path() + "src' '" + scratch.path() + "out.pak' > /dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0);

    PakInterface pak;
    ASSERT_TRUE(pak.LoadPakFile(scratch / "out.pak"));
    const std::pair<std::string, std::string> expected[] = {
        {"README.TXT", files[0].second},
        {"images\\hero.png", files[1].second},
        {"XML/DEEP/ER/\xE6.xml", files[2].second}, // the name is windows-1251 in the archive
        {"empty.dat", ""},
    };
    for (const auto& e : expected) {
        PakFileHandle* f = pak.FOpen(e.first, "rb");
        ASSERT_NE(f, nullptr) << e.first;
        // Without this check a file found on disk could pass for the archive's, and the size below
        // is read from the record.
        ASSERT_NE(f->record, nullptr) << e.first;
        std::string data(static_cast<std::size_t>(f->record->size), '\0');
        EXPECT_EQ(pak.FRead(data.data(), 1, data.size(), f), data.size());
        EXPECT_EQ(data, e.second) << e.first;
        pak.FClose(f);
    }
    const std::string extract = "'" + tool + "' extract '" + scratch.path() + "out.pak' '" + scratch.path() + "back'";
    ASSERT_EQ(std::system(extract.c_str()), 0);
    for (const auto& f : files)
        EXPECT_EQ(ReadFileBytes(scratch / ("back/" + f.first)), f.second) << f.first;
}

TEST(PakTool, ExtractRefusesNamesThatLeaveTheFolder)
{
    const std::string tool = std::string(VORLANE_TOOLS_DIR) + "/pak";
    ScratchFolder scratch;
    PakWriter writer;
    writer.Add("good.txt", "g");
    writer.Add("..\\escaped.txt", "bad");
    writer.Add("/abs.txt", "bad");
    writer.Add("a\\..\\..\\up.txt", "bad");
    ASSERT_TRUE(WriteFileBytes(scratch / "evil.pak", writer.Build()));
    // The target lies two folders deep, so a name that climbed out of it would land in scratch/in,
    // where the checks below look, and not outside the scratch folder.
    const std::string extract = "'" + tool + "' extract '" + scratch.path() + "evil.pak' '" + scratch.path() +
                                "in/side' 2> /dev/null";
    EXPECT_NE(std::system(extract.c_str()), 0);
    // The tool reports failure, yet the harmless entry has been written: a refused name does not
    // undo the other entries.
    EXPECT_EQ(ReadFileBytes(scratch / "in/side/good.txt"), "g");
    EXPECT_FALSE(platform::FileExists(scratch / "in/escaped.txt"));
    EXPECT_FALSE(platform::FileExists(scratch / "in/up.txt"));
    EXPECT_FALSE(platform::FileExists("/abs.txt"));
}
