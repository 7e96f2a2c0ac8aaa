// The route search over the town's way points beside a plain binary-heap
// Dijkstra over the same graph and exclusions, timed in turns in one run.
// Both take point names and give the chain of names.  Two graphs: the
// sample town and a generated 30 x 30 grid with diagonals (corner to corner
// and a fixed set of random pairs).  Counters: microseconds per route of
// each and their ratio; the grid's ratio is to stay at most 2.
#include "game/ways/SubjectWays.h"

#include "quobel/PropertyManagers.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace vanto::quobel_game::vor_lane;
using vanto::quobel::PropertyManagers;

// The peer: the graph by index, made once from the holder; a query maps the
// names to indices, runs Dijkstra and gives the names back.
class PlainDijkstra {
public:
    explicit PlainDijkstra(const SubjectPointsHolder& holder)
    {
        // The position in names_ becomes the point's index. The first pass must number every point
        // before edges_ is filled, because links may lead to points that come later in the list.
        for (const SubjectPointPtr& p : holder.all_points()) {
            index_[p->name] = names_.size();
            names_.push_back(p->name);
            points_.push_back(p);
        }
        edges_.resize(names_.size());
        // A link to a name outside all_points() makes index_.at throw, so a finished graph holds
        // valid indices only.
        for (std::size_t i = 0; i < names_.size(); ++i)
            for (const SubjectPointPtr& n : holder.linked_points(names_[i]))
                edges_[i].push_back({index_.at(n->name), centre_distance(*points_[i], *n)});
    }

    // Gives the names from start to target, both included. The result is empty when either name is
    // unknown, the start is blocked or no chain of links reaches the target. Equal names give a
    // chain of one.
    std::vector<std::string> route(const std::string& from, const std::string& to,
                                   const std::set<std::string>& blocked) const
    {
        auto a = index_.find(from);
        auto b = index_.find(to);
        if (a == index_.end() || b == index_.end() || blocked.count(from))
            return {};
        std::vector<char> closed(names_.size(), 0);
        // Blocked names that are not in the graph are skipped. The mark 2 stops a point from being
        // expanded, not from being reached, so a blocked target can still end a route.
        for (const std::string& name : blocked)
            if (auto it = index_.find(name); it != index_.end())
                closed[it->second] = 2;
        std::vector<float> length(names_.size(), std::numeric_limits<float>::infinity());
        // names_.size() is one past the last index and means "no predecessor". The start keeps it,
        // which ends the walk back.
        std::vector<std::size_t> before(names_.size(), names_.size());
        using Entry = std::pair<float, std::size_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        length[a->second] = 0;
        queue.push({0.0f, a->second});
        while (!queue.empty()) {
            const auto [d, u] = queue.top();
            queue.pop();
            // A shorter length doesn't remove the older queue entry. If a point was queued at 50
            // and later at 40, the 50 is dropped here when it comes up.
            if (d > length[u])
                continue;
            // Link lengths are distances and never negative, so the target's length is final once
            // it leaves the queue.
            if (u == b->second)
                break;
            if (closed[u] == 2 && u != a->second)
                continue;
            for (const auto& [v, w] : edges_[u])
                if (d + w < length[v]) {
                    length[v] = d + w;
                    before[v] = u;
                    queue.push({d + w, v});
                }
        }
        if (before[b->second] == names_.size() && a != b)
            return {};
        std::vector<std::string> out;
        // Predecessors lead from target to start, so each name goes in at the front to give travel
        // order.
        for (std::size_t at = b->second; at != names_.size(); at = before[at])
            out.insert(out.begin(), names_[at]);
        return out;
    }

private:
    // index_ is the inverse of names_; names_, points_ and edges_ all use the same index.
    std::map<std::string, std::size_t> index_;
    std::vector<std::string> names_;
    std::vector<SubjectPointPtr> points_;
    std::vector<std::vector<std::pair<std::size_t, float>>> edges_;
};

struct Query {
    std::string from, to;
};

// A level manager "bench" that holds the node of the way points.
struct Level {
    PropertyManagers map;
    vanto::properties::PropertyManager* manager;

    Level()
    {
        // The instance is shared by the whole process, so only one Level should live at a time.
        PropertyManagers::set_instance(&map);
        map.disable_saving();
        manager = map.add("bench", "");
    }
    // The destructor body runs before map is destroyed, so the shared pointer never refers to a
    // dead object.
    ~Level() { PropertyManagers::set_instance(nullptr); }

    void set(const std::string& node, const std::string& key, const std::string& value)
    {
        // The node is created on first use; later keys for the same path go into that node.
        vanto::properties::Properties* n = manager->find(node);
        if (n == nullptr)
            n = manager->create_node(node);
        n->add_property(std::make_shared<vanto::properties::Property>(key, value));
    }
};

const std::string kNode = "root/scenes/bench/subject_points";

