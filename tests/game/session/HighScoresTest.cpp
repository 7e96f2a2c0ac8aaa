/*
 * Tests how a high score table is loaded, changed and saved, mostly by comparing bytes on disk. A
 * byte builder spells out a file, the fixture writes it and loads a table from it, and the test
 * then inserts rows or sets faults and looks at the table, the file and the portraits beside it.
 * Tests share the score folder and the global property managers, so the fixture resets both around
 * each test. A changed table is also written when it goes out of scope, which is why some tests
 * close a block before they read the file.
 */
#include "game/session/HighScores.h"

#include "SessionTestSupport.h"
#include "framework/display/MemoryImage.h"
#include "framework/util/MTRand.h"
#include "game/base/GamePaths.h"
#include "platform/files/FileFaults.h"
#include "platform/files/FileSystem.h"
#include "platform/ScratchFolder.h"
#include "quobel/PropertyManagers.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using vanto::quobel_game::vor_lane::HighScoresRecord;
using vanto::quobel_game::vor_lane::HighScoresTable;
using vanto::quobel_game::vor_lane::head_picture_path;
using vanto::quobel_game::vor_lane::highscores_file_path;
using vanto::quobel_game::vor_lane::highscores_folder;

namespace {

// Little-endian bytes of the file's fields.
struct Bytes {
    std::string data;
    // The tag goes in bare, with no length before it: 17 characters and then the number 2, so the
    // header takes 21 bytes.
    Bytes& header()
    {
        data += "vanto::io::Stream";
        return i32(2);
    }
    // Goes through unsigned so that shifting a negative value is plain bit work. 500 (0x1F4)
    // becomes F4 01 00 00, and -2 becomes FE FF FF FF.
    Bytes& i32(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    // The length counts UTF-16 units, not bytes, and each unit follows low byte first. "Ann" takes
    // 4 + 6 = 10 bytes.
    Bytes& name(const std::u16string& text)
    {
        i32(static_cast<std::int32_t>(text.size()));
        for (char16_t c : text) {
            data += static_cast<char>(c & 0xFF);
            data += static_cast<char>(c >> 8);
        }
        return *this;
    }
    // The leading 1 is the record's version, and the mode at the end belongs to that version;
    // version 0 stops after the points. A record for "Ann" takes 4 + 10 + 4 + 4 + 4 = 26 bytes.
    Bytes& record(const std::u16string& n, std::int32_t days, std::int32_t points, std::int32_t mode)
    {
        return i32(1).name(n).i32(days).i32(points).i32(mode);
    }
};

// A file that can't be opened reads as an empty string, the same as an empty file, so presence has
// to be checked separately.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& bytes)
{
    // The fixture removes the folder before each test, and an ofstream doesn't create missing
    // folders.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before a table loads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

HighScoresRecord row(const std::u16string& name, std::int32_t days, std::int32_t points, std::int32_t mode = 0)
{
    HighScoresRecord r;
    r.name = name;
    r.days = days;
    r.points = points;
    r.mode = mode;
    return r;
}

std::shared_ptr<Kivo::MemoryImage> high_scores_picture(std::uint32_t colour)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(3, 2);
    // The bound is 3 * 2 pixels and has to change with the size above. Width and height differ, so
    // a load that swapped them would be noticed.
    for (int i = 0; i < 6; ++i)
        image->GetBits()[i] = colour;
    image->BitsChanged();
    return image;
}

struct HighScoresTest : ::testing::Test {
    HighScoresTest()
    {
        session_test::user_data_folder();
        // Files left by an earlier run would otherwise be loaded as this test's table. A folder
        // that doesn't exist is no error here.
        std::filesystem::remove_all(highscores_folder());
        managers.disable_saving();
        managers.add(vanto::quobel::common_property_manager_id, "");
        vanto::quobel::PropertyManagers::set_instance(&managers);
        // Default rows are drawn at random; a fixed seed gives the same draws in each run.
        Kivo::SRand(7);
    }
    ~HighScoresTest() override
    {
        platform::ClearFileFaults();
        // The global instance points at a member of this fixture. It has to be cleared here, in
        // the destructor's body, because the member is destroyed right after it.
        vanto::quobel::PropertyManagers::set_instance(nullptr);
        std::filesystem::remove_all(highscores_folder());
    }

