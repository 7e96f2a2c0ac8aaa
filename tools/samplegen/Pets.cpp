// The pet shop's pets as layers, one picture per layer of
// data/game/levels/main/character/zooshop/layer_positions.xml: a white fur
// mask (shaded in grey) that the game tints, and the eyes and nose over it.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplegen {

namespace {

const Rgb white{1.0, 1.0, 1.0};
const Rgb shade{0.80, 0.80, 0.80};
const Rgb dark{0.12, 0.10, 0.10};

bool Write(const Canvas& c, const std::string& folder, const std::string& name)
{
    return platform::MakeFolders(folder) && c.WritePng(folder + "/" + name + ".png");
}

// 80 x 64: a sitting body and a round head with pointed ears (the cat) or
// hanging ones (the dog).
bool Fur(const std::string& folder, bool cat)
{
    Canvas c(80, 64, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 30, 30, 74, 62, 12); },
           [](double x, double) { return Mix(white, shade, std::abs(x - 52) / 30); });
    c.Fill([](double x, double y) { return CircleDistance(x, y, 26, 28, 18); }, white);
    if (cat) {
        c.Fill([](double x, double y) { return std::max(StrokeDistance(x, y, 12, 4, 16, 22, 5), -1.0); }, shade);
        c.Fill([](double x, double y) { return std::max(StrokeDistance(x, y, 40, 4, 36, 22, 5), -1.0); }, shade);
    } else {
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 4, 14, 14, 42, 5); }, shade);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 38, 14, 48, 42, 5); }, shade);
    }
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 72, 56, 78, 36, 3); }, shade);
    return Write(c, folder, "fill_white");
}

// The eyes and the nose, over the fur.
bool Face(const std::string& folder)
{
    Canvas c(80, 64, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 19, 25, 2.5); }, dark);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 33, 25, 2.5); }, dark);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 26, 34, 2.2); }, Rgb{0.55, 0.25, 0.25});
    return Write(c, folder, "face");
}

} // namespace

bool WritePetPictures(const std::string& folder)
{
    const std::string pets = folder + "/pets";
    return Fur(pets + "/cat/1", true) && Face(pets + "/cat/1") && Fur(pets + "/dog/1", false) &&
           Face(pets + "/dog/1");
}

} // namespace samplegen
