// The main menu's pictures in the game's gui folder.  Under main_menu/, the
// folder of its animations (whose pictures are their textures only): the
// six buttons' plates with their labels in block capitals (start_normal.png
// and start_active.png and so on; 300 x 64, the log-off button 200 x 44),
// the glow behind a button (button_back.png and button_back_small.png),
// the sky of the animated background (sky.png, 1024 x 768) with its drifting
// cloud (cloud.png).  Under menu/: the new-or-continue window (new_or_continue.png,
// 420 x 300, a parchment band under its title), the profiles screen's backdrop (profiles_back.png), list
// (profiles/profiles.png, 460 x 420, a parchment band under its title),
// row (profile_row.png, 400 x 64) and selected frame
// (profile_selected.png), its buttons (profile_button.png, 148 x 48),
// the pause menu's window (game_menu/background.png, 360 x 330, with its
// title's band), and the
// cursor cursors/normal.png (32 x 32, the tip at 2, 2).  The a3d
// descriptions of tools/a3d/main_menu.txt put the plates and the sky into
// animations.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace samplegen {

namespace {

// A plate with a gold rim and the label; the active look is lighter.
bool ButtonPlate(const std::string& path, int w, int h, const std::string& label, bool active)
{
    Canvas c(w, h, 0x00000000u);
    const Rgb rim = active ? Rgb{1.0, 0.86, 0.45} : Rgb{0.80, 0.62, 0.30};
    const Rgb top = active ? Rgb{0.52, 0.30, 0.20} : Rgb{0.36, 0.20, 0.14};
    const Rgb bottom = active ? Rgb{0.34, 0.18, 0.12} : Rgb{0.22, 0.12, 0.09};
    const double r = h * 0.4;
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 1, 1, w - 1, h - 1, r); }, rim);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 4, 4, w - 4, h - 4, r - 3); },
           [&](double, double y) { return Mix(top, bottom, y / h); });
    DrawLabel(c, label, h >= 60 ? 4.0 : 3.0, active ? Rgb{1.0, 1.0, 0.94} : Rgb{1.0, 0.90, 0.66});
    return c.WritePng(path);
}

// A soft glow larger than a plate, drawn behind it.
bool ButtonBack(const std::string& path, int w, int h)
{
    Canvas c(w, h, 0x00000000u);
    for (int i = 0; i < 6; ++i) {
        const double inset = i * 3.0;
        c.Fill([&](double x, double y) {
            return RoundRectDistance(x, y, inset, inset, w - inset, h - inset, h * 0.5 - inset);
        }, Rgb{1.0, 0.78, 0.40}, 0.10);
    }
    return c.WritePng(path);
}

// Dusk over the town, as the menu picture, for the animated background.
bool Sky(const std::string& path)
{
    constexpr int kW = 1024, kH = 768;
    Canvas c(kW, kH);
    const Rgb top{0.08, 0.12, 0.30}, horizon{0.93, 0.58, 0.30};
    c.Paint([&](double, double y) { return Mix(top, horizon, std::clamp(y / 560.0, 0.0, 1.0)); });
    c.Fill([](double x, double y) { return CircleDistance(x, y, 300, 560, 70); }, Rgb{1.0, 0.86, 0.55});
    auto roofs = [](double x, double y) {
        const double period = 128, phase = std::fmod(x, period) / period;
        return 590 - 60 * (1 - std::abs(2 * phase - 1)) - y;
    };
    c.Fill(roofs, Rgb{0.10, 0.07, 0.09});
    for (int i = 0; i < 8; ++i) {
        const double x = 40 + i * 128.0, y = 640 + (i % 3) * 24.0;
        c.Fill([&](double px, double py) { return RoundRectDistance(px, py, x, y, x + 18, y + 22, 2); },
               Rgb{1.0, 0.80, 0.40});
    }
    return c.WritePng(path);
}

bool Cloud(const std::string& path)
{
    Canvas c(320, 120, 0x00000000u);
    c.Fill([](double x, double y) {
        return std::min({CircleDistance(x, y, 90, 70, 44), CircleDistance(x, y, 160, 52, 50),
                         CircleDistance(x, y, 230, 72, 40), RoundRectDistance(x, y, 60, 70, 260, 110, 20)});
    }, Rgb{0.98, 0.86, 0.78}, 0.55);
    return c.WritePng(path);
}

// A framed board: a gold rim round a dark brown middle.
// A dark board in a gold rim; a window whose title takes the dark title
// style gets a parchment band under it, `band` wide from `band_top` down.
bool Board(const std::string& path, int w, int h, double opacity, int band_top = -1, int band = 0)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 1, 1, w - 1, h - 1, 18); },
           Rgb{0.78, 0.62, 0.32});
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 5, 5, w - 5, h - 5, 14); },
           Rgb{0.14, 0.09, 0.08}, opacity);
    if (band_top >= 0) {
        const double left = (w - band) / 2.0, right = (w + band) / 2.0;
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, left, band_top, right, band_top + 34, 10); },
               Rgb{0.95, 0.90, 0.76});
    }
    return c.WritePng(path);
}

