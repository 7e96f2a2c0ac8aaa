// The interface pictures of the game's resource folders: the menu button
// in its four looks and the hand cursor under gui/, and the language's
// own flag, which only the language's gui folder holds.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplegen {

namespace {

// The menu button, 240 x 56: a rounded bar with a bevel, lighter while
// hovered, pushed in while pressed (lower, a shade darker, its colour kept
// so that it never reads as the grey disabled one), grey while disabled.
bool MenuButton(const std::string& folder)
{
    const struct {
        const char* state;
        Rgb face;
        double drop;
    } looks[] = {
        {"normal", Rgb{0.55, 0.26, 0.16}, 0},
        {"active", Rgb{0.72, 0.38, 0.22}, 0},
        {"selected", Rgb{0.50, 0.235, 0.145}, 2},
        {"disabled", Rgb{0.50, 0.50, 0.52}, 0},
    };
    for (const auto& look : looks) {
        Canvas c(240, 56, 0x00000000u);
        const double top = 2 + look.drop, bottom = 52 + look.drop;
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 2, top, 238, bottom, 14); },
               Mix(look.face, Rgb{0, 0, 0}, 0.55));
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 5, top + 3, 235, bottom - 3, 11); },
               [&](double, double y) {
                   const double t = std::clamp((y - top) / 30, 0.0, 1.0);
                   return Mix(Mix(look.face, Rgb{1, 0.95, 0.85}, 0.35), look.face, t);
               });
        // A thin light line under the upper rim.
        c.Fill([&](double x, double y) { return StrokeDistance(x, y, 20, top + 7, 220, top + 7, 0.8); },
               Rgb{1, 0.96, 0.88}, 0.45);
        if (!c.WritePng(folder + "/menu_" + look.state + ".png"))
            return false;
    }
    return true;
}

// The hand cursor, 32 x 32, pointing up with its finger tip at (11, 4): a
// light glove with a dark outline on transparent ground.
bool HandCursor(const std::string& folder)
{
    Canvas c(32, 32, 0x00000000u);
    auto hand = [](double x, double y) {
        double d = StrokeDistance(x, y, 11, 6, 11, 18, 2.6);                    // the pointing finger
        d = std::min(d, StrokeDistance(x, y, 15.5, 14, 15.5, 19, 2.4));         // three folded fingers
        d = std::min(d, StrokeDistance(x, y, 20, 15, 20, 20, 2.4));
        d = std::min(d, StrokeDistance(x, y, 24.2, 16.5, 24.2, 21, 2.2));
        d = std::min(d, StrokeDistance(x, y, 6.5, 17, 9, 22, 2.3));              // the thumb
        d = std::min(d, RoundRectDistance(x, y, 8.5, 17, 26.4, 28, 4));           // the palm
        return d;
    };
    c.Fill([&](double x, double y) { return hand(x, y) - 1.3; }, Rgb{0.08, 0.07, 0.06});
    c.Fill(hand, Rgb{1.0, 0.96, 0.88});
    return c.WritePng(folder + "/hand.png");
}

} // namespace

bool WriteGuiPictures(const std::string& folder)
{
    return platform::MakeFolders(folder + "/buttons") && platform::MakeFolders(folder + "/cursors") &&
           MenuButton(folder + "/buttons") && HandCursor(folder + "/cursors");
}

// The flag of the language "en", 36 x 24, its corners rounded: a blue
// field with a white and red cross laid over white and red diagonals.
bool WriteLanguageGuiPictures(const std::string& folder)
{
    constexpr double kW = 36, kH = 24;
    Canvas c(36, 24, 0x00000000u);
    auto field = [&](double x, double y) { return RoundRectDistance(x, y, 0, 0, kW, kH, 3); };
    c.Fill(field, Rgb{0.05, 0.15, 0.45});
    // Everything below is cut by the rounded field.
    auto diagonals = [&](double x, double y, double half) {
        return std::max(field(x, y), std::min(StrokeDistance(x, y, 0, 0, kW, kH, half),
                                              StrokeDistance(x, y, 0, kH, kW, 0, half)));
    };
    auto cross = [&](double x, double y, double half) {
        return std::max(field(x, y), std::min(std::abs(x - kW / 2), std::abs(y - kH / 2)) - half);
    };
    c.Fill([&](double x, double y) { return diagonals(x, y, 3.2); }, Rgb{1, 1, 1});
    c.Fill([&](double x, double y) { return diagonals(x, y, 1.2); }, Rgb{0.78, 0.06, 0.18});
    c.Fill([&](double x, double y) { return cross(x, y, 4.5); }, Rgb{1, 1, 1});
    c.Fill([&](double x, double y) { return cross(x, y, 2.6); }, Rgb{0.78, 0.06, 0.18});
    return c.WritePng(folder + "/flag.png");
}

} // namespace samplegen
