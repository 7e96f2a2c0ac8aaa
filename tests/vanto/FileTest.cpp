#include "StreamFixtures.h"

#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "vanto/file/File.h"
#include "vanto/io/FileStream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

using namespace stream_fixtures;
using vanto::FileMode;

namespace {

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = platform::CreateTempFolder("vanto_file_test");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override { platform::DeleteTree(folder_); }

    std::string path(const char* name) const { return folder_ + name; }

    void put(const char* name, const std::string& bytes) const
    {
        vanto::File f;
        ASSERT_TRUE(f.open(path(name).c_str(), FileMode::out | FileMode::trunc | FileMode::binary));
        ASSERT_EQ(f.write(bytes.data(), static_cast<std::int32_t>(bytes.size())), static_cast<std::int32_t>(bytes.size()));
    }

    std::string get(const char* name) const
    {
        vanto::File f;
        if (!f.open(path(name).c_str(), FileMode::in | FileMode::binary))
            return "<missing>";
        std::string bytes(static_cast<std::size_t>(f.size()), '\0');
        f.read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        return bytes;
    }

    std::string folder_;
};

} // namespace

TEST_F(FileTest, OpenModesKeepOrCutContents)
{
    put("f", std::string(100, 'x'));
    {
        vanto::File f;
        ASSERT_TRUE(f.open(path("f").c_str(), FileMode::out));
        EXPECT_FALSE(f.open(path("f").c_str(), FileMode::out));  // already open
        EXPECT_EQ(f.write("0123456789", 10), 10);
    }
    EXPECT_EQ(get("f"), "0123456789" + std::string(90, 'x'));
    {
        vanto::File f;
        ASSERT_TRUE(f.open(path("f").c_str(), FileMode::out | FileMode::trunc));
        f.write("0123456789", 10);
    }
    EXPECT_EQ(get("f"), "0123456789");
    {
        vanto::File f;
        ASSERT_TRUE(f.open(path("f").c_str(), FileMode::out | FileMode::app));
        f.write("ab", 2);
    }
    EXPECT_EQ(get("f"), "0123456789ab");

    vanto::File missing;
    EXPECT_FALSE(missing.open(path("nothing").c_str(), FileMode::in));
    EXPECT_FALSE(missing.is_open());
    EXPECT_FALSE(missing.close());
    EXPECT_FALSE(missing.open(path("f").c_str(), FileMode::in | FileMode::app));  // no such mode
}

TEST_F(FileTest, TextModeReadsTranslateLineEndsAndStopAtCtrlZ)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"CR LF becomes LF", "a\r\nb", "a\nb"},
        {"CR before another byte stays", "a\rb", "a\rb"},
        {"CR at the end of the file stays", "ab\r", "ab\r"},
        {"Ctrl-Z ends the data", std::string("ab\x1A" "cd"), "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("t", c.bytes);
        vanto::File f;
        ASSERT_TRUE(f.open(path("t").c_str(), FileMode::in));
        char buffer[16] = {};
        const std::int32_t n = f.read(buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), c.expected);
        EXPECT_EQ(f.read(buffer, sizeof buffer), 0);
    }
    // A CR that ends one read looks at the next byte.
    put("t", "a\r\nb");
    vanto::File f;
    ASSERT_TRUE(f.open(path("t").c_str(), FileMode::in));
    char two[2];
    EXPECT_EQ(f.read(two, 2), 1);
    EXPECT_EQ(two[0], 'a');
    EXPECT_EQ(f.read(two, 2), 2);
    EXPECT_EQ(std::string(two, 2), "\nb");
}

TEST_F(FileTest, SeeksAndAttachedDescriptors)
{
    put("s", std::string(50, 's'));
    vanto::File f;
    ASSERT_TRUE(f.open(path("s").c_str(), FileMode::in | FileMode::binary));
    EXPECT_EQ(f.size(), 50);
    EXPECT_EQ(f.seek(-50, 2), 0);
    EXPECT_EQ(f.seek(-51, 2), -1);
    EXPECT_EQ(f.seek(-1, 0), -1);
    EXPECT_EQ(f.seek(5, 3), -1);
    EXPECT_EQ(f.seek(7, 0), 7);
    EXPECT_EQ(f.seek(3, 1), 10);

    vanto::File attached;
    ASSERT_TRUE(attached.attach(f.descriptor(), FileMode::in | FileMode::binary));
    EXPECT_TRUE(attached.close());
    char c = 0;
    EXPECT_EQ(f.read(&c, 1), 1);  // the owner's descriptor is still open
}

