#pragma once

// StringPushButton: a button whose face is a line of text.  The label is
// rendered once per look into four private images (normal, active,
// selected, disabled) whenever the label, a font, a colour or the selection
// scale changes; the button takes the size of its text and on drawing only
// blits the image of its state.  The selected look is the active look
// shrunk about its centre by the selection scale ("on_select_scale", 0.95
// unless the skin says otherwise), so a pressed text button looks pushed
// in.  The button switches the application cursor to the hand itself.
//
// Its style comes from the skin in one of two forms: everything under the
// button's own path (fonts "/font", "/active_font", "/disabled_font",
// colours "/normal", "/active", "/disabled", the label the path's text), or
// the fonts, colours and scale under a shared style path, with the button's
// path giving its position and its label ("/@label").

#include "quobel/gui/Buttons.h"

#include "framework/graphics/Color.h"

#include <memory>
#include <string>

namespace Kivo {
class Font;
class MemoryImage;
} // namespace Kivo

namespace vanto::quobel {

class StringPushButton : public BasicButton {
public:
    // Without skin: the caller sets fonts, colours and the label.
    explicit StringPushButton(Control* parent);
    // Style and label under the path.
    StringPushButton(Control* parent, const std::string& path);
    // Position and label under the path, the style under the style path.
    StringPushButton(Control* parent, const std::string& path, const std::string& style_path);
    // As above, the label then taken from label_path + "/@label".
    StringPushButton(Control* parent, const std::string& path, const std::string& style_path,
                     const std::string& label_path);
    ~StringPushButton() override;

    // Each setter renders the looks again; nothing is rendered without a font.
    void set_font(Kivo::Font* font);
    // A null active or disabled font falls back to the font.
    void set_active_font(Kivo::Font* font);
    void set_disabled_font(Kivo::Font* font);
    void set_label(const std::u16string& label);
    void set_normal_color(const Kivo::Color& color);
    void set_active_color(const Kivo::Color& color);
    void set_disabled_color(const Kivo::Color& color);
    void set_select_scale(float scale);

    Kivo::Font* font() const;
    Kivo::Font* active_font() const;
    Kivo::Font* disabled_font() const;
    const std::u16string& label() const;
    const Kivo::Color& normal_color() const;
    const Kivo::Color& active_color() const;
    const Kivo::Color& disabled_color() const;
    float select_scale() const;

    // Null until rendered.
    Kivo::MemoryImage* normal_image() const;
    Kivo::MemoryImage* active_image() const;
    Kivo::MemoryImage* selected_image() const;
    Kivo::MemoryImage* disabled_image() const;
    Kivo::MemoryImage* current_image() const;

    bool visual_editable() override { return true; }
    void on_draw(Kivo::Graphics& graphics) override;
    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

    struct Impl;

private:
    // Fonts, colours and the selection scale under the path, not rendered.
    void read_style(const std::string& path);
    void render();
    void show(Kivo::MemoryImage* image);

    std::unique_ptr<Impl> impl_;
};

} // namespace vanto::quobel
