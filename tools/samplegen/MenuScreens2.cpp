// The pictures of the options panel in the game's gui folder: its board
// with the two volume tracks (options/background.png, 440 x 340), the
// slider's thumb (options/slider.png, 18 x 28), the looks of its OK and
// cancel buttons (options/button_<look>.png, 144 x 44) and the check box's
// four looks (buttons/checkbox_<look>.png, 28 x 28); and the story intro's
// pictures in the language's intro folder: each frame's picture.png
// (1024 x 768, the whole screen) and sun.png (96 x 96) under frame_<n>,
// and the five talkers' figures talker/talker_<n>.png (160 x 240), each at
// the size the scene draws it.
// The hall of fame's window (highscores/window_highscore.png, 620 x 600),
// its row backgrounds (player_active.png, player_passive.png, 540 x 46) and
// the three medals (medal_<n>.png, 36 x 36); the credits' stage
// (credits/stage.png, 1024 x 768) and the blank stand-ins the scene's meshes name
// ("@..." textures, replaced by the screens), beside the scene; its prize
// pictures (final_frame_cup.png, final_frame_flowers.png, which the
// folder's list names "final_Frame_flowers" as the final screen asks) and
// the rolling credits picture (credits_image.png, 232 x 900) in the
// language's gui
// folder, where the resource scan finds them (a folder that holds an
// animation gives only its animations); the final screen's
// congratulation banner under the level's gui/windows/final.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace samplegen {

namespace {

const Rgb kRim{0.78, 0.62, 0.32};
const Rgb kBoard{0.16, 0.11, 0.09};
const Rgb kTrack{0.45, 0.36, 0.26};

// The board: a gold rim round a dark panel, with the tracks the two
// volume sliders run along (their layout: x 176, width 232, y 72 and 122,
// 28 high).
bool OptionsBackground(const std::string& folder)
{
    constexpr int kW = 440, kH = 340;
    Canvas c(kW, kH, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 1, kW - 1, kH - 1, 18); }, kRim);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 5, 5, kW - 5, kH - 5, 14); }, kBoard);
    // A line under the title.
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 40, 46, kW - 40, 48, 1); }, kRim, 0.6);
    for (double top : {72.0, 122.0}) {
        const double mid = top + 14;
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 180, mid - 3, 404, mid + 3, 3); }, kTrack);
    }
    return c.WritePng(folder + "/background.png");
}

bool SliderThumb(const std::string& folder)
{
    Canvas c(18, 28, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 1, 17, 27, 5); }, Rgb{0.10, 0.07, 0.05});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 3, 3, 15, 25, 4); }, Rgb{1.0, 0.84, 0.45});
    return c.WritePng(folder + "/slider.png");
}

bool OptionsButton(const std::string& folder, const std::string& look, const Rgb& face)
{
    Canvas c(144, 44, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 1, 143, 43, 10); }, kRim);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 4, 4, 140, 40, 8); }, face);
    return c.WritePng(folder + "/button_" + look + ".png");
}

// A rounded box; checked, a tick in it; active, a lighter face.
bool CheckBox(const std::string& folder, const std::string& look, bool checked, bool active)
{
    Canvas c(28, 28, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 1, 27, 27, 5); }, kRim);
    const Rgb face = active ? Rgb{0.36, 0.27, 0.20} : Rgb{0.22, 0.16, 0.12};
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 4, 4, 24, 24, 3); }, face);
    if (checked) {
        auto tick = [](double x, double y) {
            return std::min(StrokeDistance(x, y, 8, 14, 12, 19, 2.2), StrokeDistance(x, y, 12, 19, 20, 8, 2.2));
        };
        c.Fill(tick, Rgb{1.0, 0.90, 0.55});
    }
    return c.WritePng(folder + "/checkbox_" + look + ".png");
}

// A landscape: a sky from `top` to `horizon`, hills and a band of roofs,
// at the screen's size, so that it lands pixel for pixel on either road.
bool IntroPicture(const std::string& folder, const Rgb& top, const Rgb& horizon, const Rgb& ground, int seed)
{
    constexpr int kW = 1024, kH = 768;
    Canvas c(kW, kH);
    c.Paint([&](double, double y) { return Mix(top, horizon, std::clamp(y / 520.0, 0.0, 1.0)); });
    auto hills = [&](double x, double y) { return (520 + 48 * std::sin(x / (72.0 + seed * 12) + seed)) - y; };
    c.Fill(hills, ground);
    auto roofs = [&](double x, double y) {
        const double period = 128, phase = std::fmod(x + seed * 28, period) / period;
        return (640 - 56 * (1 - std::abs(2 * phase - 1))) - y;
    };
    c.Fill(roofs, Mix(ground, Rgb{0.05, 0.04, 0.05}, 0.6));
    return c.WritePng(folder + "/picture.png");
}

