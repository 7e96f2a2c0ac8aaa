// The in-game HUD's pictures in the town level's folder (gui/interface/ and
// gui/windows/): the stat bars' frame, fills and icons, the hero corner
// with its four apples, the money plate, the task line, the strip behind
// the button row, the task race's stairs, the check mark and the task
// list's check boxes.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplegen {

namespace {

const Rgb ink{0.16, 0.10, 0.06};
const Rgb parchment{0.95, 0.90, 0.76};

// A plate of w x h: a dark rim round a translucent face.
bool Plate(const std::string& path, int w, int h, const Rgb& face, double opacity)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, 6); }, ink, 0.9);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 2, 2, w - 2, h - 2, 4); }, face, opacity);
    return c.WritePng(path);
}

// The frame round a bar's fill, width x height (22 high unless given): a
// dark groove with a light rim.
bool BarFrame(const std::string& path, int width, int height = 22)
{
    Canvas c(width, height, 0x00000000u);
    const double w = width, h = height;
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, 6); }, parchment);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 2, 2, w - 2, h - 2, 4); }, ink, 0.85);
    return c.WritePng(path);
}

// A bar's fill, width x 16: lighter at the top.
bool BarFill(const std::string& path, const Rgb& colour, int width)
{
    Canvas c(width, 16, 0x00000000u);
    const double w = width;
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, 16, 3); },
           [&](double, double y) { return Mix(Mix(colour, Rgb{1, 1, 1}, 0.45), colour, std::clamp(y / 10, 0.0, 1.0)); });
    return c.WritePng(path);
}

// The time icon, 28 x 28: an hourglass on a disc.
bool TimeIcon(const std::string& path)
{
    Canvas c(28, 28, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 14, 14, 13); }, ink);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 14, 14, 11); }, Rgb{0.40, 0.62, 0.92});
    c.Fill([](double x, double y) { return std::max(std::abs(x - 14) - std::abs(y - 14) * 0.7 - 1, std::abs(y - 14) - 7); },
           parchment);
    return c.WritePng(path);
}

// The mana icon, 28 x 28: a star on a violet disc.
bool MagicIcon(const std::string& path)
{
    Canvas c(28, 28, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 14, 14, 13); }, ink);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 14, 14, 11); }, Rgb{0.55, 0.36, 0.90});
    c.Fill([](double x, double y) { return StarDistance(x, y, 14, 14.5, 9, 4); }, Rgb{1.0, 0.95, 0.70});
    return c.WritePng(path);
}

// The morale icon, 28 x 28: a smile on an orange disc.
bool MoraleIcon(const std::string& path)
{
    Canvas c(28, 28, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 14, 14, 13); }, ink);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 14, 14, 11); }, Rgb{0.96, 0.62, 0.20});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 10, 11, 1.6); }, ink);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 18, 11, 1.6); }, ink);
    c.Fill([](double x, double y) { return std::max(std::abs(std::hypot(x - 14, y - 13) - 6) - 1.2, 16 - y); }, ink);
    return c.WritePng(path);
}

// An apple, 32 x 32, eaten down by `bites` of three.
bool Apple(const std::string& path, int bites)
{
    Canvas c(32, 32, 0x00000000u);
    const double cut = 30 - bites * 6.5;
    auto apple = [cut](double x, double y) {
        const double body = std::min(CircleDistance(x, y, 12, 18, 10), CircleDistance(x, y, 20, 18, 10));
        return std::max(body, x - cut);
    };
    c.Fill(apple, ink);
    c.Fill([&](double x, double y) { return apple(x, y) + 1.5; }, bites == 0 ? Rgb{0.86, 0.16, 0.12} : Rgb{0.80, 0.30, 0.16});
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 16, 9, 18, 3, 1.2); }, Rgb{0.36, 0.22, 0.08});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 22, 6, 3); }, Rgb{0.30, 0.66, 0.22});
    return c.WritePng(path);
}

// The check mark that ticks off the task line: 20 x 30, the line's height,
// the tick in its middle so that it stands level with the line's text.
bool Check(const std::string& path)
{
    Canvas c(20, 30, 0x00000000u);
    c.Fill([](double x, double y) {
        return std::min(StrokeDistance(x, y, 3, 15, 8, 21, 2.2), StrokeDistance(x, y, 8, 21, 17, 8, 2.2));
    }, Rgb{0.28, 0.78, 0.24});
    return c.WritePng(path);
}

// A check box, 18 x 18, ticked or empty.
bool CheckBox(const std::string& path, bool ticked)
{
    Canvas c(18, 18, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 18, 18, 3); }, ink);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 2, 2, 16, 16, 2); }, parchment);
    if (ticked)
        c.Fill([](double x, double y) {
            return std::min(StrokeDistance(x, y, 4, 9, 7.5, 13, 1.5), StrokeDistance(x, y, 7.5, 13, 14, 4, 1.5));
        }, Rgb{0.20, 0.60, 0.18});
    return c.WritePng(path);
}

