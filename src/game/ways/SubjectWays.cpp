/*
 * Keeps a graph of named points read from a property tree and searches it for shortest routes. A
 * change of "count" runs set_count, which rebuilds points and links; add_point, link, unlink and
 * set_centre write their edits back to the properties. A link is held under both names, and
 * graph() turns points and links into a cached index form that has to be dropped when either
 * changes. find_way searches that form and returns a SubjectWay, a map from point name to
 * followers that shares ownership of its points, so a route outlives a rebuild.
 */
#include "game/ways/SubjectWays.h"

#include "framework/util/MTRand.h"
#include "game_framework/NamedProperties.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/log/Channels.h"
#include "vanto/io/OutputStream.h"
#include "vanto/log/LogChannel.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/ValueText.h"
#include "vanto/properties/ValueUpdater.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <queue>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

using vanto::quobel::PropertyManagers;
using vanto::quobel::QuobelPropertyHolder;

// A holder on the node, or empty when the scene has no property manager.
std::shared_ptr<QuobelPropertyHolder> holder_on(const std::string& node, const std::string& manager_id)
{
    if (PropertyManagers::find_by_id(manager_id) == nullptr)
        return nullptr;
    return std::make_shared<QuobelPropertyHolder>(node, manager_id);
}

// Sets the property's text (creating it), which runs its updaters.
void write_text(QuobelPropertyHolder& holder, const std::string& key, const std::string& text)
{
    // Reading with the new text as the default comes first, so that the property exists when find
    // looks for it; set_value then replaces an older value.
    holder.text(key, text);
    if (vanto::properties::Properties* node = holder.properties())
        if (vanto::properties::Property* property = node->find(key))
            property->set_value(text);
}

} // namespace

std::string point_name(int n)
{
    return "point_" + std::to_string(n);
}

std::string join_list(const std::vector<std::string>& items)
{
    std::string out;
    // The separator goes between items: "point_2" and "point_5" give "point_2; point_5", and an
    // empty list gives an empty text.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += "; ";
        out += items[i];
    }
    return out;
}

SubjectPoint::SubjectPoint(std::string point_name, math::Point2<int> centre, int level)
    : name(std::move(point_name)), position(centre), deep_level(level)
{
}

SubjectPoint::SubjectPoint(std::string point_name, const std::string& node, const std::string& manager_id)
    : name(std::move(point_name)), holder_(holder_on(node, manager_id))
{
    // Without a holder the point keeps its defaults: 15 by 15, position (0, 0), deep level 100.
    if (!holder_)
        return;
    // The dimensions have to be read before the position, because on_position adds half of them to
    // the top left corner. The position updater captures this object's address, which is one
    // reason points are not copied.
    dimensions_ = holder_->get_dimensions("dimensions", dimensions_, vanto::properties::make_value_updater(dimensions_));
    on_position(holder_->get_point("position", math::Point2<int>(0, 0),
                                   vanto::properties::make_property_value_updater<const math::Point2<int>&>(
                                       [this](const math::Point2<int>& p) { on_position(p); })));
    deep_level = holder_->get_int("deep_level", 100, vanto::properties::make_value_updater(deep_level));
}

SubjectPoint::~SubjectPoint() = default;

void SubjectPoint::on_position(const math::Point2<int>& top_left)
{
    // Halves are whole numbers: a 15 by 15 point with its corner at (100, 200) has its centre at
    // (107, 207).
    position = math::Point2<int>(top_left.x + dimensions_.width / 2, top_left.y + dimensions_.height / 2);
}

void SubjectPoint::unbind()
{
    holder_.reset();
}

void SubjectPoint::set_centre(const math::Point2<int>& centre)
{
    // Takes off the same rounded halves that on_position adds, so the centre comes back exactly:
    // 100 with a width of 15 gives 93, and 93 + 7 is 100 again.
    const math::Point2<int> top_left(centre.x - dimensions_.width / 2, centre.y - dimensions_.height / 2);
    // An unbound point moves in memory only. A bound one writes the property, whose updater calls
    // on_position.
    if (!holder_) {
        on_position(top_left);
        return;
    }
    write_text(*holder_, "position", vanto::properties::pair_text(top_left.x, top_left.y));
}

