// The trophy room: the room with its shelves, the textures of its a3d
// animations (the speaking figure, the dust, the painting's frame, the
// trophies of the eight task sets and their glowing forms), the medals,
// the check mark, the card's frame and the exit button; and the voices
// of its two spoken lines.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace samplegen {

namespace {

const Rgb dark{0.12, 0.09, 0.07};
const Rgb wood{0.48, 0.30, 0.16};

bool Write(const Canvas& c, const std::string& folder, const std::string& name)
{
    return platform::MakeFolders(folder) && c.WritePng(folder + "/" + name + ".png");
}

// The room, 1024 x 768: a panelled wall, a floor, three shelves on the
// right and the frame's hook on the left.
bool Room(const std::string& folder)
{
    Canvas c(1024, 768, 0xff000000u);
    c.Paint([](double x, double y) {
        if (y >= 620)
            return Mix(Rgb{0.42, 0.28, 0.18}, Rgb{0.30, 0.20, 0.12}, (y - 620) / 148);
        const bool seam = std::fmod(x, 128) < 3;
        return seam ? Rgb{0.46, 0.34, 0.42} : Mix(Rgb{0.62, 0.48, 0.58}, Rgb{0.52, 0.40, 0.50}, y / 620);
    });
    for (const double shelf : {250.0, 410.0, 570.0}) {
        c.Fill([shelf](double x, double y) { return RoundRectDistance(x, y, 560, shelf, 990, shelf + 14, 2); }, wood);
        c.Fill([shelf](double x, double y) { return RoundRectDistance(x, y, 570, shelf + 14, 980, shelf + 20, 1); },
               Mix(wood, dark, 0.4));
    }
    c.Fill([](double x, double y) { return CircleDistance(x, y, 204, 112, 4); }, dark);
    return Write(c, folder, "trophyroom");
}

// The speaking figure, 140 x 260: a robed keeper with a round head.
bool Speaker(const std::string& folder)
{
    Canvas c(140, 260, 0x00000000u);
    c.Fill([](double x, double y) { return std::max(std::abs(x - 70) - (y - 60) * 0.32 - 16, std::abs(y - 160) - 100); },
           [](double, double y) { return Mix(Rgb{0.28, 0.36, 0.62}, Rgb{0.16, 0.20, 0.40}, y / 260); });
    c.Fill([](double x, double y) { return CircleDistance(x, y, 70, 40, 28); }, Rgb{0.95, 0.80, 0.66});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 60, 36, 3); }, dark);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 80, 36, 3); }, dark);
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 62, 52, 78, 52, 2); }, Rgb{0.60, 0.25, 0.20});
    if (!Write(c, folder, "speaker"))
        return false;
    // The open mouth, shown every other tenth of a second while he speaks.
    Canvas mouth(140, 260, 0x00000000u);
    mouth.Fill([](double x, double y) { return CircleDistance(x, y * 1.4, 70, 54 * 1.4, 7); }, Rgb{0.45, 0.15, 0.12});
    return Write(mouth, folder, "speaker_mouth");
}

// A mote of dust, 12 x 12, soft.
bool Dust(const std::string& folder)
{
    Canvas c(12, 12, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 6, 6, 4); }, Rgb{1.0, 0.96, 0.86});
    return Write(c, folder, "dust");
}

// The painting's frame, 160 x 288, with the canvas left open.
bool PaintingFrame(const std::string& folder)
{
    Canvas c(160, 288, 0x00000000u);
    c.Fill([](double x, double y) {
        return std::max(RoundRectDistance(x, y, 0, 0, 160, 288, 6), -RoundRectDistance(x, y, 16, 16, 144, 272, 1));
    }, Rgb{0.78, 0.60, 0.20});
    c.Fill([](double x, double y) { return std::abs(RoundRectDistance(x, y, 8, 8, 152, 280, 3)) - 1; }, Rgb{0.55, 0.38, 0.10});
    return Write(c, folder, "painting_frame");
}

// The canvas behind the hero: a sky-blue ground.
bool PaintingCanvas(const std::string& folder)
{
    Canvas c(128, 256, 0x00000000u);
    c.Paint([](double, double y) { return Mix(Rgb{0.70, 0.82, 0.92}, Rgb{0.92, 0.88, 0.72}, y / 256); });
    // The hero's place on the canvas, which the room fills with his picture.
    Canvas hero(128, 256, 0x00000000u);
    return Write(c, folder, "painting_canvas") && Write(hero, folder, "@character");
}

