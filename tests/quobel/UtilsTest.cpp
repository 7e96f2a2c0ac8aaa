/*
 * Checks the helpers that draw images, pick random floats, split paths and render widgets or
 * screens into an image. Most drawing tests give a Graphics a recording image as destination and
 * compare the text of the calls that reach it, which pins position, source rectangle, colour and
 * mode without looking at pixels. Triangle draws also keep their vertices, so corners and texture
 * coordinates can be compared one by one. Where blending, clipping of real pixels or a whole tree
 * of widgets matters, the tests draw into a MemoryImage and read its bits back.
 */
#include "quobel/utils.h"
#include "quobel/gui/ScreenTestSupport.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/support/FakeApp.h"
#include "framework/support/RecordingImage.h"
#include "framework/util/MTRand.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace vanto::quobel;
using Kivo::testing::NamedImage;
using Kivo::testing::RecordingImage;
using vanto::math::Vector2;

namespace {

// A recording destination that also keeps the vertices of triangle calls.
class TriangleRecorder : public RecordingImage {
public:
    using RecordingImage::RecordingImage;
    // The base class is called first so the call still lands in the recorded text; the vertices
    // are kept in addition to it.
    void DrawTrianglesTex(Kivo::Image* texture, const Kivo::TriVertex* v, int count, const Kivo::Rect& clip,
                          const Kivo::Color& c, int mode, float tx, float ty, bool filter) override
    {
        RecordingImage::DrawTrianglesTex(texture, v, count, clip, c, mode, tx, ty, filter);
        // The count is in triangles, hence three vertices for each. Assigning replaces what an
        // earlier call left, so after several draws the last one's vertices remain.
        vertices.assign(v, v + 3 * count);
    }
    std::vector<Kivo::TriVertex> vertices;
};

// One row of the table below: draw receives the source image and the graphics, and calls is the
// complete list of texts the destination must have recorded. An empty list means that nothing may
// reach the destination.
struct DrawCase {
    const char* name;
    std::function<void(Kivo::Image*, Kivo::Graphics*)> draw;
    std::vector<std::string> calls;
};

// Destination 100 x 80, translation (5.3, 2.6), source 20 x 10 named "src":
// the point (10, 20) rounds to (15, 23).
TEST(DrawImage, ReachesTheDestinationWithRoundedClippedArguments)
{
    // Recorded colours are hexadecimal in the order alpha, red, green, blue, so this tint shows up
    // as 280A141E: 40 is 28, 10 is 0A, 20 is 14 and 30 is 1E.
    const Kivo::Color tint(10, 20, 30, 40);
    const DrawCase cases[] = {
        {"plain draw is opaque white",
         [](auto* i, auto* g) { draw_image(i, g, 10, 20); },
         {"Blt src 15,23 (0,0,20,10) FFFFFFFF m0"}},
        {"alpha above one counts as one",
         [](auto* i, auto* g) { draw_image_alpha(i, g, 10, 20, 1.7f, 1); },
         {"Blt src 15,23 (0,0,20,10) FFFFFFFF m1"}},
        {"half alpha rounds to 128",
         [](auto* i, auto* g) { draw_image_alpha(i, g, 10, 20, 0.5f, 0); },
         {"Blt src 15,23 (0,0,20,10) 80FFFFFF m0"}},
        {"zero alpha draws nothing", [](auto* i, auto* g) { draw_image_alpha(i, g, 10, 20, 0.0f, 0); }, {}},
        {"negative alpha draws nothing", [](auto* i, auto* g) { draw_image_alpha(i, g, 10, 20, -1.0f, 0); }, {}},
        {"colour and mode are passed as given",
         [tint](auto* i, auto* g) { draw_image_colored(i, g, 10, 20, tint, 2); },
         {"Blt src 15,23 (0,0,20,10) 280A141E m2"}},
        {"left of the destination only the visible columns, from the source's right part",
         [](auto* i, auto* g) { draw_image_colored(i, g, -12, 20, Kivo::Color::White, 0); },
         // (int)(-12 + 5.3 + 0.5) = -6: columns 6..19 of the source land at 0.
         {"Blt src 0,23 (6,0,14,10) FFFFFFFF m0"}},
        {"past the bottom right of the destination",
         [](auto* i, auto* g) { draw_image_colored(i, g, 85, 70, Kivo::Color::White, 0); },
         {"Blt src 90,73 (0,0,10,7) FFFFFFFF m0"}},
        {"wholly outside draws nothing",
         [](auto* i, auto* g) { draw_image_colored(i, g, 200, 20, Kivo::Color::White, 0); },
         {}},
        {"scale one is the plain draw, additive mode kept",
         [](auto* i, auto* g) { draw_image_scaled_colored(i, g, 10, 20, Kivo::Color::White, 1.0f, 1); },
         {"Blt src 15,23 (0,0,20,10) FFFFFFFF m1"}},
        {"half scale stretches from the rounded point, never fast",
         [](auto* i, auto* g) {
             // Fast stretching is switched on beforehand so that a helper which merely followed
             // the graphics' setting would be noticed. The same case passes an alpha of 3, which
             // ends as FF, and a scale of 0.5, which turns 20 x 10 into 10 x 5.
             g->SetFastStretch(true);
             draw_image_scaled_alpha(i, g, 10, 20, 3.0f, 0.5f, 0);
         },
         {"StretchBlt src (15,23,10,5) (0,0,20,10) clip(0,0,100,80) FFFFFFFF m0"}},
        {"scale one and a half rounds the size",
         [tint](auto* i, auto* g) { draw_image_scaled_colored(i, g, 10, 20, tint, 1.55f, 1); },
         // 1.55 x 20 + 0.5 = 31.5 and 1.55 x 10 + 0.5 = 16.
         {"StretchBlt src (15,23,31,16) (0,0,20,10) clip(0,0,100,80) 280A141E m1"}},
        {"zero scale draws nothing",
         [](auto* i, auto* g) { draw_image_scaled_colored(i, g, 10, 20, Kivo::Color::White, 0.0f, 0); },
         {}},
        {"zero alpha of a scaled draw draws nothing",
         [](auto* i, auto* g) { draw_image_scaled_alpha(i, g, 10, 20, 0.0f, 2.0f, 0); },
         {}},
        {"rotation about the centre with the angle negated",
         [tint](auto* i, auto* g) { draw_image_rotated(i, g, 10, 20, tint, 0.5f, 1); },
         {"BltRotated src 15,23 a-0.5 c10,5 (0,0,20,10) clip(0,0,100,80) 280A141E m1"}},
        {"rotation about a given point",
         [](auto* i, auto* g) { draw_image_rotated_at(i, g, 10, 20, Kivo::Color::White, -1.0f, 2.5f, 3.0f, 0); },
         {"BltRotated src 15,23 a1 c2.5,3 (0,0,20,10) clip(0,0,100,80) FFFFFFFF m0"}},
        {"stretched through the graphics (its translation truncated)",
         [](auto* i, auto* g) { draw_image_stretched(i, g, 10, 20, 40, 30); },
         {"StretchBlt src (15,22,40,30) (0,0,20,10) clip(0,0,100,80) FFFFFFFF m0"}},
        {"stretched to a zero width draws nothing",
         [](auto* i, auto* g) { draw_image_stretched(i, g, 10, 20, 0, 30); },
         {}},
        // Content far past any screen stays within what an int and the
        // drawing's sums hold.
        {"a position of 2000000000 draws nothing",
         [](auto* i, auto* g) { draw_image_colored(i, g, 2000000000.0f, 20, Kivo::Color::White, 0); },
         {}},
        {"a scale and a position of 1e30 stretch to the drawing's farthest pixel",
         [](auto* i, auto* g) { draw_image_scaled_colored(i, g, -1e30f, 20, Kivo::Color::White, 1e30f, 0); },
         {"StretchBlt src (-16777216,23,16777216,16777216) (0,0,20,10) clip(0,0,100,80) FFFFFFFF m0"}},
        {"no image draws nothing", [](auto*, auto* g) { draw_image(nullptr, g, 10, 20); }, {}},
        {"no graphics draws nothing", [](auto* i, auto*) { draw_image_scaled_alpha(i, nullptr, 1, 2, 1, 2, 0); }, {}},
    };
    // Each case gets its own destination and graphics, so neither recorded calls nor a changed
    // graphics state can leak from one case into the next.
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingImage dest(100, 80);
        RecordingImage source(20, 10);
        NamedImage named(&source, "src");
        Kivo::Graphics g(&dest);
        // The vertical fraction tells rounding from truncation: 20 + 2.6 + 0.5 = 23.1 gives 23,
        // while 20 + 2.6 alone would be cut to 22, as the stretched case expects. Horizontally
        // both ways give 15.
        g.transX = 5.3f;
        g.transY = 2.6f;
        c.draw(&source, &g);
        EXPECT_EQ(dest.calls, c.calls);
    }
}

