// The pictures of the duel's controls in the town level's folder: the
// trail dot and the wand's star, each duel spell's picture (its element's
// plate with the shape the player draws for it), and the spells book's
// back, entry plates, close button and the spells' icons in four looks.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace samplegen {

namespace {

struct Point {
    double x, y;
};

// The duel spells of xml/levels/main.xml: their plate's colour and the
// stroke of their way points (in a 0..120 x 0..100 box).
struct DuelSpell {
    const char* id;
    Rgb plate;
    std::vector<Point> stroke;
};

const std::vector<DuelSpell>& duel_spells()
{
    static const std::vector<DuelSpell> spells{
        {"fire_ball", Rgb{0.86, 0.30, 0.12}, {{0, 0}, {60, 100}, {120, 0}}},
        {"lightning", Rgb{0.86, 0.72, 0.16}, {{0, 0}, {100, 30}, {0, 60}, {100, 90}}},
        {"shit", Rgb{0.20, 0.46, 0.84}, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}},
        {"duhi", Rgb{0.42, 0.66, 0.28}, {{50, 0}, {100, 100}, {0, 100}, {50, 0}}},
        {"zazemlen", Rgb{0.56, 0.44, 0.78}, {{0, 0}, {0, 100}, {100, 100}}},
        {"heal", Rgb{0.92, 0.46, 0.62}, {{50, 0}, {50, 100}, {0, 50}, {100, 50}}},
        {"drain", Rgb{0.24, 0.62, 0.66}, {{0, 100}, {30, 0}, {60, 100}, {90, 0}, {120, 100}}},
    };
    return spells;
}

// The spell's plate: a disc of its colour, a lighter rim, and its stroke in
// white fitted into the disc.  `shade` darkens (below 1) or lightens
// (above 1) the plate, `grey` turns it grey.
bool SpellPicture(const std::string& path, const DuelSpell& spell, int size, double shade, bool grey)
{
    Canvas c(size, size, 0x00000000u);
    const double r = size / 2.0;
    Rgb plate = spell.plate;
    if (grey) {
        const double m = (plate.r + plate.g + plate.b) / 3.0;
        plate = Rgb{m, m, m};
    }
    plate = Rgb{std::min(plate.r * shade, 1.0), std::min(plate.g * shade, 1.0), std::min(plate.b * shade, 1.0)};
    c.Fill([&](double x, double y) { return CircleDistance(x, y, r, r, r - 1); }, Mix(plate, Rgb{1, 1, 1}, 0.35));
    c.Fill([&](double x, double y) { return CircleDistance(x, y, r, r, r - 1 - size / 16.0); }, plate);
    double width = 0, height = 0;
    for (const Point& p : spell.stroke) {
        width = std::max(width, p.x);
        height = std::max(height, p.y);
    }
    const double box = size * 0.5;
    const double scale = box / std::max(width, height);
    const double left = r - width * scale / 2.0;
    const double top = r - height * scale / 2.0;
    const double half = std::max(size / 28.0, 1.2);
    for (std::size_t i = 1; i < spell.stroke.size(); ++i) {
        const Point a{left + spell.stroke[i - 1].x * scale, top + spell.stroke[i - 1].y * scale};
        const Point b{left + spell.stroke[i].x * scale, top + spell.stroke[i].y * scale};
        c.Fill([&](double x, double y) { return StrokeDistance(x, y, a.x, a.y, b.x, b.y, half); },
               Rgb{1.0, 0.98, 0.92}, grey ? 0.6 : 1.0);
    }
    return c.WritePng(path);
}

// The trail dot, 6 x 6: a soft golden spot.
bool Dot(const std::string& path)
{
    Canvas c(6, 6, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 3, 3, 2.6); }, Rgb{1.0, 0.86, 0.36});
    return c.WritePng(path);
}

// The wand's star, 24 x 24: a pale yellow five-pointed star.
bool Star(const std::string& path)
{
    Canvas c(24, 24, 0x00000000u);
    c.Fill([](double x, double y) { return StarDistance(x, y, 12, 12.5, 11, 4.5); }, Rgb{1.0, 0.96, 0.62});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 12, 12.5, 2.5); }, Rgb{1.0, 1.0, 1.0});
    return c.WritePng(path);
}

