// Panels and tooltips of the packed sample content as the game lays them
// out: the colour customizer's sheet shows no row for presets that a
// screen may not fill, the game's own tooltip frame is there for screens
// without a town, the hall of fame's view holds its rows whole, and the
// stat bars' tooltips open below the HUD's buttons.

#include "LoadedGameResources.h"
#include "game/samples/PackedSampleScreens.h"

#include "framework/display/MemoryImage.h"
#include "game_framework/resources/GameResources.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using vanto::quobel::QuobelPropertyHolder;

struct PanelsAndTooltipsContent : sample_fixture::PackedSampleScreens {
    std::shared_ptr<vanto::quobel_game::GameResources> game;

    void SetUp() override
    {
        PackedSampleScreens::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        game = game_content_test::loaded_game_resources();
    }
    void TearDown() override
    {
        game.reset();
        PackedSampleScreens::TearDown();
    }
};

} // namespace

// The wizard hands the customizer four presets (two rows of its three), a
// shop as many as its item has: a groove per row would stand empty.
TEST_F(PanelsAndTooltipsContent, TheColourCustomizersSheetIsPlainAcrossEveryRow)
{
    const auto back = std::dynamic_pointer_cast<Kivo::MemoryImage>(game->get_image("color_customizer/back"));
    ASSERT_TRUE(back);
    const int w = back->GetWidth(), h = back->GetHeight();
    const std::uint32_t* bits = back->GetBits();
    ASSERT_NE(bits, nullptr);
    // Inside the wooden rim and its rounded corners.
    constexpr int kRim = 16;
    int uneven = 0;
    for (int y = kRim; y < h - kRim; ++y)
        for (int x = kRim; x < w - kRim; ++x)
            uneven += bits[y * w + x] != bits[y * w + kRim];
    EXPECT_EQ(uneven, 0) << "pixels of the sheet that differ from their row's paper";
}

// The wizard's tooltips and the home's disabled functions' take their frame
// from the game's pictures: without it their text lies bare over the town's
// silhouette.
TEST_F(PanelsAndTooltipsContent, TheCommonTooltipsFrameIsAGamePicture)
{
    QuobelPropertyHolder tooltip("root/common/tooltips/common_tooltip", vanto::quobel::common_property_manager_id);
    const std::string frame = tooltip.text("frame_image", "");
    ASSERT_FALSE(frame.empty());
    EXPECT_NE(game->get_image(frame), nullptr) << frame;
}

// Scrolled until the player's row ends at the view's bottom, the view's top
// lies on a row's top only when the view's height is a whole number of row
// steps past one row.
TEST_F(PanelsAndTooltipsContent, TheHallOfFamesViewHoldsItsRowsWhole)
{
    const std::string path = "root/gui/highscores";
    QuobelPropertyHolder screen(path, vanto::quobel::common_property_manager_id);
    QuobelPropertyHolder panel(path + "/panel", vanto::quobel::common_property_manager_id);
    QuobelPropertyHolder ok(path + "/ok", vanto::quobel::common_property_manager_id);
    const int step = std::stoi(screen.text("next_line_y_offset", "50"));
    const auto row = game->get_image("highscores/player_passive");
    ASSERT_TRUE(row);
    ASSERT_GT(step, 0);
    const int view = panel.get_dimensions("dimensions", {0, 0}).height;
    EXPECT_EQ((view - row->GetHeight()) % step, 0) << "a view of " << view << " for rows of "
                                                    << row->GetHeight() << " every " << step;
    EXPECT_LE(panel.get_point("position", {0, 0}).y + view, ok.get_point("position", {0, 0}).y)
        << "the view reaches over the back button";
}

// A bar's tooltip opens at the bar's bottom, centred on the screen, where
// the HUD's buttons stand beside the bars.
TEST_F(PanelsAndTooltipsContent, TheStatBarsTooltipsOpenBelowTheHudsButtons)
{
    const std::string hud = "root/gui/interface";
    int buttons_bottom = 0;
    for (const char* button : {"menu", "spells", "read_news", "task_progress", "tasks", "stat"}) {
        QuobelPropertyHolder holder(hud + "/menu_and_buttons/" + button, vanto::quobel::common_property_manager_id);
        // Pressed, a button's picture drops by two.
        buttons_bottom = std::max(buttons_bottom, holder.get_point("position", {0, 0}).y +
                                                      holder.get_dimensions("dimensions", {0, 0}).height + 2);
    }
    ASSERT_GT(buttons_bottom, 2);
    for (const char* bar : {"time_units", "morale", "magic_units"}) {
        QuobelPropertyHolder holder(hud + "/" + bar, vanto::quobel::common_property_manager_id);
        const int bottom = holder.get_point("position", {0, 0}).y + holder.get_dimensions("dimensions", {0, 0}).height;
        EXPECT_GE(bottom, buttons_bottom) << bar << "'s tooltip lies over the buttons";
    }
}
