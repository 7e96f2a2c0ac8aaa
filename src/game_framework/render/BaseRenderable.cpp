/*
 * Keeps the state a layer relies on and calls the hooks when it changes; setting the present level
 * or visibility again does nothing.
 */
#include "game_framework/render/BaseRenderable.h"

#include "game_framework/render/RenderLayer.h"

namespace vanto::quobel_game {

void BaseRenderable::kill()
{
    if (dead_)
        return;
    // Set before the callback, so a kill from inside on_killed returns at once.
    dead_ = true;
    on_killed();
}

void BaseRenderable::set_level(int level)
{
    if (level == level_)
        return;
    level_ = level;
    if (owner_layer_)
        owner_layer_->mark_unsorted();
}

void BaseRenderable::set_visible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    on_visibility_changed();
}

void BaseRenderable::draw(Kivo::Graphics& g)
{
    if (visible_)
        on_draw(g);
}

void BaseRenderable::on_update(float) {}

void BaseRenderable::on_killed() {}

void BaseRenderable::on_visibility_changed() {}

void BaseProgressRenderable::set_progress(float p)
{
    // NaN fails both comparisons and ends as 0.
    progress_ = p > 1.0f ? 1.0f : (p > 0.0f ? p : 0.0f);
}

} // namespace vanto::quobel_game
