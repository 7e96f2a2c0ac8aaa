/*
 * Draws the default loading bar from the current progress and leaves the drawing colour as it
 * found it.
 */
#include "game_framework/screens/DefaultLoadProgressRenderable.h"

#include "game_framework/screens/LayoutSize.h"

#include "framework/graphics/Graphics.h"

namespace vanto::quobel_game::gui {

DefaultLoadProgressRenderable::~DefaultLoadProgressRenderable() = default;

void DefaultLoadProgressRenderable::on_draw(Kivo::Graphics& g)
{
    const math::Dimensions2<int> layout = application_layout_size();
    const int w = layout.width, h = layout.height;
    // Adding 0.5 rounds to the nearest pixel: a progress of 0.333 gives 66.6, so 67 of the 200
    // pixels are filled.
    const int filled = static_cast<int>(progress() * bar_width + 0.5f);
    g.FillRect(0, 0, w, h);
    const Kivo::Color remembered = g.GetColor();
    const int x = (w - bar_width) / 2, y = (h - bar_height) / 2;
    g.SetColor(Kivo::Color(255, 255, 255));
    g.FillRect(x, y, filled, bar_height);
    g.SetColor(Kivo::Color(255, 0, 0));
    g.DrawRect(x, y, bar_width, bar_height);
    g.SetColor(remembered);
}

} // namespace vanto::quobel_game::gui
