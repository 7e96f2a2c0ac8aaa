/*
 * Checks how a mouse stroke is matched to a spell's shape. A stroke is scaled into a fixed square
 * and stamped with a brush; the resulting image is compared pixel by pixel with each learned
 * spell's mask, and the best one within two thresholds is chosen by its index. Masks come from the
 * same path: linked way points become a stroke, which is drawn in the same way. The small tests
 * take the steps one at a time with images written as text rows, and the last ones run the whole
 * chain on invented shapes and on the sample level.
 */
#include "support/TestPaths.h"
#include "game/duel/SpellRecognition.h"

#include "framework/display/MemoryImage.h"
#include "quobel/QuobelPropertyManager.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using vanto::math::Point2;

namespace {

bool alpha_at(Kivo::MemoryImage& image, int x, int y)
{
    // Pixels lie row by row without padding, with alpha in the top 8 bits. x and y are not checked
    // and must lie inside the image.
    return (image.GetBits()[y * image.width + x] >> 24) != 0;
}

// An image from rows of '#' (opaque) and '.' (clear).
std::shared_ptr<Kivo::MemoryImage> image_of(const std::vector<std::string>& rows)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    // Needs at least one row, and rows of equal length, because each row's own size serves as the
    // stride when pixels are written.
    image->Create(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            image->GetBits()[y * rows[y].size() + x] = rows[y][x] == '#' ? 0xFF000000u : 0x00FFFFFFu;
    image->BitsChanged();
    return image;
}

// Neighbours name each other, so each link is listed at both of its ends, as p0 and p1 do.
std::vector<SpellWayPoint> way(const std::vector<std::pair<int, int>>& positions, bool closed)
{
    std::vector<SpellWayPoint> points;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        SpellWayPoint p;
        p.name = "p" + std::to_string(i);
        p.position = {positions[i].first, positions[i].second};
        if (i > 0)
            p.links.push_back("p" + std::to_string(i - 1));
        if (i + 1 < positions.size())
            p.links.push_back("p" + std::to_string(i + 1));
        points.push_back(p);
    }
    // Two points are linked to each other already; closing them would list the same link twice.
    if (closed && points.size() > 2) {
        points.front().links.push_back(points.back().name);
        points.back().links.push_back(points.front().name);
    }
    return points;
}

TEST(SpellRecognition, NormalisesTheBoxInto64PixelsPlusTheBrush)
{
    auto brush = make_spell_brush();
    // The box is 100 by 50, yet both sides become 64, as each axis is scaled by itself. The
    // 8-pixel brush adds its own size, giving 72, and the diagonal therefore runs into both
    // corners.
    auto drawing = normalize_spell_drawing({{10, 10}, {110, 60}}, brush.get());
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->width, 72);
    EXPECT_EQ(drawing->height, 72);
    // The diagonal from corner to corner, stamped opaque; the other corners stay clear.
    EXPECT_TRUE(alpha_at(*drawing, 0, 0));
    EXPECT_TRUE(alpha_at(*drawing, 36, 36));
    EXPECT_TRUE(alpha_at(*drawing, 71, 71));
    EXPECT_FALSE(alpha_at(*drawing, 71, 0));
    EXPECT_FALSE(alpha_at(*drawing, 0, 71));
    EXPECT_EQ(drawing->GetBits()[0], 0xFF000000u);

    // Points anywhere in the int range do not overflow the box.
    const int lo = std::numeric_limits<int>::min();
    const int hi = std::numeric_limits<int>::max();
    // The box here is 2^32 - 1 wide, which does not fit in an int, so the width must be worked out
    // in a larger type.
    auto wide = normalize_spell_drawing({{lo, lo}, {hi, hi}, {lo, hi}}, brush.get());
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width, 72);
    EXPECT_TRUE(alpha_at(*wide, 71, 71));
}

// A box with a side of 0 cannot be stretched to 64 pixels, so a click or a straight level or
// upright line gives null instead of an image.
TEST(SpellRecognition, StrokesWithoutWidthOrHeightGiveNoDrawing)
{
    auto brush = make_spell_brush();
    const std::pair<const char*, StrokePoints> cases[] = {
        {"empty", {}},
        {"a click", {{5, 5}, {5, 5}}},
        {"horizontal", {{5, 5}, {50, 5}, {90, 5}}},
        {"vertical", {{5, 5}, {5, 80}}},
    };
    for (const auto& [what, stroke] : cases) {
        EXPECT_FALSE(normalize_spell_drawing(stroke, brush.get())) << what;
        // The brush serves as the mask here: without a drawing nothing is compared, so any image
        // will do.
        EXPECT_FALSE(recognise_spell(stroke, brush.get(), {{"a", true, brush.get()}})) << what;
    }
    EXPECT_FALSE(normalize_spell_drawing({{0, 0}, {10, 10}}, nullptr));
    EXPECT_FALSE(create_mask_image({}, brush.get()));
}