// The image would cover columns 15 to 34 and rows 23 to 32. The clip starts at (20, 25), so 5
// columns and 2 rows are skipped in the source and 15 x 8 pixels remain.
TEST(DrawImage, ColoredDrawKeepsInsideTheClipRectangle)
{
    RecordingImage dest(100, 80);
    RecordingImage source(20, 10);
    NamedImage named(&source, "src");
    Kivo::Graphics g(&dest);
    g.ClipRect(20, 25, 50, 50);
    draw_image_colored(&source, &g, 15, 23, Kivo::Color::White, 0);
    EXPECT_EQ(dest.calls, std::vector<std::string>{"Blt src 20,25 (5,2,15,8) FFFFFFFF m0"});
}

TEST(DrawImage, ClipsPixelsOnARealImage)
{
    // Declared first so that it is destroyed last, after the images and the graphics that are used
    // while it stands.
    Kivo::testing::ScopedFakeApp app;
    Kivo::MemoryImage source;
    // Three pixels a row, two rows. The first column, which is the part that stays visible, holds
    // 0xFF0000FF above 0xFF102030.
    const std::uint32_t pixels[] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF102030, 0xFF405060, 0xFF708090};
    source.SetBits(pixels, 3, 2, true);
    Kivo::MemoryImage dest;
    dest.Create(4, 4);
    dest.Clear();
    Kivo::Graphics g(&dest);
    g.transX = 1;
    // The clip leaves out column 3 of the four. The draw starts at column 2, so a source three
    // pixels wide loses its second and third columns.
    g.clipRect = Kivo::Rect(0, 0, 3, 4);
    // (int)(1.4 + 1 + 0.5) = 2: only the source's first column is inside.
    draw_image_colored(&source, &g, 1.4f, 1, Kivo::Color::White, 0);
    const std::uint32_t* out = dest.GetBits();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // The row is (int)(1 + 0 + 0.5) = 1, and the source is two rows high, so rows 1 and 2
            // of column 2 are touched. Elsewhere the alpha must still be the cleared 0.
            const bool inside = x == 2 && (y == 1 || y == 2);
            EXPECT_EQ(out[y * 4 + x] >> 24, inside ? 0xFFu : 0u);
        }
    // The blend onto transparent pixels may lose one step of a channel.
    EXPECT_NEAR(static_cast<int>(out[1 * 4 + 2] & 0xFF), 0xFF, 1) << "blue of the source's top-left pixel";
    EXPECT_NEAR(static_cast<int>((out[2 * 4 + 2] >> 16) & 0xFF), 0x10, 1) << "red of the source's bottom-left pixel";
}

