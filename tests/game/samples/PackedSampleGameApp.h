#pragma once

// A framework application over the packed sample content: the headless
// backend, a scratch current folder and data folder, the archives, the font
// host, the headless mixer, the two property files and both skins with the
// "Common" resources loaded.  `App` is the test's application class; the
// test makes its screen system and attaches what it needs.

#include "framework/content/SampleContent.h"
#include "framework/fonts/FontHost.h"
#include "framework/pak/PakInterface.h"
#include "framework/sound/DSoundManager.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "platform/files/Folders.h"
#include "platform/headless/HeadlessAudio.h"
#include "quobel/AppPaths.h"
#include "quobel/PropertyManagers.h"
#include "quobel/ResourceManager.h"
#include "quobel/Sound.h"
#include "quobel/gui/Skin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace sample_game_test {

template <class App>
struct PackedSampleGameApp : ::testing::Test {
    platform_test::ScratchFolder dir;
    std::string old_folder = platform::CurrentDirectory();
    std::unique_ptr<Kivo::PakInterface> paks;
    vanto::quobel::PropertyManagers managers;
    std::unique_ptr<Kivo::FontHost> host;
    std::shared_ptr<platform::HeadlessAudioDevice> device = std::make_shared<platform::HeadlessAudioDevice>();
    std::unique_ptr<App> app;
    std::unique_ptr<vanto::quobel::ResourceManager> resources;

    // Everything up to the skins; `product` names the data folder's postfix.
    void set_up_skins(const std::string& product)
    {
        using vanto::quobel::Skin;
        ASSERT_TRUE(platform::StartBackend("headless"));
        ASSERT_TRUE(platform::SetCurrentDirectory(dir.path()));
        setenv("XDG_DATA_HOME", (dir / "share").c_str(), 1);
        vanto::quobel::reset_paths();
        vanto::quobel::set_path_postfix("Tarvik/" + product);
        paks = std::make_unique<Kivo::PakInterface>();
        for (const std::string& name : sample_content::ArchiveNames())
            ASSERT_TRUE(paks->LoadPakFile(sample_content::Archive(name))) << name;
        host = std::make_unique<Kivo::FontHost>();
        Kivo::SetFontHost(host.get());
        vanto::quobel::reset_sound_state();
        app = std::make_unique<App>();
        auto sounds = std::make_unique<Kivo::DSoundManager>(device);
        sounds->SetCacheFolder(dir / "cached");
        app->soundManager = std::move(sounds);
        resources = std::make_unique<vanto::quobel::ResourceManager>(app.get());

        const std::string lang = sample_content::kLanguage;
        managers.disable_saving();
        managers.add(vanto::quobel::common_property_manager_id, "xml/properties.xml");
        managers.add(vanto::quobel::lang_property_manager_id, "xml_" + lang + "/properties_" + lang + ".xml");
        vanto::quobel::PropertyManagers::set_instance(&managers);
        Skin::set_data_folder("");
        Skin::set_layout_size(1024, 768);
        Skin::set_language_properties_path("xml_" + lang + "/properties_" + lang + ".xml");
        Skin::set_common_properties_path("xml/properties.xml");
        Skin::set_language_id(lang);
        Skin::set_language_document_path("xml_" + lang + "/" + lang + ".xml");
        Skin::set_resources_file("xml/resources.xml");
        Skin::create_instance(resources.get());
        ASSERT_NO_THROW(Skin::instance()->load_resources("Common"));
        Skin::create_common_instance(resources.get());
    }

    // The skins first, then the application, then what the process shares.
    void tear_down_skins()
    {
        vanto::quobel::Skin::destroy_instances();
        vanto::quobel::reset_sound_state();
        vanto::quobel::PropertyManagers::set_instance(nullptr);
        resources.reset();
        app.reset();
        Kivo::SetFontHost(nullptr);
        host.reset();
        paks.reset();
        platform::SetCurrentDirectory(old_folder);
        platform::StopBackend();
        vanto::quobel::reset_paths();
    }
};

} // namespace sample_game_test
