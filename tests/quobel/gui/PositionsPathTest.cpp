// Positions paths: read from path images, moved as a whole, tested against
// rectangles and stored in streams; and the walker that moves along them.

#include "quobel/gui/PositionsPath.h"

#include "framework/content/SampleContent.h"
#include "framework/display/MemoryImage.h"
#include "framework/imagelib/ImageLib.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vanto::quobel;
using vanto::math::Dimensions2;
using Point = vanto::math::Point2<int>;
using Points = std::vector<Point>;

namespace {

// Checks PositionsPath and PositionsPathWalker mostly through tables of cases, each run under its
// own trace name. The helpers turn point lists into paths and back, so that a case can state its
// input and result as plain points. The path tests cover loading, editing, transforming and
// streaming, and finish with a packed route image. The walker tests then move along short paths
// whose lengths are easy to work out by hand. A walker is given the address of its path and sees
// later changes to it, so each test declares the path first and keeps it alive.
Points points_of(const PositionsPath& path)
{
    Points out;
    for (std::size_t i = 0; i < path.size(); ++i)
        out.push_back(path.position(i));
    return out;
}

// The path gets the points in the given order but no image size, which matters for mirroring.
PositionsPath path_of(const Points& points)
{
    PositionsPath path;
    path.append_positions(points.data(), points.size());
    return path;
}

// Gives one string per path, so a failed comparison prints the whole order; no points give an
// empty string.
std::string text_of(const Points& points)
{
    std::string text;
    for (const Point& p : points)
        text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return text;
}

// A strict comparison, as sorting needs: equal values must not come before each other in either
// direction.
bool descending(const PositionsPath::PixelPoint& a, const PositionsPath::PixelPoint& b)
{
    return a.value > b.value;
}

TEST(PositionsPath, ReadsThePositionsOfAPathImageInPixelValueOrder)
{
    // The pixels are listed row by row; the height follows from their number and the width.
    struct Case {
        const char* name;
        int width;
        std::vector<std::uint32_t> pixels;
        PositionsPath::Ordering ordering;
        std::string positions;
    };
    // In the first case the value 16 lies at (0,0) and 8 at (2,0), with a zero between them.
    // Ascending order therefore starts at (2,0), and the descending case turns the same two points
    // round.
    const Case cases[] = {
        {"a gradient, ascending", 3, {16, 0, 8}, PositionsPath::by_pixel_value, "(2,0)(0,0)"},
        {"a gradient, descending", 3, {16, 0, 8}, descending, "(0,0)(2,0)"},
        {"one colour keeps the scan order unsorted", 3, {0xFF00FF00, 0, 0xFF00FF00, 0, 0xFF00FF00, 0xFF00FF00},
         descending, "(0,0)(2,0)(1,1)(2,1)"},
        {"equal values keep the scan order when sorted", 3, {9, 5, 0, 5, 0, 9}, PositionsPath::by_pixel_value,
         "(1,0)(0,1)(0,0)(2,1)"},
        {"transparent colours count, only 0 is skipped", 2, {0, 0xFF000000, 0x00FFFFFF, 0},
         PositionsPath::by_pixel_value, "(0,1)(1,0)"},
        {"the values compare unsigned", 2, {0x80000000, 0x7FFFFFFF}, PositionsPath::by_pixel_value, "(1,0)(0,0)"},
        {"nothing painted", 2, {0, 0, 0, 0}, PositionsPath::by_pixel_value, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int height = static_cast<int>(c.pixels.size()) / c.width;
        Kivo::MemoryImage image;
        image.SetBits(c.pixels.data(), c.width, height, true);
        // Starts with a point that is in none of the images, so the comparison fails if loading
        // appends instead of replacing.
        PositionsPath path = path_of({{50, 50}});
        path.load(&image, c.ordering);
        EXPECT_EQ(text_of(points_of(path)), c.positions);
        EXPECT_EQ(path.width(), c.width);
        EXPECT_EQ(path.height(), height);
        EXPECT_EQ(text_of(points_of(PositionsPath(&image, c.ordering))), c.positions);
    }
}

TEST(PositionsPath, ANullImageLeavesThePathAsItIs)
{
    PositionsPath path = path_of({{1, 2}});
    // Loading null is a no-op on a filled path, while constructing from null gives an empty one.
    path.load(nullptr);
    EXPECT_EQ(points_of(path), (Points{{1, 2}}));
    EXPECT_TRUE(PositionsPath(nullptr).empty());
}

TEST(PositionsPath, BuildsCopiesAndGuardsItsPositions)
{
    PositionsPath path;
    EXPECT_TRUE(path.empty());
    path.add_position({1, 1});
    const Points more{{2, 2}, {3, 3}};
    path.append_positions(more.data(), more.size());
    path.prepend_position({0, 0});
    EXPECT_EQ(points_of(path), (Points{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));

    PositionsPath copy(path);
    PositionsPath assigned;
    assigned = path;
    // position() hands out a reference into the path, so this write changes the path itself; the
    // copies made before it must keep (0,0).
    path.position(0) = {9, 9};
    EXPECT_EQ(copy.position(0), (Point{0, 0})) << "copies are their own";
    EXPECT_EQ(assigned.size(), 4u);
    PositionsPath& same = assigned;
    // Self-assignment through a reference has to keep all four positions.
    assigned = same;
    EXPECT_EQ(assigned.size(), 4u);

    // With four positions, 4 is the first index past the end and size_t(-1) is the largest index
    // there is. Both must throw instead of reaching outside the storage.
    for (const std::size_t index : {std::size_t{4}, std::size_t(-1)}) {
        SCOPED_TRACE(index);
        try {
            path.position(index);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("Attempt to take non-existent positions-path's position"),
                      std::string::npos)
                << e.what();
        }
    }
    path.clear();
    EXPECT_TRUE(path.empty());
}

TEST(PositionsPath, MovesTurnsScalesAndMirrorsAsAWhole)
{
    struct Case {
        const char* name;
        Points before;
        std::function<void(PositionsPath&)> change;
        Points after;
    };
    const float quarter = std::numbers::pi_v<float> / 2;
    // Turns and scales work on the offset from the centre: (7,5) about (5,5) has the offset (2,0),
    // which turns into (0,2) and lands on (5,7). Mirroring maps x to width - 1 - x. A built path
    // has width 0, so 3 becomes -4, and in the same way y = 4 becomes -5.
    const Case cases[] = {
        {"translated", {{1, 2}, {0, 0}}, [](PositionsPath& p) { p.translate({3, -4}); }, {{4, -2}, {3, -4}}},
        {"a quarter turn about the origin", {{10, 0}}, [&](PositionsPath& p) { p.rotate(quarter, {0, 0}); },
         {{0, 10}}},
        {"a quarter turn about another centre", {{7, 5}}, [&](PositionsPath& p) { p.rotate(quarter, {5, 5}); },
         {{5, 7}}},
        {"half the size about (1, 1)", {{3, 3}, {1, 1}}, [](PositionsPath& p) { p.scale(0.5f, 0.5f, {1, 1}); },
         {{2, 2}, {1, 1}}},
        {"stretched in x only", {{4, 4}}, [](PositionsPath& p) { p.scale(2.0f, 1.0f, {0, 0}); }, {{8, 4}}},
        {"a built path mirrors about -1/2", {{3, 4}}, [](PositionsPath& p) { p.mirror_horizontally(); },
         {{-4, 4}}},
        {"and vertically", {{3, 4}}, [](PositionsPath& p) { p.mirror_vertically(); }, {{3, -5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PositionsPath path = path_of(c.before);
        c.change(path);
        EXPECT_EQ(points_of(path), c.after);
    }

    // A read path mirrors within its image.
    const std::uint32_t pixels[] = {0, 16, 0, 0, 0, 8};
    Kivo::MemoryImage image;
    image.SetBits(pixels, 3, 2, true);
    // The painted pixels are (1,0) with 16 and (2,1) with 8, so the path reads (2,1), (1,0). With
    // width 3 the horizontal mirror maps x to 2 - x, and with height 2 the vertical one maps y to
    // 1 - y. The order of the positions stays the same throughout.
    PositionsPath read(&image);
    read.mirror_horizontally();
    EXPECT_EQ(points_of(read), (Points{{0, 1}, {1, 0}}));
    read.mirror_vertically();
    EXPECT_EQ(points_of(read), (Points{{0, 0}, {1, 1}}));
}

TEST(PositionsPath, FitsInARectangleWithItsFarEdges)
{
    struct Case {
        Points positions;
        bool fits;
    };
    // Both edges belong to the rectangle: from 0 with size 10, the coordinate 10 still fits and 11
    // does not. One position outside is enough to fail, and an empty path fits.
    const Case cases[] = {
        {{{10, 10}}, true}, {{{0, 0}, {5, 5}}, true}, {{{11, 3}}, false},
        {{{3, 11}}, false}, {{{-1, 0}}, false},        {{}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text_of(c.positions));
        EXPECT_EQ(path_of(c.positions).fits_in({0, 0}, Dimensions2<int>(10, 10)), c.fits);
    }
    // A width of 0 still leaves the single column x = -5, and y may run from 10 to 20 inclusive.
    EXPECT_TRUE(path_of({{-5, 20}}).fits_in({-5, 10}, Dimensions2<int>(0, 10)));
}

// Writes each value as four bytes, lowest first, whatever the byte order of the machine. The cast
// to unsigned keeps the shifts well defined for negative values; -7 becomes F9 FF FF FF.
std::string le32(std::initializer_list<std::int32_t> values)
{
    std::string bytes;
    for (const std::int32_t v : values)
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return bytes;
}

TEST(PositionsPath, StreamsAsVersionSizeCountAndPoints)
{
    const std::uint32_t pixels[] = {16, 0, 8};
    Kivo::MemoryImage image;
    image.SetBits(pixels, 3, 1, true);
    PositionsPath path(&image);
    path.add_position({-7, 100000});

    vanto::io::OMemoryStream out(false, 0);
    out << path;
    // Version 0, size 3 by 1, a count of 3, then x and y of each point: the two read from the
    // image in value order and the added one. Negative and large coordinates keep their full 32
    // bits.
    EXPECT_EQ(out.data(), le32({0, 3, 1, 3, 2, 0, 0, 0, -7, 100000}));

    // Holds a point of its own beforehand, to show that reading replaces the old positions.
    PositionsPath back = path_of({{1, 1}});
    vanto::io::IMemoryStream in(out.data(), false, 0);
    in >> back;
    EXPECT_TRUE(in.good());
    EXPECT_EQ(points_of(back), points_of(path));
    EXPECT_EQ(back.width(), 3);
    EXPECT_EQ(back.height(), 1);

    struct Case {
        const char* name;
        std::string bytes;
        bool good;
        Points positions;
    };
    // Each record is version, width, height, count and then the points. The one cut short promises
    // two points, 16 bytes, but carries only 12. A failed read must leave the stream not good and
    // the path with its old (1,1), so no point may be stored before the whole record is known to
    // be there. The count of 0x7FFFFFFF must fail in the same way although only one point follows.
    const Case cases[] = {
        {"the version is ignored", le32({7, 0, 0, 1, 4, 5}), true, {{4, 5}}},
        {"no positions", le32({0, 2, 2, 0}), true, {}},
        {"a record cut short changes nothing", le32({0, 0, 0, 2, 4, 5, 6}), false, {{1, 1}}},
        {"a count beyond the bytes changes nothing", le32({0, 0, 0, 0x7FFFFFFF, 1, 2}), false, {{1, 1}}},
        {"a negative count too", le32({0, 0, 0, -1}), false, {{1, 1}}},
        {"no count", le32({0, 0, 0}), false, {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PositionsPath read = path_of({{1, 1}});
        vanto::io::IMemoryStream bytes(c.bytes, false, 0);
        bytes >> read;
        EXPECT_EQ(bytes.good(), c.good);
        EXPECT_EQ(points_of(read), c.positions);
    }
}

TEST(PositionsPath, TheSampleRouteIsOneClosedLoopInWalkingOrder)
{
    if (!sample_content::kPackages)
        GTEST_SKIP() << "the sample content is packed only with the game";
    Kivo::PakInterface paks;
    ASSERT_TRUE(paks.LoadPakFile(sample_content::Archive("data")));
    const std::unique_ptr<Kivo::ImageLib::Image> picture(Kivo::ImageLib::GetImage("data/images/route.png", false));
    ASSERT_NE(picture, nullptr);
    Kivo::MemoryImage image;
    image.SetBits(picture->mBits, picture->mWidth, picture->mHeight, true);
    const PositionsPath route(&image);
    ASSERT_GT(route.size(), 500u);
    // The far edges count as inside, so the last valid pixel needs the size less one.
    EXPECT_TRUE(route.fits_in({0, 0}, {picture->mWidth - 1, picture->mHeight - 1}));
    for (std::size_t i = 0; i < route.size(); ++i) {
        // The modulo pairs the last position with the first, which is what makes the route closed.
        // The larger of the two distances may be 1 at most, so neighbours touch along a side or a
        // corner.
        const Point a = route.position(i), b = route.position((i + 1) % route.size());
        ASSERT_LE(std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)), 1) << "step " << i << " of " << route.size();
    }
}

// --- The walker ------------------------------------------------------------------

const Points kCorner{{0, 0}, {10, 0}, {10, 10}};  // 20 long

// The walker's position is fractional, so it is compared within a small tolerance and not for
// equality.
void expect_at(const PositionsPathWalker& walker, float x, float y)
{
    EXPECT_NEAR(walker.current_position().x, x, 1e-4);
    EXPECT_NEAR(walker.current_position().y, y, 1e-4);
}

TEST(PositionsPathWalker, WalksForwardAcrossCornersAndEndsOnTheLastPosition)
{
    PositionsPath path = path_of(kCorner);
    PositionsPathWalker walker(&path);
    EXPECT_TRUE(walker.is_finished()) << "until started";
    EXPECT_FLOAT_EQ(walker.speed(), 1.0f);
    walker.set_speed(5.0f);
    walker.start(false);
    EXPECT_FALSE(walker.is_finished());
    EXPECT_FALSE(walker.is_backward());
    expect_at(walker, 0, 0);
    EXPECT_FLOAT_EQ(walker.progress(), 0.0f);

    // Speed is in units of length per second: 5 for one second gives 5 units. The next 2.5 s add
    // 12.5, making 17.5 in all, which is 10 along the first leg and 7.5 down the second.
    walker.update(1.0f);
    expect_at(walker, 5, 0);
    walker.update(2.5f);
    expect_at(walker, 10, 7.5f);
    EXPECT_FLOAT_EQ(walker.progress(), 17.5f / 20.0f);
    // Ten more units would reach 27.5 on a path 20 long. Without looping the walker stops on the
    // last position, and further updates leave it there.
    walker.update(2.0f);
    expect_at(walker, 10, 10);
    EXPECT_TRUE(walker.is_finished());
    EXPECT_FLOAT_EQ(walker.progress(), 1.0f);
    walker.update(1.0f);
    expect_at(walker, 10, 10);

    // Starting again after the end goes back to the first position. The 19.5 units that follow
    // pass the corner and end 0.5 short of the last position.
    walker.start(false);
    walker.update(3.9f);  // crosses the corner within one update
    expect_at(walker, 10, 9.5f);
}

TEST(PositionsPathWalker, WalksBackwardFromTheLastPosition)
{
    PositionsPath path = path_of(kCorner);
    PositionsPathWalker walker(&path);
    walker.set_speed(5.0f);
    walker.start(true);
    EXPECT_TRUE(walker.is_backward());
    expect_at(walker, 10, 10);
    // From (10,10), 15 units use up the 10 of the second leg and 5 of the first, ending at (5,0).
    // The next 7.5 exceed the 5 that are left, so the walker finishes on (0,0).
    walker.update(3.0f);
    expect_at(walker, 5, 0);
    walker.update(1.5f);
    expect_at(walker, 0, 0);
    EXPECT_TRUE(walker.is_finished());
}

TEST(PositionsPathWalker, LoopsCarryOnPastTheEndsAndSkipWholeLaps)
{
    struct Case {
        const char* name;
        bool backward;
        std::vector<float> steps;
        float x, y;
        float progress;
    };
    // The corner path at speed 5; its closing segment is 14.14 long.
    const float diagonal = 5.0f / std::numbers::sqrt2_v<float>;
    // Five seconds cover 25 units: 20 to the end of the path and 5 along the closing diagonal,
    // about 3.54 on each axis. Progress is 25/20 because the length leaves the closing segment
    // out, although a lap includes it. The last case adds one second, or 5 units, to a thousand
    // laps of 34.14 and so ends at (5,0).
    const Case cases[] = {
        {"forward past the last position toward the first", false, {4.0f, 1.0f}, 10 - diagonal, 10 - diagonal,
         25.0f / 20.0f},
        {"backward past the first position toward the last", true, {4.0f, 1.0f}, diagonal, diagonal,
         25.0f / 20.0f},
        {"a thousand laps in one update", false, {1000.0f * (20.0f + 10 * std::numbers::sqrt2_v<float>) / 5 + 1.0f},
         5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PositionsPath path = path_of(kCorner);
        PositionsPathWalker walker(&path);
        walker.set_speed(5.0f);
        walker.set_loop(true);
        walker.start(c.backward);
        for (const float step : c.steps)
            walker.update(step);
        // The thousand laps come to about 34147 units, where neighbouring floats are some 0.004
        // apart, hence the wider tolerance.
        EXPECT_NEAR(walker.current_position().x, c.x, 1e-2);
        EXPECT_NEAR(walker.current_position().y, c.y, 1e-2);
        EXPECT_FALSE(walker.is_finished());
        // A progress of 0 in the table means that the case does not check it.
        if (c.progress > 0) {
            EXPECT_NEAR(walker.progress(), c.progress, 1e-5);
        }
    }
}

TEST(PositionsPathWalker, PathsWithoutLengthEndOrHoldTheirPoint)
{
    struct Case {
        const char* name;
        Points positions;
        bool loop;
        bool finished;
        float progress;
    };
    // The total length is 0 in all of these, so progress cannot be a plain division by it. Without
    // looping the walker finishes with progress 1; with looping it stays unfinished at 0, and an
    // update must still return although a lap covers no distance.
    const Case cases[] = {
        {"one position ends at once", {{4, 4}}, false, true, 1.0f},
        {"coincident positions end", {{4, 4}, {4, 4}, {4, 4}}, false, true, 1.0f},
        {"one position looping holds", {{4, 4}}, true, false, 0.0f},
        {"coincident positions looping hold", {{4, 4}, {4, 4}, {4, 4}}, true, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PositionsPath path = path_of(c.positions);
        PositionsPathWalker walker(&path);
        walker.set_loop(c.loop);
        walker.start(false);
        for (int i = 0; i < 3; ++i)
            walker.update(0.5f);
        expect_at(walker, 4, 4);
        EXPECT_EQ(walker.is_finished(), c.finished);
        EXPECT_FLOAT_EQ(walker.progress(), c.progress);
    }
}

TEST(PositionsPathWalker, StandsStillWithoutSpeedAndCannotStartOnNothing)
{
    PositionsPath path = path_of(kCorner);
    PositionsPathWalker walker(&path);
    walker.start(false);
    // A negative speed does not turn the walker round; it holds its place just as 0 does, and
    // neither finishes the walk.
    for (const float speed : {0.0f, -3.0f}) {
        walker.set_speed(speed);
        walker.update(1.0f);
        expect_at(walker, 0, 0);
        EXPECT_FALSE(walker.is_finished());
    }

    PositionsPath empty;
    // A walker may be built on an empty path. Only starting it throws, in both directions, since
    // there is no position to stand on.
    PositionsPathWalker nowhere(&empty);
    EXPECT_THROW(nowhere.start(false), std::exception);
    EXPECT_THROW(nowhere.start(true), std::exception);
}

TEST(PositionsPathWalker, WalksPositionsAddedOnTheWay)
{
    PositionsPath path = path_of({{0, 0}, {10, 0}});
    PositionsPathWalker walker(&path);
    walker.set_speed(5.0f);
    walker.start(false);
    walker.update(1.0f);
    // The walker is at (5,0) when the path grows. The next 10 units take it 5 to the old end and 5
    // down the new leg, so the added position is picked up without a restart. Progress still
    // divides by the 10 units measured at the start, giving 15/10.
    path.add_position({10, 10});
    walker.update(2.0f);
    expect_at(walker, 10, 5);
    EXPECT_FALSE(walker.is_finished());
    EXPECT_FLOAT_EQ(walker.progress(), 1.5f) << "the length is taken at the start";
}

} // namespace
