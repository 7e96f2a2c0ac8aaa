// The town map's signs and effects, under the level's folder: the textures
// of the job and home icons (icons/), of the teleport, the gold game's
// pieces, the floating effects, the not-eaten alarm and the task signs
// (gui/common/) and of the town hall's animation (anims/), whose
// animations tools/a3d/map_icons.txt describes; and the town hall's job
// icon (gui/icons/job/).
// Animation textures are named "texture_<n>_...", which the scene's
// resources leave to their animations.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplegen {

namespace {

const Rgb dark{0.20, 0.12, 0.06};

// A briefcase of w x h from (x, y): a brown case with a handle and a clasp.
void Briefcase(Canvas& c, double x, double y, double w, double h)
{
    const double lid = y + h * 0.28;
    c.Fill([&](double px, double py) {
        return std::max(RoundRectDistance(px, py, x + w * 0.34, y, x + w * 0.66, lid + 2, 3),
                        -RoundRectDistance(px, py, x + w * 0.42, y + h * 0.09, x + w * 0.58, lid + 2, 1));
    }, dark);
    c.Fill([&](double px, double py) { return RoundRectDistance(px, py, x, lid, x + w, y + h, 3); },
           Rgb{0.56, 0.34, 0.16});
    c.Fill([&](double px, double py) { return StrokeDistance(px, py, x + 1, lid + h * 0.28, x + w - 1, lid + h * 0.28, 1); },
           dark);
    c.Fill([&](double px, double py) { return RoundRectDistance(px, py, x + w * 0.44, lid + h * 0.2, x + w * 0.56, lid + h * 0.38, 1); },
           Rgb{1.0, 0.82, 0.30});
}

// The job icon's texture: the briefcase on a gold disc, 40 x 40.
bool JobIcon(const std::string& path)
{
    Canvas c(40, 40, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 20, 20, 19); }, dark);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 20, 20, 17); }, Rgb{1.0, 0.84, 0.36});
    Briefcase(c, 9, 10, 22, 20);
    return c.WritePng(path);
}

// The home icon's texture: a red-roofed house on a pale disc, 36 x 36.
bool HomeIcon(const std::string& path)
{
    Canvas c(36, 36, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 18, 18, 17); }, dark);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 18, 18, 15); }, Rgb{0.96, 0.94, 0.84});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 11, 17, 25, 27, 1); }, Rgb{0.98, 0.86, 0.62});
    c.Fill([](double x, double y) { return std::max(y - 18, std::abs(x - 18) * 0.9 - (y - 7)); }, Rgb{0.76, 0.20, 0.14});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 16, 21, 20, 27, 1); }, Rgb{0.40, 0.24, 0.12});
    return c.WritePng(path);
}

// The teleport's swirl: a violet ring with a soft glow and two bright
// arcs, 96 x 96.
bool TeleportSwirl(const std::string& path)
{
    Canvas c(96, 96, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 48, 48, 46); }, Rgb{0.56, 0.50, 1.0}, 0.25);
    c.Fill([](double x, double y) { return std::abs(std::hypot(x - 48, y - 48) - 36) - 6; }, Rgb{0.62, 0.46, 1.0},
           0.8);
    c.Fill([](double x, double y) {
        const double ring = std::abs(std::hypot(x - 48, y - 48) - 36) - 2.5;
        return std::max(ring, -(x - 48) * (y - 48) / 40.0);
    }, Rgb{0.92, 0.90, 1.0});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 48, 48, 12); }, Rgb{0.86, 0.82, 1.0}, 0.5);
    return c.WritePng(path);
}

// The not-eaten alarm's plate: a red board with a plate, a fork, a knife
// and an exclamation mark, 200 x 64.
bool AlarmPlate(const std::string& path)
{
    Canvas c(200, 64, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 1, 199, 63, 12); }, Rgb{0.36, 0.04, 0.04});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 4, 4, 196, 60, 10); },
           [](double, double y) { return Mix(Rgb{0.94, 0.30, 0.22}, Rgb{0.70, 0.10, 0.08}, y / 64); });
    c.Fill([](double x, double y) { return CircleDistance(x, y, 100, 32, 22); }, Rgb{0.98, 0.96, 0.92});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 100, 32, 15); }, Rgb{0.86, 0.84, 0.80});
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 66, 12, 66, 52, 2); }, Rgb{0.96, 0.96, 0.98});
    for (const double tine : {61.0, 66.0, 71.0})
        c.Fill([&](double x, double y) { return StrokeDistance(x, y, tine, 10, tine, 22, 1); }, Rgb{0.96, 0.96, 0.98});
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 134, 12, 134, 52, 2.5); }, Rgb{0.96, 0.96, 0.98});
    for (const double x0 : {24.0, 176.0}) {
        c.Fill([&](double x, double y) { return StrokeDistance(x, y, x0, 14, x0, 38, 4); }, Rgb{1.0, 0.92, 0.40});
        c.Fill([&](double x, double y) { return CircleDistance(x, y, x0, 49, 4.5); }, Rgb{1.0, 0.92, 0.40});
    }
    return c.WritePng(path);
}

