// The pictures of the controls screen: its background with a panel under
// each group of controls, the looks of a skinned vertical scroll bar, the
// name field, a check box in its eight looks, the slide bar's track and
// thumb, and the small badge that walks the route.

#include "SampleMedia.h"

#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplegen {

namespace {

struct Look {
    const char* suffix;
    double light; // mixed towards white (above 0) or black (below 0)
    double drop;  // the pressed look sits lower
    bool grey;
};

constexpr Look kLooks[] = {
    {"normal", 0, 0, false},
    {"active", 0.25, 0, false},
    {"selected", -0.25, 1, false},
    {"disabled", 0, 0, true},
};

Rgb Shade(const Rgb& face, const Look& look)
{
    if (look.grey)
        return Rgb{0.55, 0.56, 0.58};
    return look.light >= 0 ? Mix(face, Rgb{1, 1, 1}, look.light) : Mix(face, Rgb{0, 0, 0}, -look.light);
}

bool Background(const std::string& folder)
{
    Canvas c(1024, 768);
    c.Paint([](double x, double y) {
        return Mix(Rgb{0.12, 0.20, 0.26}, Rgb{0.20, 0.30, 0.30}, std::clamp((x + y) / 1792.0, 0.0, 1.0));
    });
    // A panel under each group: the two lists, the column of inputs, the
    // intro and the route.
    const struct {
        double left, top, right, bottom;
    } panels[] = {
        {28, 56, 332, 394}, {348, 56, 652, 394}, {668, 56, 996, 380}, {28, 400, 512, 732}, {548, 400, 972, 672},
    };
    for (const auto& p : panels) {
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, p.left, p.top, p.right, p.bottom, 10); },
               Rgb{0.06, 0.10, 0.13}, 0.55);
    }
    return c.WritePng(folder + "/controls_background.png");
}

// The vertical bar, 20 wide: a groove 300 high, the arrows 20 x 20 and a
// thumb 20 x 40, each in four looks.
bool ScrollBar(const std::string& folder)
{
    Canvas track(20, 300, 0x00000000u);
    track.Fill([](double x, double y) { return RoundRectDistance(x, y, 3, 0, 17, 300, 7); }, Rgb{0.10, 0.14, 0.16});
    track.Fill([](double x, double y) { return RoundRectDistance(x, y, 8, 20, 12, 280, 2); }, Rgb{0.30, 0.40, 0.42});
    if (!track.WritePng(folder + "/controls_scroll_track.png"))
        return false;
    const Rgb face{0.85, 0.62, 0.25};
    for (const Look& look : kLooks) {
        const Rgb shade = Shade(face, look);
        for (int up = 0; up < 2; ++up) {
            Canvas c(20, 20, 0x00000000u);
            const double d = look.drop;
            c.Fill([&](double x, double y) { return CircleDistance(x, y, 10, 10 + d, 9); }, Mix(shade, Rgb{0, 0, 0}, 0.4));
            c.Fill([&](double x, double y) { return CircleDistance(x, y, 10, 10 + d, 7.5); }, shade);
            // A chevron pointing up or down.
            const double tip = up ? 6 : 14, base = up ? 12 : 8;
            c.Fill([&](double x, double y) {
                       return std::min(StrokeDistance(x, y, 6, base + d, 10, tip + d, 1.3),
                                       StrokeDistance(x, y, 10, tip + d, 14, base + d, 1.3));
                   },
                   Rgb{0.15, 0.10, 0.05});
            const std::string name = std::string("/controls_scroll_") + (up ? "up_" : "down_") + look.suffix + ".png";
            if (!c.WritePng(folder + name))
                return false;
        }
        Canvas thumb(20, 40, 0x00000000u);
        thumb.Fill([](double x, double y) { return RoundRectDistance(x, y, 2, 1, 18, 39, 7); },
                   Mix(shade, Rgb{0, 0, 0}, 0.4));
        thumb.Fill([](double x, double y) { return RoundRectDistance(x, y, 3.5, 2.5, 16.5, 37.5, 6); }, shade);
        for (double gy : {15.0, 20.0, 25.0})
            thumb.Fill([&](double x, double y) { return StrokeDistance(x, y, 7, gy, 13, gy, 0.8); },
                       Mix(shade, Rgb{0, 0, 0}, 0.45));
        if (!thumb.WritePng(folder + "/controls_scroll_thumb_" + look.suffix + ".png"))
            return false;
    }
    return true;
}

