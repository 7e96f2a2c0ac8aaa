#pragma once

// The building screens' content controls, hosted by the main building
// screen.  Each knows its scene (not owned) and, where the content
// depends on the building, the building's name; the lists, buttons and
// rules of each screen come with the screens themselves.

#include "game/interface/ButtonsBuildingScreenControl.h"
#include "game/menu/MenuButtons.h"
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
        set_position(layout_.position);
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

} // namespace vanto::quobel_game::vor_lane
