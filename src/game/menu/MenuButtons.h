#pragma once

// The text buttons of the stand-in menus: a StringPushButtonProp laid out at
// a path of the common layout, with the game resources' fonts, and a label
// of its own when the layout names no text.  A button or a panel may name a
// picture of the game resources in "back_image" at its path; the picture is
// drawn under it as a nine-part box stretched over its area, so the menus
// stay readable over any background.

#include "quobel/ControlPropertyHolder.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Dimensions2.h"

#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Graphics;
class Image;
} // namespace Kivo

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::gui {
class StringPushButtonProp;
}

namespace vanto::quobel_game::vor_lane {

// The picture "back_image" names at the common layout's path; null when it
// names none or the resources lack it.
std::shared_ptr<Kivo::Image> load_back_image(const std::string& path,
                                             const std::shared_ptr<GameResources>& resources);
// The picture as a nine-part box over (0, 0) and the size; nothing for null.
void draw_back_image(Kivo::Graphics& graphics, Kivo::Image* image, math::Dimensions2<int> size);

// The picture under one button: it takes the button's area from the same
// path, is drawn only while the button is visible and never handles input.
class MenuButtonBack : public quobel::Control {
public:
    MenuButtonBack(quobel::Control& parent, const std::string& path, std::shared_ptr<Kivo::Image> image);

    Kivo::Image* image() const { return image_.get(); }
    // The button it lies under (not owned; it must outlive the drawing).
    void set_button(const quobel::Control* button) { button_ = button; }
    bool shown() const { return image_ && (!button_ || button_->visible()); }
    void on_draw(Kivo::Graphics& graphics) override;

private:
    std::shared_ptr<Kivo::Image> image_;
    const quobel::Control* button_ = nullptr;
    quobel::PropertyControlHolder area_holder_;
};

using MenuButtonBacks = std::vector<std::unique_ptr<MenuButtonBack>>;

std::unique_ptr<gui::StringPushButtonProp> make_menu_button(quobel::Control& parent, const std::string& path,
                                                            const std::string& style_path,
                                                            const std::u16string& fallback_label,
                                                            const std::shared_ptr<GameResources>& resources);
// The same with the picture its layout names put under it first and kept
// in `backs`.
std::unique_ptr<gui::StringPushButtonProp> make_menu_button(quobel::Control& parent, MenuButtonBacks& backs,
                                                            const std::string& path,
                                                            const std::string& style_path,
                                                            const std::u16string& fallback_label,
                                                            const std::shared_ptr<GameResources>& resources);

// The "dimensions" at the common layout's path, or the fallback.
math::Dimensions2<int> panel_dimensions(const std::string& path, math::Dimensions2<int> fallback);

// Gives the panel the size and centres it in the screen (halves truncated).
void centre_panel(quobel::Control& panel, math::Dimensions2<int> screen, math::Dimensions2<int> size);

} // namespace vanto::quobel_game::vor_lane
