// The sample pictures: a background for the 1024 x 768 layout, a button
// with its four states side by side, a badge whose alpha comes from a
// separate picture, a soft glow to lay over it, and an eight-frame spinner
// whose cells share one alpha picture.

#include "SampleMedia.h"

#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace samplegen {

namespace {

constexpr double kPi = std::numbers::pi;

double SmoothStep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A grey of the shape's cover on an opaque black picture: the alpha
// pictures carry their alpha in their colour channels.
Canvas CoverPicture(int width, int height, const std::function<double(double, double)>& distance)
{
    Canvas alpha(width, height, 0xFF000000u);
    alpha.Fill(distance, Rgb{1, 1, 1});
    return alpha;
}

double FarHill(double x)
{
    return 430 + 28 * std::sin(x * 0.008 + 1.0) + 14 * std::sin(x * 0.021 + 0.4);
}

double NearHill(double x)
{
    return 520 + 38 * std::sin(x * 0.006 + 2.5) + 12 * std::sin(x * 0.017 + 0.3);
}

// The lane winds from the bottom edge to the far hills.
double LaneDistance(double x, double y)
{
    const double top = 455;
    if (y < top)
        return top - y + 1;
    const double along = (y - top) / (768 - top);
    const double centre = 512 + 150 * std::sin((768 - y) * 0.011) * along;
    const double half = 3 + 110 * along * along;
    return std::abs(x - centre) - half;
}

bool Background(const std::string& folder)
{
    Canvas c(1024, 768);
    const Rgb zenith{0.30, 0.55, 0.88}, horizon{0.97, 0.88, 0.72};
    const Rgb sun{1.0, 0.93, 0.55};
    c.Paint([&](double x, double y) {
        Rgb sky = Mix(zenith, horizon, std::pow(y / 470.0, 1.4));
        const double glow = std::exp(-std::hypot(x - 800, y - 150) / 140.0);
        return Mix(sky, sun, glow * 0.8);
    });
    c.Fill([](double x, double y) { return CircleDistance(x, y, 800, 150, 56); }, sun);

    // Two clouds, each the union of a few puffs.
    struct Puff {
        double x, y, r;
    };
    const std::vector<std::vector<Puff>> clouds = {
        {{180, 120, 34}, {220, 104, 42}, {266, 120, 32}, {200, 134, 30}, {245, 136, 30}},
        {{520, 80, 24}, {552, 68, 32}, {588, 82, 24}, {560, 92, 22}},
    };
    for (const auto& puffs : clouds) {
        c.Fill([&](double x, double y) {
                   double d = 1e30;
                   for (const Puff& p : puffs)
                       d = std::min(d, CircleDistance(x, y, p.x, p.y, p.r));
                   return d;
               },
               Rgb{1, 1, 1}, 0.9);
    }

    c.Fill([](double x, double y) { return FarHill(x) - y; },
           [](double, double y) { return Mix(Rgb{0.50, 0.68, 0.52}, Rgb{0.40, 0.60, 0.42}, (y - 400) / 200); });
    c.Fill([](double x, double y) { return NearHill(x) - y; },
           [](double, double y) { return Mix(Rgb{0.42, 0.66, 0.30}, Rgb{0.22, 0.45, 0.18}, (y - 480) / 290); });
    c.Fill(LaneDistance, [](double, double y) {
        return Mix(Rgb{0.80, 0.72, 0.56}, Rgb{0.90, 0.78, 0.55}, (y - 455) / 313);
    });

    // Trees along the hills: a trunk and a round crown each.
    const double trees[][2] = {{90, 1.0}, {160, 0.8}, {330, 0.6}, {700, 0.7}, {880, 1.1}, {960, 0.9}};
    for (const auto& t : trees) {
        const double x0 = t[0], s = t[1];
        const double base = NearHill(x0) + 30 * s;
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, x0 - 4 * s, base - 40 * s, x0 + 4 * s, base, 2); },
               Rgb{0.40, 0.27, 0.15});
        c.Fill([&](double x, double y) { return CircleDistance(x, y, x0, base - 52 * s, 26 * s); },
               [&](double x, double y) {
                   return Mix(Rgb{0.30, 0.58, 0.22}, Rgb{0.13, 0.36, 0.12}, (x - x0 + y - base + 70 * s) / (60 * s));
               });
    }
    return c.WritePng(folder + "/background.png");
}

bool Button(const std::string& folder)
{
    constexpr int kCellWidth = 160, kCellHeight = 48;
    struct State {
        Rgb face;
        double drop; // the pressed state sits lower
    };
    const State states[4] = {
        {{0.25, 0.50, 0.80}, 0}, // normal
        {{0.36, 0.63, 0.93}, 0}, // mouse over
        {{0.22, 0.45, 0.73}, 2}, // pressed: pushed in, a shade darker, its colour kept
        {{0.56, 0.57, 0.60}, 0}, // disabled
    };
    Canvas c(kCellWidth * 4, kCellHeight);
    for (int i = 0; i < 4; ++i) {
        const double left = i * kCellWidth + 2, right = (i + 1) * kCellWidth - 2;
        const double top = 2 + states[i].drop, bottom = kCellHeight - 4 + states[i].drop;
        const Rgb face = states[i].face;
        const Rgb rim = Mix(face, Rgb{0.05, 0.08, 0.15}, 0.55);
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, left, top, right, bottom, 12); }, rim);
        c.Fill([&](double x, double y) { return RoundRectDistance(x, y, left + 2, top + 2, right - 2, bottom - 2, 10); },
               [&](double, double y) { return Mix(Mix(face, Rgb{1, 1, 1}, 0.35), face, (y - top) / (bottom - top)); });
        c.Fill([&](double x, double y) {
                   return RoundRectDistance(x, y, left + 6, top + 4, right - 6, (top + bottom) / 2, 8);
               },
               Rgb{1, 1, 1}, 0.18);
    }
    return c.WritePng(folder + "/button.png");
}

