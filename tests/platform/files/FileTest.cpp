/*
 * Checks the File class on a real disk: what each open mode does to existing and new files, how a
 * path finds its file, positions and sizes, borrowed descriptors, and what gets refused. A File
 * goes through Open or Attach, then reads, writes or seeks, then Close; calls outside that span
 * must fail with fixed values. Results are confirmed by reading the file back through
 * ReadFileBytes or by asking the host about the descriptor. Failures are read from the object's
 * own LastError, which one test compares with the system-wide code.
 */
#include "platform/files/File.h"

#include "platform/files/FileFaults.h"
#include "platform/system/SystemError.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>

using namespace platform;
using platform_test::ReadFileBytes;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;

namespace {

struct ModeCase {
    const char* name;
    OpenMode mode;
    std::string afterWriteOnExisting; // the file after writing "0123456789" over 20 'a's
};

// Twice as long as the ten bytes written over it, so a kept tail, a cut file and an append give
// three different results.
const std::string kOld(20, 'a');

} // namespace

TEST(File, OpenModes)
{
    const ModeCase cases[] = {
        {"write open-always keeps the rest", OpenMode::WriteOpenAlways, "0123456789" + std::string(10, 'a')},
        {"write create-always cuts", OpenMode::WriteCreateAlways, "0123456789"},
        {"read-write open-always keeps the rest", OpenMode::ReadWriteOpenAlways, "0123456789" + std::string(10, 'a')},
        {"read-write with truncate cuts", OpenMode::ReadWriteTruncate, "0123456789"},
        {"append writes at the end", OpenMode::Append, kOld + "0123456789"},
    };
    // Each mode gets a fresh folder, so new.bin does not exist yet when the second half opens it.
    for (const ModeCase& c : cases) {
        ScratchFolder dir;
        ASSERT_TRUE(WriteFileBytes(dir / "old.bin", kOld));
        File file;
        ASSERT_TRUE(file.Open(dir / "old.bin", c.mode)) << c.name;
        EXPECT_EQ(file.Write("0123456789", 10), 10) << c.name;
        EXPECT_TRUE(file.Flush()) << c.name;
        EXPECT_TRUE(file.Close()) << c.name;
        // Read only after Close, through a separate open, so the comparison is with what reached
        // the file.
        EXPECT_EQ(ReadFileBytes(dir / "old.bin"), c.afterWriteOnExisting) << c.name;

        File created;
        EXPECT_TRUE(created.Open(dir / "new.bin", c.mode)) << c.name; // every writing mode creates
        EXPECT_EQ(created.Size(), 0) << c.name;
    }
}

TEST(File, EveryModeLeavesTheDescriptorBlocking)
{
    const OpenMode modes[] = {OpenMode::ReadExisting,      OpenMode::WriteOpenAlways,   OpenMode::WriteCreateAlways,
                              OpenMode::ReadWriteOpenAlways, OpenMode::ReadWriteTruncate, OpenMode::Append,
                              OpenMode::WriteCreateNew};
    for (const OpenMode mode : modes) {
        ScratchFolder dir;
        // Only the reading mode gets a file in advance. It creates nothing itself, while
        // WriteCreateNew would fail if the name were taken.
        if (mode == OpenMode::ReadExisting) {
            ASSERT_TRUE(WriteFileBytes(dir / "f.bin", "x"));
        }
        File file;
        ASSERT_TRUE(file.Open(dir / "f.bin", mode)) << static_cast<int>(mode);
        const int flags = ::fcntl(file.Descriptor(), F_GETFL);
        // With O_NONBLOCK left on, later reads and writes on a descriptor that can wait might
        // return early with EAGAIN instead of finishing.
        EXPECT_EQ(flags & O_NONBLOCK, 0) << static_cast<int>(mode);
        EXPECT_EQ((flags & O_APPEND) != 0, mode == OpenMode::Append) << static_cast<int>(mode);
    }
}