TEST(DrawImageQuad, TwoTrianglesOverTheCornersInTheGivenMode)
{
    TriangleRecorder dest(100, 80);
    RecordingImage source(20, 10);
    NamedImage named(&source, "src");
    Kivo::Graphics g(&dest);
    // The mode and colour set here differ from those given to the draw. The call must therefore
    // show mode 1 and the vertices the argument's colour, while the graphics is back at mode 2
    // afterwards.
    g.SetDrawMode(2);
    g.SetColor(Kivo::Color(1, 2, 3, 4));
    draw_image_quad(&source, &g, {1, 2}, {30, 3}, {31, 40}, {2, 41}, Kivo::Color(10, 20, 30, 40), 1);
    ASSERT_EQ(dest.calls.size(), 1u);
    // The text is searched for fragments instead of being compared whole, as the rest of it is not
    // what this test is about; the exact vertices are checked below.
    EXPECT_NE(dest.calls[0].find("DrawTrianglesTex src n2"), std::string::npos) << dest.calls[0];
    EXPECT_NE(dest.calls[0].find(" m1"), std::string::npos) << dest.calls[0];
    EXPECT_EQ(g.GetDrawMode(), 2) << "the draw mode is restored";
    // Each row is x, y, u, v. With the corners numbered 0 to 3 in argument order, the triangles
    // are 0, 1, 2 and 0, 3, 2, which share the diagonal from corner 0 to corner 2.
    const float expected[6][4] = {{1, 2, 0, 0}, {30, 3, 1, 0}, {31, 40, 1, 1},
                                  {1, 2, 0, 0}, {2, 41, 0, 1}, {31, 40, 1, 1}};
    ASSERT_EQ(dest.vertices.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Kivo::TriVertex& v = dest.vertices[i];
        EXPECT_EQ(v.x, expected[i][0]);
        EXPECT_EQ(v.y, expected[i][1]);
        EXPECT_EQ(v.u, expected[i][2]);
        EXPECT_EQ(v.v, expected[i][3]);
        EXPECT_EQ(v.color, 0x280A141Eu);
    }

    // Emptied so that the vertices of the first draw cannot satisfy the size check if the second
    // one never arrives.
    dest.vertices.clear();
    draw_image_quad_alpha(&source, &g, {0, 0}, {1, 0}, {1, 1}, {0, 1}, 0.25f, 0);
    ASSERT_EQ(dest.vertices.size(), 6u);
    // 0.25 x 255 = 63.75 rounds to 64, which is 40 in hexadecimal; the colour part stays white.
    EXPECT_EQ(dest.vertices[4].color, 0x40FFFFFFu);
}

