// The media of the sample dialog and of the quit box: the frame that the
// dialog's speech balloons are cut from (its pointer in the top-left
// corner), the guide's portrait, the box's panel and the four looks of its
// buttons, and the guide's voice line.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace samplegen {

namespace {

// Signed distance to the triangle (a, b, c): negative inside.
double TriangleDistance(double x, double y, double ax, double ay, double bx, double by, double cx, double cy)
{
    const double edges = std::min({StrokeDistance(x, y, ax, ay, bx, by, 0), StrokeDistance(x, y, bx, by, cx, cy, 0),
                                   StrokeDistance(x, y, cx, cy, ax, ay, 0)});
    auto side = [&](double px, double py, double qx, double qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
    const double s1 = side(ax, ay, bx, by), s2 = side(bx, by, cx, cy), s3 = side(cx, cy, ax, ay);
    const bool inside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    return inside ? -edges : edges;
}

const Rgb kInk{0.30, 0.20, 0.12};
const Rgb kPaper{1.0, 0.97, 0.88};

// 64 x 64, cut by the borders (28, 28, 12, 12) of root/dialogs/baloon: the
// body's corners and edges lie in the outer cells, the pointer whose tip is
// at (3, 3) lies wholly in the top-left corner, the centre is plain paper.
bool BalloonFrame(const std::string& path)
{
    Canvas c(64, 64, 0x00000000u);
    auto body = [](double x, double y, double inset) {
        return RoundRectDistance(x, y, 14 + inset, 18 + inset, 63 - inset, 63 - inset, 10 - inset);
    };
    auto tail = [](double x, double y) { return TriangleDistance(x, y, 3, 3, 26, 20, 16, 26); };
    c.Fill([&](double x, double y) { return std::min(body(x, y, 0), tail(x, y)); }, kInk);
    c.Fill([&](double x, double y) { return std::min(body(x, y, 2), tail(x, y) + 2); }, kPaper);
    return c.WritePng(path);
}

// 160 x 192: the town guide in a round-cornered frame.
bool Portrait(const std::string& folder)
{
    Canvas c(160, 192, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 160, 192, 14); }, Rgb{0.36, 0.24, 0.16});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 5, 5, 155, 187, 10); },
           [](double, double y) { return Mix(Rgb{0.44, 0.58, 0.72}, Rgb{0.86, 0.74, 0.58}, y / 192); });
    // Shoulders in a green coat, the neck, the face, the hair and the eyes.
    c.Fill([](double x, double y) {
               return std::max(RoundRectDistance(x, y, 22, 138, 138, 230, 40), y - 187);
           },
           Rgb{0.20, 0.42, 0.30});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 68, 108, 92, 146, 8); }, Rgb{0.90, 0.72, 0.58});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 80, 86, 36); }, Rgb{0.94, 0.78, 0.64});
    c.Fill([](double x, double y) {
               return std::max(CircleDistance(x, y, 80, 80, 40), -std::max(CircleDistance(x, y, 80, 94, 34), 70 - y));
           },
           Rgb{0.46, 0.24, 0.12});
    for (const double ex : {67.0, 93.0})
        c.Fill([ex](double x, double y) { return CircleDistance(x, y, ex, 88, 3.5); }, Rgb{0.12, 0.10, 0.10});
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 70, 104, 90, 104, 1.8); }, Rgb{0.62, 0.26, 0.24});
    return c.WritePng(folder + "/dialog_portrait.png");
}

// 360 x 180: the quit box's panel, paper in a dark frame.
bool BoxPanel(const std::string& folder)
{
    Canvas c(360, 180, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 360, 180, 16); }, kInk);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 4, 4, 356, 176, 12); },
           [](double, double y) { return Mix(kPaper, Rgb{0.92, 0.84, 0.68}, y / 180); });
    return c.WritePng(folder + "/box_panel.png");
}

// 120 x 40 each: the box's buttons in their four looks; the label is text.
bool BoxButtons(const std::string& folder)
{
    const struct {
        const char* suffix;
        Rgb face;
        double drop;
    } looks[] = {
        {"normal", {0.30, 0.46, 0.62}, 0},
        {"active", {0.42, 0.60, 0.78}, 0},
        {"selected", {0.20, 0.32, 0.46}, 2},
        {"disabled", {0.55, 0.56, 0.58}, 0},
    };
    for (const auto& look : looks) {
        Canvas c(120, 40, 0x00000000u);
        const double top = 1 + look.drop, bottom = 37 + look.drop;
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 1, top, 119, bottom, 10); },
               Mix(look.face, Rgb{0, 0, 0}, 0.5));
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 3, top + 2, 117, bottom - 2, 8); },
               [&](double, double y) { return Mix(Mix(look.face, Rgb{1, 1, 1}, 0.3), look.face, (y - top) / 36); });
        if (!c.WritePng(folder + "/box_button_" + std::string(look.suffix) + ".png"))
            return false;
    }
    return true;
}

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

} // namespace

bool WriteDialogPictures(const std::string& folder)
{
    return BalloonFrame(folder + "/dialog_baloon.png") && Portrait(folder) && BoxPanel(folder) && BoxButtons(folder);
}

bool WriteGameDialogPictures(const std::string& gui)
{
    return platform::MakeFolders(gui + "/dialogs") && BalloonFrame(gui + "/dialogs/baloon.png") &&
           platform::MakeFolders(gui + "/message_box") && BoxPanel(gui + "/message_box") &&
           BoxButtons(gui + "/message_box");
}

bool WriteVoice(const std::string& folder)
{
    // Syllables of a hummed vowel: a voice whose pitch rises and falls over
    // harmonics shaped like an "ah", each syllable swelling and fading.  Its
    // page ends with it, so it lasts long enough to read the page's line
    // (68 characters in xml_en/en.xml, a second for every 13).
    constexpr std::uint32_t kRate = 22050;
    constexpr double kTau = 2 * std::numbers::pi;
    constexpr double kSyllable = 0.24;
    constexpr int kSyllables = 22;
    const std::uint32_t frames = static_cast<std::uint32_t>(kRate * kSyllable * kSyllables);
    constexpr int kTune = 5;
    const double tune[kTune] = {190, 215, 200, 230, 170};
    const auto pitch = [&](int s) { return s == kSyllables - 1 ? 170.0 : tune[s % kTune]; };
    std::vector<std::uint8_t> pcm;
    double phase = 0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        const int s = std::min(kSyllables - 1, static_cast<int>(t / kSyllable));
        const double u = (t - s * kSyllable) / kSyllable; // 0..1 within the syllable
        const double next = pitch(std::min(kSyllables - 1, s + 1));
        phase += kTau * (pitch(s) + (next - pitch(s)) * u * u) / kRate;
        double v = 0;
        for (int h = 1; h <= 8; ++h) {
            // Formants near 700 and 1200 Hz.
            const double f = h * pitch(s);
            const double weight = std::exp(-std::pow((f - 700) / 260, 2)) + 0.6 * std::exp(-std::pow((f - 1200) / 300, 2)) +
                                  0.25 / h;
            v += weight * std::sin(h * phase);
        }
        const double envelope = std::pow(std::sin(std::numbers::pi * u), 0.7);
        const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(0.22 * envelope * v, -1.0, 1.0) * 32767));
        PutU16(pcm, static_cast<std::uint16_t>(sample));
    }

    return WritePcmWav(folder + "/voice.wav", kRate, pcm);
}

} // namespace samplegen