bool Badge(const std::string& folder)
{
    constexpr double kCx = 64, kCy = 66, kOuter = 60, kInner = 26;
    auto star = [&](double x, double y) { return StarDistance(x, y, kCx, kCy, kOuter, kInner); };
    Canvas c(128, 128);
    c.Paint([&](double x, double y) {
        const double r = std::hypot(x - kCx, y - kCy) / kOuter;
        const Rgb gold = Mix(Rgb{1.0, 0.96, 0.55}, Rgb{0.93, 0.55, 0.10}, r);
        // A darker band just inside the edge outlines the star.
        const double edge = SmoothStep(-7, -3, star(x, y));
        return Mix(gold, Rgb{0.62, 0.30, 0.05}, edge);
    });
    // "_badge" is the name the image loader joins to "badge" by itself, so
    // the badge is cut out wherever it is loaded, a3d textures included.
    return c.WritePng(folder + "/badge.png") && CoverPicture(128, 128, star).WritePng(folder + "/_badge.png");
}

// A warm glow fading from the middle to nothing at the rim, its alpha in
// the picture itself: drawn additively, it lights what lies below it.
bool Glow(const std::string& folder)
{
    constexpr int kSize = 128;
    constexpr double kRadius = 62;
    Canvas c(kSize, kSize, 0x00000000u);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double r = std::hypot(x + 0.5 - kSize / 2.0, y + 0.5 - kSize / 2.0) / kRadius;
            const double fall = r < 1 ? (1 - r) * (1 - r) : 0;
            const auto alpha = static_cast<std::uint32_t>(std::lround(fall * 255));
            c.At(x, y) = alpha << 24 | 0xFFC860u;
        }
    return c.WritePng(folder + "/glow.png");
}

bool Spinner(const std::string& folder)
{
    constexpr int kCell = 48, kFrames = 8, kDots = 8;
    constexpr double kRing = 16, kDot = 4.5;
    auto dot = [&](int i, double& x, double& y) {
        const double angle = -kPi / 2 + i * 2 * kPi / kDots;
        x = kCell / 2.0 + kRing * std::cos(angle);
        y = kCell / 2.0 + kRing * std::sin(angle);
    };
    Canvas c(kCell * kFrames, kCell, 0xFF202830u);
    for (int f = 0; f < kFrames; ++f) {
        for (int i = 0; i < kDots; ++i) {
            double x0, y0;
            dot(i, x0, y0);
            x0 += f * kCell;
            // The lit dot steps round one place per frame, with a fading tail.
            const int behind = (f - i + kDots) % kDots;
            const double light = std::pow(0.55, behind);
            const Rgb colour = Mix(Rgb{0.20, 0.30, 0.45}, Rgb{1.0, 0.85, 0.30}, light);
            c.Fill([&](double x, double y) { return CircleDistance(x, y, x0, y0, kDot + 2); }, colour);
        }
    }
    Canvas alpha = CoverPicture(kCell, kCell, [&](double x, double y) {
        double best = 1e30;
        for (int i = 0; i < kDots; ++i) {
            double x0, y0;
            dot(i, x0, y0);
            best = std::min(best, CircleDistance(x, y, x0, y0, kDot));
        }
        return best;
    });
    return c.WritePng(folder + "/spinner.png") && alpha.WritePng(folder + "/spinner_alpha.png");
}

// The title plate, 256 x 64: plain slate in the common data; in the
// language's data a blue plate with the letters "EN" on it.
bool Title(const std::string& folder, bool localized)
{
    Canvas c(256, 64, 0x00000000u);
    auto plate = [](double x, double y) { return RoundRectDistance(x, y, 2, 2, 254, 62, 12); };
    c.Fill(plate, localized ? Rgb{0.16, 0.30, 0.62} : Rgb{0.35, 0.38, 0.42});
    if (localized) {
        auto bar = [](double x, double y, double l, double t, double r, double b) {
            return RoundRectDistance(x, y, l, t, r, b, 1);
        };
        // E
        auto e = [&](double x, double y) {
            return std::min({bar(x, y, 96, 14, 104, 50), bar(x, y, 96, 14, 122, 21), bar(x, y, 96, 28, 118, 35),
                             bar(x, y, 96, 43, 122, 50)});
        };
        // N: two stems and the diagonal between them.
        auto n = [&](double x, double y) {
            const double diagonal = std::abs((x - 138) * 36 - (y - 14) * 22) / std::hypot(36.0, 22.0) - 4;
            const double inside = (y >= 14 && y <= 50) ? diagonal : 1e9;
            return std::min({bar(x, y, 134, 14, 142, 50), bar(x, y, 156, 14, 164, 50), inside});
        };
        c.Fill(e, Rgb{1.0, 0.85, 0.30});
        c.Fill(n, Rgb{1.0, 0.85, 0.30});
    }
    return c.WritePng(folder + "/title.png");
}

} // namespace

bool WritePictures(const std::string& folder)
{
    return Background(folder) && Button(folder) && Badge(folder) && Glow(folder) && Spinner(folder) &&
           Title(folder, false);
}

bool WriteLocalizedPictures(const std::string& folder)
{
    return Title(folder, true);
}

} // namespace samplegen
