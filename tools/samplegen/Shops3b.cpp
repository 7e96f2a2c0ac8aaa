// The atelier: the hero's clothing variants as layers (hats, shirts,
// trousers and skirts, each a white mask the game tints), the items' icons
// under the level's gui/icons/clothings/<set>/, the sub-groups' icons, the
// shop screen's panels and buttons, and the atelier on the town map.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplegen {

namespace {

const Rgb kWhite{1.0, 1.0, 1.0};
const Rgb kShade{0.78, 0.78, 0.78};
const Rgb kInk{0.20, 0.16, 0.14};

bool Write(const Canvas& c, const std::string& folder, const std::string& name)
{
    return platform::MakeFolders(folder) && c.WritePng(folder + "/" + name + ".png");
}

// --- The hero's variants (positions in gui/character/hero/layer_positions.xml) ---

// The hats, 44 x 18 from (10, 0): a cap, a brimmed hat with a band, a
// pointed wizard's hat (its brim alone fits the box; the cone rises out of
// the picture's top, so it is drawn down to the brim).
bool Hat(const std::string& folder, int variant)
{
    Canvas mask(44, 18, 0x00000000u);
    if (variant == 1) {
        mask.Fill([](double x, double y) { return std::max(CircleDistance(x, y, 22, 16, 16), y - 13); },
                  [](double x, double) { return Mix(kWhite, kShade, std::abs(x - 22) / 22); });
        mask.Fill([](double x, double y) { return RoundRectDistance(x, y, 4, 11, 40, 15, 2); }, kShade);
    } else if (variant == 2) {
        mask.Fill([](double x, double y) { return RoundRectDistance(x, y, 10, 1, 34, 14, 3); }, kWhite);
        mask.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 12, 43, 17, 2); }, kShade);
    } else {
        mask.Fill([](double x, double y) { return std::max(y - 14.0, std::abs(x - 22) - (y * 0.9)); }, kWhite);
        mask.Fill([](double x, double y) { return RoundRectDistance(x, y, 2, 12, 42, 17, 2); }, kShade);
    }
    if (!Write(mask, folder, "fill_white"))
        return false;
    if (variant != 2)
        return true;
    Canvas band(44, 18, 0x00000000u);
    band.Fill([](double x, double y) { return RoundRectDistance(x, y, 10, 9, 34, 12, 1); }, kWhite);
    return Write(band, folder, "fill_white_2");
}

// Shirts 2 to 4, 40 x 40 from (12, 40): a striped one with a collar of
// its own colour, a tunic with a V neck and short sleeves, and the long
// one the hero wears of his own, which the atelier does not sell.
bool Shirt(const std::string& folder, int variant)
{
    Canvas mask(40, 40, 0x00000000u);
    const double bottom = variant == 4 ? 40 : 34;
    if (variant == 3)
        mask.Fill([](double x, double y) {
            return std::max(RoundRectDistance(x, y, 8, 0, 32, 36, 4), 12 - 1.2 * std::abs(x - 20) - y);
        }, [](double x, double) { return Mix(kWhite, kShade, std::abs(x - 20) / 20); });
    else
        mask.Fill([bottom](double x, double y) { return RoundRectDistance(x, y, 8, 0, 32, bottom, 4); },
                  [](double x, double) { return Mix(kWhite, kShade, std::abs(x - 20) / 20); });
    // The sleeves: long ones, or the tunic's short ones.
    const double sleeve = variant == 3 ? 12 : 22, spread = variant == 3 ? 2 : 3;
    mask.Fill([=](double x, double y) { return StrokeDistance(x, y, 6, 3, 6 - spread, sleeve, 4); }, kShade);
    mask.Fill([=](double x, double y) { return StrokeDistance(x, y, 34, 3, 34 + spread, sleeve, 4); }, kShade);
    if (variant == 2)
        for (const double y0 : {8.0, 16.0, 24.0})
            mask.Fill([y0](double x, double y) { return std::max(std::abs(y - y0) - 1.0, std::abs(x - 20) - 11); },
                      kShade);
    if (!Write(mask, folder, "fill_white"))
        return false;
    Canvas buttons(40, 40, 0x00000000u);
    // The tunic's neck leaves room for two buttons below it.
    for (const double y0 : {10.0, 20.0, 30.0})
        if (variant != 3 || y0 > 12)
            buttons.Fill([y0](double x, double y) { return CircleDistance(x, y, 20, y0, 1.6); }, kInk);
    if (!Write(buttons, folder, "buttons"))
        return false;
    if (variant != 2)
        return true;
    Canvas collar(40, 40, 0x00000000u);
    collar.Fill([](double x, double y) { return std::max(std::abs(y - 2) - 2.5, std::abs(x - 20) - 9.0); }, kWhite);
    return Write(collar, folder, "fill_white_2");
}