// A trophy, 110 x 130: a cup, a star on a stand or a crown, in gold,
// silver or bronze; the glowing form has a halo around it.
bool Trophy(const std::string& folder, const std::string& name, int kind, const Rgb& metal, bool glow)
{
    Canvas c(110, 130, 0x00000000u);
    if (glow)
        c.Fill([](double x, double y) { return CircleDistance(x, y, 55, 62, 54); },
               [](double x, double y) {
                   const double d = std::hypot(x - 55, y - 62) / 54;
                   return Mix(Rgb{1.0, 0.98, 0.80}, Rgb{0.62, 0.48, 0.58}, d);
               });
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 30, 108, 80, 126, 3); }, wood);
    const Rgb light = Mix(metal, Rgb{1, 1, 1}, 0.35);
    if (kind == 0) {
        // The bowl's disc ends 2 px below the picture's top, so its rim is
        // drawn whole.
        c.Fill([](double x, double y) { return std::max(CircleDistance(x, y, 55, 32, 30), y - 62); },
               [&](double x, double) { return Mix(light, metal, std::abs(x - 45) / 40); });
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 55, 60, 55, 100, 5); }, metal);
        c.Fill([](double x, double y) { return std::abs(CircleDistance(x, y, 20, 36, 12)) - 3; }, metal);
        c.Fill([](double x, double y) { return std::abs(CircleDistance(x, y, 90, 36, 12)) - 3; }, metal);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 38, 98, 72, 108, 2); }, metal);
    } else if (kind == 1) {
        c.Fill([](double x, double y) { return StarDistance(x, y, 55, 42, 36, 15); },
               [&](double, double y) { return Mix(light, metal, y / 80); });
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 55, 76, 55, 108, 5); }, metal);
    } else {
        c.Fill([](double x, double y) {
            const double zig = std::abs(std::fmod(x - 10, 30) - 15);
            return std::max({y - 90, 10 - x, x - 100, 40 + zig * 1.4 - y});
        }, [&](double x, double) { return Mix(light, metal, std::abs(x - 55) / 50); });
        c.Fill([](double x, double y) { return CircleDistance(x, y, 55, 70, 7); }, Rgb{0.80, 0.15, 0.20});
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 20, 90, 90, 108, 3); }, metal);
    }
    return Write(c, folder, name);
}

bool Medal(const std::string& path, const Rgb& metal, int number)
{
    Canvas c(36, 44, 0x00000000u);
    c.Fill([](double x, double y) { return std::max(StrokeDistance(x, y, 11, 0, 18, 18, 4), -1e9); }, Rgb{0.75, 0.15, 0.20});
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 25, 0, 18, 18, 4); }, Rgb{0.20, 0.30, 0.70});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 18, 28, 14); }, metal);
    c.Fill([](double x, double y) { return std::abs(CircleDistance(x, y, 18, 28, 10)) - 1; }, Mix(metal, dark, 0.4));
    for (int i = 0; i < number; ++i) {
        const double cx = 18 + (i - (number - 1) / 2.0) * 6;
        c.Fill([cx](double x, double y) { return CircleDistance(x, y, cx, 28, 2); }, dark);
    }
    return c.WritePng(path);
}

bool Check(const std::string& path)
{
    Canvas c(18, 18, 0x00000000u);
    c.Fill([](double x, double y) {
        return std::min(StrokeDistance(x, y, 3, 9, 7, 14, 2), StrokeDistance(x, y, 7, 14, 15, 3, 2));
    }, Rgb{0.20, 0.65, 0.25});
    return c.WritePng(path);
}

// The card's frame, a 32 x 32 nine-part box.
bool CardFrame(const std::string& path)
{
    Canvas c(32, 32, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 32, 32, 8); }, Rgb{0.55, 0.40, 0.20});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 3, 3, 29, 29, 6); }, Rgb{0.98, 0.94, 0.84});
    return c.WritePng(path);
}

bool ExitButton(const std::string& folder)
{
    for (const auto& [look, colour] : {std::pair<const char*, Rgb>{"normal", Rgb{0.55, 0.35, 0.20}},
                                       {"active", Rgb{0.68, 0.45, 0.26}}, {"selected", Rgb{0.45, 0.28, 0.15}},
                                       {"disabled", Rgb{0.50, 0.50, 0.50}}}) {
        Canvas c(180, 44, 0x00000000u);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 1, 179, 43, 10); }, Mix(colour, dark, 0.5));
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 4, 4, 176, 40, 8); }, colour);
        if (!c.WritePng(folder + "/exit_" + look + ".png"))
            return false;
    }
    return true;
}

