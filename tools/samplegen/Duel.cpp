// The duel window's pictures in the town level's folder: the textures of
// the duel's animations (the stadium backdrop, effects and shields by
// element, the outcome banners) beside the animations in gui/windows/duel,
// and the pictures its layout names (the drawing area's back and its mask,
// the bars, the item circle, the shields panel's plates, the buttons'
// plate) in gui/windows/duel_gui, since the scene's resources take only
// the animations of a folder that holds some.

#include "Canvas.h"
#include "SampleMedia.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>

namespace samplegen {

namespace {

// The stadium at dusk, 1024 x 768: sky, stands and the sandy arena.
bool Backdrop(const std::string& path)
{
    Canvas c(1024, 768);
    c.Paint([](double, double y) {
        if (y < 300)
            return Mix(Rgb{0.16, 0.18, 0.34}, Rgb{0.78, 0.52, 0.40}, y / 300);
        if (y < 440)
            return Mix(Rgb{0.36, 0.26, 0.22}, Rgb{0.28, 0.20, 0.18}, (y - 300) / 140);
        return Mix(Rgb{0.86, 0.74, 0.50}, Rgb{0.70, 0.56, 0.36}, (y - 440) / 328);
    });
    for (int row = 0; row < 4; ++row)
        c.Fill([row](double x, double y) { return std::abs(y - (318 + row * 34)) - 2 + 0 * x; },
               Rgb{0.46, 0.34, 0.28});
    return c.WritePng(path);
}

bool Plate(const std::string& path, int w, int h, Rgb colour, double opacity)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 1, 1, w - 1.0, h - 1.0, 8); }, colour, opacity);
    return c.WritePng(path);
}

// Fully opaque: every point of the drawing area takes strokes.
bool Mask(const std::string& path, int w, int h)
{
    return Canvas(w, h, 0xFFFFFFFFu).WritePng(path);
}

bool Bar(const std::string& path, int w, int h, Rgb colour)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, h / 2.0); },
           [&](double, double y) { return Mix(colour, Rgb{colour.r * 0.6, colour.g * 0.6, colour.b * 0.6}, y / h); });
    return c.WritePng(path);
}

bool Frame(const std::string& path, int w, int h)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) {
        const double outer = RoundRectDistance(x, y, 0, 0, w, h, h / 2.0);
        return std::max(outer, -RoundRectDistance(x, y, 3, 3, w - 3.0, h - 3.0, h / 2.0 - 3));
    }, Rgb{0.94, 0.86, 0.62});
    return c.WritePng(path);
}

bool Heart(const std::string& path)
{
    Canvas c(28, 28, 0x00000000u);
    c.Fill([](double x, double y) {
        return std::min({CircleDistance(x, y, 9, 10, 6), CircleDistance(x, y, 19, 10, 6),
                         std::max(std::abs(x - 14) + (y - 24) * 0.9, 10 - y)});
    }, Rgb{0.86, 0.20, 0.24});
    return c.WritePng(path);
}

bool Drop(const std::string& path)
{
    Canvas c(28, 28, 0x00000000u);
    c.Fill([](double x, double y) { return std::min(CircleDistance(x, y, 14, 17, 8), std::abs(x - 14) * 1.4 + y - 22); },
           Rgb{0.30, 0.52, 0.94});
    return c.WritePng(path);
}

// A ball of the element's colour with a bright core, 96 x 96.
bool Effect(const std::string& path, Rgb colour)
{
    Canvas c(96, 96, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 48, 48, 44); }, colour, 0.55);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 48, 48, 26); }, Mix(colour, Rgb{1, 1, 1}, 0.5));
    return c.WritePng(path);
}

// A shield of the element: a ring, 140 x 160.
bool Shield(const std::string& path, Rgb colour)
{
    Canvas c(140, 160, 0x00000000u);
    c.Fill([](double x, double y) {
        const double d = std::hypot((x - 70) / 64, (y - 80) / 74) * 64 - 64;
        return std::max(d, -(d + 10));
    }, colour, 0.8);
    return c.WritePng(path);
}