// The tutorial's marker over the building to go to: a gold arrow pointing
// down, with a dark rim, 48 x 56.
bool TargetArrow(const std::string& path)
{
    Canvas c(48, 56, 0x00000000u);
    const auto arrow = [](double inset) {
        return [inset](double x, double y) {
            const double shaft = RoundRectDistance(x, y, 14 + inset, 2 + inset, 34 - inset, 30, 3);
            const double head = std::max(y - (54 - inset), std::abs(x - 24) - (54 - inset - y) * 0.85);
            return std::min(shaft, std::max(head, 26 + inset * 0.5 - y));
        };
    };
    c.Fill(arrow(0), Rgb{0.30, 0.18, 0.04});
    c.Fill(arrow(3), [](double, double y) { return Mix(Rgb{1.0, 0.92, 0.42}, Rgb{0.94, 0.62, 0.10}, y / 56); });
    return c.WritePng(path);
}

// The town hall, 200 x 170: a wide stone hall with columns, a pediment and
// a clock tower; the clock's face is left for the hand and the flag pole
// for the flag of the animation.
bool TownHall(const std::string& folder)
{
    Canvas c(200, 170, 0x00000000u);
    const Rgb stone{0.82, 0.80, 0.76};
    const Rgb shade{0.60, 0.58, 0.56};
    const Rgb roof{0.30, 0.38, 0.58};
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 100, 2, 100, 30, 1); }, dark);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 80, 28, 120, 100, 2); }, stone);
    c.Fill([&](double x, double y) { return std::max(y - 32, std::abs(x - 100) * 1.2 - (y - 10)); }, roof);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 100, 52, 13); }, dark);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 100, 52, 11); }, Rgb{0.98, 0.96, 0.86});
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 8, 92, 192, 168, 2); }, stone);
    c.Fill([&](double x, double y) { return std::max(y - 94, std::abs(x - 100) * 0.32 - (y - 66)); }, roof);
    for (int i = 0; i < 6; ++i) {
        const double cx = 24 + i * 30.4;
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, cx - 5, 100, cx + 5, 160, 2); }, shade);
    }
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 4, 158, 196, 168, 2); }, shade);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 90, 124, 110, 160, 4); }, Rgb{0.40, 0.26, 0.14});
    if (!c.WritePng(folder + "/texture_1_ratusha.png"))
        return false;

    Canvas flag(26, 16, 0x00000000u);
    flag.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 26, 16, 1); },
              [](double, double y) { return y < 8 ? Rgb{0.96, 0.96, 0.96} : Rgb{0.80, 0.16, 0.14}; });
    if (!flag.WritePng(folder + "/texture_2_ratusha_flag.png"))
        return false;

    Canvas hand(4, 12, 0x00000000u);
    hand.Fill([](double x, double y) { return StrokeDistance(x, y, 2, 1.5, 2, 10.5, 1.2); }, dark);
    return hand.WritePng(folder + "/texture_3_ratusha_hand.png");
}

// The town hall's job icon in the building's tooltip: the briefcase, 32 x 32.
bool JobPicture(const std::string& path)
{
    Canvas c(32, 32, 0x00000000u);
    Briefcase(c, 3, 4, 26, 24);
    return c.WritePng(path);
}

// A task sign: a ring of the colour round a pale disc holding an
// exclamation mark, size x size.
bool TaskSign(const std::string& path, int size, Rgb ring)
{
    Canvas c(size, size, 0x00000000u);
    const double r = size / 2.0;
    c.Fill([&](double x, double y) { return CircleDistance(x, y, r, r, r - 1); }, dark);
    c.Fill([&](double x, double y) { return CircleDistance(x, y, r, r, r - 2); }, ring);
    c.Fill([&](double x, double y) { return CircleDistance(x, y, r, r, r * 0.68); }, Rgb{0.98, 0.96, 0.88});
    c.Fill([&](double x, double y) { return StrokeDistance(x, y, r, r * 0.55, r, r * 1.1, size / 14.0); }, dark);
    c.Fill([&](double x, double y) { return CircleDistance(x, y, r, r * 1.4, size / 12.0); }, dark);
    return c.WritePng(path);
}

