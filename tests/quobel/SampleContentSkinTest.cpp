// The packed sample content through the layer, the way the game starts:
// the language skin over the layer's resource manager, the "Common" group
// with the language's own title plate, the common skin and the texts.

#include "framework/content/SampleContent.h"

#include "quobel/PropertyManagers.h"
#include "quobel/ResourceManager.h"
#include "quobel/animation/A3dModel.h"
#include "quobel/gui/Skin.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontHost.h"
#include "framework/sound/DSoundManager.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "platform/headless/HeadlessAudio.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vanto::quobel;

namespace {

// Builds the parts in the order in which they depend on each other: archives, font host,
// application with sound, resource manager, property stores and last the skin settings. The skins
// are left for each test to create.
struct PackedSample : ::testing::Test {
    platform_test::ScratchFolder dir;
    std::unique_ptr<Kivo::PakInterface> paks;
    PropertyManagers managers;
    std::unique_ptr<Kivo::FontHost> host;
    std::unique_ptr<Kivo::KivoAppBase> app;
    std::unique_ptr<ResourceManager> resources;

    void SetUp() override
    {
        // GTEST_SKIP() returns from SetUp() here, before anything is started. TearDown() still
        // runs after a skip, so it makes the same check and returns early.
        if (!sample_content::kPackages)
            GTEST_SKIP() << "the sample content is packed only with the game";
        ASSERT_TRUE(platform::StartBackend("headless"));
        paks = std::make_unique<Kivo::PakInterface>();
        for (const std::string& name : sample_content::ArchiveNames())
            ASSERT_TRUE(paks->LoadPakFile(sample_content::Archive(name))) << name;
        host = std::make_unique<Kivo::FontHost>();
        // The host is passed on as a raw pointer, so it has to stay alive until TearDown() sets
        // the pointer back to null.
        Kivo::SetFontHost(host.get());
        app = std::make_unique<Kivo::KivoAppBase>();
        auto sounds = std::make_unique<Kivo::DSoundManager>(std::make_shared<platform::HeadlessAudioDevice>());
        sounds->SetCacheFolder(dir / "cached"); // the test's own folder
        app->soundManager = std::move(sounds);
        resources = std::make_unique<ResourceManager>(app.get());

        const std::string lang = sample_content::kLanguage;
        // Reading values registers them in the stores; with saving disabled that does not end up
        // in the files.
        managers.disable_saving();
        managers.add(common_property_manager_id, "xml/properties.xml");
        // The language appears twice in the path: "en" would give xml_en/properties_en.xml.
        managers.add(lang_property_manager_id, "xml_" + lang + "/properties_" + lang + ".xml");
        PropertyManagers::set_instance(&managers);
        Skin::set_language_properties_path("xml_" + lang + "/properties_" + lang + ".xml");
        Skin::set_common_properties_path("xml/properties.xml");
        Skin::set_language_id(lang);
        Skin::set_language_document_path("xml_" + lang + "/" + lang + ".xml");
        Skin::set_resources_file("xml/resources.xml");
    }
    void TearDown() override
    {
        if (!sample_content::kPackages)
            return;
        // The skins go first, since they were given the resource manager. The resource manager
        // goes before the application it was built on, the font host after the global pointer to
        // it is cleared, and the backend last.
        Skin::destroy_instances();
        PropertyManagers::set_instance(nullptr);
        resources.reset();
        Kivo::SetFontHost(nullptr);
        host.reset();
        app.reset();
        paks.reset();
        platform::StopBackend();
    }
};

} // namespace

TEST_F(PackedSample, StartsWithTheLocalizedTitlePlateTheLayoutsAndTheTexts)
{
    Skin::create_instance(resources.get());
    Skin& texts = *Skin::instance();
    // Texts come from the language document, so they can be read before a resource group is
    // loaded.
    EXPECT_EQ(texts.text("root/app/@title"), u"Vorlane");
    ASSERT_NO_THROW(texts.load_resources("Common"));
    Skin::create_common_instance(resources.get());
    Skin& common = *Skin::common_instance();

    Kivo::MemoryImage* title = texts.image("IMAGE_TITLE").GetImage();
    ASSERT_NE(title, nullptr);
    // The record holds the path of the file that was used, which shows that the language's own
    // plate was chosen.
    EXPECT_EQ(resources->GetImageRes("IMAGE_TITLE")->path, "data/" + std::string(sample_content::kLanguage) + "/images/title.png");
    // The language's plate is blue, the common one slate.
    const std::uint32_t centre = title->GetBits()[8 * title->GetWidth() + 20];
    // Pixels are 0xAARRGGBB, so the low byte is blue and bits 16 to 23 are red. For the pixel in
    // row 8, column 20, more blue than red tells the language's plate from the common one.
    EXPECT_GT(centre & 0xFF, (centre >> 16) & 0xFF) << std::hex << centre;

    EXPECT_EQ(texts.position("root/screens/sample/title"), (vanto::math::Point2<int>(40, 40)));
    EXPECT_EQ(common.position("root/screens/sample/close"), (vanto::math::Point2<int>(824, 680)));
    // The default passed is 0, so 6 and 10 can come from the stored layout alone.
    EXPECT_EQ(common.int_value("root/tooltip/border", "left", 0), 6);
    EXPECT_EQ(common.int_value("root/tooltip/padding", "left", 0), 10);
    EXPECT_EQ(texts.text("root/screens/sample/close/@label"), u"Close");
    // Compares the first ten characters, the length of "Vorlane - ", and leaves the rest of the
    // caption open.
    EXPECT_EQ(texts.text("root/screens/sample/caption").substr(0, 10), u"Vorlane - ");
    EXPECT_NE(texts.find_font("FONT_DEJAVU12"), nullptr);
}

TEST_F(PackedSample, TheEmblemsBadgeTextureIsCutOutByItsAlphaPicture)
{
    Skin::create_instance(resources.get());
    Skin::create_common_instance(resources.get());
    const auto emblem = Skin::common_instance()->get_a3d_animation("data/images/emblem.a3d");
    ASSERT_TRUE(emblem);
    ASSERT_FALSE(emblem->meshes.empty());
    // The cast gives null when the texture is missing or of another image type, and the assertion
    // stops the test before its pixels are read.
    auto* badge = dynamic_cast<Kivo::MemoryImage*>(emblem->meshes[0].material.map1.current_texture.get());
    ASSERT_NE(badge, nullptr);
    const std::uint32_t* bits = badge->GetBits();
    // The top byte is alpha: 0 is fully transparent, 0xFF fully opaque. The second index is row
    // 66, column 64.
    EXPECT_EQ(bits[0] >> 24, 0u) << "the corner lies outside the star";
    EXPECT_EQ(bits[66 * badge->GetWidth() + 64] >> 24, 0xFFu) << "the centre lies inside";
}
