// The HUD's stat bars as the sample's layout and pictures draw them: the
// label at the hero's maximum stands under the bar, clear of the bar and of
// design mode's figures; the task line and the hero corner hold what they
// show.

#include "game/hud/StatValueControl.h"
#include "game/base/Options.h"
#include "game/hud/HeroCornerControl.h"
#include "game/hud/InterfaceControl.h"
#include "game/tasks/BaseTaskSceneObject.h"

#include "LoadedTownLevel.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/support/Snapshot.h"
#include "quobel/ConfigStore.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/ValueText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace vanto::quobel_game::vor_lane;

namespace {

using HudBarsContent = game_content_test::LoadedTownLevel;

} // namespace

namespace {

// One bar of the sample's HUD drawn as the town draws it, into a picture a
// margin larger than its control on each side, so that whatever it draws
// beyond the control shows too.
constexpr int hud_bar_margin = 24;

std::unique_ptr<Kivo::MemoryImage> draw_hud_bar(StatValueControl& bar)
{
    auto image = std::make_unique<Kivo::MemoryImage>();
    image->Create(bar.dimensions().width + 2 * hud_bar_margin, bar.dimensions().height + 2 * hud_bar_margin);
    image->Clear();
    Kivo::Graphics g(image.get());
    g.PushState();
    g.Translate(hud_bar_margin, hud_bar_margin);
    bar.on_draw(g);
    g.PopState();
    return image;
}

struct BarArea {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1; // right and bottom inclusive
    bool empty() const { return right < left; }
    void add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

} // namespace

// The label at the hero's maximum stands under the bar, whole inside the
// bar's control: clear of the fill, the frame and the line, of the figures
// design mode writes over the bar, of the money below and the next bar.
TEST_F(HudBarsContent, TheMaxLabelStandsUnderTheBarWholeInItsControl)
{
    for (const char* stat : {"time_units", "magic_units", "morale"}) {
        vanto::quobel::QuobelPropertyHolder holder("root/gui/interface/" + std::string(stat),
                                                   vanto::quobel::common_property_manager_id);
        const float scale = holder.get_float("max_value", 0.0f);
        ASSERT_GT(scale, 0.0f) << stat;
        const vanto::math::Point2<int> progress = holder.get_point("progress_pos", {0, 0});
        const vanto::math::Point2<int> icon_pos = holder.get_point("icon_pos", {0, 0});
        const std::shared_ptr<Kivo::Image> frame = scene->scene_image(holder.text("progress_frame_image", ""));
        const std::shared_ptr<Kivo::Image> icon = scene->scene_image(holder.text("icon_image", ""));
        ASSERT_TRUE(frame && icon) << stat;
        BarArea bar_box; // the frame, with the fill and the line inside it
        bar_box.add(progress.x, progress.y - frame->GetHeight() / 2);
        bar_box.add(progress.x + frame->GetWidth() - 1, progress.y - frame->GetHeight() / 2 + frame->GetHeight() - 1);
        BarArea icon_box;
        icon_box.add(icon_pos.x - icon->GetWidth() / 2, icon_pos.y - icon->GetHeight() / 2);
        icon_box.add(icon_pos.x - icon->GetWidth() / 2 + icon->GetWidth() - 1,
                     icon_pos.y - icon->GetHeight() / 2 + icon->GetHeight() - 1);
        const auto draw = [&](float maximum, bool design) {
            vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", design);
            design_mode_value.sync();
            StatValueControl bar(scene.get(), "root/gui/interface", stat, vanto::quobel::common_property_manager_id);
            bar.maximum = bar.shown = bar.target = maximum;
            return std::make_pair(draw_hud_bar(bar), bar.dimensions());
        };
        // Half the scale and a full day's share of it: the maximum's line
        // stands in the bar and the label shows beside it.
        for (const float share : {0.5f, 0.625f}) {
            const auto [image, size] = draw(scale * share, false);
            SCOPED_TRACE(std::string(stat) + " at " + std::to_string(share) + " of the scale");
            if (share == 0.5f)
                EXPECT_FALSE(Kivo::testing::SaveSnapshot(*image, std::string("hud_bar_") + stat).empty());
            BarArea label; // what is drawn beside the bar and the icon
            for (int y = 0; y < image->GetHeight(); ++y)
                for (int x = 0; x < image->GetWidth(); ++x) {
                    const int cx = x - hud_bar_margin, cy = y - hud_bar_margin;
                    if ((image->GetBits()[y * image->GetWidth() + x] >> 24) != 0 && !bar_box.holds(cx, cy) &&
                        !icon_box.holds(cx, cy))
                        label.add(cx, cy);
                }
            ASSERT_FALSE(label.empty()) << "no label shows outside the bar";
            EXPECT_GT(label.top, bar_box.bottom + 1) << "the label reaches into the bar's frame";
            EXPECT_GE(label.left, 0);
            EXPECT_LT(label.right, size.width) << "the label runs past the bar's control";
            EXPECT_LT(label.bottom, size.height) << "the label runs below the bar's control";
            // Design mode's figures stand on the bar, above the label.
            const auto [design, design_size] = draw(scale * share, true);
            int figures_bottom = -1;
            for (int y = 0; y < image->GetHeight(); ++y)
                for (int x = 0; x < image->GetWidth(); ++x)
                    if (design->GetBits()[y * image->GetWidth() + x] != image->GetBits()[y * image->GetWidth() + x])
                        figures_bottom = std::max(figures_bottom, y - hud_bar_margin);
            ASSERT_GE(figures_bottom, 0) << "no figures in design mode";
            EXPECT_LT(figures_bottom, label.top) << "design mode's figures run into the label";
        }
    }
    vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", false);
    design_mode_value.sync();
}

// In design mode each bar writes its value and maximum over itself, centred
// on the font's height in the bar's control: the control stands so that what
// the text draws has its middle on the bar's, inside the frame.
TEST_F(HudBarsContent, InDesignModeTheValueTextStandsInTheMiddleOfTheBar)
{
    const auto draw = [this](const char* stat, bool design) {
        vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", design);
        design_mode_value.sync();
        StatValueControl bar(scene.get(), "root/gui/interface", stat, vanto::quobel::common_property_manager_id);
        bar.maximum = bar.shown = bar.target = 50;
        auto image = std::make_unique<Kivo::MemoryImage>();
        image->Create(bar.dimensions().width, bar.dimensions().height);
        image->Clear();
        Kivo::Graphics g(image.get());
        bar.on_draw(g);
        return image;
    };
    for (const char* stat : {"time_units", "magic_units", "morale"}) {
        vanto::quobel::QuobelPropertyHolder holder("root/gui/interface/" + std::string(stat),
                                                   vanto::quobel::common_property_manager_id);
        const int middle = holder.get_point("progress_pos", {0, 0}).y;
        const std::unique_ptr<Kivo::MemoryImage> playing = draw(stat, false);
        const std::unique_ptr<Kivo::MemoryImage> design = draw(stat, true);
        // The rows the text changed.
        int top = design->GetHeight(), bottom = -1;
        for (int y = 0; y < design->GetHeight(); ++y)
            for (int x = 0; x < design->GetWidth(); ++x)
                if (design->GetBits()[y * design->GetWidth() + x] != playing->GetBits()[y * design->GetWidth() + x]) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, top) << stat << ": no value text in design mode";
        EXPECT_LE(std::abs((top + bottom) / 2 - middle), 2)
            << stat << ": the text spans rows " << top << " to " << bottom << ", the bar's middle is row " << middle;
    }
    vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", false);
    design_mode_value.sync();
}

