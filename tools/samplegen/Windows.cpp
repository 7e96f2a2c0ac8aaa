// The day-end and task windows' pictures: the night report's sky and moon
// (the sleep animation's textures), its box and tooltip frames and the
// lines' icons; the statistics sheet's window, skill panel and skill
// icons; the task list's window (transparent round its shape), lines and
// check boxes; the race's track, its green (hero) and pink (rivals) bars
// and balls; the winner's podium and the stand-ins of the place figures
// the game draws over.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace samplegen {

namespace {

// A nine-part frame of `size` pixels: a rim round a translucent face; the
// layout cuts it with borders of a quarter of the size.
bool Frame(const std::string& path, int size, const Rgb& rim, const Rgb& face, double face_opacity)
{
    Canvas c(size, size, 0x00000000u);
    const double s = size, r = size / 4.0;
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, s, s, r); }, rim);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 3, 3, s - 3, s - 3, r - 3); }, face, face_opacity);
    return c.WritePng(path);
}

// A window of the size: a round-cornered panel with a rim, transparent
// outside its shape, so a click there falls through to close it.
bool Window(const std::string& path, int width, int height, const Rgb& rim, const Rgb& face)
{
    Canvas c(width, height, 0x00000000u);
    const double w = width, h = height;
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, 28); }, rim);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 6, 6, w - 6, h - 6, 22); },
           [&](double, double y) { return Mix(face, Rgb{face.r * 0.8, face.g * 0.8, face.b * 0.8}, y / h); });
    return c.WritePng(path);
}

bool Plate(const std::string& path, int width, int height, const Rgb& colour, double opacity)
{
    Canvas c(width, height, 0x00000000u);
    const double w = width, h = height;
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, std::min(w, h) / 4); }, colour,
           opacity);
    return c.WritePng(path);
}

// A progress bar: a rounded strip with a lighter top half.
bool Bar(const std::string& path, int width, int height, const Rgb& colour)
{
    Canvas c(width, height, 0x00000000u);
    const double w = width, h = height;
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, h / 2); },
           [&](double, double y) { return y < h / 2 ? Mix(colour, Rgb{1, 1, 1}, 0.3) : colour; });
    return c.WritePng(path);
}

bool Ball(const std::string& path, int size, const Rgb& colour)
{
    Canvas c(size, size, 0x00000000u);
    const double r = size / 2.0;
    c.Fill([&](double x, double y) { return CircleDistance(x, y, r, r, r - 0.5); }, Mix(colour, Rgb{0, 0, 0}, 0.3));
    c.Fill([&](double x, double y) { return CircleDistance(x, y, r, r, r - 3); }, colour);
    return c.WritePng(path);
}

// A small round icon with a symbol drawn by the distance function.
bool Icon(const std::string& path, int size, const Rgb& back, const std::function<double(double, double)>& symbol)
{
    Canvas c(size, size, 0x00000000u);
    const double r = size / 2.0;
    c.Fill([&](double x, double y) { return CircleDistance(x, y, r, r, r - 1); }, back);
    c.Fill(symbol, Rgb{1.0, 0.98, 0.9});
    return c.WritePng(path);
}

using Shape = std::function<double(double, double)>;

// The house of the hero's home.
double House(double x, double y)
{
    return std::min(RoundRectDistance(x, y, 12, 20, 28, 31, 1), std::max(y - 21, std::abs(x - 20) - (y - 9) * 0.9));
}