TEST(SpellRecognition, MakesNoImageAbove4096PixelsASide)
{
    auto brush = make_spell_brush();
    // The brush's 8 pixels count too: 4089 + 8 = 4097 is refused on either axis, 4088 + 8 = 4096
    // is still allowed.
    EXPECT_FALSE(create_mask_image({{0, 0}, {4089, 10}}, brush.get()));
    EXPECT_FALSE(create_mask_image({{0, 0}, {10, 4089}}, brush.get()));
    auto edge = create_mask_image({{0, 0}, {4088, 10}}, brush.get());
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->width, 4096);
    const int lo = std::numeric_limits<int>::min();
    const int hi = std::numeric_limits<int>::max();
    // Taken as a 32-bit int, hi - lo would wrap to -1 and slip under the limit.
    EXPECT_FALSE(create_mask_image({{lo, 0}, {hi, 10}}, brush.get()));
}

TEST(SpellRecognition, ComparesCoverageOfTheShapeAndOfTheSpaceAroundIt)
{
    auto mask = image_of({"##..", "##..", "##..", "##.."});
    auto drawing = image_of({"##.#", "#...", "##..", "##.#"});
    float not_equal = -1.0f;
    // The mask has 8 opaque and 8 clear pixels. The drawing misses one opaque pixel in its second
    // row, giving 7/8, and paints the last column in the first and fourth rows, giving 2/8 through
    // the third argument.
    EXPECT_FLOAT_EQ(compare_with_mask(*drawing, *mask, not_equal), 7.0f / 8.0f);
    EXPECT_FLOAT_EQ(not_equal, 2.0f / 8.0f);

    // Drawing pixels outside the drawing count as not painted.
    auto narrow = image_of({"#", "#"});
    EXPECT_FLOAT_EQ(compare_with_mask(*narrow, *mask, not_equal), 2.0f / 8.0f);
    EXPECT_FLOAT_EQ(not_equal, 0.0f);

    // A mask without clear pixels leaves nothing to paint beside the shape:
    // the share is not written, and the selection counts it as 0.
    auto full = image_of({"##", "##"});
    not_equal = -1.0f;
    // The 2 by 2 mask meets the drawing's top left corner, "##" over "#.", so 3 of 4 are covered.
    // The -1 set before shows whether the share was written.
    EXPECT_FLOAT_EQ(compare_with_mask(*drawing, *full, not_equal), 3.0f / 4.0f);
    EXPECT_EQ(not_equal, -1.0f);
    EXPECT_EQ(select_spell(*drawing, {{"full", true, full.get()}}, {0.75f, 0.0f}), std::optional<std::size_t>(0));

    // A mask without opaque pixels gives no number.
    auto empty = image_of({"..", ".."});
    EXPECT_TRUE(std::isnan(compare_with_mask(*drawing, *empty, not_equal)));
    // These are the loosest thresholds, no coverage needed and everything allowed beside the
    // shape, and still 0 / 0 must not be chosen.
    EXPECT_FALSE(select_spell(*drawing, {{"empty", true, empty.get()}}, {0.0f, 1.0f}));
}