namespace {

// The town level with its level file read: its task sets and their tasks.
using HudLinesContent = game_content_test::LoadedTownLevelFile;

// The ids of every task of the level's sets, "set_1" on while they last.
std::vector<std::pair<std::string, std::string>> level_tasks(const vanto::properties::PropertyManager& level)
{
    std::vector<std::pair<std::string, std::string>> tasks;
    for (int n = 1;; ++n) {
        const std::string set = "set_" + std::to_string(n);
        const std::string node = "root/scenes/main/tasks/" + set + "/tasks";
        if (level.find(node) == nullptr)
            return tasks;
        vanto::quobel::QuobelPropertyHolder holder(node, "main");
        const std::vector<std::string> ids = vanto::properties::split_list(holder.text("tasks", ""));
        if (ids.empty())
            return tasks;
        for (const std::string& id : ids)
            tasks.emplace_back(set, id);
    }
}

} // namespace

// Every task line the level shows, and the line of all tasks done, ends on
// the task line's plate with as much plate after it as before it, and the
// check mark that ticks a line off, drawn at the end of the line's spots
// under which the lines draw, shows whole beside the plate in the task
// line's control.  The mark is drawn at the top of the line's spots: its
// picture is the line's height with the tick level with the text.
TEST_F(HudLinesContent, EveryTaskLineEndsOnThePlateAndItsCheckMarkShowsBesideIt)
{
    vanto::quobel_game::logic::ActionDispatcher dispatcher;
    InterfaceControl hud(dispatcher, interface_layout_path(), scene.get());
    CurrentTaskControl& line = hud.current_task();
    const std::shared_ptr<Kivo::Image> check = scene->scene_image("gui/windows/galka");
    ASSERT_TRUE(check);
    ASSERT_EQ(check->GetHeight(), line.dimensions().height);
    Kivo::MemoryImage drawn;
    drawn.Create(check->GetWidth(), check->GetHeight());
    drawn.Clear();
    {
        Kivo::Graphics g(&drawn);
        g.DrawImage(check.get(), 0, 0);
    }
    int top = check->GetHeight(), bottom = -1;
    for (int y = 0; y < check->GetHeight(); ++y)
        for (int x = 0; x < check->GetWidth(); ++x)
            if ((drawn.GetBits()[y * check->GetWidth() + x] >> 24) > 0x80) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, top) << "the check mark paints nothing";
    const double tick_middle = (top + bottom + 1) / 2.0;
    std::vector<std::pair<std::string, std::u16string>> lines{{"all complete", u""}};
    const vanto::properties::PropertyManager* level = managers.find("main");
    ASSERT_NE(level, nullptr);
    const std::vector<std::pair<std::string, std::string>> tasks = level_tasks(*level);
    ASSERT_GT(tasks.size(), 10u) << "the level's task sets were not read";
    for (const auto& [set, id] : tasks) {
        std::shared_ptr<BaseTaskSceneObject> task = create_task(set, id);
        ASSERT_NE(task, nullptr) << set << "/" << id;
        scene->add_object(task);
        lines.emplace_back(set + "/" + id, task->description());
        scene->remove_object(task.get());
    }
    vanto::quobel_game::gui::ButtonWithSpots button;
    button.set_dimensions(line.dimensions());
    for (const auto& [name, text] : lines) {
        line.set_line_text(button, text);
        ASSERT_EQ(button.spots().size(), 2u) << name << ": the plate and the text";
        auto& plate = *button.spots().front().spot;
        auto& text_spot = *button.spots().back().spot;
        const int plate_width = plate.dimensions(button.state()).width;
        const int start = text_spot.position(button.state()).x;
        const int end = start + text_spot.dimensions(button.state()).width;
        EXPECT_GT(end, start) << name;
        EXPECT_LE(end + start, plate_width) << name << ": the text ends at " << end << " on a plate of " << plate_width;
        EXPECT_GE(button.extent().x, plate_width) << name;
        EXPECT_LE(button.extent().x + check->GetWidth(), line.dimensions().width)
            << name << ": the check mark at " << button.extent().x << " is cut by the task line's edge";
        const double text_middle =
            text_spot.position(button.state()).y + text_spot.dimensions(button.state()).height / 2.0;
        EXPECT_NEAR(button.top_left().y + tick_middle, text_middle, 2.5)
            << name << ": the tick spans rows " << top << " to " << bottom;
    }
}

