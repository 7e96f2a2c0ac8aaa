#pragma once

// The pet shop: a panel of sub-groups, and for each sub-group a panel of
// its pets.  A picked pet is shown enlarged in the zoom frame and, as a
// preview, in its place in the home's picture, which the building screen
// draws behind its controls; it may be recoloured and then bought.  A pet's
// name is a part of the home's picture and a number N (an underscore
// between them allowed): the pet is variant set N - 1 of that part, so the
// home holds one pet per part and a bought pet replaces the part's earlier
// one among the owned pets.  Going back, or the building closing, undoes
// the preview.

#include "game/base/GameEvents.h"
#include "game/interface/BuildingContentControls.h"
#include "game/subject/PartColor.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/StaticControls.h"
#include "vanto/math/Point2.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vanto::quobel {
class PropertyControlHolder;
class QuobelPropertyHolder;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game {
class BaseImageLoader;
class BaseFontLoader;
} // namespace vanto::quobel_game

namespace vanto::quobel_game::vor_lane {

class ColorCustomizerControl;
class HeroSceneObject;
class PetsSceneObject;
class SubjectImage;
struct PetDataProp;

// "pet_buyed" for the pet shop's group and the pet.
ItemEventAction make_pet_buyed_event(const std::string& group, const std::string& item);

class PetButtonsControl : public BuildingContentControl {
public:
    // A panel: a background picture with its title.
    class BackDrawer : public quobel::StaticImage {
    public:
        BackDrawer(const std::u16string& title, const std::string& title_path,
                   std::shared_ptr<BaseFontLoader> fonts);
        ~BackDrawer() override;
        void on_draw(Kivo::Graphics& graphics) override;

    private:
        gui::SpotsPanel spots_;
    };

    // The zoomed pet, centred in the control.
    class CenteredImage : public quobel::Control {
    public:
        void set_image(std::shared_ptr<Kivo::Image> image) { image_ = std::move(image); }
        const std::shared_ptr<Kivo::Image>& image() const { return image_; }
        quobel::AcceptResult accepts(const quobel::events::Event&) override { return false; }
        void on_draw(Kivo::Graphics& graphics) override;
        // Where the image's top-left corner goes.
        math::Point2<int> image_position() const;

    private:
        std::shared_ptr<Kivo::Image> image_;
    };

    struct PetsPanel {
        std::shared_ptr<BackDrawer> drawer;
        // The pet's name with each button (empty in the sub-groups panel).
        std::vector<std::pair<std::string, std::shared_ptr<gui::ButtonWithSpots>>> buttons;
        std::shared_ptr<quobel::PropertyControlHolder> holder;
    };

    PetButtonsControl(Scene* scene, std::string building);
    ~PetButtonsControl() override;

    void on_sub_group(const std::string& sub_group);
    void on_pet_button(const std::string& pet);
    void buy();
    void on_back();
    void on_colorize();
    void on_cancel_colorize();
    void on_set_color_default();

    void on_close() override;
    void draw_interior(Kivo::Graphics& graphics, float offset_x, float offset_y) override;
    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;

    std::string pet_under_cursor(const math::Point2<int>& point) const;
    bool is_pet_button(const quobel::Control* control) const;

    HeroSceneObject* hero() const;
    PetsSceneObject* pets() const;
    // The home's picture and the pets' own; null when the scene lacks them.
    SubjectImage* home_image() const;
    SubjectImage* pets_image() const;
    float price_of(const PetDataProp& pet) const;
    // The tooltip's line of the morale a night gives.
    std::u16string pet_description(const PetDataProp& pet) const;
    const std::string& layout_path() const { return path_; }

    const PetsPanel& sub_groups_panel() const { return sub_groups_panel_; }
    const std::map<std::string, PetsPanel>& pets_panels() const { return pets_panels_; }
    const std::string& selected_pet() const { return selected_pet_; }
    const std::string& current_sub_group() const { return current_sub_group_; }
    const std::string& pet_part() const { return pet_part_; }
    std::int32_t pet_set() const { return pet_set_; }
    bool show_interior() const { return show_interior_; }
    const std::string& hovered_pet() const { return hovered_pet_; }
    const std::shared_ptr<quobel::Tooltip>& pet_tooltip() const { return tooltip_; }
    quobel::StaticImage& zoom_frame() const { return *zoom_frame_; }
    CenteredImage& zoom_image() const { return *zoom_image_; }
    ColorCustomizerControl& customizer() const { return *customizer_; }
    gui::ButtonWithSpots& back_button() { return back_button_; }
    gui::ButtonWithSpots& buy_button() { return buy_button_; }
    gui::ButtonWithSpots& colorize_button() { return colorize_button_; }
    gui::ButtonWithSpots& cancel_colorize_button() { return cancel_colorize_button_; }
    gui::ButtonWithSpots& set_color_default_button() { return set_color_default_button_; }
    gui::ButtonWithSpots& edit_color_button() { return edit_color_button_; }
    const PartColors& applied_colors() const { return applied_colors_; }
    const PartColors& colors_before_colorize() const { return colors_before_colorize_; }

private:
    void create_sub_groups_panel();
    void create_pets_panel(const std::string& sub_group);
    void build_panel(PetsPanel& panel, const std::string& title_key, const std::string& title_node,
                     const std::string& grid_node, const std::vector<std::string>& names, bool pets_of,
                     const std::string& sub_group);
    void create_zoom();
    void build_button(gui::ButtonWithSpots& button, const std::string& node, const std::string& text_key,
                      bool holder_first);
    void rebuild_buy_button(float price);
    void refresh_zoom();
    void drop_tooltip();
    void build_tooltip(const PetDataProp& pet);
    // The colours onto the part in both pictures, over the entries each has.
    void set_pet_colors(const PartColors& colors);
    std::shared_ptr<BaseImageLoader> image_loader() const;
    std::shared_ptr<BaseFontLoader> font_loader() const;

    std::string path_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    math::Point2<int> interior_pos_{0, 0};
    bool show_interior_ = false;
    PetsPanel sub_groups_panel_;
    std::map<std::string, PetsPanel> pets_panels_;
    std::shared_ptr<quobel::StaticImage> zoom_frame_;
    std::shared_ptr<CenteredImage> zoom_image_;
    std::shared_ptr<quobel::PropertyControlHolder> zoom_holder_;
    std::shared_ptr<quobel::PropertyControlHolder> zoom_image_holder_;
    std::string hovered_pet_;
    std::shared_ptr<quobel::Tooltip> tooltip_;
    std::string selected_pet_;
    std::string current_sub_group_;
    std::string pet_part_;
    std::int32_t pet_set_ = -1;
    gui::ButtonWithSpots back_button_;
    gui::ButtonWithSpots buy_button_;
    gui::ButtonWithSpots colorize_button_;
    gui::ButtonWithSpots cancel_colorize_button_;
    gui::ButtonWithSpots set_color_default_button_;
    PartColors applied_colors_;
    PartColors colors_before_colorize_;
    std::shared_ptr<ColorCustomizerControl> customizer_;
    gui::ButtonWithSpots edit_color_button_;
    std::unique_ptr<quobel::PropertyControlHolder> customizer_holder_;
};

} // namespace vanto::quobel_game::vor_lane
