// The hero's figure as layers, one picture per layer of
// data/gui/character/hero/layer_positions.xml: the body, shoes, three
// faces, and white masks (shaded in grey) for the hair, shirt, trousers, belt and
// skirt, which the game tints with the chosen colours.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplegen {

namespace {

const Rgb skin{0.96, 0.80, 0.66};
const Rgb white{1.0, 1.0, 1.0};
const Rgb shade{0.78, 0.78, 0.78};

bool Write(const Canvas& c, const std::string& folder, const std::string& name)
{
    return platform::MakeFolders(folder) && c.WritePng(folder + "/" + name + ".png");
}

// The body's three colourable layers, the parlour's slots: the skin's
// mask, 40 x 86 from (12, 34) (arms and legs); the hair's, the cap of
// every head's hair (`hair_w` wide from (`hair_x`, 0), drawn over the
// head's own hair) with the brows under it at (23, 13); and the eyes'
// mask, 16 x 6 from (24, 17), over the face's eyes.  The parlour's hair
// colour thus reaches the hair and the brows together.
bool Body(const std::string& folder, int hair_w, int hair_x)
{
    Canvas c(40, 86, 0x00000000u);
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 5, 10, 3, 44, 3.5); }, white);
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 35, 10, 37, 44, 3.5); }, white);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 8, 4, 32, 46, 4); }, white);
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 14, 44, 14, 80, 4.5); }, white);
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 26, 44, 26, 80, 4.5); }, white);
    Canvas hair(hair_w, 17, 0x00000000u);
    const double mid = hair_w / 2.0;
    hair.Fill([mid](double x, double y) { return std::max(CircleDistance(x, y, mid, 16, mid - 2), y - 12); },
              [mid](double x, double) { return Mix(white, shade, std::abs(x - mid) / mid); });
    const double bx = 23 - hair_x;
    hair.Fill([bx](double x, double y) { return StrokeDistance(x, y, bx + 1.5, 15.5, bx + 6.5, 14.5, 0.9); }, white);
    hair.Fill([bx](double x, double y) { return StrokeDistance(x, y, bx + 11.5, 14.5, bx + 16.5, 15.5, 0.9); }, white);
    Canvas eyes(16, 6, 0x00000000u);
    eyes.Fill([](double x, double y) { return CircleDistance(x, y, 3, 3, 2.2); }, white);
    eyes.Fill([](double x, double y) { return CircleDistance(x, y, 13, 3, 2.2); }, white);
    return Write(c, folder, "fill_white") && Write(hair, folder, "fill_white_2") && Write(eyes, folder, "fill_white_3");
}

// 36 x 10 from (14, 110).
bool Shoe(const std::string& folder, const Rgb& colour)
{
    Canvas c(36, 10, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 1, 15, 9, 3); }, colour);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 21, 1, 36, 9, 3); }, colour);
    return Write(c, folder, "shoe");
}

// The head's two pictures, 32 x 36 from (16, 2): the face's white mask,
// which takes the skin's colour (the body's skin follows the head), and
// the eyes and mouth over it; each head has its own look.
bool Face(const std::string& folder, int look)
{
    Canvas mask(32, 36, 0x00000000u);
    mask.Fill([](double x, double y) { return CircleDistance(x, y, 16, 19, 14); }, white);
    if (!Write(mask, folder, "fill_white"))
        return false;
    Canvas c(32, 36, 0x00000000u);
    const Rgb eye{0.15, 0.15, 0.25};
    const double eye_r = look == 2 ? 2.6 : 2.0;
    c.Fill([eye_r](double x, double y) { return CircleDistance(x, y, 11, 18, eye_r); }, eye);
    c.Fill([eye_r](double x, double y) { return CircleDistance(x, y, 21, 18, eye_r); }, eye);
    const Rgb mouth{0.70, 0.30, 0.30};
    if (look == 1) // a flat, calm mouth
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 12, 27, 20, 27, 1.0); }, mouth);
    else
        c.Fill([](double x, double y) { return std::max(std::abs(CircleDistance(x, y, 16, 21, 6)) - 1.0, 25.0 - y); },
               mouth);
    if (look == 2) // freckles
        for (const double x0 : {8.0, 10.5, 21.5, 24.0})
            c.Fill([x0](double x, double y) { return CircleDistance(x, y, x0, 23, 0.8); }, Rgb{0.55, 0.32, 0.20});
    return Write(c, folder, "face");
}

