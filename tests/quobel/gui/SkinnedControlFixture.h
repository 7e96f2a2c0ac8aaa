#pragma once

// A headless application with a language skin over files in a scratch
// folder: the skin values, the language document and one resource group
// "Common" whose manifest body and files the test names.  Images and fonts
// are looked up by the skin paths used as resource ids.

#include "quobel/PropertyManagers.h"
#include "quobel/ResourceManager.h"
#include "quobel/gui/Skin.h"

#include "framework/app/KivoAppBase.h"
#include "framework/resources/ResourceTestSupport.h"
#include "platform/Backend.h"
#include "platform/files/Folders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace quobel_test {

struct SkinnedControlFixture : ::testing::Test {
    Kivo::testing::ResourceFiles files;
    vanto::quobel::PropertyManagers managers;
    std::unique_ptr<Kivo::KivoAppBase> app;
    std::unique_ptr<vanto::quobel::ResourceManager> resources;
    std::string old_folder = platform::CurrentDirectory();

    // Elements below "root" of the skin values and of the language document.
    virtual std::string skin_body() const = 0;
    virtual std::string text_body() const { return ""; }
    // Elements below "root" of the language layout (controls' positions).
    virtual std::string layout_body() const { return ""; }
    // Writes the files of the group "Common" and gives its manifest body
    // ("{dir}" names the folder).
    virtual std::string make_resources() = 0;

    void SetUp() override
    {
        using namespace vanto::quobel;
        ASSERT_TRUE(platform::SetCurrentDirectory(files.dir()));
        ASSERT_TRUE(platform::StartBackend("headless"));
        app = std::make_unique<Kivo::KivoAppBase>();
        const std::string head = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>";
        files.Write("xml/skin.xml", head + skin_body() + "</root>\n");
        files.Write("xml/properties.xml", "<root/>");
        files.Write("xml_en/properties_en.xml", head + layout_body() + "</root>\n");
        files.Write("xml_en/en.xml", head + text_body() + "</root>\n");
        files.Manifest("xml/resources.xml", "<Resources id=\"Common\">" + make_resources() + "</Resources>");
        managers.disable_saving();
        managers.add(common_property_manager_id, "xml/properties.xml");
        managers.add(lang_property_manager_id, "xml_en/properties_en.xml");
        PropertyManagers::set_instance(&managers);
        Skin::set_language_id("en");
        Skin::set_data_folder("data");
        Skin::set_layout_size(1024, 768);
        Skin::set_language_properties_path("xml/skin.xml");
        Skin::set_language_document_path("xml_en/en.xml");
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

    // A one-colour PNG and its image resource.
    std::string solid_image(const std::string& id, const std::string& file, int width, int height,
                            std::uint32_t argb)
    {
        files.Png("data/images/" + file + ".png", width, height, argb);
        return "<Image id=\"" + id + "\" path=\"data/images/" + file + "\"/>";
    }
};

// Whether two colours differ by at most 3 in every channel: colouring and
// blending round.
inline bool close_colors(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (difference > 3 || difference < -3)
            return false;
    }
    return true;
}

} // namespace quobel_test
