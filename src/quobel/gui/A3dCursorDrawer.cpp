/*
 * Hands the cursor point and the accumulated time to the animation, if there is one.
 */
#include "quobel/gui/A3dCursorDrawer.h"

namespace vanto::quobel {

void A3DCursorDrawer::draw(Kivo::Graphics& g, int x, int y)
{
    if (!animation_)
        return;
    animation_->render_at(g, static_cast<float>(x), static_cast<float>(y), time_, 1.0f, a3d::Animation::Rgba{}, -1);
}

} // namespace vanto::quobel
