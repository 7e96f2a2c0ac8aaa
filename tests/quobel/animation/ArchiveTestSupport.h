#pragma once

// One file packed into an archive in a scratch folder, read the way the game
// reads its content: through the pak-aware stream, which cannot say how many
// bytes are left.

#include "framework/pak/PakInterface.h"
#include "framework/pak/PakWriter.h"
#include "framework/resources/ResourceTestSupport.h"
#include "platform/files/Folders.h"

#include <gtest/gtest.h>

#include <string>

namespace anim_test {

class ArchivedFile {
public:
    ArchivedFile(const std::string& name, const std::string& bytes)
    {
        Kivo::PakWriter writer;
        writer.Add(name, bytes);
        EXPECT_TRUE(platform_test::WriteFileBytes(files_.Path("content.pak"), writer.Build()));
        EXPECT_TRUE(platform::SetCurrentDirectory(files_.dir()));
        EXPECT_TRUE(paks_.LoadPakFile(files_.Path("content.pak")));
    }
    ~ArchivedFile() { platform::SetCurrentDirectory(old_folder_); }
    ArchivedFile(const ArchivedFile&) = delete;
    ArchivedFile& operator=(const ArchivedFile&) = delete;

private:
    Kivo::testing::ResourceFiles files_;
    std::string old_folder_ = platform::CurrentDirectory();
    Kivo::PakInterface paks_;
};

} // namespace anim_test
