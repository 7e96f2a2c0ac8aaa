#pragma once

// Walks a character along the town's way points: placed at a point, it
// walks to a target over the shortest route, telling its listener every
// frame it walks.

#include "game/ways/SubjectWays.h"
#include "vanto/math/Point2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace vanto::io {
class OStream;
class IStream;
}

namespace vanto::quobel_game::vor_lane {

class SubjectSceneObject;

class WayWalkController {
public:
    static constexpr std::uint32_t version = 0;
    // No walking speed is higher.
    static constexpr float max_speed = 2500.0f;

    class WalkListener {
    public:
        virtual ~WalkListener() = default;
        // One frame of walking, before the move.
        virtual void on_walked(float dt) = 0;
    };

    explicit WayWalkController(SubjectSceneObject* owner = nullptr) : owner_(owner) {}
    // A copy has no owner, listener or route.
    WayWalkController(const WayWalkController& other);
    WayWalkController& operator=(const WayWalkController&) = delete;

    void set_owner(SubjectSceneObject* owner) { owner_ = owner; }
    void set_listener(WalkListener* listener) { listener_ = listener; }
    // Way points to walk on instead of the owner's scene's (and no blocked
    // points).
    void set_points(std::shared_ptr<const SubjectPointsHolder> points) { points_ = std::move(points); }

    // Map units per second.
    float speed() const { return speed_; }
    // Capped at max_speed; a speed that is not above 0 leaves the one before.
    void set_speed(float speed);

    // Whether the way points are known and none has that name.
    bool lacks_point(const std::string& name) const { return points() != nullptr && point(name) == nullptr; }
    // place_now: stand at the point at once (nothing for an unknown name).
    // Otherwise walk there; an empty name stops the walk.
    void set_target(const std::string& name, bool place_now);
    // One frame of walking.
    void update(float dt);
    // The walking distance to the point; -1 without a route.
    float distance_to(const std::string& name) const;
    // The deep level of the point stood at or last passed; 0 without one.
    int current_deep_level();

    const math::Point2<int>& position() const { return position_; }
    const std::string& from() const { return from_; }
    const std::string& to() const { return to_; }
    const std::string& target() const { return target_; }
    float progress() const { return progress_; }
    const std::optional<SubjectWay>& way() const { return way_; }
    bool walking() const { return !target_.empty(); }

    void write(vanto::io::OStream& stream) const;
    // Keeps what was read before a failure; the route is found again.
    void read(vanto::io::IStream& stream);

private:
    const SubjectPointsHolder* points() const;
    const std::set<std::string>& blocked() const;
    SubjectPointPtr point(const std::string& name) const;
    std::optional<SubjectWay> route(const std::string& start, const std::string& end) const;
    // The follower of the point in the current route.
    SubjectPointPtr follower(const std::string& name) const;

    SubjectSceneObject* owner_ = nullptr;
    WalkListener* listener_ = nullptr;
    std::shared_ptr<const SubjectPointsHolder> points_;
    std::optional<SubjectWay> way_;
    int cached_deep_level_ = 0;
    bool deep_level_stale_ = true;
    float speed_ = 100.0f;
    math::Point2<int> position_{0, 0};
    std::string from_;
    std::string to_;
    std::string target_;
    float progress_ = 0.0f;
};

} // namespace vanto::quobel_game::vor_lane