// One gold coin of radius r centred at (cx, cy): a dark rim, the gold face
// lit from the top left and a raised ring.
void Coin(Canvas& c, double cx, double cy, double r)
{
    c.Fill([&](double x, double y) { return CircleDistance(x, y, cx, cy, r); }, Rgb{0.46, 0.30, 0.04});
    c.Fill([&](double x, double y) { return CircleDistance(x, y, cx, cy, r - 2); },
           [&](double x, double y) {
               return Mix(Rgb{1.0, 0.92, 0.46}, Rgb{0.86, 0.58, 0.10}, ((x - cx) + (y - cy)) / (4 * r) + 0.5);
           });
    c.Fill([&](double x, double y) { return std::abs(std::hypot(x - cx, y - cy) - r * 0.62) - 1.2; },
           Rgb{0.72, 0.48, 0.08});
}

// The pieces of gold the gold game scatters over the map: a coin (g1), a
// pile of three (g2) and a filled purse (g3), each 48 x 48 round its
// middle, which the animations put at the piece's place.
bool GoldPieces(const std::string& common)
{
    Canvas coin(48, 48, 0x00000000u);
    Coin(coin, 24, 24, 15);
    Canvas pile(48, 48, 0x00000000u);
    Coin(pile, 15, 30, 11);
    Coin(pile, 33, 30, 11);
    Coin(pile, 24, 16, 11);
    Canvas purse(48, 48, 0x00000000u);
    purse.Fill([](double x, double y) { return CircleDistance(x, y, 24, 29, 16); }, Rgb{0.30, 0.16, 0.06});
    purse.Fill([](double x, double y) { return CircleDistance(x, y, 24, 29, 14); }, Rgb{0.56, 0.34, 0.14});
    purse.Fill([](double x, double y) { return RoundRectDistance(x, y, 17, 9, 31, 15, 2); }, Rgb{0.30, 0.16, 0.06});
    purse.Fill([](double x, double y) { return StrokeDistance(x, y, 17, 14, 31, 14, 1.5); }, Rgb{1.0, 0.84, 0.30});
    Coin(purse, 24, 30, 8);
    return coin.WritePng(common + "/texture_1_gather_gold_g1.png") &&
           pile.WritePng(common + "/texture_1_gather_gold_g2.png") &&
           purse.WritePng(common + "/texture_1_gather_gold_g3.png");
}

// The scene's floating effects: a coin for the wage that drops into the
// money and the money that leaves it, and the signs of a stat spent (a red
// minus) and gained (a green plus), each on a disc with a dark rim.
bool EffectSigns(const std::string& common)
{
    Canvas coin(24, 24, 0x00000000u);
    Coin(coin, 12, 12, 11);
    const auto sign = [](const Rgb& disc, bool plus) {
        Canvas c(24, 24, 0x00000000u);
        c.Fill([](double x, double y) { return CircleDistance(x, y, 12, 12, 11); }, dark);
        c.Fill([](double x, double y) { return CircleDistance(x, y, 12, 12, 9.5); }, disc);
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 7, 12, 17, 12, 1.8); }, Rgb{1.0, 1.0, 1.0});
        if (plus)
            c.Fill([](double x, double y) { return StrokeDistance(x, y, 12, 7, 12, 17, 1.8); }, Rgb{1.0, 1.0, 1.0});
        return c;
    };
    return coin.WritePng(common + "/texture_1_effect_coin.png") &&
           sign(Rgb{0.86, 0.20, 0.16}, false).WritePng(common + "/texture_1_effect_spend.png") &&
           sign(Rgb{0.24, 0.66, 0.26}, true).WritePng(common + "/texture_1_effect_get.png");
}

} // namespace

bool WriteTownIconPictures(const std::string& level)
{
    const std::string icons = level + "/icons", common = level + "/gui/common", anims = level + "/anims";
    const std::string jobs = level + "/gui/icons/job";
    for (const std::string& folder : {icons, common, anims, jobs})
        if (!platform::MakeFolders(folder))
            return false;
    return JobIcon(icons + "/texture_1_job.png") && HomeIcon(icons + "/texture_1_home.png") &&
           TeleportSwirl(common + "/texture_1_teleport.png") && AlarmPlate(common + "/texture_1_not_eat_alarm.png") &&
           TargetArrow(common + "/texture_1_tutorial_building_target.png") &&
           TownHall(anims) && JobPicture(jobs + "/ratusha_normal.png") && GoldPieces(common) &&
           EffectSigns(common) &&
           // The stand-in of the gathered amount the game draws, so that
           // its animation loads without a missing file.
           Canvas(50, 50, 0x00000000u).WritePng(common + "/@Damage_value.png") &&
           TaskSign(common + "/texture_1_current_task.png", 32, Rgb{1.0, 0.74, 0.16}) &&
           TaskSign(common + "/texture_1_secondary_task.png", 20, Rgb{0.58, 0.70, 0.86});
}

} // namespace samplegen
