// The building tooltip's pictures in the town level's folder (the frames of
// open and locked buildings and the sign of a locked one) and the game's own
// tooltip frame, which screens without a town (the wizard) use.

#include "SampleMedia.h"

#include "Canvas.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplegen {

namespace {

// A 32 x 32 frame: a rim 2 pixels wide round a translucent face; the
// layout cuts it with borders of 8.
bool Frame(const std::string& path, const Rgb& rim, const Rgb& face)
{
    Canvas c(32, 32, 0x00000000u);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 0, 0, 32, 32, 8); }, rim);
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 2, 2, 30, 30, 6); }, face, 0.92);
    return c.WritePng(path);
}

// No entry, 24 x 24: a red disc with a white bar.
bool NotAvailable(const std::string& path)
{
    Canvas c(24, 24, 0x00000000u);
    c.Fill([](double x, double y) { return CircleDistance(x, y, 12, 12, 11); }, Rgb{0.78, 0.14, 0.12});
    c.Fill([](double x, double y) { return RoundRectDistance(x, y, 5, 10, 19, 14, 1); }, Rgb{1.0, 1.0, 1.0});
    return c.WritePng(path);
}

// The open building's colours, which the game's own tooltip shares.
const Rgb kOpenRim{0.30, 0.22, 0.10};
const Rgb kOpenFace{0.18, 0.14, 0.10};

} // namespace

bool WriteTooltipPictures(const std::string& level_folder)
{
    const std::string folder = level_folder + "/gui/tooltips";
    return platform::MakeFolders(folder) && Frame(folder + "/building_tooltip.png", kOpenRim, kOpenFace) &&
           Frame(folder + "/building_tooltip_locked.png", Rgb{0.36, 0.36, 0.40}, Rgb{0.16, 0.16, 0.20}) &&
           NotAvailable(folder + "/not_available.png");
}

bool WriteCommonTooltipPicture(const std::string& gui_folder)
{
    const std::string folder = gui_folder + "/tooltips";
    return platform::MakeFolders(folder) && Frame(folder + "/common_tooltip.png", kOpenRim, kOpenFace);
}

} // namespace samplegen