    // A table loaded from those file bytes; it is not saved at its end.
    void load_bytes(HighScoresTable& table, const std::string& bytes)
    {
        write_file(highscores_file_path(), bytes);
        table.load(nullptr);
    }

    vanto::quobel::PropertyManagers managers;
};

TEST_F(HighScoresTest, WritesTheHeaderTheCountAndVersionOneRecords)
{
    {
        HighScoresTable table;
        load_bytes(table, Bytes().header().i32(2).record(u"Ann", 10, 500, 0).record(u"Bo", 12, 400, 0).data);
        ASSERT_EQ(table.records.size(), 2u);
        table.records[1].mode = 1;
        table.records[1].name = u"\u0411\u043E";
        // 450 points fall between 500 and 400, so Cy takes index 1. The table keeps its two rows,
        // and Bo's row, edited just above, drops out and leaves no trace in the file.
        ASSERT_EQ(table.insert(row(u"Cy", 3, 450, 1)), 1);
    }
    // Nothing called save(): the changed table was written when the block above ended.
    EXPECT_EQ(read_file(highscores_file_path()),
              Bytes().header().i32(2).record(u"Ann", 10, 500, 0).record(u"Cy", 3, 450, 1).data);
    EXPECT_FALSE(platform::FileExists(highscores_file_path() + ".tmp"));
}

TEST_F(HighScoresTest, ReadsEveryStoredForm)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::int32_t> modes;
    };
    // The same reader has to tell these forms apart by their first words: a file without a header
    // starts at the count, and a -2 may stand before the count. Records of version 0 carry no mode
    // and read as mode 0.
    const Case cases[] = {
        {"headerless", Bytes().i32(1).record(u"Ann", 10, 500, 1).data, {1}},
        {"a -2 word before the count", Bytes().header().i32(-2).i32(2).record(u"Ann", 10, 500, 1)
                                           .record(u"Bo", 1, 2, 0).data, {1, 0}},
        {"version 0 records", Bytes().header().i32(2).i32(0).name(u"Ann").i32(10).i32(500)
                                  .i32(0).name(u"Bo").i32(1).i32(2).data, {0, 0}},
        {"an empty table", Bytes().header().i32(0).data, {}},
    };
    for (const Case& c : cases) {
        HighScoresTable table;
        load_bytes(table, c.bytes);
        // Reading an older form doesn't count as a change, so it alone is no reason to rewrite the
        // file.
        EXPECT_FALSE(table.changed()) << c.what;
        ASSERT_EQ(table.records.size(), c.modes.size()) << c.what;
        for (std::size_t i = 0; i < c.modes.size(); ++i)
            EXPECT_EQ(table.records[i].mode, c.modes[i]) << c.what << " " << i;
        if (!c.modes.empty()) {
            EXPECT_EQ(table.records[0].name, u"Ann") << c.what;
            EXPECT_EQ(table.records[0].points, 500) << c.what;
        } else {
            // An insert keeps the number of rows, so a table of none refuses even 99999 points.
            EXPECT_EQ(table.insert(row(u"Dee", 1, 99999)), -1);
        }
    }
}

TEST_F(HighScoresTest, DamagedFilesGiveTheDefaultTable)
{
    const std::string good = Bytes().header().i32(2).record(u"Ann", 10, 500, 1).record(u"Bo", 1, 2, 0).data;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // One bad field discards the whole file: in the first case Ann's record is complete, yet only
    // one byte of Bo's mode is left and the defaults replace both. Unlike -2, a count of -5 is not
    // a marker. The long name would need 0xFFFFFFE0 bytes, more than a signed 32-bit size can
    // hold.
    const Case cases[] = {
        {"cut inside the last record", good.substr(0, good.size() - 3)},
        {"a negative count", Bytes().header().i32(-5).record(u"Ann", 10, 500, 1).data},
        {"a count beyond the bytes", Bytes().header().i32(1000000).record(u"Ann", 10, 500, 1).data},
        {"a name longer than the file", Bytes().header().i32(1).i32(1).i32(0x7FFFFFF0).data},
        {"nothing", ""},
    };
    for (const Case& c : cases) {
        HighScoresTable table;
        load_bytes(table, c.bytes);
        EXPECT_TRUE(table.changed()) << c.what;
        ASSERT_EQ(table.records.size(), 20u) << c.what;
        for (const HighScoresRecord& r : table.records) {
            EXPECT_EQ(r.mode, 0) << c.what;
            EXPECT_GE(r.points, 5000) << c.what;
            EXPECT_LE(r.points, 22500) << c.what;
            // Default points are 5000 plus a multiple of 175, up to 100 steps: 5000 + 100 * 175 =
            // 22500.
            EXPECT_EQ((r.points - 5000) % 175, 0) << c.what;
            EXPECT_GE(r.days, 100) << c.what;
            EXPECT_LE(r.days, 200) << c.what;
        }
        // The unreadable file stays beside the table that replaces it.
        EXPECT_FALSE(std::filesystem::exists(highscores_file_path())) << c.what;
        EXPECT_EQ(read_file(highscores_file_path() + ".damaged"), c.bytes) << c.what;
        std::filesystem::remove_all(highscores_folder());
    }
    // A missing file is no damage: nothing is kept aside.
    HighScoresTable table;
    table.load(nullptr);
    EXPECT_EQ(table.records.size(), 20u);
    EXPECT_FALSE(std::filesystem::exists(highscores_file_path() + ".damaged"));
}

