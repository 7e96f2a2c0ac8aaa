#pragma once

// A headless application with a language skin over files in a scratch
// folder: the skin values, the language document and one resource group
// "Common" whose manifest body and files the test names.  Images and fonts
// are looked up by the skin paths used as resource ids.

#include "SkinResourcesFixture.h"

#include "quobel/gui/Skin.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quobel_test {

struct SkinnedControlFixture : SkinResourcesFixture {
    // Elements below "root" of the skin values and of the language document.
    virtual std::string skin_body() const = 0;
    virtual std::string text_body() const { return ""; }
    // Elements below "root" of the language layout (controls' positions).
    virtual std::string layout_body() const { return ""; }
    // Writes the files of the group "Common" and gives its manifest body
    // ("{dir}" names the folder).
    virtual std::string make_resources() = 0;

    void write_files() override
    {
        const std::string head = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>";
        files.Write("xml/skin.xml", head + skin_body() + "</root>\n");
        files.Write("xml_en/properties_en.xml", head + layout_body() + "</root>\n");
        files.Write("xml_en/en.xml", head + text_body() + "</root>\n");
        files.Manifest("xml/resources.xml", "<Resources id=\"Common\">" + make_resources() + "</Resources>");
    }
    std::string language_document() const override { return "xml_en/en.xml"; }

    void SetUp() override
    {
        vanto::quobel::Skin::set_layout_size(1024, 768);
        SkinResourcesFixture::SetUp();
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