// The rectangle's corners run from (0, 0) to its size, not from its place in the image, and half a
// pixel is taken off after the matrix. In the first case the far corner (4, 5) becomes (4 x 2 + 10
// - 0.5, 5 x 3 + 20 - 0.5) = (17.5, 34.5); taking the half off before scaling would give 17 for x.
TEST(DrawImageTransform3F, MapsTheSourceRectangleThroughTheMatrix)
{
    struct Case {
        const char* name;
        vanto::math::Matrix4 matrix;
        float positions[6][2];
    };
    vanto::math::Matrix4 with_w = vanto::math::Matrix4::identity();
    with_w.at(3, 3) = 2;  // w is never divided by
    const Case cases[] = {
        {"scale then translate",
         vanto::math::Matrix4::scaling(2, 3, 1) * vanto::math::Matrix4::translation({10, 20, 0}),
         {{9.5f, 19.5f}, {17.5f, 19.5f}, {9.5f, 34.5f}, {17.5f, 34.5f}, {9.5f, 34.5f}, {17.5f, 19.5f}}},
        {"w left alone",
         with_w,
         {{-0.5f, -0.5f}, {3.5f, -0.5f}, {-0.5f, 4.5f}, {3.5f, 4.5f}, {-0.5f, 4.5f}, {3.5f, -0.5f}}},
    };
    // Source rectangle (2, 4, 4, 5) of an 8 x 10 image.
    const float uv[6][2] = {{0.25f, 0.4f}, {0.75f, 0.4f}, {0.25f, 0.9f}, {0.75f, 0.9f}, {0.25f, 0.9f}, {0.75f, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriangleRecorder dest(100, 80);
        RecordingImage source(8, 10);
        Kivo::Graphics g(&dest);
        DrawImageTransform3F(&g, &source, Kivo::Rect(2, 4, 4, 5), c.matrix);
        ASSERT_EQ(dest.vertices.size(), 6u);
        // The order is top left, top right, bottom left, then bottom right, bottom left, top
        // right. Texture coordinates are fractions of the whole image: 2 / 8 = 0.25 to 6 / 8 =
        // 0.75 across, 4 / 10 = 0.4 to 9 / 10 = 0.9 down.
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(dest.vertices[i].x, c.positions[i][0]);
            EXPECT_FLOAT_EQ(dest.vertices[i].y, c.positions[i][1]);
            EXPECT_FLOAT_EQ(dest.vertices[i].u, uv[i][0]);
            EXPECT_FLOAT_EQ(dest.vertices[i].v, uv[i][1]);
        }
    }
}

