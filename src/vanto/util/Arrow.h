#pragma once

// An arrow drawn from one point to another with any drawing context that
// has GetColor, SetColor and DrawLine(x1, y1, x2, y2) (a debugging aid).

#include "vanto/math/Vector2.h"

namespace vanto {

// The line from `to` to `from` and two head strokes of length 10 at `to`,
// each 22.5 degrees off the line; the context's colour is restored after.
template <class GraphicsT, class ColorT>
void draw_arrow(const math::Vector2<float>& from, const math::Vector2<float>& to, GraphicsT& graphics,
                const ColorT& colour)
{
    const ColorT before = graphics.GetColor();
    graphics.SetColor(colour);
    auto whole = [](float v) { return static_cast<int>(v); };
    graphics.DrawLine(whole(to.x), whole(to.y), whole(from.x), whole(from.y));
    for (float turn : {0.3926991f, -0.3926991f}) {
        math::Vector2<float> head = from - to;
        head.set_length(10.0f);
        head.rotate(turn);
        const math::Vector2<float> end = to + head;
        graphics.DrawLine(whole(to.x), whole(to.y), whole(end.x), whole(end.y));
    }
    graphics.SetColor(before);
}

} // namespace vanto
