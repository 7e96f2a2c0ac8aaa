/*
 * Weighs the hero's remaining time units against the cost of walking to food. Both questions, the
 * alarm before an activity and the check before a walk, measure distances through one routes
 * object, convert them with the same cost formula and add one spare unit. They share the day of
 * the last alarm: once it is recorded, the alarm stays silent and walks are allowed for the rest
 * of that day. Routes passed to the constructor win over those built from the scene's way points.
 */
#include "game/scene/NotEatAlarm.h"

#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/town/MapObjects.h"
#include "game/ways/SubjectWays.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

namespace vanto::quobel_game::vor_lane {

namespace {

// The hero's walker for his own distances, the scene's way points for the
// routes between two points.
class SceneRoutes : public NotEatRoutes {
public:
    explicit SceneRoutes(Scene* scene) : scene_(scene) {}

    float hero_distance_to(const std::string& point) const override
    {
        if (!scene_ || !scene_->hero())
            return -1.0f;
        return scene_->hero()->walker.distance_to(point);
    }
    std::optional<float> route_length(const std::string& from, const std::string& to) const override
    {
        // The way points are held weakly; once their owner drops them, there is no route to
        // report.
        const std::shared_ptr<const SubjectPointsHolder> points = points_.lock();
        if (!scene_ || !points)
            return std::nullopt;
        std::optional<SubjectWay> way = find_way(*points, from, to, scene_->blocked_points());
        if (!way)
            return std::nullopt;
        return way->length();
    }

    std::weak_ptr<const SubjectPointsHolder> points_;

private:
    Scene* scene_;
};

// The time units a walk of that distance costs the hero; nothing for no walk.
float walk_cost(float distance, const HeroSceneObject& hero)
{
    // Written as a negated test so that the -1 of a missing route, and a NaN, also cost nothing.
    if (!(distance > 0.0f))
        return 0.0f;
    // A distance of 300 at speed 100 with a factor of 0.5 costs 1.5 units.
    return distance / hero.walker.speed() * hero.time_units_k;
}

// The door of an eating place that exists and is open; null otherwise.
const BuildingSceneObject* open_eating_place(const Scene& scene, const char* name)
{
    const BuildingSceneObject* building = scene.find_building(name);
    return building && building->enabled() ? building : nullptr;
}

} // namespace

NotEatAlarm::NotEatAlarm(Scene* scene, std::shared_ptr<const NotEatRoutes> routes)
    : scene_(scene), routes_(std::move(routes))
{
}

NotEatAlarm::~NotEatAlarm() = default;

NotEatRoutes& NotEatAlarm::scene_routes() const
{
    if (!scene_routes_)
        scene_routes_ = std::make_shared<SceneRoutes>(scene_);
    return *scene_routes_;
}

void NotEatAlarm::set_way_points(std::weak_ptr<const SubjectPointsHolder> points)
{
    // The cast holds because scene_routes is the one place that fills scene_routes_, and it makes
    // a SceneRoutes.
    static_cast<SceneRoutes&>(scene_routes()).points_ = std::move(points);
}

const NotEatRoutes& NotEatAlarm::routes() const
{
    return routes_ ? *routes_ : scene_routes();
}

bool NotEatAlarm::alarm(float extra)
{
    vanto::ScopeProfiler scope("NotEatAlarm::alarm");
    if (!scene_ || !scene_->hero())
        return false;
    const HeroSceneObject& hero = *scene_->hero();
    if (scene_->day() == last_alarm_day || hero.params.ate_today)
        return false;

    // Closed places and those without a route leave this at 0, so the cost below is then just the
    // spare unit.
    float far = 0.0f;
    for (const char* name : eating_places) {
        const BuildingSceneObject* place = open_eating_place(*scene_, name);
        if (!place)
            continue;
        const float distance = routes().hero_distance_to(place->subject_point());
        if (distance > far)
            far = distance;
    }
    // With a walk of 4 units the cost is 5; a hero with 12 units and an extra of 8 has 4 left, so
    // the alarm is raised.
    const float cost = walk_cost(far, hero) + 1.0f;
    if (cost > hero.params.time_units - extra) {
        last_alarm_day = scene_->day();
        return true;
    }
    return false;
}

bool NotEatAlarm::can_go_to(const std::string& way_point)
{
    vanto::ScopeProfiler scope("NotEatAlarm::can_go_to");
    if (!scene_ || !scene_->hero())
        return true;
    const HeroSceneObject& hero = *scene_->hero();
    if (scene_->day() == last_alarm_day || hero.params.ate_today)
        return true;

    const float left = hero.params.time_units - walk_cost(routes().hero_distance_to(way_point), hero);
    float far = 0.0f;
    for (const char* name : eating_places) {
        const BuildingSceneObject* place = open_eating_place(*scene_, name);
        if (!place)
            continue;
        if (place->subject_point() == way_point)
            return true;
        if (std::optional<float> length = routes().route_length(way_point, place->subject_point()))
            if (*length > far)
                far = *length;
    }
    // Exactly 0 left still passes: 10 units less a walk of 6, less 3 for the way to food and 1
    // spare.
    return left - (walk_cost(far, hero) + 1.0f) >= 0.0f;
}

void NotEatAlarm::write(vanto::io::OStream& stream) const
{
    stream.write_u32(version);
    stream.write_u32(static_cast<std::uint32_t>(last_alarm_day));
}

void NotEatAlarm::read(vanto::io::IStream& stream)
{
    std::uint32_t v = 0;
    stream.read_u32(v);
    std::uint32_t day = 0;
    // A failed read keeps the day already held.
    if (stream.read_u32(day))
        last_alarm_day = static_cast<int>(day);
}

} // namespace vanto::quobel_game::vor_lane
