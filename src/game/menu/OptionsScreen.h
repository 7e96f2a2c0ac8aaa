#pragma once

// The options panel: the sound-effects and music volume sliders, the
// full-screen and custom-cursor check boxes, OK and cancel.  The volumes
// and the cursor follow the controls at once while the panel is open; OK
// stores every value and switches the screen mode and the cursors, cancel
// (or a click outside the panel) puts the stored volumes and cursor back
// and stores nothing.  OK is enabled only while some control differs from
// its stored option.  The panel never removes itself: it closes, and its
// owner slides it away and drops it.

#include "game/interface/GameMenuControls.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "quobel/gui/CheckSlide.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"

#include <memory>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class BasicSpot;
class PropertySpotHolder;
class RectanglePropertyHolderBase;
class TextSpotProp;
} // namespace vanto::quobel

namespace vanto::quobel_game::gui {
class GameScreenSystem;
}

namespace vanto::quobel_game::vor_lane {

class OptionsScreenControl : public OptionsControl {
public:
    // Laid out at "root/gui/options"; reads the stored options and brings
    // "options/@full_screen" and "options/@acceleration_3d" in line with
    // the running application.
    explicit OptionsScreenControl(gui::GameScreenSystem& system);
    ~OptionsScreenControl() override;
    OptionsScreenControl(const OptionsScreenControl&) = delete;
    OptionsScreenControl& operator=(const OptionsScreenControl&) = delete;

    // With OK disabled, OK cancels.
    void ok();
    void cancel();
    void on_sfx_volume_changed(int percent);
    void on_music_volume_changed(int percent);
    void on_custom_cursor_checked(bool on);
    static void place_slider(const math::Point2<int>& position, quobel::Slidebar& slider);
    static void size_slider(const math::Dimensions2<int>& dimensions, quobel::Slidebar& slider);

    // Some control differs from its stored option.
    bool differs() const;

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

    quobel::Slidebar& sfx_slider() const { return *sfx_slider_; }
    quobel::Slidebar& music_slider() const { return *music_slider_; }
    quobel::ImageCheckButton& full_screen_box() const { return *full_screen_box_; }
    quobel::ImageCheckButton& custom_cursor_box() const { return *custom_cursor_box_; }
    gui::ButtonWithSpots& ok_button() { return ok_button_; }
    gui::ButtonWithSpots& cancel_button() { return cancel_button_; }
    Kivo::Image* background() const { return background_.get(); }

    class SliderSpot;

private:
    void make_check_box(std::shared_ptr<quobel::ImageCheckButton>& box,
                        std::shared_ptr<quobel::RectanglePropertyHolderBase>& holder, const std::string& node);
    void make_slider(std::shared_ptr<quobel::Slidebar>& slider, std::shared_ptr<SliderSpot>& spot,
                     std::shared_ptr<quobel::PropertySpotHolder>& holder, const std::string& node,
                     Kivo::Image* thumb);
    void make_button(gui::ButtonWithSpots& button, std::shared_ptr<quobel::RectanglePropertyHolderBase>& holder,
                     const std::string& node, const std::string& text_key);

    gui::GameScreenSystem& system_;
    std::shared_ptr<Kivo::Image> background_;
    std::unique_ptr<quobel::TextSpotProp> title_;
    std::shared_ptr<quobel::Slidebar> sfx_slider_;
    std::shared_ptr<SliderSpot> sfx_spot_;
    std::shared_ptr<quobel::PropertySpotHolder> sfx_holder_;
    std::shared_ptr<quobel::Slidebar> music_slider_;
    std::shared_ptr<SliderSpot> music_spot_;
    std::shared_ptr<quobel::PropertySpotHolder> music_holder_;
    std::unique_ptr<quobel::TextSpotProp> sfx_text_;
    std::unique_ptr<quobel::TextSpotProp> music_text_;
    std::shared_ptr<quobel::ImageCheckButton> full_screen_box_;
    std::shared_ptr<quobel::RectanglePropertyHolderBase> full_screen_holder_;
    std::shared_ptr<quobel::ImageCheckButton> custom_cursor_box_;
    std::shared_ptr<quobel::RectanglePropertyHolderBase> custom_cursor_holder_;
    std::unique_ptr<quobel::TextSpotProp> full_screen_text_;
    std::unique_ptr<quobel::TextSpotProp> custom_cursor_text_;
    std::shared_ptr<Kivo::Image> check_images_[4];
    std::shared_ptr<Kivo::Image> slider_thumb_;
    gui::ButtonWithSpots ok_button_;
    gui::ButtonWithSpots cancel_button_;
    std::shared_ptr<quobel::RectanglePropertyHolderBase> ok_holder_;
    std::shared_ptr<quobel::RectanglePropertyHolderBase> cancel_holder_;
    std::unique_ptr<quobel::RectanglePropertyHolderBase> holder_;
};

// The options panel the menus open.
std::shared_ptr<OptionsScreenControl> make_options_screen(gui::GameScreenSystem& system);

} // namespace vanto::quobel_game::vor_lane
