// The rolling credits picture of the packed sample content: its letters
// roll up the credits' stage beside its podiums, over the dusk and the
// bronze step, so each letter is bordered by a dark rim of its own and
// reads over whatever lies under it.

#include "LoadedGameResources.h"
#include "game/samples/PackedSampleScreens.h"

#include "framework/display/MemoryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

using CreditsContent = sample_fixture::PackedSampleScreens;

// The relative luminance of a 0xAARRGGBB pixel's colour.
double credits_content_luminance(std::uint32_t pixel)
{
    const auto linear = [](std::uint32_t channel) {
        const double c = static_cast<double>(channel & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(pixel >> 16) + 0.7152 * linear(pixel >> 8) + 0.0722 * linear(pixel);
}

} // namespace

TEST_F(CreditsContent, EachLetterHasADarkRimOfItsOwn)
{
    const auto game = game_content_test::loaded_game_resources();
    const auto picture = std::dynamic_pointer_cast<Kivo::MemoryImage>(game->get_image("credits/credits_image"));
    ASSERT_TRUE(picture);
    const int w = picture->GetWidth();
    const int h = picture->GetHeight();
    const std::uint32_t* bits = picture->GetBits();
    int letters = 0;
    int bare = 0;
    int light_edge = 0;
    const auto transparent = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && (bits[y * w + x] >> 24) == 0;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t pixel = bits[y * w + x];
            if ((pixel >> 24) == 0)
                continue;
            const double luminance = credits_content_luminance(pixel);
            // The letters are light and opaque: none lies beside the ground.
            if ((pixel >> 24) == 0xFF && luminance >= 0.5) {
                ++letters;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (transparent(x + dx, y + dy))
                            ++bare;
            }
            // Where a line meets the ground, the picture is dark.
            if ((transparent(x - 1, y) || transparent(x + 1, y) || transparent(x, y - 1) || transparent(x, y + 1)) &&
                luminance >= 0.05)
                ++light_edge;
        }
    EXPECT_GT(letters, 1000) << "the picture holds the credits' lines";
    EXPECT_EQ(bare, 0) << "letter pixels beside the ground";
    EXPECT_EQ(light_edge, 0) << "edge pixels too light to set the letters off";
}
