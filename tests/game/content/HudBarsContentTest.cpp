// The HUD's stat bars as the sample's layout and pictures draw them: the
// label at the hero's maximum stands clear of the line that marks it.

#include "game/hud/StatValueControl.h"

#include "LoadedTownLevel.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/support/Snapshot.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace vanto::quobel_game::vor_lane;

namespace {

using HudBarsContent = game_content_test::LoadedTownLevel;

} // namespace

TEST_F(HudBarsContent, TheMaxLabelStandsClearOfTheLineAtTheMaximum)
{
    for (const char* stat : {"time_units", "magic_units", "morale"}) {
        vanto::quobel::QuobelPropertyHolder holder("root/gui/interface/" + std::string(stat),
                                                   vanto::quobel::common_property_manager_id);
        const float scale = holder.get_float("max_value", 0.0f);
        const int middle = holder.get_point("progress_pos", {0, 0}).y;
        ASSERT_GT(scale, 0.0f) << stat;
        // Half the scale: the maximum's line stands in the bar and the label
        // fits after it.
        StatValueControl bar(scene.get(), "root/gui/interface", stat, vanto::quobel::common_property_manager_id);
        bar.maximum = bar.shown = bar.target = scale / 2;
        Kivo::MemoryImage image;
        image.Create(200, 44);
        image.Clear();
        {
            Kivo::Graphics g(&image);
            bar.on_draw(g);
        }
        EXPECT_FALSE(Kivo::testing::SaveSnapshot(image, std::string("hud_bar_") + stat).empty());
        const std::uint32_t* bits = image.GetBits();
        const auto at = [&](int x, int y) { return bits[y * image.GetWidth() + x]; };
        const std::uint32_t line = at(bar.end_point().x, middle);
        ASSERT_EQ(at(bar.end_point().x + 1, middle), line) << stat << ": the line is two columns wide";
        const int after = bar.end_point().x + 2;
        // The bar's empty part right of the line, where no label is drawn.
        const std::uint32_t empty = at(after, middle);
        int label = -1;
        for (int x = after; x < image.GetWidth() && label < 0; ++x)
            for (int y = middle - 4; y <= middle + 4; ++y)
                if (at(x, y) != empty && at(x, y) != line) {
                    label = x;
                    break;
                }
        ASSERT_GE(label, 0) << stat << ": the label shows at half the scale";
        EXPECT_GE(label - after, 5) << stat << ": the label touches the line at the maximum";
    }
}