// Each building's emblem on the 40 x 40 disc, so that its tab and its
// tasks tell it at a glance.
Shape PlaceEmblem(const std::string& place)
{
    if (place == "taverna") // a mug with its handle
        return [](double x, double y) {
            return std::min(RoundRectDistance(x, y, 11, 12, 24, 30, 2),
                            std::max(CircleDistance(x, y, 25, 21, 5.5), -CircleDistance(x, y, 25, 21, 3)));
        };
    if (place == "colledge") // an open book
        return [](double x, double y) {
            return std::max(std::min(RoundRectDistance(x, y, 9, 13, 19.2, 28, 1), RoundRectDistance(x, y, 20.8, 13, 31, 28, 1)),
                            -StrokeDistance(x, y, 20, 12, 20, 29, 0.8));
        };
    if (place == "ministerstvo") // a star
        return [](double x, double y) { return StarDistance(x, y, 20, 21, 11, 4.6); };
    if (place == "stadion") // a shield
        return [](double x, double y) {
            // its sides run down from the top to the point, all inside the disc
            return std::min(RoundRectDistance(x, y, 11, 10, 29, 20, 2),
                            std::max({y - 31, std::abs(x - 20) * 1.1 - (31 - y), std::abs(x - 20) - 9, 15 - y}));
        };
    if (place == "market") // a coin with its mark
        return [](double x, double y) {
            return std::max(CircleDistance(x, y, 20, 20, 10), -std::max(CircleDistance(x, y, 20, 20, 7), -CircleDistance(x, y, 20, 20, 4.5)));
        };
    if (place == "morf") // a hand mirror
        return [](double x, double y) {
            return std::min(std::max(CircleDistance(x, y, 20, 16, 7.5), -CircleDistance(x, y, 20, 16, 5)),
                            StrokeDistance(x, y, 20, 24, 20, 32, 1.8));
        };
    if (place == "atelie") // a shirt
        return [](double x, double y) {
            return std::min({RoundRectDistance(x, y, 14, 12, 26, 30, 1), StrokeDistance(x, y, 14, 13, 9, 20, 2.4),
                             StrokeDistance(x, y, 26, 13, 31, 20, 2.4)});
        };
    if (place == "zooshop") // a paw
        return [](double x, double y) {
            return std::min({CircleDistance(x, y, 20, 25, 6), CircleDistance(x, y, 12, 17, 2.8), CircleDistance(x, y, 17, 12, 2.8),
                             CircleDistance(x, y, 23, 12, 2.8), CircleDistance(x, y, 28, 17, 2.8)});
        };
    if (place == "lavka_chudes") // a gem
        return [](double x, double y) { return std::abs(x - 20) * 1.1 + std::abs(y - 20) - 11; };
    if (place == "theatre") // a mask with its eyes and smile
        return [](double x, double y) {
            return std::max({CircleDistance(x, y, 20, 20, 11), -CircleDistance(x, y, 16, 17, 2.2), -CircleDistance(x, y, 24, 17, 2.2),
                             -std::max(CircleDistance(x, y, 20, 22, 6), 24 - y)});
        };
    if (place == "autosalon") // a wheel with its spokes
        return [](double x, double y) {
            return std::min({std::max(CircleDistance(x, y, 20, 20, 11), -CircleDistance(x, y, 20, 20, 8)), CircleDistance(x, y, 20, 20, 2.5),
                             StrokeDistance(x, y, 12, 20, 28, 20, 1.2), StrokeDistance(x, y, 20, 12, 20, 28, 1.2)});
        };
    if (place == "alchim") // a round flask
        return [](double x, double y) {
            return std::min(CircleDistance(x, y, 20, 24, 7.5), RoundRectDistance(x, y, 17.5, 9, 22.5, 20, 1));
        };
    if (place == "gazeta") // a folded paper with its lines
        return [](double x, double y) {
            return std::max({RoundRectDistance(x, y, 10, 12, 30, 28, 1), -RoundRectDistance(x, y, 13, 16, 27, 17.6, 0),
                             -RoundRectDistance(x, y, 13, 20, 27, 21.6, 0), -RoundRectDistance(x, y, 13, 24, 22, 25.6, 0)});
        };
    return House;
}

// A building's icon: its emblem on a disc of its colour, 40 x 40.
bool PlaceIcon(const std::string& path, const std::string& place, const Rgb& colour)
{
    return Icon(path, 40, colour, PlaceEmblem(place));
}

bool NightSky(const std::string& path)
{
    Canvas c(1024, 768, 0xFF000000u);
    c.Paint([](double x, double y) {
        const Rgb top{0.03, 0.04, 0.16}, bottom{0.16, 0.12, 0.32};
        Rgb sky = Mix(top, bottom, y / 768.0);
        // A few fixed stars.
        const double sx = std::fmod(x * 7.31 + y * 3.17, 97.0), sy = std::fmod(y * 5.13 + x * 1.7, 89.0);
        if (sx < 1.0 && sy < 1.0 && y < 560)
            sky = Rgb{0.95, 0.95, 1.0};
        return sky;
    });
    // The roofs of the town asleep.
    c.Fill([](double x, double y) { return 600 + 30 * std::sin(x / 70.0) - y; }, Rgb{0.05, 0.05, 0.1});
    return c.WritePng(path);
}

bool Moon(const std::string& path)
{
    Canvas c(128, 128, 0x00000000u);
    c.Fill([](double x, double y) {
        return std::max(CircleDistance(x, y, 64, 64, 56), -CircleDistance(x, y, 88, 48, 48));
    }, Rgb{1.0, 0.94, 0.70});
    return c.WritePng(path);
}

