// The window's icon read from a PNG of the data.

#include "game/app/WindowIcon.h"

#include "framework/resources/ResourceTestSupport.h"
#include "platform/HeadlessWindowFixture.h"
#include "platform/headless/HeadlessControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using vanto::quobel_game::vor_lane::set_window_icon;

namespace {

struct WindowIcon : platform::testing::HeadlessWindowTest {
    Kivo::testing::ResourceFiles files;
};

} // namespace

TEST_F(WindowIcon, ThePngsPixelsBecomeTheIconAndABadFileLeavesTheIconAsItWas)
{
    // Only the diagonal is opaque, so reading row by row the first and fourth pixels are
    // 0xFF102030 and the two between them 0x80405060, a value whose colour must not be multiplied
    // by its alpha.
    const std::string path =
        files.Png("gui/icon.png", 2, 2, [](int x, int y) { return x == y ? 0xFF102030u : 0x80405060u; });
    ASSERT_TRUE(set_window_icon(window, path));
    const auto icon = platform::headless::Icon();
    EXPECT_EQ(icon.width, 2);
    EXPECT_EQ(icon.pixels, (std::vector<std::uint32_t>{0xFF102030u, 0x80405060u, 0x80405060u, 0xFF102030u}));

    // The eight signature bytes are right and nonsense follows, so a check of the signature alone
    // would accept this file.
    files.Write("gui/broken.png", "\x89PNG\r\n\x1a\n not really");
    EXPECT_FALSE(set_window_icon(window, files.Path("gui/broken.png")));
    EXPECT_FALSE(set_window_icon(window, files.Path("gui/missing.png")));
    // The earlier icon was kept by value, so this compares with the pixels from before both failed
    // calls.
    EXPECT_EQ(platform::headless::Icon().pixels, icon.pixels);
}
