/*
 * Draws the base control first, then the layer's renderables over it.
 */
#include "game_framework/render/RenderLayerControl.h"

namespace vanto::quobel_game::gui {

void RenderLayerControl::on_draw(Kivo::Graphics& g)
{
    Control::on_draw(g);
    layer_.draw(g);
}

} // namespace vanto::quobel_game::gui
