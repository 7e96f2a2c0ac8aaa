// The people of the sample town map: the beggar by the south road, a
// figure of 40 x 64 in a worn brown coat holding out his cap.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <string>

namespace samplegen {

bool WriteMapCharacterPictures(const std::string& folder)
{
    if (!platform::MakeFolders(folder))
        return false;
    Canvas c(40, 64, 0x00000000u);
    // Shadow, legs, coat, head, hat and the held-out cap.
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 6, 58, 34, 63, 3); }, Rgb{0, 0, 0}, 0.3);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 13, 44, 27, 60, 2); }, Rgb{0.30, 0.26, 0.22});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 9, 20, 31, 48, 5); }, Rgb{0.52, 0.36, 0.20});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 20, 13, 8); }, Rgb{0.96, 0.80, 0.64});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 11, 3, 29, 8, 2); }, Rgb{0.28, 0.22, 0.18});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 28, 32, 39, 38, 3); }, Rgb{0.40, 0.40, 0.44});
    return c.WritePng(folder + "/beggar.png");
}

} // namespace samplegen