// The sample town's points, as its level file has them.
void sample_town(Level& level)
{
    struct P { int x, y; const char* links; };
    const P points[] = {
        {240, 612, "point_2; point_5; point_8"}, {283, 673, "point_3"}, {413, 713, "point_4"},
        {533, 713, "point_8"},                  {553, 293, "point_6; point_7"}, {212, 330, ""},
        {792, 332, "point_8"},                  {593, 683, ""},
    };
    level.set(kNode, "count", "8");
    for (int i = 0; i < 8; ++i) {
        // Names count from 1 while the array counts from 0, so points[0] is written as point 1.
        const std::string at = kNode + "/" + point_name(i + 1);
        level.set(at, "position", std::to_string(points[i].x) + "; " + std::to_string(points[i].y));
        level.set(at, "linked_points", points[i].links);
    }
}

// side x side points 20 apart, each linked right, down and both diagonals
// down, with a little jitter so that lengths rarely tie.
void grid(Level& level, int side)
{
    std::mt19937 random(7);
    level.set(kNode, "count", std::to_string(side * side));
    // Numbers run row by row from 1: with side 30, row 1, column 0 is point 31.
    auto name = [side](int row, int col) { return point_name(row * side + col + 1); };
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            std::string links;
            // These four offsets name each neighbouring pair once. The row offset is never
            // negative, so only columns need a lower bound; the last corner gets an empty list.
            for (const auto& [dr, dc] : {std::pair{0, 1}, {1, 0}, {1, 1}, {1, -1}})
                if (row + dr < side && col + dc >= 0 && col + dc < side)
                    links += name(row + dr, col + dc) + ";";
            const std::string at = kNode + "/" + name(row, col);
            // The jitter is 0 to 4 on each axis, so row 2, column 3 lands at x 60 to 64 and y 40
            // to 44.
            level.set(at, "position",
                      std::to_string(col * 20 + static_cast<int>(random() % 5)) + "; " +
                          std::to_string(row * 20 + static_cast<int>(random() % 5)));
            level.set(at, "linked_points", links);
        }
}

template <class F>
double seconds_of(F&& f)
{
    // A steady clock is not moved by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run(benchmark::State& state, const std::function<void(Level&)>& make, std::vector<Query> queries,
         std::set<std::string> blocked)
{
    // The level must be filled before the holder is made from it, and the peer is built from the
    // holder. Destruction runs in reverse, so the manager instance outlasts both.
    Level level;
    make(level);
    SubjectPointsHolder holder(kNode, "bench");
    const PlainDijkstra peer(holder);
    double ours = 0, theirs = 0;
    long rounds = 0;
    std::size_t differ = 0;
    // The library's own time covers both searches together, hence the separate sums.
    for (auto _ : state) {
        ours += seconds_of([&] {
            for (const Query& q : queries) {
                std::optional<SubjectWay> way = find_way(holder, q.from, q.to, blocked);
                // Turning the way into names is timed too, since the peer's route() also returns
                // names.
                std::vector<std::string> names = way ? way->names() : std::vector<std::string>{};
                benchmark::DoNotOptimize(names);
            }
        });
        theirs += seconds_of([&] {
            for (const Query& q : queries)
                benchmark::DoNotOptimize(peer.route(q.from, q.to, blocked));
        });
        ++rounds;
    }
    // Outside the timing, only the number of names is compared, with 0 for no route; two different
    // routes of equal size count as agreeing.
    for (const Query& q : queries) {
        std::optional<SubjectWay> way = find_way(holder, q.from, q.to, blocked);
        if ((way ? way->names().size() : 0) != peer.route(q.from, q.to, blocked).size())
            ++differ;
    }
    // Seconds become microseconds per query, so queries must not be empty. With 100 rounds of 22
    // queries, 0.011 s in total gives 5.
    const double per = 1e6 / (static_cast<double>(rounds) * static_cast<double>(queries.size()));
    state.counters["us_per_route"] = ours * per;
    state.counters["dijkstra_us"] = theirs * per;
    state.counters["ratio"] = ours / theirs;
    state.counters["routes_of_other_size"] = static_cast<double>(differ);
}

void SampleTown(benchmark::State& state)
{
    run(state, sample_town,
        {{"point_1", "point_8"}, {"point_6", "point_7"}, {"point_2", "point_6"}, {"point_8", "point_3"}}, {});
}

void Grid30(benchmark::State& state)
{
    constexpr int side = 30;
    // The two diagonals of the grid: point 1 to 900, and 30 to 871.
    std::vector<Query> queries{{point_name(1), point_name(side * side)}, {point_name(side), point_name(side * (side - 1) + 1)}};
    std::mt19937 random(11);
    for (int i = 0; i < 20; ++i)
        queries.push_back({point_name(1 + static_cast<int>(random() % (side * side))),
                           point_name(1 + static_cast<int>(random() % (side * side)))});
    // Repeated draws collapse in the set, so it may hold fewer than 15 names. A drawn name may
    // also be the start or target of a query.
    std::set<std::string> blocked;
    for (int i = 0; i < 15; ++i)
        blocked.insert(point_name(1 + static_cast<int>(random() % (side * side))));
    run(state, [](Level& level) { grid(level, side); }, queries, blocked);
}

// The library may call the function several times while finding an iteration count that fills the
// minimum time in seconds; each call builds its graph anew.
BENCHMARK(SampleTown)->MinTime(0.3);
BENCHMARK(Grid30)->MinTime(0.5);

} // namespace
