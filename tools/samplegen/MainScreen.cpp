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
    // edge for the title, above the list screens that fill the panel.
    Canvas frame(1024, 768, 0x00000000u);
    const Rgb wood{0.42, 0.26, 0.14};
    frame.Fill([](double x, double y) {
        const double outer = std::min(RoundRectDistance(x, y, 112, 84, 912, 684, 14),
                                      RoundRectDistance(x, y, 284, 58, 570, 98, 10));
        const double inner = RoundRectDistance(x, y, 126, 98, 898, 670, 8);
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
    // The discount sign: a red star-burst badge.
    Canvas sign(120, 70, 0x00000000u);
    sign.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 120, 70, 14); }, Rgb{0.62, 0.10, 0.08});
    sign.Fill([](double x, double y) { return RoundRectDistance(x, y, 3, 3, 117, 67, 11); }, Rgb{0.86, 0.20, 0.14});
    ok = ok && sign.WritePng(news + "/discount_sign.png");
    // The town hall's interior behind its screen: panelled walls and a
    // window with light falling in.
    Canvas hall(800, 600, 0x00000000u);
    hall.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 800, 600, 16); }, Rgb{0.78, 0.66, 0.48});
    for (int s = 0; s < 8; ++s)
        hall.Fill([s](double x, double y) { return RoundRectDistance(x, y, s * 100.0 + 8, 380, s * 100.0 + 92, 590, 4); },
                  Rgb{0.62, 0.46, 0.30});
    hall.Fill([](double x, double y) { return RoundRectDistance(x, y, 560, 60, 740, 300, 40); }, Rgb{0.80, 0.90, 0.98});
    return ok && hall.WritePng(anims + "/ratusha_hall.png");
}

} // namespace samplegen