TEST_F(FileTest, FileBufWritesWhenFullSyncedSeekedOrClosed)
{
    vanto::io::FileBuf buffer;
    ASSERT_NE(buffer.open(path("b").c_str(), FileMode::out | FileMode::trunc | FileMode::binary), nullptr);
    const std::string chunk(4095, 'q');
    buffer.sputn(chunk.data(), 4095);
    EXPECT_EQ(get("b"), "");
    buffer.sputc('q');
    EXPECT_EQ(get("b").size(), 4096u);
    buffer.sputn("ab", 2);
    EXPECT_EQ(buffer.pubsync(), 0);
    EXPECT_EQ(get("b").size(), 4098u);
    buffer.sputn("cd", 2);
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::beg), 0);
    EXPECT_EQ(get("b").size(), 4100u);
    EXPECT_EQ(buffer.close(), &buffer);
    EXPECT_EQ(buffer.close(), nullptr);
}

TEST_F(FileTest, FileBufCountsTheBytesLeftAcrossFillsSeeksGrowthAndWrites)
{
    put("n", std::string(10000, 'x'));
    vanto::io::FileBuf buffer;
    ASSERT_NE(buffer.open(path("n").c_str(), FileMode::in | FileMode::out | FileMode::binary), nullptr);
    std::string got(5000, '\0');
    auto take = [&](std::streamsize n) { return buffer.sgetn(got.data(), n); };
    ASSERT_EQ(take(100), 100);
    EXPECT_EQ(buffer.bytes_left(), 9900);
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur), 100);
    ASSERT_EQ(take(4900), 4900); // into the second fill
    EXPECT_EQ(buffer.bytes_left(), 5000);
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur), 5000);

    // Bytes added behind the reader count once the buffer reads on.
    {
        vanto::File more;
        ASSERT_TRUE(more.open(path("n").c_str(), FileMode::out | FileMode::app | FileMode::binary));
        ASSERT_EQ(more.write(std::string(1000, 'y').data(), 1000), 1000);
    }
    ASSERT_EQ(take(4000), 4000); // past the third fill
    EXPECT_EQ(buffer.bytes_left(), 2000);
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur), 9000);

    EXPECT_EQ(buffer.pubseekpos(10500), 10500);
    EXPECT_EQ(buffer.bytes_left(), 500);
    EXPECT_EQ(buffer.in_avail(), 500);
    EXPECT_EQ(buffer.sbumpc(), 'y');
    EXPECT_EQ(buffer.bytes_left(), 499);

    // Written past the end, then read again from the start: the new size.
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::end), 11000);
    EXPECT_EQ(buffer.sputn("zz", 2), 2);
    EXPECT_EQ(buffer.bytes_left(), -1); // while writing
    EXPECT_EQ(buffer.pubseekpos(0), 0);
    EXPECT_EQ(buffer.bytes_left(), 11002);
    EXPECT_EQ(buffer.sbumpc(), 'x');
    EXPECT_EQ(buffer.bytes_left(), 11001);
}

// A fill that found the end knows the size without asking again; bytes
// added after it are still read and counted once the reader reads on.
TEST_F(FileTest, FileBufReadsAndCountsBytesAddedAfterItFoundTheEnd)
{
    put("g", std::string(5000, 'x'));
    vanto::io::FileBuf buffer;
    ASSERT_NE(buffer.open(path("g").c_str(), FileMode::in | FileMode::binary), nullptr);
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur), 0);
    std::string got(5000, '\0');
    ASSERT_EQ(buffer.sgetn(got.data(), 4990), 4990);
    EXPECT_EQ(buffer.bytes_left(), 10);
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur), 4990);
    {
        vanto::File more;
        ASSERT_TRUE(more.open(path("g").c_str(), FileMode::out | FileMode::app | FileMode::binary));
        ASSERT_EQ(more.write(std::string(300, 'y').data(), 300), 300);
    }
    ASSERT_EQ(buffer.sgetn(got.data(), 10), 10);
    EXPECT_EQ(buffer.sgetc(), 'y');
    EXPECT_EQ(buffer.bytes_left(), 300);
    EXPECT_EQ(buffer.sgetn(got.data(), 400), 300);
    EXPECT_EQ(buffer.bytes_left(), 0);
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur), 5300);
}

