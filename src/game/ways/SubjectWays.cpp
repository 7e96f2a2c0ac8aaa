#include "game/ways/SubjectWays.h"

#include <algorithm>
#include <cmath>

namespace vanto::quobel_game::vor_lane {

SubjectPointsHolder::SubjectPointsHolder(std::string node_path, std::string scene_name)
    : node_path_(std::move(node_path)), scene_name_(std::move(scene_name))
{
}

const SubjectPoint* SubjectPointsHolder::find_point(const std::string& name) const
{
    auto it = std::find_if(points_.begin(), points_.end(), [&](const SubjectPoint& p) { return p.name == name; });
    return it == points_.end() ? nullptr : &*it;
}

std::vector<const SubjectPoint*> SubjectPointsHolder::group_points(const std::string& group) const
{
    (void)group;
    return {};
}

float SubjectWay::length() const
{
    float total = 0.0f;
    for (std::size_t i = 1; i < points_.size(); ++i) {
        const float dx = static_cast<float>(points_[i].position.x - points_[i - 1].position.x);
        const float dy = static_cast<float>(points_[i].position.y - points_[i - 1].position.y);
        total += std::sqrt(dx * dx + dy * dy);
    }
    return total;
}

std::optional<SubjectWay> find_way(const SubjectPointsHolder& points, const std::string& start, const std::string& end,
                                   const std::set<std::string>& blocked_points)
{
    (void)points;
    (void)start;
    (void)end;
    (void)blocked_points;
    return std::nullopt;
}

DesignSubjectWaysControl::DesignSubjectWaysControl(std::weak_ptr<SubjectPointsHolder> points)
    : points_(std::move(points))
{
}

} // namespace vanto::quobel_game::vor_lane