TEST_F(HighScoresTest, DefaultRowsTakeTheirConfiguredValues)
{
    // Nodes number the rows from 1, so record_3 sets records[2]. The values must be in place
    // before load(), which builds the default rows because there is no file.
    auto* node = managers.find(vanto::quobel::common_property_manager_id)->create_node("root/highscores/record_3");
    property_test::add(node, "points", "777");
    property_test::add(node, "days", "5");
    HighScoresTable table;
    table.load(nullptr);
    ASSERT_EQ(table.records.size(), 20u);
    // 777 is below the 5000 at which drawn points start, so it can only come from the node.
    EXPECT_EQ(table.records[2].points, 777);
    EXPECT_EQ(table.records[2].days, 5);
    // Rows keep the order 1 to 20, unsorted; the seeded draws differ.
    EXPECT_NE(table.records[0].points, 777);
}

// Rows rank by more points, then by fewer days, and a new row goes after those equal to it. Each
// accepted row pushes the last one out.
TEST_F(HighScoresTest, InsertKeepsTheTableSizeAndTheOrderOfEquals)
{
    HighScoresTable table;
    load_bytes(table, Bytes().header().i32(3).record(u"A", 10, 500, 0).record(u"B", 10, 400, 0)
                          .record(u"C", 20, 400, 0).data);
    // As many points as C but 21 days against 20 puts this row below the last place, so it is
    // refused and there is nothing to save.
    EXPECT_EQ(table.insert(row(u"worse", 21, 400)), -1);
    EXPECT_FALSE(table.changed());
    EXPECT_EQ(table.insert(row(u"equal to B", 10, 400)), 2) << "after the equal row";
    EXPECT_TRUE(table.changed());
    // Five days beat B's ten at 400 points, so the row goes in ahead of B, and "equal to B" falls
    // off the end.
    EXPECT_EQ(table.insert(row(u"fewer days", 5, 400)), 1);
    ASSERT_EQ(table.records.size(), 3u);
    EXPECT_EQ(table.records[0].name, u"A");
    EXPECT_EQ(table.records[1].name, u"fewer days");
    EXPECT_EQ(table.records[2].name, u"B");
    // Points compare unsigned: a negative count of points is the most.
    EXPECT_EQ(table.insert(row(u"huge", 1, -1)), 0);
}

