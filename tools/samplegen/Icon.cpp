// The window's icon.

#include "Canvas.h"
#include "SampleMedia.h"

#include <algorithm>

namespace samplegen {

// icon.png, 32 x 32: a light "V" on a dark rounded square.
bool WriteWindowIcon(const std::string& folder)
{
    Canvas c(32, 32, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 1, 1, 31, 31, 5); }, Rgb{0.12, 0.16, 0.22});
    const auto v = [](double x, double y) {
        return std::min(StrokeDistance(x, y, 8, 7, 16, 25, 1.8), StrokeDistance(x, y, 24, 7, 16, 25, 1.8));
    };
    c.Fill(v, Rgb{0.91, 0.88, 0.78});
    return c.WritePng(folder + "/icon.png");
}

} // namespace samplegen
