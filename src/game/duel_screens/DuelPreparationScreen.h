#pragma once

// The panel that slides in over the stadium before a duel: the dressed hero
// with arrows to change clothes (and a summary of the skill bonuses they
// give), a scrolled list of the owned duel items of which up to two are
// chosen, both names and the opponent's portrait, and the buttons that
// begin the duel or leave the panel.  Beginning the duel starts it through
// the duel opponents object and hands the chosen items to the hero's side,
// where the rounds count them as defence.

#include "game/interface/BuildingContentControls.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/ScrollBar.h"
#include "quobel/gui/StaticControls.h"
#include "vanto/math/Point2.h"

#include <array>
#include <list>
#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class PropertyControlHolder;
class QuobelPropertyHolder;
} // namespace vanto::quobel

namespace vanto::quobel_game::vor_lane {

class ChangeClothingControl;
struct GoodsDataProp;

// "root/gui/game_screens/duel/prepare_screen".
const std::string& prepare_duel_layout_path();

class PrepareDuelScreenControl : public BuildingContentControl, public quobel::ScrollBarControl::ScrollCallback {
public:
    struct SelectedItemData {
        std::string group;
        std::string name;
    };
    struct ItemEntry {
        std::string group;
        std::string name;
        std::shared_ptr<gui::ButtonWithSpots> button;
    };

    PrepareDuelScreenControl(Scene* scene, std::string building_key);
    ~PrepareDuelScreenControl() override;

    const std::string& building_key() const { return building_key_; }
    // Set by on_close; the stadium clears it and slides the panel out.
    bool close_requested = false;

    void on_close() override;
    // The panel's own layout keys, followed when the node changes.
    const math::Point2<int>& back_anim_pos() const override { return back_anim_pos_; }
    float back_anim_speed_k() const override { return back_anim_speed_k_; }
    bool own_exit_button_pos(math::Point2<int>& pos) const override;
    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

    void select_item(const std::string& group, const std::string& name);
    void deselect_item(const std::weak_ptr<SelectedItemData>& choice);
    void begin_duel();
    void on_clothing_changed();
    void rebuild_item_list();
    void refresh_selected_items();

    // The current opponent's name: the selected special one, else the
    // regular one at the current index; empty when there is none.
    std::string current_opponent() const;

    // ScrollCallback: the item list in its view.
    math::Point2<int> scroll_position() override;
    math::Dimensions2<int> content_dimensions() override;
    math::Dimensions2<int> view_dimensions() override;
    void set_scroll_position(const math::Point2<int>& position) override;
    bool is_over_content(const math::Point2<int>& point) override;

    const std::shared_ptr<SelectedItemData>& choice_1() const { return choice_1_; }
    const std::shared_ptr<SelectedItemData>& choice_2() const { return choice_2_; }
    const std::list<ItemEntry>& entries() const { return entries_; }
    gui::ButtonWithSpots& choice_button(int n) { return n == 1 ? choice_button_1_ : choice_button_2_; }
    gui::ButtonWithSpots& exit_button() { return exit_button_; }
    gui::ButtonWithSpots& duel_button() { return duel_button_; }
    quobel::StaticImage& items_back() { return items_back_; }
    quobel::Control& items_list() { return items_list_; }
    ChangeClothingControl* clothing_control() const { return clothing_control_.get(); }
    // The summary's lines as shown; empty when a line has no skill.
    const std::array<std::u16string, 2>& summary_texts() const { return summary_texts_; }
    bool summary_dirty() const { return summary_dirty_; }
    const GoodsDataProp* tooltip_goods() const { return tooltip_goods_; }
    const std::shared_ptr<quobel::Control>& goods_tooltip() const { return tooltip_; }
    bool has_opponent_name() const { return has_opponent_name_; }

private:
    void build_button(gui::ButtonWithSpots& button, std::shared_ptr<quobel::PropertyControlHolder>& holder,
                      const std::string& node, const std::u16string& text, std::function<void()> click);
    std::array<std::shared_ptr<Kivo::Image>, 4> item_icons(const std::string& group, const std::string& name) const;
    bool eligible(const std::string& group, const std::string& name) const;
    bool chosen(const std::shared_ptr<SelectedItemData>& choice, const std::string& group,
                const std::string& name) const;
    void rebuild_summary();
    void drop_tooltip();

    std::string building_key_;
    std::shared_ptr<Kivo::Image> background_;
    std::unique_ptr<ChangeClothingControl> clothing_control_;
    std::shared_ptr<quobel::PropertyControlHolder> clothing_holder_;
    bool summary_dirty_ = true;
    std::array<gui::SpotsPanel, 2> summary_panels_;
    std::array<std::u16string, 2> summary_texts_;
    quobel::StaticImage items_back_;
    quobel::Control items_view_;
    quobel::Control items_list_;
    quobel::ScrollBarControl items_scroll_{1};
    std::list<ItemEntry> entries_;
    std::shared_ptr<quobel::PropertyControlHolder> items_holder_;
    std::shared_ptr<quobel::PropertyControlHolder> view_holder_;
    std::shared_ptr<quobel::PropertyControlHolder> scroll_holder_;
    std::shared_ptr<SelectedItemData> choice_1_;
    std::shared_ptr<SelectedItemData> choice_2_;
    gui::ButtonWithSpots choice_button_1_;
    gui::ButtonWithSpots choice_button_2_;
    std::shared_ptr<quobel::PropertyControlHolder> choice_holder_1_;
    std::shared_ptr<quobel::PropertyControlHolder> choice_holder_2_;
    gui::SpotsPanel hero_name_panel_;
    gui::SpotsPanel opponent_name_panel_;
    bool items_dirty_ = false;
    bool items_hidden_ = false;
    math::Point2<int> back_anim_pos_{0, 0};
    float back_anim_speed_k_ = 1.0f;
    bool is_own_exit_button_pos_ = false;
    math::Point2<int> own_exit_button_pos_{0, 0};
    math::Point2<int> opponent_image_pos_{0, 0};
    // Bound to the members above: it goes before them.
    std::unique_ptr<quobel::QuobelPropertyHolder> layout_;
    gui::ButtonWithSpots exit_button_;
    gui::ButtonWithSpots duel_button_;
    std::shared_ptr<quobel::PropertyControlHolder> exit_holder_;
    std::shared_ptr<quobel::PropertyControlHolder> duel_holder_;
    const GoodsDataProp* tooltip_goods_ = nullptr;
    std::shared_ptr<quobel::Control> tooltip_;
    gui::SpotsPanel title_panel_;
    bool has_opponent_name_ = false;
};

} // namespace vanto::quobel_game::vor_lane
