#pragma once

// A headless application over the packed sample content: the archives
// loaded, a font host, a sound manager on the headless device (its cache in
// the test's own folder), the two property managers and the language and
// common skins of the sample language, and a screen system on the widget
// manager.  Skipped where the sample content is not packed (without the
// game).  A derived fixture that does more in SetUp checks IsSkipped() and
// HasFatalFailure() after calling this one's.

#include "framework/app/KivoAppBase.h"
#include "framework/content/SampleContent.h"
#include "framework/fonts/FontHost.h"
#include "framework/pak/PakInterface.h"
#include "framework/sound/DSoundManager.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "platform/headless/HeadlessAudio.h"
#include "quobel/PropertyManagers.h"
#include "quobel/ResourceManager.h"
#include "quobel/Sound.h"
#include "quobel/gui/BasicScreen.h"
#include "quobel/gui/Skin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sample_fixture {

struct PackedSampleScreens : ::testing::Test {
    platform_test::ScratchFolder dir;
    std::unique_ptr<Kivo::PakInterface> paks;
    vanto::quobel::PropertyManagers managers;
    std::unique_ptr<Kivo::FontHost> host;
    std::unique_ptr<Kivo::KivoAppBase> app;
    std::unique_ptr<vanto::quobel::ResourceManager> resources;
    std::unique_ptr<vanto::quobel::ScreenSystem> sys;
    // The application's step in milliseconds; 0 keeps its default.
    int frame_time = 0;

    void SetUp() override
    {
        using namespace vanto::quobel;
        if (!sample_content::kPackages)
            GTEST_SKIP() << "the sample content is packed only with the game";
        ASSERT_TRUE(platform::StartBackend("headless"));
        paks = std::make_unique<Kivo::PakInterface>();
        for (const std::string& name : sample_content::ArchiveNames())
            ASSERT_TRUE(paks->LoadPakFile(sample_content::Archive(name))) << name;
        host = std::make_unique<Kivo::FontHost>();
        Kivo::SetFontHost(host.get());
        app = std::make_unique<Kivo::KivoAppBase>();
        auto sounds = std::make_unique<Kivo::DSoundManager>(std::make_shared<platform::HeadlessAudioDevice>());
        sounds->SetCacheFolder(dir / "cached");
        app->soundManager = std::move(sounds);
        app->width = 1024;
        app->height = 768;
        if (frame_time > 0)
            app->frameTime = frame_time;
        resources = std::make_unique<ResourceManager>(app.get());

        const std::string lang = sample_content::kLanguage;
        managers.disable_saving();
        managers.add(common_property_manager_id, "xml/properties.xml");
        managers.add(lang_property_manager_id, "xml_" + lang + "/properties_" + lang + ".xml");
        PropertyManagers::set_instance(&managers);
        Skin::set_language_properties_path("xml_" + lang + "/properties_" + lang + ".xml");
        Skin::set_common_properties_path("xml/properties.xml");
        Skin::set_language_id(lang);
        Skin::set_language_document_path("xml_" + lang + "/" + lang + ".xml");
        Skin::set_resources_file("xml/resources.xml");
        Skin::set_layout_size(1024, 768);
        Skin::create_instance(resources.get());
        Skin::create_common_instance(resources.get());
        sys = std::make_unique<ScreenSystem>(*app->widgetManager, resources.get());
    }
    void TearDown() override
    {
        if (!sample_content::kPackages)
            return;
        sys.reset();
        vanto::quobel::reset_sound_state();
        vanto::quobel::Skin::destroy_instances();
        vanto::quobel::PropertyManagers::set_instance(nullptr);
        resources.reset();
        Kivo::SetFontHost(nullptr);
        host.reset();
        app.reset();
        paks.reset();
        platform::StopBackend();
    }
};

} // namespace sample_fixture
