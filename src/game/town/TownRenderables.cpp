#include "game/town/TownRenderables.h"

#include "game/town/TownScene.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

void NotEatAlarmRenderable::on_update(float dt)
{
    if (time() < hold_time || released_)
        Animation3DRenderable::on_update(dt);
}

TeleportToBuildingRenderable::TeleportToBuildingRenderable(TownScene* scene, std::string building)
    : scene_(scene), building_(std::move(building))
{
    if (scene_ == nullptr || scene_->find_building(building_) == nullptr)
        kill();
}

PostedRenderables::~PostedRenderables()
{
    for (const auto& renderable : renderables_)
        renderable->kill();
}

void PostedRenderables::post_add_renderable(std::shared_ptr<BaseRenderable> renderable, int layer, int level)
{
    if (!renderable)
        return;
    renderables_.push_back(renderable);
    dispatcher_.dispatch(logic::AddRenderableAction(std::move(renderable), layer, level));
}

void PostedRenderables::remove_dead()
{
    std::erase_if(renderables_, [](const std::shared_ptr<BaseRenderable>& r) { return r->is_dead(); });
}

} // namespace vanto::quobel_game::vor_lane
