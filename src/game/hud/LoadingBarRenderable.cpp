/*
 * Draws the progress as flat rectangles over a translucent veil. Only the area's size is stored;
 * the bar's place and fill are worked out again on each draw from that size and the base class's
 * progress.
 */
#include "game/hud/LoadingBarRenderable.h"

#include "framework/graphics/Graphics.h"

namespace vanto::quobel_game::vor_lane {

namespace {

const Kivo::Color veil_color(12, 10, 28, 150);
const Kivo::Color bar_back_color(40, 36, 60, 220);
const Kivo::Color bar_fill_color(255, 214, 112);
const Kivo::Color bar_frame_color(255, 244, 220);

} // namespace

LoadingBarRenderable::LoadingBarRenderable(int width, int height) : width_(width), height_(height) {}

int LoadingBarRenderable::filled_width() const
{
    // The cast cuts off the fraction, so adding 0.5 first rounds to the nearest pixel: progress
    // 0.33 gives 105.6 + 0.5 = 106.1, hence 106.
    return static_cast<int>(progress() * static_cast<float>(bar_width) + 0.5f);
}

math::Point2<int> LoadingBarRenderable::bar_position() const
{
    return {(width_ - bar_width) / 2, height_ * 7 / 10};
}

void LoadingBarRenderable::on_draw(Kivo::Graphics& g)
{
    const Kivo::Color remembered = g.GetColor();
    const math::Point2<int> bar = bar_position();
    g.SetColor(veil_color);
    g.FillRect(0, 0, width_, height_);
    g.SetColor(bar_back_color);
    g.FillRect(bar.x, bar.y, bar_width, bar_height);
    g.SetColor(bar_fill_color);
    g.FillRect(bar.x, bar.y, filled_width(), bar_height);
    g.SetColor(bar_frame_color);
    g.DrawRect(bar.x - 2, bar.y - 2, bar_width + 4, bar_height + 4);
    g.SetColor(remembered);
}

} // namespace vanto::quobel_game::vor_lane
