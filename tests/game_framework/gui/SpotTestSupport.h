#pragma once

// Helpers of the spot button tests: a headless application with empty
// property managers and a language skin (screen_test::ScreenFixture),
// property setters, loaders over maps that record what they were asked, and
// images whose pixels the test chooses.

#include "game_framework/gui/ResourceLoaders.h"
#include "quobel/gui/ScreenTestSupport.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Font.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace spot_test {

struct MapImageLoader : vanto::quobel_game::BaseImageLoader {
    std::shared_ptr<Kivo::Image> load(const std::string& name) override
    {
        asked.push_back(name);
        const auto it = images.find(name);
        return it == images.end() ? nullptr : it->second;
    }
    std::map<std::string, std::shared_ptr<Kivo::Image>> images;
    std::vector<std::string> asked;
};

struct MapFontLoader : vanto::quobel_game::BaseFontLoader {
    std::shared_ptr<Kivo::Font> load(const std::string& name) override
    {
        asked.push_back(name);
        const auto it = fonts.find(name);
        return it == fonts.end() ? nullptr : it->second;
    }
    std::map<std::string, std::shared_ptr<Kivo::Font>> fonts;
    std::vector<std::string> asked;
};

// An image of the size, every pixel the colour (0xAARRGGBB).
inline std::shared_ptr<Kivo::MemoryImage> solid(int width, int height, std::uint32_t argb = 0xFFFFFFFFu)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(width, height);
    std::uint32_t* bits = image->GetBits();
    for (int i = 0; i < width * height; ++i)
        bits[i] = argb;
    image->BitsChanged();
    return image;
}

struct SpotFixture : screen_test::ScreenFixture {
    // Sets the property, creating the node and the property when missing.
    void set(const char* manager, const std::string& node, const std::string& name, const std::string& value)
    {
        vanto::properties::PropertyManager* m = managers.find(manager);
        vanto::properties::Properties* n = m->find(node) ? m->find(node) : m->create_node(node);
        if (vanto::properties::Property* p = n->find_own(name))
            p->set_value(value);
        else
            n->add_property(std::make_shared<vanto::properties::Property>(name, value));
    }
    void set_layout(const std::string& node, const std::string& name, const std::string& value)
    {
        set(vanto::quobel::common_property_manager_id, node, name, value);
    }
    void set_language(const std::string& node, const std::string& name, const std::string& value)
    {
        set(vanto::quobel::lang_property_manager_id, node, name, value);
    }
    // The node's own value, or "<none>".
    std::string value(const char* manager, const std::string& node, const std::string& name)
    {
        vanto::properties::Properties* n = managers.find(manager)->find(node);
        vanto::properties::Property* p = n ? n->find_own(name) : nullptr;
        return p ? p->value() : "<none>";
    }
};

} // namespace spot_test
