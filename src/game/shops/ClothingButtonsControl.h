#pragma once

// The clothing shop: the player picks a sub-group (hats, shirts ...) in the
// groups row, an item of it on the shelf, and the item is tried on the
// hero's picture at once and joins the selection, one item per sub-group.
// The current item of the selection can be recoloured in the colour
// customizer or taken out again, and the whole selection is bought with
// one button.  Leaving without buying puts the hero's look back as it was
// before the first change since the last purchase.
//
// An item's name is its part (its sub-group) and a number N: the item shows
// variant set N - 1 of that part of the hero's picture.

#include "game/interface/BuildingContentControls.h"
#include "game/base/ControlMovers.h"
#include "game/subject/PartColor.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vanto::quobel {
class PropertyControlHolder;
class QuobelPropertyHolder;
} // namespace vanto::quobel

namespace vanto::quobel_game {
class BaseImageLoader;
class BaseFontLoader;
} // namespace vanto::quobel_game

namespace vanto::quobel_game::vor_lane {

class ClothingsSceneObject;
class ColorCustomizerControl;
class HeroSceneObject;
class SubjectImage;
struct ClothingDataProp;

class ClothingButtonsControl : public BuildingContentControl {
public:
    class ClothingGroupsControl;
    class ShopCartControl;
    class SelectedClothingsControl;

    // The hero's picture, large, moving in with the selection list.
    class SubjectDrawerControl : public quobel::Control {
    public:
        explicit SubjectDrawerControl(ClothingButtonsControl& owner) : owner_(owner) {}
        quobel::AcceptResult accepts(const quobel::events::Event&) override { return false; }
        void on_draw(Kivo::Graphics& graphics) override;
        // Where the picture's top-left corner stands now.
        math::Point2<int> picture_position() const;

    private:
        ClothingButtonsControl& owner_;
    };

    ClothingButtonsControl(Scene* scene, std::string building);
    ~ClothingButtonsControl() override;

    // The shelf's item click: the item goes on the picture and into the
    // selection.
    void try_on(const std::string& item);
    void refresh_buy_button();
    void buy();
    void remove_current();
    // Every part changed since the last purchase goes back.
    void restore_look();

    // The colour edit of the selection's current item.
    void on_edit_clothing();
    void start_color_edit(const std::string& item);
    void open_palettes();
    void apply_color_edit();
    void cancel_color_edit();
    void set_color_as_default();
    void export_psd();
    void export_part_pngs();

    void on_start_leaving() override { restore_look(); }
    void on_close() override { restore_look(); }
    void on_update(float dt) override;

    // What the parts need of the scene.
    HeroSceneObject* hero() const;
    SubjectImage* hero_image() const;
    ClothingsSceneObject* clothings() const;
    const ClothingDataProp* find_item(const std::string& item) const;
    // The hero's price of the item here (0 for an unknown item).
    float price_of(const std::string& item) const;
    // The variant set the item shows, or -1 when its name has no usable
    // number or the number is no set of its part.
    std::int32_t item_set(const ClothingDataProp& item) const;
    std::shared_ptr<BaseImageLoader> image_loader() const;
    std::shared_ptr<BaseFontLoader> font_loader() const;
    const std::string& layout_path() const { return path_; }
    // The item's icon in its three looks, under the hero's character set.
    void item_icon_images(const std::string& item, std::shared_ptr<Kivo::Image>& normal,
                          std::shared_ptr<Kivo::Image>& active, std::shared_ptr<Kivo::Image>& selected) const;
    // An item button of the shelf or the selection, dressed again from the
    // node `skin` (their "common_skin"): the back ("selected_back" for the
    // current item), the item's icon and the price.
    void dress_item_button(gui::ButtonWithSpots& button, const std::string& skin, const std::string& item,
                           bool current, float price) const;

    ClothingGroupsControl& groups() const { return *groups_; }
    ShopCartControl& shop_cart() const { return *shop_cart_; }
    SelectedClothingsControl& selected() const { return *selected_; }
    SubjectDrawerControl& subject_drawer() const { return *subject_drawer_; }
    ColorCustomizerControl& customizer() const { return *customizer_; }
    MoveControlsController& movers() { return *movers_; }
    gui::ButtonWithSpots& buy_button() const { return *buy_button_; }
    gui::ButtonWithSpots& remove_button() const { return *remove_button_; }
    gui::ButtonWithSpots& edit_clothing_button() const { return *edit_clothing_button_; }
    gui::ButtonWithSpots& edit_button() { return edit_button_; }
    gui::ButtonWithSpots& apply_button() { return apply_button_; }
    gui::ButtonWithSpots& cancel_button() { return cancel_button_; }
    gui::ButtonWithSpots& set_default_button() { return set_default_button_; }
    gui::ButtonWithSpots& save_png_button() { return save_png_button_; }
    gui::ButtonWithSpots& export_psd_button() { return export_psd_button_; }

    math::Point2<int> subject_pos() const { return subject_pos_; }
    math::Point2<int> shop_cart_initial_pos() const { return shop_cart_initial_pos_; }
    math::Point2<int> selected_home_pos() const { return selected_home_pos_; }
    const std::string& edit_part() const { return edit_part_; }
    const std::string& edit_item() const { return edit_item_; }
    std::int32_t edit_set() const { return edit_set_; }
    const PartColors& edit_colors() const { return edit_colors_; }
    const PartColors& start_colors() const { return start_colors_; }
    // The path of the last design-mode export, empty before any.
    const std::string& last_export() const { return last_export_; }

private:
    void build_button(gui::ButtonWithSpots& button, const std::string& node, const std::u16string& text);
    void close_edit();

    std::string path_;
    std::unique_ptr<quobel::QuobelPropertyHolder> holder_;
    math::Point2<int> subject_pos_{0, 0};
    math::Point2<int> shop_cart_initial_pos_{0, 0};
    std::shared_ptr<ClothingGroupsControl> groups_;
    std::shared_ptr<ShopCartControl> shop_cart_;
    std::shared_ptr<SelectedClothingsControl> selected_;
    math::Point2<int> selected_home_pos_{0, 0};
    std::shared_ptr<SubjectDrawerControl> subject_drawer_;

    std::string edit_part_;
    std::string edit_item_;
    std::int32_t edit_set_ = -1;
    PartColors edit_colors_;
    PartColors start_colors_;

    std::shared_ptr<ColorCustomizerControl> customizer_;
    std::unique_ptr<quobel::PropertyControlHolder> customizer_holder_;
    std::shared_ptr<gui::ButtonWithSpots> remove_button_;
    std::shared_ptr<gui::ButtonWithSpots> edit_clothing_button_;
    gui::ButtonWithSpots edit_button_;
    gui::ButtonWithSpots apply_button_;
    gui::ButtonWithSpots cancel_button_;
    gui::ButtonWithSpots set_default_button_;
    gui::ButtonWithSpots save_png_button_;
    gui::ButtonWithSpots export_psd_button_;
    std::shared_ptr<gui::ButtonWithSpots> buy_button_;
    std::unique_ptr<MoveControlsController> movers_;
    std::string last_export_;
};

} // namespace vanto::quobel_game::vor_lane
