#pragma once

// The base of the building screens that show a scrolled grid of buttons:
// the job list, the learning lists and the shop shelves.  It holds the
// visible panel, the content inside it that scrolls and the vertical scroll
// bar; it lays the buttons out in "cols" columns from "first_position";
// it rebuilds them on the update after a change asked for it (never inside
// the click that caused it) and finds the hovered and the pressed button
// again by name; it routes the cursor to the tooltip; and it shows the
// centred message boxes of the lists and walks the hero when a box asking
// to go somewhere is answered "yes".

#include "game/interface/ButtonsBuildingScreenControl.h"
#include "game_framework/NamedProperties.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/ScrollBar.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"
#include "vanto/math/Vector2.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class PropertyControlHolder;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game {
class BaseFontLoader;
class BaseImageLoader;
} // namespace vanto::quobel_game

namespace vanto::quobel_game::gui {
class ButtonWithSpots;
class MessageBoxControl;
class SpotsPanel;
} // namespace vanto::quobel_game::gui

namespace vanto::quobel_game::vor_lane {

class Scene;

class ScrolledListControl : public ButtonsBuildingScreenControl, public quobel::ScrollBarControl::ScrollCallback {
public:
    // One button of the list, under the name of what it offers.
    struct ButtonData {
        std::string name;
        // What the button offers may be had.
        bool available = true;
        // None until a plate added by add_lazy_button comes near the view.
        std::shared_ptr<gui::ButtonWithSpots> button;
        // The plate's place in the content and its size.
        math::Point2<int> place{0, 0};
        math::Dimensions2<int> size{0, 0};
        // What makes a plate not made yet.
        std::function<std::shared_ptr<gui::ButtonWithSpots>()> make;
    };

    // Places and sizes of the lists' layouts stay within this distance of
    // the origin, so that adding them up never overflows.
    static constexpr int layout_limit = 1 << 24;
    static int clamp_layout(long long value);

    // The cells of the grid as the buttons are added: "button_offset" and
    // "cols" of the layout (0 columns count as 1), "first_position" of the
    // node given to the list.  Positions saturate at the layout limit.
    class Grid {
    public:
        // How a column count below 1 is read: as 1, or (the shops' plates)
        // as the unsigned number it stands for, so that a negative count
        // puts every button in the first row.
        enum class Columns { AtLeastOne, Unsigned };
        Grid(const math::Vector2<int>& offset, int cols, const math::Point2<int>& first,
             Columns rule = Columns::AtLeastOne);
        // The place of the next button of that step, and the content's
        // extent grown to its right and bottom edges.
        math::Point2<int> place(const math::Dimensions2<int>& step, const math::Dimensions2<int>& size);
        // The content's size: the largest edges plus the first position.
        math::Dimensions2<int> content_size() const;
        unsigned placed() const { return placed_; }
        // The grid of a list's layout: "button_offset" and "cols" of its
        // node, "first_position" of the node holding it; the defaults
        // (no gap, 3 columns, at the origin) without a layout.
        static Grid read(const std::string& path, const std::string& first_position_path,
                         Columns rule = Columns::AtLeastOne);
        unsigned cols() const { return cols_; }

    private:
        math::Vector2<int> offset_;
        unsigned cols_;
        math::Point2<int> first_;
        unsigned placed_ = 0;
        long long right_ = 0;
        long long bottom_ = 0;
    };

    // `layout_key` names the screen's node under "root/gui/game_screens";
    // `first_position_node` is the suffix of the node holding
    // "first_position" (empty: the screen's own node).
    ScrolledListControl(Scene& scene, const std::string& layout_key, std::string first_position_node);
    ~ScrolledListControl() override;

    Scene& scene() const { return scene_; }
    const std::string& layout_path() const { return path_; }

    const math::Point2<int>& back_anim_pos() const override { return layout_.back_anim_pos; }
    float back_anim_speed_k() const override { return layout_.back_anim_speed_k; }
    bool own_exit_button_pos(math::Point2<int>& pos) const override { return layout_.own_exit(pos); }

    // --- The buttons ---
    bool buttons_dirty() const { return buttons_dirty_; }
    // The next update rebuilds the buttons.
    void set_buttons_dirty() { buttons_dirty_ = true; }
    // Throws the buttons away and builds them again (add_buttons); the
    // hovered and the pressed button stay when a button of their name is
    // built again (the last of that name).
    void recreate_buttons();
    const std::vector<std::shared_ptr<ButtonData>>& buttons() const { return buttons_; }
    const ButtonData* tooltip_button() const { return tooltip_button_.get(); }
    const ButtonData* pressed_button() const { return pressed_button_.get(); }
    // The button under the point, the last one first.
    std::shared_ptr<ButtonData> button_at(const math::Point2<int>& point) const;
    bool is_own_button(const quobel::Control* control) const;

    quobel::Control& panel() { return panel_; }
    quobel::Control& content() { return content_; }
    quobel::ScrollBarControl& scroll_bar() { return scroll_bar_; }

    // --- The tooltip ---
    // Shows, keeps or hides the tooltip for the cursor; false when the point
    // is off the screen.
    bool update_tooltip(const math::Point2<int>& point);
    void hide_tooltip();
    const std::shared_ptr<quobel::Tooltip>& shown_tooltip() const { return tooltip_; }