// The winner's sky, and the podium's steps on a clear picture of their own:
// the animation draws the racers between the two, so that they rise from
// behind their steps.
bool Podium(const std::string& sky_path, const std::string& steps_path)
{
    Canvas sky(1024, 768, 0x00000000u);
    sky.Paint([](double, double y) { return Mix(Rgb{0.36, 0.58, 0.90}, Rgb{0.96, 0.86, 0.60}, y / 768.0); });
    if (!sky.WritePng(sky_path))
        return false;
    Canvas c(1024, 768, 0x00000000u);
    const Rgb stone{0.62, 0.52, 0.40};
    // Fourth, second, first and third place from left to right.
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 16, 700, 196, 768, 6); }, Mix(stone, Rgb{0, 0, 0}, 0.2));
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 212, 560, 412, 768, 6); }, stone);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 412, 500, 612, 768, 6); }, Mix(stone, Rgb{1, 0.85, 0.3}, 0.4));
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 612, 600, 812, 768, 6); }, stone);
    return c.WritePng(steps_path);
}

bool Flag(const std::string& path)
{
    Canvas c(40, 300, 0x00000000u);
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 6, 4, 6, 296, 2.5); }, Rgb{0.3, 0.25, 0.2});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 8, 4, 38, 30, 2); },
           [](double x, double y) {
               return (static_cast<int>(x / 6) + static_cast<int>(y / 6)) % 2 ? Rgb{0, 0, 0} : Rgb{1, 1, 1};
           });
    return c.WritePng(path);
}

} // namespace