// The book's back, 380 x 560: a leather cover with a parchment page.
bool BookBack(const std::string& path)
{
    Canvas c(380, 560, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 380, 560, 18); }, Rgb{0.36, 0.18, 0.10});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 14, 14, 366, 546, 10); },
           [](double x, double y) {
               const double grain = 0.5 + 0.5 * std::sin(x / 23.0 + y / 41.0);
               return Mix(Rgb{0.93, 0.86, 0.68}, Rgb{0.88, 0.79, 0.60}, grain);
           });
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 40, 52, 340, 52, 1.0); }, Rgb{0.55, 0.36, 0.20});
    return c.WritePng(path);
}

// A plate for an entry (300 x 56) or the close button (120 x 36) in one of
// its four looks.
bool Plate(const std::string& path, int width, int height, const Rgb& colour)
{
    Canvas c(width, height, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, width, height, 8); },
           Mix(colour, Rgb{0, 0, 0}, 0.35));
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 2, 2, width - 2, height - 2, 6); }, colour);
    return c.WritePng(path);
}

// The info tooltips' frame, 32 x 32: a dark brown box with a light rim,
// cut into nine parts by 10 px borders.
bool TooltipFrame(const std::string& path)
{
    Canvas c(32, 32, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 32, 32, 8); }, Rgb{0.86, 0.74, 0.50});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 2, 2, 30, 30, 6); }, Rgb{0.20, 0.12, 0.08},
           0.92);
    return c.WritePng(path);
}

const char* const looks[] = {"normal", "active", "selected", "disabled"};

// The town's spells of xml/levels/main.xml, drawn like the duel's.
const std::vector<DuelSpell>& global_spells()
{
    static const std::vector<DuelSpell> spells{
        {"home", Rgb{0.80, 0.52, 0.22}, {{0, 100}, {60, 0}, {120, 100}}},
        {"teleport", Rgb{0.36, 0.40, 0.86}, {{0, 100}, {0, 0}, {100, 100}, {100, 0}}},
        {"fanatizm", Rgb{0.30, 0.70, 0.74}, {{0, 0}, {100, 0}, {0, 100}, {100, 100}}},
        {"vezun", Rgb{0.90, 0.74, 0.18}, {{0, 50}, {50, 0}, {100, 50}, {50, 100}, {0, 50}}},
        {"obrazec", Rgb{0.40, 0.72, 0.40}, {{0, 0}, {0, 100}, {100, 100}, {100, 0}}},
    };
    return spells;
}

// The casting screen's back, 1024 x 768: the map shows dimmed round a
// parchment sheet whose dotted frame (100, 128) to (700, 528) is the spell
// window, with room for the buttons at its right; the sheet ends at
// y = 598, above the town's dialog bands.
bool GlobalSpellBack(const std::string& path)
{
    Canvas c(1024, 768, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 1024, 768, 0); }, Rgb{0.05, 0.04, 0.10},
           0.45);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 70, 58, 900, 598, 22); }, Rgb{0.36, 0.18, 0.10});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 84, 72, 886, 584, 14); },
           [](double x, double y) {
               const double grain = 0.5 + 0.5 * std::sin(x / 29.0 + y / 37.0);
               return Mix(Rgb{0.94, 0.88, 0.70}, Rgb{0.89, 0.81, 0.62}, grain);
           });
    for (int i = 0; i < 60; ++i) {
        const double t = i / 60.0;
        const double xs[] = {100 + 600 * t, 700, 700 - 600 * t, 100};
        const double ys[] = {128, 128 + 400 * t, 528, 528 - 400 * t};
        for (int k = 0; k < 4; ++k)
            c.Fill([&](double x, double y) { return CircleDistance(x, y, xs[k], ys[k], 1.6); }, Rgb{0.55, 0.36, 0.20});
    }
    return c.WritePng(path);
}

