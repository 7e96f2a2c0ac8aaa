#pragma once

// A headless application and a language skin over a scratch folder, with the
// layer's resource manager and its group "Common" loaded.  The test writes
// its files in write_files: the skin values "xml/skin.xml", the manifest
// "xml/resources.xml" and the images under "data/".

#include "quobel/PropertyManagers.h"
#include "quobel/ResourceManager.h"
#include "quobel/gui/Skin.h"

#include "framework/app/KivoAppBase.h"
#include "framework/resources/ResourceTestSupport.h"
#include "platform/Backend.h"
#include "platform/files/Folders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quobel_test {

struct SkinResourceFixture : ::testing::Test {
    Kivo::testing::ResourceFiles files;
    vanto::quobel::PropertyManagers managers;
    std::unique_ptr<Kivo::KivoAppBase> app;
    std::unique_ptr<vanto::quobel::ResourceManager> resources;
    std::string old_folder = platform::CurrentDirectory();
    // The managers' property files and the language document; none when empty.
    std::string common_properties;
    std::string language_properties;
    std::string language_document;

    virtual void write_files() = 0;

    void SetUp() override
    {
        using vanto::quobel::Skin;
        ASSERT_TRUE(platform::SetCurrentDirectory(files.dir()));
        ASSERT_TRUE(platform::StartBackend("headless"));
        app = std::make_unique<Kivo::KivoAppBase>();
        write_files();
        managers.disable_saving();
        managers.add(vanto::quobel::common_property_manager_id, common_properties);
        managers.add(vanto::quobel::lang_property_manager_id, language_properties);
        vanto::quobel::PropertyManagers::set_instance(&managers);
        Skin::set_language_id("en");
        Skin::set_data_folder("data");
        Skin::set_language_properties_path("xml/skin.xml");
        Skin::set_language_document_path(language_document);
        Skin::set_resources_file("xml/resources.xml");
        resources = std::make_unique<vanto::quobel::ResourceManager>(nullptr);
        Skin::create_instance(resources.get());
        Skin::instance()->load_resources("Common");
    }
    void TearDown() override
    {
        vanto::quobel::Skin::destroy_instances();
        resources.reset();
        vanto::quobel::PropertyManagers::set_instance(nullptr);
        app.reset();
        platform::StopBackend();
        platform::SetCurrentDirectory(old_folder);
    }
};

} // namespace quobel_test
