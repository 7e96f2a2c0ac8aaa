#pragma once

// A text push button whose whole look and placement come from properties.
// Its fonts, colours, selected scale and sound come from a named button
// style that many buttons share ("button_style" at the button's path in the
// language manager names the style node); its label comes from "text_key";
// and it stays centred in the area "position" and "dimensions" describe,
// so a label of another length keeps its place without the designer
// moving the button.
//
//   style:  normal_font, active_font, disabled_font ""  (font names),
//           normal_color, active_color, disabled_color 255; 255; 255; 255,
//           on_select_scale 0.95, sound ""
//   button: text_key "", position 0; 0, dimensions 50; 50 (the area)

#include "quobel/ControlPropertyHolder.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/StringButton.h"

#include <memory>
#include <string>

namespace Kivo {
class Font;
}

namespace vanto::quobel_game::gui {

class StringPushButtonProp : public quobel::StringPushButton {
public:
    class FontLoader {
    public:
        virtual ~FontLoader() = default;
        // Null when there is no font of that name; not owned.
        virtual Kivo::Font* load(const std::string& name) = 0;
    };

    // The area becomes a child of the parent as well; both may be null.
    StringPushButtonProp(quobel::Control* parent, const std::string& path, const std::string& default_style_path,
                         const std::string& manager_id);
    ~StringPushButtonProp() override;

    // Applies the kept font names again through it.
    void set_font_loader(std::shared_ptr<FontLoader> loader);
    // Without a font loader the fonts are none.  The normal font also
    // centres the button again.
    void set_normal_font(const std::string& name);
    void set_active_font(const std::string& name);
    void set_disabled_font(const std::string& name);
    // The label becomes the language text at the key; centred again.
    void set_text_key(const std::string& key);
    // Moves the button to the centre of the area.
    void center_in_area();

    quobel::BasicButton& button() { return *this; }
    quobel::Control& area() { return area_; }

private:
    Kivo::Font* find_font(const std::string& name) const;

    std::shared_ptr<FontLoader> font_loader_;
    std::string normal_font_name_;
    std::string active_font_name_;
    std::string disabled_font_name_;
    quobel::Control area_;
    quobel::PropertyControlHolder area_holder_;
    quobel::QuobelPropertyHolder style_source_;
};

} // namespace vanto::quobel_game::gui
