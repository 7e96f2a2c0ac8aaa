// The pictures of the sample town level: the map with its roads and the
// river along its top, clean ("a_map") and polluted ("a_map_river_green"),
// two buildings, the hero's home, a fountain, a tree with its shadow, one
// effect picture in a sub-folder (which the map does not place), the hero's
// transport icon, his figure on each vehicle he may ride and the textures of
// the river's pollution and purification (dirty_river/, beside the
// animations tools/a3d/dirty_river.txt makes).

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

namespace samplegen {

namespace {

// The centres of the level's way points (xml/levels/main.xml) and their
// links: the roads run along the links.
struct WayPoint {
    double x, y;
};
constexpr WayPoint way_points[] = {{247, 619}, {290, 680}, {420, 720}, {540, 720}, {560, 300},
                                   {219, 337}, {799, 339}, {600, 690}, {515, 673}, {370, 644},
                                   {795, 706}, {940, 738}, {442, 420}, {655, 315}, {860, 414},
                                   {140, 465}, {145, 640}, {420, 292}, {990, 420}, {985, 290}};
constexpr std::pair<int, int> roads[] = {{1, 2},  {1, 13},  {13, 5},  {1, 10},  {10, 9},  {9, 8},   {1, 17},
                                         {2, 3},  {3, 4},   {4, 8},   {5, 18},  {18, 6},  {6, 16},  {5, 14},
                                         {14, 7}, {7, 8},   {7, 15},  {15, 19}, {19, 20}, {8, 11},  {11, 12}};

// The river's middle line: it winds across the top of the map, above the
// buildings and clear of every road.
double RiverMiddle(double x)
{
    return 92 + 16 * std::sin(x / 110.0) + 6 * std::sin(x / 41.0);
}

// The distance to the river's water, bank to bank 40 px wide (negative
// inside); `widen` grows it by that much on each side.
double RiverDistance(double x, double y, double widen)
{
    return std::abs(y - RiverMiddle(x)) - (20 + widen);
}

// Grass with sandy roads between the way points and the river, a 1024 x 768
// map; the river's water has the colours `deep` and `shallow`.
bool Map(const std::string& path, Rgb deep, Rgb shallow)
{
    Canvas c(1024, 768);
    c.Paint([](double x, double y) {
        const double patch = 0.5 + 0.5 * std::sin(x / 37.0) * std::cos(y / 29.0);
        return Mix(Rgb{0.38, 0.62, 0.30}, Rgb{0.44, 0.68, 0.34}, patch);
    });
    const Rgb verge{0.62, 0.56, 0.40};
    const Rgb lane{0.80, 0.72, 0.56};
    for (const auto& [a, b] : roads) {
        const WayPoint& p = way_points[a - 1];
        const WayPoint& q = way_points[b - 1];
        c.Fill([&](double x, double y) { return StrokeDistance(x, y, p.x, p.y, q.x, q.y, 15); }, verge);
    }
    for (const auto& [a, b] : roads) {
        const WayPoint& p = way_points[a - 1];
        const WayPoint& q = way_points[b - 1];
        c.Fill([&](double x, double y) { return StrokeDistance(x, y, p.x, p.y, q.x, q.y, 11); }, lane);
    }
    for (const WayPoint& p : way_points)
        c.Fill([&](double x, double y) { return CircleDistance(x, y, p.x, p.y, 14); }, lane);
    c.Fill([](double x, double y) { return RiverDistance(x, y, 5); }, Rgb{0.52, 0.44, 0.30});
    c.Fill([](double x, double y) { return RiverDistance(x, y, 0); },
           [&](double x, double y) {
               const double ripple = 0.5 + 0.5 * std::sin(x / 13.0 + y / 5.0);
               const double edge = std::clamp(std::abs(y - RiverMiddle(x)) / 20.0, 0.0, 1.0);
               return Mix(Mix(deep, shallow, edge), shallow, 0.25 * ripple);
           });
    return c.WritePng(path);
}

// A blot of sludge for the river's pollution, 160 x 60: murky green patches
// with soft edges.
bool Sludge(const std::string& path)
{
    Canvas c(160, 60, 0x00000000u);
    const Rgb murk{0.30, 0.42, 0.10}, slime{0.50, 0.66, 0.14};
    c.Fill([](double x, double y) { return std::hypot((x - 80) / 76, (y - 30) / 24) * 24 - 24; }, murk, 0.75);
    for (const auto& [cx, cy, r] : {std::tuple{46.0, 26.0, 12.0}, {92.0, 34.0, 15.0}, {122.0, 24.0, 9.0}})
        c.Fill([cx = cx, cy = cy, r = r](double x, double y) { return CircleDistance(x, y, cx, cy, r); }, slime, 0.8);
    return c.WritePng(path);
}

// The purification's glimmer, 200 x 60: a bright band of clean water with
// sparkles on it.
bool Glimmer(const std::string& path)
{
    Canvas c(200, 60, 0x00000000u);
    c.Fill([](double x, double y) { return std::hypot((x - 100) / 96, (y - 30) / 22) * 22 - 22; },
           Rgb{0.56, 0.80, 0.98}, 0.7);
    for (const auto& [cx, cy] : {std::pair{40.0, 24.0}, {86.0, 36.0}, {128.0, 22.0}, {166.0, 32.0}})
        c.Fill([cx = cx, cy = cy](double x, double y) { return StarDistance(x, y, cx, cy, 10, 4); }, Rgb{1.0, 1.0, 0.92});
    return c.WritePng(path);
}

// The hero's marker on the map: a gold ring with a dark rim, 28 x 28.
bool TransportIcon(const std::string& folder)
{
    Canvas c(28, 28, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 14, 14, 13); }, Rgb{0.30, 0.16, 0.06});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 14, 14, 11); }, Rgb{1.0, 0.80, 0.20});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 14, 14, 5); }, Rgb{0.86, 0.26, 0.14});
    return c.WritePng(folder + "/transport_icon.png");
}

