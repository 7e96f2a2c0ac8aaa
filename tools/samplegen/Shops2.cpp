// The food places', the theatre's, the vehicle dealer's, the potion
// shop's, the newspaper kiosk's and the home upgrade panel's pictures in the
// town level's folder, the three new buildings on the map with their
// signs, and the sounds of eating, relaxing, a show and a home upgrade.

#include "Canvas.h"
#include "SampleMedia.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace samplegen {

namespace {

// A full turn in radians. Chime multiplies it by hertz and seconds to get the phase of a sine.
constexpr double kTau = 6.283185307179586;
// The order is a contract. Plates pairs each entry with the shade at the same index, Icons
// lightens indices 1 and 3, and the home upgrade loop takes just the first three. Moving an entry
// would put a look's colours under another look's file name.
const char* const looks[] = {"normal", "active", "selected", "disabled"};

// Nests two rounded boxes: a darkened one over the whole picture, then the face inset by 4 pixels.
// What stays uncovered of the first is the rim, so the rim's colour follows from the face's and
// needs no parameter.
bool Panel(const std::string& path, int w, int h, Rgb colour)
{
    Canvas c(w, h, 0x00000000u);
    // The dark box has to come first, because the face painted after it hides all but the outer 4
    // pixels.
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, 12); }, Mix(colour, Rgb{0, 0, 0}, 0.4));
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 4, 4, w - 4.0, h - 4.0, 9); }, colour, 0.96);
    return c.WritePng(path);
}

// The theatre's red curtain with a pale pelmet along its top, on which the
// screen's dark title reads.
bool CurtainPanel(const std::string& path, int w, int h, Rgb colour)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, 12); }, Mix(colour, Rgb{0, 0, 0}, 0.4));
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 4, 4, w - 4.0, h - 4.0, 9); }, colour, 0.96);
    // The pelmet shares the face's left, top and right edges and its corner radius of 9, so their
    // upper corners coincide. It ends at y = 40 whatever h is, so it suits only panels much taller
    // than that.
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 4, 4, w - 4.0, 40, 9); }, Rgb{0.95, 0.86, 0.64});
    return c.WritePng(path);
}

// Built like Panel but for small buttons: the rim is 2 pixels instead of 4 and the corners are
// tighter. Plates calls it once per look with the shade already worked out, so the rim darkens or
// lightens along with the face.
bool Plate(const std::string& path, int w, int h, Rgb colour)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, 8); }, Mix(colour, Rgb{0, 0, 0}, 0.35));
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 2, 2, w - 2.0, h - 2.0, 6); }, colour);
    return c.WritePng(path);
}

// A plate in its four looks: the base colour, lighter, darker, grey.
bool Plates(const std::string& prefix, int w, int h, Rgb colour)
{
    // One shade per entry of looks, in the same order. The last is a fixed grey that ignores the
    // colour passed in, so disabled plates of one size look alike whatever their family.
    const Rgb shades[] = {colour, Mix(colour, Rgb{1, 1, 1}, 0.25), Mix(colour, Rgb{0, 0, 0}, 0.2),
                          Rgb{0.64, 0.62, 0.58}};
    // Writes <prefix>_<look>.png four times and stops at the first write that fails; the looks
    // written before it stay on disk.
    for (int i = 0; i < 4; ++i)
        if (!Plate(prefix + "_" + looks[i] + ".png", w, h, shades[i]))
            return false;
    return true;
}

// A hollow frame of the size and colour.
bool Frame(const std::string& path, int w, int h, Rgb colour)
{
    // The middle is never painted and stays transparent, so whatever the frame is laid over shows
    // through.
    Canvas c(w, h, 0x00000000u);
    c.Fill(
        [w, h](double x, double y) {
            // The larger of the outer distance and the negated inner one is negative only inside
            // the outer box and outside the inner one. In a 100 x 90 frame the point (2, 45) gives
            // -1.5 and -2, so -1.5, and is painted; at the centre the negated inner distance is
            // large and positive, so nothing is drawn. The band runs from 0.5 to 4 pixels in from
            // each edge.
            const double outer = RoundRectDistance(x, y, 0.5, 0.5, w - 0.5, h - 0.5, 6);
            const double inner = RoundRectDistance(x, y, 4, 4, w - 4.0, h - 4.0, 4);
            return std::max(outer, -inner);
        },
        colour);
    return c.WritePng(path);
}

