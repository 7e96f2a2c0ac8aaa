// The pictures of the road from the stadium into a duel, in the town level's
// folder: the preparation panel's back and its item area, the plates of its
// buttons and item slots in four looks (a slot holds a 48-px goods icon 4 px
// in from its edges), and the clothing arrows.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <string>

namespace samplegen {

namespace {

const char* const looks[] = {"normal", "active", "selected", "disabled"};

bool RoundPlate(const std::string& path, int width, int height, const Rgb& colour, double rim_shade)
{
    Canvas c(width, height, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, width, height, 8); },
           Mix(colour, Rgb{0, 0, 0}, rim_shade));
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 3, 3, width - 3, height - 3, 6); }, colour);
    return c.WritePng(path);
}

// A triangle pointing left or right on a round plate.
bool Arrow(const std::string& path, bool right, const Rgb& colour)
{
    const int size = 24;
    Canvas c(size, size, 0x00000000u);
    c.Fill([&](double x, double y) { return CircleDistance(x, y, 12, 12, 11); }, Rgb{0.30, 0.20, 0.12});
    const double tip = right ? 18 : 6, back = right ? 8 : 16;
    c.Fill([&](double x, double y) { return StrokeDistance(x, y, back, 6, tip, 12, 2.0); }, colour);
    c.Fill([&](double x, double y) { return StrokeDistance(x, y, back, 18, tip, 12, 2.0); }, colour);
    return c.WritePng(path);
}

} // namespace

bool WriteDuelRoadPictures(const std::string& level)
{
    const std::string windows = level + "/gui/windows";
    const std::string road = windows + "/duel_road";
    if (!platform::MakeFolders(road))
        return false;
    bool ok = RoundPlate(windows + "/prepare_duel_back.png", 400, 360, Rgb{0.90, 0.82, 0.64}, 0.45) &&
              RoundPlate(windows + "/prepare_duel_items_back.png", 230, 124, Rgb{0.74, 0.62, 0.44}, 0.35);
    const Rgb button[] = {Rgb{0.52, 0.30, 0.16}, Rgb{0.64, 0.38, 0.20}, Rgb{0.44, 0.24, 0.12}, Rgb{0.46, 0.44, 0.42}};
    const Rgb slot[] = {Rgb{0.82, 0.74, 0.56}, Rgb{0.92, 0.84, 0.62}, Rgb{0.72, 0.64, 0.46}, Rgb{0.62, 0.60, 0.56}};
    const Rgb arrow[] = {Rgb{0.98, 0.90, 0.60}, Rgb{1.0, 1.0, 0.80}, Rgb{0.86, 0.78, 0.50}, Rgb{0.55, 0.55, 0.55}};
    for (int i = 0; i < 4; ++i) {
        const std::string look = looks[i];
        ok = ok && RoundPlate(road + "/button_" + look + ".png", 140, 32, button[i], 0.35) &&
             RoundPlate(road + "/slot_" + look + ".png", 56, 56, slot[i], 0.40) &&
             Arrow(road + "/arrow_left_" + look + ".png", false, arrow[i]) &&
             Arrow(road + "/arrow_right_" + look + ".png", true, arrow[i]);
    }
    return ok;
}

} // namespace samplegen
