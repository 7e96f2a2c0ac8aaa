// The logos shown at start: a studio card for the 1024 x 768 window and the
// ring that the a3d logo turns and swells.

#include "SampleMedia.h"

#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace samplegen {

namespace {

// A dark card with a lit circle and three rising bars inside it.
bool StudioCard(const std::string& folder)
{
    constexpr double kCx = 512, kCy = 360, kRadius = 170;
    Canvas c(1024, 768);
    c.Paint([&](double x, double y) {
        const double r = std::hypot(x - kCx, y - kCy) / 700;
        return Mix(Rgb{0.10, 0.12, 0.20}, Rgb{0.02, 0.02, 0.05}, std::min(r, 1.0));
    });
    c.Fill([&](double x, double y) { return CircleDistance(x, y, kCx, kCy, kRadius); },
           [&](double, double y) {
               return Mix(Rgb{0.95, 0.78, 0.35}, Rgb{0.80, 0.35, 0.12}, (y - kCy + kRadius) / (2 * kRadius));
           });
    for (int i = 0; i < 3; ++i) {
        const double left = kCx - 95 + i * 70, top = kCy + 60 - i * 55;
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, left, top, left + 50, kCy + 110, 8); },
               Rgb{0.12, 0.10, 0.18});
    }
    // A plate under the circle where a studio name would stand.
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 362, 580, 662, 620, 12); },
           Rgb{0.85, 0.80, 0.70}, 0.9);
    return c.WritePng(folder + "/logo_studio.png");
}

// A ring with four gaps on a transparent square.
bool Ring(const std::string& folder)
{
    constexpr double kC = 64;
    Canvas c(128, 128, 0x00000000u);
    c.Fill(
        [&](double x, double y) {
            const double ring = std::abs(std::hypot(x - kC, y - kC) - 46) - 12;
            const double gap = std::min(std::abs(x - kC), std::abs(y - kC)) - 6;
            return std::max(ring, -gap);
        },
        [&](double x, double y) { return Mix(Rgb{0.55, 0.85, 1.0}, Rgb{0.15, 0.35, 0.85}, (x + y) / 256); });
    return c.WritePng(folder + "/logo_ring.png");
}

} // namespace

bool WriteLogoPictures(const std::string& folder)
{
    return StudioCard(folder) && Ring(folder);
}

} // namespace samplegen
