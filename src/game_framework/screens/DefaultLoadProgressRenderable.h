#pragma once

// The loading bar shown when a game brings none of its own: the whole
// layout filled with the drawing colour, and a 200 x 20 bar in its centre,
// filled white to the progress inside a red outline.

#include "game_framework/render/BaseRenderable.h"

namespace vanto::quobel_game::gui {

class DefaultLoadProgressRenderable : public BaseProgressRenderable {
public:
    static constexpr int bar_width = 200;
    static constexpr int bar_height = 20;

    ~DefaultLoadProgressRenderable() override;

protected:
    void on_draw(Kivo::Graphics& g) override;
};

} // namespace vanto::quobel_game::gui
