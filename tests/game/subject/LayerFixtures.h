#pragma once

// Small layer files built in memory, an image loader that answers a
// one-colour picture for the names it is given (recording every name it is
// asked for), and a "subjects" property set that a test fills by hand.

#include "game/subject/SubjectCreater.h"
#include "game_framework/gui/ResourceLoaders.h"

#include "framework/display/MemoryImage.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/xml/Document.h"
#include "vanto/properties/Properties.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace subject_test {

struct Layer {
    std::string path; // below "root", e.g. "boy_set/head/1/face"
    std::string position;
    std::string deep_level;
};

inline std::shared_ptr<vanto::quobel::xml::Document> layer_document(const std::vector<Layer>& layers)
{
    namespace xml = vanto::quobel::xml;
    auto document = std::make_shared<xml::Document>();
    for (const Layer& layer : layers) {
        const xml::NodePtr node = xml::create_node_path(*document, "root/" + layer.path);
        if (!layer.position.empty())
            node->set_attribute("position", std::u16string(layer.position.begin(), layer.position.end()));
        if (!layer.deep_level.empty())
            node->set_attribute("deep_level", std::u16string(layer.deep_level.begin(), layer.deep_level.end()));
    }
    return document;
}

// A w x h picture of one colour (0xAARRGGBB).
inline std::shared_ptr<Kivo::MemoryImage> solid_image(int w, int h, std::uint32_t colour)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(w, h);
    std::uint32_t* bits = image->GetBits();
    for (int i = 0; i < w * h; ++i)
        bits[i] = colour;
    image->BitsChanged();
    return image;
}

class FakeImageLoader : public vanto::quobel_game::BaseImageLoader {
public:
    struct Picture {
        int w = 4;
        int h = 4;
        std::uint32_t colour = 0xFFFFFFFFu;
    };
    std::map<std::string, Picture> pictures;
    // When set, every name gets a picture of this kind.
    bool answer_all = false;
    Picture all;
    std::vector<std::string> asked;

    std::shared_ptr<Kivo::Image> load(const std::string& name) override
    {
        asked.push_back(name);
        const auto found = pictures.find(name);
        if (found != pictures.end())
            return solid_image(found->second.w, found->second.h, found->second.colour);
        if (answer_all)
            return solid_image(all.w, all.h, all.colour);
        return nullptr;
    }
};

// The map of property managers with an empty "subjects" set, published
// for the test.
struct SubjectProperties {
    vanto::quobel::PropertyManagers managers;
    SubjectProperties()
    {
        vanto::quobel::PropertyManagers::set_instance(&managers);
        managers.disable_saving();
        managers.add(vanto::quobel_game::vor_lane::subjects_property_manager_id, "");
    }
    ~SubjectProperties() { vanto::quobel::PropertyManagers::set_instance(nullptr); }
    SubjectProperties(const SubjectProperties&) = delete;
    SubjectProperties& operator=(const SubjectProperties&) = delete;

    // Sets the key's text below the node (both created when missing).
    void set(const std::string& node, const std::string& key, const std::string& text)
    {
        vanto::quobel::QuobelPropertyHolder holder(node, vanto::quobel_game::vor_lane::subjects_property_manager_id);
        holder.text(key, text);
        holder.properties()->find(key)->set_value(text);
    }
    std::string get(const std::string& node, const std::string& key)
    {
        if (!managers.find(vanto::quobel_game::vor_lane::subjects_property_manager_id))
            return "<no subjects>";
        vanto::quobel::QuobelPropertyHolder holder(node, vanto::quobel_game::vor_lane::subjects_property_manager_id);
        return holder.text(key, "<missing>");
    }
};

} // namespace subject_test