// A gust of the wind spells, 256 x 96: pale streaks fading at both ends.
bool WindStreaks(const std::string& path)
{
    Canvas c(256, 96, 0x00000000u);
    for (int i = 0; i < 5; ++i) {
        const double y = 14 + i * 17;
        const double from = 10 + (i % 2) * 30;
        c.Fill([&](double x, double yy) { return StrokeDistance(x, yy, from, y, from + 190, y + 6, 3.0); },
               Rgb{0.92, 0.97, 1.0}, 0.7);
    }
    return c.WritePng(path);
}

} // namespace

bool WriteDuelControlPictures(const std::string& level)
{
    const std::string spells = level + "/spells";
    const std::string duel = spells + "/duel";
    const std::string common = level + "/gui/common";
    const std::string book = level + "/gui/windows/spells_book";
    const std::string icons = book + "/icons";
    for (const std::string& f : {duel, common, icons})
        if (!platform::MakeFolders(f))
            return false;
    bool ok = Dot(spells + "/dot.png") && Star(common + "/magic_wand_star.png") &&
              BookBack(book + "/spells_book_back.png") && TooltipFrame(book + "/tooltip_frame.png");
    const Rgb entry[] = {Rgb{0.80, 0.66, 0.44}, Rgb{0.90, 0.76, 0.50}, Rgb{0.70, 0.56, 0.36}, Rgb{0.62, 0.60, 0.56}};
    const Rgb close[] = {Rgb{0.52, 0.26, 0.14}, Rgb{0.64, 0.34, 0.18}, Rgb{0.44, 0.20, 0.10}, Rgb{0.46, 0.44, 0.42}};
    for (int i = 0; i < 4; ++i) {
        ok = ok && Plate(book + "/entry_" + looks[i] + ".png", 300, 56, entry[i]) &&
             Plate(book + "/entry_deny_" + looks[i] + ".png", 300, 56, entry[3]) &&
             Plate(book + "/close_" + looks[i] + ".png", 120, 36, close[i]);
    }
    // The icon of a shield whose element has no shield spell of its own.
    const DuelSpell plain{"", Rgb{0.55, 0.55, 0.60}, {{50, 0}, {100, 20}, {90, 70}, {50, 100}, {10, 70}, {0, 20}, {50, 0}}};
    for (int i = 0; i < 4; ++i)
        ok = ok && SpellPicture(icons + "/_" + looks[i] + ".png", plain, 48, i == 1 ? 1.2 : i == 2 ? 0.8 : 1.0, i == 3);
    const std::string global = spells + "/global";
    const std::string locked = level + "/locked_buildings";
    for (const std::string& f : {global, level + "/gui/windows", locked})
        if (!platform::MakeFolders(f))
            return false;
    ok = ok && GlobalSpellBack(level + "/gui/windows/use_global_spell_back.png") &&
         WindStreaks(locked + "/wind_streaks.png");
    for (const DuelSpell& spell : global_spells()) {
        const std::string icon = icons + "/" + spell.id;
        ok = ok && SpellPicture(global + "/" + spell.id + ".png", spell, 128, 1.0, false) &&
             SpellPicture(icon + "_normal.png", spell, 48, 1.0, false) &&
             SpellPicture(icon + "_active.png", spell, 48, 1.2, false) &&
             SpellPicture(icon + "_selected.png", spell, 48, 0.8, false) &&
             SpellPicture(icon + "_disabled.png", spell, 48, 1.0, true);
    }
    // The ministry's plates show the same pictures, by group.
    const std::string ministry = level + "/gui/icons/spells";
    for (const std::string& f : {ministry + "/global", ministry + "/duel"})
        if (!platform::MakeFolders(f))
            return false;
    const auto ministry_icons = [&](const std::string& group, const DuelSpell& spell) {
        const std::string icon = ministry + "/" + group + "/" + spell.id;
        for (int i = 0; i < 4; ++i)
            if (!SpellPicture(icon + "_" + looks[i] + ".png", spell, 48, i == 1 ? 1.2 : i == 2 ? 0.8 : 1.0, i == 3))
                return false;
        return true;
    };
    for (const DuelSpell& spell : global_spells())
        ok = ok && ministry_icons("global", spell);
    for (const DuelSpell& spell : duel_spells())
        ok = ok && ministry_icons("duel", spell);
    for (const DuelSpell& spell : duel_spells()) {
        const std::string icon = icons + "/" + spell.id;
        ok = ok && SpellPicture(duel + "/" + spell.id + ".png", spell, 128, 1.0, false) &&
             SpellPicture(icon + "_normal.png", spell, 48, 1.0, false) &&
             SpellPicture(icon + "_active.png", spell, 48, 1.2, false) &&
             SpellPicture(icon + "_selected.png", spell, 48, 0.8, false) &&
             SpellPicture(icon + "_disabled.png", spell, 48, 1.0, true);
    }
    return ok;
}

