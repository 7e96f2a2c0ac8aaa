// The fault switch: each step fails on demand for the paths it names, with
// the code it was given, and only while it is armed.

#include "platform/files/FileFaults.h"

#include "platform/ScratchFolder.h"
#include "platform/files/File.h"
#include "platform/files/FileSystem.h"
#include "platform/system/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace {

using platform::FileFaultStep;
using platform_test::ReadFileBytes;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;

class FileFaults : public ::testing::Test {
protected:
    void TearDown() override { platform::ClearFileFaults(); }
    ScratchFolder scratch;
};

// One step of writing "new.tmp" and putting it in the place of "old": true
// when the step succeeded, the error code of a failure in `code`.
struct StepCase {
    const char* name;
    FileFaultStep step;
};

bool run_to(FileFaultStep step, const std::string& tmp, const std::string& target, int& code)
{
    platform::File file;
    if (!file.Open(tmp, platform::OpenMode::WriteCreateAlways)) {
        code = file.LastError();
        return step != FileFaultStep::Open;
    }
    if (file.Write("new", 3) != 3) {
        code = file.LastError();
        return step != FileFaultStep::Write;
    }
    if (step == FileFaultStep::Sync && !file.Flush()) {
        code = file.LastError();
        file.Close();
        return false;
    }
    if (!file.Close()) {
        code = file.LastError();
        return step != FileFaultStep::Close;
    }
    if (!platform::ReplaceFile(tmp, target)) {
        code = platform::LastSystemError();
        return false;
    }
    return true;
}

TEST_F(FileFaults, EachStepFailsForItsPathWithTheGivenCode)
{
    const StepCase cases[] = {
        {"open", FileFaultStep::Open},   {"write", FileFaultStep::Write},   {"close", FileFaultStep::Close},
        {"sync", FileFaultStep::Sync},   {"rename", FileFaultStep::Rename},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = scratch / "game.sav";
        ASSERT_TRUE(WriteFileBytes(target, "old"));
        platform::SetFileFault(c.step, "game.sav.tmp", ENOSPC);
        int code = 0;
        EXPECT_FALSE(run_to(c.step, target + ".tmp", target, code));
        EXPECT_EQ(code, ENOSPC);
        EXPECT_EQ(platform::FileFaultHits(), 1);
        EXPECT_EQ(ReadFileBytes(target), "old");

        // Another path is left alone while the fault is armed.
        const std::string other = scratch / "user.dat";
        EXPECT_TRUE(run_to(c.step, other + ".tmp", other, code));
        EXPECT_EQ(ReadFileBytes(other), "new");

        // Cleared, the same path works again.
        platform::ClearFileFaults();
        EXPECT_TRUE(run_to(c.step, target + ".tmp", target, code));
        EXPECT_EQ(ReadFileBytes(target), "new");
        EXPECT_EQ(platform::FileFaultHits(), 0);
        platform::DeleteFile(target);
        platform::DeleteFile(other);
    }
}

TEST_F(FileFaults, AFailedCloseStillClosesAndARenameMatchesEitherName)
{
    const std::string path = scratch / "a.bin";
    platform::SetFileFault(FileFaultStep::Close, "a.bin");
    platform::File file;
    ASSERT_TRUE(file.Open(path, platform::OpenMode::WriteCreateAlways));
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(file.LastError(), EIO);
    EXPECT_FALSE(file.IsOpen());

    // The fault on the target's name stops a move onto it.
    platform::ClearFileFaults();
    ASSERT_TRUE(WriteFileBytes(scratch / "b.tmp", "b"));
    platform::SetFileFault(FileFaultStep::Rename, "moved");
    EXPECT_FALSE(platform::MoveFileNoReplace(scratch / "b.tmp", scratch / "moved"));
    EXPECT_FALSE(platform::FileExists(scratch / "moved"));
    EXPECT_TRUE(platform::FileExists(scratch / "b.tmp"));
}

} // namespace