// The sun at the size its quad is drawn.
bool IntroSun(const std::string& folder, const Rgb& colour)
{
    Canvas c(96, 96, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 48, 48, 45); }, colour, 0.35);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 48, 48, 30); }, colour);
    return c.WritePng(folder + "/sun.png");
}

// A townsperson: a coat, a head and a hat, each talker in its own colours,
// at the size its quad is drawn.
bool IntroTalker(const std::string& folder, int n, const Rgb& coat, const Rgb& hat)
{
    Canvas c(160, 240, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 28, 100, 132, 238, 24); }, coat);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 80, 72, 36); }, Rgb{0.96, 0.80, 0.66});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 40, 20, 120, 48, 8); }, hat);
    for (double ex : {66.0, 94.0})
        c.Fill([&](double x, double y) { return CircleDistance(x, y, ex, 72, 4.4); }, Rgb{0.1, 0.08, 0.08});
    return c.WritePng(folder + "/talker_" + std::to_string(n) + ".png");
}

const Rgb kParchment{0.95, 0.89, 0.74};
const Rgb kInk{0.36, 0.22, 0.12};

bool HighScoresWindow(const std::string& folder)
{
    constexpr int kW = 620, kH = 600;
    Canvas c(kW, kH, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 1, kW - 1, kH - 1, 20); }, kRim);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 6, 6, kW - 6, kH - 6, 16); }, kParchment);
    // The header's rule and the well around the rows' panel (100 to 530 in
    // the layout), two pixels larger.
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 30, 92, kW - 30, 94, 1); }, kInk, 0.6);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 26, 98, 600, 532, 6); }, Rgb{0.88, 0.80, 0.62});
    return c.WritePng(folder + "/window_highscore.png");
}

bool HighScoresRow(const std::string& folder, const std::string& name, const Rgb& face)
{
    Canvas c(540, 46, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 2, 539, 44, 8); }, face);
    return c.WritePng(folder + "/" + name + ".png");
}

bool Medal(const std::string& folder, int n, const Rgb& metal)
{
    Canvas c(36, 36, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 18, 18, 16); }, Mix(metal, Rgb{0, 0, 0}, 0.35));
    c.Fill([](double x, double y) { return CircleDistance(x, y, 18, 18, 13); }, metal);
    c.Fill([](double x, double y) { return StarDistance(x, y, 18, 18, 8, 3.5); }, Mix(metal, Rgb{1, 1, 1}, 0.5));
    return c.WritePng(folder + "/medal_" + std::to_string(n) + ".png");
}

// A plain picture of a size and colour, with a rim.
bool Plate(const std::string& path, int w, int h, const Rgb& face, double opacity)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 1, 1, w - 1, h - 1, 10); }, face, opacity);
    return c.WritePng(path);
}

bool Stage(const std::string& folder)
{
    constexpr int kW = 1024, kH = 768;
    Canvas c(kW, kH);
    c.Paint([](double, double y) { return Mix(Rgb{0.10, 0.05, 0.16}, Rgb{0.45, 0.16, 0.20}, std::clamp(y / 600, 0.0, 1.0)); });
    // Three steps of the podium, and a low one at the left for the fourth
    // place.
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 16, 680, 136, 768, 8); }, Rgb{0.40, 0.30, 0.32});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 392, 480, 632, 768, 8); }, Rgb{0.80, 0.66, 0.30});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 152, 560, 392, 768, 8); }, Rgb{0.62, 0.62, 0.66});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 632, 600, 872, 768, 8); }, Rgb{0.62, 0.40, 0.24});
    return c.WritePng(folder + "/stage.png");
}

bool Cup(const std::string& folder)
{
    Canvas c(120, 140, 0x00000000u);
    const Rgb gold{1.0, 0.80, 0.25};
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 30, 10, 90, 70, 24); }, gold);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 54, 70, 66, 110, 2); }, gold);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 34, 110, 86, 128, 4); }, gold);
    for (double cx : {26.0, 94.0})
        c.Fill([&](double x, double y) { return std::abs(CircleDistance(x, y, cx, 34, 12)) - 3; }, gold);
    return c.WritePng(folder + "/final_frame_cup.png");
}