namespace {

// A file that counts what its buffer asks of it.
class CountingFile : public vanto::File {
public:
    std::int32_t size() override
    {
        ++sizes;
        return File::size();
    }
    std::int32_t read(void* buffer, std::int32_t count) override
    {
        asked.push_back(count);
        return File::read(buffer, count);
    }
    int sizes = 0;
    std::vector<std::int32_t> asked;
};

// A buffer told the position and size of the file just opened, with room
// for exactly `room` bytes.
class ToldFileBuf : public vanto::io::BasicFileBuf {
public:
    ToldFileBuf(CountingFile& file, std::int32_t size, std::string& room) : BasicFileBuf(&file)
    {
        know_position(0);
        know_size(size);
        setbuf(room.data(), static_cast<std::streamsize>(room.size()));
    }
};

} // namespace

// A fill that takes exactly the bytes the opener saw keeps knowing the end:
// no second read to find it, no asking the size, and telling the position
// forgets nothing.  Bytes added afterwards are found by the fill after.
TEST_F(FileTest, FileBufToldTheSizeReadsTheWholeFileOnceAndKeepsItsEnd)
{
    put("k", std::string(3000, 'k'));
    CountingFile file;
    ASSERT_TRUE(file.open(path("k").c_str(), FileMode::in | FileMode::binary));
    std::string room(3000, '\0');
    ToldFileBuf buffer(file, 3000, room);
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur), 0);
    std::string got(3000, '\0');
    ASSERT_EQ(buffer.sgetn(got.data(), 3000), 3000);
    EXPECT_EQ(got, std::string(3000, 'k'));
    EXPECT_EQ(buffer.bytes_left(), 0);
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur), 3000);
    EXPECT_EQ(buffer.bytes_left(), 0);
    EXPECT_EQ(file.asked, std::vector<std::int32_t>{3000});
    EXPECT_EQ(file.sizes, 0);

    {
        vanto::File more;
        ASSERT_TRUE(more.open(path("k").c_str(), FileMode::out | FileMode::app | FileMode::binary));
        ASSERT_EQ(more.write("zz", 2), 2);
    }
    EXPECT_EQ(buffer.sgetn(got.data(), 10), 2);
    EXPECT_EQ(got.substr(0, 2), "zz");
    EXPECT_EQ(buffer.bytes_left(), 0);
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur), 3002);
    EXPECT_EQ(file.sizes, 0);
}

// A text fill gives fewer characters than the bytes it took: once it is all
// read, nothing is left, whatever was known of the position before.
TEST_F(FileTest, TextModeFillsLeaveNoBytesOnceAllIsRead)
{
    std::string lines;
    for (int i = 0; i < 3000; ++i)
        lines += "a\r\n";
    put("t", lines);
    vanto::io::FileBuf buffer;
    ASSERT_NE(buffer.open(path("t").c_str(), FileMode::in), nullptr);
    EXPECT_EQ(buffer.bytes_left(), 9000);
    std::string got(9000, '\0');
    EXPECT_EQ(buffer.sgetn(got.data(), 9000), 6000);
    EXPECT_EQ(buffer.bytes_left(), 0);
}

TEST_F(FileTest, TextModeBufferSeeks)
{
    put("r", "a\r\nb\r\nc");
    vanto::io::FileBuf buffer;
    ASSERT_NE(buffer.open(path("r").c_str(), FileMode::in), nullptr);
    EXPECT_EQ(buffer.sbumpc(), 'a');
    // Unread "\nb\nc": 4 characters, 6 bytes on disk.
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur), 1);
    EXPECT_EQ(buffer.pubseekoff(1, std::ios_base::cur), -1);
    EXPECT_EQ(buffer.pubseekoff(1, std::ios_base::beg), -1);
    EXPECT_EQ(buffer.sgetc(), '\n');
    // Put-back at the start of the get area.
    vanto::io::FileBuf other;
    ASSERT_NE(other.open(path("r").c_str(), FileMode::in | FileMode::binary), nullptr);
    EXPECT_EQ(other.sgetc(), 'a');
    EXPECT_EQ(other.sputbackc('z'), 'z');
    EXPECT_EQ(other.sbumpc(), 'z');
    EXPECT_EQ(other.sbumpc(), 'a');
    EXPECT_EQ(other.pubseekoff(2, std::ios_base::cur), 3);
    EXPECT_EQ(other.sbumpc(), 'b');
}

