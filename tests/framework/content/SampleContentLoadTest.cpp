// The "Common" group of the packed sample content, loaded by the resource
// manager of a headless application the way the game loads it: every id the
// game draws, writes or plays with is there, with its alpha pictures merged.

#include "SampleContent.h"
#include "framework/app/AppTestSupport.h"
#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontHost.h"
#include "framework/fonts/ImageFont.h"
#include "framework/pak/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/DSoundManager.h"
#include "platform/headless/HeadlessAudio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Kivo {
namespace {

using sample_content::kPackages;

uint32_t Alpha(MemoryImage* image, int x, int y)
{
    return image->GetBits()[y * image->GetWidth() + x] >> 24;
}

class SampleContentLoadTest : public testing::AppTest {
protected:
    void SetUp() override
    {
        if (!kPackages)
            GTEST_SKIP() << "the sample content is packed only with the game";
        AppTest::SetUp();
        ASSERT_EQ(GetPakInterface(), paks.get());
        for (const std::string& name : sample_content::ArchiveNames())
            ASSERT_TRUE(paks->LoadPakFile(sample_content::Archive(name))) << name;
        SetFontHost(host.get());
        app = std::make_unique<testing::TestApp>(folder);
        auto sounds = std::make_unique<DSoundManager>(std::make_shared<platform::HeadlessAudioDevice>());
        sounds->SetCacheFolder(folder + "/cached"); // the test's own folder, not the working one
        app->soundManager = std::move(sounds);
        manager = std::make_unique<ResourceManager>(app.get());
    }
    void TearDown() override
    {
        if (!kPackages)
            return;
        manager.reset();
        SetFontHost(nullptr);
        host.reset(); // the shared images go before the application
        app.reset();
        AppTest::TearDown();
    }

    std::unique_ptr<PakInterface> paks = std::make_unique<PakInterface>();
    std::unique_ptr<FontHost> host = std::make_unique<FontHost>();
    std::unique_ptr<testing::TestApp> app;
    std::unique_ptr<ResourceManager> manager;
};

TEST_F(SampleContentLoadTest, CommonGroupLoadsWithEveryIdTheGameUses)
{
    ASSERT_TRUE(manager->ParseResourcesFile("xml/resources.xml")) << manager->GetErrorText();
    ASSERT_TRUE(manager->LoadResources("Common")) << manager->GetErrorText();
    EXPECT_FALSE(manager->HadError());

    MemoryImage* background = manager->GetImage("IMAGE_BACKGROUND").GetImage();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetWidth(), 1024);
    EXPECT_EQ(background->GetHeight(), 768);

    MemoryImage* button = manager->GetImage("IMAGE_BUTTON").GetImage();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->columns, 4);
    EXPECT_EQ(button->GetWidth() % 4, 0);

    // The badge's own pixels are opaque; its alpha picture cuts out the star.
    MemoryImage* badge = manager->GetImage("IMAGE_BADGE").GetImage();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(Alpha(badge, 0, 0), 0u);
    EXPECT_EQ(Alpha(badge, badge->GetWidth() / 2, badge->GetHeight() / 2), 255u);

    // The glow carries its own alpha, strong in the middle, gone at the rim.
    MemoryImage* glow = manager->GetImage("IMAGE_GLOW").GetImage();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(Alpha(glow, 0, 0), 0u);
    const uint32_t middle = Alpha(glow, glow->GetWidth() / 2, glow->GetHeight() / 2);
    EXPECT_GT(middle, 240u);
    EXPECT_LT(Alpha(glow, glow->GetWidth() / 2 + 30, glow->GetHeight() / 2), middle / 2);

    // Every cell of the spinner takes the same alpha: clear at its centre,
    // solid on the dot at its top.
    MemoryImage* spinner = manager->GetImage("IMAGE_SPINNER").GetImage();
    ASSERT_NE(spinner, nullptr);
    ASSERT_EQ(spinner->columns, 8);
    ASSERT_NE(spinner->animation, nullptr);
    EXPECT_EQ(spinner->animation->type, ImageAnimation::Loop);
    EXPECT_EQ(spinner->animation->frameCount, 8);
    const int cell = spinner->GetWidth() / 8;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Alpha(spinner, i * cell + cell / 2, cell / 2), 0u) << "cell " << i;
        EXPECT_EQ(Alpha(spinner, i * cell + cell / 2, cell / 2 - 16), 255u) << "cell " << i;
    }

    auto* font = dynamic_cast<ImageFont*>(manager->GetFont("FONT_DEJAVU12"));
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->StringWidth(u"Vorlane \u0434\u043e\u0440\u043e\u0433\u0430"), 0);

    EXPECT_GE(manager->GetSound("SOUND_CLICK"), 0);

    manager->DeleteResources("Common");
    EXPECT_FALSE(manager->IsGroupLoaded("Common"));
    EXPECT_EQ(manager->GetLoadedImageRef("IMAGE_BACKGROUND").GetImage(), nullptr);
}

// The loading screen's way: one resource per step until none is left.
TEST_F(SampleContentLoadTest, CommonGroupLoadsStepByStep)
{
    ASSERT_TRUE(manager->ParseResourcesFile("xml/resources.xml")) << manager->GetErrorText();
    manager->StartLoadResources("Common");
    const int total = manager->GetNumResources("Common");
    int steps = 0;
    while (manager->LoadNextResource())
        ++steps;
    ASSERT_FALSE(manager->HadError()) << manager->GetErrorText();
    EXPECT_GT(total, 0);
    EXPECT_EQ(steps, total);
    manager->MarkGroupLoaded("Common");
    EXPECT_TRUE(manager->IsGroupLoaded("Common"));
}

} // namespace
} // namespace Kivo
