#pragma once

// The first screen of every building: it frames the building's list screen
// (a shop, the job or learning lists, the home), slides down from above the
// top edge, darkens the town behind it, shows the building's title,
// animation and discount sign, and offers its own buttons.  When the hero
// works here it first shows a work and a shop button: work opens the work
// panel, whose do_work button works one shift of the hero's job; shop
// brings in the list screen.  Refusals and the list screen's messages show
// in a message line that fades out by itself.

#include "framework/graphics/Color.h"
#include "game/interface/ButtonsBuildingScreenControl.h"
#include "game/base/ControlMovers.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/animation/AnimationRender.h"

#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class PropertyControlHolder;
class QuobelPropertyHolder;
} // namespace vanto::quobel

namespace vanto::quobel_game {
class ImageRenderable;
namespace gui {
class ButtonWithSpots;
}
} // namespace vanto::quobel_game

namespace vanto::quobel_game::vor_lane {

class Scene;

class MainBuildingScreenControl : public BaseMainBuildingScreenControl {
public:
    class WorkStatControl;
    class OperationImpossibleTextControl;

    explicit MainBuildingScreenControl(Scene* scene);
    ~MainBuildingScreenControl() override;

    // Attaches the list screen and builds what depends on the building;
    // `works_here` brings the work and shop buttons.  With no list screen
    // nothing more than the flag is kept.  The list screen opens on
    // `main_screen` (this screen when none is given).
    void create(std::shared_ptr<ButtonsBuildingScreenControl> list_screen,
                const std::shared_ptr<quobel::Control>& main_screen, bool works_here,
                const std::u16string& shop_caption);
    void create(std::shared_ptr<ButtonsBuildingScreenControl> list_screen, bool works_here,
                const std::u16string& shop_caption)
    {
        create(std::move(list_screen), nullptr, works_here, shop_caption);
    }

    // --- The building's questions ----------------------------------------
    void start_leaving() override;
    bool is_leaving() const override { return leaving_; }
    bool is_hidden() const override;
    bool is_shown() const override;

    // --- Operations ----------------------------------------------------------
    // The do_work click; false when the shift was refused or there is no job.
    bool work_shift();
    void open_work_panel();
    void open_shop();
    void go_back();
    void go_to_sleep();
    // Closes the building: the list screen's on_close, then "close_screen".
    void close();
    void show_go_sleep_button();
    void show_exit_button(bool show);
    // The message line shows the text; empty hides it at once.
    void set_message(const std::u16string& text);

    // The tutorial asks, before the first update, to come in at the work
    // panel or at the list screen instead of the work and shop buttons.
    bool open_at_work_panel() const { return open_at_work_panel_; }
    void set_open_at_work_panel(bool open) override { open_at_work_panel_ = open; }
    bool open_at_buttons() const { return open_at_buttons_; }
    void set_open_at_buttons(bool open) override { open_at_buttons_ = open; }

    // --- What the screen shows ----------------------------------------------
    Scene* scene() const { return scene_; }
    const std::shared_ptr<ButtonsBuildingScreenControl>& content() const { return list_screen_; }
    bool flag() const override { return works_here_; }
    bool works_here() const { return works_here_; }
    const std::u16string& shop_button_text() const { return shop_caption_; }
    math::Vector2<float> screen_offset() const { return {offset_x_, offset_y_}; }
    float fader_alpha() const { return fader_alpha_; }
    float arrive_speed() const { return arrive_speed_; }
    bool work_panel_open() const { return work_panel_open_; }
    bool preview_shown() const { return preview_shown_; }
    const std::u16string& title() const { return title_; }
    const std::shared_ptr<ImageRenderable>& discount_sign() const { return discount_sign_; }
    const quobel::a3d::AnimationRender& building_animation() const { return building_animation_; }
    const MoveControlsController& controls_mover() const { return controls_mover_; }
    OperationImpossibleTextControl* message_line() const { return message_line_.get(); }
    WorkStatControl* work_stat_panel() const { return work_stat_panel_.get(); }
    gui::ButtonWithSpots& do_work_button() const { return *do_work_; }
    gui::ButtonWithSpots& work_button() const { return *work_; }
    gui::ButtonWithSpots& shop_button() const { return *shop_; }
    gui::ButtonWithSpots& back_button() const { return *back_; }
    gui::ButtonWithSpots& go_sleep_button() const { return *go_sleep_; }
    gui::ButtonWithSpots& exit_button() const { return *exit_; }
    const std::string& layout_path() const { return path_; }
    // The sound of the last worked shift ("do_job" or "expert_now").
    const std::string& last_sound() const { return last_sound_; }

    // --- Control -------------------------------------------------------------
    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

private:
    void build_button(gui::ButtonWithSpots& button, const std::string& key, const std::u16string& text);
    void register_list_controls();
    void build_discount_sign();
    void arrive();
    void show_exit_at_arrival();
    void clear_previews();
    // Shows the shift's outcome on the HUD; false when the shift would be
    // refused.
    bool preview_shift();

    Scene* scene_;
    std::string path_;
    bool leaving_ = false;
    float offset_x_ = 0.0f;
    float offset_y_ = 0.0f;
    float fader_alpha_ = 0.0f;
    Kivo::Color fader_color_{0, 0, 0, 150};
    float arrive_speed_ = 500.0f;
    float main_arrive_speed_ = 500.0f;
    float main_delta_arrive_speed_ = 100.0f;
    float fader_alpha_speed_ = 1.0f;
    bool work_panel_open_ = false;
    bool open_at_work_panel_ = false;
    bool open_at_buttons_ = false;
    // The arrival ended at the work panel or the list screen, with the back
    // button in place of the exit.
    bool arrived_with_back_ = false;
    std::shared_ptr<ImageRenderable> discount_sign_;
    quobel::a3d::AnimationRender building_animation_;
    std::shared_ptr<Kivo::Image> window_image_;
    std::shared_ptr<ButtonsBuildingScreenControl> list_screen_;
    bool works_here_ = false;
    std::u16string shop_caption_;
    std::u16string title_;
    std::shared_ptr<OperationImpossibleTextControl> message_line_;
    std::unique_ptr<quobel::PropertyControlHolder> layout_holder_;
    std::unique_ptr<quobel::QuobelPropertyHolder> node_holder_;
    std::unique_ptr<quobel::QuobelPropertyHolder> title_holder_;
    MoveControlsController controls_mover_;
    gui::SpotsPanel title_panel_;
    math::Point2<int> discount_sign_pos_{0, 0};
    std::shared_ptr<WorkStatControl> work_stat_panel_;
    std::shared_ptr<gui::ButtonWithSpots> do_work_;
    std::shared_ptr<gui::ButtonWithSpots> work_;
    std::shared_ptr<gui::ButtonWithSpots> shop_;
    std::shared_ptr<gui::ButtonWithSpots> back_;
    std::shared_ptr<gui::ButtonWithSpots> go_sleep_;
    std::shared_ptr<gui::ButtonWithSpots> exit_;
    bool preview_shown_ = false;
    std::string last_sound_;
};

} // namespace vanto::quobel_game::vor_lane