// Trousers 2 to 4, 32 x 36 from (16, 76): shorts, knee breeches with a
// belt, and the hero's own wide trousers with a belt, not on sale.
bool Pantaloons(const std::string& folder, int variant)
{
    Canvas mask(32, 36, 0x00000000u);
    const double leg = variant == 2 ? 20 : variant == 3 ? 27 : 36;
    mask.Fill([](double x, double y) { return RoundRectDistance(x, y, 2, 0, 30, 12, 2); }, kWhite);
    mask.Fill([leg](double x, double y) { return RoundRectDistance(x, y, 1, 6, 15, leg, 3); }, kWhite);
    mask.Fill([leg](double x, double y) { return RoundRectDistance(x, y, 17, 6, 31, leg, 3); }, kShade);
    if (variant == 3)
        for (const double x0 : {8.0, 24.0})
            mask.Fill([x0](double x, double y) { return std::max(std::abs(y - 24) - 1.5, std::abs(x - x0) - 7.0); },
                      kShade);
    if (!Write(mask, folder, "fill_white"))
        return false;
    if (variant == 2)
        return true;
    Canvas belt(32, 6, 0x00000000u);
    belt.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 0, 31, 6, 1); }, kWhite);
    return Write(belt, folder + "/belt", "fill_white_2");
}

// Skirts 2 to 4, 40 x 30 from (12, 74): a short flared one, a long one
// with a hem and a pleated one to the knee (the hero's own is the first).
bool Skirt(const std::string& folder, int variant)
{
    Canvas mask(40, 30, 0x00000000u);
    const double bottom = variant == 2 ? 18 : variant == 4 ? 24 : 29;
    mask.Fill([bottom](double x, double y) { return std::max(y - bottom, std::abs(x - 20) - (9 + y * 0.45)); },
              [](double x, double) { return Mix(kWhite, kShade, std::abs(x - 20) / 20); });
    if (variant == 3)
        mask.Fill([](double x, double y) { return std::max(std::abs(y - 26) - 1.5, std::abs(x - 20) - 19.0); },
                  kShade);
    if (variant == 4)
        for (const double x0 : {14.0, 20.0, 26.0})
            mask.Fill([x0](double x, double y) {
                return std::max({std::abs(x - 20 - (x0 - 20) * (1 + y * 0.05)) - 0.8, 4 - y, y - 23});
            }, kShade);
    return Write(mask, folder, "fill_white");
}

// --- Icons ------------------------------------------------------------------------

// A garment of the sub-group drawn in `colour`, 56 x 56, with as many dots
// as its number; the active look lighter, the selected one darker.
bool ItemIcon(const std::string& folder, const std::string& name, const std::string& sub_group, int number,
              const Rgb& colour)
{
    const struct {
        const char* look;
        double light;
    } looks[] = {{"normal", 0.0}, {"active", 0.3}, {"selected", -0.25}};
    for (const auto& look : looks) {
        const Rgb face = look.light >= 0 ? Mix(colour, kWhite, look.light) : Mix(colour, Rgb{0, 0, 0}, -look.light);
        Canvas c(56, 56, 0x00000000u);
        if (sub_group == "hat") {
            c.Fill([](double x, double y) { return RoundRectDistance(x, y, 16, 14, 40, 36, 5); }, face);
            c.Fill([](double x, double y) { return RoundRectDistance(x, y, 6, 33, 50, 40, 3); },
                   Mix(face, Rgb{0, 0, 0}, 0.25));
        } else if (sub_group == "shirt") {
            c.Fill([](double x, double y) { return RoundRectDistance(x, y, 16, 10, 40, 46, 4); }, face);
            c.Fill([](double x, double y) { return StrokeDistance(x, y, 15, 13, 7, 30, 5); }, face);
            c.Fill([](double x, double y) { return StrokeDistance(x, y, 41, 13, 49, 30, 5); }, face);
        } else if (sub_group == "skirt") {
            c.Fill([](double x, double y) { return std::max(std::abs(y - 29) - 17, std::abs(x - 28) - (6 + (y - 12) * 0.5)); },
                   face);
        } else {
            c.Fill([](double x, double y) { return RoundRectDistance(x, y, 14, 8, 42, 18, 2); }, face);
            c.Fill([](double x, double y) { return RoundRectDistance(x, y, 14, 12, 27, 48, 3); }, face);
            c.Fill([](double x, double y) { return RoundRectDistance(x, y, 29, 12, 42, 48, 3); }, face);
        }
        for (int dot = 0; dot < number; ++dot)
            c.Fill([dot](double x, double y) { return CircleDistance(x, y, 8 + dot * 7, 50, 2.5); }, kInk);
        if (!Write(c, folder, name + "_" + look.look))
            return false;
    }
    return true;
}