// A rider of the vehicles: a small figure from the waist up, its head at
// (hx, hy).
void Rider(Canvas& c, double hx, double hy)
{
    c.Fill([&](double x, double y) { return StrokeDistance(x, y, hx, hy + 6, hx - 1, hy + 15, 4); },
           Rgb{0.20, 0.34, 0.62});
    c.Fill([&](double x, double y) { return CircleDistance(x, y, hx, hy, 5); }, Rgb{0.94, 0.78, 0.62});
    c.Fill([&](double x, double y) { return std::max(CircleDistance(x, y, hx, hy, 5.5), y - hy + 1.5); },
           Rgb{0.36, 0.22, 0.12});
}

// A wheel of radius r at (cx, cy): a dark tyre round a light hub.
void Wheel(Canvas& c, double cx, double cy, double r)
{
    c.Fill([&](double x, double y) { return std::abs(CircleDistance(x, y, cx, cy, r - 1.5)) - 1.6; },
           Rgb{0.16, 0.14, 0.14});
    c.Fill([&](double x, double y) { return CircleDistance(x, y, cx, cy, 1.6); }, Rgb{0.70, 0.70, 0.72});
}

// The hero's figure on the map while he rides: "<vehicle>_normal.png",
// each centred where his head stands when he walks.
bool VehiclePictures(const std::string& folder)
{
    const Rgb frame{0.82, 0.20, 0.16};
    Canvas bicycle(52, 44, 0x00000000u);
    Wheel(bicycle, 12, 33, 9);
    Wheel(bicycle, 40, 33, 9);
    bicycle.Fill([&](double x, double y) {
        return std::min({StrokeDistance(x, y, 12, 33, 22, 22, 1.4), StrokeDistance(x, y, 22, 22, 36, 22, 1.4),
                         StrokeDistance(x, y, 36, 22, 40, 33, 1.4), StrokeDistance(x, y, 22, 22, 26, 33, 1.4),
                         StrokeDistance(x, y, 26, 33, 12, 33, 1.4), StrokeDistance(x, y, 36, 22, 34, 15, 1.4)});
    }, frame);
    Rider(bicycle, 25, 8);
    Canvas scooter(52, 44, 0x00000000u);
    Wheel(scooter, 11, 37, 6);
    Wheel(scooter, 41, 37, 6);
    scooter.Fill([](double x, double y) {
        return std::min({RoundRectDistance(x, y, 8, 31, 42, 35, 2), StrokeDistance(x, y, 40, 33, 36, 12, 1.6),
                         StrokeDistance(x, y, 31, 12, 41, 12, 1.6)});
    }, Rgb{0.30, 0.60, 0.80});
    Rider(scooter, 24, 10);
    Canvas carriage(60, 44, 0x00000000u);
    carriage.Fill([](double x, double y) { return RoundRectDistance(x, y, 6, 8, 54, 32, 6); }, Rgb{0.60, 0.36, 0.20});
    carriage.Fill([](double x, double y) { return RoundRectDistance(x, y, 12, 12, 27, 23, 2); }, Rgb{0.80, 0.90, 0.96});
    carriage.Fill([](double x, double y) { return RoundRectDistance(x, y, 33, 12, 48, 23, 2); }, Rgb{0.80, 0.90, 0.96});
    carriage.Fill([](double x, double y) { return CircleDistance(x, y, 19.5, 19, 4); }, Rgb{0.94, 0.78, 0.62});
    Wheel(carriage, 16, 34, 9);
    Wheel(carriage, 44, 34, 9);
    return bicycle.WritePng(folder + "/bicycle_normal.png") && scooter.WritePng(folder + "/scooter_normal.png") &&
           carriage.WritePng(folder + "/carriage_normal.png");
}