bool Frame(const std::string& path, int w, int h)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) {
        const double outer = RoundRectDistance(x, y, 1, 1, w - 1, h - 1, 10);
        const double inner = RoundRectDistance(x, y, 4, 4, w - 4, h - 4, 8);
        return std::max(outer, -inner);
    }, Rgb{1.0, 0.86, 0.40});
    return c.WritePng(path);
}

// The profiles list, 460 x 420: the board with a parchment band along its
// top, where the window title's dark text stands.
bool ProfilesList(const std::string& path)
{
    const int w = 460, h = 420;
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 1, 1, w - 1, h - 1, 18); },
           Rgb{0.78, 0.62, 0.32});
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 5, 5, w - 5, h - 5, 14); },
           Rgb{0.14, 0.09, 0.08}, 0.85);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 110, 10, 350, 46, 10); }, Rgb{0.95, 0.90, 0.76});
    return c.WritePng(path);
}

bool ProfilesBack(const std::string& path)
{
    // A round stone stage at the bottom left in a soft light, the chosen
    // row's hero standing on its top; with no row chosen it stands empty.
    Canvas c(420, 768, 0x00000000u);
    const auto ellipse = [](double x, double y, double cx, double cy, double rx, double ry) {
        return CircleDistance(x, cy + (y - cy) * rx / ry, cx, cy, rx) * ry / rx;
    };
    for (int ring = 0; ring < 6; ++ring)
        c.Fill([&](double x, double y) { return ellipse(x, y, 160, 610, 70 + ring * 10, 100 + ring * 12); },
               Rgb{1.0, 0.90, 0.62}, 0.05);
    const Rgb stone{0.46, 0.36, 0.30};
    const Rgb rim{0.16, 0.10, 0.08};
    const auto drum = [&](double x, double y) {
        return std::min({ellipse(x, y, 160, 702, 74, 17), ellipse(x, y, 160, 668, 74, 17),
                         std::max({86 - x, x - 234, 668 - y, y - 702})});
    };
    c.Fill(drum, rim);
    c.Fill([&](double x, double y) { return drum(x, y) + 2; },
           [&](double, double y) { return Mix(stone, Rgb{0.24, 0.18, 0.16}, (y - 668) / 50); });
    c.Fill([&](double x, double y) { return ellipse(x, y, 160, 668, 72, 15); },
           [&](double, double y) { return Mix(Rgb{0.72, 0.60, 0.48}, stone, (y - 653) / 30); });
    return c.WritePng(path);
}

bool NormalCursor(const std::string& path)
{
    Canvas c(32, 32, 0x00000000u);
    auto arrow = [](double x, double y) {
        const double left = 3 - x;
        const double diagonal = ((x - 3) - (y - 3)) / std::sqrt(2.0);
        const double bottom = (y - 3) + 0.45 * (x - 3) - 19;
        return std::min(std::max({left, diagonal, bottom}), StrokeDistance(x, y, 8, 15, 14, 27, 2.2));
    };
    c.Fill([&](double x, double y) { return arrow(x, y) - 1.3; }, Rgb{0.20, 0.10, 0.04});
    c.Fill(arrow, Rgb{1.0, 0.88, 0.52});
    return c.WritePng(path);
}

} // namespace

void DrawBlockLabel(Canvas& canvas, const std::string& text, double cell, const Rgb& colour)
{
    DrawLabel(canvas, text, cell, colour);
}

bool WriteMainMenuPictures(const std::string& folder)
{
    const std::string menu = folder + "/main_menu";
    if (!platform::MakeFolders(menu) || !platform::MakeFolders(folder + "/menu") || !platform::MakeFolders(folder + "/cursors") ||
        !platform::MakeFolders(folder + "/profiles") || !platform::MakeFolders(folder + "/game_menu"))
        return false;
    const struct {
        const char* name;
        const char* label;
        int w, h;
    } buttons[] = {
        {"start", "START", 300, 64},     {"highscores", "HIGH SCORES", 300, 64}, {"options", "OPTIONS", 300, 64},
        {"credits", "CREDITS", 300, 64}, {"exit", "EXIT", 300, 64},              {"logoff", "LOG OFF", 200, 44},
    };
    for (const auto& b : buttons)
        for (bool active : {false, true})
            if (!ButtonPlate(menu + "/" + b.name + (active ? "_active.png" : "_normal.png"), b.w, b.h, b.label,
                             active))
                return false;
    return ButtonBack(menu + "/button_back.png", 324, 88) && ButtonBack(menu + "/button_back_small.png", 224, 68) &&
           Sky(menu + "/sky.png") && Cloud(menu + "/cloud.png") && Board(folder + "/menu/new_or_continue.png", 420, 300, 0.95, 19, 240) &&
           ProfilesList(folder + "/profiles/profiles.png") && Board(folder + "/menu/profile_row.png", 400, 64, 0.9) &&
           Frame(folder + "/menu/profile_selected.png", 400, 64) && Board(folder + "/menu/profile_button.png", 148, 48, 1.0) &&
           ProfilesBack(folder + "/menu/profiles_back.png") && Board(folder + "/game_menu/background.png", 360, 330, 0.95, 13, 160) &&
           NormalCursor(folder + "/cursors/normal.png");
}

} // namespace samplegen