// A round 48 x 48 icon with a mark: 0 pie, 1 cup, 2 cake, 3 mask, 4 sun,
// 5 wheel, 6 wagon, 7 flask, 8 bottle, 9 roof, 10 window, 11 garden, 12 paper.
Canvas IconCanvas(Rgb colour, int mark, double light)
{
    // Draws a pale disc first and the mark over it, and returns the canvas unsaved so that Icon
    // can write it as it is while PotionIcon copies it into a larger picture.
    Canvas c(48, 48, 0x00000000u);
    // A light of 0 keeps the colour and larger values move it towards white. The dark tone is
    // derived from the lit one, so details lighten together with the body. The pale disc behind
    // does not depend on light.
    const Rgb lit = Mix(colour, Rgb{1, 1, 1}, light);
    const Rgb dark = Mix(lit, Rgb{0, 0, 0}, 0.35);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 24, 24, 22); }, Rgb{0.98, 0.94, 0.84});
    switch (mark) {
    case 0:
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 8, 24, 40, 36, 6); }, lit);
        c.Fill([](double x, double y) { return CircleDistance(x, y, 24, 24, 12); }, dark, 0.8);
        break;
    case 1:
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 14, 12, 32, 38, 4); }, lit);
        // The handle is a ring: the distance from a circle of radius 6, less 2, covers radii 4 to
        // 8 round (34, 24). Its left part falls on the cup's body, which ends at x = 32, and
        // vanishes there because both have the same colour.
        c.Fill([](double x, double y) { return std::abs(std::hypot(x - 34, y - 24) - 6) - 2; }, lit);
        break;
    case 2:
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 10, 20, 38, 38, 4); }, lit);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 10, 16, 38, 22, 3); }, Rgb{0.98, 0.86, 0.40});
        break;
    case 3:
        c.Fill([](double x, double y) { return CircleDistance(x, y, 24, 24, 14); }, lit);
        c.Fill([](double x, double y) { return CircleDistance(x, y, 18, 21, 3); }, dark);
        c.Fill([](double x, double y) { return CircleDistance(x, y, 30, 21, 3); }, dark);
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 17, 30, 31, 30, 2); }, dark);
        break;
    case 4:
        c.Fill([](double x, double y) { return StarDistance(x, y, 24, 24, 18, 10); }, lit);
        break;
    case 5:
        // The rim covers radii 10 to 16. The spokes end at 11 and 37, which is 24 minus and plus
        // 13, the middle of the rim, so they reach into it without poking out.
        c.Fill([](double x, double y) { return std::abs(std::hypot(x - 24, y - 24) - 13) - 3; }, lit);
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 11, 24, 37, 24, 1.5); }, dark);
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 24, 11, 24, 37, 1.5); }, dark);
        break;
    case 6:
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 8, 14, 40, 30, 3); }, lit);
        c.Fill([](double x, double y) { return CircleDistance(x, y, 15, 34, 5); }, dark);
        c.Fill([](double x, double y) { return CircleDistance(x, y, 33, 34, 5); }, dark);
        break;
    case 7:
        c.Fill([](double x, double y) { return CircleDistance(x, y, 24, 30, 11); }, lit);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 20, 8, 28, 22, 2); }, dark);
        break;
    case 8:
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 16, 16, 32, 40, 5); }, lit);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 21, 6, 27, 17, 2); }, dark);
        break;
    case 9:
        // Both strokes share the point (24, 12), which makes the ridge; a change to one end there
        // must be made in the other stroke too.
        c.Fill([](double x, double y) { return std::max(StrokeDistance(x, y, 8, 30, 24, 12, 4), -1.0); }, lit);
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 24, 12, 40, 30, 4); }, lit);
        break;
    case 10:
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 12, 12, 36, 36, 2); }, lit);
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 24, 12, 24, 36, 1.5); }, dark);
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 12, 24, 36, 24, 1.5); }, dark);
        break;
    case 11:
        c.Fill([](double x, double y) { return CircleDistance(x, y, 24, 20, 11); }, lit);
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 22, 28, 26, 40, 1); }, dark);
        break;
    // Any number outside 0 to 11 lands here as well, so a new mark without its own case comes out
    // as a sheet of paper.
    default:
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 10, 12, 38, 36, 2); }, lit);
        // The lines of text lie at y = 17, 22, 27 and 32, inside the sheet's 12 to 36. A fifth at
        // 37 would fall below it.
        for (int line = 0; line < 4; ++line)
            c.Fill([line](double x, double y) { return StrokeDistance(x, y, 14, 17 + line * 5.0, 34, 17 + line * 5.0, 1); },
                   dark);
        break;
    }
    return c;
}

