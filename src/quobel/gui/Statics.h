#pragma once

// The simplest controls: BasicStatic, the base of the static controls, and
// StaticFillRect, a filled rectangle (the dimming rectangle of every screen).

#include "quobel/gui/Control.h"

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

#include <string>

namespace vanto::quobel {

class BasicStatic : public Control {
public:
    BasicStatic();
    // The named forms bind the layout on the language manager.
    explicit BasicStatic(const std::string& name);
    BasicStatic(Control* parent, const std::string& name);
    ~BasicStatic() override;
};

class StaticFillRect : public BasicStatic {
public:
    explicit StaticFillRect(const std::string& name);
    explicit StaticFillRect(Control* parent);
    StaticFillRect(Control* parent, const std::string& name);

    // Both mark the whole widget for drawing.
    void set_color(const Kivo::Color& color);
    const Kivo::Color& color() const { return color_; }
    // In the control's coordinates; the control takes its size.
    void set_rect(const Kivo::Rect& rect);
    const Kivo::Rect& rect() const { return rect_; }

    // Fills the rectangle whatever the control's own area and clip.
    void on_draw(Kivo::Graphics& g) override;
    void on_dimensions_changed() override;

private:
    Kivo::Color color_{0, 0, 0, 255};
    Kivo::Rect rect_;
};

} // namespace vanto::quobel
