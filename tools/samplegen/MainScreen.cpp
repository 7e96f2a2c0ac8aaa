// The building screen: its frame over the whole map (a wooden border round
// the 800 x 600 panel in the middle, the rest clear), the plates of its
// buttons in their four looks, the do_work icon, the statistics panel's
// back with the expert bar and its frame, the discount sign, and the
// texture of the town hall's building animation; and the two sounds of a
// worked shift.

#include "Canvas.h"
#include "SampleMedia.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace samplegen {

namespace {

bool Plate(const std::string& path, int w, int h, Rgb colour)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, 8); }, Mix(colour, Rgb{0, 0, 0}, 0.35));
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 2, 2, w - 2.0, h - 2.0, 6); }, colour);
    return c.WritePng(path);
}

} // namespace

bool WriteNotes(const std::string& path, const std::vector<double>& frequencies, double note_seconds)
{
    constexpr std::uint32_t rate = 22050;
    constexpr double tau = 2 * std::numbers::pi;
    const auto per_note = static_cast<std::uint32_t>(note_seconds * rate);
    std::vector<std::uint8_t> pcm;
    for (double frequency : frequencies)
        for (std::uint32_t i = 0; i < per_note; ++i) {
            const double t = double(i) / rate;
            const double envelope = std::min(1.0, t / 0.004) * std::exp(-t / (note_seconds / 3));
            const double v = 0.4 * envelope * std::sin(tau * frequency * t);
            const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767)));
            pcm.push_back(static_cast<std::uint8_t>(sample & 0xFF));
            pcm.push_back(static_cast<std::uint8_t>(sample >> 8));
        }
    return WritePcmWav(path, rate, pcm);
}

bool WriteWorkSounds(const std::string& folder)
{
    // A shift: two knocks of a stamp; becoming an expert: a rising triad;
    // a new job: a rising fourth.
    return WriteNotes(folder + "/do_job.wav", {392.0, 392.0}, 0.12) &&
           WriteNotes(folder + "/expert_now.wav", {523.3, 659.3, 784.0}, 0.18) &&
           WriteNotes(folder + "/new_job.wav", {440.0, 587.3}, 0.15);
}

