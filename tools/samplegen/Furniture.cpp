// The wonder shop's furniture as layers of the home's pictures (the
// parts of data/game/levels/main/character/home/layer_positions.xml): the
// sofas ("divan"), tables ("stol"), the radio ("media") and the gramophone
// ("patefon") in the room, and the alchemy things ("alchim") in the
// kitchen, each a white mask per colour channel (shaded in grey, which the
// game tints) under its dark outline; the kitchen's room; the shop's icons,
// its panel background and its building on the map.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace samplegen {

namespace {

using Shape = std::function<double(double, double)>;

// The masks run from white towards this grey scale and carry no colour of their own, so the tint
// supplies it; a coloured value here would skew every tint. Only the outlines use the dark tone.
const Rgb white{1.0, 1.0, 1.0};
const Rgb shade{0.78, 0.78, 0.78};
const Rgb dark{0.14, 0.10, 0.08};

// Makes the folder first, because the layer painters each write into a variant's own folder and
// nothing else here creates it. A failed folder skips the picture and comes back as false.
bool Write(const Canvas& c, const std::string& folder, const std::string& name)
{
    return platform::MakeFolders(folder) && c.WritePng(folder + "/" + name + ".png");
}

// One variant: a mask per colour channel and the outline over them, all of
// the variant's size.
bool Variant(const std::string& folder, int width, int height, const std::vector<Shape>& masks, const Shape& outline)
{
    // The position in the list is the colour channel: entry 0 becomes fill_white.png, entry 1
    // fill_white_2.png, and there is no fill_white_1. Reordering a caller's masks therefore swaps
    // which part takes which tint.
    for (std::size_t i = 0; i < masks.size(); ++i) {
        Canvas c(width, height, 0x00000000u);
        const double h = height;
        // The shading depends on the height in the whole picture, not in the shape, so all masks
        // of a variant darken alike. At the bottom edge the mix is 0.6, which takes white to about
        // 1 - 0.22 * 0.6 = 0.87.
        c.Fill(masks[i], [h](double, double y) { return Mix(white, shade, y / h * 0.6); });
        if (!Write(c, folder, i == 0 ? "fill_white" : "fill_white_" + std::to_string(i + 1)))
            return false;
    }
    // The outline gets a picture of its own, in its final dark colour, so tinting the masks leaves
    // it alone. If writing fails here, the masks already written stay on disk.
    Canvas lines(width, height, 0x00000000u);
    lines.Fill(outline, dark);
    return Write(lines, folder, "lines");
}

double Ring(const Shape& shape, double x, double y, double half_width)
{
    return std::abs(shape(x, y)) - half_width;
}

// Sofas, 160 x 96: a seat and back (channel 1) with cushions (channel 2).
bool Sofa(const std::string& folder, int kind)
{
    // Each kind changes one measure: 1 has a lower back, starting at 14 instead of 4, 2 has wider
    // arms and 3 has rounder corners. Any other number gives the plain measures of the other
    // branches.
    const double arm = kind == 2 ? 22 : 14;
    const double back_top = kind == 1 ? 14 : 4;
    // The minimum joins the parts into one shape. Where the arms overlap the back the joined
    // distance stays well below zero, so the ring draws no seam there.
    const Shape body = [=](double x, double y) {
        return std::min({RoundRectDistance(x, y, 0, back_top, 160, 92, kind == 3 ? 18 : 8),
                         RoundRectDistance(x, y, 0, 40, arm, 96, 4), RoundRectDistance(x, y, 160 - arm, 40, 160, 96, 4)});
    };
    const Shape cushions = [=](double x, double y) {
        // The cushions follow the arm width and keep a 4 px gap at the middle. With arms of 14 the
        // left one runs from 18 to 78, with arms of 22 from 26 to 78.
        const double d1 = RoundRectDistance(x, y, arm + 4, 50, 80 - 2, 74, 6);
        const double d2 = RoundRectDistance(x, y, 80 + 2, 50, 160 - arm - 4, 74, 6);
        return std::min(d1, d2);
    };
    // The two short feet are in the outline alone, so they stay dark whatever the tint. The lambda
    // holds copies of both shapes and needs nothing from this call later.
    const Shape outline = [=](double x, double y) {
        return std::min({Ring(body, x, y, 1.2), Ring(cushions, x, y, 1.0), StrokeDistance(x, y, 10, 92, 10, 96, 2),
                         StrokeDistance(x, y, 150, 92, 150, 96, 2)});
    };
    return Variant(folder, 160, 96, {body, cushions}, outline);
}

// Tables, 100 x 72: a top (channel 1) on legs.
bool Table(const std::string& folder, bool round)
{
    const Shape top = [=](double x, double y) {
        // Tripling y flattens the circle into an ellipse centred at y = 36 / 3 = 12, 48 px from
        // centre to side but only 48 / 3 = 16 px up or down. Dividing by 3 restores pixel
        // distances vertically only, so the 1.2 line is about 3.6 px to each side of the edge at
        // the left and right tips.
        return round ? std::max(CircleDistance(x, y * 3.0, 50, 36, 48) / 3.0, -1e9)
                     : RoundRectDistance(x, y, 0, 6, 100, 22, 3);
    };
    const Shape legs = [=](double x, double y) {
        if (round)
            return StrokeDistance(x, y, 50, 20, 50, 70, 4);
        return std::min(StrokeDistance(x, y, 10, 20, 10, 70, 3), StrokeDistance(x, y, 90, 20, 90, 70, 3));
    };
    // The top is ringed, but the legs go in as filled strokes: they are solid dark and belong to
    // no mask, so only the top is tinted.
    const Shape outline = [=](double x, double y) { return std::min(Ring(top, x, y, 1.2), legs(x, y)); };
    return Variant(folder, 100, 72, {top}, outline);
}

// The radio, 48 x 56: its case (channel 1) with a dial and a grille.
bool Radio(const std::string& folder)
{
    const Shape body = [](double x, double y) { return RoundRectDistance(x, y, 0, 8, 48, 56, 6); };
    // Only the case's edge is a ring. The dial, the three grille bars and the slanted stroke from
    // the case's top to the corner are solid, and so keep the dark colour over any tint.
    const Shape outline = [=](double x, double y) {
        return std::min({Ring(body, x, y, 1.2), CircleDistance(x, y, 34, 30, 6), StrokeDistance(x, y, 6, 22, 20, 22, 1),
                         StrokeDistance(x, y, 6, 30, 20, 30, 1), StrokeDistance(x, y, 6, 38, 20, 38, 1),
                         StrokeDistance(x, y, 10, 8, 2, 0, 1.2)});
    };
    return Variant(folder, 48, 56, {body}, outline);
}

// The gramophone, 72 x 64: a box (channel 1) and its horn (channel 2).
bool Gramophone(const std::string& folder)
{
    const Shape box = [](double x, double y) { return RoundRectDistance(x, y, 4, 40, 52, 64, 3); };
    // The neck starts on the box's top edge at y = 40 and ends at (48, 22), about 8.5 px from the
    // centre of the 16 px disc, so the two merge without a line between them.
    const Shape horn = [](double x, double y) {
        return std::min(CircleDistance(x, y, 54, 16, 16), StrokeDistance(x, y, 30, 40, 48, 22, 4));
    };
    const Shape outline = [=](double x, double y) {
        return std::min({Ring(box, x, y, 1.2), Ring(horn, x, y, 1.0), CircleDistance(x, y, 28, 40, 3)});
    };
    return Variant(folder, 72, 64, {box, horn}, outline);
}

// The alchemist's things, 120 x 100: a retort on a stand, or a cauldron;
// the glass or the pot is channel 1, the liquid channel 2.
bool Alchemy(const std::string& folder, bool cauldron)
{
    // The retort's neck begins at (56, 40), about 25 px from the centre of the 28 px bulb. Keep
    // that point inside the bulb, or the outline will show a gap or a seam.
    const Shape vessel = [=](double x, double y) {
        if (cauldron)
            return std::min(CircleDistance(x, y, 60, 58, 36), RoundRectDistance(x, y, 18, 26, 102, 34, 3));
        return std::min(CircleDistance(x, y, 44, 62, 28), StrokeDistance(x, y, 56, 40, 108, 20, 5));
    };
    // The maximum keeps only what lies in both shapes, and 40 - y is positive above y = 40, so the
    // circle is cut off at a level surface (56 for the retort). The radius is 6 px less than the
    // vessel's, which leaves a wall of the first channel around the liquid.
    const Shape liquid = [=](double x, double y) {
        if (cauldron)
            return std::max(CircleDistance(x, y, 60, 58, 30), 40 - y);
        return std::max(CircleDistance(x, y, 44, 62, 22), 56 - y);
    };
    const Shape outline = [=](double x, double y) {
        // The base line serves both things. The retort's post starts at y = 90, exactly the bulb's
        // lowest point (62 + 28), so moving the bulb means moving the post.
        return std::min({Ring(vessel, x, y, 1.2), StrokeDistance(x, y, 20, 96, 100, 96, 3),
                         cauldron ? StrokeDistance(x, y, 40, 92, 30, 100, 2) : StrokeDistance(x, y, 44, 90, 44, 96, 2)});
    };
    return Variant(folder, 120, 100, {vessel, liquid}, outline);
}

// The kitchen, 420 x 300: a tiled wall, a floor, a shelf and a stove.
bool Kitchen(const std::string& folder)
{
    // Starts opaque, unlike the furniture layers, since this is the background they stand on and
    // it must leave no holes.
    Canvas c(420, 300, 0xff000000u);
    c.Paint([](double x, double y) {
        if (y >= 220)
            return Mix(Rgb{0.55, 0.50, 0.46}, Rgb{0.40, 0.36, 0.32}, (y - 220) / 80);
        // A joint is the first 1.5 px of every 30 px in either direction. The floor cuts in at y =
        // 220, so the lowest tile row, from 210, shows only 10 px.
        const bool line = std::fmod(x, 30) < 1.5 || std::fmod(y, 30) < 1.5;
        return line ? Rgb{0.70, 0.74, 0.72} : Rgb{0.86, 0.90, 0.88};
    });
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 30, 60, 200, 72, 2); }, Rgb{0.45, 0.30, 0.16});
    // The stove has to come before the two hotplates, which lie wholly within it and would be
    // painted over otherwise.
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 20, 150, 150, 240, 4); }, Rgb{0.30, 0.30, 0.34});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 60, 170, 12); }, Rgb{0.55, 0.20, 0.12});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 110, 170, 12); }, Rgb{0.55, 0.20, 0.12});
    return Write(c, folder, "room");
}

