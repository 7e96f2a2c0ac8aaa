// Way points read from a level node, their links and edits, and the route
// search: the shortest route, the first by names among equals.

#include "game/ways/SubjectWays.h"

#include "game/ways/WayPointsFixture.h"

#include "framework/util/MTRand.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using vanto::math::Point2;
using way_points_fixture::kNode;
using Level = way_points_fixture::Level;

namespace {

// Keeps the order of the list, so a comparison with its result checks the order of the points as
// well as which ones are there.
std::vector<std::string> names_of(const std::vector<SubjectPointPtr>& points)
{
    std::vector<std::string> out;
    for (const SubjectPointPtr& p : points)
        out.push_back(p->name);
    return out;
}

// A missing way becomes the one-entry list "none", the same marker reference_route returns, so
// found and refused routes compare in one form.
std::vector<std::string> route(const SubjectPointsHolder& h, const std::string& from, const std::string& to,
                               const std::set<std::string>& blocked = {})
{
    const std::optional<SubjectWay> way = find_way(h, from, to, blocked);
    return way ? way->names() : std::vector<std::string>{"none"};
}

// The plain depth-first search over every simple route, in name order,
// keeping only a strictly shorter one: the reference of "shortest, then
// first by names".
std::vector<std::string> reference_route(const SubjectPointsHolder& h, const std::string& from, const std::string& to,
                                         const std::set<std::string>& blocked)
{
    // This check stands before the start = target one, so an unknown or blocked start gives "none"
    // even when it is its own target.
    if (!h.point(from) || blocked.count(from))
        return {"none"};
    if (from == to)
        return {from};
    std::vector<std::string> path, best;
    float best_length = std::numeric_limits<float>::max();
    // Blocked points count as visited from the start, so the search turns back at them as it does
    // at points already on the path.
    std::set<std::string> visited = blocked;
    std::function<void(const std::string&, float)> search = [&](const std::string& at, float length) {
        if (visited.count(at))
            return;
        visited.insert(at);
        path.push_back(at);
        const SubjectPointPtr here = h.point(at);
        for (const SubjectPointPtr& n : h.linked_points(at)) {
            const float step = length + centre_distance(*here, *n);
            // Neighbours come in name order, not by distance, so a step that is too long says
            // nothing of the next one: skip it and go on. Dropping equal lengths too keeps the
            // first route found, which is the first by names.
            if (best_length <= step)
                continue;
            // The target is tested before the visited set is looked at, so a blocked target can
            // still end a route. It is never searched from.
            if (n->name == to) {
                best = path;
                best.push_back(to);
                best_length = step;
                continue;
            }
            search(n->name, step);
        }
        // Undone on the way out so that another route may pass through this point. A blocked name
        // never gets here, because the early return above leaves it in the set.
        path.pop_back();
        visited.erase(at);
    };
    search(from, 0.0f);
    return best.empty() ? std::vector<std::string>{"none"} : best;
}

// A plain binary-heap Dijkstra's length, for the random graphs.
float dijkstra_length(const SubjectPointsHolder& h, const std::string& from, const std::string& to,
                      const std::set<std::string>& blocked)
{
    std::map<std::string, float> length{{from, 0.0f}};
    std::set<std::string> done;
    using Entry = std::pair<float, std::string>;
    // std::greater turns the heap round so the smallest length is on top; entries of equal length
    // come out by name.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    queue.push({0.0f, from});
    while (!queue.empty()) {
        const auto [d, at] = queue.top();
        queue.pop();
        // A point is queued again when a shorter step to it turns up, and the older entry stays in
        // the heap. The first one popped is the shortest, so later ones are dropped here.
        if (!done.insert(at).second)
            continue;
        // Asked before the blocked test, so a blocked target still gets its length while other
        // blocked points are not expanded. Swapping the two would give -1 for such a target.
        if (at == to)
            return d;
        if (blocked.count(at))
            continue;
        for (const SubjectPointPtr& n : h.linked_points(at)) {
            // Lengths are added up from the start outwards, as in reference_route. The random
            // graphs compare them exactly, so the order of the float additions matters.
            const float step = d + centre_distance(*h.point(at), *n);
            auto it = length.find(n->name);
            if (it == length.end() || step < it->second) {
                length[n->name] = step;
                queue.push({step, n->name});
            }
        }
    }
    return -1.0f;
}

} // namespace

