// The furniture shop's panels: the sub-groups panel and one panel per
// sub-group with its furniture, all built with the screen and then only
// slid in and out.

#include "game/base/CommonManager.h"
#include "game/shops/FurnitureButtonsControl.h"

#include "game/base/GamePaths.h"
#include "game/catalogues/FurnituresSceneObject.h"
#include "game/interface/ButtonGrid.h"
#include "game/base/ControlMovers.h"
#include "game/scene/Scene.h"
#include "game/interface/ShopSupport.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"

#include "framework/display/Image.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string back_image = "gui/windows/furnitures_back";
const std::string icons = "gui/icons/furnitures/";
// The x at which a furniture panel waits while hidden. Only the furniture panels use it, because
// the sub-groups panel leaves to the left by its own width instead.
constexpr int layout_width = 1024;

struct Grid {
    math::Point2<int> first{0, 0};
    math::Vector2<int> gap{0, 0};
    int cols = 3;
};

Grid read_grid(quobel::PropertyControlHolder& holder)
{
    Grid grid;
    grid.first = holder.get_point("first_position", grid.first);
    grid.gap = holder.get_vector("button_offset", grid.gap);
    grid.cols = holder.get_int("cols", grid.cols);
    return grid;
}

} // namespace

// Builds the part that both kinds of panel share, the plate and the icon. The caller must still
// add its text, the click handler and the position, and must keep the returned pointer, since
// panels are given only the raw one.
std::shared_ptr<gui::ButtonWithSpots> FurnitureButtonsControl::make_panel_button(const std::string& node,
                                                                                 const std::string& icon)
{
    auto button = std::make_shared<gui::ButtonWithSpots>();
    button->add_spot(gui::make_image_button_spot(node + "/back", manager, image_loader()), 0);
    // The extent is read while the back is the only spot, so the plate alone decides the button's
    // size. An icon or text added earlier could widen the button and shift the whole grid.
    // Negative extents are raised to 0.
    const math::Point2<int> extent = button->extent();
    button->set_dimensions({std::max(extent.x, 0), std::max(extent.y, 0)});
    std::shared_ptr<Kivo::Image> normal, active, selected;
    state_icon_images(*scene(), icons + icon + "_normal", icons + icon + "_active", icons + icon + "_selected", normal,
                      active, selected);
    // The normal picture is passed again as the fourth state, so no separate disabled icon is
    // looked up for a furniture button.
    button->add_spot(
        gui::make_image_button_spot_with_images(normal, active, selected, normal, node + "/icon", manager, image_loader()),
        0);
    button->use_own_cursor();
    return button;
}

// Builds the whole set of panels in one pass: every sub-group name gives a button here and a panel
// of its own through create_furnitures_panel. It needs movers_ to exist already. Without a
// catalogue the list of names stays empty and the panel is still made, only without buttons.
void FurnitureButtonsControl::create_sub_groups_panel()
{
    furnitures_panels_.clear();
    FurniturePanel& panel = sub_groups_panel_;
    panel.entries.clear();
    panel.background = std::make_shared<BackControl>(font_loader(), path_,
                                                     skin_text("root/screens/titles/@building_furnitures"));
    panel.holder = std::make_shared<quobel::PropertyControlHolder>(panel.background.get(), path_ + "/sub_groups", manager);
    const Grid grid = read_grid(*panel.holder);
    std::vector<std::string> names;
    if (FurnituresSceneObject* catalogue = furnitures())
        catalogue->sub_groups(building_name(), names);
    const std::string node = path_ + "/sub_groups/button";
    unsigned index = 0;
    for (const std::string& name : names) {
        auto button = make_panel_button(node, name);
        button->add_spot(gui::make_text_button_spot_with_text(skin_text("root/furniture_group_names/@" + name),
                                                              node + "/furniture_group_name", manager, font_loader()),
                         0);
        // The name is captured by value because the list it comes from is local and is gone by the
        // time of a click.
        button->set_on_click([this, name] { on_sub_group(name); });
        button->set_position(grid_cell_position(grid.first, index++, grid.cols, button->dimensions(), grid.gap));
        panel.background->add_child(button.get());
        panel.entries.emplace_back(name, button);
        // This runs before the sub-groups panel itself is added, so the furniture panels come
        // earlier among the children, and their show blockers name sub_groups_mover before that
        // mover is registered below.
        create_furnitures_panel(name);
    }
    // The size has to be settled before the mover is added, as the hidden place is computed from
    // the width: a picture 300 wide hides the panel at x = -300. Without the picture the panel
    // keeps the size it already has.
    if (const std::shared_ptr<Kivo::Image> back = scene()->scene_image(back_image)) {
        panel.holder->set_dimensions({back->GetWidth(), back->GetHeight()});
        panel.background->set_shared_image(back);
    }
    add_child(panel.background.get());
    const math::Point2<int> shown = panel.background->position();
    movers_->add_control(sub_groups_mover, panel.background.get(), shown,
                         {-panel.background->dimensions().width, shown.y});
}

void FurnitureButtonsControl::create_furnitures_panel(const std::string& sub_group)
{
    // The map creates the entry on first use, and its elements do not move when others are
    // inserted, so this reference stays good.
    FurniturePanel& panel = furnitures_panels_[sub_group];
    panel.entries.clear();
    panel.background = std::make_shared<BackControl>(font_loader(), path_,
                                                     skin_text("root/screens/titles/@building_furnitures_sub_group"));
    panel.holder = std::make_shared<quobel::PropertyControlHolder>(panel.background.get(), path_ + "/furnitures", manager);
    const Grid grid = read_grid(*panel.holder);
    FurnituresSceneObject* catalogue = furnitures();
    std::vector<const FurnitureDataProp*> records;
    if (catalogue != nullptr)
        catalogue->items_of_sub_group(sub_group, building_name(), records);
    const std::string node = path_ + "/furnitures/button";
    unsigned index = 0;
    for (const FurnitureDataProp* record : records) {
        const std::string name = record->name;
        auto button = make_panel_button(node, name);
        // The price of the moment the shop opened, cut to a whole number.
        button->add_spot(gui::make_text_button_spot_with_text(price_text(whole_price(price_of(*record))),
                                                              node + "/price", manager, font_loader()),
                         0);
        button->set_on_click([this, name] { on_furniture_button(name); });
        button->set_position(grid_cell_position(grid.first, index++, grid.cols, button->dimensions(), grid.gap));
        panel.background->add_child(button.get());
        panel.entries.emplace_back(name, button);
    }
    if (const std::shared_ptr<Kivo::Image> back = scene()->scene_image(back_image)) {
        panel.holder->set_dimensions({back->GetWidth(), back->GetHeight()});
        panel.background->set_shared_image(back);
    }
    add_child(panel.background.get());
    const std::string mover = sub_group_mover(sub_group);
    const math::Point2<int> shown = panel.background->position();
    const math::Point2<int> hidden{layout_width, shown.y};
    movers_->add_control(mover, panel.background.get(), shown, hidden);
    // The panel is parked only after its layout position was saved as the shown place; the other
    // order would make both places equal. A panel laid out at (700, 40) waits at (1024, 40), so it
    // slides sideways only.
    panel.background->set_position(hidden);
    // The blocker is registered in both directions, so the sub-groups panel and this panel each
    // name the other. Two furniture panels are not paired with one another here.
    movers_->add_show_blocker(sub_groups_mover, mover);
    movers_->add_show_blocker(mover, sub_groups_mover);
}

} // namespace vanto::quobel_game::vor_lane
