// The pictures of the colour customizer in the game's gui folder (its
// panel, the hover frames, the sliders' thumb in three looks and the back
// button in four) and the parlour's on the town map.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplegen {

namespace {

const Rgb kWood{0.42, 0.27, 0.16};
const Rgb kPaper{0.93, 0.87, 0.74};
const Rgb kGold{0.95, 0.78, 0.30};

// The panel, 300 x 200: a plain paper sheet in a wooden rim.  The preset
// buttons and the sliders' strips lie on the sheet itself: a screen hands
// the customizer anything from one preset to six, so a groove drawn for a
// row would stand empty wherever fewer presets come.
bool Panel(const std::string& folder)
{
    Canvas c(300, 200, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 300, 200, 12); }, kWood);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 6, 6, 294, 194, 8); },
           [](double, double y) { return Mix(kPaper, Rgb{0.85, 0.77, 0.62}, y / 200); });
    return c.WritePng(folder + "/back.png");
}

// A hollow golden frame of the size, for the hovered preset and channel.
bool Frame(const std::string& path, int width, int height)
{
    Canvas c(width, height, 0x00000000u);
    const double w = width, h = height;
    c.Fill(
        [w, h](double x, double y) {
            const double outer = RoundRectDistance(x, y, 0.5, 0.5, w - 0.5, h - 0.5, 4);
            const double inner = RoundRectDistance(x, y, 3, 3, w - 3, h - 3, 2);
            return std::max(outer, -inner);
        },
        kGold);
    return c.WritePng(path);
}

// The thumb, 12 x 20: a rounded peg, lighter while hovered and pressed in
// while dragged.
bool Thumb(const std::string& folder)
{
    const struct {
        const char* name;
        Rgb face;
    } looks[] = {
        {"slider_thumb", Rgb{0.55, 0.36, 0.20}},
        {"slider_thumb_active", Rgb{0.75, 0.52, 0.30}},
        {"slider_thumb_selected", Rgb{0.40, 0.25, 0.13}},
    };
    for (const auto& look : looks) {
        Canvas c(12, 20, 0x00000000u);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 0.5, 11, 19.5, 4); },
               Mix(look.face, Rgb{0, 0, 0}, 0.5));
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 2.5, 2, 9.5, 18, 3); }, look.face);
        if (!c.WritePng(folder + "/" + look.name + ".png"))
            return false;
    }
    return true;
}

// The back button, 84 x 28, in its four looks.
bool BackButton(const std::string& folder)
{
    const struct {
        const char* state;
        Rgb face;
        double drop;
    } looks[] = {
        {"normal", Rgb{0.55, 0.26, 0.16}, 0},
        {"active", Rgb{0.72, 0.38, 0.22}, 0},
        {"selected", Rgb{0.50, 0.235, 0.145}, 1},
        {"disabled", Rgb{0.50, 0.50, 0.52}, 0},
    };
    for (const auto& look : looks) {
        Canvas c(84, 28, 0x00000000u);
        const double top = 1 + look.drop, bottom = 26 + look.drop;
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 1, top, 83, bottom, 8); },
               Mix(look.face, Rgb{0, 0, 0}, 0.55));
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 3, top + 2, 81, bottom - 2, 6); },
               look.face);
        if (!c.WritePng(folder + "/button_" + look.state + ".png"))
            return false;
    }
    return true;
}

// The parlour on the map, 110 x 90: a lilac house with a round window and
// a striped awning over its door.
bool Parlour(const std::string& path)
{
    Canvas c(110, 90, 0x00000000u);
    const Rgb wall{0.88, 0.80, 0.92}, roof{0.52, 0.30, 0.60};
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 8, 34, 102, 88, 2); }, wall);
    c.Fill([](double x, double y) { return std::max(y - 38, std::abs(x - 55) * 0.8 - (y - 4)); }, roof);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 30, 56, 9); }, Rgb{0.50, 0.74, 0.92});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 62, 58, 82, 88, 3); }, Rgb{0.40, 0.26, 0.14});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 56, 50, 88, 58, 2); },
           [](double x, double) { return static_cast<int>(x / 4) % 2 == 0 ? Rgb{0.95, 0.95, 0.95} : Rgb{0.80, 0.30, 0.60}; });
    return c.WritePng(path);
}

// The parlour's sign on the map's building icons, 24 x 24.
bool ParlourIcon(const std::string& path)
{
    Canvas c(24, 24, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 12, 12, 11); }, Rgb{0.98, 0.96, 0.90});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 12, 12, 8); }, Rgb{0.62, 0.34, 0.70});
    return c.WritePng(path);
}

// The parlour's mirror glass behind the hero's picture, 190 x 200: it lies
// over the draped glass of the parlour's room (the picture's corner stands
// 47 x 12 pixels above and left of the glass).
bool ParlourMirror(const std::string& path)
{
    Canvas c(190, 200, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 47, 12, 143, 192, 48); }, Rgb{0.78, 0.86, 0.92});
    return c.WritePng(path);
}

} // namespace

bool WriteParlourPictures(const std::string& level)
{
    return platform::MakeFolders(level + "/building_icons") && platform::MakeFolders(level + "/gui/windows") &&
           Parlour(level + "/morf.png") && ParlourIcon(level + "/building_icons/morf.png") &&
           ParlourMirror(level + "/gui/windows/char_mod_mirror.png");
}

bool WriteColourCustomizerPictures(const std::string& gui_folder)
{
    const std::string folder = gui_folder + "/color_customizer";
    return platform::MakeFolders(folder) && Panel(folder) && Frame(folder + "/frame.png", 102, 32) &&
           Frame(folder + "/channel_frame.png", 34, 34) && Thumb(folder) && BackButton(folder);
}

} // namespace samplegen
