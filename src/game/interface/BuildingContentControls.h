#pragma once

// The building screens' content controls and the main building screen that
// frames them.  Each knows its scene (not owned) and, where the content
// depends on the building, the building's name; the lists, buttons and
// rules of each screen come with the screens themselves.

#include "game/interface/ButtonsBuildingScreenControl.h"
#include "game/menu/MenuButtons.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Control.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Font;
}

namespace vanto::quobel {
class StringPushButton;
class PropertyControlHolder;
class StaticText;
} // namespace vanto::quobel

namespace vanto::quobel_game::vor_lane {

class Scene;

// The content of one building screen: a screen of the buildings' base that
// knows its scene (not owned), its building's name and its layout key.
class BuildingContentControl : public ButtonsBuildingScreenControl {
public:
    BuildingContentControl(Scene* scene, std::string building_name, const std::string& layout_key)
        : scene_(scene), building_name_(std::move(building_name))
    {
        layout_.read(layout_key);
    }

    Scene* scene() const { return scene_; }
    const std::string& building_name() const override { return building_name_; }
    const math::Point2<int>& back_anim_pos() const override { return layout_.back_anim_pos; }
    float back_anim_speed_k() const override { return layout_.back_anim_speed_k; }
    bool own_exit_button_pos(math::Point2<int>& pos) const override { return layout_.own_exit(pos); }

private:
    Scene* scene_;
    std::string building_name_;
    BuildingScreenLayout layout_;
};

// Shops, made with the scene and the building.

// A plain panel of buttons and a message line in a building screen, laid
// out under "root/gui/standin_buttons/" + its kind, until the building's
// own screen takes its place.
class StandinButtonsControl : public BuildingContentControl {
public:
    // `layout_key` names the screen's node of the buildings' base.
    StandinButtonsControl(Scene* scene, std::string building, const std::string& kind, const std::string& layout_key);
    ~StandinButtonsControl() override;

    // The button at the layout node kind + "/" + slot.
    quobel::StringPushButton& add_button(const std::string& slot, const std::u16string& label,
                                         std::function<void()> on_click);
    // The label, centred in the button's area.
    static void set_label(quobel::StringPushButton& button, const std::u16string& label);
    // The message line; empty clears it.
    void show_message(const std::u16string& text);
    const std::u16string& message() const;
    const std::string& layout_path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<quobel::PropertyControlHolder> layout_;
    MenuButtonBacks backs_;
    std::vector<std::unique_ptr<quobel::StringPushButton>> buttons_;
    std::unique_ptr<quobel::StaticText> message_;
    std::shared_ptr<Kivo::Font> message_font_;
};

// The home: "sleep" ends the hero's day now.
class HomeScreenControl : public StandinButtonsControl {
public:
    // The panel that sells the home's upgrades level by level.
    class UpgradeControl;

    explicit HomeScreenControl(Scene* scene);

    void sleep();
    // Back to the home's main view from its panels; the message line is
    // cleared.
    virtual void close_panels();
};

// The first screen of every building, set up around the building's content,
// on the panel laid out at "root/gui/building_screen" (the whole
// layout without one), with an exit button at its "/close" that closes the
// building.  It hosts its content: it installs the content's four
// callbacks, shows the content's messages in its line at "/message", plays
// the building's animation "gui/windows/building_screen_anims/<building>"
// behind it, shows the building's title at "/title" and, when today's offer
// is for this building, the discount sign at "discount_sign_pos".  It is
// shown at once and hidden at once when it starts leaving.
class MainBuildingScreenControl : public BaseMainBuildingScreenControl {
public:
    explicit MainBuildingScreenControl(Scene* scene);
    ~MainBuildingScreenControl() override;

    // The content becomes this screen's child and gets its callbacks; the
    // flag and the text of the shop button are kept for the screen's
    // buttons.
    void create(std::shared_ptr<ButtonsBuildingScreenControl> content, bool flag,
                const std::u16string& shop_button_text);

    Scene* scene() const { return scene_; }
    const std::shared_ptr<ButtonsBuildingScreenControl>& content() const { return content_; }
    // The screen offers work (it was made for the hero's job building).
    bool flag() const { return flag_; }
    // Asked while the screen opens: come in straight at the work panel, or
    // at the plain buttons instead of the work panel.
    bool open_at_work_panel() const { return open_at_work_panel_; }
    void set_open_at_work_panel(bool open) { open_at_work_panel_ = open; }
    bool open_at_buttons() const { return open_at_buttons_; }
    void set_open_at_buttons(bool open) { open_at_buttons_ = open; }
    const std::u16string& shop_button_text() const { return shop_button_text_; }

    // The screen leaves the building: the content hears of it first, then
    // the screen goes from its layer.
    void start_leaving() override;
    bool is_leaving() const override { return leaving_; }
    bool is_shown() const override { return !leaving_; }
    bool is_hidden() const override { return leaving_; }
    quobel::StringPushButton& close_button() const { return *close_; }
    // The content's close request: its on_close, then the script
    // "close_screen" with the delay -1, run at the scene's next update.
    void close();

    const std::u16string& message() const { return message_; }
    void set_message(const std::u16string& text);
    bool go_sleep_requested() const { return go_sleep_requested_; }
    const std::u16string& title() const { return title_; }
    bool discount_shown() const { return discount_shown_; }
    float discount() const { return discount_; }
    const quobel::a3d::AnimationRender& building_animation() const { return animation_; }

    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

private:
    void install_callbacks();
    void show_exit(bool show);

    Scene* scene_;
    std::unique_ptr<quobel::PropertyControlHolder> layout_;
    std::shared_ptr<Kivo::Image> back_;
    MenuButtonBacks backs_;
    std::unique_ptr<quobel::StringPushButton> close_;
    bool leaving_ = false;
    std::shared_ptr<ButtonsBuildingScreenControl> content_;
    bool flag_ = false;
    bool open_at_work_panel_ = false;
    bool open_at_buttons_ = false;
    std::u16string shop_button_text_;
    std::u16string message_;
    std::u16string title_;
    bool go_sleep_requested_ = false;
    bool discount_shown_ = false;
    float discount_ = 0.0f;
    math::Point2<int> message_pos_{0, 0};
    math::Point2<int> title_pos_{0, 0};
    math::Point2<int> discount_pos_{0, 0};
    math::Point2<int> exit_shown_pos_{0, 0};
    std::shared_ptr<Kivo::Font> font_;
    quobel::a3d::AnimationRender animation_;
};

} // namespace vanto::quobel_game::vor_lane
