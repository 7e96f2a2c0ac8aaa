// Names of module entry points: a name decorated with its argument bytes
// falls back to the plain name.

#include "platform/system/Module.h"

#include <gtest/gtest.h>

namespace {

TEST(ModuleSymbols, DecoratedNamesAreLookedUpPlain)
{
    struct Case {
        const char* symbol;
        const char* plain;
    };
    for (const Case& c : {Case{"_J2K_GetInfo@16", "J2K_GetInfo"}, Case{"_J2K_getVersion@0", "J2K_getVersion"},
                          Case{"_a@4", "a"}, Case{"J2K_Decode@20", ""}, Case{"_J2K_Decode", ""},
                          Case{"_J2K_Decode@", ""}, Case{"_J2K@2x", ""}, Case{"_@4", ""}, Case{"", ""}}) {
        EXPECT_EQ(platform::UndecoratedName(c.symbol), c.plain) << c.symbol;
    }
    EXPECT_EQ(platform::ModuleSymbol(nullptr, "_J2K_GetInfo@16"), nullptr);
    EXPECT_EQ(platform::LoadModule("no-such-module"), nullptr);
    EXPECT_EQ(platform::LoadModule("../j2k-codec"), nullptr);
}

} // namespace
