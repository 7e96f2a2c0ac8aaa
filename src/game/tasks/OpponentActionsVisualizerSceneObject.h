#pragma once

// The rivals' race made visible on the town map.  Each opponent "is" at a
// building; as the race clock runs, as the hero gets ahead or falls behind,
// or now and then when nothing is due, the opponent goes to another
// building, and the walk is shown as a small figure (its head over a
// transport icon) moving along a route of way points.  Where each opponent
// is, and how far through the current set it has been shown, is saved; the
// figures live only while they walk.

#include "game/scene/SceneObject.h"
#include "game_framework/render/BaseRenderable.h"
#include "quobel/gui/PositionsPath.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class QuobelPropertyHolder;
}

namespace vanto::quobel_game::vor_lane {

class BaseTaskSceneObject;
class Scene;
class SubjectWay;

// One rival on its way between two buildings.  It kills itself at the end
// of the route.
class OpponentSubjectRenderable : public BaseRenderable {
public:
    // Walks at the catalogue speed of the hero's vehicle, or 100 map pixels
    // a second when the hero has none the catalogue knows.
    OpponentSubjectRenderable(const SubjectWay& route, Scene& scene, const std::string& opponent);
    ~OpponentSubjectRenderable() override;

    const std::vector<math::Point2<int>>& route_points() const { return route_points_; }
    const quobel::PositionsPathWalker& walker() const { return walker_; }
    const std::shared_ptr<Kivo::Image>& head() const { return head_; }
    const std::shared_ptr<Kivo::Image>& transport_icon() const { return transport_icon_; }

protected:
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

private:
    std::shared_ptr<Kivo::Image> transport_icon_;
    std::shared_ptr<Kivo::Image> head_;
    std::vector<math::Point2<int>> route_points_;
    quobel::PositionsPath path_;
    quobel::PositionsPathWalker walker_{&path_};
};

class OpponentActionsVisualizerSceneObject : public SceneObject {
public:
    struct OpponentState {
        std::string building;
        std::string task_set;
        std::uint32_t tasks_shown = 0;
        float last_action_time = 0.0f;
        float next_idle_time = 0.0f;
    };
    // The draws of the idle times and the random buildings: 0 .. 32767.
    using Generator = std::function<int()>;

    OpponentActionsVisualizerSceneObject();
    // A copy keeps the states, not the figures or the binding.
    OpponentActionsVisualizerSceneObject(const OpponentActionsVisualizerSceneObject& other);
    OpponentActionsVisualizerSceneObject& operator=(const OpponentActionsVisualizerSceneObject&) = delete;
    ~OpponentActionsVisualizerSceneObject() override;

    void write(io::OStream& stream) const override;
    // Clears the states, then reads them up to the first failure.
    void read(io::IStream& stream) override;
    void on_update(float dt) override;
    void activate() override;
    // Kills every figure still walking.
    void deactivate() override;

    const std::map<std::string, OpponentState>& states() const { return states_; }
    std::map<std::string, OpponentState>& states() { return states_; }
    const std::map<std::string, std::shared_ptr<OpponentSubjectRenderable>>& walking() const { return walking_; }
    float min_idle_action_time() const { return min_idle_action_time_; }
    float max_idle_action_time() const { return max_idle_action_time_; }

    // The draws come from the framework's generator unless one is set here;
    // an empty one restores it.
    void set_generator(Generator generator) { generator_ = std::move(generator); }

    // One of the scene's enabled buildings other than "dom", in the scene's
    // order; empty when there is none.
    std::string random_enabled_building(const Scene& scene);
    // a + (b - a) x (r mod 101) / 100; a when b <= a.
    float random_float(float a, float b);

    static std::uint32_t count_completed_tasks(const std::vector<std::shared_ptr<BaseTaskSceneObject>>& tasks);
    // The whole tasks the race clock has reached: elapsed / per task, 0 for a
    // negative or unknown share and for no time per task, the largest count
    // beyond it.
    static std::uint32_t due_tasks(float elapsed, float per_task);
    // The scene's day number plus the part of the hero's day already spent.
    static float game_time(const Scene& scene);

private:
    int draw();
    void decide(Scene& scene, const std::string& name, float now, float elapsed);

    std::map<std::string, OpponentState> states_;
    std::map<std::string, std::shared_ptr<OpponentSubjectRenderable>> walking_;
    float min_idle_action_time_ = 1.0f;
    float max_idle_action_time_ = 2.0f;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder_;
    Generator generator_;
};

} // namespace vanto::quobel_game::vor_lane