// The name field, 300 x 28: a light face in a dark rim.
bool Field(const std::string& folder)
{
    Canvas c(300, 28, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 300, 28, 5); }, Rgb{0.08, 0.10, 0.12});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 2, 2, 298, 26, 4); }, Rgb{0.96, 0.94, 0.88});
    return c.WritePng(folder + "/controls_field.png");
}

// A check box, 32 x 32, four looks unchecked and four checked.
bool CheckBox(const std::string& folder)
{
    const Rgb face{0.93, 0.91, 0.84};
    for (int checked = 0; checked < 2; ++checked) {
        for (const Look& look : kLooks) {
            Canvas c(32, 32, 0x00000000u);
            const Rgb shade = Shade(face, look);
            const double d = look.drop;
            c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 2, 2 + d, 30, 30 + d, 6); },
                   Rgb{0.10, 0.12, 0.14});
            c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 4, 4 + d, 28, 28 + d, 4); }, shade);
            if (checked)
                c.Fill([&](double x, double y) {
                           return std::min(StrokeDistance(x, y, 9, 16 + d, 14, 22 + d, 2.2),
                                           StrokeDistance(x, y, 14, 22 + d, 24, 9 + d, 2.2));
                       },
                       look.grey ? Rgb{0.35, 0.36, 0.38} : Rgb{0.18, 0.55, 0.22});
            const std::string name =
                std::string("/controls_check_") + (checked ? "checked-" : "") + look.suffix + ".png";
            if (!c.WritePng(folder + name))
                return false;
        }
    }
    return true;
}

// The slide bar: a track of three 16-pixel parts (left end, middle that is
// repeated, right end), 48 x 12, and a thumb of 16 x 24.
bool Slider(const std::string& folder)
{
    Canvas track(48, 12, 0x00000000u);
    track.Fill([](double x, double y) { return RoundRectDistance(x, y, 2, 3, 46, 9, 3); }, Rgb{0.08, 0.10, 0.12});
    track.Fill([](double x, double y) { return RoundRectDistance(x, y, 3, 4, 45, 8, 2); }, Rgb{0.40, 0.62, 0.66});
    if (!track.WritePng(folder + "/controls_volume_track.png"))
        return false;
    Canvas thumb(16, 24, 0x00000000u);
    thumb.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 1, 15, 23, 5); }, Rgb{0.10, 0.12, 0.14});
    thumb.Fill([](double x, double y) { return RoundRectDistance(x, y, 2.5, 2.5, 13.5, 21.5, 4); },
               [](double, double y) { return Mix(Rgb{1.0, 0.86, 0.55}, Rgb{0.85, 0.60, 0.22}, y / 24); });
    return thumb.WritePng(folder + "/controls_volume_thumb.png");
}

// The walking badge, 24 x 24: a small gold star on a dark disc.
bool Walker(const std::string& folder)
{
    Canvas c(24, 24, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 12, 12, 11); }, Rgb{0.10, 0.12, 0.16});
    c.Fill([](double x, double y) { return StarDistance(x, y, 12, 12.5, 9, 4); }, Rgb{1.0, 0.82, 0.30});
    return c.WritePng(folder + "/controls_walker.png");
}

} // namespace

bool WriteControlsPictures(const std::string& folder)
{
    return Background(folder) && ScrollBar(folder) && Field(folder) && CheckBox(folder) && Slider(folder) &&
           Walker(folder);
}

} // namespace samplegen
