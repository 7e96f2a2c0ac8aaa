// The pictures of the two sample screens: the welcome screen (a town
// square at dusk, a house, a round "i" button with its input mask) and the
// "about" box shown over it (a panel and a button with a check mark), and
// the frame that tooltips are cut from.

#include "SampleMedia.h"

#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace samplegen {

namespace {

// The four looks of a button, in the order of their file suffixes.
struct Look {
    const char* suffix;
    Rgb face;
    double drop; // the pressed look sits lower
};

// `face` tints every look: normal as it is, hovered lighter, pressed darker
// and lower, disabled grey.
std::vector<Look> Looks(const Rgb& face)
{
    return {
        {"normal", face, 0},
        {"active", Mix(face, Rgb{1, 1, 1}, 0.25), 0},
        {"selected", Mix(face, Rgb{0, 0, 0}, 0.3), 2},
        {"disabled", Rgb{0.55, 0.56, 0.58}, 0},
    };
}

bool WelcomeBackground(const std::string& folder)
{
    Canvas c(1024, 768);
    auto sky = [](double, double y) {
        const Rgb top{0.20, 0.16, 0.38}, low{0.96, 0.58, 0.36};
        return Mix(top, low, std::pow(std::clamp(y / 520.0, 0.0, 1.0), 1.6));
    };
    c.Paint(sky);
    // The evening star and a crescent moon: a disc with the sky over part of it.
    c.Fill([](double x, double y) { return CircleDistance(x, y, 150, 90, 3); }, Rgb{1, 1, 0.9});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 860, 120, 40); }, Rgb{0.98, 0.95, 0.82});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 878, 108, 36); }, sky);

    // A row of houses along the square, each a block under a gable roof.
    const struct {
        double left, width, height;
        Rgb wall;
    } houses[] = {
        {0, 150, 190, {0.36, 0.26, 0.30}},   {150, 120, 240, {0.30, 0.22, 0.30}},
        {270, 170, 170, {0.40, 0.28, 0.28}}, {600, 140, 220, {0.34, 0.24, 0.32}},
        {740, 130, 180, {0.38, 0.27, 0.28}}, {870, 154, 250, {0.31, 0.22, 0.31}},
    };
    constexpr double kStreet = 520;
    for (const auto& h : houses) {
        const double top = kStreet - h.height, right = h.left + h.width, mid = h.left + h.width / 2;
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, h.left, top, right, kStreet + 4, 0); }, h.wall);
        // The roof: a triangle as the larger of two half-plane distances.
        c.Fill([&](double x, double y) {
                   const double slope = 0.6;
                   const double a = (y - (top - (h.width / 2 + 8) * slope)) - slope * std::abs(x - mid);
                   return std::max(-a, y - top);
               },
               Mix(h.wall, Rgb{0, 0, 0}, 0.35));
        // Lit windows in two rows.
        for (int row = 0; row < 2; ++row) {
            for (double wx = h.left + 20; wx + 22 < right - 10; wx += 44) {
                const double wy = top + 30 + row * 60;
                c.Fill([&](double x, double y) { return RoundRectDistance(x, y, wx, wy, wx + 22, wy + 30, 2); },
                       Rgb{1.0, 0.84, 0.45});
            }
        }
    }
    // The cobbled square in front.
    c.Fill([&](double, double y) { return kStreet - y; }, [](double x, double y) {
        const bool stone = (int(x / 32) + int(y / 16)) % 2 == 0;
        return Mix(Rgb{0.45, 0.40, 0.42}, Rgb{0.30, 0.26, 0.30}, (y - kStreet) / 248 + (stone ? 0.0 : 0.08));
    });
    return c.WritePng(folder + "/welcome_background.png");
}

// The static picture: a small house, 128 x 112, on transparent ground.
bool WelcomeHouse(const std::string& folder)
{
    Canvas c(128, 112, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 16, 48, 112, 108, 2); }, Rgb{0.93, 0.86, 0.70});
    c.Fill([](double x, double y) { return std::max(y - 52, std::abs(x - 64) * 0.75 - (y - 4)); },
           Rgb{0.70, 0.22, 0.16});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 54, 72, 74, 108, 3); }, Rgb{0.42, 0.27, 0.14});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 26, 62, 44, 80, 2); }, Rgb{0.45, 0.70, 0.90});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 84, 62, 102, 80, 2); }, Rgb{0.45, 0.70, 0.90});
    return c.WritePng(folder + "/welcome_house.png");
}

// The round "i" button, 96 x 96, and its mask: only the disc counts as the
// button, the corners of its square do not.
bool AboutButton(const std::string& folder)
{
    constexpr double kC = 48, kR = 44;
    for (const Look& look : Looks(Rgb{0.16, 0.52, 0.56})) {
        Canvas c(96, 96, 0x00000000u);
        const double cy = kC + look.drop;
        c.Fill([&](double x, double y) { return CircleDistance(x, y, kC, cy, kR); }, Mix(look.face, Rgb{0, 0, 0}, 0.5));
        c.Fill([&](double x, double y) { return CircleDistance(x, y, kC, cy, kR - 3); },
               [&](double, double y) { return Mix(Mix(look.face, Rgb{1, 1, 1}, 0.3), look.face, (y - cy + kR) / 80); });
        c.Fill([&](double x, double y) { return CircleDistance(x, y, kC, cy - 20, 6); }, Rgb{1, 1, 1});
        c.Fill([&](double x, double y) { return StrokeDistance(x, y, kC, cy - 4, kC, cy + 24, 5); }, Rgb{1, 1, 1});
        if (!c.WritePng(folder + "/welcome_about_" + look.suffix + ".png"))
            return false;
    }
    Canvas mask(96, 96, 0x00000000u);
    mask.Fill([&](double x, double y) { return CircleDistance(x, y, kC, kC, kR); }, Rgb{1, 1, 1});
    return mask.WritePng(folder + "/welcome_about_mask.png");
}