float centre_distance(const SubjectPoint& a, const SubjectPoint& b)
{
    // The sign is lost in the squares, so a link measures the same from both ends: (0, 0) and (3,
    // 4) are 5 apart.
    const float dx = static_cast<float>(b.position.x - a.position.x);
    const float dy = static_cast<float>(b.position.y - a.position.y);
    return std::sqrt(dx * dx + dy * dy);
}

// holder_ is built from the members, not from the parameters, which have been moved from by then.
// This relies on node_path_ and scene_name_ being declared before holder_.
SubjectPointsHolder::SubjectPointsHolder(std::string node_path, std::string scene_name)
    : node_path_(std::move(node_path)), scene_name_(std::move(scene_name)), holder_(holder_on(node_path_, scene_name_))
{
    if (!holder_)
        return;
    // The updater builds the points at once and again on every change.
    holder_->get_int("count", 0, vanto::properties::make_property_value_updater<int>([this](int n) { set_count(n); }));
}

SubjectPointsHolder::~SubjectPointsHolder() = default;

void SubjectPointsHolder::set_count(int count)
{
    // The count comes from the property, so it is held to the range 0 to max_points here; a
    // negative one gives no points.
    if (count > max_points) {
        vanto::warning_log().line() << "way points: " << count << " points asked at " << node_path_ << ", "
                                    << max_points << " made";
        count = max_points;
    }
    count_ = std::max(count, 0);
    // Points handed out before keep their last place: only the new ones
    // follow the node.
    for (const auto& [name, point] : points_)
        point->unbind();
    // The cached graph holds plain pointers to the points, so it has to go together with them.
    points_.clear();
    links_.clear();
    graph_.reset();
    for (int i = 1; i <= count_; ++i) {
        const std::string name = point_name(i);
        points_[name] = std::make_shared<SubjectPoint>(name, node_path_ + "/" + name, scene_name_);
    }
    for (const auto& [name, point] : points_) {
        QuobelPropertyHolder node(node_path_ + "/" + name, scene_name_);
        // One node naming the other is enough for a link, as both directions are stored. A name
        // without a point is stored too; linked_points and graph() skip it. The list is read
        // without an updater, so link and unlink change links_ themselves.
        for (const std::string& other : split_list(node.text("linked_points", ""))) {
            links_[name].insert(other);
            links_[other].insert(name);
        }
    }
}

SubjectPointPtr SubjectPointsHolder::point(const std::string& name) const
{
    auto it = points_.find(name);
    return it == points_.end() ? nullptr : it->second;
}

bool SubjectPointsHolder::is_linked(const std::string& a, const std::string& b) const
{
    // Links are stored under both names, so the order of a and b makes no difference.
    auto it = links_.find(a);
    return it != links_.end() && it->second.count(b) != 0;
}

std::vector<SubjectPointPtr> SubjectPointsHolder::linked_points(const std::string& name) const
{
    std::vector<SubjectPointPtr> out;
    auto it = links_.find(name);
    if (it == links_.end())
        return out;
    for (const std::string& other : it->second)
        if (SubjectPointPtr p = point(other))
            out.push_back(std::move(p));
    return out;
}

std::vector<SubjectPointPtr> SubjectPointsHolder::all_points() const
{
    std::vector<SubjectPointPtr> out;
    out.reserve(points_.size());
    for (const auto& [name, p] : points_)
        out.push_back(p);
    return out;
}