namespace {

// A window onto a summer sky: a wooden frame round the pane, the sky
// deepening upwards over far green hills, two clouds, the cross of its
// bars and a sill, and the light it lets in falling down to the left.
void SkyWindow(Canvas& c, double left, double top, double right, double bottom, double radius, const Rgb& frame)
{
    c.Fill([=](double x, double y) { return RoundRectDistance(x, y, left, top, right, bottom, radius); }, frame);
    const double l = left + 10, t = top + 10, r = right - 10, b = bottom - 10;
    const double inner = std::max(radius - 6, 0.0);
    const auto pane = [=](double x, double y) { return RoundRectDistance(x, y, l, t, r, b, inner); };
    c.Fill(pane, [=](double, double y) {
        return Mix(Rgb{0.30, 0.55, 0.88}, Rgb{0.80, 0.90, 0.98}, std::clamp((y - t) / (b - t), 0.0, 1.0));
    });
    const double w = r - l, h = b - t;
    c.Fill([=](double x, double y) {
        return std::max(pane(x, y), CircleDistance(x, y, l + w * 0.5, b + h * 1.6, h * 1.9));
    }, Rgb{0.46, 0.66, 0.36});
    c.Fill([=](double x, double y) {
        return std::max(pane(x, y), CircleDistance(x, y, l + w * 0.1, b + h * 0.9, h * 1.1));
    }, Rgb{0.38, 0.58, 0.30});
    for (const auto& [cx, cy, k] : {std::tuple{0.30, 0.22, 1.0}, std::tuple{0.72, 0.48, 0.8}}) {
        const double x0 = l + w * cx, y0 = t + h * cy, u = w * 0.07 * k;
        c.Fill([=](double x, double y) {
            return std::max(pane(x, y), std::min({CircleDistance(x, y, x0, y0, u * 1.2),
                                                  CircleDistance(x, y, x0 - u * 1.3, y0 + u * 0.4, u * 0.9),
                                                  CircleDistance(x, y, x0 + u * 1.4, y0 + u * 0.3, u),
                                                  RoundRectDistance(x, y, x0 - u * 2.1, y0 + u * 0.2, x0 + u * 2.3,
                                                                    y0 + u * 1.1, u * 0.4)}));
        }, Rgb{1.0, 1.0, 1.0}, 0.9);
    }
    const double mx = (l + r) / 2, my = (t + b) / 2;
    c.Fill([=](double x, double y) {
        return std::min(RoundRectDistance(x, y, mx - 4, t, mx + 4, b, 0), RoundRectDistance(x, y, l, my - 4, r, my + 4, 0));
    }, frame);
    c.Fill([=](double x, double y) { return RoundRectDistance(x, y, left - 12, bottom - 4, right + 12, bottom + 10, 3); },
           Mix(frame, Rgb{0, 0, 0}, 0.25));
    // The light from the pane, a soft slanting band to the floor.
    c.Fill([=](double x, double y) {
        if (y < bottom + 10)
            return 1.0;
        const double shift = (y - bottom) * 0.6;
        return std::max(l - shift - x, x - (r - shift));
    }, Rgb{1.0, 0.96, 0.78}, 0.18);
}

// The room behind a building's screen, 800 x 600: its walls, a floor, a
// window and one thing that tells the building apart (a counter, shelves,
// a stage, a desk, a rack, a mirror...), in the building's own colours.
struct Interior {
    const char* name;
    Rgb wall;
    Rgb floor;
    Rgb accent;
    int motif; // 0 counter, 1 shelves, 2 stage curtain, 3 desk, 4 rack, 5 mirror, 6 arena, 7 bare
};

bool WriteInterior(const std::string& path, const Interior& room)
{
    Canvas c(800, 600, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 800, 600, 16); }, room.wall);
    // Wainscot and floor.
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 380, 800, 600, 0); }, room.floor);
    for (int s = 0; s < 10; ++s)
        c.Fill([s](double x, double y) { return RoundRectDistance(x, y, s * 80.0 + 2, 384, s * 80.0 + 78, 600, 2); },
               Mix(room.floor, Rgb{0, 0, 0}, 0.12));
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 368, 800, 382, 0); },
           Mix(room.wall, Rgb{0, 0, 0}, 0.35));
    // The home shows its own room on the left and its buttons on the
    // right: behind them only walls and floor.
    if (room.motif == 7)
        return c.WritePng(path);
    // A window with light falling in, top right; the parlour's colour
    // customizer stands there.
    if (room.motif != 5)
        SkyWindow(c, 560, 60, 740, 280, 30, Mix(room.wall, Rgb{0, 0, 0}, 0.3));
    const Rgb dark = Mix(room.accent, Rgb{0, 0, 0}, 0.35);
    switch (room.motif) {
    case 0: // a counter with mugs
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 60, 300, 500, 420, 8); }, room.accent);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 50, 288, 510, 306, 4); }, dark);
        for (int m = 0; m < 4; ++m)
            c.Fill([m](double x, double y) { return RoundRectDistance(x, y, 90 + m * 110.0, 250, 120 + m * 110.0, 288, 5); },
                   Rgb{0.90, 0.84, 0.70});
        break;
    case 1: // shelves of books or jars
        for (int r = 0; r < 3; ++r) {
            c.Fill([r](double x, double y) { return RoundRectDistance(x, y, 60, 110 + r * 90.0, 480, 120 + r * 90.0, 2); }, dark);
            for (int b = 0; b < 12; ++b)
                c.Fill([r, b](double x, double y) {
                    return RoundRectDistance(x, y, 70 + b * 34.0, 56 + r * 90.0 + (b % 3) * 6, 96 + b * 34.0, 110 + r * 90.0, 2);
                }, Mix(room.accent, Rgb{1, 1, 1}, (b % 4) * 0.15));
        }
        break;
    case 2: // a stage with its curtain
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 40, 40, 520, 380, 10); }, dark);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 40, 40, 180, 380, 40); }, room.accent);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 380, 40, 520, 380, 40); }, room.accent);
        break;
    case 3: // a desk under a lamp
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 80, 310, 460, 340, 4); }, room.accent);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 100, 340, 130, 440, 2); }, dark);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 410, 340, 440, 440, 2); }, dark);
        c.Fill([](double x, double y) { return CircleDistance(x, y, 270, 150, 60); }, Mix(room.accent, Rgb{1, 1, 0.8}, 0.6),
               0.8);
        break;
    case 4: // a rack of clothes or wheels
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 60, 90, 500, 102, 4); }, dark);
        for (int h = 0; h < 6; ++h)
            c.Fill([h](double x, double y) { return RoundRectDistance(x, y, 78 + h * 72.0, 102, 134 + h * 72.0, 300, 12); },
                   Mix(room.accent, Rgb{1, 1, 1}, (h % 3) * 0.2));
        break;
    case 5: // a mirror on a dresser, its glass (272..368 x 110..290) under a drape: the parlour's
            // picture of the hero uncovers it while a colour is chosen
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 250, 300, 390, 420, 6); }, room.accent);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 244, 292, 396, 306, 4); }, dark);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 262, 100, 378, 300, 58); }, dark);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 272, 110, 368, 290, 48); },
               [](double x, double) {
                   // The drape's folds, light and shade every 16 pixels.
                   const double fold = 0.5 + 0.5 * std::cos((x - 272) * std::numbers::pi / 8);
                   return Mix(Rgb{0.70, 0.46, 0.66}, Rgb{0.48, 0.28, 0.46}, fold * 0.6);
               });
        break;
    default: // an arena's stands, and the board of the next opponent over them
        for (int r = 0; r < 4; ++r)
            c.Fill([r](double x, double y) { return RoundRectDistance(x, y, 0, 60 + r * 70.0, 800, 110 + r * 70.0, 0); },
                   Mix(room.accent, Rgb{0, 0, 0}, r * 0.1));
        c.Fill([](double x, double y) { return CircleDistance(x, y, 400, 560, 200); }, Rgb{0.86, 0.78, 0.56});
        // The stadium's screen writes the opponent's values and puts its
        // button on the board, which the preparation panel covers whole.
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 200, 56, 600, 340, 12); }, dark);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 206, 62, 594, 334, 8); }, Rgb{0.93, 0.87, 0.72});
        break;
    }
    return c.WritePng(path);
}

} // namespace

