/*
 * Fills the row from the catalogue's sub-groups for the owner's building and passes each choice on
 * to the shelf. A click, or the first update that finds a sub-group, ends in select_group, which
 * redraws the old and the new button, cancels the colour edit and has the shelf refilled. The
 * buttons carry no highlight of their own: refresh_group_button compares a name with
 * current_group_, so that member must be changed before a button is redrawn. An empty
 * current_group_ means that nothing is chosen yet.
 */
#include "game/shops/ClothingGroupsControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/ClothingsSceneObject.h"
#include "game/scene/Scene.h"
#include "game/shops/ClothingShopCartControl.h"
#include "game/interface/ShopSupport.h"
#include "game_framework/gui/ImageButtonSpot.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/utils.h"

namespace vanto::quobel_game::vor_lane {

ClothingButtonsControl::ClothingGroupsControl::ClothingGroupsControl(ClothingButtonsControl& owner,
                                                                     const std::string& path)
    : owner_(owner), path_(path)
{
    holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager);
    background_ = owner_.scene()->scene_image(holder_->text("background", ""));
    std::vector<std::string> sub_groups;
    if (ClothingsSceneObject* catalogue = owner_.clothings())
        catalogue->sub_groups(owner_.building_name(), sub_groups);
    for (const std::string& sub_group : sub_groups) {
        auto button = std::make_shared<gui::ButtonWithSpots>();
        auto holder =
            std::make_shared<quobel::PropertyControlHolder>(button.get(), path_ + "/buttons/" + sub_group, manager);
        button->set_holder(holder);
        refresh_group_button(*button, sub_group);
        if (design_mode_value.value()) {
            const math::Point2<int> extent = button->extent();
            holder->set_dimensions({extent.x, extent.y});
        }
        // The name is captured by value, because sub_groups is gone once the constructor returns.
        button->set_on_click([this, sub_group] { select_group(sub_group); });
        group_buttons_[sub_group] = button;
        add_child(button.get());
    }
    title_panel_.add_spot(make_title_spot(skin_text("root/screens/titles/@building_clothing_group"),
                                          path_ + "/title/text", owner_.font_loader()));
}

ClothingButtonsControl::ClothingGroupsControl::~ClothingGroupsControl()
{
    // add_child was given bare pointers, so the buttons come off the row before the map lets go of
    // them.
    for (const auto& [name, button] : group_buttons_)
        button->detach();
}

void ClothingButtonsControl::ClothingGroupsControl::refresh_group_button(gui::ButtonWithSpots& button,
                                                                         const std::string& sub_group)
{
    // The same button is dressed again at each change of group, so the old spots go first;
    // otherwise they would pile up.
    button.remove_spots();
    const std::string skin = path_ + "/common_skin";
    button.add_spot(gui::make_image_button_spot(skin + (sub_group == current_group_ ? "/selected_back" : "/back"),
                                                manager, owner_.image_loader()),
                    0);
    const std::string icon = "gui/icons/clothings/groups/" + sub_group;
    std::shared_ptr<Kivo::Image> normal, active, selected;
    state_icon_images(*owner_.scene(), icon + "_normal", icon + "_active", icon + "_selected", normal, active,
                      selected);
    // The normal icon is passed a second time for the disabled look, so no fourth picture is
    // needed.
    button.add_spot(gui::make_image_button_spot_with_images(normal, active, selected, normal, skin + "/icon", manager,
                                                            owner_.image_loader()),
                    0);
}

void ClothingButtonsControl::ClothingGroupsControl::select_group(const std::string& sub_group)
{
    if (!current_group_.empty()) {
        // current_group_ is emptied before the redraw, so the old button no longer matches it and
        // gets the plain back. Going from hats to shirts, hats is redrawn against an empty name,
        // then shirts against its own.
        const std::string previous = std::exchange(current_group_, {});
        if (const auto found = group_buttons_.find(previous); found != group_buttons_.end())
            refresh_group_button(*found->second, previous);
    }
    current_group_ = sub_group;
    if (const auto found = group_buttons_.find(sub_group); found != group_buttons_.end())
        refresh_group_button(*found->second, sub_group);
    owner_.cancel_color_edit();
    owner_.shop_cart().show_sub_group(sub_group);
}

void ClothingButtonsControl::ClothingGroupsControl::on_update(float)
{
    if (!current_group_.empty())
        return;
    // While the catalogue is absent or lists nothing, current_group_ stays empty and the next
    // update asks again.
    std::vector<std::string> sub_groups;
    if (ClothingsSceneObject* catalogue = owner_.clothings())
        catalogue->sub_groups(owner_.building_name(), sub_groups);
    if (!sub_groups.empty())
        select_group(sub_groups.front());
}

void ClothingButtonsControl::ClothingGroupsControl::on_draw(Kivo::Graphics& graphics)
{
    if (background_)
        quobel::draw_image(background_.get(), &graphics, 0.0f, 0.0f);
    title_panel_.draw(graphics);
}

} // namespace vanto::quobel_game::vor_lane
