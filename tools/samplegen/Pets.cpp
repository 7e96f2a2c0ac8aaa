// The pet shop's pets as layers, one picture per layer of
// data/game/levels/main/character/zooshop/layer_positions.xml: white masks
// (shaded in grey) that the game tints, and the eyes over them; the same
// pets in the home's picture (character/home), with the bird's perch and
// the room they stand in; and the shop's icons, panel and zoom frame.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplegen {

namespace {

// White and shade have equal red, green and blue, so a mask drawn with them carries brightness
// only and the hue is left to the tint. The dark colour is for eyes, and the button rims are mixed
// from it.
const Rgb white{1.0, 1.0, 1.0};
const Rgb shade{0.80, 0.80, 0.80};
const Rgb dark{0.12, 0.10, 0.10};

// Takes the name without its extension. The folder is made first, and if that fails no picture is
// attempted; either failure gives false.
bool Write(const Canvas& c, const std::string& folder, const std::string& name)
{
    return platform::MakeFolders(folder) && c.WritePng(folder + "/" + name + ".png");
}

// A bird, 60 x 56: its white body and wing (the tinted mask) and its eye
// and beak; the second one has a crest.
bool Bird(const std::string& folder, bool crest)
{
    Canvas c(60, 56, 0x00000000u);
    // Distances are negative inside a shape. The shading runs from the body's middle outwards: at
    // x = 28 it is pure white, at the edge, x = 44, it is 16 / 20 = 0.8 of the way to shade.
    c.Fill([](double x, double y) { return CircleDistance(x, y, 28, 30, 16); },
           [](double x, double) { return Mix(white, shade, std::abs(x - 28) / 20); });
    c.Fill([](double x, double y) { return CircleDistance(x, y, 40, 16, 10); }, white);
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 12, 28, 30, 36, 5); }, shade);
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 14, 40, 2, 50, 4); }, shade);
    // The crest's stroke runs up to y = -2, above the picture, so the top edge crops it.
    if (crest)
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 40, 6, 44, -2, 3); }, shade);
    if (!Write(c, folder, "fill_white"))
        return false;
    // The face gets a canvas of the same size as the mask, so both layers line up when laid at the
    // same origin. Moving the head in one means moving the eye and beak in the other.
    Canvas face(60, 56, 0x00000000u);
    face.Fill([](double x, double y) { return CircleDistance(x, y, 43, 14, 2.2); }, dark);
    // The largest of the three distances is their intersection, a triangle: 3.15 tall either side
    // of y = 17 at x = 49, narrowing to a point at x = 58. The head ends at x = 50, so the beak
    // starts just inside it.
    face.Fill([](double x, double y) { return std::max({std::abs(y - 17) - (58 - x) * 0.35, 49 - x, x - 58}); },
              Rgb{0.95, 0.65, 0.15});
    return Write(face, folder, "face");
}

// The bird's perch, 70 x 90: a stand with a bar the bird sits on.
bool Perch(const std::string& folder)
{
    Canvas c(70, 90, 0x00000000u);
    const Rgb wood{0.45, 0.30, 0.16};
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 8, 10, 62, 10, 3); }, wood);
    // The post starts on the bar's centre line and ends at y = 84, inside the base that begins at
    // 82, so the three shapes join without a gap.
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 35, 10, 35, 84, 3); }, wood);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 15, 82, 55, 89, 3); }, wood);
    return Write(c, folder, "stand");
}

// An elemental, 56 x 64: a flame-like white spirit with two eyes; not
// tinted (its mask is no fill-white layer).
bool Elemental(const std::string& folder)
{
    Canvas c(56, 64, 0x00000000u);
    // The gradient spans the whole canvas height, not the circle: the body, from y = 20 to 60,
    // uses only about 0.31 to 0.94 of it.
    c.Fill([](double x, double y) { return std::max(CircleDistance(x, y, 28, 40, 20), -1e9); },
           [](double, double y) { return Mix(Rgb{1.0, 0.85, 0.30}, Rgb{0.95, 0.35, 0.10}, y / 64); });
    // The flame's tip is a triangle with its apex at (28, 2), 12.6 wide on either side at y = 30.
    // The circle is 17.3 wide on either side there, so the triangle's base lies within the body.
    c.Fill([](double x, double y) { return std::max(std::abs(x - 28) - (y - 2) * 0.45, y - 30); },
           Rgb{1.0, 0.80, 0.25});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 21, 40, 3); }, dark);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 35, 40, 3); }, dark);
    return Write(c, folder, "body");
}

