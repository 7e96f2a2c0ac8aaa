// The new-character wizard's pictures under make_character/ in the game's
// gui folder, each board with a parchment band under its title: the
// faculty panel's board (faculty_back.png, 380 x 480, four plates high) and
// the hero's (character_back.png, 380 x 520), the difficulty panel's
// (difficulty_back.png, 500 x 400); the faculty buttons' looks, plain and
// selected (faculty_button_<state>.png, faculty_selected_<state>.png,
// 300 x 84); the icons of each faculty (icons/faculty/<name>_<state>.png,
// 64 x 64: a star for the magic academy, two hands for diplomacy, a cross
// for the school of healing, a crescent for astronomy); the boy, girl and head buttons (male_, female_,
// prev_head_, next_head_<state>.png, 64 x 44) and the casual and hardcore
// buttons (casual_, hardcore_<state>.png, 180 x 180).  The states are
// normal, active, selected and disabled.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace samplegen {

namespace {

const Rgb kRim{0.78, 0.62, 0.32};
const Rgb kBoard{0.16, 0.11, 0.09};
const Rgb kParchment{0.95, 0.90, 0.76};
const char* const kStates[4] = {"normal", "active", "selected", "disabled"};

// The face of a state: lighter when the pointer is on it, darker pressed,
// grey disabled.
Rgb StateFace(const Rgb& face, int state)
{
    switch (state) {
    case 1: return Mix(face, Rgb{1.0, 1.0, 1.0}, 0.25);
    case 2: return Mix(face, Rgb{0.0, 0.0, 0.0}, 0.25);
    case 3: return Rgb{0.30, 0.28, 0.26};
    default: return face;
    }
}

bool Board(const std::string& path, int w, int h)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 1, 1, w - 1, h - 1, 18); }, kRim);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 5, 5, w - 5, h - 5, 14); }, kBoard, 0.92);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 40, 50, w - 40, 52, 1); }, kRim, 0.6);
    // The panel's title is dark text on a parchment band above the line.
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 60, 18, w - 60, 47, 8); }, kParchment);
    return c.WritePng(path);
}

// A rimmed plate in each state, with a mark drawn over its face.
bool Plates(const std::string& folder, const std::string& name, int w, int h, const Rgb& face,
            const std::function<void(Canvas&, int)>& mark)
{
    for (int state = 0; state < 4; ++state) {
        Canvas c(w, h, 0x00000000u);
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 1, 1, w - 1, h - 1, 10); }, kRim);
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 4, 4, w - 4, h - 4, 8); },
               StateFace(face, state));
        if (mark)
            mark(c, state);
        if (!c.WritePng(folder + "/" + name + "_" + kStates[state] + ".png"))
            return false;
    }
    return true;
}

using Shape = std::function<double(double, double)>;

// The icon's disc in the middle of its 64 x 64 picture: the race window
// draws it on the racer's ball, whose head rides 50 px right of the disc's
// centre at the start of the race.
const double kIconRadius = 22;

bool Icon(const std::string& folder, const std::string& name, const Rgb& colour, const Shape& shape)
{
    for (int state = 0; state < 4; ++state) {
        Canvas c(64, 64, 0x00000000u);
        c.Fill([](double x, double y) { return CircleDistance(x, y, 32, 32, kIconRadius); }, kRim);
        c.Fill([](double x, double y) { return CircleDistance(x, y, 32, 32, kIconRadius - 3); },
               StateFace(kBoard, state));
        c.Fill(shape, StateFace(colour, state));
        if (!c.WritePng(folder + "/" + name + "_" + kStates[state] + ".png"))
            return false;
    }
    return true;
}

const Rgb kLight{1.0, 0.90, 0.55};

void Arrow(Canvas& c, bool left)
{
    const double tip = left ? 18 : 46, back = left ? 40 : 24;
    c.Fill([=](double x, double y) {
        return std::min(StrokeDistance(x, y, back, 12, tip, 22, 2.5), StrokeDistance(x, y, tip, 22, back, 32, 2.5));
    }, kLight);
}

} // namespace

bool WriteMakeCharacterPictures(const std::string& gui)
{
    const std::string folder = gui + "/make_character", icons = folder + "/icons/faculty";
    if (!platform::MakeFolders(icons))
        return false;
    const Rgb button{0.42, 0.24, 0.14}, chosen{0.62, 0.40, 0.12};
    const auto boy = [](Canvas& c, int) {
        c.Fill([](double x, double y) { return CircleDistance(x, y, 26, 26, 8); }, Rgb{0.55, 0.75, 1.0});
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 32, 20, 42, 10, 2); }, Rgb{0.55, 0.75, 1.0});
    };
    const auto girl = [](Canvas& c, int) {
        c.Fill([](double x, double y) { return CircleDistance(x, y, 32, 18, 8); }, Rgb{1.0, 0.60, 0.75});
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 32, 26, 32, 38, 2); }, Rgb{1.0, 0.60, 0.75});
    };
    const auto calm = [](Canvas& c, int) {
        c.Fill([](double x, double y) { return CircleDistance(x, y, 90, 70, 40); }, Rgb{0.55, 0.80, 0.45});
    };
    const auto fierce = [](Canvas& c, int) {
        c.Fill([](double x, double y) { return StarDistance(x, y, 90, 70, 44, 18); }, Rgb{0.95, 0.35, 0.25});
    };
    return Board(folder + "/faculty_back.png", 380, 480) && Board(folder + "/character_back.png", 380, 520) &&
           Board(folder + "/difficulty_back.png", 500, 400) &&
           Plates(folder, "faculty_button", 300, 84, button, {}) &&
           Plates(folder, "faculty_selected", 300, 84, chosen, {}) &&
           Plates(folder, "male", 64, 44, button, boy) && Plates(folder, "female", 64, 44, button, girl) &&
           Plates(folder, "prev_head", 64, 44, button, [](Canvas& c, int) { Arrow(c, true); }) &&
           Plates(folder, "next_head", 64, 44, button, [](Canvas& c, int) { Arrow(c, false); }) &&
           Plates(folder, "casual", 180, 180, button, calm) && Plates(folder, "hardcore", 180, 180, button, fierce) &&
           Icon(icons, "magic_academy", Rgb{0.70, 0.60, 1.0},
                [](double x, double y) { return StarDistance(x, y, 32, 32, 15, 7); }) &&
           Icon(icons, "diplomacy", Rgb{0.95, 0.80, 0.55},
                [](double x, double y) {
                    return std::min(StrokeDistance(x, y, 21, 38, 32, 29, 3.5),
                                    StrokeDistance(x, y, 43, 38, 32, 29, 3.5));
                }) &&
           Icon(icons, "healing", Rgb{0.55, 0.90, 0.55},
                [](double x, double y) {
                    return std::min(StrokeDistance(x, y, 32, 20, 32, 44, 4.0), StrokeDistance(x, y, 20, 32, 44, 32, 4.0));
                }) &&
           Icon(icons, "astronomy", Rgb{0.60, 0.85, 1.0}, [](double x, double y) {
               return std::max(CircleDistance(x, y, 32, 32, 14), -CircleDistance(x, y, 39, 27, 12));
           });
}

} // namespace samplegen
