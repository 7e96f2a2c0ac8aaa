#pragma once

// The starvation warning: once a scene day, when the hero has not eaten yet
// and would lack the time units to walk to the farther open eating place
// ("taverna", "banket") after the activity about to start.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vanto::io {
class IStream;
class OStream;
} // namespace vanto::io

namespace vanto::quobel_game::vor_lane {

class Scene;
class SubjectPointsHolder;

// The walking routes the alarm measures.
class NotEatRoutes {
public:
    virtual ~NotEatRoutes() = default;
    // The hero's walking distance to the way point; negative without a route.
    virtual float hero_distance_to(const std::string& point) const = 0;
    // The length of the walking route between two way points that passes
    // none of the scene's blocked points; none without a route.
    virtual std::optional<float> route_length(const std::string& from, const std::string& to) const = 0;
};

class NotEatAlarm {
public:
    static constexpr std::uint32_t version = 0;
    // The eating places, in the order they are measured.
    static constexpr const char* eating_places[] = {"taverna", "banket"};

    // The scene is not owned.  Without routes the hero's walker measures the
    // distances and the way points set below the routes between points.
    explicit NotEatAlarm(Scene* scene, std::shared_ptr<const NotEatRoutes> routes = {});
    ~NotEatAlarm();

    // The scene's way points, for the routes between two points.
    void set_way_points(std::weak_ptr<const SubjectPointsHolder> points);

    // True when the alarm must be raised now (the day is then recorded):
    // the hero has not eaten today, was not warned on this scene day, and
    // the walk to the farther open eating place plus one unit costs more
    // than his time units less `extra`.
    bool alarm(float extra);
    // False when, after walking to the point, too little time would be
    // left to reach food; true at once when the point is the door of an
    // open eating place.
    bool can_go_to(const std::string& way_point);

    // u32 version, then the day of the last alarm.
    void write(vanto::io::OStream& stream) const;
    // Takes the version without checking it.
    void read(vanto::io::IStream& stream);

    int last_alarm_day = -1;

private:
    const NotEatRoutes& routes() const;
    // The routes over the scene's own way points, made when first used.
    NotEatRoutes& scene_routes() const;

    Scene* scene_;
    std::shared_ptr<const NotEatRoutes> routes_;
    mutable std::shared_ptr<NotEatRoutes> scene_routes_;
};

} // namespace vanto::quobel_game::vor_lane