// Characters put back before the start of the get area are read back in
// order, none lost, as far as the put-back storage reaches; one more is
// refused, not taken in place of another.
TEST_F(FileTest, PutBacksBeforeTheAreaAreAllReadBack)
{
    put("q", "ab");
    vanto::io::FileBuf buffer;
    ASSERT_NE(buffer.open(path("q").c_str(), FileMode::in | FileMode::binary), nullptr);
    EXPECT_EQ(buffer.sgetc(), 'a');
    const std::string back = "12345678";
    for (auto c = back.rbegin(); c != back.rend(); ++c)
        EXPECT_EQ(buffer.sputbackc(*c), *c);
    EXPECT_EQ(buffer.sputbackc('9'), std::char_traits<char>::eof());
    EXPECT_EQ(buffer.in_avail(), 8);
    std::string got;
    for (int c = buffer.sbumpc(); c != std::char_traits<char>::eof(); c = buffer.sbumpc())
        got += static_cast<char>(c);
    EXPECT_EQ(got, back + "ab");
    // Read back, they can be put back again (the same ones, or others).
    vanto::io::FileBuf again;
    ASSERT_NE(again.open(path("q").c_str(), FileMode::in | FileMode::binary), nullptr);
    EXPECT_EQ(again.sgetc(), 'a');
    EXPECT_EQ(again.sputbackc('x'), 'x');
    EXPECT_EQ(again.sputbackc('y'), 'y');
    EXPECT_EQ(again.sbumpc(), 'y');
    EXPECT_EQ(again.sbumpc(), 'x');
    EXPECT_EQ(again.sungetc(), 'x');
    EXPECT_EQ(again.sputbackc('z'), 'z');
    EXPECT_EQ(again.sbumpc(), 'z');
    EXPECT_EQ(again.sbumpc(), 'x');
    EXPECT_EQ(again.sbumpc(), 'a');
}

TEST_F(FileTest, ObjectStreamFilesRoundTrip)
{
    auto n = std::make_shared<Node>();
    n->name = "saved";
    n->peers = {n};
    {
        OFStream os(path("game.sav"));
        os << n << std::string("tail");
        os.close();
        EXPECT_TRUE(os.good());
    }
    EXPECT_EQ(get("game.sav").substr(0, 21), header(2));
    IFStream is(path("game.sav"));
    std::shared_ptr<Node> back;
    std::string tail;
    is >> back >> tail;
    EXPECT_EQ(back->name, "saved");
    EXPECT_EQ(back->peers.at(0).lock(), back);
    EXPECT_EQ(tail, "tail");
    n->peers.clear();
    back->peers.clear();
}

// Values the file buffer holds are taken straight from it, the others
// through the full read: strings, wide strings and counts read the same
// wherever the fills cut them, and a count checks against the whole file,
// not only what a fill holds.
TEST_F(FileTest, StreamValuesReadTheSameWhereverTheFillsCutThem)
{
    std::vector<std::string> texts;
    std::vector<std::u16string> wides;
    for (int i = 0; i < 300; ++i) {
        texts.push_back(std::string(static_cast<std::size_t>(i % 37), static_cast<char>('a' + i % 26)));
        wides.push_back(std::u16string(static_cast<std::size_t>(i % 23), static_cast<char16_t>(0x4E00 + i)));
    }
    const std::vector<std::string> tail(500, "xy"); // 500 counted strings of 6 bytes each: past one fill
    {
        OFStream os(path("values.sav"));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            os << texts[i];
            os.write_wstring(wides[i]);
        }
        os << tail;
        os.close();
        ASSERT_TRUE(os.good());
    }
    IFStream is(path("values.sav"));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string text = "old";
        std::u16string wide = u"old";
        is >> text;
        is.read_wstring(wide);
        ASSERT_TRUE(is.good()) << i;
        EXPECT_EQ(text, texts[i]) << i;
        EXPECT_EQ(wide, wides[i]) << i;
    }
    std::vector<std::string> back;
    is >> back;
    EXPECT_TRUE(is.good());
    EXPECT_EQ(back, tail);

    // A count the file cannot hold fails, whether or not a fill holds its
    // elements' share.
    struct Case {
        const char* name;
        std::uint32_t count;
        std::uint32_t min_bytes;
        bool fits;
    };
    const Case cases[] = {
        {"within the buffered bytes", 4, 4, true},
        {"past the buffered bytes, within the file", 1000, 8, true},
        {"past the file", 1000, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("count.sav", header(2) + le32(c.count) + std::string(10000, '\0'));
        IFStream counted(path("count.sav"), 0, 0);
        std::uint32_t count = 0;
        EXPECT_EQ(counted.read_count(count, false, c.min_bytes), c.fits);
        EXPECT_EQ(counted.good(), c.fits);
        EXPECT_EQ(count, c.count);
    }
}