bool Flowers(const std::string& folder)
{
    Canvas c(140, 100, 0x00000000u);
    const Rgb colours[] = {{0.95, 0.30, 0.35}, {1.0, 0.85, 0.30}, {0.70, 0.40, 0.90}, {1.0, 0.55, 0.70}};
    for (int i = 0; i < 6; ++i) {
        const double cx = 18 + i * 21.0, cy = 30 + (i % 2) * 16.0;
        c.Fill([&](double x, double y) { return StrokeDistance(x, y, cx, cy, 70, 98, 1.5); }, Rgb{0.2, 0.55, 0.25});
        c.Fill([&](double x, double y) { return CircleDistance(x, y, cx, cy, 10); }, colours[i % 4]);
    }
    return c.WritePng(folder + "/final_frame_flowers.png");
}

// The credits: each part's heading in gold and its names under it, in the
// block capitals of the menu's plates.  The picture is a narrow column that
// rolls up the stage's right edge (properties.xml moves it there), right of
// the third place, so that it passes over none of the final screen's
// winners, its cup or its banner; every line fits the column whole.  The
// letters carry a dark rim two pixels wide, so that they read over the
// stage's dusk and its bronze step alike.
bool CreditsImage(const std::string& folder)
{
    constexpr int kW = 232, kH = 900;
    constexpr int kRim = 2;
    constexpr std::uint32_t rim = 0xFF000000u | (0x2Au << 16) | (0x1Au << 8) | 0x12u;
    Canvas c(kW, kH, 0x00000000u);
    const struct {
        const char* heading;
        const char* names[3];
    } parts[] = {
        {"VORLANE", {"A TOWN BY", "THE RIVER", ""}},
        {"DESIGN", {"THE TOWN HALL", "THE COLLEGE", ""}},
        {"PICTURES", {"THE ATELIER", "THE PAINTER", ""}},
        {"MUSIC", {"THE STADIUM BAND", "THE FIDDLER", ""}},
        {"THANKS", {"LENA", "OLEG AND DANA", "AND YOU"}},
    };
    bool fits = true;
    const auto blit = [&c, &fits](const std::string& text, int top, double cell, const Rgb& colour) {
        // Letters of five cells and a gap, spaces of three (DrawLabel).
        double width = -cell;
        for (char ch : text)
            width += ch == ' ' ? 3 * cell : 6 * cell;
        if (width + 2 * kRim > kW)
            fits = false;
        Canvas line(kW, static_cast<int>(7 * cell) + 4, 0x00000000u);
        DrawBlockLabel(line, text, cell, colour);
        for (int y = 0; y < line.Height() && top + y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (!(line.At(x, y) >> 24))
                    continue;
                for (int ry = std::max(top + y - kRim, 0); ry <= std::min(top + y + kRim, kH - 1); ++ry)
                    for (int rx = std::max(x - kRim, 0); rx <= std::min(x + kRim, kW - 1); ++rx)
                        if (!(c.At(rx, ry) >> 24))
                            c.At(rx, ry) = rim;
            }
        // The letters over their rim, their soft edges blended into it.
        for (int y = 0; y < line.Height() && top + y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const std::uint32_t letter = line.At(x, y);
                const std::uint32_t a = letter >> 24;
                if (a == 0)
                    continue;
                const std::uint32_t under = c.At(x, top + y);
                std::uint32_t out = 0xFF000000u;
                for (int shift : {16, 8, 0}) {
                    const std::uint32_t top_channel = (letter >> shift) & 0xFF;
                    const std::uint32_t under_channel = (under >> shift) & 0xFF;
                    out |= ((top_channel * a + under_channel * (255 - a)) / 255) << shift;
                }
                c.At(x, top + y) = out;
            }
    };
    int top = 40;
    for (const auto& part : parts) {
        blit(part.heading, top, 4.0, Rgb{1.0, 0.84, 0.45});
        top += 50;
        for (const char* name : part.names)
            if (*name) {
                blit(name, top, 2.5, Rgb{1.0, 0.97, 0.90});
                top += 30;
            }
        top += 40;
    }
    if (!fits) {
        std::fprintf(stderr, "samplegen: a credits line is wider than its column\n");
        return false;
    }
    return c.WritePng(folder + "/credits_image.png");
}

bool Congratulation(const std::string& folder)
{
    Canvas c(360, 90, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 2, 2, 358, 88, 30); }, Rgb{0.85, 0.20, 0.25});
    for (int i = 0; i < 5; ++i)
        c.Fill([&](double x, double y) { return StarDistance(x, y, 60 + i * 60.0, 45, 20, 8); }, Rgb{1.0, 0.86, 0.40});
    return c.WritePng(folder + "/congratulation.png");
}

} // namespace

