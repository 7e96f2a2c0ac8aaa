/*
 * Holds the not-eaten alarm on a pose and keeps track of posted renderables so that they can be
 * killed together. The list shares ownership with whoever receives the dispatched action, so
 * dropping an entry does not by itself end a renderable.
 */
#include "game/town/TownRenderables.h"

#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

void NotEatAlarmRenderable::on_update(float dt)
{
    // Tested before the step, so the held pose can lie slightly past hold_time.
    if (time() < hold_time || play_through_)
        Animation3DRenderable::on_update(dt);
}

RenderableList::~RenderableList() { kill_renderables(); }

void RenderableList::kill_renderables()
{
    // A renderable's kill may post again; kill what was held when called.
    std::vector<std::shared_ptr<BaseRenderable>> held;
    held.swap(renderables_);
    for (const auto& renderable : held)
        renderable->kill();
}

void RenderableList::post_add_renderable(std::shared_ptr<BaseRenderable> renderable, int layer, int level)
{
    if (!renderable)
        return;
    // The list takes its copy first, because the next line moves the pointer away.
    renderables_.push_back(renderable);
    dispatcher_.dispatch(logic::AddRenderableAction(std::move(renderable), layer, level));
}

void RenderableList::remove_dead_renderables()
{
    std::erase_if(renderables_, [](const std::shared_ptr<BaseRenderable>& r) { return r->is_dead(); });
}

} // namespace vanto::quobel_game::vor_lane