// A building of w x h: walls, a gable roof, a door and two windows.
bool Building(const std::string& path, int w, int h, Rgb wall, Rgb roof)
{
    Canvas c(w, h, 0x00000000u);
    const double roof_base = h * 0.42;
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 8, roof_base - 4, w - 8.0, h - 2.0, 2); }, wall);
    c.Fill([&](double x, double y) { return std::max(y - roof_base, std::abs(x - w / 2.0) * 0.8 - (y - 4)); }, roof);
    const double door_w = w * 0.16, door_left = w / 2.0 - door_w / 2;
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, door_left, h * 0.68, door_left + door_w, h - 2.0, 3); },
           Rgb{0.40, 0.26, 0.14});
    for (const double wx : {w * 0.18, w * 0.70}) {
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, wx, h * 0.55, wx + w * 0.14, h * 0.70, 2); },
               Rgb{0.50, 0.74, 0.92});
    }
    return c.WritePng(path);
}

// A round basin with a jet of water, 120 x 100.
bool Fountain(const std::string& folder)
{
    Canvas c(120, 100, 0x00000000u);
    c.Fill([](double x, double y) { return std::hypot((x - 60) / 56, (y - 70) / 26) * 26 - 26; }, Rgb{0.62, 0.60, 0.58});
    c.Fill([](double x, double y) { return std::hypot((x - 60) / 48, (y - 68) / 19) * 19 - 19; }, Rgb{0.36, 0.62, 0.86});
    c.Fill([](double x, double y) { return StrokeDistance(x, y, 60, 66, 60, 14, 4); }, Rgb{0.70, 0.86, 0.98});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 60, 14, 9); }, Rgb{0.78, 0.90, 1.0}, 0.8);
    return c.WritePng(folder + "/fountain.png");
}

// A round tree, 96 x 128, and its shadow on the grass, 96 x 40.
bool Tree(const std::string& folder)
{
    Canvas tree(96, 128, 0x00000000u);
    tree.Fill([](double x, double y) { return RoundRectDistance(x, y, 42, 70, 54, 126, 3); }, Rgb{0.45, 0.30, 0.16});
    tree.Fill([](double x, double y) { return CircleDistance(x, y, 48, 48, 44); },
              [](double x, double y) { return Mix(Rgb{0.26, 0.56, 0.22}, Rgb{0.14, 0.38, 0.14}, (x + y) / 180); });
    if (!tree.WritePng(folder + "/tree.png"))
        return false;
    Canvas shadow(96, 40, 0x00000000u);
    shadow.Fill([](double x, double y) { return std::hypot((x - 48) / 46, (y - 20) / 18) * 18 - 18; }, Rgb{0, 0, 0},
                0.35);
    return shadow.WritePng(folder + "/tree_shadow.png");
}

// A small star the level's scripts may show over a building.
bool Sparkle(const std::string& folder)
{
    Canvas c(32, 32, 0x00000000u);
    c.Fill([](double x, double y) { return StarDistance(x, y, 16, 17, 15, 6); }, Rgb{1.0, 0.92, 0.40});
    return c.WritePng(folder + "/sparkle.png");
}

} // namespace

bool WriteLevelPictures(const std::string& folder)
{
    const std::string effects = folder + "/effects";
    const std::string hero = folder + "/subjects/hero";
    const std::string river = folder + "/dirty_river";
    return platform::MakeFolders(effects) && platform::MakeFolders(hero) && platform::MakeFolders(river) &&
           Map(folder + "/a_map.png", Rgb{0.16, 0.42, 0.72}, Rgb{0.36, 0.62, 0.86}) &&
           Map(folder + "/a_map_river_green.png", Rgb{0.26, 0.36, 0.10}, Rgb{0.46, 0.58, 0.16}) &&
           Sludge(river + "/sludge.png") && Glimmer(river + "/glimmer.png") && TransportIcon(hero) &&
           VehiclePictures(hero) &&
           Building(folder + "/taverna.png", 160, 150, Rgb{0.93, 0.80, 0.62}, Rgb{0.66, 0.24, 0.16}) &&
           Building(folder + "/dom.png", 140, 130, Rgb{0.96, 0.90, 0.76}, Rgb{0.50, 0.30, 0.20}) &&
           Building(folder + "/colledge.png", 120, 100, Rgb{0.86, 0.82, 0.92}, Rgb{0.30, 0.22, 0.50}) &&
           Building(folder + "/ministerstvo.png", 120, 90, Rgb{0.80, 0.86, 0.80}, Rgb{0.20, 0.42, 0.30}) &&
           Building(folder + "/stadion.png", 150, 110, Rgb{0.92, 0.70, 0.50}, Rgb{0.70, 0.20, 0.20}) &&
           Building(folder + "/market.png", 130, 110, Rgb{0.96, 0.86, 0.60}, Rgb{0.80, 0.30, 0.22}) &&
           Fountain(folder) && Tree(folder) && Sparkle(effects);
}

} // namespace samplegen