// The home's room, 420 x 300: a wall, a floor and a window.
bool Room(const std::string& folder)
{
    Canvas c(420, 300, 0xff000000u);
    // Wall and floor meet at y = 210, and each runs its own gradient from 0 to 1, so the floor's
    // divides by the 90 rows left below.
    c.Paint([](double, double y) { return y < 210 ? Mix(Rgb{0.93, 0.86, 0.70}, Rgb{0.85, 0.76, 0.58}, y / 210)
                                                  : Mix(Rgb{0.60, 0.42, 0.26}, Rgb{0.45, 0.30, 0.18}, (y - 210) / 90); });
    // The window is built from back to front: the frame, then a pane inset by 6 that leaves the
    // frame visible as a border, then a bar down the middle.
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 150, 40, 270, 140, 4); }, Rgb{0.40, 0.26, 0.14});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 156, 46, 264, 134, 2); }, Rgb{0.62, 0.82, 0.95});
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 210, 46, 210, 134, 2); }, Rgb{0.40, 0.26, 0.14});
    return Write(c, folder, "room");
}

// Writes three pictures from one path given without extension: plain, "_active" and "_selected".
// It makes no folders, so the caller must do that first.
bool Icon(const std::string& path, const Rgb& colour, bool bird)
{
    // The first pair spells out its type because the bare braces after it take theirs from it.
    for (const auto& [suffix, light] : {std::pair<const char*, double>{"", 0.0}, {"_active", 0.3}, {"_selected", -0.2}}) {
        // The sign of light picks the direction and its size the amount. A red of 0.90 becomes
        // 0.93 when active (0.3 towards white) and 0.72 when selected (0.2 towards black).
        const Rgb face = light >= 0 ? Mix(colour, white, light) : Mix(colour, Rgb{0, 0, 0}, -light);
        Canvas c(56, 56, 0x00000000u);
        if (bird) {
            c.Fill([](double x, double y) { return CircleDistance(x, y, 26, 32, 15); }, face);
            c.Fill([](double x, double y) { return CircleDistance(x, y, 38, 18, 9); }, face);
            c.Fill([](double x, double y) { return CircleDistance(x, y, 40, 16, 2); }, dark);
        } else {
            c.Fill([](double x, double y) { return CircleDistance(x, y, 28, 36, 17); }, face);
            c.Fill([](double x, double y) { return std::max(std::abs(x - 28) - (y - 4) * 0.45, y - 26); }, face);
            c.Fill([](double x, double y) { return CircleDistance(x, y, 22, 36, 2.5); }, dark);
            c.Fill([](double x, double y) { return CircleDistance(x, y, 34, 36, 2.5); }, dark);
        }
        // A failure ends the loop, leaving the looks already written on disk.
        if (!c.WritePng(path + suffix + ".png"))
            return false;
    }
    return true;
}

// Takes the full file path. The inner shape is inset by 5 with a smaller corner radius, so the
// darker one beneath shows as an even border.
bool PetsBack(const std::string& path)
{
    Canvas c(300, 330, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 300, 330, 12); }, Rgb{0.30, 0.45, 0.30});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 5, 5, 295, 325, 9); },
           [](double, double y) { return Mix(Rgb{0.90, 0.95, 0.85}, Rgb{0.78, 0.88, 0.72}, y / 330); });
    return c.WritePng(path);
}

// The middle is filled with opaque cream rather than left open, so whatever is framed has to be
// drawn over this picture.
bool ZoomFrame(const std::string& path)
{
    Canvas c(180, 180, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 180, 180, 14); }, Rgb{0.42, 0.27, 0.16});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 6, 6, 174, 174, 10); }, Rgb{0.96, 0.93, 0.85});
    return c.WritePng(path);
}