// The first preset of each item (as the icons show it): hue, lighter and
// darker of subjects.xml turned into a plain colour.
Rgb PresetColour(double hue, double lighter, double darker)
{
    const double h = hue * 6.0;
    const double x = 1.0 - std::abs(std::fmod(h, 2.0) - 1.0);
    Rgb c = h < 1 ? Rgb{1, x, 0} : h < 2 ? Rgb{x, 1, 0} : h < 3 ? Rgb{0, 1, x} : h < 4 ? Rgb{0, x, 1} : h < 5 ? Rgb{x, 0, 1} : Rgb{1, 0, x};
    c = Mix(c, kWhite, lighter);
    return Mix(c, Rgb{0, 0, 0}, darker);
}

// --- The screen's pictures --------------------------------------------------------

bool Panel(const std::string& path, int w, int h, const Rgb& colour)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([w, h](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, 10); }, Mix(colour, kInk, 0.45));
    c.Fill([w, h](double x, double y) { return RoundRectDistance(x, y, 4, 4, w - 4.0, h - 4.0, 7); }, colour);
    return c.WritePng(path);
}

// A plate in four looks; `frame` draws a golden rim (the highlighted look).
bool Plates(const std::string& folder, const std::string& name, int w, int h, const Rgb& colour, bool frame)
{
    const struct {
        const char* look;
        double light;
        double drop;
    } looks[] = {{"normal", 0.0, 0}, {"active", 0.25, 0}, {"selected", -0.1, 1}, {"disabled", 0.0, 0}};
    for (const auto& look : looks) {
        Canvas c(w, h, 0x00000000u);
        Rgb face = look.light >= 0 ? Mix(colour, kWhite, look.light) : Mix(colour, Rgb{0, 0, 0}, -look.light);
        if (std::string(look.look) == "disabled")
            face = Rgb{0.6, 0.6, 0.6};
        const double top = 1 + look.drop;
        const Rgb rim = frame ? Rgb{0.95, 0.78, 0.30} : Mix(face, kInk, 0.5);
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 1, top, w - 1.0, h - 2.0 + look.drop, 7); }, rim);
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 4, top + 3, w - 4.0, h - 5.0 + look.drop, 5); },
               face);
        if (!c.WritePng(folder + "/" + name + "_" + look.look + ".png"))
            return false;
    }
    return true;
}

// The atelier on the map, 110 x 90: a blue house with a shop window and a
// hanger sign.
bool Atelier(const std::string& path)
{
    Canvas c(110, 90, 0x00000000u);
    const Rgb wall{0.78, 0.86, 0.95}, roof{0.22, 0.35, 0.62};
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 8, 34, 102, 88, 2); }, wall);
    c.Fill([](double x, double y) { return std::max(y - 38, std::abs(x - 55) * 0.8 - (y - 4)); }, roof);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 16, 50, 50, 76, 2); }, Rgb{0.55, 0.78, 0.92});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 26, 56, 40, 76, 3); }, Rgb{0.85, 0.30, 0.30});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 64, 56, 86, 88, 3); }, Rgb{0.40, 0.26, 0.14});
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 64, 46, 86, 46, 1.5); }, kInk);
    c.Fill([](double x, double y) { return std::max(y - 52, std::abs(x - 75) - (y - 46) * 1.6); }, kInk);
    return c.WritePng(path);
}

bool AtelierIcon(const std::string& path)
{
    Canvas c(24, 24, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 12, 12, 11); }, Rgb{0.98, 0.96, 0.90});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 8, 7, 16, 18, 2); }, Rgb{0.22, 0.35, 0.62});
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 8, 8, 4, 13, 2); }, Rgb{0.22, 0.35, 0.62});
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 16, 8, 20, 13, 2); }, Rgb{0.22, 0.35, 0.62});
    return c.WritePng(path);
}