TEST_F(FileTest, FailedOpenNamesTheFile)
{
    try {
        IFStream is(path("missing.sav"));
        FAIL();
    } catch (const Failure& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("missing.sav')"), std::string::npos) << what;
    }
    IFStream quiet(path("missing.sav"), 0, 0);
    EXPECT_FALSE(quiet.good());
    EXPECT_FALSE(quiet.is_open());
}

TEST_F(FileTest, FailedFinalFlushIsAFailure)
{
    // Without a header everything stays in the buffer; only the flush at
    // close reaches the device, and the device is full.
    {
        OFStream os;
        os.set_flags(Stream::no_header);
        os.open("/dev/full");
        ASSERT_TRUE(os.is_open());
        os << 1u;
        EXPECT_TRUE(os.good());
        EXPECT_THROW(os.close(), Failure);
        EXPECT_EQ(os.state() & (Stream::bad_bit | Stream::fail_bit), Stream::bad_bit | Stream::fail_bit);
    }
    OFStream quiet;
    quiet.set_flags(Stream::no_header);
    quiet.open("/dev/full", FileMode::trunc, 0);
    quiet << 1u;
    quiet.close();
    EXPECT_FALSE(quiet.good());
    // With a header the first position query already meets the full device.
    OFStream headed("/dev/full");
    EXPECT_THROW(headed << 1u, Failure);
}

// The reading position told between reads, after fills, seeks inside and
// outside the buffer, put-backs inside and before the area and reads on
// from them, each as the buffer's own seek tells it, with the bytes read
// from where it was told.
TEST_F(FileTest, ReadingPositionIsToldRightAcrossFillsSeeksAndPutBacks)
{
    std::string bytes(3 * vanto::buffer_unit + 100, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    put("p", bytes);
    vanto::io::IFStream in(path("p"), 0, 0);
    ASSERT_TRUE(in.is_open());
    vanto::io::FileBuf& buffer = in.file_buffer();
    enum class Step { read, seek_to, seek_by, unget, put_back };
    struct Case {
        Step step;
        std::int64_t amount;
        std::int64_t then_at;
    };
    const std::int64_t unit = vanto::buffer_unit;
    const Case cases[] = {
        {Step::read, 10, 10},
        {Step::read, unit - 10, unit},        // to the end of the first fill
        {Step::read, 1, unit + 1},            // the second fill
        {Step::seek_by, 50, unit + 51},       // inside the area
        {Step::seek_by, -51, unit},           // back to its start
        // Before the area: a byte of its own, which telling lets go of.
        {Step::put_back, 0, unit},
        {Step::read, 1, unit + 1},
        {Step::read, 2, unit + 3},
        {Step::unget, 0, unit + 2},           // inside the area
        {Step::read, 1, unit + 3},
        {Step::seek_by, 2 * unit, 3 * unit + 3},  // past the area
        {Step::read, 3, 3 * unit + 6},
        {Step::seek_to, 7, 7},
        {Step::read, 5, 12},
        {Step::read, 3 * unit + 88, 3 * unit + 100},  // to the end
    };
    char got[4 * vanto::buffer_unit];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.then_at);
        const std::int64_t before = in.tellg();
        switch (c.step) {
        case Step::read:
            ASSERT_EQ(in.read(got, static_cast<std::size_t>(c.amount)), static_cast<std::size_t>(c.amount));
            EXPECT_EQ(std::string(got, static_cast<std::size_t>(c.amount)),
                      bytes.substr(static_cast<std::size_t>(before), static_cast<std::size_t>(c.amount)));
            break;
        case Step::seek_to: ASSERT_EQ(in.seekg(c.amount), c.amount); break;
        case Step::seek_by: ASSERT_EQ(in.seekg(c.amount, std::ios_base::cur), c.then_at); break;
        case Step::unget: ASSERT_NE(buffer.sungetc(), std::char_traits<char>::eof()); break;
        case Step::put_back: ASSERT_EQ(buffer.sputbackc('q'), 'q'); break;
        }
        EXPECT_EQ(in.tellg(), c.then_at);
        EXPECT_EQ(static_cast<std::int64_t>(buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::in)), c.then_at);
    }
}
