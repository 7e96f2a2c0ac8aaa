// The town hall's job list: the list's back, the job plates in their four
// looks and the locked plate, the progress bar and the mark of the hero's
// job, the tooltip's check marks, and the icon of the town hall's jobs in
// its four looks.

#include "Canvas.h"
#include "SampleMedia.h"

#include "platform/files/FileSystem.h"

#include <cmath>
#include <string>

namespace samplegen {

namespace {

const char* const looks[] = {"normal", "active", "selected", "disabled"};

bool Plate(const std::string& path, int w, int h, Rgb colour, double radius)
{
    Canvas c(w, h, 0x00000000u);
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, radius); },
           Mix(colour, Rgb{0, 0, 0}, 0.4));
    c.Fill([&](double x, double y) { return RoundRectDistance(x, y, 3, 3, w - 3.0, h - 3.0, radius - 2); }, colour,
           0.97);
    return c.WritePng(path);
}

// The town hall's icon, 40 x 40 like every building's (the job plates,
// the task list's line and the building screen's tab show it): columns
// under a pediment on a round badge.
bool HallIcon(const std::string& path, double light, bool grey)
{
    const double k = 40.0 / 64.0;
    Canvas c(40, 40, 0x00000000u);
    const Rgb stone = grey ? Rgb{0.62, 0.62, 0.62} : Mix(Rgb{0.86, 0.80, 0.66}, Rgb{1, 1, 1}, light);
    const Rgb roof = grey ? Rgb{0.48, 0.48, 0.48} : Mix(Rgb{0.62, 0.22, 0.16}, Rgb{1, 1, 1}, light);
    c.Fill([k](double x, double y) { return CircleDistance(x / k, y / k, 32, 32, 30) * k; }, Rgb{0.26, 0.34, 0.50});
    c.Fill([k](double x, double y) { return StrokeDistance(x / k, y / k, 14, 22, 32, 10, 3) * k; }, roof);
    c.Fill([k](double x, double y) { return StrokeDistance(x / k, y / k, 50, 22, 32, 10, 3) * k; }, roof);
    c.Fill([k](double x, double y) { return RoundRectDistance(x / k, y / k, 12, 22, 52, 26, 1) * k; }, stone);
    for (int i = 0; i < 4; ++i)
        c.Fill([i, k](double x, double y) { return RoundRectDistance(x / k, y / k, 16 + i * 9.0, 28, 20 + i * 9.0, 46, 1) * k; },
               stone);
    c.Fill([k](double x, double y) { return RoundRectDistance(x / k, y / k, 10, 47, 54, 52, 1) * k; }, stone);
    return c.WritePng(path);
}

bool Check(const std::string& path, bool positive)
{
    Canvas c(16, 16, 0x00000000u);
    if (positive) {
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 3, 8, 7, 12, 1.6); }, Rgb{0.45, 0.85, 0.35});
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 7, 12, 13, 3, 1.6); }, Rgb{0.45, 0.85, 0.35});
    } else {
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 4, 4, 12, 12, 1.6); }, Rgb{0.95, 0.35, 0.30});
        c.Fill([](double x, double y) { return StrokeDistance(x, y, 12, 4, 4, 12, 1.6); }, Rgb{0.95, 0.35, 0.30});
    }
    return c.WritePng(path);
}

} // namespace

bool WriteJobListPictures(const std::string& level)
{
    const std::string windows = level + "/gui/windows";
    const std::string job = windows + "/job";
    const std::string icons = level + "/gui/icons/job";
    const std::string tooltips = level + "/gui/tooltips";
    for (const std::string& f : {job, icons, tooltips})
        if (!platform::MakeFolders(f))
            return false;
    bool ok = Plate(windows + "/job_perk_back.png", 600, 340, Rgb{0.90, 0.84, 0.70}, 14) &&
              Plate(job + "/button_deny.png", 260, 100, Rgb{0.60, 0.58, 0.56}, 10) &&
              Plate(job + "/progress.png", 80, 10, Rgb{0.40, 0.72, 0.30}, 4) && Check(tooltips + "/positive.png", true) &&
              Check(tooltips + "/negative.png", false);
    // The mark of the hero's job: a gold star.
    Canvas star(32, 32, 0x00000000u);
    star.Fill([](double x, double y) { return StarDistance(x, y, 16, 16, 14, 6); }, Rgb{0.98, 0.80, 0.20});
    ok = ok && star.WritePng(job + "/your_job.png");
    const Rgb plates[] = {Rgb{0.88, 0.78, 0.58}, Rgb{0.95, 0.86, 0.64}, Rgb{0.80, 0.70, 0.50}, Rgb{0.64, 0.62, 0.58}};
    for (int i = 0; i < 4; ++i) {
        ok = ok && Plate(job + "/button_" + looks[i] + ".png", 260, 100, plates[i], 10) &&
             HallIcon(icons + "/ratusha_" + looks[i] + ".png", i == 1 ? 0.3 : 0.0, i == 3);
    }
    return ok;
}

} // namespace samplegen