// The task race's stairs, 220 x 90: five steps, the first place highest.
bool Stairs(const std::string& path)
{
    Canvas c(220, 90, 0x00000000u);
    for (int i = 0; i < 5; ++i) {
        const double left = i * 44, top = 10 + i * 16;
        c.Fill([=](double x, double y) { return RoundRectDistance(x, y, left + 1, top, left + 43, 90, 2); },
               Mix(Rgb{0.78, 0.62, 0.30}, Rgb{0.50, 0.36, 0.18}, i / 4.0));
    }
    return c.WritePng(path);
}

// The strip behind the button row, 1024 x 64: a dark band that fades out
// at its lower edge.
bool ButtonsBack(const std::string& path)
{
    Canvas c(1024, 64, 0x00000000u);
    c.Fill([](double, double y) { return y - 56; },
           [](double, double y) { return Mix(Rgb{0.22, 0.15, 0.10}, Rgb{0.10, 0.07, 0.05}, y / 56); }, 0.7);
    return c.WritePng(path);
}

// The loading screen's ring, 64 x 64: a light ring with a bright head.
bool LoadingRing(const std::string& path)
{
    Canvas c(64, 64, 0x00000000u);
    c.Fill([](double x, double y) { return std::abs(std::hypot(x - 32, y - 32) - 24) - 4; }, Rgb{0.45, 0.40, 0.32},
           0.8);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 32, 8, 6); }, Rgb{1.0, 0.86, 0.50});
    return c.WritePng(path);
}

// The backs of the HUD's buttons in their four looks, w x 48: a rounded
// plate, lighter while hovered, pushed down while pressed, grey while
// disabled.
bool ButtonBacks(const std::string& prefix, int w)
{
    const struct {
        const char* state;
        Rgb face;
    } looks[] = {
        {"normal", Rgb{0.55, 0.26, 0.16}},
        {"active", Rgb{0.72, 0.38, 0.22}},
        {"selected", Rgb{0.50, 0.235, 0.145}},
        {"disabled", Rgb{0.50, 0.50, 0.52}},
    };
    for (const auto& look : looks) {
        Canvas c(w, 48, 0x00000000u);
        c.Fill([=](double x, double y) { return RoundRectDistance(x, y, 1, 1, w - 1, 45, 10); },
               Mix(look.face, Rgb{0, 0, 0}, 0.55));
        c.Fill([=](double x, double y) { return RoundRectDistance(x, y, 4, 4, w - 4, 42, 7); },
               [&](double, double y) {
                   return Mix(Mix(look.face, Rgb{1, 0.95, 0.85}, 0.35), look.face, std::clamp((y - 4) / 24, 0.0, 1.0));
               });
        if (!c.WritePng(prefix + look.state + ".png"))
            return false;
    }
    return true;
}

// The statistics icon, 32 x 32: three rising columns.
bool StatButtonIcon(const std::string& path)
{
    Canvas c(32, 32, 0x00000000u);
    const double tops[] = {18, 11, 4};
    for (int i = 0; i < 3; ++i) {
        const double left = 3 + i * 9.5, top = tops[i];
        c.Fill([=](double x, double y) { return RoundRectDistance(x, y, left, top, left + 7.5, 29, 1.5); }, ink);
        c.Fill([=](double x, double y) { return RoundRectDistance(x, y, left + 1.5, top + 1.5, left + 6, 27.5, 1); },
               i == 2 ? Rgb{0.98, 0.80, 0.30} : parchment);
    }
    return c.WritePng(path);
}

// The tasks icon, 32 x 32: a sheet with two ticked lines and an open one.
bool TasksButtonIcon(const std::string& path)
{
    Canvas c(32, 32, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 4, 2, 28, 30, 2.5); }, ink);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 5.5, 3.5, 26.5, 28.5, 1.5); }, parchment);
    for (int i = 0; i < 3; ++i) {
        const double y0 = 9 + i * 7;
        if (i < 2)
            c.Fill([=](double x, double y) {
                return std::min(StrokeDistance(x, y, 8, y0, 10, y0 + 2.5, 0.9), StrokeDistance(x, y, 10, y0 + 2.5, 13.5, y0 - 2.5, 0.9));
            }, Rgb{0.20, 0.60, 0.18});
        c.Fill([=](double x, double y) { return StrokeDistance(x, y, 15.5, y0, 23.5, y0, 1.0); }, ink);
    }
    return c.WritePng(path);
}

// The race icon, 32 x 32: three steps of a podium, the highest in the
// middle.
bool RaceButtonIcon(const std::string& path)
{
    Canvas c(32, 32, 0x00000000u);
    const double tops[] = {16, 7, 21};
    const Rgb faces[] = {Rgb{0.80, 0.80, 0.84}, Rgb{0.98, 0.80, 0.30}, Rgb{0.80, 0.52, 0.28}};
    for (int i = 0; i < 3; ++i) {
        const double left = 2 + i * 9.5, top = tops[i];
        c.Fill([=](double x, double y) { return RoundRectDistance(x, y, left, top, left + 9.5, 29, 1); }, ink);
        c.Fill([=](double x, double y) { return RoundRectDistance(x, y, left + 1.5, top + 1.5, left + 8, 27.5, 0.5); },
               faces[i]);
    }
    return c.WritePng(path);
}

