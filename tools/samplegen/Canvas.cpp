/*
 * Turns distance functions into pixels. Fill samples a shape at each pixel's centre, makes a cover
 * between 0 and 1 from the distance and lays the colour over what is already there, so later calls
 * lie on top of earlier ones. The distance functions keep no state and measure in pixels, so
 * callers can join shapes with min and cut them with max. DrawLabel is built on Fill alone, one
 * call for each set cell.
 */
#include "Canvas.h"

#include "framework/imagelib/ImageLib.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace samplegen {

namespace {

// The clamp keeps an out-of-range value from spilling into the neighbouring channel when Pack
// shifts it; 0.5 becomes 127.5 and rounds to 128.
std::uint32_t ToByte(double v)
{
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

std::uint32_t Pack(const Rgb& c, double alpha)
{
    return (ToByte(alpha) << 24) | (ToByte(c.r) << 16) | (ToByte(c.g) << 8) | ToByte(c.b);
}

// Drops the alpha, which Fill reads from the same pixel itself.
Rgb Unpack(std::uint32_t p)
{
    return {((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0};
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    // Place of the nearest point along the segment, held to its ends, which is what rounds a
    // stroke's tips. From (0, 0) to (10, 0), the point (13, 4) gives 1.3, cut to 1, and a distance
    // of 5. The two ends must differ, as the squared length is the divisor.
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

} // namespace

Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Canvas::Canvas(int width, int height, std::uint32_t fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill)
{
}

// Replaces each pixel with an opaque one whatever was there, so it has to come before any Fill.
void Canvas::Paint(const std::function<Rgb(double x, double y)>& colour)
{
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            At(x, y) = Pack(colour(x + 0.5, y + 0.5), 1.0);
}

void Canvas::Fill(const std::function<double(double x, double y)>& distance, const Rgb& colour, double opacity)
{
    Fill(distance, [&](double, double) { return colour; }, opacity);
}

void Canvas::Fill(const std::function<double(double x, double y)>& distance,
                  const std::function<Rgb(double x, double y)>& colour, double opacity)
{
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // The cover falls from 1 half a pixel inside the edge to 0 half a pixel outside; a
            // distance of 0.2 gives 0.3. The edge is one pixel wide only if the distance grows by
            // about one per pixel.
            const double cover = std::clamp(0.5 - distance(px, py), 0.0, 1.0) * opacity;
            // Besides saving work, this keeps alpha above zero for the division below.
            if (cover <= 0.0)
                continue;
            const std::uint32_t old = At(x, y);
            const double oldAlpha = (old >> 24) / 255.0;
            const double alpha = cover + oldAlpha * (1.0 - cover);
            const Rgb src = colour(px, py);
            const Rgb dst = Unpack(old);
            // The old colour's share of the result, as colours are stored without being multiplied
            // by alpha. A cover of 0.5 over an alpha of 0.5 gives alpha 0.75 and keep 1/3. Over a
            // clear pixel keep is 0, so its hidden black does not darken soft edges.
            const double keep = oldAlpha * (1.0 - cover) / alpha;
            At(x, y) = Pack(Mix(src, dst, keep), alpha);
        }
    }
}

bool Canvas::WritePng(const std::string& path) const
{
    // The image works on its own copy of the pixels, so the canvas stays unchanged.
    auto* bits = new std::uint32_t[pixels_.size()];
    std::copy(pixels_.begin(), pixels_.end(), bits);
    Kivo::ImageLib::Image image(width_, height_, bits);
    return Kivo::ImageLib::WritePNGImage(path, &image);
}

double CircleDistance(double x, double y, double cx, double cy, double radius)
{
    return std::hypot(x - cx, y - cy) - radius;
}

double RoundRectDistance(double x, double y, double left, double top, double right, double bottom, double radius)
{
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    // Half sizes of an inner box shrunk by the radius; taking the radius off the distance to it
    // rounds the corners. The radius should not exceed half the shorter side.
    const double hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    const double qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    // The first term counts outside the inner box, the second inside it. At the centre of a 20 x
    // 10 box with radius 2 this is 0 - 3 - 2 = -5, the depth to the nearest edge.
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double StrokeDistance(double x, double y, double ax, double ay, double bx, double by, double half_width)
{
    return SegmentDistance(x, y, ax, ay, bx, by) - half_width;
}

double StarDistance(double x, double y, double cx, double cy, double outer, double inner)
{
    double vx[10], vy[10];
    for (int i = 0; i < 10; ++i) {
        // Starts straight up, since y grows downwards, and steps 36 degrees between outer and
        // inner corners.
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = (i % 2 == 0) ? outer : inner;
        vx[i] = cx + r * std::cos(angle);
        vy[i] = cy + r * std::sin(angle);
    }
    double best = 1e30;
    bool inside = false;
    // j trails i by one corner and starts at the last, which closes the outline.
    for (int i = 0, j = 9; i < 10; j = i++) {
        best = std::min(best, SegmentDistance(x, y, vx[j], vy[j], vx[i], vy[i]));
        // Counts the edges crossed to the right of the point; an odd number means inside. The
        // first test also rules out level edges, which would divide by zero.
        if ((vy[i] > y) != (vy[j] > y) && x < (vx[j] - vx[i]) * (y - vy[i]) / (vy[j] - vy[i]) + vx[i])
            inside = !inside;
    }
    return inside ? -best : best;
}

namespace {

// Block capitals five cells wide and seven high, one row a string.
struct Glyph {
    char letter;
    const char* rows[7];
};

// J, Q, Z, small letters and digits have no entry.
constexpr Glyph glyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
};

const Glyph* find_glyph(char letter)
{
    for (const Glyph& glyph : glyphs)
        if (glyph.letter == letter)
            return &glyph;
    return nullptr;
}

} // namespace

void DrawLabel(Canvas& c, const std::string& text, double cell, const Rgb& colour)
{
    const double letter_w = 6 * cell; // five cells and a gap
    double width = 0;
    for (char ch : text)
        width += ch == ' ' ? 3 * cell : letter_w;
    // Takes off the gap after the last letter: "AB" with cells of 2 is 12 + 12 - 2 = 22 wide. Text
    // wider than the canvas gets a negative start and is cut at both sides.
    width -= cell;
    double x0 = (c.Width() - width) / 2;
    const double y0 = (c.Height() - 7 * cell) / 2;
    for (char ch : text) {
        if (ch == ' ') {
            x0 += 3 * cell;
            continue;
        }
        if (const Glyph* glyph = find_glyph(ch))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (glyph->rows[row][col] == '#') {
                        const double l = x0 + col * cell, t = y0 + row * cell;
                        c.Fill([&](double x, double y) {
                            return RoundRectDistance(x, y, l, t, l + cell, t + cell, cell * 0.25);
                        }, colour);
                    }
        // Also reached for a character without a glyph, which leaves a blank of one letter's width
        // and so matches the width measured above.
        x0 += letter_w;
    }
}

} // namespace samplegen