// A hummed line of `syllables` syllables around the pitch.
bool Voice(const std::string& path, double pitch, int syllables)
{
    constexpr std::uint32_t rate = 22050;
    constexpr double syllable = 0.2;
    const auto frames = static_cast<std::uint32_t>(rate * syllable * syllables);
    std::vector<std::uint8_t> pcm;
    pcm.reserve(frames * 2);
    double phase = 0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const int s = std::min(syllables - 1, static_cast<int>(t / syllable));
        const double u = (t - s * syllable) / syllable;
        const double f = pitch * (1.0 + 0.08 * std::sin(1.7 * s));
        phase += 2 * std::numbers::pi * f / rate;
        double v = 0;
        for (int h = 1; h <= 6; ++h)
            v += (std::exp(-std::pow((h * f - 650) / 250, 2)) + 0.3 / h) * std::sin(h * phase);
        const double envelope = std::pow(std::sin(std::numbers::pi * u), 0.7);
        const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(0.2 * envelope * v, -1.0, 1.0) * 32767));
        pcm.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) & 0xff));
        pcm.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8));
    }
    return WritePcmWav(path, rate, pcm);
}

} // namespace

bool WriteTrophyRoomPictures(const std::string& level)
{
    const std::string room = level + "/gui/windows/trophies";
    const std::string speaking = room + "/dumb_speaking_anim";
    const std::string trophies = room + "/trophies_anim";
    if (!platform::MakeFolders(room + "/medals") || !platform::MakeFolders(speaking) || !platform::MakeFolders(trophies))
        return false;
    const Rgb gold{0.90, 0.70, 0.15}, silver{0.72, 0.74, 0.78}, bronze{0.70, 0.45, 0.22};
    return Room(room) && Speaker(speaking) && Dust(speaking) && PaintingFrame(speaking) && PaintingCanvas(speaking) &&
           Trophy(trophies, "set_1", 0, gold, false) && Trophy(trophies, "set_1_active", 0, gold, true) &&
           Trophy(trophies, "set_2", 1, silver, false) && Trophy(trophies, "set_2_active", 1, silver, true) &&
           Trophy(trophies, "set_3", 2, bronze, false) && Trophy(trophies, "set_3_active", 2, bronze, true) &&
           Trophy(trophies, "set_4", 1, gold, false) && Trophy(trophies, "set_4_active", 1, gold, true) &&
           Trophy(trophies, "set_5", 2, silver, false) && Trophy(trophies, "set_5_active", 2, silver, true) &&
           Trophy(trophies, "set_6", 0, bronze, false) && Trophy(trophies, "set_6_active", 0, bronze, true) &&
           Trophy(trophies, "set_7", 2, gold, false) && Trophy(trophies, "set_7_active", 2, gold, true) &&
           Trophy(trophies, "set_8", 0, silver, false) && Trophy(trophies, "set_8_active", 0, silver, true) &&
           Medal(room + "/medals/medal_1.png", gold, 1) && Medal(room + "/medals/medal_2.png", silver, 2) &&
           Medal(room + "/medals/medal_3.png", bronze, 3) && Check(room + "/check.png") &&
           CardFrame(room + "/card_frame.png") && ExitButton(room);
}

bool WriteTrophyRoomVoices(const std::string& folder)
{
    // Two phrases for the winner, one for every other place, and one line
    // for each task set of the sample.  A line stands on screen only while
    // its voice plays, so each voice lasts long enough to read its line in
    // xml_en/en.xml: a second for every 13 characters, two seconds at the
    // least, at five syllables a second.
    const std::vector<std::pair<std::string, int>> places = {
        {"place_1/phrase_1", 23}, {"place_1/phrase_2", 15}, {"place_2/phrase_1", 12},
        {"place_3/phrase_1", 19}, {"place_4/phrase_1", 19}, {"place_5/phrase_1", 15}};
    const std::vector<std::pair<std::string, int>> sets = {{"set_1", 32}, {"set_2", 29}, {"set_3", 22},
                                                           {"set_4", 28}, {"set_5", 25}, {"set_6", 30},
                                                           {"set_7", 25}, {"set_8", 24}, {"set_9", 11}};
    if (!platform::MakeFolders(folder + "/tasks"))
        return false;
    double pitch = 170;
    for (const auto& [name, syllables] : places) {
        const std::string path = folder + "/places/" + name + ".wav";
        if (!platform::MakeFolders(path.substr(0, path.rfind('/'))) || !Voice(path, pitch, syllables))
            return false;
        pitch += 8;
    }
    for (const auto& [set, syllables] : sets) {
        if (!Voice(folder + "/tasks/" + set + ".wav", pitch, syllables))
            return false;
        pitch += 10;
    }
    return true;
}

} // namespace samplegen