// A button icon in its three looks: the normal, a lighter active and a
// darker selected one.
bool Icon(const std::string& path, const Rgb& colour, const Shape& shape)
{
    // The sign of the second value picks the direction: positive mixes towards white, negative
    // towards black. A red of 0.70 becomes 0.79 when active and 0.56 when selected. The first pair
    // is spelled out because the list's type is deduced from it; the others can then be bare
    // braces.
    for (const auto& [suffix, light] : {std::pair<const char*, double>{"_normal", 0.0}, {"_active", 0.3}, {"_selected", -0.2}}) {
        const Rgb face = light >= 0 ? Mix(colour, white, light) : Mix(colour, Rgb{0, 0, 0}, -light);
        Canvas c(56, 56, 0x00000000u);
        c.Fill(shape, face);
        c.Fill([&](double x, double y) { return Ring(shape, x, y, 0.8); }, dark);
        // The path is a prefix to which the look is added, and its folder must already exist,
        // because this does not go through Write.
        if (!c.WritePng(path + suffix + ".png"))
            return false;
    }
    return true;
}

// The icon shapes are drawn for the 56 px canvas and stay at least 2 px from its edges, which
// leaves room for the outline. They are function objects built at program start, so they must not
// be used from another file's static initialisation.
const Shape sofa_icon = [](double x, double y) {
    return std::min({RoundRectDistance(x, y, 6, 14, 50, 42, 5), RoundRectDistance(x, y, 2, 26, 12, 46, 3),
                     RoundRectDistance(x, y, 44, 26, 54, 46, 3)});
};
const Shape table_icon = [](double x, double y) {
    return std::min({RoundRectDistance(x, y, 4, 16, 52, 24, 2), StrokeDistance(x, y, 10, 24, 10, 48, 2.5),
                     StrokeDistance(x, y, 46, 24, 46, 48, 2.5)});
};
const Shape radio_icon = [](double x, double y) { return RoundRectDistance(x, y, 10, 14, 46, 46, 5); };
const Shape gramophone_icon = [](double x, double y) {
    return std::min({RoundRectDistance(x, y, 6, 34, 36, 50, 2), CircleDistance(x, y, 38, 18, 12),
                     StrokeDistance(x, y, 22, 34, 34, 20, 3)});
};
// The neck reaches 4 px into the bulb (26 against 22), which keeps the outline from crossing the
// join.
const Shape flask_icon = [](double x, double y) {
    return std::min(CircleDistance(x, y, 28, 36, 14), RoundRectDistance(x, y, 24, 8, 32, 26, 2));
};
const Shape ball_icon = [](double x, double y) {
    return std::min(CircleDistance(x, y, 28, 26, 16), RoundRectDistance(x, y, 16, 42, 40, 50, 2));
};
// The flame ends at y = 17 and the candle starts at 20, so each gets its own closed outline.
const Shape candle_icon = [](double x, double y) {
    return std::min(RoundRectDistance(x, y, 22, 20, 34, 50, 2), CircleDistance(x, y, 28, 12, 5));
};

