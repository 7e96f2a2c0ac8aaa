// The value types: rounding, rectangles, lines, quaternions and matrices.
#include "vanto/math/Matrix4.h"
#include "vanto/math/Rect.h"
#include "vanto/math/Vector2.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vanto::math;

// Checks the math types against numbers worked out by hand, with exact comparison where the
// arithmetic allows it and a tolerance where roots, angles or divisions round. Matrices act on row
// vectors: translation sits in the last row, and product(a, b) applies a first, so a chain of
// calls takes effect in the order written. Where a function may refuse, its output is preset so
// that an unwanted write shows. The tests share no state, only this element-by-element matrix
// comparison.
void ExpectNear(const Matrix4& a, const Matrix4& b, float eps = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

TEST(Math, RoundsHalfAwayFromZero)
{
    // Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. Both ways of
    // rounding a vector must agree on every row.
    struct Case {
        float x, y;
        Point2<int> expected;
    } cases[] = {{2.5f, -2.5f, {3, -3}}, {0.49f, -0.49f, {0, 0}}, {-0.4f, 1.5f, {0, 2}}, {7.0f, -7.0f, {7, -7}}};
    for (const Case& c : cases) {
        EXPECT_EQ(Vector2<float>(c.x, c.y).round(), c.expected) << c.x << "," << c.y;
        EXPECT_EQ(Point2<int>::from_vector({c.x, c.y}), c.expected) << c.x << "," << c.y;
    }
}

TEST(Math, RoundingStopsAtTheEndsOfIntAndANanGivesZero)
{
    const double nan = std::nan("");
    // Converting a NaN or an out-of-range double to int is undefined in C++, so these inputs need
    // handling before the cast. The rows near the limits round first: 2147483646.6 reaches the
    // largest int without passing it. The smallest int is written as a subtraction because
    // 2147483648 does not fit an int.
    struct Case {
        double value;
        int expected;
    } cases[] = {{nan, 0},
                 {1e300, 2147483647},
                 {-1e300, -2147483647 - 1},
                 {INFINITY, 2147483647},
                 {-INFINITY, -2147483647 - 1},
                 {2147483646.6, 2147483647},
                 {-2147483648.4, -2147483647 - 1},
                 {2147483646.4, 2147483646}};
    for (const Case& c : cases)
        EXPECT_EQ(round_half_away(c.value), c.expected) << c.value;
}

TEST(Math, RectClipKeepsTheOverlapOrAnEmptyRectAtItsCorner)
{
    struct Case {
        const char* what;
        CornerRect a, b, clipped;
    };
    // The overlap takes the larger left and top and the smaller right and bottom. For "right of
    // it" that gives left 20 and right 10; the right edge is raised to 20, so the result has zero
    // width and is not inverted.
    const Case cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, -5, 20, 8}, {5, 0, 10, 8}},
        {"inside", {2, 2, 4, 4}, {0, 0, 10, 10}, {2, 2, 4, 4}},
        {"right of it", {0, 0, 10, 10}, {20, 2, 30, 4}, {20, 2, 20, 4}},
        {"below it", {0, 0, 10, 10}, {0, 30, 10, 40}, {0, 30, 10, 30}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rect_intersection(c.a, c.b), c.clipped) << c.what;
        CornerRect r = c.a;
        // This one changes its first argument in place and must match the function that returns a
        // new rectangle.
        rect_clip(r, c.b);
        EXPECT_EQ(r, c.clipped) << c.what;
    }
    const CornerRect r{3, 4, 10, 6};
    EXPECT_EQ(rect_width(r), 7);
    EXPECT_EQ(rect_height(r), 2);
    EXPECT_EQ(rect_dimensions(r), (Dimensions2<int>(7, 2)));
    EXPECT_FALSE(rect_is_empty(r));
    EXPECT_TRUE(rect_is_empty(CornerRect{3, 4, 3, 6}));
    // An inverted rectangle, with bottom 2 above top 4, counts as empty, just like one of zero
    // width.
    EXPECT_TRUE(rect_is_empty(CornerRect{3, 4, 5, 2}));
}

TEST(Math, RectContainsLeftAndTopButNotRightAndBottom)
{
    // Right is 10 + 5 = 15 and bottom is 20 + 4 = 24. Both edges lie outside, so rectangles placed
    // side by side never share a point.
    const CornerRect r = rect_from_position({10, 20}, {5, 4});
    EXPECT_EQ(r, (CornerRect{10, 20, 15, 24}));
    EXPECT_TRUE(rect_contains(r, {10, 20}));
    EXPECT_TRUE(rect_contains(r, {14, 23}));
    EXPECT_FALSE(rect_contains(r, {15, 21}));
    EXPECT_FALSE(rect_contains(r, {11, 24}));
    FloatRect f(0, 0, 2, 2);
    EXPECT_TRUE(f.contains({0, 0}));
    EXPECT_FALSE(f.contains({2, 1}));
    // Growing takes the outer edge on each side: the smaller of 0 and -1 on the left, the larger
    // of 2 and 5 at the bottom.
    f.grow(FloatRect(-1, 1, 1, 5));
    EXPECT_EQ(f, FloatRect(-1, 0, 2, 5));
}