    // --- Boxes ---
    // The message box of that kind ("root/gui/message_box/<kind>") with the
    // ";" list of buttons and the text, centred on the application and put
    // on layer 2; an earlier box of the list goes.  "yes" on it closes the
    // building and walks the hero to `walk_target` (nothing when empty).
    void show_requirement_box(const std::string& kind, const std::string& buttons, const std::u16string& text,
                              const std::string& walk_target);
    const std::shared_ptr<gui::MessageBoxControl>& requirement_dialog() const { return requirement_dialog_; }
    const std::string& walk_target() const { return walk_target_; }
    // The text of the last requirement box.
    const std::u16string& requirement_text() const { return requirement_text_; }
    // A centred box on layer 2, not kept.
    std::shared_ptr<gui::MessageBoxControl> show_centred_box(const std::string& kind, const std::string& buttons,
                                                             const std::u16string& text);

    // --- Helpers for the lists ---
    // The scene's pictures by resource name, and the game's fonts.
    std::shared_ptr<BaseImageLoader> scene_pictures() const;
    std::shared_ptr<BaseFontLoader> game_fonts() const;
    // Sends an action through the scene's dispatcher when a session runs.
    void dispatch(const logic::BaseAction& action) const;
    // The scene actions the lists run at once ("action_delay" -1):
    // "close_screen", and the hero's walk to a building, arriving into it.
    static NamedProperties close_screen_action();
    static NamedProperties walk_action(const std::string& building);

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;

    math::Point2<int> scroll_position() override;
    math::Dimensions2<int> content_dimensions() override;
    math::Dimensions2<int> view_dimensions() override;
    void set_scroll_position(const math::Point2<int>& position) override;
    bool is_over_content(const math::Point2<int>& point) override;

protected:
    // Makes every button (add_button for each); called by recreate_buttons.
    virtual void add_buttons() = 0;
    // The tooltip of a button, built but not attached; none for no tooltip.
    virtual std::shared_ptr<quobel::Tooltip> make_button_tooltip(const ButtonData& button) = 0;
    // Where the tooltip of that height stands.
    virtual math::Point2<int> tooltip_position(const quobel::Tooltip& tooltip) = 0;
    // Whether the list answers a cursor on the screen but off its buttons.
    virtual bool claims_empty_space() const { return true; }
    // Whether the list ignores the cursor until the pending rebuild.
    virtual bool quiet_while_dirty() const { return false; }
    // Whether a press on a button holds the tooltip until the cursor leaves it.
    virtual bool tracks_press() const { return true; }
    // How the grid reads a column count below 1 (the lists count it as 1).
    virtual Grid::Columns columns_rule() const { return Grid::Columns::AtLeastOne; }
    // Whether a press on a button takes only its tooltip away: the button
    // stays the hovered one (no tooltip comes back while the cursor stays
    // on it) and what the hover showed elsewhere stays shown.
    virtual bool keeps_hover_on_press() const { return false; }
    // After the boxes were answered and before a pending rebuild.
    virtual void on_list_update(float dt) { (void)dt; }
    // Right after the update's rebuild.
    virtual void on_buttons_rebuilt() {}
    // The tooltip went (none) or came for the button.
    virtual void on_tooltip_changed(const ButtonData* button) { (void)button; }

    // Places the button on the grid with the step measured after its back
    // spot, puts it into the content and keeps it.  `button` already has
    // its name, availability and button.
    void add_button(std::shared_ptr<ButtonData> button, const math::Dimensions2<int>& step);
    // The same for a plate of that size that `make` makes only once it comes
    // near the view (see show_buttons_near_view): a long list builds the few
    // plates it shows.  `button` has its name and availability.
    void add_lazy_button(std::shared_ptr<ButtonData> button, const math::Dimensions2<int>& step,
                         const math::Dimensions2<int>& size,
                         std::function<std::shared_ptr<gui::ButtonWithSpots>()> make);
    // The grid of this layout, for add_button.
    Grid& grid() { return *grid_; }
    // In design mode the stored layout follows what is drawn: the scroll
    // bar as narrow as its arrows and at least as tall, the screen as large
    // as its back picture (when there is one).  Nothing otherwise.
    void fit_layout_to_pictures(const Kivo::Image* back);

private:
    void release_boxes();
    // Plates lying wholly farther from the panel than its own width or
    // height are hidden, so a long list draws and hit-tests only the few near
    // its view: nothing of them could reach the panel, even a spot drawn
    // past its plate's edge.  A lazy plate coming near is made.  Done again
    // whenever the content scrolls, the panel changes size or the list is
    // rebuilt.
    void show_buttons_near_view();
    struct ShownFor {
        math::Point2<int> at;
        math::Dimensions2<int> view;
        std::size_t count = 0;
    };

    Scene& scene_;
    std::string path_;
    std::string first_position_node_;
    BuildingScreenLayout layout_;
    quobel::Control panel_;
    quobel::Control content_;
    quobel::ScrollBarControl scroll_bar_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    std::unique_ptr<quobel::PropertyControlHolder> panel_holder_;
    std::unique_ptr<quobel::PropertyControlHolder> scroll_holder_;
    bool buttons_dirty_ = false;
    std::vector<std::shared_ptr<ButtonData>> buttons_;
    std::shared_ptr<ButtonData> tooltip_button_;
    std::shared_ptr<ButtonData> pressed_button_;
    std::shared_ptr<quobel::Tooltip> tooltip_;
    std::unique_ptr<Grid> grid_;
    std::optional<ShownFor> shown_for_;
    std::shared_ptr<gui::MessageBoxControl> requirement_dialog_;
    std::string walk_target_;
    std::u16string requirement_text_;
};

} // namespace vanto::quobel_game::vor_lane