bool Panel(const std::string& path)
{
    Canvas c(300, 330, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 300, 330, 12); }, Rgb{0.42, 0.26, 0.36});
    // Drawn second and 5 px smaller, so what remains of the darker plate beneath forms the rim.
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 5, 5, 295, 325, 9); },
           [](double, double y) { return Mix(Rgb{0.96, 0.90, 0.94}, Rgb{0.86, 0.76, 0.84}, y / 330); });
    return c.WritePng(path);
}

bool PanelButton(const std::string& folder)
{
    // The rim is mixed from each look's own colour, so a new look needs just a name and one
    // colour. The folder must exist beforehand.
    for (const auto& [look, colour] : {std::pair<const char*, Rgb>{"normal", Rgb{0.90, 0.80, 0.88}},
                                       {"active", Rgb{0.97, 0.90, 0.95}}, {"selected", Rgb{0.80, 0.68, 0.78}},
                                       {"disabled", Rgb{0.65, 0.65, 0.65}}}) {
        Canvas c(120, 84, 0x00000000u);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 1, 119, 83, 8); }, Mix(colour, dark, 0.4));
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 4, 4, 116, 80, 6); }, colour);
        if (!c.WritePng(folder + "/furniture_button_" + look + ".png"))
            return false;
    }
    return true;
}