SubjectPointPtr SubjectPointsHolder::add_point(const math::Point2<int>& centre)
{
    if (!holder_)
        return nullptr;
    // The cap is tested before "count" is written, so a refused point leaves the property and the
    // existing points untouched.
    if (count_ >= max_points) {
        vanto::warning_log().line() << "way points: no point added at " << node_path_ << ", " << max_points
                                    << " points is the most";
        return nullptr;
    }
    const int count = count_ + 1;
    // Writing the count runs set_count, which replaces all points: pointers fetched earlier are
    // unbound from here on. The new point can be looked up only afterwards; with 3 points, "4" is
    // written and point_4 fetched.
    write_text(*holder_, "count", vanto::properties::int_text(count));
    SubjectPointPtr added = point(point_name(count));
    if (added)
        added->set_centre(centre);
    return added;
}

void SubjectPointsHolder::link(const std::string& a, const std::string& b)
{
    // A link already known from either end is not written a second time.
    if (a == b || is_linked(a, b))
        return;
    links_[a].insert(b);
    links_[b].insert(a);
    graph_.reset();
    // Without a property manager the link still holds in memory.
    if (PropertyManagers::find_by_id(scene_name_) == nullptr)
        return;
    QuobelPropertyHolder node(node_path_ + "/" + a, scene_name_);
    std::vector<std::string> items = split_list(node.text("linked_points", ""));
    // Only a's list gets the new name; set_count restores the other direction when it reads the
    // list.
    items.push_back(b);
    write_text(node, "linked_points", join_list(items));
}

void SubjectPointsHolder::unlink(const std::string& a, const std::string& b)
{
    if (!is_linked(a, b))
        return;
    links_[a].erase(b);
    links_[b].erase(a);
    graph_.reset();
    vanto::properties::PropertyManager* manager = PropertyManagers::find_by_id(scene_name_);
    if (manager == nullptr)
        return;
    // The link may be listed at either end, and a name left in one list would bring it back at the
    // next rebuild. An end without the node, the property or the name is passed over.
    for (const auto& [owner, other] : {std::pair{a, b}, std::pair{b, a}}) {
        vanto::properties::Properties* node = manager->find(node_path_ + "/" + owner);
        if (node == nullptr || node->find("linked_points") == nullptr)
            continue;
        std::vector<std::string> items = split_list(node->find("linked_points")->value());
        auto it = std::find(items.begin(), items.end(), other);
        if (it == items.end())
            continue;
        items.erase(it);
        node->find("linked_points")->set_value(join_list(items));
    }
}

const SubjectPointsHolder::Graph& SubjectPointsHolder::graph() const
{
    // Kept until set_count, link or unlink drops it. Moving a point needs no rebuild, because
    // distances are taken from the nodes' positions during the search.
    if (graph_)
        return *graph_;
    Graph g;
    for (const auto& [name, p] : points_) {
        // The index is the size before the point is appended. Order is by text, so point_1,
        // point_10 and point_2 get 0, 1 and 2.
        g.index[name] = g.nodes.size();
        g.nodes.push_back(p.get());
    }
    g.neighbours.resize(g.nodes.size());
    for (std::size_t i = 0; i < g.nodes.size(); ++i) {
        auto it = links_.find(g.nodes[i]->name);
        if (it == links_.end())
            continue;
        // The set is ascending by name and so are the indices, which gives find_way its neighbours
        // in name order.
        for (const std::string& other : it->second) {
            auto at = g.index.find(other);
            if (at != g.index.end())
                g.neighbours[i].push_back(at->second);
        }
    }
    // The returned reference is good only until the next change of points or links.
    graph_ = std::move(g);
    return *graph_;
}

