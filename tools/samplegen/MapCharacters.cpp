// The people of the sample town map: the beggar by the south road, a
// figure of 40 x 64 in a worn brown coat holding out his cap, and the
// textures of the thought bubbles over him (gui/common/), whose animations
// tools/a3d/map_icons.txt describes: a question mark while his wish is
// untold, a gold coin once he has told it.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplegen {

namespace {

const Rgb ink{0.24, 0.16, 0.10};

// The bubble's cloud of 64 x 64 at the top right, its tail of two small
// puffs running down to the bottom left corner (4, 62).
double CloudDistance(double x, double y)
{
    struct Puff {
        double x, y, radius;
    };
    static constexpr Puff puffs[] = {{24, 18, 11}, {38, 12, 11}, {50, 20, 10}, {36, 32, 10}};
    double d = RoundRectDistance(x, y, 12, 10, 60, 40, 12);
    for (const Puff& puff : puffs)
        d = std::min(d, CircleDistance(x, y, puff.x, puff.y, puff.radius));
    return d;
}

double TailDistance(double x, double y)
{
    return std::min(CircleDistance(x, y, 12, 47, 4.5), CircleDistance(x, y, 6, 56.5, 3));
}

// The white cloud with its dark rim, then what he thinks of.
bool ThoughtBubble(const std::string& path, const std::function<void(Canvas&)>& thought)
{
    Canvas c(64, 64, 0x00000000u);
    const auto bubble = [](double x, double y) { return std::min(CloudDistance(x, y), TailDistance(x, y)); };
    c.Fill([&](double x, double y) { return bubble(x, y) - 1.6; }, ink);
    c.Fill(bubble, Rgb{1.0, 1.0, 1.0});
    thought(c);
    return c.WritePng(path);
}

// A question mark: the hook over the stem, and the dot.
void QuestionMark(Canvas& c)
{
    c.Fill([](double x, double y) {
        const double hook = std::abs(std::hypot(x - 36, y - 17) - 6) - 2.4;
        return (y <= 17 || (x >= 36 && y <= 22)) ? hook : 1e9;
    }, ink);
    c.Fill([](double x, double y) {
        return std::min(StrokeDistance(x, y, 41.2, 20.5, 36.5, 24.5, 2.4),
                        StrokeDistance(x, y, 36.5, 24.5, 36.5, 27.5, 2.4));
    }, ink);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 36.5, 33, 2.6); }, ink);
}

// A gold coin with its rim and a shine.
void Coin(Canvas& c)
{
    c.Fill([](double x, double y) { return CircleDistance(x, y, 36, 24, 10.5); }, Rgb{0.62, 0.42, 0.08});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 36, 24, 9); }, Rgb{1.0, 0.78, 0.22});
    c.Fill([](double x, double y) { return std::abs(CircleDistance(x, y, 36, 24, 6)) - 0.8; }, Rgb{0.80, 0.56, 0.12});
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 31.5, 20, 33.5, 18, 1.2); }, Rgb{1.0, 0.96, 0.80});
}

} // namespace

bool WriteMapCharacterPictures(const std::string& folder)
{
    const std::string common = folder + "/gui/common";
    if (!platform::MakeFolders(folder) || !platform::MakeFolders(common) ||
        !ThoughtBubble(common + "/texture_1_map_character_goal_think_unknown.png", QuestionMark) ||
        !ThoughtBubble(common + "/texture_1_map_character_goal_think_beggar.png", Coin))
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
