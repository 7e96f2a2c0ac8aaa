// The college's and the ministry's lists: their backs, the plates in their
// four looks and their locked, begun and learned kinds, the progress bar
// and the learned badge, the college's course icons (its own for four
// courses, one per skill for the rest), and the six lesson sounds: a
// rising pair of notes for a first lesson, one note for the next ones and
// a rising triad for a completed course or spell.

#include "Canvas.h"
#include "SampleMedia.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace samplegen {

namespace {

const char* const looks[] = {"normal", "active", "selected", "disabled"};

struct Point {
    double x, y;
};

bool Plate(const std::string& path, int w, int h, Rgb colour, double radius)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, radius); },
           Mix(colour, Rgb{0, 0, 0}, 0.4));
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 3, 3, w - 3.0, h - 3.0, radius - 2); }, colour,
           0.97);
    return c.WritePng(path);
}

// A round 48 x 48 badge of the colour with a white glyph of strokes (in a
// 0..100 box); `light` brightens it, `grey` greys it.
struct Glyph {
    const char* name;
    Rgb colour;
    std::vector<std::vector<Point>> strokes;
};

bool Badge(const std::string& path, const Glyph& glyph, double light, bool grey)
{
    Canvas c(48, 48, 0x00000000u);
    Rgb colour = grey ? Rgb{0.58, 0.58, 0.58} : Mix(glyph.colour, Rgb{1, 1, 1}, light);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 24, 24, 23); }, Mix(colour, Rgb{0, 0, 0}, 0.35));
    c.Fill([](double x, double y) { return CircleDistance(x, y, 24, 24, 20); }, colour);
    for (const auto& stroke : glyph.strokes)
        for (std::size_t i = 1; i < stroke.size(); ++i) {
            const Point a{10 + stroke[i - 1].x * 0.28, 10 + stroke[i - 1].y * 0.28};
            const Point b{10 + stroke[i].x * 0.28, 10 + stroke[i].y * 0.28};
            c.Fill([&](double x, double y) { return StrokeDistance(x, y, a.x, a.y, b.x, b.y, 2.0); },
                   Rgb{1, 1, 1});
        }
    return c.WritePng(path);
}

// The college's own course icons, and the skills' icons that a course
// without its own shows (the first skill it raises).
const std::vector<Glyph>& course_glyphs()
{
    static const std::vector<Glyph> glyphs{
        {"colledge/history", Rgb{0.62, 0.40, 0.22}, {{{20, 10}, {20, 90}, {80, 90}, {80, 10}, {20, 10}}, {{35, 35}, {65, 35}}, {{35, 55}, {65, 55}}}},
        {"colledge/mathematics", Rgb{0.24, 0.42, 0.72}, {{{50, 15}, {50, 85}}, {{15, 50}, {85, 50}}}},
        {"colledge/alchemy", Rgb{0.52, 0.28, 0.66}, {{{40, 10}, {40, 40}, {15, 90}, {85, 90}, {60, 40}, {60, 10}}}},
        {"colledge/herbalism", Rgb{0.30, 0.60, 0.28}, {{{50, 95}, {50, 30}}, {{50, 55}, {20, 30}}, {{50, 45}, {80, 20}}}},
        {"intellect", Rgb{0.30, 0.50, 0.80}, {{{30, 20}, {70, 20}}, {{50, 20}, {50, 80}}, {{30, 80}, {70, 80}}}},
        {"magic_strength", Rgb{0.56, 0.30, 0.74}, {{{50, 10}, {62, 40}, {95, 45}, {68, 65}, {78, 95}, {50, 78}, {22, 95}, {32, 65}, {5, 45}, {38, 40}, {50, 10}}}},
        {"charm", Rgb{0.86, 0.40, 0.56}, {{{50, 90}, {15, 50}, {25, 20}, {50, 35}, {75, 20}, {85, 50}, {50, 90}}}},
        {"health", Rgb{0.80, 0.26, 0.22}, {{{50, 15}, {50, 85}}, {{15, 50}, {85, 50}}}},
        {"discipline", Rgb{0.44, 0.46, 0.50}, {{{20, 80}, {80, 20}}, {{60, 20}, {80, 20}, {80, 40}}}},
    };
    return glyphs;
}