// The spells icon, 32 x 32: a wand with a star at its tip.
bool SpellsButtonIcon(const std::string& path)
{
    Canvas c(32, 32, 0x00000000u);
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 5, 28, 18, 14, 2.4); }, ink);
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 5, 28, 18, 14, 1.2); }, Rgb{0.55, 0.36, 0.90});
    c.Fill([](double x, double y) { return StarDistance(x, y, 21, 11, 10, 4.5); }, ink);
    c.Fill([](double x, double y) { return StarDistance(x, y, 21, 11, 8, 3.5); }, Rgb{1.0, 0.92, 0.55});
    return c.WritePng(path);
}

// The newspaper icon, 32 x 32: a folded page with a headline and columns;
// without a subscription grey, with a red bar across it.
bool NewsButtonIcon(const std::string& path, bool subscribed)
{
    Canvas c(32, 32, 0x00000000u);
    const Rgb page = subscribed ? parchment : Rgb{0.70, 0.70, 0.70};
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 2, 5, 30, 28, 2); }, ink);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 3.5, 6.5, 28.5, 26.5, 1); }, page);
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 7, 10.5, 25, 10.5, 1.4); }, ink);
    for (int row = 0; row < 3; ++row) {
        const double y0 = 15 + row * 3.8;
        c.Fill([=](double x, double y) { return StrokeDistance(x, y, 7, y0, 14.5, y0, 0.7); }, ink, 0.8);
        c.Fill([=](double x, double y) { return StrokeDistance(x, y, 17.5, y0, 25, y0, 0.7); }, ink, 0.8);
    }
    if (!subscribed)
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 5, 27, 27, 5, 2.0); }, Rgb{0.86, 0.16, 0.12});
    return c.WritePng(path);
}

} // namespace

bool WriteLoadingPictures(const std::string& folder)
{
    const std::string cyclic = folder + "/loading_cyclic";
    const std::string progress = folder + "/loading_not_cyclic";
    if (!platform::MakeFolders(cyclic) || !platform::MakeFolders(progress))
        return false;
    Canvas bar(64, 16, 0x00000000u);
    bar.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 64, 16, 3); },
             [](double, double y) { return Mix(Rgb{1.0, 0.90, 0.60}, Rgb{0.90, 0.56, 0.16}, std::clamp(y / 12, 0.0, 1.0)); });
    return LoadingRing(cyclic + "/loading_ring.png") && BarFrame(progress + "/loading_frame.png", 408, 24) &&
           bar.WritePng(progress + "/loading_bar.png");
}

bool WriteHudPictures(const std::string& level_folder)
{
    const std::string hud = level_folder + "/gui/interface";
    const std::string windows = level_folder + "/gui/windows";
    if (!platform::MakeFolders(hud + "/apples") || !platform::MakeFolders(windows))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!Apple(hud + "/apples/level_" + std::to_string(i) + ".png", i))
            return false;
    // The stat bars stand side by side in the strip along the top, left of
    // the buttons, where no screen covers them.
    constexpr int fill = 138;
    return BarFrame(hud + "/bar_frame.png", fill + 6) && BarFill(hud + "/time_units_fill.png", Rgb{0.26, 0.52, 0.92}, fill) &&
           BarFill(hud + "/magic_units_fill.png", Rgb{0.56, 0.32, 0.90}, fill) &&
           BarFill(hud + "/morale_fill.png", Rgb{0.94, 0.56, 0.16}, fill) && TimeIcon(hud + "/time_units_icon.png") &&
           MagicIcon(hud + "/magic_units_icon.png") && MoraleIcon(hud + "/morale_icon.png") &&
           Plate(hud + "/hero_corner_back.png", 64, 64, Rgb{0.30, 0.22, 0.14}, 0.85) &&
           Plate(hud + "/money_back.png", 96, 34, Rgb{0.30, 0.22, 0.14}, 0.85) &&
           Plate(hud + "/current_task_back.png", 460, 30, Rgb{0.22, 0.16, 0.10}, 0.75) &&
           ButtonsBack(hud + "/menu_and_buttons_back.png") && Stairs(hud + "/small_stairs.png") &&
           Check(windows + "/galka.png") && CheckBox(windows + "/chek_box_positive.png", true) &&
           CheckBox(windows + "/chek_box_not_complete.png", false);
}

bool WriteHudButtonPictures(const std::string& gui_folder)
{
    const std::string buttons = gui_folder + "/buttons";
    return platform::MakeFolders(buttons) && ButtonBacks(buttons + "/hud_back_", 56) &&
           ButtonBacks(buttons + "/hud_menu_back_", 120) && StatButtonIcon(buttons + "/hud_stat.png") &&
           TasksButtonIcon(buttons + "/hud_tasks.png") && RaceButtonIcon(buttons + "/hud_task_progress.png") &&
           SpellsButtonIcon(buttons + "/hud_spells.png") && NewsButtonIcon(buttons + "/hud_news_subscribed.png", true) &&
           NewsButtonIcon(buttons + "/hud_news_not_subscribed.png", false);
}

} // namespace samplegen
