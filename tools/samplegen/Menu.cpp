// The main menu's pictures in the game's gui folder: the menu background
// (menu/background.png, 1024 x 768), the panel under the in-game menu and
// the options (menu/panel.png, 96 x 96) and two more cursors beside the
// hand, cursors/arrow.png and cursors/talk.png (32 x 32 each).

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplegen {

namespace {

// Dusk over the town: a sky from deep blue to amber, a low sun, and the
// roofs as a dark band along the bottom.
bool MenuBackground(const std::string& folder)
{
    constexpr int kW = 1024, kH = 768;
    Canvas c(kW, kH);
    const Rgb top{0.08, 0.12, 0.30}, horizon{0.93, 0.58, 0.30};
    c.Paint([&](double, double y) { return Mix(top, horizon, std::clamp(y / 560.0, 0.0, 1.0)); });
    c.Fill([](double x, double y) { return CircleDistance(x, y, 700, 560, 70); }, Rgb{1.0, 0.86, 0.55});
    // Roofs: a saw line of gables over the ground.
    auto roofs = [](double x, double y) {
        const double period = 128, phase = std::fmod(x, period) / period;
        const double gable = 590 - 60 * (1 - std::abs(2 * phase - 1));
        return gable - y;
    };
    c.Fill(roofs, Rgb{0.10, 0.07, 0.09});
    // A few lit windows.
    for (int i = 0; i < 8; ++i) {
        const double x = 40 + i * 128.0, y = 640 + (i % 3) * 24.0;
        c.Fill([&](double px, double py) { return RoundRectDistance(px, py, x, y, x + 18, y + 22, 2); },
               Rgb{1.0, 0.80, 0.40});
    }
    return c.WritePng(folder + "/background.png");
}

// The panel of the in-game menu and the options, drawn as a nine-part box
// (corners of 32 x 32): a dark, nearly opaque board with a gold rim, so
// its buttons stay readable over the town.
bool MenuPanel(const std::string& folder)
{
    Canvas c(96, 96, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 1, 95, 95, 14); }, Rgb{0.78, 0.62, 0.32});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 4, 4, 92, 92, 11); }, Rgb{0.12, 0.08, 0.07});
    // One flat colour inside: the middle of the box is repeated.
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 7, 7, 89, 89, 8); }, Rgb{0.20, 0.13, 0.10});
    return c.WritePng(folder + "/panel.png");
}

// The arrow, its tip at (2, 2): a light head with a dark outline.
bool ArrowCursor(const std::string& folder)
{
    Canvas c(32, 32, 0x00000000u);
    auto arrow = [](double x, double y) {
        // The head: a triangle from the tip down and to the right.
        const double left = 3 - x;                           // left edge x = 3
        const double diagonal = ((x - 3) - (y - 3)) / std::sqrt(2.0); // the edge y = x
        const double bottom = (y - 3) + 0.45 * (x - 3) - 19; // the lower edge
        double d = std::max({left, diagonal, bottom});
        d = std::min(d, StrokeDistance(x, y, 8, 15, 14, 27, 2.2)); // the tail
        return d;
    };
    c.Fill([&](double x, double y) { return arrow(x, y) - 1.3; }, Rgb{0.08, 0.07, 0.06});
    c.Fill(arrow, Rgb{1.0, 0.96, 0.88});
    return c.WritePng(folder + "/arrow.png");
}

// Talk: a speech bubble with three dots, its tail pointing to (4, 28).
bool TalkCursor(const std::string& folder)
{
    Canvas c(32, 32, 0x00000000u);
    auto bubble = [](double x, double y) {
        return std::min(RoundRectDistance(x, y, 4, 4, 28, 21, 6), StrokeDistance(x, y, 10, 18, 5, 27, 2.0));
    };
    c.Fill([&](double x, double y) { return bubble(x, y) - 1.3; }, Rgb{0.08, 0.07, 0.06});
    c.Fill(bubble, Rgb{1.0, 0.96, 0.88});
    for (double cx : {10.5, 16.0, 21.5})
        c.Fill([&](double x, double y) { return CircleDistance(x, y, cx, 12.5, 1.8); }, Rgb{0.20, 0.16, 0.12});
    return c.WritePng(folder + "/talk.png");
}

} // namespace

bool WriteMenuPictures(const std::string& folder)
{
    return platform::MakeFolders(folder + "/menu") && platform::MakeFolders(folder + "/cursors") &&
           MenuBackground(folder + "/menu") && MenuPanel(folder + "/menu") && ArrowCursor(folder + "/cursors") && TalkCursor(folder + "/cursors");
}

} // namespace samplegen
