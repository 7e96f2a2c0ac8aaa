#pragma once

// The hero's home ("dom") inside its building screen: sleep ends the day,
// relax trades time units for morale and magic units (the HUD previews the
// trade while the pointer rests on the button), the upgrade, kitchen and
// repair buttons slide their panels in from the left and back slides them
// away again; the trophy button opens the trophy room.  A home function
// that is not open yet leaves its button disabled, and the pointer on it
// shows why.  The room or, while the kitchen is open, the kitchen is drawn
// behind everything.

#include "game/interface/BuildingContentControls.h"
#include "game/base/ControlMovers.h"

#include <memory>
#include <string>

namespace vanto::quobel {
class PropertyControlHolder;
class RectanglePropertyHolder;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game {
class BaseFontLoader;
class BaseImageLoader;
namespace gui {
class ButtonWithSpots;
}
} // namespace vanto::quobel_game

namespace vanto::quobel_game::vor_lane {

class HeroSceneObject;
class HomeUpgradeSceneObject;
class SubjectImage;
class TrophyRoomScreenControl;

class HomeScreenControl : public BuildingContentControl {
public:
    // The panel that sells the home's upgrades level by level.
    class UpgradeControl;
    class KitchenControl;
    class RepairControl;

    explicit HomeScreenControl(Scene* scene);
    ~HomeScreenControl() override;

    // --- Buttons ---------------------------------------------------------------
    void on_sleep_clicked();
    // False when nothing was traded (no need, the not-eaten alarm, no time).
    bool on_relax_clicked();
    void on_upgrade_clicked();
    void on_kitchen_clicked();
    void on_repair_clicked();
    // Opens the trophy room over the town, which stays modal until the
    // room's exit; a click while a room is held does nothing.
    void on_trophy_clicked();
    // The back button's: every panel slides away, the six buttons come back
    // and the building screen's exit shows again; the kitchen gives way to
    // the room and the message line is cleared.  The upgrade panel calls it
    // once the last level is bought.
    void on_back_clicked();

    // --- What the screen shows ---------------------------------------------------
    bool kitchen_shown() const { return kitchen_shown_; }
    float relax_time_units() const { return relax_time_units_; }
    float relax_value() const { return relax_value_; }
    const math::Point2<int>& interior_pos() const { return interior_pos_; }
    const std::string& layout_path() const { return path_; }
    // The panel open now: "upgrade", "kitchen", "repair" or empty.
    std::string open_panel() const;
    const MoveControlsController& controls_mover() const { return controls_mover_; }
    gui::ButtonWithSpots& sleep_button() const { return *buttons_[sleep_index]; }
    gui::ButtonWithSpots& relax_button() const { return *buttons_[relax_index]; }
    gui::ButtonWithSpots& upgrade_button() const { return *buttons_[upgrade_index]; }
    gui::ButtonWithSpots& kitchen_button() const { return *buttons_[kitchen_index]; }
    gui::ButtonWithSpots& repair_button() const { return *buttons_[repair_index]; }
    gui::ButtonWithSpots& trophy_button() const { return *buttons_[trophy_index]; }
    gui::ButtonWithSpots& back_button() const { return *buttons_[back_index]; }
    UpgradeControl& upgrade() const { return *upgrade_; }
    KitchenControl& kitchen() const { return *kitchen_; }
    RepairControl& repair() const { return *repair_; }
    const std::shared_ptr<quobel::Tooltip>& function_tooltip() const { return function_tooltip_; }
    // The room the trophy button opened, until it reports it has closed.
    const std::shared_ptr<TrophyRoomScreenControl>& trophy_room() const { return trophy_room_; }

    // --- For the panels ---------------------------------------------------------
    HeroSceneObject* hero() const;
    HomeUpgradeSceneObject* home() const;
    // The living room's picture, or the kitchen's; null without a home.
    SubjectImage* room_image() const;
    SubjectImage* kitchen_image() const;
    std::shared_ptr<BaseImageLoader> image_loader() const;
    std::shared_ptr<BaseFontLoader> font_loader() const;
    // Dispatched only while the scene's game has a session.
    void dispatch(const logic::BaseAction& action) const;
    void play_sound(const std::string& name) const;
    // A button on the layout node: its holder, the back picture, in design
    // mode the holder sized to the spots, then the icon and the text (each
    // left out for an empty path).
    void build_button(gui::ButtonWithSpots& button, const std::string& node, const std::string& icon_path,
                      const std::u16string& text) const;

    // --- Control -------------------------------------------------------------------
    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void draw_interior(Kivo::Graphics& graphics, float offset_x, float offset_y) override;

private:
    enum ButtonIndex : std::size_t {
        sleep_index,
        relax_index,
        upgrade_index,
        kitchen_index,
        repair_index,
        trophy_index,
        back_index,
        button_count
    };

    void hide_main_buttons();
    void show_main_buttons();
    void set_relax_previews();
    void clear_previews();
    void hover_function_buttons(const math::Point2<int>& cursor);
    // Lets the trophy room go; one that has not yet closed gives the modal
    // state it pushed back.
    void release_trophy_room();

    std::string path_;
    bool laid_out_ = false;
    float relax_time_units_ = 20.0f;
    float relax_value_ = 20.0f;
    math::Point2<int> interior_pos_{0, 0};
    bool kitchen_shown_ = false;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    std::shared_ptr<gui::ButtonWithSpots> buttons_[button_count];
    std::shared_ptr<UpgradeControl> upgrade_;
    // Places and sizes the upgrade panel from its window's node.
    std::unique_ptr<quobel::PropertyControlHolder> upgrade_holder_;
    std::shared_ptr<KitchenControl> kitchen_;
    std::shared_ptr<RepairControl> repair_;
    gui::ButtonWithSpots* hovered_function_button_ = nullptr;
    std::shared_ptr<quobel::Tooltip> function_tooltip_;
    std::shared_ptr<TrophyRoomScreenControl> trophy_room_;
    bool trophy_room_popped_ = false;
    MoveControlsController controls_mover_;
};

} // namespace vanto::quobel_game::vor_lane
