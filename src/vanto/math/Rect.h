/*
 * Provides integer rectangles with free functions and a float rectangle with methods. Both are
 * stored as two corners and treat the right and bottom edges as outside when testing a point.
 * Clipping shrinks an integer rectangle, while growing extends a float one.
 */
#pragma once

#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"
#include "vanto/math/Vector2.h"

namespace vanto::math {

// Right and bottom are exclusive.
struct CornerRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend constexpr bool operator==(const CornerRect&, const CornerRect&) = default;
};

constexpr CornerRect rect_from_position(const Point2<int>& p, const Dimensions2<int>& d)
{
    return {p.x, p.y, p.x + d.width, p.y + d.height};
}

// Half-open tests let neighbours share an edge without overlapping: with right = 10 here and left
// = 10 next door, x = 10 belongs to the neighbour alone.
constexpr bool rect_contains(const CornerRect& r, const Point2<int>& q)
{
    return r.left <= q.x && q.x < r.right && r.top <= q.y && q.y < r.bottom;
}

constexpr int rect_width(const CornerRect& r)
{
    return r.right - r.left;
}

constexpr int rect_height(const CornerRect& r)
{
    return r.bottom - r.top;
}

constexpr Dimensions2<int> rect_dimensions(const CornerRect& r)
{
    return {r.right - r.left, r.bottom - r.top};
}

// Inverted rectangles count as empty too, not only those of zero size.
constexpr bool rect_is_empty(const CornerRect& r)
{
    return r.right - r.left <= 0 || r.bottom - r.top <= 0;
}

// Cuts r down to what lies inside other; a rectangle outside it becomes
// empty at its clipped corner.
constexpr void rect_clip(CornerRect& r, const CornerRect& other)
{
    r.left = r.left > other.left ? r.left : other.left;
    r.right = r.right < other.right ? r.right : other.right;
    r.top = r.top > other.top ? r.top : other.top;
    r.bottom = r.bottom < other.bottom ? r.bottom : other.bottom;
    // Runs after both edges are clipped, so a disjoint result has size 0, not a negative one.
    // Clipping 0..10 to 20..30 gives left 20 and right 10, and right is then raised to 20.
    r.right = r.right > r.left ? r.right : r.left;
    r.bottom = r.bottom > r.top ? r.bottom : r.top;
}

constexpr CornerRect rect_intersection(const CornerRect& a, const CornerRect& b)
{
    CornerRect r = a;
    rect_clip(r, b);
    return r;
}

// A rectangle of two float corners.
struct FloatRect {
    Vector2<float> min;
    Vector2<float> max;

    constexpr FloatRect() = default;
    constexpr FloatRect(float x0, float y0, float x1, float y1) : min(x0, y0), max(x1, y1) {}
    friend constexpr bool operator==(const FloatRect&, const FloatRect&) = default;

    constexpr void set(float x0, float y0, float x1, float y1)
    {
        min = {x0, y0};
        max = {x1, y1};
    }
    constexpr void set_min_x(float v) { min.x = v; }
    constexpr void set_min_y(float v) { min.y = v; }
    constexpr void set_max_x(float v) { max.x = v; }
    constexpr void set_max_y(float v) { max.y = v; }

    constexpr Vector2<float> size() const { return {max.x - min.x, max.y - min.y}; }
    constexpr float width() const { return max.x - min.x; }
    constexpr float height() const { return max.y - min.y; }
    // Zero size is valid here although such a rectangle contains no point; inverted corners are
    // not.
    constexpr bool valid() const { return max.x >= min.x && max.y >= min.y; }
    constexpr bool contains(const Vector2<float>& p) const
    {
        return min.x <= p.x && p.x < max.x && min.y <= p.y && p.y < max.y;
    }
    // Takes each edge outwards on its own and never shrinks. A default rectangle is the point (0,
    // 0), so growing from one keeps the origin inside the bounds.
    constexpr void grow(const FloatRect& o)
    {
        if (o.min.x < min.x)
            min.x = o.min.x;
        if (o.min.y < min.y)
            min.y = o.min.y;
        if (o.max.x > max.x)
            max.x = o.max.x;
        if (o.max.y > max.y)
            max.y = o.max.y;
    }
    // Treats the point as a rectangle of zero size. A point that sets a new maximum lies on the
    // exclusive edge, so contains is false for it.
    constexpr void include(const Vector2<float>& p) { grow(FloatRect(p.x, p.y, p.x, p.y)); }
};

constexpr Vector2<float> float_rect_size(const FloatRect& r)
{
    return r.size();
}

} // namespace vanto::math
