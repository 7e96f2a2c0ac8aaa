/*
 * Moves a walker over a graph of named points. A leg runs from from_ to to_, progress_ is the
 * distance covered on it, and way_ is the route whose followers supply the next legs. set_target
 * picks the goal, update finds a missing route and advances along it, and position_ is derived
 * from the leg. The points come from points_ if set, otherwise from the owner's scene, and are
 * looked up by name at each use, so a point may vanish between frames.
 */
#include "game/hero/WayWalkController.h"

#include "game/hero/SubjectSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"

#include <cmath>
#include <limits>

namespace vanto::quobel_game::vor_lane {

namespace {

// The largest float, so a missing route loses the comparison against a real one.
constexpr float no_route = std::numeric_limits<float>::max();

const std::set<std::string> nothing_blocked;

float length_of(const std::optional<SubjectWay>& way)
{
    return way ? way->length() : no_route;
}

} // namespace

WayWalkController::WayWalkController(const WayWalkController& other)
    : speed_(other.speed_),
      position_(other.position_),
      from_(other.from_),
      to_(other.to_),
      target_(other.target_),
      progress_(other.progress_)
{
}

const SubjectPointsHolder* WayWalkController::points() const
{
    if (points_)
        return points_.get();
    if (owner_ == nullptr)
        return nullptr;
    const Scene* scene = dynamic_cast<const Scene*>(owner_->scene());
    return scene ? scene->subject_points().get() : nullptr;
}

const std::set<std::string>& WayWalkController::blocked() const
{
    // Walking on its own points must not be hindered by the scene's blocked ones, since those
    // names belong to another set. A reference is returned, hence the shared empty set rather than
    // a temporary.
    if (points_ || owner_ == nullptr)
        return nothing_blocked;
    Scene* scene = dynamic_cast<Scene*>(owner_->scene());
    return scene ? scene->blocked_points() : nothing_blocked;
}

SubjectPointPtr WayWalkController::point(const std::string& name) const
{
    const SubjectPointsHolder* holder = points();
    return holder ? holder->point(name) : nullptr;
}

std::optional<SubjectWay> WayWalkController::route(const std::string& start, const std::string& end) const
{
    const SubjectPointsHolder* holder = points();
    if (holder == nullptr || start.empty())
        return std::nullopt;
    return find_way(*holder, start, end, blocked());
}

SubjectPointPtr WayWalkController::follower(const std::string& name) const
{
    return way_ ? way_->next_point(name) : nullptr;
}

void WayWalkController::set_speed(float speed)
{
    // Written as a negation so that NaN is refused too; a plain test for speed <= 0 would let it
    // through.
    if (!(speed > 0.0f)) {
        vanto::warning_log().line() << "walker: the speed " << speed << " is not above 0; " << speed_ << " is kept";
        return;
    }
    speed_ = std::min(speed, max_speed);
}

void WayWalkController::set_target(const std::string& name, bool place_now)
{
    if (place_now) {
        const SubjectPointPtr p = point(name);
        if (!p)
            return;
        position_ = p->position;
        from_ = name;
        to_.clear();
        progress_ = 0.0f;
        way_.reset();
        target_.clear();
        deep_level_stale_ = true;
        return;
    }
    way_.reset();
    // In the middle of a leg the walker may turn round. The routes from both ends are compared,
    // and a tie goes on ahead. When it turns at 30 on a leg of 100, the ends swap and progress_
    // becomes 70, so the position does not jump. Standing at a point, way_ stays empty and update
    // finds the route.
    if (!from_.empty() && !to_.empty()) {
        std::optional<SubjectWay> back = route(from_, name);
        std::optional<SubjectWay> on = route(to_, name);
        const SubjectPointPtr a = point(from_);
        const SubjectPointPtr b = point(to_);
        if (length_of(back) < length_of(on) && a && b) {
            progress_ = centre_distance(*a, *b) - progress_;
            std::swap(from_, to_);
            deep_level_stale_ = true;
            way_ = std::move(back);
        } else {
            way_ = std::move(on);
        }
    }
    target_ = name;
}

void WayWalkController::update(float dt)
{
    if (from_.empty())
        return;
    SubjectPointPtr at = point(from_);
    if (!at) {
        // The level lost the point: no route starts here.
        way_.reset();
        target_.clear();
        to_.clear();
        progress_ = 0.0f;
        return;
    }
    if (!to_.empty() && !point(to_)) {
        // The level lost the next point: stand at the last one passed.
        to_.clear();
        progress_ = 0.0f;
        position_ = at->position;
    }
    if (!way_ && !target_.empty()) {
        way_ = route(from_, target_);
        // Giving up the target here keeps a failed search from being repeated every frame.
        if (!way_)
            target_.clear();
    }
    if (!way_)
        return;

    SubjectPointPtr next;
    if (to_.empty()) {
        progress_ = 0.0f;
        next = follower(from_);
        if (!next) {
            way_.reset();
            target_.clear();
            return;
        }
        to_ = next->name;
    } else {
        next = point(to_);
    }

    if (listener_ != nullptr)
        listener_->on_walked(dt);

    float length = centre_distance(*at, *next);
    progress_ += speed_ * dt;
    // One frame may pass several points, and what is left over counts on the next leg: at speed
    // 100 and a dt of 0.5, a start from 0 gives 50, so a leg of 30 is passed and 20 remain. A leg
    // of length 0 is passed as well while progress is not negative, which keeps a zero length out
    // of the division below.
    while (progress_ >= length) {
        progress_ -= length;
        from_ = next->name;
        at = next;
        next = follower(from_);
        to_ = next ? next->name : std::string();
        deep_level_stale_ = true;
        if (!next)
            break;
        length = centre_distance(*at, *next);
    }
    // The route has ended: snap to the point and drop the rest. way_ is left in place; the next
    // update finds no follower in it and clears it.
    if (!next) {
        position_ = at->position;
        progress_ = 0.0f;
        to_.clear();
        target_.clear();
        return;
    }
    const float t = progress_ / length;
    position_.x = round_to_int(static_cast<float>(at->position.x) +
                               static_cast<float>(next->position.x - at->position.x) * t);
    position_.y = round_to_int(static_cast<float>(at->position.y) +
                               static_cast<float>(next->position.y - at->position.y) * t);
}

float WayWalkController::distance_to(const std::string& name) const
{
    const std::optional<SubjectWay> back = route(from_, name);
    const std::optional<SubjectWay> on = route(to_, name);
    // Standing at a point, to_ is empty and has no route, so the one from from_ is taken. The
    // straight line from the current position to the route's first point is added at the end: a
    // route of 200 with its first point 30 away gives 230.
    const std::optional<SubjectWay>& taken = length_of(on) <= length_of(back) ? on : back;
    if (!taken || !taken->first())
        return -1.0f;
    const SubjectPointPtr first = taken->first();
    const float dx = static_cast<float>(first->position.x - position_.x);
    const float dy = static_cast<float>(first->position.y - position_.y);
    return taken->length() + std::sqrt(dx * dx + dy * dy);
}

int WayWalkController::current_deep_level()
{
    // The flag is cleared only once the point is found. Until then the answer is 0 and the lookup
    // is tried again at the next call.
    if (deep_level_stale_) {
        cached_deep_level_ = 0;
        if (!from_.empty())
            if (const SubjectPointPtr p = point(from_)) {
                cached_deep_level_ = p->deep_level;
                deep_level_stale_ = false;
            }
    }
    return cached_deep_level_;
}

void WayWalkController::write(vanto::io::OStream& stream) const
{
    stream << version << speed_ << position_.x << position_.y << from_ << to_ << target_ << progress_;
}

// Reads in the order of write. A speed not above 0 or a progress that is not finite leaves the
// value held before. The route is not part of the record, so it is dropped here and update
// searches for it again from from_ to target_.
void WayWalkController::read(vanto::io::IStream& stream)
{
    std::uint32_t read_version = 0;
    float speed = 0.0f;
    stream >> read_version >> speed;
    if (!stream.good())
        return;
    if (speed > 0.0f)
        speed_ = std::min(speed, max_speed);
    std::int32_t x = 0;
    std::int32_t y = 0;
    stream >> x >> y;
    if (!stream.good())
        return;
    position_ = math::Point2<int>(x, y);
    for (std::string* field : {&from_, &to_, &target_}) {
        std::string text;
        stream >> text;
        if (!stream.good())
            return;
        *field = std::move(text);
    }
    float progress = 0.0f;
    stream >> progress;
    if (stream.good() && std::isfinite(progress))
        progress_ = progress;
    way_.reset();
    deep_level_stale_ = true;
}

} // namespace vanto::quobel_game::vor_lane