// A link counts for both ends whichever point's text lists it: point_2 has no list here and gets
// its neighbour from point_1. is_linked answers from the names, while linked_points gives only
// points that exist.
TEST_F(Level, PointsAreNumberedFromTheCountAndLinkedBothWays)
{
    count("3");
    point(1, 0, 0, "point_2;point_3 ;");
    point(2, 10, 0);
    point(3, 0, 10, " point_1; point_9");
    const auto h = holder();
    EXPECT_EQ(names_of(h->all_points()), (std::vector<std::string>{"point_1", "point_2", "point_3"}));
    EXPECT_EQ(names_of(h->linked_points("point_2")), (std::vector<std::string>{"point_1"})) << "listed on one side";
    EXPECT_EQ(names_of(h->linked_points("point_1")), (std::vector<std::string>{"point_2", "point_3"}))
        << "blanks and a trailing ; change nothing";
    EXPECT_TRUE(h->is_linked("point_3", "point_9")) << "an unknown name stays linked";
    EXPECT_EQ(names_of(h->linked_points("point_3")), (std::vector<std::string>{"point_1"}))
        << "but yields no neighbour";
    EXPECT_TRUE(h->is_linked("point_9", "point_3"));
    EXPECT_FALSE(h->is_linked("point_2", "point_3"));
    EXPECT_FALSE(h->is_linked("nowhere", "point_1"));
    EXPECT_TRUE(h->linked_points("nowhere").empty());
    // The count of 3 makes point_1 to point_3 and nothing beyond.
    EXPECT_EQ(h->point("point_4"), nullptr);
}

TEST_F(Level, CountsThatMakeNoPointsAndTheCap)
{
    struct Case { const char* count; std::size_t points; };
    // Zero and negative counts make no points, while 5000 is cut down to max_points, not refused.
    const Case cases[] = {{"0", 0}, {"-3", 0}, {nullptr, 0}, {"2", 2}, {"5000", SubjectPointsHolder::max_points}};
    for (const Case& c : cases) {
        if (c.count)
            count(c.count);
        EXPECT_EQ(holder()->size(), c.points) << (c.count ? c.count : "missing");
    }
}

TEST_F(Level, CentresComeFromPositionAndTheDimensionsOfThatMoment)
{
    count("1");
    const std::string at = kNode + "/point_1";
    set(at, "position", "100; 50");
    const auto h = holder();
    const SubjectPointPtr p = h->point("point_1");
    // The centre is the position plus half the size in whole numbers: 15 / 2 is 7, so 100; 50
    // gives 107; 57.
    EXPECT_EQ(p->position, Point2<int>(107, 57)) << "15 x 15 by default, halves truncated";
    EXPECT_EQ(p->deep_level, 100);

    set(at, "dimensions", "40; 20");
    EXPECT_EQ(p->position, Point2<int>(107, 57)) << "a later size alone leaves the centre";
    set(at, "position", "0; 0");
    // Writing the position works the centre out again, now with the 40 x 20 size: 0 + 20 and 0 +
    // 10.
    EXPECT_EQ(p->position, Point2<int>(20, 10));
    set(at, "deep_level", "7");
    EXPECT_EQ(p->deep_level, 7);

    // Goes the other way: the centre is kept as given and the position text becomes the centre
    // less half the size, -5 - 20 = -25 and 3 - 10 = -7.
    p->set_centre(Point2<int>(-5, 3));
    EXPECT_EQ(p->position, Point2<int>(-5, 3));
    EXPECT_EQ(text(at, "position"), "-25; -7");
}