// The wonder shop on the map, 110 x 96: a violet house with a star sign.
bool Shop(const std::string& path)
{
    Canvas c(110, 96, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 8, 38, 102, 94, 2); }, Rgb{0.88, 0.80, 0.92});
    // The roof is a triangle with its tip at (55, 4) and its base at y = 42, where it reaches 38 /
    // 0.85, or about 45 px, to each side. It covers the top 4 px of the walls, so it is filled
    // after them, and the star after it. Off the edge the value is not a true pixel distance.
    c.Fill([](double x, double y) { return std::max(y - 42, std::abs(x - 55) * 0.85 - (y - 4)); }, Rgb{0.42, 0.22, 0.50});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 64, 60, 86, 94, 3); }, Rgb{0.40, 0.26, 0.14});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 18, 58, 50, 80, 3); }, Rgb{0.60, 0.80, 0.95});
    c.Fill([](double x, double y) { return StarDistance(x, y, 55, 24, 10, 4); }, Rgb{1.0, 0.85, 0.30});
    return c.WritePng(path);
}

bool ShopSign(const std::string& path)
{
    Canvas c(24, 24, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 12, 12, 11); }, Rgb{0.98, 0.96, 0.90});
    // Uses the same violet as the shop's roof; change both together to keep the sign matching the
    // building.
    c.Fill([](double x, double y) { return StarDistance(x, y, 12, 12, 8, 3.5); }, Rgb{0.42, 0.22, 0.50});
    return c.WritePng(path);
}

} // namespace

