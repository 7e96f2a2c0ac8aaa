/*
 * Passes the names of static controls on to Control together with the language property manager,
 * and draws a rectangle of one colour. The rectangle and its colour are only stored by the
 * setters; the dirty mark they leave asks for the drawing that on_draw does.
 */
#include "quobel/gui/Statics.h"

#include "framework/graphics/Graphics.h"
#include "quobel/PropertyManagers.h"

namespace vanto::quobel {

BasicStatic::BasicStatic() = default;

BasicStatic::BasicStatic(const std::string& name) : Control(name, lang_property_manager_id) {}

BasicStatic::BasicStatic(Control* parent, const std::string& name) : Control(parent, name, lang_property_manager_id)
{
}

BasicStatic::~BasicStatic() = default;

StaticFillRect::StaticFillRect(const std::string& name) : BasicStatic(name) {}

StaticFillRect::StaticFillRect(Control* parent) : BasicStatic(parent, std::string()) {}

StaticFillRect::StaticFillRect(Control* parent, const std::string& name) : BasicStatic(parent, name) {}

void StaticFillRect::set_color(const Kivo::Color& color)
{
    color_ = color;
    impl()->MarkAllDirty();
}

void StaticFillRect::set_rect(const Kivo::Rect& rect)
{
    rect_ = rect;
    // Only the size goes to the control: the rectangle's x and y do not move it but offset the
    // fill in on_draw.
    set_dimensions({rect.width, rect.height});
    impl()->MarkAllDirty();
}

void StaticFillRect::on_draw(Kivo::Graphics& g)
{
    g.SetDrawMode(0);
    g.SetColor(color_);
    g.ClearClipRect();
    g.FillRect(rect_);
}

void StaticFillRect::on_dimensions_changed()
{
    BasicStatic::on_dimensions_changed();
}

} // namespace vanto::quobel
