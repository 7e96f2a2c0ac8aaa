#pragma once

// A folder of this test process's own for the files the font tests write:
// ctest runs test cases as parallel processes, so fixed names in the shared
// temporary folder would collide.

#include "platform/ScratchFolder.h"

#include <string>

namespace testing {

inline const std::string& FontScratchDir()
{
    static const platform_test::ScratchFolder folder;
    return folder.path();
}

} // namespace testing