TEST(SpellRecognition, SelectsTheBestQualifyingLearnedSpell)
{
    // 10 opaque and 10 clear pixels; the drawing covers 7 and 3 of them.
    auto mask = image_of({"#####", "#####", ".....", "....."});
    auto exact = image_of({"#####", "##...", "###..", "....."});
    auto better = image_of({"#####", "#####", ".....", "....."});
    auto poor = image_of({"#####", "#....", ".....", "....."});

    // Without a third argument the default thresholds apply. 7 of 10 covered and 3 of 10 painted
    // beside lie right on them; poor paints nothing beside but covers only 6 of 10.
    EXPECT_EQ(select_spell(*exact, {{"a", true, mask.get()}}), 0u) << "the thresholds themselves qualify";
    EXPECT_FALSE(select_spell(*poor, {{"a", true, mask.get()}}));

    struct Case {
        const char* what;
        std::vector<SpellCandidate> book;
        std::optional<std::size_t> chosen;
    };
    // In "the better score wins", poor serves as a mask with 6 opaque and 14 clear pixels. The
    // drawing covers 6 of 6 but paints 4 of 14 beside, about 0.29, which still qualifies; b has 10
    // of 10 and 0 beside and wins although it comes later.
    const Case cases[] = {
        {"a tie keeps the earlier", {{"a", true, mask.get()}, {"b", true, mask.get()}}, 0},
        {"unlearned never wins", {{"a", false, better.get()}, {"b", true, mask.get()}}, 1},
        {"maskless never wins", {{"a", true, nullptr}, {"b", true, mask.get()}}, 1},
        {"the better score wins", {{"a", true, poor.get()}, {"b", true, mask.get()}}, 1},
        {"nothing learned", {{"a", false, mask.get()}}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(select_spell(*better, c.book), c.chosen) << c.what;
}

TEST(SpellRecognition, WayPointsBecomeAStrokeClosedOnlyWhenTheLastLinksToTheFirst)
{
    StrokePoints stroke;
    make_position_list(way({{0, 0}, {10, 0}, {10, 10}}, false), stroke);
    EXPECT_EQ(stroke, (StrokePoints{{0, 0}, {10, 0}, {10, 10}}));
    make_position_list(way({{0, 0}, {10, 0}, {10, 10}}, true), stroke);
    EXPECT_EQ(stroke, (StrokePoints{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
    // stroke still holds four points from the call before, so the list is emptied first and not
    // appended to.
    make_position_list({}, stroke);
    EXPECT_TRUE(stroke.empty());

    // The smallest x and y are found separately: -2 comes from the second point and 9 from the
    // third, so the corner need not be a point.
    EXPECT_EQ(points_min_corner(way({{5, 30}, {-2, 40}, {7, 9}}, false)), (Point2<int>{-2, 9}));
    EXPECT_EQ(points_min_corner({}), (Point2<int>{0, 0}));
}

TEST(SpellRecognition, DesignPointsAreReadAsTheWayPointHolderReadsThem)
{
    vanto::properties::PropertyManager level;
    const std::string at = "root/scenes/main/spells/duel/box/points";
    // Overwrites a property that exists and adds one that does not, so the second half can change
    // count and point_1 without leaving duplicates.
    const auto set = [&](const std::string& node, const std::string& key, const std::string& value) {
        vanto::properties::Properties* n = level.find(node);
        if (n == nullptr)
            n = level.create_node(node);
        if (vanto::properties::Property* p = n->find(key))
            p->set_value(value);
        else
            property_test::add(n, key, value);
    };
    const auto point = [&](int n, const char* position, const char* links) {
        const std::string node = at + "/point_" + std::to_string(n);
        set(node, "position", position);
        set(node, "dimensions", "0; 0");
        if (*links != '\0')
            set(node, "linked_points", links);
    };
    // A square whose closing link is listed on its last point only.
    set(at, "count", "4");
    point(1, "0; 0", "point_2");
    point(2, "90; 0", "point_3");
    point(3, "90; 90", "point_4");
    point(4, "0; 90", "point_1");
    StrokePoints stroke;
    make_position_list(spell_way_points(level, at), stroke);
    EXPECT_EQ(stroke, (StrokePoints{{0, 0}, {90, 0}, {90, 90}, {0, 90}, {0, 0}})) << "closed";

    // Ten points in byte-wise name order, each at its rectangle's centre;
    // what lies past the count, or is named otherwise, is no point.
    set(at, "count", "10");
    // "point_10" sorts before "point_2" because the character 1 is below 2. point_11 is past the
    // count of 10.
    for (int n = 5; n <= 11; ++n)
        point(n, "200; 0", "");
    set(at + "/point_1", "dimensions", "20; 10");
    set(at + "/extra", "position", "1; 1");
    const std::vector<SpellWayPoint> points = spell_way_points(level, at);
    std::vector<std::string> names;
    for (const SpellWayPoint& p : points)
        names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"point_1", "point_10", "point_2", "point_3", "point_4", "point_5",
                                               "point_6", "point_7", "point_8", "point_9"}));
    // The centre is the position plus half the dimensions: 0 + 20 / 2 and 0 + 10 / 2.
    EXPECT_EQ(points.front().position, (Point2<int>{10, 5}));
    // point_1 itself lists only point_2. point_4 comes from that point's own list, so links are
    // made to hold in both directions.
    EXPECT_EQ(points.front().links, (std::vector<std::string>{"point_2", "point_4"}));
}

TEST(SpellRecognition, RecognisesAShapeDrawnElsewhereAndLargerButNotAScribble)
{
    auto brush = make_spell_brush();
    const std::vector<std::pair<std::string, std::vector<SpellWayPoint>>> shapes = {
        {"triangle", way({{50, 0}, {100, 90}, {0, 90}}, true)},
        {"zigzag", way({{0, 0}, {30, 90}, {60, 0}, {90, 90}}, false)},
        {"square", way({{0, 0}, {90, 0}, {90, 90}, {0, 90}}, true)},
    };
    // The candidates in book hold raw pointers, so masks must keep the images alive. When the
    // vector grows, the shared pointers move but the images stay in place.
    std::vector<std::shared_ptr<Kivo::MemoryImage>> masks;
    std::vector<SpellCandidate> book;
    for (const auto& [id, points] : shapes) {
        StrokePoints stroke;
        make_position_list(points, stroke);
        masks.push_back(normalize_spell_drawing(stroke, brush.get()));
        ASSERT_TRUE(masks.back()) << id;
        book.push_back({id, true, masks.back().get()});
    }
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        StrokePoints stroke;
        make_position_list(shapes[i].second, stroke);
        // Shifted, scaled and traced with many small steps, as a mouse does.
        StrokePoints traced;
        // Walks each segment in tenths and multiplies before dividing so that small steps are not
        // lost. Halfway along the triangle's first side, from (50, 0) to (100, 90), x is 300 + 750
        // * 3 / 10 = 525 and y is 200 + 450 * 2 / 10 = 290.
        for (std::size_t k = 0; k + 1 < stroke.size(); ++k)
            for (int s = 0; s < 10; ++s)
                traced.push_back({300 + (stroke[k].x * (10 - s) + stroke[k + 1].x * s) * 3 / 10,
                                  200 + (stroke[k].y * (10 - s) + stroke[k + 1].y * s) * 2 / 10});
        // s stops at 9, so a segment's end comes from the start of the next one; the last point
        // has to be added by hand.
        traced.push_back({300 + stroke.back().x * 3, 200 + stroke.back().y * 2});
        EXPECT_EQ(recognise_spell(traced, brush.get(), book), i) << shapes[i].first;
    }
    const StrokePoints scribble = {{0, 0}, {90, 90}, {0, 90}, {90, 0}, {0, 45}, {90, 45}, {45, 0}, {45, 90}};
    EXPECT_FALSE(recognise_spell(scribble, brush.get(), book));
}

} // namespace

