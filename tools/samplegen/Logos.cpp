// The logos shown at start: a studio card for the 1024 x 768 window and the
// ring that the a3d logo turns and swells; and the menu's logo folders:
// logo/ with two cards (its logo_param.xml names logo_more/) and
// logo_more/ with a third.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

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

// A dark card with a lit plate holding `marks` round marks, so that the
// cards of a sequence tell apart.
bool SequenceCard(const std::string& path, const Rgb& plate, int marks)
{
    constexpr double kCx = 512, kCy = 384;
    Canvas c(1024, 768);
    c.Paint([&](double x, double y) {
        const double r = std::hypot(x - kCx, y - kCy) / 700;
        return Mix(Rgb{0.08, 0.08, 0.12}, Rgb{0.01, 0.01, 0.03}, std::min(r, 1.0));
    });
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 262, 284, 762, 484, 24); }, plate);
    for (int i = 0; i < marks; ++i) {
        const double cx = kCx + (i - (marks - 1) / 2.0) * 120;
        c.Fill([&](double x, double y) { return CircleDistance(x, y, cx, kCy, 40); }, Rgb{0.96, 0.94, 0.88});
    }
    return c.WritePng(path);
}

} // namespace

bool WriteLogoPictures(const std::string& folder)
{
    return StudioCard(folder) && Ring(folder) && platform::MakeFolders(folder + "/logo") &&
           platform::MakeFolders(folder + "/logo_more") &&
           SequenceCard(folder + "/logo/1_first.png", Rgb{0.80, 0.30, 0.20}, 1) &&
           SequenceCard(folder + "/logo/2_second.png", Rgb{0.25, 0.60, 0.30}, 2) &&
           SequenceCard(folder + "/logo_more/3_third.png", Rgb{0.20, 0.35, 0.75}, 3);
}

} // namespace samplegen
