// The wonder shop's hover tooltip in the packed town level: built for every
// furniture of the shop and placed where the layout puts it, it stands
// inside the building screen's frame and clear of the controls that stand
// in view while a furniture panel is open (back, colours, the kitchen's buy
// button and the zoom frame), so that none of them hides under it.

#include "LoadedTownLevel.h"

#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/shops/FurnitureButtonsControl.h"

#include "framework/imagelib/ImageLib.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;

namespace {

struct ShopBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool overlaps(const ShopBox& o) const
    {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
};

bool shop_pair(const vanto::properties::PropertyManager& common, const std::string& node, const char* key, int& a,
               int& b)
{
    const vanto::properties::Properties* found = common.find(node);
    const vanto::properties::Property* value = found ? found->find(key) : nullptr;
    return value != nullptr && std::sscanf(value->value().c_str(), "%d; %d", &a, &b) == 2;
}

// The box inside the building screens' frame's border, searched from the
// frame picture's middle out along its middle row and a column right of
// the tab.
ShopBox shop_frame_hole()
{
    const std::unique_ptr<Kivo::ImageLib::Image> frame(
        Kivo::ImageLib::GetImage("data/game/levels/main/gui/windows/main_window", false));
    if (frame == nullptr)
        return {};
    const int width = frame->GetWidth(), height = frame->GetHeight();
    const auto clear = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && (frame->GetBits()[y * width + x] >> 24) == 0;
    };
    const int mid_y = height / 2, column = width * 2 / 3;
    int left = width / 2, right = width / 2, top = mid_y, bottom = mid_y;
    while (clear(left - 1, mid_y))
        --left;
    while (clear(right, mid_y))
        ++right;
    while (clear(column, top - 1))
        --top;
    while (clear(column, bottom))
        ++bottom;
    return ShopBox{left, top, right - left, bottom - top};
}

using ShopTooltipsContent = game_content_test::LoadedTownLevelFile;

} // namespace

TEST_F(ShopTooltipsContent, TheWonderShopsTooltipStandsInTheFrameClearOfTheControlsInView)
{
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    auto hero = std::make_shared<HeroSceneObject>();
    auto furnitures = std::make_shared<FurnituresSceneObject>();
    auto home = std::make_shared<HomeUpgradeSceneObject>();
    scene->add_object(hero);
    scene->add_object(furnitures);
    scene->add_object(home);
    const std::string building = "lavka_chudes";
    std::vector<std::string> sub_groups;
    furnitures->sub_groups(building, sub_groups);
    ASSERT_FALSE(sub_groups.empty()) << "the wonder shop sells nothing";
    auto shop = std::make_shared<FurnitureButtonsControl>(scene.get(), building);

    // What stands in view beside an open furniture panel, where the screen
    // places it.
    const std::string path = "root/gui/game_screens/furnitures";
    int at_x = 0, at_y = 0;
    ASSERT_TRUE(shop_pair(*common, path, "position", at_x, at_y));
    std::vector<std::pair<std::string, ShopBox>> in_view;
    for (const char* node : {"back_button", "colorize_button", "buy", "zoom"}) {
        ShopBox box;
        ASSERT_TRUE(shop_pair(*common, path + "/" + node, "position", box.x, box.y)) << node;
        ASSERT_TRUE(shop_pair(*common, path + "/" + node, "dimensions", box.width, box.height)) << node;
        box.x += at_x;
        box.y += at_y;
        in_view.emplace_back(node, box);
    }
    const ShopBox hole = shop_frame_hole();
    ASSERT_GT(hole.width, 0) << "the frame has no hole";

    vanto::quobel::Input input;
    int tooltips = 0;
    for (const std::string& sub_group : sub_groups) {
        SCOPED_TRACE(sub_group);
        shop->on_sub_group(sub_group);
        if (shop->current_sub_group() != sub_group)
            continue; // the record player's rule keeps it shut
        for (int i = 0; i < 200; ++i)
            shop->on_update(0.05f);
        if (shop->colorizing()) {
            // A sub-group of one piece opens straight into its colours,
            // with no furniture panel to point at.
            shop->go_back(true);
            for (int i = 0; i < 200; ++i)
                shop->on_update(0.05f);
            continue;
        }
        for (const auto& [name, button] : shop->furnitures_panels().at(sub_group).entries) {
            SCOPED_TRACE(name);
            input.set_position({-100, -100});
            shop->handle(vanto::quobel::PositionEvent(input, {0, 0}));
            const vanto::math::Point2<int> centre = {button->absolute_position().x + button->dimensions().width / 2,
                                                     button->absolute_position().y + button->dimensions().height / 2};
            input.set_position(centre);
            shop->handle(vanto::quobel::PositionEvent(input, {0, 0}));
            ASSERT_NE(shop->furniture_tooltip(), nullptr) << "no tooltip";
            ++tooltips;
            const vanto::quobel::Tooltip& tip = *shop->furniture_tooltip();
            const ShopBox box{tip.position().x, tip.position().y, tip.dimensions().width, tip.dimensions().height};
            EXPECT_TRUE(box.x >= hole.x && box.y >= hole.y && box.x + box.width <= hole.x + hole.width &&
                        box.y + box.height <= hole.y + hole.height)
                << "the tooltip covers (" << box.x << ", " << box.y << ") to (" << box.x + box.width << ", "
                << box.y + box.height << "), past the frame's border";
            for (const auto& [node, control] : in_view)
                EXPECT_FALSE(box.overlaps(control)) << "the tooltip covers " << node;
        }
        shop->go_back(true);
        for (int i = 0; i < 200; ++i)
            shop->on_update(0.05f);
    }
    EXPECT_GT(tooltips, 0);
    // The catalogues leave before the level's properties do.
    shop.reset();
    scene->remove_object(home.get());
    scene->remove_object(furnitures.get());
    scene->remove_object(hero.get());
}
