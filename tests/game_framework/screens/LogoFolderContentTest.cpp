// The sample content's logo folder, read from the packed archives through
// the pak-aware search: its two cards, then the third of the folder its
// parameter file names.

#include "game_framework/screens/LogoFader.h"

#include "game_framework/screens/ScreensTestSupport.h"

#include "framework/content/SampleContent.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "quobel/gui/ScreenControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace screens_test;

namespace {

// Plays the logo fader on content read from the archives and tells the cards apart by counting
// light marks in rendered frames. The fixture loads the archives after the base set-up; the test
// then steps the screen system, draws the logo screen into memory each frame and notes the mark
// count in phase 2. Where the content is not packed, the fixture skips the test and does neither
// the base set-up nor the base tear-down.
struct PackedLogoFolder : GameScreensFixture {
    std::unique_ptr<Kivo::PakInterface> paks;

    void SetUp() override
    {
        if (!sample_content::kPackages)
            GTEST_SKIP() << "the sample content is packed only with the game";
        GameScreensFixture::SetUp();
        paks = std::make_unique<Kivo::PakInterface>();
        for (const std::string& name : sample_content::ArchiveNames())
            ASSERT_TRUE(paks->LoadPakFile(sample_content::Archive(name))) << name;
    }
    void TearDown() override
    {
        // TearDown runs even after a skip in SetUp, so the same condition keeps it from undoing a
        // base set-up that never ran.
        if (!sample_content::kPackages)
            return;
        paks.reset();
        GameScreensFixture::TearDown();
    }
};

// The number of round marks on the middle row of a card: runs of light pixels.
int marks_of(vanto::quobel::LogoFaderScreen& screen, int w, int h)
{
    Kivo::MemoryImage target;
    target.Create(w, h);
    target.Clear();
    {
        Kivo::Graphics g(&target);
        screen.control().draw_to(g, 0, 0);
    }
    const std::uint32_t* row = target.GetBits() + static_cast<std::ptrdiff_t>(h / 2) * w;
    int runs = 0;
    bool light = false;
    for (int x = 0; x < w; ++x) {
        const std::uint32_t p = row[x];
        const bool now = ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
        // Counts only the change from dark to light, so dark, light, light, dark, light gives 2; a
        // run touching the left edge counts too.
        if (now && !light)
            ++runs;
        light = now;
    }
    return runs;
}

TEST_F(PackedLogoFolder, TheTwoCardsOfTheLogoFolderThenTheThirdOfTheNamedFolder)
{
    ASSERT_NE(fw::shared_pak_interface(), nullptr);
    EXPECT_TRUE(fw::pak_file_exists("data_logo/logo/logo_param.xml"));
    EXPECT_FALSE(platform::FileExists("data_logo")) << "the archives, not the disk";

    fw::LogoFader fader(sys(), "data_logo/logo");
    vanto::quobel::LogoFaderScreen& logos = fader.screen();
    ASSERT_EQ(logos.logo_count(), 3u);
    logos.set_fade_time(0.25f);
    logos.set_default_show_time(0.25f);
    logos.set_step(0.25f);
    fader.show();

    std::vector<int> shown;
    // The 60 frames bound the loop should the fader never finish; the check after it then fails.
    for (int frame = 0; frame < 60 && !fader.is_finished(); ++frame) {
        sys().calculate();
        const int marks = marks_of(logos, app->width, app->height);
        // A card seen in several frames is noted once: 1, 1, 2, 3 becomes 1, 2, 3.
        if (logos.phase() == 2 && (shown.empty() || shown.back() != marks))
            shown.push_back(marks);
    }
    EXPECT_TRUE(fader.is_finished());
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3}));
    fader.close();
    sys().calculate();
}

} // namespace
