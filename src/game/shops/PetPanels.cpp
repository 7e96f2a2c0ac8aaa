// The pet shop's panels: the sub-groups panel and one panel per sub-group
// with its pets, all built with the screen and then only shown and hidden.

#include "game/base/CommonManager.h"
#include "game/shops/PetButtonsControl.h"

#include "game/base/GamePaths.h"
#include "game/catalogues/PetsSceneObject.h"
#include "game/interface/ButtonGrid.h"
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

const std::string back_image = "gui/windows/pets_back";

} // namespace

PetButtonsControl::BackDrawer::BackDrawer(const std::u16string& title, const std::string& title_path,
                                          std::shared_ptr<BaseFontLoader> fonts)
{
    spots_.add_spot(make_title_spot(title, title_path + "/title/text", std::move(fonts)));
}

PetButtonsControl::BackDrawer::~BackDrawer()
{
    spots_.clear();
}

void PetButtonsControl::BackDrawer::on_draw(Kivo::Graphics& graphics)
{
    // The picture goes first so that the title ends up on top of it.
    StaticImage::on_draw(graphics);
    spots_.draw(graphics);
}

void PetButtonsControl::create_sub_groups_panel()
{
    // The old pets panels must go before build_panel runs, because that call fills the map again,
    // one panel for each sub-group button it makes. Without a catalogue the list stays empty, and
    // the result is a panel with a title and no buttons.
    pets_panels_.clear();
    std::vector<std::string> sub_groups;
    if (PetsSceneObject* catalogue = pets())
        catalogue->sub_groups(building_name(), sub_groups);
    build_panel(sub_groups_panel_, "root/screens/titles/@pet_sub_groups", "/sub_groups", "/sub_groups", sub_groups,
                false, {});
}

void PetButtonsControl::create_pets_panel(const std::string& sub_group)
{
    std::vector<std::string> names;
    if (PetsSceneObject* catalogue = pets()) {
        std::vector<const PetDataProp*> records;
        catalogue->items_of_sub_group(sub_group, building_name(), records);
        // Records may share a name, but a name gets one button, so only its first record counts
        // and the catalogue's order is kept.
        for (const PetDataProp* record : records)
            if (std::find(names.begin(), names.end(), record->name) == names.end())
                names.push_back(record->name);
    }
    build_panel(pets_panels_[sub_group], "root/screens/titles/@pet_sub_group_" + sub_group, "/sub_group", "/pets",
                names, true, sub_group);
}

// Builds both kinds of panel. With pets_of false the buttons open sub-groups, and each one also
// has its pets panel built through create_pets_panel, which comes back here with pets_of true.
// That second call builds no further panels, so the nesting stops at one level.
void PetButtonsControl::build_panel(PetsPanel& panel, const std::string& title_key, const std::string& title_node,
                                    const std::string& grid_node, const std::vector<std::string>& names, bool pets_of,
                                    const std::string& sub_group)
{
    panel.buttons.clear();
    panel.drawer = std::make_shared<BackDrawer>(skin_text(title_key), path_ + title_node, font_loader());
    panel.holder = std::make_shared<quobel::PropertyControlHolder>(panel.drawer.get(), path_ + grid_node, manager);
    const math::Point2<int> first = panel.holder->get_point("first_position", {0, 0});
    const math::Vector2<int> gap = panel.holder->get_vector("button_offset", {0, 0});
    const int cols = panel.holder->get_int("cols", 3);
    const std::string button_node = path_ + grid_node + "/button";
    unsigned index = 0;
    for (const std::string& name : names) {
        auto button = std::make_shared<gui::ButtonWithSpots>();
        button->add_spot(gui::make_image_button_spot(button_node + "/back", manager, image_loader()), 0);
        // Measured while the button has only its back spot, so the back alone sets the size used
        // for the grid; the icon and label added later don't change it. A negative extent counts
        // as 0.
        const math::Point2<int> extent = button->extent();
        const math::Dimensions2<int> size{std::max(extent.x, 0), std::max(extent.y, 0)};
        button->set_dimensions(size);
        const std::string icon =
            pets_of ? "gui/icons/pets/pets/" + sub_group + "/" + name : "gui/icons/pets/sub_groups/" + name;
        std::shared_ptr<Kivo::Image> normal, active, selected;
        state_icon_images(*scene(), icon, icon + "_active", icon + "_selected", normal, active, selected);
        button->add_spot(gui::make_image_button_spot_with_images(normal, active, selected, normal,
                                                                 button_node + "/icon", manager, image_loader()),
                         0);
        const std::u16string label = skin_text(pets_of ? "root/pet_names/@" + name : "root/pet_group_names/@" + name);
        button->add_spot(gui::make_text_button_spot_with_text(
                             label, button_node + (pets_of ? "/pet_name" : "/pet_group_name"), manager, font_loader()),
                         0);
        // The handlers copy the name, since the list it comes from belongs to the caller and is
        // gone once the panels are built.
        if (pets_of)
            button->set_on_click([this, name] { on_pet_button(name); });
        else
            button->set_on_click([this, name] { on_sub_group(name); });
        button->use_own_cursor();
        button->set_position(grid_cell_position(first, index++, cols, size, gap));
        // The drawer gets a bare pointer; the shared pointer stored on the next line is what keeps
        // the button alive.
        panel.drawer->add_child(button.get());
        panel.buttons.emplace_back(pets_of ? name : std::string(), button);
        if (!pets_of)
            create_pets_panel(name);
    }
    if (const std::shared_ptr<Kivo::Image> back = scene()->scene_image(back_image)) {
        panel.holder->set_dimensions({back->GetWidth(), back->GetHeight()});
        panel.drawer->set_shared_image(back);
    }
    // By now the nested pets panels have already been added to this control, so the sub-groups
    // panel comes after them. Pets panels start hidden until on_sub_group shows one.
    add_child(panel.drawer.get());
    if (pets_of)
        panel.drawer->hide();
}

void PetButtonsControl::on_sub_group(const std::string& sub_group)
{
    // A sub-group without a panel changes nothing, neither the current one nor what is visible.
    // Only the sub-groups panel is hidden below, so the call expects no other pets panel to be
    // open.
    const auto found = pets_panels_.find(sub_group);
    if (found == pets_panels_.end())
        return;
    current_sub_group_ = sub_group;
    sub_groups_panel_.drawer->hide();
    found->second.drawer->set_visible(true);
    back_button_.set_visible(true);
    show_interior_ = true;
}

} // namespace vanto::quobel_game::vor_lane