TEST(File, ReadingOpensTheFileThePathNamesOnTheHost)
{
    ScratchFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir / "Data/Images/Hero.PNG", "hero"));
    ASSERT_TRUE(WriteFileBytes(dir / "Data/Same.txt", "Same"));
    // "same.TXT" through the layer would name "Same.txt": made on the host directly.
    std::ofstream(dir / "Data/same.TXT") << "same";
    struct Case {
        const char* asked;
        const char* read; // nullptr: does not open
    };
    // The two files differ only in case, so the host disk must tell case apart. "Data/SAME.txt"
    // fits neither exactly; 'S' sorts before 's' in byte order, so Same.txt is chosen over
    // same.TXT and "Same" is read.
    const Case cases[] = {
        {"Data/Images/Hero.PNG", "hero"},
        {"data/Images/Hero.PNG", "hero"},   // a folder in another case
        {"Data/Images/hero.png", "hero"},   // the file in another case
        {"Data\\Images\\Hero.PNG", "hero"},
        {"Data//Images/./Hero.PNG", "hero"},
        {"Data/same.TXT", "same"},          // the exact name wins
        {"Data/SAME.txt", "Same"},          // else the first in byte order
        {"Data/Images/Hero.PNG/x", nullptr},
        {"Data/Images/Gone.png", nullptr},
    };
    for (const Case& c : cases) {
        File file;
        const bool opened = file.Open(dir / c.asked, OpenMode::ReadExisting);
        ASSERT_EQ(opened, c.read != nullptr) << c.asked;
        if (!opened) {
            EXPECT_NE(file.LastError(), 0) << c.asked;
            continue;
        }
        char buffer[8] = {};
        // Each of the contents is four bytes long, so one count fits all rows. The zeroed buffer
        // of eight leaves a terminator for the string built from it.
        EXPECT_EQ(file.Read(buffer, sizeof buffer), 4) << c.asked;
        EXPECT_EQ(std::string(buffer), c.read) << c.asked;
    }
}

// The name is ended on the stack up to some hundred bytes and in a string
// beyond: paths of every length around that edge open their own file, and
// the same name in another case still finds it.
TEST(File, ReadingOpensPathsOfEveryLength)
{
    ScratchFolder dir;
    // Length of the scratch path with its separator. The lengths below are those of the whole
    // path, so this part has to be taken off.
    const std::size_t base = (dir / "").size();
    for (const std::size_t length : {500u, 510u, 511u, 512u, 513u, 520u, 1100u}) {
        // The sums below are unsigned: a scratch path too long for the shortest case would wrap
        // around instead of going negative.
        ASSERT_GT(length, base + 8);
        // Folders of 100 characters, then a file name that makes up the rest.
        std::string name;
        // Stops with at most 110 characters left, which keeps the file name within the usual limit
        // of 255. With a base of 40 and a length of 512, four folders take 400 and the name is 'F'
        // and 71 'f's.
        while (base + name.size() + 110 < length)
            name += std::string(99, static_cast<char>('a' + name.size() / 100)) + "/";
        name += "F" + std::string(length - base - name.size() - 1, 'f');
        // The file holds its own length as text, so reading it back proves which of the files was
        // opened.
        const std::string text = std::to_string(length);
        ASSERT_TRUE(WriteFileBytes(dir / name, text)) << length;
        for (const bool other_case : {false, true}) {
            // The second round changes only the last letter, from 'f' to 'F'. The length stays the
            // same, so the lookup without case is tested at the very same edge.
            std::string asked = dir / name;
            if (other_case)
                asked[asked.size() - 1] = 'F';
            ASSERT_EQ(asked.size(), length);
            File file;
            ASSERT_TRUE(file.Open(asked, OpenMode::ReadExisting)) << length << " " << other_case;
            char buffer[8] = {};
            EXPECT_EQ(file.Read(buffer, sizeof buffer), static_cast<std::int64_t>(text.size())) << length;
            EXPECT_EQ(std::string(buffer), text) << length;
        }
    }
}

TEST(File, ReadingAMissingFileFailsWithAnErrorCode)
{
    ScratchFolder dir;
    File file;
    // Cleared first, so that the code compared below must come from this Open and not from an
    // earlier failure.
    SetLastSystemError(0);
    EXPECT_FALSE(file.Open(dir / "missing.txt", OpenMode::ReadExisting));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_NE(file.LastError(), 0);
    EXPECT_EQ(LastSystemError(), file.LastError());
    EXPECT_FALSE(file.LastErrorText().empty());
    // Opening for reading must not create the file as a side effect.
    EXPECT_FALSE(FileExists(dir / "missing.txt"));
}

