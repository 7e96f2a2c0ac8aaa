// The home's screen: the icons of its six buttons (and their disabled
// looks), the kitchen's information plate, potion cupboard and potion bottles
// with their names,
// the repair panel's back, its group, part and small buttons and the icons
// of the room's parts; the room's repairable parts as layers of the home's
// picture (character/home): three walls ("stena"), two windows ("okno") and
// a floor ("pol"), each a white mask the game tints; and the home's sounds.

#include "Canvas.h"
#include "SampleMedia.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplegen {

namespace {

const Rgb white{1.0, 1.0, 1.0};
const Rgb shade{0.82, 0.82, 0.82};
const Rgb ink{0.25, 0.16, 0.08};
const Rgb grey{0.55, 0.55, 0.55};

bool Write(const Canvas& c, const std::string& folder, const std::string& name)
{
    return platform::MakeFolders(folder) && c.WritePng(folder + "/" + name + ".png");
}

// A rounded plate with a darker rim.
void Plate(Canvas& c, const Rgb& colour, double radius)
{
    const double w = c.Width();
    const double h = c.Height();
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, radius); }, Mix(colour, Rgb{0, 0, 0}, 0.35));
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 2, 2, w - 2, h - 2, radius - 2); }, colour);
}

// A button's four looks under <path>_<look>.png.
bool Looks(const std::string& path, int w, int h, const Rgb& colour)
{
    const char* const looks[] = {"normal", "active", "selected", "disabled"};
    const Rgb colours[] = {colour, Mix(colour, white, 0.25), Mix(colour, Rgb{0, 0, 0}, 0.15), Mix(colour, grey, 0.7)};
    for (int i = 0; i < 4; ++i) {
        Canvas c(w, h, 0x00000000u);
        Plate(c, colours[i], 8);
        if (!c.WritePng(path + "_" + looks[i] + ".png"))
            return false;
    }
    return true;
}

// The six buttons' icons, 32 x 32: a moon, a cup, a roof, a pot, a hammer
// and a cup of honour; each also in grey for a function not open yet.
bool ButtonIcons(const std::string& folder)
{
    using Shape = double (*)(double, double);
    const std::pair<const char*, Shape> icons[] = {
        {"sleep", [](double x, double y) { return std::max(CircleDistance(x, y, 16, 16, 12), -CircleDistance(x, y, 22, 11, 10)); }},
        {"relax", [](double x, double y) {
             return std::min(RoundRectDistance(x, y, 7, 12, 23, 27, 4), StrokeDistance(x, y, 24, 16, 28, 20, 2));
         }},
        {"upgrade", [](double x, double y) {
             return std::min(std::max(std::abs(x - 16) - (y - 3) * 0.9, y - 16), RoundRectDistance(x, y, 8, 16, 24, 29, 1));
         }},
        {"kitchen", [](double x, double y) {
             return std::min(RoundRectDistance(x, y, 6, 12, 26, 28, 5), StrokeDistance(x, y, 10, 9, 22, 9, 2));
         }},
        {"repair", [](double x, double y) {
             return std::min(StrokeDistance(x, y, 8, 26, 20, 12, 2.5), RoundRectDistance(x, y, 14, 4, 28, 14, 2));
         }},
        {"trophy", [](double x, double y) {
             return std::min({RoundRectDistance(x, y, 9, 5, 23, 17, 5), StrokeDistance(x, y, 16, 17, 16, 24, 2),
                              RoundRectDistance(x, y, 10, 24, 22, 28, 1)});
         }},
    };
    for (const auto& [name, shape] : icons) {
        Canvas c(32, 32, 0x00000000u);
        c.Fill(shape, Rgb{0.98, 0.84, 0.36});
        Canvas off(32, 32, 0x00000000u);
        off.Fill(shape, Rgb{0.62, 0.62, 0.62});
        if (!Write(c, folder, std::string("icon_") + name) || !Write(off, folder, std::string("icon_") + name + "_disabled"))
            return false;
    }
    return true;
}

