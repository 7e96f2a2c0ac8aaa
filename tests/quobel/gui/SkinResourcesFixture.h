#pragma once

// A headless application and a language skin over files in a scratch folder
// (the current folder while the test runs): empty property files, the
// derived fixture's skin values, images and resource manifest, and the
// resource group "Common" loaded.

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

struct SkinResourcesFixture : ::testing::Test {
    Kivo::testing::ResourceFiles files;
    vanto::quobel::PropertyManagers managers;
    std::unique_ptr<Kivo::KivoAppBase> app;
    std::unique_ptr<vanto::quobel::ResourceManager> resources;
    std::string old_folder = platform::CurrentDirectory();

    // Writes "xml/skin.xml", the images and the manifest "xml/resources.xml".
    virtual void write_files() = 0;
    // The language document, or empty for none.
    virtual std::string language_document() const { return ""; }

    void SetUp() override
    {
        using namespace vanto::quobel;
        ASSERT_TRUE(platform::SetCurrentDirectory(files.dir()));
        ASSERT_TRUE(platform::StartBackend("headless"));
        app = std::make_unique<Kivo::KivoAppBase>();
        files.Write("xml/properties.xml", "<root/>");
        files.Write("xml_en/properties_en.xml", "<root/>");
        write_files();
        managers.disable_saving();
        managers.add(common_property_manager_id, "xml/properties.xml");
        managers.add(lang_property_manager_id, "xml_en/properties_en.xml");
        PropertyManagers::set_instance(&managers);
        Skin::set_language_id("en");
        Skin::set_data_folder("data");
        Skin::set_language_properties_path("xml/skin.xml");
        Skin::set_language_document_path(language_document());
        Skin::set_resources_file("xml/resources.xml");
        resources = std::make_unique<ResourceManager>(nullptr);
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