bool Banner(const std::string& path, Rgb colour, const std::string& words)
{
    Canvas c(420, 120, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 4, 4, 416, 116, 24); }, colour, 0.9);
    c.Fill([](double x, double y) { return StarDistance(x, y, 60, 60, 40, 18); }, Rgb{1.0, 0.88, 0.40});
    c.Fill([](double x, double y) { return StarDistance(x, y, 360, 60, 40, 18); }, Rgb{1.0, 0.88, 0.40});
    DrawLabel(c, words, 4.5, Rgb{1.0, 0.96, 0.86});
    return c.WritePng(path);
}

// The shields panel's tab, as wide as the panel (65 px): flat where it
// rests against the screen's edge (the left for the hero, the right for the
// opponent), rounded on the inner side round the spell's icon of 48, with
// its point towards the middle of the screen.
bool Pipka(const std::string& path, bool inverted)
{
    Canvas c(65, 64, 0x00000000u);
    c.Fill([inverted](double x, double y) {
        const double px = inverted ? 65 - x : x;
        const double point = std::max(std::abs(y - 32) + px - 65, 40 - px);
        return std::min(RoundRectDistance(px, y, -12, 2, 52, 62, 10), point);
    }, Rgb{0.30, 0.28, 0.36}, 0.85);
    return c.WritePng(path);
}

} // namespace

bool WriteLanguageLevelPictures(const std::string& level)
{
    const std::string duel = level + "/gui/windows/duel";
    return platform::MakeFolders(duel) && Plate(duel + "/circle_back.png", 64, 64, Rgb{0.94, 0.86, 0.62}, 0.9);
}

bool WriteDuelPictures(const std::string& level_folder)
{
    const std::string f = level_folder + "/gui/windows/duel";
    const std::string g = level_folder + "/gui/windows/duel_gui";
    const Rgb fire{0.96, 0.44, 0.16}, water{0.24, 0.56, 0.96}, otvrat{0.46, 0.72, 0.30}, energo{0.80, 0.76, 0.20};
    // The stand-ins of the two textures the game replaces, so that the
    // animations load without a missing file.
    return platform::MakeFolders(f) && platform::MakeFolders(g) && Backdrop(f + "/stadium.png") &&
           Canvas(120, 140, 0x00000000u).WritePng(f + "/@character_texture.png") &&
           Canvas(50, 50, 0x00000000u).WritePng(f + "/@Damage_value.png") &&
           Plate(f + "/damage_back.png", 76, 40, Rgb{0.14, 0.08, 0.12}, 0.78) &&
           Plate(g + "/draw_spell_back.png", 512, 384, Rgb{0.12, 0.10, 0.20}, 0.55) &&
           Mask(g + "/draw_spell_mask.png", 512, 384) &&
           Pipka(g + "/pipka_back.png", false) && Pipka(g + "/pipka_back_inverted.png", true) &&
           Plate(g + "/button_back.png", 180, 48, Rgb{0.42, 0.26, 0.18}, 1.0) && Frame(g + "/bar_frame.png", 220, 24) &&
           Bar(g + "/morale_bar.png", 220, 24, Rgb{0.86, 0.24, 0.26}) && Bar(g + "/mana_bar.png", 220, 24, water) &&
           Plate(g + "/box_panel.png", 360, 180, Rgb{0.20, 0.16, 0.26}, 1.0) &&
           Plate(g + "/box_button.png", 120, 40, Rgb{0.42, 0.26, 0.18}, 1.0) && Heart(g + "/morale_icon.png") && Drop(g + "/mana_icon.png") && Effect(f + "/effect_fire.png", fire) &&
           Effect(f + "/effect_water.png", water) && Effect(f + "/effect_otvrat.png", otvrat) &&
           Effect(f + "/effect_energo.png", energo) &&
           Shield(f + "/shield_fire.png", fire) && Shield(f + "/shield_water.png", water) &&
           Shield(f + "/shield_otvrat.png", otvrat) &&
           Shield(f + "/shield_energo.png", energo) && Effect(f + "/effect_fail.png", Rgb{0.5, 0.5, 0.5}) &&
           Banner(f + "/banner_win.png", Rgb{0.20, 0.52, 0.26}, "YOU WIN") &&
           Banner(f + "/banner_lose.png", Rgb{0.50, 0.16, 0.16}, "YOU LOSE");
}

} // namespace samplegen