TEST_F(Level, PointsHandedOutBeforeARebuildNoLongerFollowTheNode)
{
    count("2");
    point(1, 10, 10);
    point(2, 50, 10);
    const auto h = holder();
    const SubjectPointPtr before = h->point("point_1");
    // Changing the count under a living holder makes it build its points again, point_1 among
    // them, so callers must look points up anew afterwards.
    count("3");
    const SubjectPointPtr after = h->point("point_1");
    ASSERT_NE(after, nullptr);
    // The pointer held in "before" keeps the old point alive, so the new one cannot land at the
    // same address and the comparison is sound.
    EXPECT_NE(after, before) << "a rebuild makes new points";
    set(kNode + "/point_1", "position", "30; 40");
    EXPECT_EQ(after->position, Point2<int>(30, 40));
    EXPECT_EQ(before->position, Point2<int>(10, 10)) << "the old point keeps its last place";
}

TEST_F(Level, DesignEditsAddAPointAndLinkAndUnlinkInTheTexts)
{
    count("3");
    point(1, 0, 0, "point_2");
    point(2, 10, 0);
    point(3, 20, 0, "point_2; point_1");
    const auto h = holder();

    // The new point takes the next number after the count, and both its position and the raised
    // count are written to the node.
    const SubjectPointPtr added = h->add_point(Point2<int>(200, 100));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->name, "point_4");
    EXPECT_EQ(added->position, Point2<int>(200, 100));
    EXPECT_EQ(text(kNode, "count"), "4");
    // The text holds the corner, not the centre: 200 - 7 and 100 - 7 for the default 15 x 15 size.
    EXPECT_EQ(text(kNode + "/point_4", "position"), "193; 93");
    // Raising the count does not leave the caller with a stale point: the one handed back is the
    // one the holder keeps.
    EXPECT_EQ(h->point("point_4"), added);

    h->link("point_1", "point_4");
    EXPECT_TRUE(h->is_linked("point_4", "point_1"));
    EXPECT_EQ(text(kNode + "/point_1", "linked_points"), "point_2; point_4");
    EXPECT_EQ(text(kNode + "/point_4", "linked_points"), "") << "only the first side's text changes";
    h->link("point_4", "point_1");
    h->link("point_2", "point_2");
    EXPECT_EQ(text(kNode + "/point_1", "linked_points"), "point_2; point_4") << "linked already, or to itself";
    EXPECT_FALSE(h->is_linked("point_2", "point_2"));

    // Only point_3 lists this link, yet it is named second here. unlink has to look in both texts,
    // and it leaves the other names in place.
    h->unlink("point_2", "point_3");
    EXPECT_FALSE(h->is_linked("point_3", "point_2"));
    EXPECT_EQ(text(kNode + "/point_3", "linked_points"), "point_1") << "taken from the other side's text";
    h->unlink("point_1", "point_4");
    EXPECT_EQ(text(kNode + "/point_1", "linked_points"), "point_2");
    // This link stands in point_3's text alone and must outlive the edits made to point_1's.
    EXPECT_TRUE(h->is_linked("point_1", "point_3"));
    EXPECT_EQ(route(*h, "point_1", "point_4"), (std::vector<std::string>{"none"}));
}

TEST_F(Level, AddPointRefusesAtTheCap)
{
    // Exactly at the cap, so one more point would pass it; the refusal must leave the size as it
    // was.
    count(std::to_string(SubjectPointsHolder::max_points));
    const auto h = holder();
    EXPECT_EQ(h->add_point(Point2<int>(1, 1)), nullptr);
    EXPECT_EQ(h->size(), static_cast<std::size_t>(SubjectPointsHolder::max_points));
}