TEST(File, FoldersDoNotOpenAsFiles)
{
    ScratchFolder dir;
    File file;
    EXPECT_FALSE(file.Open(dir.path(), OpenMode::ReadExisting));
    // The same object is tried again after a failed Open, which leaves it closed and ready for
    // another attempt.
    EXPECT_FALSE(file.Open(dir.path(), OpenMode::WriteOpenAlways));
    EXPECT_NE(file.LastError(), 0);
}

TEST(File, OpeningTwiceFailsAndKeepsTheFirst)
{
    ScratchFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir / "a.txt", "first"));
    ASSERT_TRUE(WriteFileBytes(dir / "b.txt", "second"));
    File file;
    ASSERT_TRUE(file.Open(dir / "a.txt", OpenMode::ReadExisting));
    // The refused Open must neither close nor swap the descriptor. The read of five bytes below is
    // "first"; from b.txt it would have been six.
    EXPECT_FALSE(file.Open(dir / "b.txt", OpenMode::ReadExisting));
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer), "first");
    EXPECT_TRUE(file.Close());
    // Close on a file that is already closed reports failure.
    EXPECT_FALSE(file.Close());
}

TEST(File, SeekTellAndPositionedAccessBeyondFourGigabytes)
{
    ScratchFolder dir;
    File file;
    ASSERT_TRUE(file.Open(dir / "sparse.bin", OpenMode::ReadWriteTruncate));
    // Beyond 4294967296, so an offset cut to 32 bits would land at 705032704 and the size check
    // would fail. Only three bytes are written; the rest is a gap that file systems with sparse
    // files do not store.
    const std::int64_t far = 5'000'000'000LL;
    EXPECT_EQ(file.WriteAt(far, "xyz", 3), 3);
    EXPECT_EQ(file.Size(), far + 3);
    EXPECT_EQ(file.Tell(), 0); // positioned writes leave the position alone
    char buffer[3] = {};
    // The file ends at far + 3, so from far + 1 only two of the three bytes asked for exist.
    EXPECT_EQ(file.ReadAt(far + 1, buffer, 3), 2); // short only at the end
    EXPECT_EQ(std::string(buffer, 2), "yz");

    EXPECT_EQ(file.Seek(-3, SeekOrigin::End), far);
    EXPECT_EQ(file.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "xyz");
    EXPECT_EQ(file.Tell(), far + 3);
    EXPECT_EQ(file.Seek(-1, SeekOrigin::Current), far + 2);
    // A target before the start of the file is refused with -1. The seek after it shows that the
    // file stays usable.
    EXPECT_EQ(file.Seek(-1, SeekOrigin::Begin), -1);
    EXPECT_NE(file.LastError(), 0);
    EXPECT_EQ(file.Seek(0, SeekOrigin::Begin), 0);
}

TEST(File, AttachedDescriptorStaysOpenAfterClose)
{
    ScratchFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir / "shared.txt", "hello"));
    File owner;
    ASSERT_TRUE(owner.Open(dir / "shared.txt", OpenMode::ReadExisting));
    File borrower;
    // An invalid descriptor is refused, and the object can still be attached properly afterwards.
    EXPECT_FALSE(borrower.Attach(-1, OpenMode::ReadExisting));
    ASSERT_TRUE(borrower.Attach(owner.Descriptor(), OpenMode::ReadExisting));
    char buffer[2] = {};
    // Both objects use one descriptor and so one position. The borrower takes "he", which is why
    // the owner goes on with "ll".
    EXPECT_EQ(borrower.Read(buffer, 2), 2);
    // Closing the borrower only detaches it; the descriptor belongs to the owner, which must
    // outlive the use.
    EXPECT_TRUE(borrower.Close());
    EXPECT_FALSE(borrower.IsOpen());
    // The owner's descriptor still works, at the position the borrower left.
    EXPECT_EQ(owner.Read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "ll");
    EXPECT_TRUE(owner.Close());
}

