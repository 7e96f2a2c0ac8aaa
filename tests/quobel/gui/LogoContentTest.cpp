// The start-up logos of the packed sample content: the studio picture and
// the a3d ring from data_logo.pak, shown by the logo screen headless from
// the first frame to the finish callback.

#include "framework/content/SampleContent.h"

#include "quobel/QuobelTestSupport.h"
#include "quobel/animation/A3dLoader.h"
#include "quobel/gui/LogoFader.h"
#include "quobel/gui/ScreenControl.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/raster/TriangleRasteriser.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Backend.h"

#include "support/PakTextures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vanto::quobel;

namespace {

// Runs the packed logos through a real application object. The fixture loads the sample archives,
// then builds the application, the published stores and the screen system in that order, and the
// test loops over calculating, drawing into a memory image and counting lit pixels. The finish
// callback ends the loop by raising a counter and popping the screen. Setup and teardown both
// depend on sample_content::kPackages, so a build without the packages skips the test and has
// nothing to undo.
struct PackedLogos : ::testing::Test {
    std::unique_ptr<Kivo::PakInterface> paks;
    std::unique_ptr<Kivo::KivoAppBase> app;
    std::unique_ptr<quobel_test::PublishedStores> stores;
    std::unique_ptr<ScreenSystem> sys;

    void SetUp() override
    {
        if (!sample_content::kPackages)
            GTEST_SKIP() << "the sample content is packed only with the game";
        ASSERT_TRUE(platform::StartBackend("headless"));
        paks = std::make_unique<Kivo::PakInterface>();
        for (const std::string& name : sample_content::ArchiveNames())
            ASSERT_TRUE(paks->LoadPakFile(sample_content::Archive(name))) << name;
        Kivo::TriangleRasteriser::FillTable();
        app = std::make_unique<Kivo::KivoAppBase>();
        app->width = 1024;
        app->height = 768;
        stores = std::make_unique<quobel_test::PublishedStores>();
        sys = std::make_unique<ScreenSystem>(*app->widgetManager, nullptr);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp has skipped, and in that case the backend was
        // not started.
        if (!sample_content::kPackages)
            return;
        // The reverse of the order in SetUp: the screen system was built on the application's
        // widget manager, so it goes before the application.
        sys.reset();
        stores.reset();
        app.reset();
        paks.reset();
        platform::StopBackend();
    }
};

// Pixels of the picture that are not black.
int lit_pixels(const Kivo::MemoryImage& image)
{
    int lit = 0;
    const std::uint32_t* bits = const_cast<Kivo::MemoryImage&>(image).GetBits();
    // Looks at every seventh pixel only, so a full 1024 by 768 picture counts at most 112348. The
    // mask drops the alpha byte, so opaque black is not lit.
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); i += 7)
        if ((bits[i] & 0x00FFFFFFu) != 0)
            ++lit;
    return lit;
}

TEST_F(PackedLogos, ThePictureAndTheA3dLogoPlayToTheFinishCallback)
{
    std::shared_ptr<Kivo::Image> picture(app->GetImage("data_logo/logo_studio"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 1024);
    test_support::PakTextures textures(*app);
    a3d::AnimationRef ring = a3d::load_a3d_animation("data_logo/logo.a3d", a3d::missing_log, &textures);
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(ring->get_texture("logo_ring.png"), nullptr) << "the ring's texture lies beside it";
    EXPECT_FLOAT_EQ(ring->play_time(), 5);

    LogoFaderScreen screen(*sys);
    int finished = 0;
    screen.set_finish_callback([&] {
        ++finished;
        sys->pop_screen();
    });
    // The default fade of 2 s becomes 16 steps of 0.125 s. The ring's 5 s less two fades leave 1
    // s, or 8 steps.
    screen.set_step(0.125f);
    screen.add_image_logo(picture);
    screen.add_a3d_logo(ring);
    sys->push_screen(screen);

    Kivo::MemoryImage frame;
    frame.Create(1024, 768);
    // The most lit pixels seen in the show phase of each logo.
    int shown[2] = {0, 0};
    int frames = 0;
    while (finished == 0 && frames < 500) {
        sys->calculate();
        // Two logos left means the picture is in front and goes to shown[0]; one left means the
        // ring and shown[1]. None left would index past the array, hence the check below.
        const std::size_t left = screen.logo_count();
        Kivo::Graphics g(&frame);
        frame.Clear();
        screen.control().draw_to(g, 0, 0);
        if (screen.phase() == 2 && left > 0)
            shown[2 - left] = std::max(shown[2 - left], lit_pixels(frame));
        ++frames;
    }
    EXPECT_EQ(finished, 1);
    // Fades of 16 steps; the picture stays 16 steps, the ring its 5 s less
    // both fades.
    EXPECT_EQ(frames, 16 * 3 + 16 + 8 + 16);
    // Half of the sampled pixels, 56173.
    EXPECT_GT(shown[0], 1024 * 768 / 7 / 2) << "the picture covers the window";
    EXPECT_GT(shown[1], 100) << "the ring is drawn";
    EXPECT_LT(shown[1], shown[0]);

    // A screen still on the stack with an empty queue would call back again here, so the count
    // staying at 1 shows that it is gone.
    sys->calculate();
    EXPECT_FALSE(sys->contains(screen)) << "the callback took the screen off the stack";
    EXPECT_EQ(finished, 1);
}

} // namespace