bool WriteBuildingInteriors(const std::string& anims)
{
    const Interior rooms[] = {
        {"taverna", {0.70, 0.50, 0.32}, {0.46, 0.30, 0.18}, {0.52, 0.32, 0.16}, 0},
        {"dom", {0.86, 0.78, 0.62}, {0.56, 0.40, 0.26}, {0.60, 0.46, 0.30}, 7},
        {"colledge", {0.74, 0.72, 0.60}, {0.48, 0.36, 0.24}, {0.50, 0.22, 0.18}, 1},
        {"ministerstvo", {0.44, 0.42, 0.62}, {0.30, 0.28, 0.42}, {0.56, 0.40, 0.80}, 1},
        {"stadion", {0.62, 0.76, 0.90}, {0.40, 0.58, 0.30}, {0.72, 0.44, 0.30}, 6},
        {"atelie", {0.84, 0.70, 0.74}, {0.52, 0.38, 0.34}, {0.40, 0.50, 0.72}, 4},
        {"gazeta", {0.82, 0.80, 0.72}, {0.50, 0.42, 0.32}, {0.86, 0.86, 0.82}, 1},
        {"morf", {0.76, 0.66, 0.82}, {0.46, 0.36, 0.46}, {0.62, 0.50, 0.30}, 5},
        {"autosalon", {0.66, 0.70, 0.74}, {0.40, 0.42, 0.46}, {0.30, 0.30, 0.34}, 4},
        {"theatre", {0.50, 0.16, 0.14}, {0.36, 0.20, 0.14}, {0.72, 0.12, 0.12}, 2},
        {"zooshop", {0.74, 0.82, 0.60}, {0.50, 0.40, 0.26}, {0.56, 0.42, 0.24}, 1},
        {"lavka_chudes", {0.60, 0.50, 0.72}, {0.40, 0.30, 0.30}, {0.82, 0.66, 0.30}, 1},
        {"alchim", {0.52, 0.66, 0.58}, {0.34, 0.30, 0.26}, {0.36, 0.70, 0.56}, 1},
    };
    bool ok = true;
    for (const Interior& room : rooms)
        ok = ok && WriteInterior(anims + "/" + room.name + "_interior.png", room);
    return ok;
}