SubjectWay::SubjectWay(const std::vector<SubjectPointPtr>& points, std::string name) : name_(std::move(name))
{
    if (points.empty())
        return;
    // The points must not be null, since their names are read. A point listed twice gets the
    // followers of both places: A, B, A, C leaves A followed by B and C.
    set_first(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        add_next(points[i - 1]->name, points[i]);
}

void SubjectWay::set_first(SubjectPointPtr point)
{
    next_.clear();
    first_ = std::move(point);
    // An entry with no followers marks the point as being on the route; add_next refuses names
    // that have none.
    if (first_)
        next_[first_->name];
}

void SubjectWay::add_next(const std::string& name, SubjectPointPtr point)
{
    auto at = next_.find(name);
    if (at == next_.end() || !point)
        return;
    // A point already on the route keeps its followers. The name is read before the pointer is
    // moved away, and the iterator stays valid because a map insertion moves no entries.
    next_.try_emplace(point->name);
    at->second.insert(std::move(point));
}

const SubjectWay::Followers* SubjectWay::next_points(const std::string& name) const
{
    auto at = next_.find(name);
    return at == next_.end() ? nullptr : &at->second;
}

SubjectPointPtr SubjectWay::next_point(const std::string& name) const
{
    // The remainder stays below the number of followers: a draw of 7 among 3 picks index 1, the
    // second by name.
    const Followers* followers = next_points(name);
    if (followers == nullptr || followers->empty())
        return nullptr;
    // The generator moves on with every step, a chain's only follower too.
    return *std::next(followers->begin(), static_cast<std::ptrdiff_t>(
                                              static_cast<std::size_t>(Kivo::Rand()) % followers->size()));
}

float SubjectWay::length() const
{
    float total = 0.0f;
    // A route that comes back to a point it passed ends there.
    std::set<std::string> passed;
    // The step back to a passed point is still added before the walk stops: A to B to A counts the
    // distance twice, while points() lists just A and B.
    for (const SubjectPoint* at = first_.get(); at != nullptr && passed.insert(at->name).second;) {
        const Followers* followers = next_points(at->name);
        if (followers == nullptr || followers->empty())
            break;
        // A branching route has no single length, so it compares as longer than an ordinary chain.
        if (followers->size() > 1)
            return std::numeric_limits<float>::max();
        const SubjectPoint* follower = followers->begin()->get();
        total += centre_distance(*at, *follower);
        at = follower;
    }
    return total;
}

std::vector<SubjectPointPtr> SubjectWay::points() const
{
    std::vector<SubjectPointPtr> out;
    std::set<std::string> passed;
    // The name check ends the walk on a circular route, which would otherwise go on forever.
    for (SubjectPointPtr at = first_; at && passed.insert(at->name).second;) {
        out.push_back(at);
        const Followers* followers = next_points(at->name);
        at = followers == nullptr || followers->empty() ? nullptr : *followers->begin();
    }
    return out;
}

std::vector<std::string> SubjectWay::names() const
{
    std::vector<std::string> out;
    for (const SubjectPointPtr& p : points())
        out.push_back(p->name);
    return out;
}

// Dijkstra from the start gives every point's shortest length, the lengths
// summed in route order.  A step u -> v is tight when the length of u plus
// the step equals the length of v: the shortest routes are the chains of
// tight steps.  Of those, the one whose names come first is taken by walking
// from the start through the lowest-named neighbour that still reaches the
// target over tight steps.
std::optional<SubjectWay> find_way(const SubjectPointsHolder& points, const std::string& start, const std::string& end,
                                   const std::set<std::string>& blocked_points)
{
    const SubjectPointPtr first = points.point(start);
    if (!first || blocked_points.count(start) != 0)
        return std::nullopt;
    // Start and target being one point is settled here, so the search below can take them as two
    // different indices.
    if (start == end)
        return SubjectWay({first}, start + "_to_" + end);
    const SubjectPointsHolder::Graph& g = points.graph();
    auto target_at = g.index.find(end);
    if (target_at == g.index.end())
        return std::nullopt;
    // The start is known to be in the index, as it was found among the points the graph is built
    // from.
    const std::size_t s = g.index.at(start);
    const std::size_t t = target_at->second;
    const std::size_t n = g.nodes.size();

    // Points a route may pass through: not blocked, and not the target.
    std::vector<char> passable(n, 1);
    for (const std::string& name : blocked_points) {
        auto it = g.index.find(name);
        if (it != g.index.end())
            passable[it->second] = 0;
    }
    // Nothing continues past the target, so a route ends on first reaching it. It can still be
    // settled, blocked or not, because done is set before passable is looked at.
    passable[t] = 0;

    constexpr float unreached = std::numeric_limits<float>::infinity();
    std::vector<float> length(n, unreached);
    std::vector<char> done(n, 0);
    using Entry = std::pair<float, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    length[s] = 0.0f;
    queue.push({0.0f, s});
    while (!queue.empty()) {
        const auto [d, u] = queue.top();
        queue.pop();
        // A point is queued again when a shorter length turns up; the outdated entries are dropped
        // here.
        if (done[u])
            continue;
        // The search goes on while lengths equal the target's, since points joined to it by steps
        // of length 0 must be settled too for the tight test.
        if (done[t] && d > length[t])
            break;
        done[u] = 1;
        if (!passable[u] && u != s)
            continue;
        for (std::size_t v : g.neighbours[u]) {
            if (done[v])
                continue;
            const float step = d + centre_distance(*g.nodes[u], *g.nodes[v]);
            // A second way of equal length changes nothing here; the tight test finds it again
            // later.
            if (step < length[v]) {
                length[v] = step;
                queue.push({step, v});
            }
        }
    }
    if (!done[t])
        return std::nullopt;

    // The exact comparison of floats works because the search made length[v] from the same sum.
    // With point_1 (0, 0), point_2 (0, 10), point_3 (10, 0) and target point_4 (10, 10), both
    // middle points have length 10 and both last steps are tight at 20; the walk takes point_2.
    auto tight = [&](std::size_t u, std::size_t v) {
        return done[u] && done[v] && (passable[u] || u == s) &&
               length[u] + centre_distance(*g.nodes[u], *g.nodes[v]) == length[v];
    };
    // The points from which the target is reached over tight steps.
    std::vector<char> reaches(n, 0);
    // Walks backwards from the target. Links are symmetric, so a point's neighbours are also the
    // points that can lead to it.
    std::vector<std::size_t> pending{t};
    reaches[t] = 1;
    while (!pending.empty()) {
        const std::size_t v = pending.back();
        pending.pop_back();
        for (std::size_t u : g.neighbours[v])
            if (!reaches[u] && tight(u, v)) {
                reaches[u] = 1;
                pending.push_back(u);
            }
    }

    // Steps of length 0 (two linked points at one spot) are tight both ways,
    // so a walk can enter a point that reaches the target only back through
    // the point it came from: such a branch is left for the next neighbour.
    std::vector<std::size_t> path{s};
    // Runs parallel to path: each entry is the place in that point's neighbour list to try next.
    std::vector<std::size_t> tried{0};
    std::vector<char> on_route(n, 0);
    on_route[s] = 1;
    while (path.back() != t) {
        const std::size_t at = path.back();
        const std::vector<std::size_t>& next = g.neighbours[at];
        std::size_t& i = tried.back();
        while (i < next.size() && (on_route[next[i]] || !reaches[next[i]] || !tight(at, next[i])))
            ++i;
        if (i == next.size()) {
            // A dead end leaves the route and may be entered again from elsewhere. Its predecessor
            // then moves on to the next neighbour, unless the start itself has run out.
            on_route[at] = 0;
            path.pop_back();
            tried.pop_back();
            if (path.empty())
                return std::nullopt;
            ++tried.back();
            continue;
        }
        // tried has to grow last: i refers to its last element and may no longer be valid after
        // the push.
        on_route[next[i]] = 1;
        path.push_back(next[i]);
        tried.push_back(0);
    }
    SubjectWay route(start + "_to_" + end);
    route.set_first(first);
    // The graph has plain pointers only, so the shared ones are fetched by name for the route to
    // hold.
    for (std::size_t i = 1; i < path.size(); ++i)
        route.add_next(g.nodes[path[i - 1]]->name, points.point(g.nodes[path[i]]->name));
    return route;
}

void write_occupied_points(vanto::io::OStream& stream, const std::set<std::string>& points)
{
    // The number precedes the set, and a reader has to take them in that order.
    stream.write_u32(0);
    stream.write_string_set(points);
}

} // namespace vanto::quobel_game::vor_lane
