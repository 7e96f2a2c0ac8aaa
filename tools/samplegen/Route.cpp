// The route picture: a closed, gently winding loop one pixel wide on a
// transparent picture, painted as a gradient so that the pixel words rise
// along the way.  Read as a positions path it gives the route in walking
// order.

#include "SampleMedia.h"

#include "Canvas.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

namespace samplegen {

bool WriteRoute(const std::string& folder)
{
    constexpr int kWidth = 400, kHeight = 240;
    // Every pixel the loop passes, each once, in the order of passing.
    std::vector<std::pair<int, int>> route;
    std::set<std::pair<int, int>> seen;
    constexpr int kSamples = 40000;
    for (int i = 0; i < kSamples; ++i) {
        const double t = 2 * std::numbers::pi * i / kSamples;
        const double x = 200 + 170 * std::cos(t) + 10 * std::cos(3 * t);
        const double y = 120 - 95 * std::sin(t) + 12 * std::sin(2 * t);
        const std::pair<int, int> p{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
        if (seen.insert(p).second)
            route.push_back(p);
    }
    Canvas c(kWidth, kHeight);
    const std::size_t n = route.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Red rises from 0 to 255 along the loop; green and blue hold the
        // step, so no two pixels share a word and the words only rise.
        const std::uint32_t red = static_cast<std::uint32_t>(i * 255 / (n - 1));
        c.At(route[i].first, route[i].second) = 0xFF000000u | (red << 16) | static_cast<std::uint32_t>(i & 0xFFFF);
    }
    return c.WritePng(folder + "/route.png");
}

} // namespace samplegen