// The newspaper's page: a sheet of newsprint with its columns ruled in, the
// masthead, the pictures of the places whose offers it prints, and the
// stamp of a sale.
static bool WriteNewspaperPictures(const std::string& news)
{
    if (!platform::MakeFolders(news + "/discount_images"))
        return false;
    const Rgb paper{0.94, 0.92, 0.85};
    const Rgb ink{0.18, 0.16, 0.14};
    Canvas page(640, 520, 0x00000000u);
    page.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 640, 520, 6); }, Rgb{0.62, 0.58, 0.50});
    page.Fill([](double x, double y) { return RoundRectDistance(x, y, 3, 3, 637, 517, 4); }, paper);
    page.Fill([](double x, double y) { return RoundRectDistance(x, y, 30, 102, 610, 106, 0); }, ink);
    page.Fill([](double x, double y) { return RoundRectDistance(x, y, 30, 110, 610, 111, 0); }, ink);
    // Grey lines of small print under the picture and the article.
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 2; ++col)
            page.Fill([row, col](double x, double y) {
                const double l = 40 + col * 290.0;
                return RoundRectDistance(x, y, l, 350 + row * 11.0, l + 270 - (row % 3) * 24, 354 + row * 11.0, 2);
            }, Rgb{0.72, 0.70, 0.64});
    page.Fill([](double x, double y) { return RoundRectDistance(x, y, 30, 414, 610, 415, 0); }, ink);
    bool ok = page.WritePng(news + "/newspaper_back.png");
    Canvas masthead(560, 72, 0x00000000u);
    DrawBlockLabel(masthead, "THE HERALD", 7.0, ink);
    ok = ok && masthead.WritePng(news + "/news_name.png");
    Canvas stamp(110, 110, 0x00000000u);
    stamp.Fill([](double x, double y) { return CircleDistance(x, y, 55, 55, 53); }, Rgb{0.80, 0.12, 0.10}, 0.9);
    stamp.Fill([](double x, double y) { return CircleDistance(x, y, 55, 55, 46); }, Rgb{0.92, 0.22, 0.16}, 0.9);
    DrawBlockLabel(stamp, "SALE", 3.5, Rgb{1.0, 0.96, 0.88});
    ok = ok && stamp.WritePng(news + "/sales_stamp.png");
    // The places, in print: the taverna's mug, the town hall's columns and
    // the kiosk's folded paper, each in a ruled box.
    for (int which = 0; which < 3; ++which) {
        Canvas c(260, 200, 0x00000000u);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 260, 200, 0); }, ink);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 3, 3, 257, 197, 0); }, Rgb{0.86, 0.84, 0.78});
        const Rgb shade{0.36, 0.33, 0.30};
        if (which == 0) {
            c.Fill([](double x, double y) { return RoundRectDistance(x, y, 80, 50, 160, 160, 10); }, shade);
            c.Fill([](double x, double y) {
                return std::max(CircleDistance(x, y, 162, 104, 28), -CircleDistance(x, y, 162, 104, 16));
            }, shade);
            c.Fill([](double x, double y) { return RoundRectDistance(x, y, 76, 38, 164, 60, 10); }, Rgb{0.98, 0.97, 0.94});
        } else if (which == 1) {
            c.Fill([](double x, double y) { return RoundRectDistance(x, y, 40, 160, 220, 176, 0); }, shade);
            c.Fill([](double x, double y) {
                const double ax = x - 130, ay = y - 70;
                return std::max(std::abs(ax) * 0.5 + ay * 1.0 - 20, -ay - 40);
            }, shade);
            for (int p = 0; p < 5; ++p)
                c.Fill([p](double x, double y) {
                    return RoundRectDistance(x, y, 56 + p * 34.0, 86, 72 + p * 34.0, 160, 2);
                }, shade);
        } else {
            c.Fill([](double x, double y) { return RoundRectDistance(x, y, 60, 40, 200, 170, 4); }, Rgb{0.98, 0.97, 0.94});
            c.Fill([](double x, double y) { return RoundRectDistance(x, y, 70, 52, 190, 66, 2); }, shade);
            for (int row = 0; row < 6; ++row)
                c.Fill([row](double x, double y) {
                    return RoundRectDistance(x, y, 70, 80 + row * 14.0, 190 - (row % 2) * 30, 86 + row * 14.0, 2);
                }, Rgb{0.62, 0.60, 0.56});
        }
        const char* const names[] = {"taverna", "ratusha", "gazeta"};
        ok = ok && c.WritePng(news + "/discount_images/" + names[which] + ".png");
    }
    return ok;
}