bool WriteFurniturePictures(const std::string& level)
{
    const std::string home = level + "/character/home/home";
    const std::string kitchen = level + "/character/home/kitchen";
    const std::string icons = level + "/gui/icons/furnitures";
    // These folders are made up front for the painters that write straight to a path: the icons,
    // the panel, its buttons, the shop and its sign. The layer painters make their own.
    if (!platform::MakeFolders(icons) || !platform::MakeFolders(level + "/gui/windows/furnitures") ||
        !platform::MakeFolders(level + "/building_icons"))
        return false;
    const Rgb sofa{0.70, 0.30, 0.25}, table{0.55, 0.38, 0.20}, radio{0.30, 0.45, 0.60}, gramophone{0.75, 0.60, 0.20},
        flask{0.35, 0.65, 0.45}, ball{0.60, 0.80, 0.95}, candle{0.95, 0.90, 0.70};
    // The chain stops at the first failure and returns false, leaving the pictures written so far.
    // The number at the end of each folder is the variant, and for the sofas it has to agree with
    // the kind passed beside it.
    return Sofa(home + "/divan/1", 1) && Sofa(home + "/divan/2", 2) && Sofa(home + "/divan/3", 3) &&
           Table(home + "/stol/1", false) && Table(home + "/stol/2", true) && Radio(home + "/media/1") &&
           Gramophone(home + "/patefon/1") && Kitchen(kitchen + "/back/1") && Alchemy(kitchen + "/alchim/1", false) &&
           Alchemy(kitchen + "/alchim/2", true) &&
           Icon(icons + "/divan", sofa, sofa_icon) && Icon(icons + "/divan_1", sofa, sofa_icon) &&
           Icon(icons + "/divan2", Rgb{0.30, 0.45, 0.70}, sofa_icon) &&
           Icon(icons + "/divan_3", Rgb{0.35, 0.60, 0.35}, sofa_icon) && Icon(icons + "/stol", table, table_icon) &&
           Icon(icons + "/stol_1", table, table_icon) && Icon(icons + "/stol_2", Rgb{0.70, 0.55, 0.35}, table_icon) &&
           Icon(icons + "/media", radio, radio_icon) && Icon(icons + "/media_1", radio, radio_icon) &&
           Icon(icons + "/patefon", gramophone, gramophone_icon) &&
           Icon(icons + "/patefon_1", gramophone, gramophone_icon) && Icon(icons + "/alchim", flask, flask_icon) &&
           Icon(icons + "/alchim_1", flask, flask_icon) && Icon(icons + "/alchim_2", Rgb{0.45, 0.40, 0.38}, flask_icon) &&
           Icon(icons + "/crystal_ball", ball, ball_icon) && Icon(icons + "/candle", candle, candle_icon) &&
           Panel(level + "/gui/windows/furnitures_back.png") && PanelButton(level + "/gui/windows/furnitures") &&
           Shop(level + "/lavka_chudes.png") && ShopSign(level + "/building_icons/lavka_chudes.png");
}

} // namespace samplegen