TEST(Math, LineIntersection)
{
    Vector2<float> out(9, 9);
    EXPECT_TRUE(line_intersection(Line2::through({0, 0}, {2, 2}), Line2::through({0, 2}, {2, 0}), out));
    EXPECT_FLOAT_EQ(out.x, 1);
    EXPECT_FLOAT_EQ(out.y, 1);
    out = {9, 9};
    // Both lines run in direction (2, 2), so they never meet; the call reports false and leaves
    // the output at (9, 9).
    EXPECT_FALSE(line_intersection(Line2::through({0, 0}, {2, 2}), Line2::through({0, 1}, {2, 3}), out));
    EXPECT_EQ(out, Vector2<float>(9, 9));
}

TEST(Math, PowersOfTwo)
{
    // The two end rows match a 32-bit shift whose count is taken modulo 32: for 0 the log is -1,
    // which shifts by 31, and for 0x80000001 it is 32, which shifts by 0 and gives 1. Callers must
    // not take the power for a value at least n there.
    struct Case {
        std::uint32_t n;
        int log;
        std::uint32_t power;
    } cases[] = {{0, -1, 0x80000000u}, {1, 0, 1}, {3, 2, 4}, {4, 2, 4}, {5, 3, 8}, {0x80000001u, 32, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ceil_log2(c.n), c.log) << c.n;
        EXPECT_EQ(next_power_of_two(c.n), c.power) << c.n;
    }
    // Whole multiples are dropped toward zero, so the result keeps the sign of the first argument:
    // -2.5 + 2 = -0.5.
    EXPECT_FLOAT_EQ(float_remainder(-2.5f, 1.0f), -0.5f);
}

TEST(Math, PerpendicularVectors)
{
    // A zero vector has no direction; the result is zero, not the NaN a division by its length
    // would give.
    EXPECT_EQ(Vector3<float>::perpendicular({0, 0, 0}), Vector3<float>(0, 0, 0));
    EXPECT_EQ(Vector3<float>::perpendicular({0, 0, 5}), Vector3<float>(0, 1, 0));
    // The result is (4, -3, 0) divided by the length 5; its dot product with (3, 4, 0) is 2.4 -
    // 2.4 = 0.
    const Vector3<float> p = Vector3<float>::perpendicular({3, 4, 0});
    EXPECT_FLOAT_EQ(p.x, 0.8f);
    EXPECT_FLOAT_EQ(p.y, -0.6f);
}

TEST(Math, SlerpTakesTheShortArcAndBlendsNearlyEqualRotations)
{
    const Quaternion<float> q(0, 0, 0.7071068f, 0.7071068f);
    // A quaternion and its negative are the same rotation, but their dot product is -1. One sign
    // has to be flipped first, so that halfway between them is still q.
    const Quaternion<float> half = slerp(q, q.negated(), 0.5f);
    EXPECT_NEAR(half.z, q.z, 1e-6f);
    EXPECT_NEAR(half.w, q.w, 1e-6f);
    // These two are so close that the sine slerp divides by is nearly zero. The expected values
    // are the plain weighted sums, 0.75 of a plus 0.25 of b, without normalizing.
    const Quaternion<float> a(0, 0, 0, 1), b(0, 0, 0.01f, 0.99995f);
    const Quaternion<float> mix = slerp(a, b, 0.25f);
    EXPECT_FLOAT_EQ(mix.z, 0.25f * 0.01f);
    EXPECT_FLOAT_EQ(mix.w, 0.75f + 0.25f * 0.99995f);
    // A quarter turn each way about z, halfway: the identity rotation (1/8 turn from either, scaled).
    const Quaternion<float> r = slerp(Quaternion<float>(0, 0, 0, 1), q, 0.5f);
    // q turns by 90 degrees, so halfway is 45; a quaternion stores half the angle, 22.5 degrees,
    // which is pi / 8.
    EXPECT_NEAR(r.z, std::sin(M_PI / 8), 1e-6);
    EXPECT_NEAR(r.w, std::cos(M_PI / 8), 1e-6);
}

