/*
 * Draws the task signs over the town's buildings. Each draw works out afresh which buildings to
 * mark from the scene's tasks, so a completed task or a closed building loses its sign without any
 * notice being sent. Only the places are kept between draws, in `positions_`. current_building()
 * uses the same list as the drawing, so both agree on which building comes first.
 */
#include "game/tasks/CurrentTasksIcon.h"

#include "game/scene/MapInput.h"
#include "game/scene/Scene.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapIcons.h"
#include "game/town/MapObjects.h"
#include "game/ways/SubjectWays.h"
#include "quobel/animation/A3dModel.h"
#include "vanto/ScopeProfiler.h"

#include <set>

namespace vanto::quobel_game::vor_lane {

namespace {

void render(quobel::a3d::Animation& animation, Kivo::Graphics& g, const math::Point2<int>& at, float time)
{
    animation.render_at(g, static_cast<float>(at.x), static_cast<float>(at.y), time, 1.0f,
                        quobel::a3d::Animation::Rgba{}, -1);
}

// A picker of a global spell holds the map.
bool map_suspended(const Scene& scene)
{
    // A missing handler, or one of another type, counts as not suspended.
    const auto* input = dynamic_cast<const InputHandler*>(scene.input_handler().get());
    return input != nullptr && input->suspend_count() != 0;
}

} // namespace

// The scene is held weakly, so the signs do not keep it alive; each use locks it first.
CurrentTasksIconRenderable::CurrentTasksIconRenderable(Scene& scene)
    : scene_(held_scene(scene)), current_(scene.scene_animation("gui/common/current_task")),
      secondary_(scene.scene_animation("gui/common/secondary_task"))
{
}

CurrentTasksIconRenderable::~CurrentTasksIconRenderable() = default;

const math::Point2<int>& CurrentTasksIconRenderable::position_of(const Scene& scene, const std::string& building)
{
    auto it = positions_.find(building);
    if (it != positions_.end())
        return it->second;
    // Stored as (0, 0) before the lookup, so a building without a way point is not searched for
    // again; a point that appears or moves later is not noticed. References into the map stay
    // valid when other buildings are added.
    it = positions_.emplace(building, math::Point2<int>(0, 0)).first;
    const BuildingSceneObject* found = scene.find_building(building);
    if (found != nullptr && scene.subject_points())
        if (const SubjectPoint* point = scene.subject_points()->find_point(found->subject_point()))
            it->second = point->position;
    return it->second;
}

std::vector<std::string> CurrentTasksIconRenderable::marked_buildings(const Scene& scene) const
{
    std::vector<std::string> marked;
    // Returning nothing without `current_` is what lets on_draw dereference it untested.
    if (!current_ || !scene.tasks() || map_suspended(scene))
        return marked;
    std::set<std::string> seen;
    for (const std::shared_ptr<BaseTaskSceneObject>& task : scene.tasks()->tasks()) {
        if (!task || task->complete)
            continue;
        std::string name = task->target_name();
        // Tasks sharing a target give one sign: targets "dom", "stadion", "dom" yield "dom" and
        // "stadion". If "dom" is closed, "stadion" moves to the front and gets the current-task
        // icon.
        if (!seen.insert(name).second)
            continue;
        const BuildingSceneObject* building = scene.find_building(name);
        if (building != nullptr && building->enabled())
            marked.push_back(std::move(name));
    }
    return marked;
}

std::string CurrentTasksIconRenderable::current_building() const
{
    const std::shared_ptr<Scene> scene = scene_.lock();
    if (!scene)
        return {};
    std::vector<std::string> marked = marked_buildings(*scene);
    return marked.empty() ? std::string() : std::move(marked.front());
}

void CurrentTasksIconRenderable::on_draw(Kivo::Graphics& g)
{
    ScopeProfiler scope("CurrentTasksIconRenderable::on_draw");
    const std::shared_ptr<Scene> scene = scene_.lock();
    if (!scene)
        return;
    bool first = true;
    for (const std::string& name : marked_buildings(*scene)) {
        const math::Point2<int>& at = position_of(*scene, name);
        // Without the secondary animation the first sign is still drawn and the others are left
        // out.
        if (first)
            render(*current_, g, at, clock_);
        else if (secondary_)
            render(*secondary_, g, at, clock_);
        first = false;
    }
}

} // namespace vanto::quobel_game::vor_lane