// A potion bottle on a plate, 120 x 100, with the potion's name in block
// letters under it (the plate's count line stands below, from y = 78), and
// its lit look.
bool Potion(const std::string& folder, const std::string& name, const std::string& label, const Rgb& liquid)
{
    Canvas letters(120, 18, 0x00000000u);
    DrawBlockLabel(letters, label, 2.0, ink);
    for (const auto& [suffix, light] : {std::pair<const char*, double>{"", 0.0}, {"_active", 0.25}}) {
        Canvas c(120, 100, 0x00000000u);
        Plate(c, Mix(Rgb{0.86, 0.78, 0.62}, white, light), 10);
        c.Fill([](double x, double y) { return CircleDistance(x, y, 60, 36, 17); }, Mix(liquid, white, light));
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 54, 8, 66, 22, 2); }, Rgb{0.75, 0.85, 0.90});
        c.Fill([](double x, double y) { return RoundRectDistance(x, y, 52, 4, 68, 10, 2); }, Rgb{0.45, 0.30, 0.16});
        // The name's letters over the plate, blended by their cover.
        for (int y = 0; y < letters.Height(); ++y)
            for (int x = 0; x < letters.Width(); ++x) {
                const std::uint32_t over = letters.At(x, y);
                const double a = (over >> 24) / 255.0;
                if (a <= 0)
                    continue;
                std::uint32_t& under = c.At(x, 55 + y);
                std::uint32_t mixed = 0xFF000000u;
                for (int shift : {16, 8, 0}) {
                    const double v = ((over >> shift) & 0xFF) * a + ((under >> shift) & 0xFF) * (1 - a);
                    mixed |= static_cast<std::uint32_t>(v + 0.5) << shift;
                }
                under = mixed;
            }
        if (!Write(c, folder, "potion_" + name + suffix))
            return false;
    }
    return true;
}

// A wall of the room, 420 x 210, with the window's place left open: plain,
// striped or panelled.
bool Wall(const std::string& folder, int variant)
{
    Canvas c(420, 210, 0x00000000u);
    const auto outside_window = [](double x, double y, double d) {
        return std::max(d, -RoundRectDistance(x, y, 150, 40, 270, 140, 4));
    };
    c.Fill([&](double x, double y) { return outside_window(x, y, RoundRectDistance(x, y, 0, 0, 420, 210, 0)); },
           [variant](double x, double y) {
               if (variant == 2 && static_cast<int>(x / 30) % 2 == 0)
                   return shade;
               if (variant == 3 && (static_cast<int>(x) % 70 < 3 || (y > 120 && y < 124)))
                   return shade;
               return Mix(white, shade, y / 420);
           });
    return Write(c, folder, "fill_white");
}

// The window, 420 x 210 with its frame at the room's window: the tinted
// frame and the clear glass with the sky.
bool Window(const std::string& folder, bool crossed)
{
    Canvas frame(420, 210, 0x00000000u);
    frame.Fill([](double x, double y) {
        return std::max(RoundRectDistance(x, y, 146, 36, 274, 144, 5), -RoundRectDistance(x, y, 156, 46, 264, 134, 2));
    }, white);
    frame.Fill([](double x, double y) { return StrokeDistance(x, y, 210, 46, 210, 134, 3); }, white);
    if (crossed)
        frame.Fill([](double x, double y) { return StrokeDistance(x, y, 156, 90, 264, 90, 3); }, white);
    Canvas glass(420, 210, 0x00000000u);
    glass.Fill([](double x, double y) { return RoundRectDistance(x, y, 156, 46, 264, 134, 2); },
               [](double, double y) { return Mix(Rgb{0.55, 0.78, 0.96}, Rgb{0.82, 0.92, 0.98}, (y - 46) / 88); });
    return Write(frame, folder, "fill_white") && Write(glass, folder, "lines");
}

// The floor, 420 x 90 below the wall: planks.
bool Floor(const std::string& folder)
{
    Canvas c(420, 90, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 420, 90, 0); },
           [](double x, double y) {
               const bool seam = static_cast<int>(y) % 18 < 2 || static_cast<int>(x + (static_cast<int>(y / 18) % 2) * 60) % 120 < 2;
               return seam ? shade : Mix(white, shade, y / 180);
           });
    return Write(c, folder, "fill_white");
}

