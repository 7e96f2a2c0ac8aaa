#pragma once

// A render layer placed among a screen's controls: drawn in the control's
// coordinates as part of the control tree. Its owner updates it once per
// game step; the control accepts no input.

#include "game_framework/render/RenderLayer.h"
#include "quobel/gui/Control.h"

namespace vanto::quobel_game::gui {

class RenderLayerControl : public vanto::quobel::Control {
public:
    RenderLayerControl() = default;
    // The layer goes first, killing its renderables.
    ~RenderLayerControl() override = default;

    void update(float dt) { layer_.update(dt); }
    void add_renderable(RenderableRef renderable, int level) { layer_.add(std::move(renderable), level); }
    void clear() { layer_.clear(); }
    void set_level_visible(int level, bool visible) { layer_.set_level_visible(level, visible); }
    void hide_level(int level) { layer_.hide_level(level); }
    void set_level_paused(int level, bool paused) { layer_.set_level_paused(level, paused); }
    void resume_level(int level) { layer_.resume_level(level); }

    RenderLayer& layer() { return layer_; }

    void on_draw(Kivo::Graphics& g) override;

private:
    RenderLayer layer_;
};

} // namespace vanto::quobel_game::gui