bool PetButton(const std::string& folder)
{
    for (const auto& [look, colour] : {std::pair<const char*, Rgb>{"normal", Rgb{0.80, 0.88, 0.74}},
                                       {"active", Rgb{0.90, 0.96, 0.84}}, {"selected", Rgb{0.70, 0.80, 0.64}},
                                       {"disabled", Rgb{0.65, 0.65, 0.65}}}) {
        Canvas c(120, 96, 0x00000000u);
        // The rim is derived from each state's own colour, 0.4 of the way to dark: the normal red
        // of 0.80 gives 0.528. A new state therefore needs only a face colour.
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 1, 119, 95, 8); }, Mix(colour, dark, 0.4));
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 4, 4, 116, 92, 6); }, colour);
        if (!c.WritePng(folder + "/pet_button_" + look + ".png"))
            return false;
    }
    return true;
}

// The pet shop on the map, 110 x 90: a green house with a bird on its roof.
bool PetShop(const std::string& path)
{
    Canvas c(110, 90, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 8, 34, 102, 88, 2); }, Rgb{0.80, 0.92, 0.76});
    // The roof's apex is at (55, 4) and its eaves at y = 38, 42.5 to either side. It overlaps the
    // walls, which start at y = 34, and must be drawn after them.
    c.Fill([](double x, double y) { return std::max(y - 38, std::abs(x - 55) * 0.8 - (y - 4)); }, Rgb{0.25, 0.50, 0.28});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 62, 56, 84, 88, 3); }, Rgb{0.40, 0.26, 0.14});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 30, 62, 10); }, Rgb{0.55, 0.78, 0.92});
    // The bird spans y = 3 to 17, covering the roof's apex, so it comes last.
    c.Fill([](double x, double y) { return CircleDistance(x, y, 55, 10, 7); }, Rgb{0.95, 0.75, 0.20});
    return c.WritePng(path);
}

bool PetShopIcon(const std::string& path)
{
    Canvas c(24, 24, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 12, 12, 11); }, Rgb{0.98, 0.96, 0.90});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 11, 13, 6); }, Rgb{0.25, 0.50, 0.28});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 16, 8, 3.5); }, Rgb{0.25, 0.50, 0.28});
    return c.WritePng(path);
}

} // namespace

// Each drawer makes its own layer folder through Write, giving files such as
// pets/ptic/1/fill_white.png. The chain stops at the first failure.
bool WritePetPictures(const std::string& folder)
{
    const std::string pets = folder + "/pets";
    return Bird(pets + "/ptic/1", false) && Bird(pets + "/ptic/2", true) && Perch(pets + "/pole/1") &&
           Elemental(pets + "/elem/1");
}

bool WriteHomePictures(const std::string& folder)
{
    const std::string home = folder + "/home";
    return Room(home + "/back/1") && Bird(home + "/ptic/1", false) && Bird(home + "/ptic/2", true) &&
           Perch(home + "/pole/1") && Elemental(home + "/elem/1");
}

// The folders come first in the chain because the drawers below write straight to their paths. A
// picture placed in a new folder needs its own MakeFolders call here.
bool WritePetShopPictures(const std::string& level)
{
    const std::string icons = level + "/gui/icons/pets";
    return platform::MakeFolders(icons + "/sub_groups") && platform::MakeFolders(icons + "/pets/birds") &&
           platform::MakeFolders(icons + "/pets/elementals") && platform::MakeFolders(level + "/gui/buttons") &&
           platform::MakeFolders(level + "/gui/windows/pets") && platform::MakeFolders(level + "/building_icons") &&
           Icon(icons + "/sub_groups/birds", Rgb{0.35, 0.60, 0.90}, true) &&
           Icon(icons + "/sub_groups/elementals", Rgb{0.95, 0.55, 0.15}, false) &&
           Icon(icons + "/pets/birds/ptic_1", Rgb{0.35, 0.60, 0.90}, true) &&
           Icon(icons + "/pets/birds/ptic_2", Rgb{0.90, 0.40, 0.35}, true) &&
           Icon(icons + "/pets/elementals/elem_1", Rgb{0.95, 0.55, 0.15}, false) &&
           PetsBack(level + "/gui/windows/pets_back.png") && ZoomFrame(level + "/gui/buttons/object_zoom.png") &&
           PetButton(level + "/gui/windows/pets") && PetShop(level + "/zooshop.png") &&
           PetShopIcon(level + "/building_icons/zooshop.png");
}

} // namespace samplegen
