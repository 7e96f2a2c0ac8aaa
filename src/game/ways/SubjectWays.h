#pragma once

// The town's way points, the routes between them and the design-mode way
// editor.

#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vanto::quobel_game::vor_lane {

struct SubjectPoint {
    std::string name;
    math::Point2<int> position{0, 0};
    // Names of the points one step away.
    std::vector<std::string> links;
};

// The scene's way points, read from one property node.
class SubjectPointsHolder {
public:
    SubjectPointsHolder(std::string node_path, std::string scene_name);

    const std::string& node_path() const { return node_path_; }
    const std::string& scene_name() const { return scene_name_; }
    const std::vector<SubjectPoint>& points() const { return points_; }
    const SubjectPoint* find_point(const std::string& name) const;
    // The points listed for a group, in the holder's order.
    std::vector<const SubjectPoint*> group_points(const std::string& group) const;

private:
    std::string node_path_;
    std::string scene_name_;
    std::vector<SubjectPoint> points_;
};

// A route: the points from the start to the end.
class SubjectWay {
public:
    SubjectWay() = default;
    explicit SubjectWay(std::vector<SubjectPoint> points) : points_(std::move(points)) {}

    const std::vector<SubjectPoint>& points() const { return points_; }
    // The sum of the distances between consecutive points.
    float length() const;

private:
    std::vector<SubjectPoint> points_;
};

// A route between two named points that passes none of the blocked ones;
// empty when there is none.
std::optional<SubjectWay> find_way(const SubjectPointsHolder& points, const std::string& start, const std::string& end,
                                   const std::set<std::string>& blocked_points);

class DesignSubjectWaysControl : public quobel::Control {
public:
    explicit DesignSubjectWaysControl(std::weak_ptr<SubjectPointsHolder> points);

    std::shared_ptr<SubjectPointsHolder> points() const { return points_.lock(); }

private:
    std::weak_ptr<SubjectPointsHolder> points_;
};

} // namespace vanto::quobel_game::vor_lane
