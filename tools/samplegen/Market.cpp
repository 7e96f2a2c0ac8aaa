// The market's screen: the shelf's back, the cart's back, the plates of the
// shelf and cart buttons in their four looks, the buy button (with its deny
// look and coin) and the icons of the five goods, and the texture of the
// market's building animation.

#include "Canvas.h"
#include "SampleMedia.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplegen {

namespace {

const char* const looks[] = {"normal", "active", "selected", "disabled"};

bool Panel(const std::string& path, int w, int h, Rgb colour)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, 12); }, Mix(colour, Rgb{0, 0, 0}, 0.4));
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 4, 4, w - 4.0, h - 4.0, 9); }, colour, 0.96);
    return c.WritePng(path);
}

bool Plate(const std::string& path, int w, int h, Rgb colour)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, 8); }, Mix(colour, Rgb{0, 0, 0}, 0.35));
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 2, 2, w - 2.0, h - 2.0, 6); }, colour);
    return c.WritePng(path);
}

// A goods icon, 48 x 48: a round badge with the goods' own mark.
bool GoodsIcon(const std::string& path, Rgb colour, int mark, double light)
{
    Canvas c(48, 48, 0x00000000u);
    const Rgb lit = Mix(colour, Rgb{1, 1, 1}, light);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 24, 24, 22); }, Rgb{0.98, 0.94, 0.84});
    switch (mark) {
    case 0: // amulet: a drop on a chain
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 14, 10, 24, 22, 1.5); }, Rgb{0.5, 0.4, 0.2});
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 34, 10, 24, 22, 1.5); }, Rgb{0.5, 0.4, 0.2});
        c.Fill([](double x, double y) { return CircleDistance(x, y, 24, 30, 9); }, lit);
        break;
    case 1: // coin
        c.Fill([](double x, double y) { return CircleDistance(x, y, 24, 24, 14); }, lit);
        c.Fill([](double x, double y) { return StarDistance(x, y, 24, 24, 8, 4); }, Mix(lit, Rgb{0, 0, 0}, 0.3));
        break;
    case 2: // ring
        c.Fill([](double x, double y) { return std::abs(std::hypot(x - 24, y - 26) - 11) - 3; }, lit);
        c.Fill([](double x, double y) { return CircleDistance(x, y, 24, 13, 5); }, Rgb{0.4, 0.7, 1.0});
        break;
    case 3: // hat with a feather
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 10, 28, 38, 34, 2); }, lit);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 16, 14, 32, 30, 4); }, lit);
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 30, 16, 40, 6, 2.5); }, Rgb{0.9, 0.2, 0.2});
        break;
    default: // crystal ball
        c.Fill([](double x, double y) { return CircleDistance(x, y, 24, 22, 13); }, lit, 0.9);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 14, 33, 34, 38, 2); }, Rgb{0.4, 0.25, 0.15});
        break;
    }
    return c.WritePng(path);
}

} // namespace

bool WriteMarketPictures(const std::string& level)
{
    const std::string windows = level + "/gui/windows";
    const std::string goods = windows + "/goods";
    const std::string icons = level + "/gui/icons/goods/market";
    const std::string anims = windows + "/building_screen_anims";
    for (const std::string& f : {goods, icons, anims})
        if (!platform::MakeFolders(f))
            return false;
    bool ok = Panel(windows + "/object_back.png", 480, 380, Rgb{0.93, 0.86, 0.70}) &&
              Panel(goods + "/shop_cart_back.png", 260, 390, Rgb{0.86, 0.78, 0.60}) &&
              Plate(goods + "/buy_deny.png", 220, 56, Rgb{0.56, 0.54, 0.52}) &&
              GoodsIcon(goods + "/coin.png", Rgb{0.95, 0.75, 0.2}, 1, 0.0);
    const Rgb shelf[] = {Rgb{0.84, 0.72, 0.52}, Rgb{0.92, 0.80, 0.58}, Rgb{0.76, 0.64, 0.44}, Rgb{0.64, 0.62, 0.58}};
    // Deep enough a green that the light label reads on it.
    const Rgb buy[] = {Rgb{0.20, 0.38, 0.17}, Rgb{0.25, 0.45, 0.21}, Rgb{0.17, 0.32, 0.14}, Rgb{0.46, 0.48, 0.44}};
    for (int i = 0; i < 4; ++i) {
        const std::string look = looks[i];
        ok = ok && Plate(goods + "/button_" + look + ".png", 140, 100, shelf[i]) &&
             Plate(goods + "/cart_button_" + look + ".png", 226, 56, shelf[i]) &&
             Plate(goods + "/buy_" + look + ".png", 220, 56, buy[i]);
    }
    const struct {
        const char* name;
        Rgb colour;
    } items[] = {{"fire_amulet", {0.90, 0.30, 0.12}}, {"lucky_coin", {0.95, 0.75, 0.20}},
                 {"iron_ring", {0.55, 0.58, 0.62}},   {"feather_hat", {0.30, 0.36, 0.62}},
                 {"crystal_ball", {0.60, 0.80, 0.95}}};
    int mark = 0;
    for (const auto& item : items) {
        for (int i = 0; i < 4; ++i)
            ok = ok && GoodsIcon(icons + "/" + item.name + "_" + looks[i] + ".png", item.colour, mark,
                                 i == 1 ? 0.3 : i == 3 ? 0.6 : 0.0);
        ++mark;
    }
    // The market's stall behind the screen: an awning over a counter.  The
    // counter's front is dark wood, like the floor of the other buildings,
    // so that the building screen's message line, which lies on it, reads.
    Canvas stall(800, 600, 0x00000000u);
    stall.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 800, 600, 16); }, Rgb{0.74, 0.60, 0.42});
    stall.Fill([](double x, double y) {
        return std::max(RoundRectDistance(x, y, 0, 0, 800, 600, 16), 500.0 - y);
    }, Rgb{0.32, 0.22, 0.14});
    stall.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 496, 800, 504, 0); }, Rgb{0.52, 0.38, 0.24});
    for (int s = 0; s < 10; ++s)
        stall.Fill([s](double x, double y) { return RoundRectDistance(x, y, s * 80.0, 0, s * 80.0 + 80, 40, 0); },
                   s % 2 ? Rgb{0.92, 0.90, 0.84} : Rgb{0.80, 0.26, 0.20});
    return ok && stall.WritePng(anims + "/market_stall.png");
}

} // namespace samplegen