bool WriteMainScreenPictures(const std::string& level)
{
    const std::string windows = level + "/gui/windows";
    const std::string main = windows + "/main";
    const std::string news = windows + "/newspaper";
    const std::string anims = windows + "/building_screen_anims";
    for (const std::string& f : {main, news, anims})
        if (!platform::MakeFolders(f))
            return false;
    // The frame: a border 14 wide round the panel, with a tab on its top
    // edge for the title, above the list screens that fill the panel, and
    // at the tab's left end a round boss of wood that holds the building's
    // icon in its middle (a place of 64 px centred at (328, 90), down to the
    // panel's top margin).
    Canvas frame(1024, 768, 0x00000000u);
    const Rgb wood{0.42, 0.26, 0.14};
    frame.Fill([](double x, double y) {
        const double boss = CircleDistance(x, y, 328, 90, 33);
        const double outer = std::min({RoundRectDistance(x, y, 112, 84, 912, 684, 14),
                                       RoundRectDistance(x, y, 284, 58, 570, 98, 10), boss});
        const double inner = std::max(RoundRectDistance(x, y, 126, 98, 898, 670, 8), -boss);
        return std::max(outer, -inner);
    }, wood);
    frame.Fill([](double x, double y) { return RoundRectDistance(x, y, 290, 63, 564, 93, 6); }, Rgb{0.93, 0.86, 0.70},
               0.95);
    bool ok = frame.WritePng(windows + "/main_window.png");
    const Rgb looks[] = {Rgb{0.46, 0.30, 0.16}, Rgb{0.56, 0.38, 0.20}, Rgb{0.38, 0.24, 0.12}, Rgb{0.46, 0.46, 0.44}};
    const char* const names[] = {"normal", "active", "selected", "disabled"};
    for (int i = 0; i < 4; ++i)
        ok = ok && Plate(main + "/button_" + names[i] + ".png", 200, 56, looks[i]);
    // The do_work icon: a hammer.
    Canvas icon(32, 32, 0x00000000u);
    icon.Fill([](double x, double y) { return StrokeDistance(x, y, 8, 26, 20, 12, 2.5); }, Rgb{0.6, 0.4, 0.2});
    icon.Fill([](double x, double y) { return RoundRectDistance(x, y, 14, 4, 28, 14, 2); }, Rgb{0.7, 0.72, 0.76});
    ok = ok && icon.WritePng(main + "/do_work_icon.png");
    Canvas back(500, 400, 0x00000000u);
    back.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 500, 400, 12); }, Rgb{0.60, 0.44, 0.28});
    back.Fill([](double x, double y) { return RoundRectDistance(x, y, 4, 4, 496, 396, 9); }, Rgb{0.95, 0.89, 0.74});
    ok = ok && back.WritePng(main + "/work_info_back.png");
    Canvas bar_frame(344, 28, 0x00000000u);
    bar_frame.Fill([](double x, double y) {
        return std::max(RoundRectDistance(x, y, 0, 0, 344, 28, 6), -RoundRectDistance(x, y, 2, 2, 342, 26, 4));
    }, Rgb{0.42, 0.26, 0.14});
    ok = ok && bar_frame.WritePng(main + "/progress_frame.png");
    Canvas bar(340, 24, 0x00000000u);
    bar.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 340, 24, 4); }, Rgb{0.30, 0.62, 0.28});
    ok = ok && bar.WritePng(main + "/progress.png");
    // The discount sign: a red badge hanging beside the title's tab, low
    // enough to clear the HUD's strip and short enough to end above the
    // food and performance menus' backs.
    Canvas sign(120, 64, 0x00000000u);
    sign.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 120, 64, 14); }, Rgb{0.62, 0.10, 0.08});
    sign.Fill([](double x, double y) { return RoundRectDistance(x, y, 3, 3, 117, 61, 11); }, Rgb{0.86, 0.20, 0.14});
    ok = ok && sign.WritePng(news + "/discount_sign.png");
    ok = ok && WriteNewspaperPictures(news);
    // The town hall's interior behind its screen: panelled walls and a
    // window with light falling in.  The panelling below is dark wood, as
    // dark between its panels as the other buildings' floors, so that the
    // screen's message line, which lies across it, reads.
    Canvas hall(800, 600, 0x00000000u);
    hall.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 800, 600, 16); }, Rgb{0.78, 0.66, 0.48});
    hall.Fill([](double x, double y) {
        return std::max(RoundRectDistance(x, y, 0, 0, 800, 600, 16), 372.0 - y);
    }, Rgb{0.42, 0.30, 0.19});
    for (int s = 0; s < 8; ++s)
        hall.Fill([s](double x, double y) { return RoundRectDistance(x, y, s * 100.0 + 8, 380, s * 100.0 + 92, 590, 4); },
                  Rgb{0.52, 0.38, 0.25});
    SkyWindow(hall, 560, 60, 740, 300, 40, Rgb{0.50, 0.36, 0.22});
    ok = ok && hall.WritePng(anims + "/ratusha_hall.png");
    return ok && WriteBuildingInteriors(anims);
}

} // namespace samplegen
