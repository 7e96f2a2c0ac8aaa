#pragma once

// The river task, which pollutes the town's river and waits for the
// purifying spell, and the two kinds that watch the home's upgrade level and
// the hero's shifts at one job.

#include "game/tasks/BaseTaskSceneObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vanto::quobel_game {
class Animation3DRenderable;
namespace logic {
struct BaseAction;
class BaseScene;
} // namespace logic
} // namespace vanto::quobel_game

namespace vanto::quobel::a3d {
class Animation;
}

namespace vanto::quobel_game::vor_lane {

class RenderableSceneObject;
class Scene;

// The first renderable map object of the scene, in the scene's order, named
// exactly so; empty when there is none.
std::shared_ptr<RenderableSceneObject> find_renderable_object(const std::string& name, const logic::BaseScene& scene);

// Whether the map is free for a task's own show: no dialog, no task screen
// (shown or asked for), no newspaper or its subscription prompt, and no
// building screen.
bool task_map_quiet(const Scene& scene);

// Heal the polluted river: the map shows the green river, the pollution
// plays, a dialog calls for help, and the spell "obrazec" of the group
// "global" starts the purification, at whose end the river is clean and the
// task complete.
class HealRiverTaskSceneObject : public BaseTaskSceneObject {
public:
    static constexpr std::uint32_t version = 1;
    static constexpr const char* clean_map = "a_map";
    static constexpr const char* polluted_map = "a_map_river_green";
    static constexpr const char* pollution_animation = "dirty_river/pollution";
    static constexpr const char* purification_animation = "dirty_river/purification";
    static constexpr const char* help_dialog = "heal_river";

    HealRiverTaskSceneObject();
    HealRiverTaskSceneObject(std::string task_set, std::string id);
    // A playing animation belongs to one task: copies go through the stream.
    HealRiverTaskSceneObject(const HealRiverTaskSceneObject&) = delete;
    ~HealRiverTaskSceneObject() override;

    // Version 1: the task part, then the four stage flags.  A version-0
    // block has only the first two: its pollution counts as begun.
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;

    void on_update(float dt) override;
    void activate() override;
    void deactivate() override;
    // Puts the polluted river on the map, once per game.
    void on_resources_loaded() override;

    std::u16string description() const override;
    std::string target_name() const override { return "heal_river"; }

    void on_action(const logic::BaseAction& action);
    // The clean map back, the polluted river out of the scene.
    void show_healed_river();

    bool map_prepared = false;
    bool dialog_shown = false;
    bool pollution_started = false;
    bool purification_started = false;
    const std::shared_ptr<Animation3DRenderable>& river_renderable() const { return river_renderable_; }

protected:
    // The animation of the scene's resources; empty when it is missing.
    virtual std::shared_ptr<quobel::a3d::Animation> find_animation(const std::string& name) const;

private:
    Scene* town() const;
    void start_animation(const std::string& name);
    void drop_renderable();

    std::shared_ptr<Animation3DRenderable> river_renderable_;
};

// Bring the home up to an upgrade level.
class HomeUpgradeTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void on_update(float dt) override;
    void activate() override;
    std::u16string description() const override;
    std::string target_name() const override { return home_target_name(); }

    std::uint32_t need_level = 0;
};

// Become an expert at one job: work it as often as the job asks.
class JobExpertTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void on_update(float dt) override;
    void activate() override;
    std::u16string description() const override;
    // The job's building; empty for a job the town does not have.
    std::string target_name() const override;

    std::string job_name;

private:
    Scene* town() const;
};

} // namespace vanto::quobel_game::vor_lane