// A swatch of the part's look: 106 x 64 on a part button, smaller on a
// group button.
bool PartIcon(const std::string& folder, const std::string& name, const Rgb& colour, int stripes, int w = 106,
              int h = 64)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, 6); }, ink);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 3, 3, w - 3, h - 3, 4); },
           [&](double x, double) { return stripes > 0 && static_cast<int>(x / (w / (2.0 * stripes))) % 2 == 0 ? Mix(colour, white, 0.3) : colour; });
    return Write(c, folder, name);
}

} // namespace

bool WriteHomeScreenPictures(const std::string& level)
{
    const std::string windows = level + "/gui/windows";
    const std::string home = windows + "/home";
    const std::string icons = level + "/gui/icons/home_repair";
    if (!ButtonIcons(home))
        return false;
    Canvas info(420, 120, 0x00000000u);
    Plate(info, Rgb{0.95, 0.89, 0.74}, 12);
    // The potion box is a cupboard: a board under each row of potions (the
    // layout's rows of 100 px buttons from 50 and 170 below its top edge),
    // so that with no potion it shows an empty shelf.
    Canvas box(300, 300, 0x00000000u);
    Plate(box, Rgb{0.70, 0.52, 0.34}, 14);
    for (const double top : {150.0, 270.0}) {
        box.Fill([&](double x, double y) { return RoundRectDistance(x, y, 8, top, 292, top + 12, 2); },
                 Rgb{0.42, 0.28, 0.16});
        box.Fill([&](double x, double y) { return RoundRectDistance(x, y, 10, top, 290, top + 3, 1); },
                 Rgb{0.58, 0.42, 0.26});
    }
    Canvas back(300, 420, 0x00000000u);
    Plate(back, Rgb{0.93, 0.86, 0.70}, 12);
    bool ok = Write(info, home, "kitchen_info") && Write(box, home, "potion_box") &&
              Write(back, windows, "home_repair_back") &&
              Potion(home, "health_potion", "HEALTH", Rgb{0.85, 0.20, 0.20}) &&
              Potion(home, "mana_elixir", "ELIXIR", Rgb{0.25, 0.40, 0.95}) &&
              Potion(home, "mana_potion", "MANA", Rgb{0.45, 0.30, 0.85}) &&
              Looks(home + "/group_button", 260, 52, Rgb{0.46, 0.30, 0.16}) &&
              Looks(home + "/part_button", 126, 80, Rgb{0.56, 0.40, 0.22}) &&
              Looks(home + "/small_button", 126, 52, Rgb{0.46, 0.30, 0.16});
    const Rgb wall{0.88, 0.80, 0.62};
    const Rgb frame{0.55, 0.36, 0.20};
    const Rgb floor{0.60, 0.42, 0.26};
    // The group buttons are 52 high, their icon 8 from the top.
    ok = ok && PartIcon(icons, "stena", wall, 0, 60, 36) && PartIcon(icons, "okno", frame, 0, 60, 36) &&
         PartIcon(icons, "pol", floor, 3, 60, 36);
    for (int k = 1; k <= 3; ++k)
        ok = ok && PartIcon(icons, "stena_" + std::to_string(k), wall, k == 2 ? 4 : 0);
    return ok && PartIcon(icons, "okno_1", frame, 0) && PartIcon(icons, "okno_2", frame, 2) &&
           PartIcon(icons, "pol_1", floor, 3);
}

bool WriteHomeRoomParts(const std::string& folder)
{
    const std::string home = folder + "/home";
    return Wall(home + "/stena/1", 1) && Wall(home + "/stena/2", 2) && Wall(home + "/stena/3", 3) &&
           Window(home + "/okno/1", false) && Window(home + "/okno/2", true) && Floor(home + "/pol/1");
}

bool WriteHomeSounds(const std::string& folder)
{
    // Relaxing: a slow falling pair; a potion: a quick bubbling run; a
    // repair: two hammer knocks and a bell.
    return WriteNotes(folder + "/relax_dom.wav", {523.3, 392.0}, 0.30) &&
           WriteNotes(folder + "/drink_potion.wav", {659.3, 784.0, 880.0, 987.8}, 0.07) &&
           WriteNotes(folder + "/home_repaired.wav", {196.0, 196.0, 1046.5}, 0.14);
}

} // namespace samplegen
