#pragma once

#include "game_framework/render/BaseRenderable.h"
#include "vanto/math/Point2.h"

namespace vanto::quobel_game::vor_lane {

// The loading bar: a veil over the screen and a bar centred across it, at
// seven tenths of its height (below the screen's middle column of buttons),
// filled in proportion to the progress.
class LoadingBarRenderable : public BaseProgressRenderable {
public:
    // The area the veil covers and the bar lies in.
    LoadingBarRenderable(int width, int height);

    static constexpr int bar_width = 320;
    static constexpr int bar_height = 20;

    // The filled part of the bar, in pixels: progress x width, rounded.
    int filled_width() const;
    // The bar's top-left corner.
    math::Point2<int> bar_position() const;

protected:
    void on_draw(Kivo::Graphics& g) override;

private:
    int width_;
    int height_;
};

} // namespace vanto::quobel_game::vor_lane