namespace {

// The sample town's duel spells: each one's way-point stroke, drawn
// elsewhere, larger and with many small mouse steps, is recognised as that
// spell among all of them; a scribble is none.
TEST(SpellRecognition, TheSampleSpellsAreRecognisedFromTheirOwnShapes)
{
    vanto::quobel::QuobelPropertyManager level;
    level.load_file(std::string(VORLANE_FIXTURES_DIR) + "/../../data/xml/levels/main.xml");
    const std::vector<std::string> ids = {"fire_ball", "lightning", "shit", "duhi", "zazemlen", "heal", "drain"};
    auto brush = make_spell_brush();
    std::vector<std::shared_ptr<Kivo::MemoryImage>> masks;
    std::vector<SpellCandidate> book;
    std::vector<StrokePoints> strokes;
    for (const std::string& id : ids) {
        const auto points = spell_way_points(level, "root/scenes/main/spells/duel/" + id + "/points");
        // Stops here if the level does not give the spell its points, before a mask is made from
        // them.
        ASSERT_GE(points.size(), 3u) << id;
        masks.push_back(way_points_mask(points, brush.get()));
        ASSERT_TRUE(masks.back()) << id;
        book.push_back({id, true, masks.back().get()});
        StrokePoints stroke;
        make_position_list(points, stroke);
        strokes.push_back(stroke);
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        StrokePoints traced;
        const StrokePoints& s = strokes[i];
        // The stroke is stretched twice in x and three times in y. Scaling each axis by itself
        // undoes that, so the mask made from the unstretched points still fits.
        for (std::size_t k = 0; k + 1 < s.size(); ++k)
            for (int step = 0; step < 12; ++step)
                traced.push_back({500 + (s[k].x * (12 - step) + s[k + 1].x * step) * 2 / 12,
                                  300 + (s[k].y * (12 - step) + s[k + 1].y * step) * 3 / 12});
        traced.push_back({500 + s.back().x * 2, 300 + s.back().y * 3});
        const auto chosen = recognise_spell(traced, brush.get(), book);
        ASSERT_TRUE(chosen.has_value()) << ids[i];
        EXPECT_EQ(ids[*chosen], ids[i]);
    }
    const StrokePoints scribble = {{0, 0}, {90, 90}, {0, 90}, {90, 0}, {0, 45}, {90, 45}, {45, 0}, {45, 90}};
    EXPECT_FALSE(recognise_spell(scribble, brush.get(), book));
}

} // namespace