// The panel of the "about" box, 400 x 300, with a title band; the rounded
// corners let the dimmed screen show through.
bool AboutPanel(const std::string& folder)
{
    Canvas c(400, 300, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 400, 300, 16); }, Rgb{0.25, 0.20, 0.16});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 4, 4, 396, 296, 13); },
           [](double, double y) { return Mix(Rgb{0.98, 0.94, 0.84}, Rgb{0.90, 0.84, 0.70}, y / 300); });
    c.Fill([](double x, double y) { return std::max(RoundRectDistance(x, y, 4, 4, 396, 70, 13), y - 52); },
           Rgb{0.62, 0.30, 0.18});
    return c.WritePng(folder + "/about_background.png");
}

// A 160 x 48 plate button in the four looks of `face`, with a white glyph
// of two strokes; (ax, ay, bx, by) of each stroke are offsets from the
// plate's centre line at x.  Written as <name>_<look>.png.
struct Stroke {
    double x0, dy0, x1, dy1;
};

bool PlateButton(const std::string& folder, const std::string& name, Rgb face, Stroke first, Stroke second)
{
    for (const Look& look : Looks(face)) {
        Canvas c(160, 48, 0x00000000u);
        const double top = 2 + look.drop, bottom = 44 + look.drop;
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 2, top, 158, bottom, 12); },
               Mix(look.face, Rgb{0, 0, 0}, 0.5));
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 4, top + 2, 156, bottom - 2, 10); },
               [&](double, double y) { return Mix(Mix(look.face, Rgb{1, 1, 1}, 0.3), look.face, (y - top) / 42); });
        const double my = (top + bottom) / 2;
        c.Fill([&](double x, double y) {
                   return std::min(StrokeDistance(x, y, first.x0, my + first.dy0, first.x1, my + first.dy1, 3.5),
                                   StrokeDistance(x, y, second.x0, my + second.dy0, second.x1, my + second.dy1, 3.5));
               },
               Rgb{1, 1, 1});
        if (!c.WritePng(folder + "/" + name + "_" + look.suffix + ".png"))
            return false;
    }
    return true;
}

// The "about" box's button, with a check mark.
bool AboutClose(const std::string& folder)
{
    return PlateButton(folder, "about_close", Rgb{0.28, 0.58, 0.26}, {64, 0, 76, 10}, {76, 10, 98, -12});
}

// The tooltip frame, 32 x 32: a dark rim 2 pixels wide round a cream
// face; the layout cuts it with borders of 6.
bool TooltipFrame(const std::string& folder)
{
    Canvas c(32, 32, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 32, 32, 6); }, Rgb{0.22, 0.18, 0.12});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 2, 2, 30, 30, 4); }, Rgb{1.0, 0.97, 0.86});
    return c.WritePng(folder + "/tooltip.png");
}


// The welcome screen's close button, with a cross: the textures of its a3d
// looks (tools/a3d/samples.txt).
bool WelcomeClose(const std::string& folder)
{
    return PlateButton(folder, "welcome_close", Rgb{0.62, 0.22, 0.18}, {70, -10, 90, 10}, {70, 10, 90, -10});
}

// The a3d cursor's picture, 32 x 32: a glowing ring whose centre is the
// cursor point once the animation centres it.
bool WelcomePointer(const std::string& folder)
{
    Canvas c(32, 32, 0x00000000u);
    c.Fill([](double x, double y) { return std::abs(CircleDistance(x, y, 16, 16, 11)) - 3; }, Rgb{1.0, 0.85, 0.30});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 16, 16, 3); }, Rgb{1.0, 1.0, 1.0});
    return c.WritePng(folder + "/welcome_pointer.png");
}

// The star that the marked-up text embeds, 20 x 20.
bool WelcomeStar(const std::string& folder)
{
    Canvas c(20, 20, 0x00000000u);
    c.Fill(
        [](double x, double y) {
            const double dx = x - 10, dy = y - 10.5;
            const double r = std::hypot(dx, dy);
            const double a = std::atan2(dy, dx);
            return r - (5.5 + 3.5 * std::cos(5 * a + 1.5708));
        },
        Rgb{1.0, 0.80, 0.20});
    return c.WritePng(folder + "/welcome_star.png");
}

} // namespace

bool WriteScreenPictures(const std::string& folder)
{
    return WelcomeBackground(folder) && WelcomeHouse(folder) && AboutButton(folder) && AboutPanel(folder) &&
           AboutClose(folder) && TooltipFrame(folder) && WelcomeClose(folder) && WelcomePointer(folder) &&
           WelcomeStar(folder);
}

} // namespace samplegen