// The size Open found stays what it was; only an opened file has one.
TEST(File, KeepsTheSizeItFoundWhenOpened)
{
    ScratchFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir / "sized.bin", "hello"));
    File file;
    EXPECT_EQ(file.OpenedSize(), -1);
    ASSERT_TRUE(file.Open(dir / "sized.bin", OpenMode::ReadWriteOpenAlways));
    EXPECT_EQ(file.OpenedSize(), 5);
    EXPECT_EQ(file.Write("0123456789", 10), 10);
    EXPECT_EQ(file.Size(), 10);
    // Size asks for the present length, now 10, while OpenedSize keeps the 5 found by Open.
    EXPECT_EQ(file.OpenedSize(), 5);

    File borrower;
    ASSERT_TRUE(borrower.Attach(file.Descriptor(), OpenMode::ReadExisting));
    // Attach does not record a size, so -1 stands for "not opened here" even though the file has
    // ten bytes.
    EXPECT_EQ(borrower.OpenedSize(), -1);
    EXPECT_TRUE(borrower.Close());

    // The move takes the recorded size along with the open descriptor, so closing is now up to
    // `moved`.
    File moved(std::move(file));
    EXPECT_EQ(moved.OpenedSize(), 5);
    EXPECT_TRUE(moved.Close());
    EXPECT_EQ(moved.OpenedSize(), -1);
}

TEST(File, OperationsOnAClosedFileFail)
{
    File file;
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), -1);
    // Write reports failure as 0 bytes where Read gives -1, so a caller has to compare the result
    // with the count it asked for.
    EXPECT_EQ(file.Write(buffer, 4), 0);
    EXPECT_EQ(file.Size(), -1);
    EXPECT_EQ(file.Seek(0, SeekOrigin::Begin), -1);
    EXPECT_FALSE(file.Flush());
    EXPECT_FALSE(file.Close());
}

TEST(File, PipesAndDevicesNeverOpenForReadingAndNeverWait)
{
    ScratchFolder dir;
    ASSERT_TRUE(MakeNamedPipe(dir / "pipe"));
    for (OpenMode mode : {OpenMode::ReadExisting, OpenMode::ReadWriteOpenAlways, OpenMode::ReadWriteTruncate}) {
        File file;
        // An ordinary blocking open of a pipe for reading would wait for a writer, and this test
        // would hang. The pipe has to be refused for what it is, which EINVAL reports.
        EXPECT_FALSE(file.Open(dir / "pipe", mode)) << static_cast<int>(mode);
        EXPECT_EQ(file.LastError(), EINVAL);
    }
    // Nobody reads the pipe: writing fails at once instead of waiting.
    File writer;
    EXPECT_FALSE(writer.Open(dir / "pipe", OpenMode::WriteCreateAlways));
    // ENXIO is the host's answer to a non-blocking, write-only open of a pipe that has no reader.
    // Opening must therefore not wait, although the descriptors of opened files end up blocking.
    EXPECT_EQ(writer.LastError(), ENXIO);
    File device;
    // Reading /dev/zero never reaches an end, so a caller that reads to the end of the file would
    // not finish.
    EXPECT_FALSE(device.Open("/dev/zero", OpenMode::ReadExisting));
    // A plain file still reads and writes as it always did.
    ASSERT_TRUE(WriteFileBytes(dir / "plain", "abc"));
    File plain;
    ASSERT_TRUE(plain.Open(dir / "plain", OpenMode::ReadExisting));
    // One byte larger than the read and zeroed, so the text is terminated for the string
    // comparison.
    char got[4] = {};
    EXPECT_EQ(plain.Read(got, 3), 3);
    EXPECT_STREQ(got, "abc");
}

TEST(File, ANewFileIsNeverOpenedThroughWhatStandsUnderItsName)
{
    ScratchFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir / "target", "keep"));
    std::filesystem::create_symlink(std::filesystem::path(dir / "target"), std::filesystem::path(dir / "link"));
    ASSERT_TRUE(WriteFileBytes(dir / "old", "old"));
    // WriteCreateNew needs a free name. A link counts as taken and is not followed, otherwise the
    // new data would go into "target"; MakeRoomForNewFile is the call that clears such names.
    for (const char* name : {"link", "old"}) {
        File file;
        EXPECT_FALSE(file.Open(dir / name, OpenMode::WriteCreateNew)) << name;
        EXPECT_EQ(file.LastError(), EEXIST) << name;
    }
    EXPECT_EQ(ReadFileBytes(dir / "target"), "keep");
    EXPECT_EQ(ReadFileBytes(dir / "old"), "old");
    File fresh;
    // With nothing under the name, the same mode creates the file and writes to it as usual.
    ASSERT_TRUE(fresh.Open(dir / "fresh", OpenMode::WriteCreateNew));
    EXPECT_EQ(fresh.Write("new", 3), 3);
    EXPECT_TRUE(fresh.Close());
    EXPECT_EQ(ReadFileBytes(dir / "fresh"), "new");
}