TEST(RandomFloat, EmptyOrReversedRangesGiveTheirStart)
{
    EXPECT_EQ(random_float(3, 3), 3.0f);
    EXPECT_EQ(random_float(5, 2), 5.0f);
}

// The range 2 to 4 is cut into steps of 2 / 100 = 0.02, so (v - 2) x 50 must be a whole number
// from 0 to 100. Both ends have to turn up, which 3000 draws over 101 values make very likely, and
// the fixed seed keeps the outcome the same on each run.
TEST(RandomFloat, TakesOneOfTheHundredAndOneStepsOfTheRange)
{
    Kivo::SRand(7);
    std::set<int> steps;
    for (int i = 0; i < 3000; ++i) {
        const float v = random_float(2, 4);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 4.0f);
        const float k = (v - 2) * 50;
        ASSERT_NEAR(k, std::round(k), 1e-3) << v;
        steps.insert(static_cast<int>(std::lround(k)));
    }
    EXPECT_EQ(*steps.begin(), 0);
    EXPECT_EQ(*steps.rbegin(), 100);
}

TEST(WhiteWithAlpha, ClampsAndRounds)
{
    // 0.2 x 255 is 51, and 0.5 x 255 = 127.5 goes up to 128. Values outside 0 to 1 are brought to
    // the nearer end before that.
    const std::pair<float, int> cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.2f, 51}, {0.5f, 128}, {1.0f, 255}, {4.0f, 255}};
    for (const auto& [x, alpha] : cases)
        EXPECT_EQ(white_with_alpha(x), Kivo::Color(255, 255, 255, alpha)) << x;
}