bool WriteMapAndDuelSounds(const std::string& folder)
{
    // Casting rises, failing sinks; winning a duel is a fanfare, losing a
    // fall, skipping one a shrug; the wind sweeps down, a teleport hides
    // falling and shows rising, gold arrives and is gathered with a ting.
    const struct {
        const char* name;
        std::vector<double> notes;
        double seconds;
    } sounds[] = {
        {"building_locked", {196.0}, 0.10},
        {"clouds_winded", {880.0, 659.3, 493.9}, 0.12},
        {"duel_spell_applied", {587.3, 740.0, 880.0}, 0.10},
        {"duel_spell_failed", {329.6, 293.7}, 0.16},
        {"global_spell_applied", {523.3, 659.3, 784.0, 1046.5}, 0.09},
        {"global_spell_failed", {392.0, 349.2}, 0.16},
        {"duel_win", {523.3, 659.3, 784.0, 1046.5}, 0.16},
        {"duel_lose", {392.0, 329.6, 261.6}, 0.20},
        {"hero_duel_skip", {440.0, 392.0}, 0.12},
        {"morning_news", {659.3, 784.0}, 0.12},
        {"spell_wind", {987.8, 784.0, 587.3, 440.0}, 0.08},
        {"teleport_hide", {880.0, 587.3}, 0.08},
        {"teleport_show", {587.3, 880.0}, 0.08},
        {"gather_gold_item_arrive", {1318.5}, 0.06},
        {"gather_gold_item_gather", {1568.0, 2093.0}, 0.05},
    };
    for (const auto& s : sounds)
        if (!WriteNotes(folder + "/" + s.name + ".wav", s.notes, s.seconds))
            return false;
    return true;
}

// A sight of the colour, 28 x 28, centred on the pointer's spot as the
// game draws its cursors: a ring with four ticks and a dot.
bool Sight(const std::string& path, const Rgb& colour)
{
    Canvas c(28, 28, 0x00000000u);
    const Rgb rim{0.10, 0.06, 0.02};
    const std::array<std::array<double, 4>, 4> ticks{{{14, 1, 14, 7}, {14, 21, 14, 27}, {1, 14, 7, 14}, {21, 14, 27, 14}}};
    // The dark rim first, the colour inside it.
    for (const bool inner : {false, true}) {
        const double w = inner ? 1.3 : 2.6;
        const Rgb& tone = inner ? colour : rim;
        c.Fill([w](double x, double y) { return std::abs(std::hypot(x - 14, y - 14) - 9) - w; }, tone);
        for (const std::array<double, 4>& t : ticks)
            c.Fill([w, t](double x, double y) { return StrokeDistance(x, y, t[0], t[1], t[2], t[3], w * 0.7); }, tone);
        c.Fill([w](double x, double y) { return CircleDistance(x, y, 14, 14, w * 0.9); }, tone);
    }
    return c.WritePng(path);
}

bool WriteWandCursor(const std::string& gui)
{
    // The wand's star, its point at the cursor's spot; the gold game's
    // sight and the teleport's, for the mini games on the map.
    return platform::MakeFolders(gui + "/cursors") && Star(gui + "/cursors/magic_wand.png") &&
           Sight(gui + "/cursors/gather_gold.png", Rgb{1.0, 0.84, 0.30}) &&
           Sight(gui + "/cursors/teleport.png", Rgb{0.74, 0.64, 1.0});
}

} // namespace samplegen