bool WriteWindowPictures(const std::string& level)
{
    const std::string sleep = level + "/gui/windows/sleep", sleep_anims = sleep + "/anims",
                      sleep_icons = sleep + "/icons", stats = level + "/gui/windows/stats",
                      stat_icons = stats + "/icons", tasks = level + "/gui/windows/tasks",
                      progress = level + "/gui/windows/task_progress",
                      winner_anims = level + "/gui/windows/task_winner/anims", jobs = level + "/gui/icons/job";
    for (const std::string& folder : {sleep_anims, sleep_icons, stat_icons, tasks, progress, winner_anims, jobs})
        if (!platform::MakeFolders(folder))
            return false;

    const Rgb gold{0.96, 0.78, 0.30}, blue{0.34, 0.56, 0.92}, red{0.86, 0.30, 0.26}, green{0.30, 0.72, 0.34},
        pink{0.94, 0.46, 0.68}, brown{0.42, 0.28, 0.16}, paper{0.96, 0.90, 0.76};
    const auto plus = [](double x, double y) {
        return std::min(RoundRectDistance(x, y, 13, 6, 19, 26, 1), RoundRectDistance(x, y, 6, 13, 26, 19, 1));
    };
    const auto minus = [](double x, double y) { return RoundRectDistance(x, y, 6, 13, 26, 19, 1); };
    const auto star = [](double x, double y) { return StarDistance(x, y, 16, 17, 11, 5); };

    bool ok = NightSky(sleep_anims + "/sleep_sky.png") && Moon(sleep_anims + "/sleep_moon.png") &&
              Frame(sleep + "/sleep_back.png", 48, Rgb{0.70, 0.62, 0.90}, Rgb{0.10, 0.08, 0.24}, 0.9) &&
              Frame(sleep + "/sleep_tooltip.png", 32, Rgb{0.90, 0.80, 0.50}, Rgb{0.20, 0.14, 0.10}, 0.95) &&
              Icon(sleep_icons + "/auto_relax_morale.png", 32, green, plus) &&
              Icon(sleep_icons + "/auto_relax_mana.png", 32, blue, plus) &&
              Icon(sleep_icons + "/pets_morale.png", 32, pink, plus) &&
              Icon(sleep_icons + "/furnitures_mana.png", 32, blue, star) &&
              Icon(sleep_icons + "/not_eat.png", 32, red, minus) &&
              Icon(sleep_icons + "/not_eat_time_penalty.png", 32, red, minus) &&
              Icon(sleep_icons + "/morale_time_penalty.png", 32, Rgb{0.6, 0.4, 0.7}, minus);

    ok = ok && Window(stats + "/background.png", 840, 456, brown, paper) &&
         Plate(stats + "/stats_background.png", 380, 336, Rgb{0.86, 0.78, 0.62}, 0.9) &&
         Plate(stats + "/progress_back.png", 180, 16, Rgb{0.30, 0.22, 0.14}, 0.9) &&
         Bar(stats + "/progress.png", 180, 16, gold) && Plate(stats + "/button.png", 140, 40, brown, 1.0);
    const std::vector<std::pair<std::string, Rgb>> skills{{"intellect", blue},
                                                          {"magic_strength", Rgb{0.56, 0.36, 0.86}},
                                                          {"charm", pink},
                                                          {"health", red},
                                                          {"discipline", green}};
    for (const auto& [skill, colour] : skills)
        ok = ok && Icon(stat_icons + "/" + skill + ".png", 40, colour,
                        [](double x, double y) { return StarDistance(x, y, 20, 21, 13, 6); });

    ok = ok && Window(level + "/gui/windows/task_window.png", 620, 520, brown, paper) &&
         Plate(tasks + "/line.png", 540, 48, Rgb{0.86, 0.76, 0.56}, 0.9) &&
         Plate(tasks + "/line_active.png", 540, 48, Rgb{0.96, 0.86, 0.62}, 0.95) &&
         Plate(tasks + "/line_complete.png", 540, 48, Rgb{0.70, 0.84, 0.62}, 0.9) &&
         Plate(tasks + "/check_off.png", 28, 28, Rgb{0.98, 0.96, 0.92}, 1.0) &&
         Icon(tasks + "/check_on.png", 28, green,
              [](double x, double y) {
                  return std::min(StrokeDistance(x, y, 7, 14, 12, 20, 2), StrokeDistance(x, y, 12, 20, 21, 8, 2));
              }) &&
         Plate(tasks + "/button.png", 140, 40, brown, 1.0);
    ok = ok && PlaceIcon(jobs + "/taverna_normal.png", "taverna", Rgb{0.84, 0.52, 0.22}) &&
         PlaceIcon(jobs + "/colledge_normal.png", "colledge", blue) && PlaceIcon(jobs + "/dom_normal.png", "dom", green);
    // The other buildings with a screen, each in about its roof's colour:
    // the icon stands on the tab above the building's frame and beside the
    // building's tasks in the task list.
    const std::pair<const char*, Rgb> places[] = {{"ministerstvo", Rgb{0.36, 0.42, 0.74}},
                                                  {"stadion", Rgb{0.56, 0.56, 0.60}},
                                                  {"market", Rgb{0.86, 0.36, 0.30}},
                                                  {"morf", Rgb{0.74, 0.56, 0.86}},
                                                  {"atelie", Rgb{0.30, 0.48, 0.82}},
                                                  {"zooshop", Rgb{0.26, 0.58, 0.36}},
                                                  {"lavka_chudes", Rgb{0.46, 0.30, 0.72}},
                                                  {"theatre", Rgb{0.78, 0.22, 0.22}},
                                                  {"autosalon", Rgb{0.62, 0.40, 0.24}},
                                                  {"alchim", Rgb{0.56, 0.36, 0.66}},
                                                  {"gazeta", Rgb{0.58, 0.58, 0.52}}};
    for (const auto& [place, colour] : places)
        ok = ok && PlaceIcon(jobs + "/" + place + "_normal.png", place, colour);

    ok = ok && Window(progress + "/back.png", 760, 460, brown, paper) && Flag(progress + "/finish.png") &&
         Bar(progress + "/green_progress.png", 560, 28, green) && Bar(progress + "/pink_progress.png", 560, 28, pink) &&
         Plate(progress + "/button.png", 140, 40, brown, 1.0);
    // The balls take the racer's faculty icon (the wizard's, a disc of 44
    // pixels) on them and show the racer's colour, green for the hero, round
    // it; at the start of the race the racer's head (44 pixels wide at the
    // most) rides 50 pixels right of the ball's centre, clear of it.
    ok = ok && Ball(progress + "/green_ball.png", 54, green) && Ball(progress + "/pink_ball.png", 54, pink);

    ok = ok && Podium(winner_anims + "/winner_back.png", winner_anims + "/winner_steps.png");
    // The figures' textures: the screen puts each racer's picture in their
    // place, so these only keep the animation loading without a file.
    for (int place = 1; place <= 4; ++place)
        ok = ok && Canvas(208, 406, 0x00000000u).WritePng(winner_anims + "/@" + std::to_string(place) + "_place.png");
    return ok;
}

} // namespace samplegen