TEST(Math, QuarterTurnRotationMatrixTakesXToY)
{
    const auto r = Quaternion<float>(0, 0, 0.7071068f, 0.7071068f).rotation_matrix();
    // Stored row by row: the first row is where the x axis goes, here (0, 1, 0).
    const float expected[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(r[i], expected[i], 1e-6f);
    const Vector3<float> v = Matrix4::from_3x3(r).transform_point({1, 0, 0});
    EXPECT_NEAR(v.y, 1, 1e-6f);
}

TEST(Math, ComposedMatricesEqualHandBuiltProducts)
{
    Matrix4 m = Matrix4::identity();
    m.scale({2, 3, 4, 1});
    // The arguments are the cosine and the sine, so the matrix stays in whole numbers and can be
    // compared exactly.
    m.rotate_z(0, 1);  // a quarter turn
    m.translate({10, 20, 30});
    const Matrix4 hand = Matrix4::from_rows({0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1});
    EXPECT_EQ(m, hand);
    const Vector3<float> p = m.transform_point({1, 1, 1});
    // Traced: scaling gives (2, 3, 4), the quarter turn (-3, 2, 4), the translation (7, 22, 34).
    EXPECT_EQ(p, Vector3<float>(7, 22, 34));
    Vector4 v;
    // The translation reaches the vector because w is 1: x is -3 + 10.
    v.set(1, 1, 1, 1);
    v.transform(m);
    EXPECT_EQ(v.x, 7);
    EXPECT_EQ(v.w, 1);
    // translate on a matrix with a projective column adds w times t.
    Matrix4 proj = Matrix4::from_rows({1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // The first row has w = 2, so it becomes (3, 2, 2, 2). Adding to the last row alone would miss
    // this.
    EXPECT_EQ(proj.translated({1, 1, 1}), Matrix4::product(proj, Matrix4::translation({1, 1, 1})));
}

TEST(Math, InverseUndoesTheMatrixAndSurvivesAZeroRow)
{
    Matrix4 m = Matrix4::from_rows({2, 0, 1, 0, 0, 3, 0, 0, 1, 0, 1, 0, 5, -2, 7, 1});
    ExpectNear(Matrix4::product(m, m.inverse()), Matrix4::identity());
    // The zero row makes the determinant 0. Only the call itself is exercised; its values are not
    // compared.
    Matrix4 singular = Matrix4::from_rows({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 1, 0, 0, 1});
    const Matrix4 inv = singular.inverse();  // meaningless, but computed
    (void)inv;
}

TEST(Math, LookAtIsOrthonormalEvenWithUpAlongTheView)
{
    // The second up vector lies along the view direction, so its cross product with it is zero and
    // cannot be normalized; another axis must be chosen or NaNs follow.
    for (const Vector3<float>& up : {Vector3<float>(0, 0, 1), Vector3<float>(0, 1, 0)}) {
        const Matrix4 v = look_at({0, 0, 0}, {0, 5, 0}, up);
        // The camera axes are the columns of the view matrix, so the row index varies here.
        const Vector3<float> x(v.at(0, 0), v.at(1, 0), v.at(2, 0));
        const Vector3<float> y(v.at(0, 1), v.at(1, 1), v.at(2, 1));
        const Vector3<float> z(v.at(0, 2), v.at(1, 2), v.at(2, 2));
        EXPECT_NEAR(x.dot(x), 1, 1e-6f);
        EXPECT_NEAR(y.dot(y), 1, 1e-6f);
        EXPECT_NEAR(x.dot(y), 0, 1e-6f);
        EXPECT_NEAR(x.dot(z), 0, 1e-6f);
        EXPECT_FALSE(std::isnan(x.x));
    }
}

TEST(Math, PerspectiveMapsNearToZeroAndFarToOne)
{
    const Matrix4 p = perspective_matrix(1, 101, static_cast<float>(M_PI / 2), 2);
    // Half of the 90 degree angle has a cotangent of 1, which scales x; y is scaled by that times
    // the aspect ratio 2.
    EXPECT_NEAR(p.at(0, 0), 1, 1e-6f);
    EXPECT_NEAR(p.at(1, 1), 2, 1e-6f);
    for (float z : {1.0f, 101.0f}) {
        Vector4 v;
        v.set(0, 0, z, 1);
        v.transform(p);
        // Depth is z / w: 0 at the near distance 1 and 1 at the far distance 101.
        EXPECT_NEAR(v.z / v.w, z == 1 ? 0 : 1, 1e-6f);
    }
    const Matrix4 o = orthographic_matrix(0, 10, 4, 2);
    // The scales are 2 / 4 for a width of 4, and 1 / 10 for a depth range from 0 to 10.
    EXPECT_FLOAT_EQ(o.at(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(o.at(2, 2), 0.1f);
}

TEST(Math, Vector2Operations)
{
    Vector2<float> v(1, 0);
    v.rotate(static_cast<float>(M_PI / 2));
    EXPECT_NEAR(v.x, 0, 1e-6f);
    EXPECT_NEAR(v.y, 1, 1e-6f);
    EXPECT_FLOAT_EQ(Vector2<float>(3, 4).length(), 5);
    EXPECT_FLOAT_EQ(cross(Vector2<float>(1, 0), Vector2<float>(0, 1)), 1);
    // The vector runs from the first point to the second: (4 - 1, 5 - 1).
    EXPECT_EQ(Vector2<float>::from_points({1, 1}, {4, 5}), Vector2<float>(3, 4));
    EXPECT_EQ(Point2<int>(1, 2) + Point2<int>(3, 4), Point2<int>(4, 6));
    EXPECT_EQ(-Point2<int>(1, -2), Point2<int>(-1, 2));
}

} // namespace