bool WriteFinalPictures(const std::string& level)
{
    const std::string folder = level + "/gui/windows/final";
    return platform::MakeFolders(folder) && Congratulation(folder);
}

bool WriteIntroPictures(const std::string& intro)
{
    const struct {
        Rgb top, horizon, ground, sun;
    } frames[] = {
        {{0.08, 0.12, 0.30}, {0.93, 0.58, 0.30}, {0.20, 0.16, 0.14}, {1.0, 0.86, 0.55}},
        {{0.30, 0.52, 0.80}, {0.80, 0.88, 0.92}, {0.30, 0.45, 0.22}, {1.0, 0.96, 0.70}},
        {{0.45, 0.62, 0.85}, {0.96, 0.90, 0.74}, {0.55, 0.40, 0.26}, {1.0, 0.92, 0.60}},
        {{0.02, 0.03, 0.10}, {0.16, 0.18, 0.34}, {0.08, 0.08, 0.12}, {0.90, 0.92, 1.0}},
        {{0.60, 0.70, 0.90}, {1.0, 0.80, 0.70}, {0.34, 0.48, 0.26}, {1.0, 0.80, 0.40}},
    };
    for (int i = 0; i < 5; ++i) {
        const std::string folder = intro + "/frame_" + std::to_string(i + 1);
        const auto& f = frames[i];
        if (!platform::MakeFolders(folder) || !IntroPicture(folder, f.top, f.horizon, f.ground, i) ||
            !IntroSun(folder, f.sun))
            return false;
    }
    const struct {
        Rgb coat, hat;
    } talkers[] = {
        {{0.55, 0.18, 0.16}, {0.20, 0.12, 0.10}}, {{0.16, 0.32, 0.55}, {0.80, 0.70, 0.30}},
        {{0.25, 0.45, 0.22}, {0.30, 0.20, 0.10}}, {{0.50, 0.40, 0.60}, {0.15, 0.15, 0.20}},
        {{0.70, 0.55, 0.20}, {0.45, 0.10, 0.10}},
    };
    const std::string folder = intro + "/talker";
    if (!platform::MakeFolders(folder))
        return false;
    for (int n = 1; n <= 5; ++n)
        if (!IntroTalker(folder, n, talkers[n - 1].coat, talkers[n - 1].hat))
            return false;
    return true;
}

bool WriteHallAndCreditsPictures(const std::string& gui)
{
    const std::string hall = gui + "/highscores", credits = gui + "/credits";
    if (!platform::MakeFolders(hall) || !platform::MakeFolders(credits) || !HighScoresWindow(hall) ||
        !HighScoresRow(hall, "player_passive", Rgb{0.93, 0.85, 0.66}) ||
        !HighScoresRow(hall, "player_active", Rgb{1.0, 0.80, 0.40}) || !Medal(hall, 1, Rgb{1.0, 0.80, 0.25}) ||
        !Medal(hall, 2, Rgb{0.78, 0.80, 0.84}) || !Medal(hall, 3, Rgb{0.80, 0.52, 0.30}) || !Stage(credits))
        return false;
    // What the scene's meshes show until a screen puts its own picture in.
    for (const std::string name : {"@final_frame_cup", "@final_Frame_flowers", "@1_place_opponent",
                                   "@2_place_opponent", "@3_place_opponent", "@4_place_opponent", "@5_place_opponent"})
        if (!Plate(credits + "/" + name + ".png", 8, 8, Rgb{1, 1, 1}, 0.0))
            return false;
    return true;
}

bool WriteCreditsPictures(const std::string& language_gui)
{
    const std::string credits = language_gui + "/credits";
    return platform::MakeFolders(credits) && Cup(credits) && Flowers(credits) && CreditsImage(credits);
}

bool WriteMenuScreens2Pictures(const std::string& gui)
{
    const std::string options = gui + "/options", buttons = gui + "/buttons";
    return platform::MakeFolders(options) && platform::MakeFolders(buttons) && OptionsBackground(options) &&
           SliderThumb(options) && OptionsButton(options, "normal", Rgb{0.42, 0.24, 0.14}) &&
           OptionsButton(options, "active", Rgb{0.56, 0.33, 0.18}) &&
           OptionsButton(options, "selected", Rgb{0.34, 0.19, 0.11}) &&
           OptionsButton(options, "disabled", Rgb{0.26, 0.23, 0.21}) && CheckBox(buttons, "normal", false, false) &&
           CheckBox(buttons, "active", false, true) && CheckBox(buttons, "checked_normal", true, false) &&
           CheckBox(buttons, "checked_active", true, true) && WriteHallAndCreditsPictures(gui);
}

} // namespace samplegen
