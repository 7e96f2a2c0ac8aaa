#pragma once

// The home's upgrade panel: the items of the current upgrade level as
// buttons at their laid-out places, bought one by one at the hero's price
// at "dom"; buying the last of a level moves the home to the next level,
// and the last level done takes the home back to its main view.  Also the
// tooltip of a home function that is not open yet.

#include "game/building_screens/home/HomeScreenControl.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"

#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class QuobelPropertyHolder;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game::gui {
class ButtonWithSpots;
}

namespace vanto::quobel_game::vor_lane {

class HomeScreenControl::UpgradeControl : public quobel::Control {
public:
    // The host's layout node followed by "/upgrade/window", in the host's
    // property manager.  The host places and sizes the panel from the same
    // node.
    UpgradeControl(HomeScreenControl& host, const std::string& layout_path, const std::string& manager_id);
    ~UpgradeControl() override;

    void rebuild_buttons();
    void on_item_clicked(const std::string& item);
    void on_background_changed(const std::string& image);
    // The same two under the names the shop screens give them.
    void buy(const std::string& item) { on_item_clicked(item); }
    void set_background(const std::string& image) { on_background_changed(image); }

    bool rebuild_pending() const { return rebuild_pending_; }
    const std::vector<std::shared_ptr<gui::ButtonWithSpots>>& buttons() const { return buttons_; }
    // The items of the buttons, in their order, and the information line.
    const std::vector<std::string>& button_items() const { return button_items_; }
    const std::u16string& info_text() const { return info_text_; }
    const std::shared_ptr<Kivo::Image>& back_image() const { return back_image_; }

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& graphics) override;

private:
    HomeScreenControl& home_screen_;
    std::string path_;
    std::string manager_;
    bool rebuild_pending_ = false;
    std::shared_ptr<Kivo::Image> back_image_;
    std::vector<std::shared_ptr<gui::ButtonWithSpots>> buttons_;
    std::vector<std::string> button_items_;
    std::unique_ptr<quobel::QuobelPropertyHolder> holder_;
    gui::SpotsPanel info_;
    gui::SpotsPanel title_;
    std::u16string info_text_;
};

// The tooltip over the disabled button of the home function ("upgrade",
// "kitchen", "repair"): its text in the width of 512; not placed, not
// attached.
std::shared_ptr<quobel::Tooltip> make_disabled_function_tooltip(Scene& scene, const std::string& function);
inline std::shared_ptr<quobel::Tooltip> make_disabled_home_function_tooltip(Scene& scene, const std::string& function)
{
    return make_disabled_function_tooltip(scene, function);
}

} // namespace vanto::quobel_game::vor_lane