// The hair mask, w x h: a cap; look 0 long hair falling down the sides
// (only with the girl's height), 1 spikes or two tails, 2 a bun.
bool Hair(const std::string& folder, int w, bool long_hair, int look)
{
    Canvas c(w, long_hair ? 40 : 20, 0x00000000u);
    const double mid = w / 2.0;
    const double top = look == 2 ? 5.0 : 0.0;
    c.Fill([&](double x, double y) { return std::max(CircleDistance(x, y, mid, 16 + top * 0.4, mid - 2), y - 12); },
           [&](double x, double) { return Mix(white, shade, std::abs(x - mid) / mid); });
    if (long_hair && look == 0) {
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 1, 8, 8, 38, 3); }, shade);
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, w - 8.0, 8, w - 1.0, 38, 3); }, shade);
    } else if (long_hair && look == 1) {
        c.Fill([&](double x, double y) { return CircleDistance(x, y, 4, 18, 4); }, shade);
        c.Fill([&](double x, double y) { return CircleDistance(x, y, w - 4.0, 18, 4); }, shade);
    } else if (look == 1) {
        for (const double x0 : {mid - 9, mid - 3, mid + 3, mid + 9})
            c.Fill([x0](double x, double y) { return StrokeDistance(x, y, x0, 6, x0 + 1.5, 0.5, 1.6); }, white);
    }
    if (look == 2)
        c.Fill([&](double x, double y) { return CircleDistance(x, y, mid, 4, 4); }, white);
    return Write(c, folder, "hair_fill_white");
}

// The shirt mask and its buttons, 40 x 40 from (12, 40).
bool Shirt(const std::string& folder)
{
    Canvas mask(40, 40, 0x00000000u);
    mask.Fill([](double x, double y) { return RoundRectDistance(x, y, 8, 0, 32, 36, 4); },
              [](double x, double) { return Mix(white, shade, std::abs(x - 20) / 20); });
    mask.Fill([](double x, double y) { return StrokeDistance(x, y, 6, 3, 3, 20, 4); }, shade);
    mask.Fill([](double x, double y) { return StrokeDistance(x, y, 34, 3, 37, 20, 4); }, shade);
    if (!Write(mask, folder, "fill_white"))
        return false;
    Canvas buttons(40, 40, 0x00000000u);
    for (const double y0 : {10.0, 18.0, 26.0})
        buttons.Fill([y0](double x, double y) { return CircleDistance(x, y, 20, y0, 1.6); }, Rgb{0.20, 0.18, 0.16});
    return Write(buttons, folder, "buttons");
}

// The trousers' mask, 32 x 36 from (16, 76), and the belt's, 32 x 6.
bool Pantaloons(const std::string& folder)
{
    Canvas mask(32, 36, 0x00000000u);
    mask.Fill([](double x, double y) { return RoundRectDistance(x, y, 2, 0, 30, 12, 2); }, white);
    mask.Fill([](double x, double y) { return RoundRectDistance(x, y, 3, 6, 14, 36, 3); }, white);
    mask.Fill([](double x, double y) { return RoundRectDistance(x, y, 18, 6, 29, 36, 3); }, shade);
    if (!Write(mask, folder, "fill_white"))
        return false;
    Canvas belt(32, 6, 0x00000000u);
    belt.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 0, 31, 6, 1); }, white);
    belt.Fill([](double x, double y) { return RoundRectDistance(x, y, 13, 0, 19, 6, 1); }, shade);
    return Write(belt, folder + "/belt", "fill_white_2");
}

// The skirt's mask, 40 x 30 from (12, 74).
bool Skirt(const std::string& folder)
{
    Canvas mask(40, 30, 0x00000000u);
    mask.Fill([](double x, double y) { return std::max(y - 29.0, std::abs(x - 20) - (10 + y * 0.35)) ; },
              [](double x, double) { return Mix(white, shade, std::abs(x - 20) / 20); });
    mask.Fill([](double x, double y) { return std::max(std::abs(y - 2), std::abs(x - 20) - 11.0); }, shade);
    return Write(mask, folder, "fill_white");
}

} // namespace

bool WriteCharacterPictures(const std::string& folder)
{
    const std::string boy = folder + "/boy_set", girl = folder + "/girl_set";
    const Rgb brown{0.36, 0.22, 0.12}, red{0.62, 0.16, 0.18};
    if (!(Body(boy + "/body/1", 36, 14) && Shoe(boy + "/shoe/1", brown) && Pantaloons(boy + "/pantaloons/1") &&
          Shirt(boy + "/shirt/1") && Body(girl + "/body/1", 44, 10) && Shoe(girl + "/shoe/1", red) &&
          Shoe(girl + "/shoe/2", brown) && Skirt(girl + "/skirt/1") && Shirt(girl + "/shirt/1")))
        return false;
    // Three heads a set, the wizard's choice.
    for (int look = 0; look < 3; ++look) {
        const std::string n = std::to_string(look + 1);
        if (!(Face(boy + "/head/" + n, look) && Hair(boy + "/head/" + n, 36, false, look) &&
              Face(girl + "/head/" + n, look) && Hair(girl + "/head/" + n, 44, true, look)))
            return false;
    }
    return true;
}

} // namespace samplegen
