/*
 * Checks the placement, drawing and image ownership of spots by comparing logs rather than pixels.
 * A small subclass notes the order in which the base class calls its hooks, and a recording
 * destination turns what an image spot draws into strings. The two larger tests run tables of
 * cases, each on a new spot, so no case depends on an earlier one. The last test follows a weak
 * pointer to see when a spot lets go of a shared image.
 */
#include "quobel/gui/Spots.h"

#include "framework/graphics/Graphics.h"
#include "framework/support/RecordingImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vanto::quobel;
using Kivo::testing::NamedImage;
using Kivo::testing::RecordingImage;

namespace {

// Makes the protected hooks observable: each override appends one word to the log, so a test can
// compare which hooks ran, how often and in what order.
class HookSpot : public BasicSpot {
public:
    std::vector<std::string> log;

protected:
    void on_draw(Kivo::Graphics*) override { log.push_back("draw"); }
    void on_position_changed() override { log.push_back("position"); }
    void on_dimensions_changed() override { log.push_back("dimensions"); }
};

// Position and size behave differently here: set_position calls its hook even for an unchanged
// value, while set_dimensions and set_rect stay silent when nothing changes. If set_rect changes
// both parts, the position hook runs before the dimensions hook.
TEST(BasicSpot, PlacementChangesCallTheirHooks)
{
    struct Case {
        const char* name;
        std::function<void(BasicSpot&)> change;
        std::vector<std::string> hooks;
        Kivo::Rect after;
    };
    // Every spot starts at (1, 2) with size 3 x 4.
    const Case cases[] = {
        {"the same position still tells", [](BasicSpot& s) { s.set_position({1, 2}); }, {"position"}, {1, 2, 3, 4}},
        {"a new position", [](BasicSpot& s) { s.set_position({5, 6}); }, {"position"}, {5, 6, 3, 4}},
        {"the same size tells nothing", [](BasicSpot& s) { s.set_dimensions({3, 4}); }, {}, {1, 2, 3, 4}},
        {"a new size", [](BasicSpot& s) { s.set_dimensions({7, 4}); }, {"dimensions"}, {1, 2, 7, 4}},
        {"the same rectangle tells nothing", [](BasicSpot& s) { s.set_rect({1, 2, 3, 4}); }, {}, {1, 2, 3, 4}},
        {"a rectangle moved only", [](BasicSpot& s) { s.set_rect({1, 9, 3, 4}); }, {"position"}, {1, 9, 3, 4}},
        {"a rectangle resized only", [](BasicSpot& s) { s.set_rect({1, 2, 3, 9}); }, {"dimensions"}, {1, 2, 3, 9}},
        {"a rectangle moved and resized", [](BasicSpot& s) { s.set_rect({0, 0, 0, 0}); },
         {"position", "dimensions"}, {0, 0, 0, 0}},
        {"visibility tells nothing", [](BasicSpot& s) { s.hide(); }, {}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HookSpot spot;
        spot.set_rect({1, 2, 3, 4});
        // Placing the spot at its start rectangle can call hooks too; dropping those entries
        // leaves only what the case's own change caused.
        spot.log.clear();
        c.change(spot);
        EXPECT_EQ(spot.log, c.hooks);
        EXPECT_EQ(spot.rect(), c.after);
    }
}

TEST(BasicSpot, DrawsOnlyWhileVisible)
{
    HookSpot spot;
    Kivo::Graphics g;
    EXPECT_TRUE(spot.visible());
    spot.draw(&g);
    spot.hide();
    EXPECT_FALSE(spot.visible());
    spot.draw(&g);
    spot.set_visible(true);
    spot.draw(&g);
    // Three calls to draw leave two entries, because the one made while the spot was hidden never
    // reaches on_draw.
    EXPECT_EQ(spot.log, (std::vector<std::string>{"draw", "draw"}));
    EXPECT_FALSE(spot.update(0.1f));
}

// The expected draw points follow from the sizes. Centring 100 x 80 in a 50 x 50 spot at (40, 40)
// gives 40 + (50 - 100) / 2 = 15 and 40 + (50 - 80) / 2 = 25. Half scale makes the image 50 x 40
// and shifts it by half the lost size, so (10, 20) becomes (10 + 25, 20 + 20) = (35, 40).
TEST(ImageSpot, DrawsItsImageCutCentredScaledTintedOrMirrored)
{
    struct Case {
        const char* name;
        Kivo::Rect rect;
        std::function<void(ImageSpot&)> setup;
        // Colours are recorded as eight hex digits with alpha first, so Color(255, 0, 0, 128)
        // reads 80FF0000; untinted images read FFFFFFFF.
        std::vector<std::string> calls;
    };
    // The image is 100 x 80, the destination 300 x 300.
    const Case cases[] = {
        {"a smaller spot shows the image's top-left part", {10, 20, 50, 50}, [](ImageSpot&) {},
         {"Blt img 10,20 (0,0,50,50) FFFFFFFF m0"}},
        {"centred, the draw point moves by half the difference", {40, 40, 50, 50},
         [](ImageSpot& s) { s.set_centered(true); }, {"Blt img 15,25 (0,0,50,50) FFFFFFFF m0"}},
        {"centred in a larger spot", {0, 0, 120, 100}, [](ImageSpot& s) { s.set_centered(true); },
         {"Blt img 10,10 (0,0,100,80) FFFFFFFF m0"}},
        {"half scale shrinks about the centre", {10, 20, 200, 200}, [](ImageSpot& s) { s.set_scale(0.5f); },
         {"StretchBlt img (35,40,50,40) (0,0,100,80) clip(0,0,300,300) FFFFFFFF m0"}},
        // (int)(-50 + 0.5) and (int)(-40 + 0.5) truncate toward zero: -49, -39.
        {"double scale grows about the centre", {100, 100, 200, 200}, [](ImageSpot& s) { s.set_scale(2.0f); },
         {"StretchBlt img (51,61,200,160) (0,0,100,80) clip(0,0,300,300) FFFFFFFF m0"}},
        {"a tint colourises the image", {10, 20, 200, 200},
         [](ImageSpot& s) { s.set_color(Kivo::Color(255, 0, 0, 128)); },
         {"Blt img 10,20 (0,0,100,80) 80FF0000 m0"}},
        {"mirrored", {10, 20, 200, 200}, [](ImageSpot& s) { s.set_mirrored(true); },
         {"BltMirror img 10,20 (0,0,100,80) FFFFFFFF m0"}},
        {"mirrored and scaled", {10, 20, 200, 200},
         [](ImageSpot& s) {
             // Mirroring leaves the target rectangle as in the plain half-scale case; only the
             // recorded call differs.
             s.set_mirrored(true);
             s.set_scale(0.5f);
         },
         {"StretchBltMirror img (35,40,50,40) (0,0,100,80) clip(0,0,300,300) FFFFFFFF m0"}},
        {"without an image nothing", {10, 20, 50, 50}, [](ImageSpot& s) { s.set_image(nullptr); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingImage dest(300, 300);
        RecordingImage image(100, 80);
        NamedImage named(&image, "img");
        Kivo::Graphics g(&dest);
        // An unusual colour set before drawing, so that a tint left behind in the graphics would
        // show in the checks after the draw.
        g.SetColor(Kivo::Color(1, 2, 3, 4));
        ImageSpot spot;
        spot.set_image(&image);
        spot.set_rect(c.rect);
        c.setup(spot);
        spot.draw(&g);
        EXPECT_EQ(dest.calls, c.calls);
        EXPECT_EQ(g.GetColor(), Kivo::Color(1, 2, 3, 4));
        EXPECT_FALSE(g.GetColorizeImages());
    }
}

TEST(ImageSpot, SharedImagesStayAliveWhileShown)
{
    ImageSpot spot;
    EXPECT_EQ(spot.image_dimensions(), (vanto::math::Dimensions2<int>{0, 0}));
    std::weak_ptr<Kivo::Image> watch;
    {
        // The test's own reference ends with this block, so afterwards only the spot can keep the
        // image alive.
        auto image = std::make_shared<RecordingImage>(100, 80);
        watch = image;
        spot.set_shared_image(image);
    }
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(spot.image(), watch.lock().get());
    EXPECT_EQ(spot.image_dimensions(), (vanto::math::Dimensions2<int>{100, 80}));
    RecordingImage other(5, 6);
    // Giving a plain pointer also drops the shared image held before, which is why the weak
    // pointer expires.
    spot.set_image(&other);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(spot.image_dimensions(), (vanto::math::Dimensions2<int>{5, 6}));
}

} // namespace
