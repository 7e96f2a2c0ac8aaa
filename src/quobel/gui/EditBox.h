#pragma once

// A one-line text entry: the framework's edit widget with a look read from
// the skin, an optional background image under it and a callback that hears
// of every change of the text once, at the update after it.  It is a
// framework widget added straight into a widget container, not a control.
// Every box reports to one shared listener that routes each query to the
// box with the widget id it names.

#include "framework/display/SharedImageRef.h"
#include "framework/graphics/Color.h"
#include "framework/widgets/EditWidget.h"

#include <functional>
#include <memory>
#include <string>

namespace Kivo {
class Font;
class Image;
class WidgetContainer;
} // namespace Kivo

namespace vanto::quobel {

class EditBox : public Kivo::EditWidget {
public:
    // Added to the container (which may be null); no skin is read.
    explicit EditBox(Kivo::WidgetContainer* container);
    // Placed, sized and coloured from the skin under `path`: "/font", the
    // image `path` itself, "/background" and "/border" colours (only
    // without that image), "/text", "/hilite" and "/hilite_text" colours.
    EditBox(Kivo::WidgetContainer* container, const std::string& path);
    // Leaves the registry and the container.
    ~EditBox() override;

    // Places the caret after the text.
    void set_text(const std::u16string& text);
    const std::u16string& text() const;
    // The box keeps a duplicate; null falls back to the default font at the
    // next drawing.
    void set_font(Kivo::Font* font);
    // -1 for no limit.
    void set_max_chars(int count);
    void set_max_pixels(int pixels);
    void set_background_color(const Kivo::Color& color);
    void set_outline_color(const Kivo::Color& color);
    void set_text_color(const Kivo::Color& color);
    void set_hilite_color(const Kivo::Color& color);
    void set_hilite_text_color(const Kivo::Color& color);
    // Not owned; drawn at (0, 0) under the text.
    void set_background_image(Kivo::Image* image);
    Kivo::Image* background_image() const;
    void set_on_text_changed(std::function<void()> callback);
    // Asks the widget manager for the keyboard focus.
    void set_focus();

    int id() const { return mId; }
    const std::string& skin_path() const;

    void Update() override;
    void Draw(Kivo::Graphics* g) override;
    void KeyChar(char16_t c) override;

    // Whether the key reaches the widget's editing; every key does here.
    virtual bool allow_key(int key);

    // The box registered under a widget id, or null.
    static EditBox* find(int id);
    // The listener every box reports to.
    static Kivo::EditListener& listener();

    struct Impl;

private:
    void read_skin();

    std::unique_ptr<Impl> impl_;
};

} // namespace vanto::quobel