struct ItemLook {
    const char* sub_group;
    int number;
    double hue, lighter, darker;
};

} // namespace

bool WriteClothingVariantPictures(const std::string& hero_folder)
{
    for (const std::string set : {"boy_set", "girl_set"}) {
        const std::string base = hero_folder + "/" + set;
        for (int n = 1; n <= 3; ++n)
            if (!Hat(base + "/hat/" + std::to_string(n), n))
                return false;
        for (int n = 2; n <= 4; ++n) {
            if (!Shirt(base + "/shirt/" + std::to_string(n), n))
                return false;
            if (set == "boy_set" ? !Pantaloons(base + "/pantaloons/" + std::to_string(n), n)
                                 : !Skirt(base + "/skirt/" + std::to_string(n), n))
                return false;
        }
    }
    return true;
}

bool WriteClothingShopPictures(const std::string& level)
{
    // The first presets of data/xml/levels/subjects.xml.
    const ItemLook boy[] = {
        {"hat", 1, 0.02, 0.20, 0.25}, {"hat", 2, 0.10, 0.30, 0.30}, {"hat", 3, 0.70, 0.20, 0.30},
        {"shirt", 1, 0.58, 0.15, 0.10}, {"shirt", 2, 0.33, 0.30, 0.10}, {"shirt", 3, 0.95, 0.20, 0.15},
        {"pantaloons", 1, 0.62, 0.35, 0.55}, {"pantaloons", 2, 0.08, 0.30, 0.40}, {"pantaloons", 3, 0.55, 0.15, 0.60},
    };
    const ItemLook girl[] = {
        {"hat", 1, 0.85, 0.35, 0.10}, {"hat", 2, 0.12, 0.40, 0.15}, {"hat", 3, 0.70, 0.20, 0.30},
        {"shirt", 1, 0.90, 0.45, 0.05}, {"shirt", 2, 0.50, 0.35, 0.10}, {"shirt", 3, 0.15, 0.30, 0.10},
        {"skirt", 2, 0.45, 0.30, 0.20}, {"skirt", 3, 0.00, 0.25, 0.35}, {"skirt", 4, 0.55, 0.30, 0.25},
    };
    const std::string icons = level + "/gui/icons/clothings";
    for (const auto& [set, items] : {std::pair<const char*, const ItemLook*>{"boy_set", boy}, {"girl_set", girl}})
        for (int i = 0; i < 9; ++i) {
            const ItemLook& item = items[i];
            const std::string name = std::string(item.sub_group) + "_" + std::to_string(item.number);
            if (!ItemIcon(icons + "/" + set, name, item.sub_group, item.number,
                          PresetColour(item.hue, item.lighter, item.darker)))
                return false;
        }
    const Rgb group_colour{0.55, 0.42, 0.30};
    for (const char* sub_group : {"hat", "shirt", "pantaloons", "skirt"})
        if (!ItemIcon(icons + "/groups", sub_group, sub_group, 0, group_colour))
            return false;

    const std::string windows = level + "/gui/windows/clothing";
    const Rgb paper{0.93, 0.87, 0.74};
    return platform::MakeFolders(windows) && platform::MakeFolders(level + "/building_icons") &&
           Panel(windows + "/groups_back.png", 340, 70, paper) && Panel(windows + "/cart_back.png", 340, 150, paper) &&
           Panel(windows + "/selected_back.png", 200, 270, paper) &&
           Plates(windows, "item", 100, 96, Rgb{0.86, 0.78, 0.60}, false) &&
           Plates(windows, "item_current", 100, 96, Rgb{0.86, 0.78, 0.60}, true) &&
           Plates(windows, "group", 72, 44, Rgb{0.80, 0.70, 0.52}, false) &&
           Plates(windows, "group_current", 72, 44, Rgb{0.80, 0.70, 0.52}, true) &&
           Plates(windows, "entry", 180, 64, Rgb{0.86, 0.78, 0.60}, false) &&
           Plates(windows, "entry_current", 180, 64, Rgb{0.86, 0.78, 0.60}, true) &&
           Plates(windows, "small", 96, 28, Rgb{0.55, 0.26, 0.16}, false) &&
           // Design mode's export buttons, whose captions are long.
           Plates(windows, "wide", 200, 28, Rgb{0.55, 0.26, 0.16}, false) && Atelier(level + "/atelie.png") &&
           AtelierIcon(level + "/building_icons/atelie.png");
}

} // namespace samplegen
