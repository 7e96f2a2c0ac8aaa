#pragma once
// A small software canvas for the sample pictures: 0xAARRGGBB pixels,
// shapes given as signed distances (negative inside) and blended with a
// one-pixel soft edge, so every picture comes out the same on every run.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace samplegen {

struct Rgb {
    double r = 0, g = 0, b = 0; // 0..1
};

Rgb Mix(const Rgb& a, const Rgb& b, double t);

class Canvas {
public:
    Canvas(int width, int height, std::uint32_t fill = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint32_t& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    std::uint32_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

    // Every pixel from a function of its centre (x + 0.5, y + 0.5).
    void Paint(const std::function<Rgb(double x, double y)>& colour);

    // Blends colour over the pixels covered by the shape, with `opacity`
    // (0..1) scaling the cover.  Covered pixels become opaque in
    // proportion to the cover, so shapes can be drawn on a transparent
    // canvas.
    void Fill(const std::function<double(double x, double y)>& distance, const Rgb& colour,
              double opacity = 1.0);
    // The same with the colour a function of the place.
    void Fill(const std::function<double(double x, double y)>& distance,
              const std::function<Rgb(double x, double y)>& colour, double opacity = 1.0);

    // Writes a PNG file through the framework's image writer.
    bool WritePng(const std::string& path) const;

private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

// Signed distances of the common shapes.
double CircleDistance(double x, double y, double cx, double cy, double radius);
double RoundRectDistance(double x, double y, double left, double top, double right, double bottom,
                         double radius);
// A stroke of the given half width from (ax, ay) to (bx, by), round ends.
double StrokeDistance(double x, double y, double ax, double ay, double bx, double by, double half_width);
// A five-pointed star around (cx, cy), points up.
double StarDistance(double x, double y, double cx, double cy, double outer, double inner);

// `text` in block capitals (A-Y; other letters are left out) centred in
// the canvas, each cell a rounded square of `cell` pixels; spaces are three
// cells wide.
void DrawLabel(Canvas& c, const std::string& text, double cell, const Rgb& colour);

} // namespace samplegen
