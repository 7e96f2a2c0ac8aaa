// The product version stamped into the executable and read back from its file.

#include "platform/system/VersionNote.h"

#include "platform/ScratchFolder.h"
#include "platform/files/Folders.h"

#include <gtest/gtest.h>

#include <string>

using platform_test::ScratchFolder;

// Compares two routes to one version: the string the running program holds and the note read out
// of its file on disk.
TEST(VersionNote, TheRunningExecutableCarriesTheProjectsVersion)
{
    const std::string_view stamped = platform::StampedProductVersion();
    ASSERT_FALSE(stamped.empty());
    EXPECT_NE(stamped.find('.'), std::string_view::npos) << stamped;
    EXPECT_EQ(platform::ReadProductVersionNote(platform::ExecutablePath()), stamped);
}

TEST(VersionNote, FilesWithoutTheNoteGiveNoVersion)
{
    ScratchFolder dir;
    const std::string text = dir / "plain.txt";
    // The literal is split because E is a hex digit and would otherwise extend the \x7f escape.
    ASSERT_TRUE(platform_test::WriteFileBytes(text, "\x7f" "ELF but nothing more"));
    const std::string empty = dir / "empty";
    ASSERT_TRUE(platform_test::WriteFileBytes(empty, ""));
    // A bare ELF mark, no bytes, no file, a directory and a program without the note: each gives
    // an empty string.
    for (const std::string& path : {text, empty, dir / "missing", dir.path(), std::string("/bin/sh")})
        EXPECT_EQ(platform::ReadProductVersionNote(path), "") << path;
}