// The directory keeps its closing separator, so directory and name joined give the path again. The
// stem comes from the file name alone: the dot in "a/b.c/file" belongs to a directory and cuts
// nothing off.
TEST(PathParts, SplitAtEitherSeparatorAndTheLastDot)
{
    struct Case {
        std::string path, name, directory, stem;
    };
    const Case cases[] = {
        {"data\\images\\button.png", "button.png", "data\\images\\", "button"},
        {"a/b.c/file", "file", "a/b.c/", "file"},
        {"mixed\\dir/file.tar.gz", "file.tar.gz", "mixed\\dir/", "file.tar"},
        {"plain.txt", "plain.txt", "", "plain"},
        {"folder/", "", "folder/", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(path_file_name(c.path), c.name);
        EXPECT_EQ(path_directory(c.path), c.directory);
        EXPECT_EQ(path_file_stem(c.path), c.stem);
    }
}

class FilledWidget : public Kivo::Widget {
public:
    void Draw(Kivo::Graphics* g) override
    {
        g->SetColor(Kivo::Color(0, 0, 255));
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

TEST(GrabScreenImage, DrawsTheWholeWidgetTreeAtTheApplicationSize)
{
    ASSERT_TRUE(platform::StartBackend("headless"));
    {
        // The inner block ends the application's life before the backend is stopped.
        Kivo::KivoAppBase app;
        app.width = 8;
        app.height = 6;
        FilledWidget widget;
        widget.Resize(2, 1, 3, 2);
        app.widgetManager->AddWidget(&widget);
        const std::shared_ptr<Kivo::MemoryImage> image = grab_screen_image();
        // The widget is a local object, so it leaves the manager before the first assertion; a
        // failed ASSERT returns at once and would otherwise destroy it while still registered.
        app.widgetManager->RemoveWidget(&widget);
        ASSERT_EQ(image->GetWidth(), 8);
        ASSERT_EQ(image->GetHeight(), 6);
        const std::uint32_t* bits = image->GetBits();
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
                EXPECT_EQ(bits[y * 8 + x], inside ? 0xFF0000FFu : 0u) << x << "," << y;
            }
    }
    platform::StopBackend();
}

} // namespace

namespace {

using CreateScreenImage = screen_test::ScreenFixture;

// Fills its own area with one opaque colour.
class Patch : public Control {
public:
    // The colour is given as one ARGB word, as the pixels are compared, and taken apart here
    // because Kivo::Color takes red, green, blue and alpha.
    Patch(Control& parent, int x, int y, int w, int h, std::uint32_t argb)
        : Control(&parent, "", lang_property_manager_id),
          color_(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                 static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24))
    {
        set_position({x, y});
        set_dimensions({w, h});
    }
    void on_draw(Kivo::Graphics& g) override
    {
        // Filling from (0, 0) relies on the graphics having its origin at this control's own
        // corner, not at the screen's.
        g.SetColor(color_);
        g.FillRect(0, 0, dimensions().width, dimensions().height);
    }

private:
    Kivo::Color color_;
};

TEST_F(CreateScreenImage, DrawsTheRootAtTheOriginAndGivesBackItsVisibility)
{
    // Opaque black survives the framework's blit exactly.
    constexpr std::uint32_t G = 0xFF000000u, B = 0xFF0000FFu, R = 0xFFFF0000u, o = 0;
    screen_test::SizedScreen s(*sys, "", 4, 3);
    Kivo::MemoryImage background;
    background.Create(4, 3);
    for (int i = 0; i < 12; ++i)
        background.GetBits()[i] = G;
    background.BitsChanged();
    s.control().set_background_image(&background);
    s.control().set_position({100, 50}); // wherever the screen stands
    Patch blue(s.control(), 1, 1, 2, 1, B);
    Patch beyond(s.control(), 3, 2, 2, 2, R); // cut at the screen's edge
    // Hidden before the image is made, so the picture must come out complete although the screen
    // is not visible, and the screen must be hidden again afterwards.
    s.control().hide();

    const std::unique_ptr<Kivo::MemoryImage> image = create_screen_image(s);
    EXPECT_FALSE(s.control().visible());
    ASSERT_EQ(image->GetWidth(), 4);
    ASSERT_EQ(image->GetHeight(), 3);
    const std::vector<std::uint32_t> expected = {
        G, G, G, G,
        G, B, B, G,
        G, G, G, R,
    };
    EXPECT_EQ(std::vector<std::uint32_t>(image->GetBits(), image->GetBits() + 12), expected);

    // The second pass has no background and starts visible, which covers the other state to give
    // back and shows pixels that nothing painted as 0.
    s.control().set_background_image(nullptr);
    s.control().set_visible(true);
    const std::unique_ptr<Kivo::MemoryImage> bare = create_screen_image(s);
    EXPECT_TRUE(s.control().visible());
    EXPECT_EQ(std::vector<std::uint32_t>(bare->GetBits(), bare->GetBits() + 12),
              (std::vector<std::uint32_t>{o, o, o, o, o, B, B, o, o, o, o, R}))
        << "cleared where nothing is drawn";
}

} // namespace