constexpr std::uint32_t kRate = 22050;
constexpr double kTau = 2 * std::numbers::pi;

void PutSample(std::vector<std::uint8_t>& pcm, double v)
{
    const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
    const auto bits = static_cast<std::uint16_t>(sample);
    pcm.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    pcm.push_back(static_cast<std::uint8_t>(bits >> 8));
}

// Soft bell notes: each note's frequency from its start, 0.12 s apart.
bool Notes(const std::string& path, const std::vector<double>& notes)
{
    const double length = 0.12 * static_cast<double>(notes.size()) + 0.3;
    const auto frames = static_cast<std::uint32_t>(kRate * length);
    std::vector<std::uint8_t> pcm;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        double v = 0;
        for (std::size_t k = 0; k < notes.size(); ++k) {
            const double u = t - 0.12 * static_cast<double>(k);
            if (u < 0)
                continue;
            const double envelope = std::min(1.0, u / 0.004) * std::exp(-u / 0.12);
            v += 0.3 * envelope * (std::sin(kTau * notes[k] * u) + 0.25 * std::sin(kTau * notes[k] * 2 * u));
        }
        PutSample(pcm, v);
    }
    return WritePcmWav(path, kRate, pcm);
}

} // namespace

bool WriteLearningListPictures(const std::string& level)
{
    const std::string windows = level + "/gui/windows";
    const std::string learning = windows + "/learning";
    const std::string icons = level + "/gui/icons/skill_courses";
    for (const std::string& f : {learning, icons + "/colledge"})
        if (!platform::MakeFolders(f))
            return false;
    bool ok = Plate(windows + "/skill_courses_back.png", 600, 340, Rgb{0.84, 0.86, 0.74}, 14) &&
              Plate(windows + "/spells_back.png", 600, 340, Rgb{0.78, 0.76, 0.90}, 14) &&
              Plate(learning + "/button_deny.png", 260, 90, Rgb{0.60, 0.58, 0.56}, 10) &&
              Plate(learning + "/button_complete.png", 260, 90, Rgb{0.70, 0.84, 0.60}, 10) &&
              Plate(learning + "/progress.png", 100, 10, Rgb{0.36, 0.62, 0.86}, 4);
    // The learned badge: a gold star.
    Canvas star(32, 32, 0x00000000u);
    star.Fill([](double x, double y) { return StarDistance(x, y, 16, 16, 14, 6); }, Rgb{0.98, 0.80, 0.20});
    ok = ok && star.WritePng(learning + "/complete.png");
    const Rgb plates[] = {Rgb{0.90, 0.84, 0.66}, Rgb{0.96, 0.90, 0.72}, Rgb{0.82, 0.76, 0.58}, Rgb{0.64, 0.62, 0.58}};
    for (int i = 0; i < 4; ++i) {
        ok = ok && Plate(learning + "/button_" + looks[i] + ".png", 260, 90, plates[i], 10);
        for (const Glyph& glyph : course_glyphs())
            ok = ok && Badge(icons + "/" + glyph.name + "_" + looks[i] + ".png", glyph, i == 1 ? 0.25 : 0.0, i == 3);
    }
    return ok;
}

bool WriteLessonSounds(const std::string& level_sounds)
{
    // C5, E5 and G5; the spells a fourth higher.
    const double c = 523.25, e = 659.25, g = 783.99, f = 698.46, a = 880.0, high_c = 1046.5;
    return Notes(level_sounds + "/skill_course_started.wav", {c, e}) &&
           Notes(level_sounds + "/skill_course_continue.wav", {e}) &&
           Notes(level_sounds + "/skill_course_complete.wav", {c, e, g}) &&
           Notes(level_sounds + "/learn_spell_started.wav", {f, a}) &&
           Notes(level_sounds + "/learn_spell_continue.wav", {a}) &&
           Notes(level_sounds + "/learn_spell_complete.wav", {f, a, high_c});
}

} // namespace samplegen