TEST_F(HighScoresTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    const std::string old = Bytes().header().i32(1).record(u"Ann", 10, 500, 0).data;
    using Step = platform::FileFaultStep;
    for (Step step : {Step::Open, Step::Write, Step::Close, Step::Sync, Step::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        HighScoresTable table;
        // Puts the old bytes back for each step, whatever the previous round's table left in the
        // file.
        load_bytes(table, old);
        ASSERT_EQ(table.insert(row(u"Bo", 1, 900)), 0);
        // The table is written to the temporary file and then renamed over the real one. The
        // rename fault is therefore set on the final name and the other faults on the temporary
        // one.
        platform::SetFileFault(step, step == Step::Rename ? "highscores.hs" : "highscores.hs.tmp");
        EXPECT_FALSE(table.save());
        // Shows that the save failed at the chosen step and not for some other reason before it.
        EXPECT_GT(platform::FileFaultHits(), 0);
        platform::ClearFileFaults();
        EXPECT_EQ(read_file(highscores_file_path()), old);
        EXPECT_FALSE(platform::FileExists(highscores_file_path() + ".tmp"));
        EXPECT_TRUE(table.changed()) << "written at the next save";
    }
}

TEST_F(HighScoresTest, PortraitsFollowTheirRows)
{
    {
        HighScoresTable table;
        load_bytes(table, Bytes().header().i32(2).record(u"Ann", 10, 500, 0).record(u"Bo", 12, 400, 0).data);
        table.records[0].portrait = high_scores_picture(0xFF102030);
        table.records[1].portrait = high_scores_picture(0xFF405060);
        // Cy takes place 1 from Bo. Portrait files are named by place, not by player, so the
        // second file name now belongs to a row without a picture.
        ASSERT_EQ(table.insert(row(u"Cy", 1, 450)), 1);
        // Saved by hand because the write at the end of the block has no result to check.
        ASSERT_TRUE(table.save());
    }
    // Cy's row has no portrait: Bo's old one must not stand beside it.
    EXPECT_TRUE(platform::FileExists(head_picture_path(0)));
    EXPECT_FALSE(platform::FileExists(head_picture_path(1)));

    HighScoresTable table;
    table.load(nullptr);
    ASSERT_EQ(table.records.size(), 2u);
    ASSERT_TRUE(table.records[0].portrait);
    EXPECT_EQ(table.records[0].portrait->GetWidth(), 3);
    EXPECT_EQ(table.records[0].portrait->GetHeight(), 2);
    EXPECT_FALSE(table.records[1].portrait);
    EXPECT_FALSE(table.changed());
}

TEST_F(HighScoresTest, TheTableAndItsPortraitsAreNeverWrittenThroughALink)
{
    platform_test::ScratchFolder outside_folder;
    const std::string outside = outside_folder / "outside.txt";
    ASSERT_TRUE(platform_test::WriteFileBytes(outside, "not a table"));
    namespace fs = std::filesystem;
    // The links need an existing folder, and the fixture has just removed it. The table's own name
    // gets no link, since load_bytes() writes there with a plain ofstream, which would follow it.
    fs::create_directories(fs::path(highscores_folder()));
    // Links at the temporary names and at the portraits' own names.
    for (const std::string& name : {highscores_file_path() + ".tmp", head_picture_path(0), head_picture_path(0) + ".tmp",
                                    head_picture_path(1), head_picture_path(1) + ".tmp"})
        fs::create_symlink(fs::path(outside), fs::path(name));
    {
        HighScoresTable table;
        load_bytes(table, Bytes().header().i32(2).record(u"Ann", 10, 500, 0).record(u"Bo", 12, 400, 0).data);
        table.records[0].portrait = high_scores_picture(0xFF102030);
        table.records[1].portrait = high_scores_picture(0xFF405060);
        // 600 points put Cy first. Ann moves to place 1 with her portrait, and Bo drops out with
        // his.
        ASSERT_EQ(table.insert(row(u"Cy", 1, 600)), 0);
        ASSERT_TRUE(table.save());
    }
    EXPECT_EQ(read_file(outside), "not a table");
    for (const std::string& name : {highscores_file_path(), head_picture_path(1)}) {
        // is_regular_file() follows links and would accept one to the outside file, so the name is
        // first checked for being a link itself.
        EXPECT_FALSE(fs::is_symlink(fs::path(name))) << name;
        EXPECT_TRUE(fs::is_regular_file(fs::path(name))) << name;
    }
    // Cy has no portrait: the link of its place goes, nothing is written.
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(head_picture_path(0)))));
    // symlink_status() looks at the name itself, so even a link whose target is gone would count
    // as left behind.
    for (const std::string& name : {highscores_file_path(), head_picture_path(1)})
        EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(name + ".tmp")))) << name;
    HighScoresTable table;
    table.load(nullptr);
    ASSERT_EQ(table.records.size(), 2u);
    EXPECT_EQ(table.records[0].name, u"Cy");
    ASSERT_TRUE(table.records[1].portrait);
    EXPECT_EQ(table.records[1].portrait->GetWidth(), 3);
}

} // namespace
