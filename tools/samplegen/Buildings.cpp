// The town's building media: the upgraded home, the taverna's input area,
// the buildings' icons, and the textures of the locked stadium and of the
// clouds over it.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplegen {

namespace {

// The home after its first upgrade, 160 x 140: a wider house with a second
// floor window and a chimney.
bool UpgradedHome(const std::string& path)
{
    const int w = 160, h = 140;
    Canvas c(w, h, 0x00000000u);
    const Rgb wall{0.98, 0.92, 0.78};
    const Rgb roof{0.62, 0.22, 0.16};
    const double roof_base = h * 0.40;
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 112, 6, 126, roof_base, 1); }, Rgb{0.45, 0.30, 0.25});
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 6, roof_base - 4, w - 6.0, h - 2.0, 2); }, wall);
    c.Fill([&](double x, double y) { return std::max(y - roof_base, std::abs(x - w / 2.0) * 0.7 - (y - 2)); }, roof);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 70, h * 0.66, 90, h - 2.0, 3); },
           Rgb{0.40, 0.26, 0.14});
    for (const double wx : {22.0, 118.0})
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, wx, h * 0.56, wx + 22, h * 0.74, 2); },
               Rgb{0.50, 0.74, 0.92});
    c.Fill([&](double x, double y) { return CircleDistance(x, y, 80, roof_base - 14, 9); }, Rgb{0.96, 0.86, 0.40});
    return c.WritePng(path);
}

// The taverna's input area, 160 x 150 like its picture: the walls and the
// roof, without the transparent corners above the roof.
bool TavernaInput(const std::string& path)
{
    const int w = 160, h = 150;
    Canvas c(w, h, 0x00000000u);
    const double roof_base = h * 0.42;
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 8, roof_base - 4, w - 8.0, h - 2.0, 2); },
           Rgb{1, 1, 1});
    c.Fill([&](double x, double y) { return std::max(y - roof_base, std::abs(x - w / 2.0) * 0.8 - (y - 4)); },
           Rgb{1, 1, 1});
    return c.WritePng(path);
}

// A round icon of 24 x 24 with a light rim.
bool Icon(const std::string& path, Rgb colour)
{
    Canvas c(24, 24, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 12, 12, 11); }, Rgb{0.98, 0.96, 0.90});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 12, 12, 8); }, colour);
    return c.WritePng(path);
}

// The locked stadium, 150 x 110 and opaque to its corners: a grey stand
// round a dull field.
bool LockedStadium(const std::string& path)
{
    Canvas c(150, 110);
    c.Paint([](double, double y) { return Mix(Rgb{0.56, 0.55, 0.54}, Rgb{0.42, 0.41, 0.40}, y / 110); });
    c.Fill([](double x, double y) { return std::hypot((x - 75) / 60, (y - 58) / 38) * 38 - 38; }, Rgb{0.36, 0.44, 0.34});
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 75, 24, 75, 92, 1.5); }, Rgb{0.70, 0.70, 0.68});
    return c.WritePng(path);
}

// A soft white cloud, 128 x 72.
bool Cloud(const std::string& path, const Rgb& colour)
{
    Canvas c(128, 72, 0x00000000u);
    for (const auto& [cx, cy, r] : {std::tuple{40.0, 42.0, 26.0}, {70.0, 30.0, 28.0}, {94.0, 44.0, 22.0}})
        c.Fill([cx = cx, cy = cy, r = r](double x, double y) { return CircleDistance(x, y, cx, cy, r); }, colour, 0.9);
    return c.WritePng(path);
}

} // namespace

bool WriteTownBuildingPictures(const std::string& folder)
{
    const std::string icons = folder + "/building_icons";
    const std::string locked = folder + "/locked_buildings";
    for (const std::string& f : {folder + "/home_upgrades", folder + "/inputs", icons, locked})
        if (!platform::MakeFolders(f))
            return false;
    const struct {
        const char* name;
        Rgb colour;
    } icon_colours[] = {
        {"dom", {0.80, 0.46, 0.20}},          {"taverna", {0.86, 0.30, 0.20}},
        {"ratusha", {0.26, 0.40, 0.70}},      {"colledge", {0.46, 0.32, 0.70}},
        {"ministerstvo", {0.24, 0.56, 0.36}}, {"stadion", {0.80, 0.62, 0.16}},
        {"market", {0.86, 0.52, 0.20}},
    };
    for (const auto& icon : icon_colours)
        if (!Icon(icons + "/" + icon.name + ".png", icon.colour))
            return false;
    return UpgradedHome(folder + "/home_upgrades/dom_2.png") && TavernaInput(folder + "/inputs/taverna_input.png") &&
           LockedStadium(locked + "/stadion_locked.png") && Cloud(locked + "/cloud.png", Rgb{0.97, 0.97, 1.0}) &&
           Cloud(locked + "/cloud_black.png", Rgb{0.20, 0.20, 0.26});
}

} // namespace samplegen