// The apple's tooltip opens with its bottom edge two pixels below the
// cursor, centred on it, and is wider than the room left of the task line:
// the apple's lowest row stands high enough that the tooltip ends above
// the task line.
TEST_F(HudLinesContent, TheApplesTooltipEndsAboveTheTaskLine)
{
    const std::string hud = "root/gui/interface";
    vanto::quobel::QuobelPropertyHolder corner(hud + "/hero_corner", vanto::quobel::common_property_manager_id);
    vanto::quobel::QuobelPropertyHolder apple(hud + "/hero_corner/apple", vanto::quobel::common_property_manager_id);
    vanto::quobel::QuobelPropertyHolder line(hud + "/current_task", vanto::quobel::common_property_manager_id);
    const int lowest_row = corner.get_point("position", {0, 0}).y + apple.get_point("position", {0, 0}).y +
                           apple.get_dimensions("dimensions", {0, 0}).height - 1;
    EXPECT_LE(lowest_row + 2, line.get_point("position", {0, 0}).y)
        << "a tooltip opened on the apple's lowest row covers the task line";
}

// The hero corner's plate holds the apple: the picture is the corner's size
// and the apple stands in its middle, with no empty room beside it.
TEST_F(HudLinesContent, TheHeroCornersPlateIsTheAppleWithItsRim)
{
    vanto::quobel::QuobelPropertyHolder corner("root/gui/interface/hero_corner",
                                               vanto::quobel::common_property_manager_id);
    vanto::quobel::QuobelPropertyHolder apple("root/gui/interface/hero_corner/apple",
                                              vanto::quobel::common_property_manager_id);
    const vanto::math::Dimensions2<int> size = corner.get_dimensions("dimensions", {0, 0});
    const vanto::math::Point2<int> at = apple.get_point("position", {0, 0});
    const vanto::math::Dimensions2<int> apple_size = apple.get_dimensions("dimensions", {0, 0});
    const std::shared_ptr<Kivo::Image> plate = scene->scene_image("gui/interface/hero_corner_back");
    ASSERT_TRUE(plate);
    EXPECT_EQ(plate->GetWidth(), size.width);
    EXPECT_EQ(plate->GetHeight(), size.height);
    for (int level = 0; level < HeroCornerControl::apple_count; ++level) {
        const std::shared_ptr<Kivo::Image> picture =
            scene->scene_image("gui/interface/apples/level_" + std::to_string(level));
        ASSERT_TRUE(picture) << level;
        EXPECT_LE(picture->GetWidth(), apple_size.width) << level;
        EXPECT_LE(picture->GetHeight(), apple_size.height) << level;
    }
    EXPECT_EQ(at.x, size.width - at.x - apple_size.width) << "the apple stands in the plate's middle";
    EXPECT_EQ(at.y, size.height - at.y - apple_size.height);
    EXPECT_LE(at.x, apple_size.width / 2) << "the plate has room for more than the apple";
}
