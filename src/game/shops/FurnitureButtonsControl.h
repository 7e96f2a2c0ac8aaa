#pragma once

// The furniture shop: a panel of the shop's sub-groups and, for each
// sub-group, a panel of its furniture, sliding in and out.  A furniture's
// name is a part of the home's picture and a number N (an underscore
// between them allowed): the item is variant set N - 1 of that part.  A
// pick previews the item in the home's picture (the kitchen's for the
// sub-group "alchim"), which the building screen draws behind its
// controls; the colour step recolours the part live in the customizer; the
// purchase keeps the look and takes the part's earlier item out of the
// owned furniture.  Going back undoes one step, leaving the building every
// preview that was not bought.

#include "game/base/GameEvents.h"
#include "game/interface/BuildingContentControls.h"
#include "game/subject/PartColor.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/StaticControls.h"
#include "vanto/math/Point2.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vanto::quobel {
class PropertyControlHolder;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game {
class BaseImageLoader;
class BaseFontLoader;
} // namespace vanto::quobel_game

namespace vanto::quobel_game::vor_lane {

class ColorCustomizerControl;
class FurnituresSceneObject;
class HeroSceneObject;
class MoveControlsController;
class SubjectImage;
struct FurnitureDataProp;

// "furniture_buyed" for the wonder shop's group and the furniture.
ItemEventAction make_furniture_buyed_event(const std::string& group, const std::string& item);

class FurnitureButtonsControl : public BuildingContentControl {
public:
    // A panel's background picture with the panel's title over it.
    class BackControl : public quobel::StaticImage {
    public:
        BackControl(std::shared_ptr<BaseFontLoader> fonts, const std::string& layout_path, const std::u16string& title);
        ~BackControl() override;
        void on_draw(Kivo::Graphics& graphics) override;

    private:
        gui::SpotsPanel title_;
    };

    struct FurniturePanel {
        std::shared_ptr<BackControl> background;
        // Each button with its furniture's name (the sub-group's name on
        // the sub-groups panel), in creation order.
        std::vector<std::pair<std::string, std::shared_ptr<gui::ButtonWithSpots>>> entries;
        std::shared_ptr<quobel::PropertyControlHolder> holder;
    };

    // The mover names of the screen's sliding controls.
    static constexpr const char* sub_groups_mover = "sub_groups_control";
    static constexpr const char* back_mover = "back_button";
    static constexpr const char* colorize_mover = "colorize_button";
    static constexpr const char* buy_mover = "buy_button";
    static constexpr const char* customizer_mover = "color_customizer_control";
    static std::string sub_group_mover(const std::string& sub_group) { return "sub_group_" + sub_group; }

    FurnitureButtonsControl(Scene* scene, std::string building);
    ~FurnitureButtonsControl() override;

    void on_sub_group(const std::string& sub_group);
    void on_furniture_button(const std::string& name);
    void on_colorize();
    void buy();
    void go_back(bool restore);
    void on_back() { go_back(true); }
    void on_set_color_default();
    void export_part_pngs();

    void on_close() override;
    void draw_interior(Kivo::Graphics& graphics, float offset_x, float offset_y) override;
    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;

    std::string furniture_under_cursor(const math::Point2<int>& point) const;
    bool is_furniture_button(const quobel::Control* control) const;

    HeroSceneObject* hero() const;
    FurnituresSceneObject* furnitures() const;
    // The home's room and kitchen pictures; null without the home object.
    SubjectImage* home_image() const;
    SubjectImage* kitchen_image() const;
    // The item's price at this building, whole as the shop charges it.
    float price_of(const FurnitureDataProp& item) const;
    // The tooltip's description line, and its key and parameters.
    std::string description_key(const FurnitureDataProp& item) const;
    std::map<std::u16string, std::u16string> description_params(const FurnitureDataProp& item) const;
    const std::string& layout_path() const { return path_; }

    const FurniturePanel& sub_groups_panel() const { return sub_groups_panel_; }
    const std::map<std::string, FurniturePanel>& furnitures_panels() const { return furnitures_panels_; }
    const std::string& selected_furniture() const { return selected_furniture_; }
    const std::string& current_sub_group() const { return current_sub_group_; }
    bool show_interior() const { return show_interior_; }
    bool colorizing() const { return colorizing_; }
    const std::string& hovered_furniture() const { return hovered_furniture_; }
    const std::shared_ptr<quobel::Tooltip>& furniture_tooltip() const { return tooltip_; }
    quobel::StaticImage& zoom_frame() const { return *zoom_frame_; }
    quobel::StaticImage& zoom_image() const { return *zoom_image_; }
    ColorCustomizerControl& customizer() const { return *customizer_; }
    MoveControlsController& movers() const { return *movers_; }
    gui::ButtonWithSpots& back_button() { return back_button_; }
    gui::ButtonWithSpots& buy_button() { return buy_button_; }
    gui::ButtonWithSpots& colorize_button() { return *colorize_button_; }
    gui::ButtonWithSpots& set_color_default_button() { return set_color_default_button_; }
    gui::ButtonWithSpots& save_png_button() { return save_png_button_; }
    const PartColors& applied_colors() const { return applied_colors_; }
    const PartColors& colors_before_colorize() const { return colors_before_colorize_; }

private:
    void create_sub_groups_panel();
    void create_furnitures_panel(const std::string& sub_group);
    void create_zoom();
    void create_buy_button();
    void build_button(gui::ButtonWithSpots& button, const std::string& node, const std::string& text_key,
                      bool measured_in_design_mode);
    std::shared_ptr<gui::ButtonWithSpots> make_panel_button(const std::string& node, const std::string& icon);
    // The picture a sub-group previews in: the kitchen for "alchim".
    SubjectImage* picture_of(const std::string& sub_group) const;
    std::size_t item_count_of(const std::string& sub_group) const;
    void register_slider(const std::string& name, quobel::Control& control, bool exit_like);
    void drop_tooltip();
    void build_tooltip(const FurnitureDataProp& item);
    std::shared_ptr<BaseImageLoader> image_loader() const;
    std::shared_ptr<BaseFontLoader> font_loader() const;

    std::string path_;
    math::Point2<int> interior_pos_{0, 0};
    bool show_interior_ = false;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    FurniturePanel sub_groups_panel_;
    std::map<std::string, FurniturePanel> furnitures_panels_;
    std::shared_ptr<quobel::StaticImage> zoom_frame_;
    std::shared_ptr<quobel::StaticImage> zoom_image_;
    std::shared_ptr<quobel::PropertyControlHolder> zoom_holder_;
    std::shared_ptr<quobel::PropertyControlHolder> zoom_image_holder_;
    PartColors applied_colors_;
    PartColors colors_before_colorize_;
    gui::ButtonWithSpots set_color_default_button_;
    std::shared_ptr<ColorCustomizerControl> customizer_;
    std::unique_ptr<quobel::PropertyControlHolder> customizer_holder_;
    bool colorizing_ = false;
    bool customizer_leaves_right_ = false;
    bool single_furniture_ = false;
    std::string hovered_furniture_;
    std::shared_ptr<quobel::Tooltip> tooltip_;
    std::string selected_furniture_;
    std::string current_sub_group_;
    gui::ButtonWithSpots back_button_;
    gui::ButtonWithSpots buy_button_;
    std::shared_ptr<gui::ButtonWithSpots> colorize_button_;
    gui::ButtonWithSpots save_png_button_;
    std::unique_ptr<MoveControlsController> movers_;
};

} // namespace vanto::quobel_game::vor_lane