// Renders and saves a single look. The caller supplies the whole path, including the look's suffix
// and .png.
bool Icon(const std::string& path, Rgb colour, int mark, double light)
{
    return IconCanvas(colour, mark, light).WritePng(path);
}

// A potion's icon for the shop's plate, 290 x 110: its flask at the top
// left (the count held stands right of it, from x = 70) and its name in
// block letters under it, above the buy buttons.
bool PotionIcon(const std::string& path, Rgb colour, int mark, const std::string& label)
{
    Canvas c(290, 110, 0x00000000u);
    // Pixels are copied over, transparent ones included, rather than blended. That is harmless as
    // the flask takes rows 0 to 47 and the label rows 70 to 93, so neither copy touches the other.
    const Canvas flask = IconCanvas(colour, mark, 0.0);
    for (int y = 0; y < flask.Height(); ++y)
        for (int x = 0; x < flask.Width(); ++x)
            c.At(x, y) = flask.At(x, y);
    // The label gets a strip of its own because DrawBlockLabel centres the text in the canvas it
    // is given. The strip is as wide as the icon, so the name is centred across it, and its 24
    // rows set at y = 70 end well above the bottom at 110.
    Canvas letters(290, 24, 0x00000000u);
    DrawBlockLabel(letters, label, 3.0, Rgb{0.30, 0.16, 0.40});
    for (int y = 0; y < letters.Height(); ++y)
        for (int x = 0; x < letters.Width(); ++x)
            c.At(x, 70 + y) = letters.At(x, y);
    return c.WritePng(path);
}

// Unlike Plates, this varies only the lightness: 0.3 for active, 0.6 for disabled and 0 for the
// other two. The selected icon is therefore the same picture as the normal one, and the disabled
// one is a paler tint rather than grey.
bool Icons(const std::string& prefix, Rgb colour, int mark)
{
    for (int i = 0; i < 4; ++i)
        if (!Icon(prefix + "_" + looks[i] + ".png", colour, mark, i == 1 ? 0.3 : i == 3 ? 0.6 : 0.0))
            return false;
    return true;
}

// A bar of the size in one colour, lighter along its top.
bool Bar(const std::string& path, int w, int h, Rgb colour)
{
    Canvas c(w, h, 0x00000000u);
    // The shape fills the canvas from edge to edge, with no rim. The tint runs from 35 percent
    // towards white at y = 0 to the plain colour at y = h; y is a double, so y / h does not round
    // down to 0.
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, 3); },
           [&](double, double y) { return Mix(Mix(colour, Rgb{1, 1, 1}, 0.35), colour, y / h); });
    return c.WritePng(path);
}

// A building of the town map: a block with a roof of its own colour.
bool Building(const std::string& path, int w, int h, Rgb wall, Rgb roof)
{
    // The proportions come from the size. For 120 x 100 the eaves lie at y = 40, the wall spans x
    // from 8 to 112 below them, and the roof is two strokes from (2, 40) and (118, 40) meeting at
    // (60, 4).
    Canvas c(w, h, 0x00000000u);
    const double eaves = h * 0.4;
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 8, eaves, w - 8.0, h, 3); }, wall);
    c.Fill([&](double x, double y) {
        return std::max(StrokeDistance(x, y, 2, eaves, w / 2.0, 4, 3), -1.0);
    }, roof);
    c.Fill([&](double x, double y) { return StrokeDistance(x, y, w / 2.0, 4, w - 2.0, eaves, 3); }, roof);
    // The doorway is 20 x 30 pixels at any size. The wall takes 60 percent of the height, so h
    // must exceed 50 for the door to stay below the eaves; the smallest building here, 64 high,
    // has a wall of about 38.
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, w / 2.0 - 10, h - 30.0, w / 2.0 + 10, h, 2); },
           Mix(wall, Rgb{0, 0, 0}, 0.45));
    return c.WritePng(path);
}

