#pragma once

// The town's way points and the routes between them.

#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vanto::io {
class OStream;
}

namespace vanto::quobel {
class QuobelPropertyHolder;
}

namespace vanto::quobel_game::vor_lane {

// "point_" followed by n.
std::string point_name(int n);
// The items joined with "; ".
std::string join_list(const std::vector<std::string>& items);

// One way point.  Its rectangle lives in the property node; the centre is
// taken each time "position" is set, with the dimensions of that moment.
class SubjectPoint {
public:
    // Unbound: a point at the given centre (for routes built by hand).
    SubjectPoint(std::string point_name, math::Point2<int> centre, int deep_level = 100);
    // Bound to the node; reads the rectangle and the deep level at once.
    SubjectPoint(std::string point_name, const std::string& node, const std::string& manager_id);
    ~SubjectPoint();
    SubjectPoint(const SubjectPoint&) = delete;
    SubjectPoint& operator=(const SubjectPoint&) = delete;

    std::string name;
    // The centre of the point's rectangle, map pixels.
    math::Point2<int> position{0, 0};
    int deep_level = 100;

    const math::Dimensions2<int>& dimensions() const { return dimensions_; }
    // Writes "position" so that the centre lands on the given point.
    void set_centre(const math::Point2<int>& centre);
    // Lets go of the node: later edits of its properties no longer reach
    // this point.
    void unbind();

private:
    void on_position(const math::Point2<int>& top_left);

    math::Dimensions2<int> dimensions_{15, 15};
    std::shared_ptr<quobel::QuobelPropertyHolder> holder_;
};

using SubjectPointPtr = std::shared_ptr<SubjectPoint>;

// The straight distance between two centres, as the routes measure it.
float centre_distance(const SubjectPoint& a, const SubjectPoint& b);

// The scene's way points, read from one property node: "count" points named
// point_1 ... point_<count>, each with "position", "dimensions",
// "deep_level" and "linked_points".  Links are symmetric.
class SubjectPointsHolder {
public:
    // More points than this are never made.
    static constexpr int max_points = 4096;

    SubjectPointsHolder(std::string node_path, std::string scene_name);
    ~SubjectPointsHolder();
    SubjectPointsHolder(const SubjectPointsHolder&) = delete;
    SubjectPointsHolder& operator=(const SubjectPointsHolder&) = delete;

    const std::string& node_path() const { return node_path_; }
    const std::string& scene_name() const { return scene_name_; }

    // Empty when no point has that name.
    SubjectPointPtr point(const std::string& name) const;
    const SubjectPoint* find_point(const std::string& name) const { return point(name).get(); }
    bool is_linked(const std::string& a, const std::string& b) const;
    // The existing points linked to the name, ascending by name.
    std::vector<SubjectPointPtr> linked_points(const std::string& name) const;
    // Every point, ascending by name.
    std::vector<SubjectPointPtr> all_points() const;
    std::size_t size() const { return points_.size(); }
    const std::map<std::string, std::set<std::string>>& links() const { return links_; }

    // Design edits.  add_point makes the next numbered point centred on the
    // given point (null at the cap); link adds b to a's "linked_points";
    // unlink takes each from the other's list.
    SubjectPointPtr add_point(const math::Point2<int>& centre);
    void link(const std::string& a, const std::string& b);
    void unlink(const std::string& a, const std::string& b);

    // Makes the points anew from the node (the "count" updater).
    void set_count(int count);

    // The graph in index form for the route search: points ascending by
    // name, each with its existing neighbours ascending by name.
    struct Graph {
        std::vector<SubjectPoint*> nodes;
        std::vector<std::vector<std::size_t>> neighbours;
        std::map<std::string, std::size_t> index;
    };
    const Graph& graph() const;

private:
    std::string node_path_;
    std::string scene_name_;
    int count_ = 0;
    std::map<std::string, SubjectPointPtr> points_;
    std::map<std::string, std::set<std::string>> links_;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder_;
    mutable std::optional<Graph> graph_;
};

// A route: every point of it names the points that may follow it.  The
// routes that find_way makes are chains, each point with one follower and
// the last with none.
class SubjectWay {
public:
    // Orders a point's followers by name.
    struct ByName {
        bool operator()(const SubjectPointPtr& a, const SubjectPointPtr& b) const { return a->name < b->name; }
    };
    using Followers = std::set<SubjectPointPtr, ByName>;

    SubjectWay() = default;
    explicit SubjectWay(std::string name) : name_(std::move(name)) {}
    // The chain of the given points, in order.
    explicit SubjectWay(const std::vector<SubjectPointPtr>& points, std::string name = {});

    // Start + "_to_" + end for the routes of find_way.
    const std::string& name() const { return name_; }
    const SubjectPointPtr& first() const { return first_; }
    // Starts the route anew at the point, which has no follower yet.
    void set_first(SubjectPointPtr point);
    // Makes the point a follower of the named one; nothing when the name is
    // not on the route.
    void add_next(const std::string& name, SubjectPointPtr point);
    // The followers of the named point; null when the name is not on the
    // route.
    const Followers* next_points(const std::string& name) const;
    // A follower of the named point: the one at a number of the shared
    // generator modulo their count, a number drawn for an only follower too;
    // empty for a point without followers or a name that is not on the route.
    SubjectPointPtr next_point(const std::string& name) const;
    // The distances between consecutive centres, summed from the first
    // point on; the largest float when a point has more than one follower.
    float length() const;
    // The points from the first on, each point's first follower after it.
    std::vector<SubjectPointPtr> points() const;
    // The points' names in order.
    std::vector<std::string> names() const;

private:
    std::string name_;
    SubjectPointPtr first_;
    std::map<std::string, Followers> next_;
};

// The shortest route between two named points that passes none of the
// blocked ones (the target itself may be blocked); of routes of equal length
// the one whose names come first.  Empty when there is none or when the
// start names no point.
std::optional<SubjectWay> find_way(const SubjectPointsHolder& points, const std::string& start, const std::string& end,
                                   const std::set<std::string>& blocked_points);

// The way points that routes may end at but not pass through, as a scene
// saves them: a version 0, then the set.
void write_occupied_points(vanto::io::OStream& stream, const std::set<std::string>& points);

} // namespace vanto::quobel_game::vor_lane