TEST_F(Level, RouteTable)
{
    // 1 - 2 - 3 in a row, 4 off on its own, 5 and 6 two equal ways from 1
    // to 7 (through 5 or through 6).
    count("7");
    // Both ways to point_7 measure 10 plus the root of 200, about 24.14, so only the names can
    // decide between them.
    point(1, 0, 0, "point_2; point_5; point_6");
    point(2, 10, 0, "point_3");
    point(3, 20, 0);
    point(4, 100, 100);
    point(5, 0, 10, "point_7");
    point(6, 0, -10, "point_7");
    point(7, -10, 0, "point_9");
    const auto h = holder();
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string from, to;
        std::set<std::string> blocked;
        Names expected;
    };
    // Blocking stops a walk from starting at a point or passing through it, but not from ending
    // there. The start must exist even when it is also the target.
    const Case cases[] = {
        {"start = target", "point_2", "point_2", {}, {"point_2"}},
        {"blocked start = target", "point_2", "point_2", {"point_2"}, {"none"}},
        {"blocked start", "point_1", "point_3", {"point_1"}, {"none"}},
        {"blocked target is reached", "point_1", "point_3", {"point_3"}, {"point_1", "point_2", "point_3"}},
        {"blocked point on the way", "point_1", "point_3", {"point_2"}, {"none"}},
        {"unreachable", "point_1", "point_4", {}, {"none"}},
        {"unknown start", "point_0", "point_1", {}, {"none"}},
        {"unknown start = target", "point_0", "point_0", {}, {"none"}},
        {"empty start", "", "", {}, {"none"}},
        {"unknown target", "point_1", "point_8", {}, {"none"}},
        {"linked but unknown target", "point_7", "point_9", {}, {"none"}},
        {"equal ways: first by names", "point_1", "point_7", {}, {"point_1", "point_5", "point_7"}},
        {"equal ways: the other when blocked", "point_1", "point_7", {"point_5"}, {"point_1", "point_6", "point_7"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(route(*h, c.from, c.to, c.blocked), c.expected) << c.what;
    const std::optional<SubjectWay> one = find_way(*h, "point_2", "point_2", {});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->length(), 0.0f);
    // A route of one point is a way like others: its length is 0 and nothing follows its only
    // point.
    EXPECT_EQ(one->next_point("point_2"), nullptr);
    EXPECT_EQ(find_way(*h, "point_1", "point_3", {})->length(), 20.0f);
    EXPECT_EQ(find_way(*h, "point_1", "point_3", {})->name(), "point_1_to_point_3");
}

TEST(SubjectWayEdits, FollowersAreAddedOnlyToPointsOnTheRoute)
{
    auto at = [](const char* name, int x, int y) { return std::make_shared<SubjectPoint>(name, Point2<int>(x, y)); };
    // The sides are chosen for whole lengths: a to b is 5 (3 and 4 across), b to c is 6, so the
    // chain measures 11.
    const SubjectPointPtr a = at("a", 0, 0), b = at("b", 3, 4), c = at("c", 3, 10), d = at("d", 0, 4);
    SubjectWay way("a_to_c");
    EXPECT_EQ(way.length(), 0.0f);
    EXPECT_EQ(way.next_points("a"), nullptr);

    way.set_first(a);
    // next_points tells two cases apart: null for a name that is off the route, an empty list for
    // a point on it that nothing follows. next_point gives null for both.
    ASSERT_NE(way.next_points("a"), nullptr);
    EXPECT_TRUE(way.next_points("a")->empty());
    EXPECT_EQ(way.next_point("a"), nullptr);
    way.add_next("c", b); // "c" is not on the route yet: nothing happens
    EXPECT_EQ(way.next_points("b"), nullptr);
    way.add_next("a", b);
    way.add_next("b", c);
    EXPECT_EQ(way.next_point("a"), b);
    EXPECT_EQ(way.names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FLOAT_EQ(way.length(), 11.0f);
    ASSERT_NE(way.next_points("c"), nullptr);
    EXPECT_TRUE(way.next_points("c")->empty());

    // A second follower makes the route no chain: it has no length, and the
    // follower is drawn from the two.
    way.add_next("a", d);
    EXPECT_EQ(way.next_points("a")->size(), 2u);
    // The largest float stands for "no length", so a way that forks loses to any real chain when
    // lengths are compared.
    EXPECT_EQ(way.length(), std::numeric_limits<float>::max());
    const SubjectPointPtr drawn = way.next_point("a");
    EXPECT_TRUE(drawn == b || drawn == d);

    // A route that comes back to its start still ends.
    way.add_next("c", a);
    EXPECT_EQ(way.next_point("c"), a);
    // Now a leads to b and c leads back to a; the walk stops before a name repeats, or it would
    // never end.
    EXPECT_EQ(way.names(), (std::vector<std::string>{"a", "b", "c"}));

    // set_first starts anew.
    way.set_first(c);
    // The followers go too, even c's own link back to a, so c stands alone; the way's name is
    // kept.
    EXPECT_EQ(way.next_points("a"), nullptr);
    EXPECT_EQ(way.names(), (std::vector<std::string>{"c"}));
    EXPECT_EQ(way.name(), "a_to_c");
}

// Each step from a point with followers takes one number from the shared
// generator, a chain's only follower too, and picks the entry at that number
// modulo the count; a point without followers or off the route draws none.
TEST(SubjectWayEdits, EveryStepFromAPointWithFollowersDrawsOneNumber)
{
    auto at = [](const char* name) { return std::make_shared<SubjectPoint>(name, Point2<int>(0, 0)); };
    const SubjectPointPtr a = at("a"), b = at("b"), c = at("c"), d = at("d");
    SubjectWay way;
    way.set_first(a);
    way.add_next("a", b);
    way.add_next("b", c);
    way.add_next("b", d);
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        Kivo::SRand(seed);
        // Seeded like the shared generator, the twin gives the same numbers in the same order, so
        // each draw by the way must be matched by one here.
        Kivo::MTRand twin(seed);
        EXPECT_EQ(way.next_point("a"), b);
        // The value is thrown away: a has one follower, so any number picks b, but the draw still
        // moves the shared sequence on.
        twin.Next15();
        // c was added to b first and so is entry 0: an even number picks c, an odd one d.
        EXPECT_EQ(way.next_point("b"), twin.Next15() % 2 == 0 ? c : d);
        EXPECT_EQ(way.next_point("c"), nullptr);
        EXPECT_EQ(way.next_point("z"), nullptr);
        EXPECT_EQ(Kivo::Rand(), twin.Next15()) << "two draws, one a step, and no more";
    }
}

TEST_F(Level, AShorterRouteThroughALaterNeighbourIsFound)
{
    // From point_1 the neighbours in name order are point_2 (near, on the
    // long way round), point_3 (far) and point_4, the target itself.
    count("5");
    point(1, 0, 0, "point_2; point_3; point_4");
    point(2, 5, 0, "point_5");
    point(3, 0, 200, "point_4");
    point(4, 30, 0);
    point(5, 5, 100, "point_4");
    const auto h = holder();
    // The way round through point_2 and point_5 measures about 5 + 100 + 103.1 = 208.1 and is met
    // first by name. The direct step of 30 comes last and must still win.
    EXPECT_EQ(route(*h, "point_1", "point_4"), (std::vector<std::string>{"point_1", "point_4"}));
    EXPECT_EQ(route(*h, "point_1", "point_4", {}), reference_route(*h, "point_1", "point_4", {}));
}

TEST_F(Level, TwoLinkedPointsAtOneSpotLeaveTheRouteOpen)
{
    // point_2 is linked only to point_3 and stands on it; the step between
    // them has length 0 both ways.
    count("4");
    point(1, 0, 0, "point_3");
    point(2, 40, 0, "point_3");
    point(3, 40, 0, "point_4");
    point(4, 80, 0);
    const auto h = holder();
    // Stepping from point_3 to point_2 and back adds nothing to the length of 80, so length alone
    // would not rule that detour out. The route must not contain it.
    EXPECT_EQ(route(*h, "point_1", "point_4"), (std::vector<std::string>{"point_1", "point_3", "point_4"}));
    EXPECT_EQ(route(*h, "point_4", "point_1"), (std::vector<std::string>{"point_4", "point_3", "point_1"}));
    // The step of length 0 is still part of the route when it leads to the target.
    EXPECT_EQ(route(*h, "point_1", "point_2"), (std::vector<std::string>{"point_1", "point_3", "point_2"}));
    EXPECT_EQ(route(*h, "point_1", "point_4", {"point_2"}), (std::vector<std::string>{"point_1", "point_3", "point_4"}));
}

TEST_F(Level, SeededRandomGraphsGiveTheShortestChainAvoidingTheBlocked)
{
    // A fixed seed makes the same sequence of draws on each run, so a failing graph number can be
    // found again.
    Kivo::SRand(41);
    int compared = 0;
    for (int graph = 0; graph < 300; ++graph) {
        // Gives 4 to 9 points, few enough for the reference to try every simple route.
        const int n = 4 + Kivo::Rand() % 6;
        count(std::to_string(n));
        for (int i = 1; i <= n; ++i) {
            // Written for each point even when empty, so no links of the graph before linger in
            // the node.
            std::string links;
            for (int j = 1; j <= n; ++j)
                if (j != i && Kivo::Rand() % 3 == 0)
                    links += point_name(j) + ";";
            set(kNode + "/" + point_name(i), "linked_points", links);
            point(i, Kivo::Rand() % 50, Kivo::Rand() % 50);
        }
        const auto h = holder();
        std::set<std::string> blocked;
        // About half the graphs block one point, which may turn out to be the start or the target.
        if (Kivo::Rand() % 2)
            blocked.insert(point_name(1 + Kivo::Rand() % n));
        const std::string from = point_name(1 + Kivo::Rand() % n);
        const std::string to = point_name(1 + Kivo::Rand() % n);
        const std::optional<SubjectWay> way = find_way(*h, from, to, blocked);
        // Comparing names and not just lengths also checks which route is picked among equals.
        EXPECT_EQ(way ? way->names() : std::vector<std::string>{"none"}, reference_route(*h, from, to, blocked))
            << "graph " << graph;
        if (!way || from == to)
            continue;
        ++compared;
        EXPECT_EQ(way->length(), dijkstra_length(*h, from, to, blocked)) << "graph " << graph;
        const std::vector<SubjectPointPtr>& points = way->points();
        EXPECT_EQ(points.front()->name, from);
        EXPECT_EQ(points.back()->name, to);
        // Stops one short of the end: each point is checked against its follower, and the target
        // is left out of the blocked test because it may be blocked.
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            EXPECT_TRUE(h->is_linked(points[i]->name, points[i + 1]->name)) << "graph " << graph;
            EXPECT_EQ(blocked.count(points[i]->name), 0u) << "graph " << graph;
        }
    }
    // Guards the test itself: if nearly all graphs had no route, the length and link checks above
    // would hardly run and still pass.
    EXPECT_GT(compared, 50);
}

TEST(OccupiedPoints, AreSavedAsAVersionThenTheNamesInOrder)
{
    vanto::io::OMemoryStream stream(false);
    write_occupied_points(stream, {"point_2", "point_10"});
    // The size is given outright because the text holds zero bytes; without it the string would
    // end at the first one and be empty. The names follow string order, so point_10 comes before
    // point_2 although it was listed second.
    const std::string expected("\0\0\0\0"
                               "\2\0\0\0"
                               "\x08\0\0\0point_10"
                               "\x07\0\0\0point_2",
                               4 + 4 + 4 + 8 + 4 + 7);
    EXPECT_EQ(stream.data(), expected);
}