// A coloured disc of radius 8 over a pale one of radius 11, which leaves a pale ring 3 pixels
// wide. The callers pass the building's roof colour, which ties each sign to its house.
bool Sign(const std::string& path, Rgb colour)
{
    Canvas c(24, 24, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 12, 12, 11); }, Rgb{0.98, 0.96, 0.90});
    c.Fill([](double x, double y) { return CircleDistance(x, y, 12, 12, 8); }, colour);
    return c.WritePng(path);
}

// A short sound of tones that start one after another, each decaying.
bool Chime(const std::string& path, const std::vector<double>& frequencies, double step, double decay)
{
    constexpr std::uint32_t kRate = 22050;
    // The last tone starts one step before the end of the first term, so it has step + 4 * decay
    // seconds to fade. For eat_food that is 2 * 0.08 + 4 * 0.06 = 0.4 s in all, about 8820 frames,
    // and the last tone has dropped to about half a percent when the file ends.
    const double length = step * static_cast<double>(frequencies.size()) + decay * 4;
    const auto frames = static_cast<std::uint32_t>(length * kRate);
    std::vector<std::uint8_t> pcm;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        double v = 0;
        for (std::size_t n = 0; n < frequencies.size(); ++n) {
            // Time since this tone's own start. Before it the tone must be skipped, because the
            // exponential of a negative time would grow instead of fade.
            const double u = t - step * static_cast<double>(n);
            if (u < 0)
                continue;
            // Each tone peaks below 0.3. The ramp over the first 4 ms softens the onset, and the
            // phase counts from the tone's own start, so every tone begins at zero.
            v += 0.3 * std::min(1.0, u / 0.004) * std::exp(-u / decay) * std::sin(kTau * frequencies[n] * u);
        }
        // The clamp keeps the sum within what 16 bits can hold before the cast. The four tones of
        // home_upgrade_complete stay below about 0.66 together, but more tones or a slower decay
        // could pass 1.
        const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
        // Low byte first, as WritePcmWav expects. Going through the unsigned type keeps the bit
        // pattern of negative samples: -2 becomes 0xFFFE and is stored as FE, FF.
        pcm.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) & 0xFF));
        pcm.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8));
    }
    return WritePcmWav(path, kRate, pcm);
}

} // namespace

// Makes the folders, then writes the pictures shop by shop. A folder that cannot be made ends the
// call at once; a failed picture turns ok false, and each later write is skipped because it stands
// behind ok &&. Pictures written before a failure are left in place.
bool WriteShops2Pictures(const std::string& level)
{
    const std::string windows = level + "/gui/windows";
    const std::string icons = level + "/gui/icons";
    // These must exist before the first picture is written. Parents such as icons/food are not
    // listed by themselves, so the list relies on MakeFolders creating the whole path. A picture
    // put into a new subfolder needs an entry here.
    for (const std::string& f : {windows + "/food", windows + "/performance", windows + "/vehicles",
                                 windows + "/super_market", windows + "/news_paper", windows + "/home_upgrade",
                                 icons + "/food/taverna", icons + "/performance/theatre", icons + "/vehicles",
                                 icons + "/super_market/alchim", icons + "/home_upgrade/level_1",
                                 icons + "/home_upgrade/level_2", level + "/building_icons"})
        if (!platform::MakeFolders(f))
            return false;
    // Shared by the vehicle dealer's stat panel and the home upgrade panel's back.
    const Rgb paper{0.93, 0.86, 0.70};
    bool ok = Panel(windows + "/food_back.png", 760, 470, Rgb{0.90, 0.80, 0.62}) &&
              Plates(windows + "/food/plate", 140, 100, Rgb{0.92, 0.78, 0.56}) &&
              // A drink's plate a shade apart from a dish's, far from the
              // lighter look of a plate under the pointer.
              Plates(windows + "/food/cup", 140, 100, Rgb{0.86, 0.76, 0.56}) &&
              Icons(icons + "/food/taverna/pie", Rgb{0.80, 0.50, 0.20}, 0) &&
              Icons(icons + "/food/taverna/lemonade", Rgb{0.95, 0.90, 0.30}, 1) &&
              Icons(icons + "/food/taverna/honey_cake", Rgb{0.85, 0.60, 0.30}, 2);
    // The theatre: a red curtain back, plates per show and the two
    // sub-groups' icons.
    ok = ok && CurtainPanel(windows + "/theatre_back.png", 760, 470, Rgb{0.62, 0.16, 0.18}) &&
         Plates(windows + "/performance/button", 160, 110, Rgb{0.95, 0.84, 0.60}) &&
         Icons(icons + "/performance/theatre/evening", Rgb{0.40, 0.30, 0.70}, 3) &&
         Icons(icons + "/performance/theatre/matinee", Rgb{0.95, 0.70, 0.20}, 4);
    // The vehicle dealer: its back, the plates with the selected and owned
    // frames, the stat panel with its bars, the buy button and the icons.
    ok = ok && Panel(windows + "/vehicles_back.png", 760, 470, Rgb{0.70, 0.78, 0.84}) &&
         Plates(windows + "/vehicles/button", 100, 90, Rgb{0.86, 0.88, 0.90}) &&
         Frame(windows + "/vehicles/selected_frame.png", 100, 90, Rgb{0.95, 0.75, 0.20}) &&
         Frame(windows + "/vehicles/owned_frame.png", 100, 90, Rgb{0.30, 0.62, 0.30}) &&
         Panel(windows + "/vehicles/stat_back.png", 300, 200, paper) &&
         Bar(windows + "/vehicles/speed_bar.png", 180, 16, Rgb{0.30, 0.55, 0.85}) &&
         Bar(windows + "/vehicles/fun_bar.png", 180, 16, Rgb{0.85, 0.45, 0.30}) &&
         Bar(windows + "/vehicles/bar_back.png", 180, 16, Rgb{0.55, 0.52, 0.48}) &&
         Plates(windows + "/vehicles/buy", 220, 56, Rgb{0.30, 0.52, 0.26}) &&
         Icons(icons + "/vehicles/scooter", Rgb{0.30, 0.60, 0.80}, 5) &&
         Icons(icons + "/vehicles/carriage", Rgb{0.60, 0.36, 0.20}, 6);
    // The potion shop: an item panel, the count buttons and the potions.
    ok = ok && Panel(windows + "/super_market/item_back.png", 330, 200, Rgb{0.80, 0.74, 0.92}) &&
         Plates(windows + "/super_market/count", 140, 44, Rgb{0.52, 0.36, 0.70}) &&
         PotionIcon(icons + "/super_market/alchim/health_potion.png", Rgb{0.90, 0.25, 0.30}, 7, "HEALTH POTION") &&
         PotionIcon(icons + "/super_market/alchim/mana_elixir.png", Rgb{0.25, 0.40, 0.90}, 8, "MANA ELIXIR");
    // The potion tooltip's check signs: a green tick and a red cross.
    if (!platform::MakeFolders(level + "/gui/tooltips"))
        return false;
    {
        // Both signs are drawn even after an earlier failure, but they are saved only while ok
        // holds. The tick's two strokes meet at (7, 12).
        Canvas tick(16, 16, 0x00000000u);
        tick.Fill([](double x, double y) { return StrokeDistance(x, y, 3, 8, 7, 12, 1.6); }, Rgb{0.2, 0.7, 0.2});
        tick.Fill([](double x, double y) { return StrokeDistance(x, y, 7, 12, 13, 3, 1.6); }, Rgb{0.2, 0.7, 0.2});
        Canvas cross(16, 16, 0x00000000u);
        cross.Fill([](double x, double y) { return StrokeDistance(x, y, 3, 3, 13, 13, 1.6); }, Rgb{0.8, 0.2, 0.2});
        cross.Fill([](double x, double y) { return StrokeDistance(x, y, 13, 3, 3, 13, 1.6); }, Rgb{0.8, 0.2, 0.2});
        ok = ok && tick.WritePng(level + "/gui/tooltips/positive.png") &&
             cross.WritePng(level + "/gui/tooltips/negative.png");
    }
    // The kiosk's two buttons.
    ok = ok && Plates(windows + "/news_paper/button", 240, 56, Rgb{0.80, 0.76, 0.66}) &&
         Icon(windows + "/news_paper/read_icon.png", Rgb{0.40, 0.40, 0.40}, 12, 0.0) &&
         Icon(windows + "/news_paper/subscribe_icon.png", Rgb{0.85, 0.65, 0.20}, 12, 0.0);
    // The home upgrade panel: its back, the plates of items to buy and
    // bought, and the items' icons by level.
    ok = ok && Panel(windows + "/home_upgrade/back.png", 600, 400, paper) &&
         Plates(windows + "/home_upgrade/button", 160, 110, Rgb{0.92, 0.80, 0.58}) &&
         Plates(windows + "/home_upgrade/button_upgraded", 160, 110, Rgb{0.64, 0.80, 0.56});
    // Each path begins with a slash because it is appended straight to icons, and it leaves out
    // the look and .png, which the loop adds. The fence shares mark 10 with the windows and
    // differs from them by colour.
    const struct {
        const char* path;
        Rgb colour;
        int mark;
    } upgrades[] = {{"/home_upgrade/level_1/roof", {0.70, 0.30, 0.20}, 9},
                    {"/home_upgrade/level_1/windows", {0.50, 0.70, 0.90}, 10},
                    {"/home_upgrade/level_2/garden", {0.30, 0.70, 0.30}, 11},
                    {"/home_upgrade/level_2/fence", {0.60, 0.45, 0.25}, 10}};
    // Stops at index 2, so no disabled icon is written for these items; that is why Icons, which
    // writes four looks, is not used. Four items in three looks give 12 files.
    for (const auto& item : upgrades)
        for (int i = 0; i < 3; ++i)
            ok = ok && Icon(icons + item.path + "_" + looks[i] + ".png", item.colour, item.mark, i == 1 ? 0.3 : 0.0);
    // The new buildings on the map and their signs.
    ok = ok && Building(level + "/theatre.png", 120, 100, Rgb{0.85, 0.80, 0.72}, Rgb{0.62, 0.16, 0.18}) &&
         Building(level + "/autosalon.png", 110, 84, Rgb{0.78, 0.82, 0.86}, Rgb{0.25, 0.40, 0.60}) &&
         Building(level + "/alchim.png", 90, 84, Rgb{0.80, 0.74, 0.90}, Rgb{0.40, 0.25, 0.55}) &&
         Building(level + "/gazeta.png", 60, 64, Rgb{0.92, 0.90, 0.84}, Rgb{0.45, 0.45, 0.45}) &&
         Sign(level + "/building_icons/theatre.png", Rgb{0.62, 0.16, 0.18}) &&
         Sign(level + "/building_icons/autosalon.png", Rgb{0.25, 0.40, 0.60}) &&
         Sign(level + "/building_icons/alchim.png", Rgb{0.40, 0.25, 0.55}) &&
         Sign(level + "/building_icons/gazeta.png", Rgb{0.45, 0.45, 0.45});
    return ok;
}

// Creates no folder, so the given one must exist. The sounds are written in order up to the first
// failure. Within each sound the notes rise, and the step and decay set the length, from 0.4 s for
// eat_food to 4 * 0.1 + 4 * 0.2 = 1.2 s for home_upgrade_complete.
bool WriteShops2Sounds(const std::string& folder)
{
    return Chime(folder + "/eat_food.wav", {330.0, 392.0}, 0.08, 0.06) &&
           Chime(folder + "/relax_taverna.wav", {523.3, 659.3, 784.0}, 0.1, 0.12) &&
           Chime(folder + "/performance_viewed.wav", {392.0, 523.3, 659.3, 784.0}, 0.12, 0.15) &&
           Chime(folder + "/home_upgrade.wav", {440.0, 554.4}, 0.07, 0.08) &&
           Chime(folder + "/home_upgrade_complete.wav", {440.0, 554.4, 659.3, 880.0}, 0.1, 0.2);
}

} // namespace samplegen
