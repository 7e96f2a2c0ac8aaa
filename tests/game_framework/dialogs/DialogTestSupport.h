#pragma once

// Helpers of the dialog tests: resources over maps, a dispatcher and an
// action reader that record what they were given, a sound player over a
// table of play ids, and a fixture that writes dialog descriptions into the
// property managers of a headless application.

#include "game_framework/dialogs/DialogControl.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/dialogs/DialogResources.h"
#include "game_framework/gui/SpotTestSupport.h"
#include "quobel/Sound.h"

#include "framework/graphics/Font.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dialog_test {

using namespace vanto::quobel_game::gui;
using vanto::quobel_game::NamedProperties;

struct MapResources : DialogResources {
    void write(vanto::io::OStream&) const override {}
    void read(vanto::io::IStream&) override {}
    std::shared_ptr<Kivo::Image> image(const std::string& name, bool common) override
    {
        asked.push_back(name + (common ? " common" : " scene"));
        const auto& map = common ? common_images : scene_images;
        const auto it = map.find(name);
        return it == map.end() ? nullptr : it->second;
    }
    std::shared_ptr<vanto::quobel::a3d::Animation> animation(const std::string&, bool) override { return nullptr; }
    std::shared_ptr<Kivo::Font> font(const std::string& name, bool) override
    {
        const auto it = fonts.find(name);
        return it == fonts.end() ? nullptr : it->second;
    }
    std::map<std::string, std::shared_ptr<Kivo::Image>> common_images;
    std::map<std::string, std::shared_ptr<Kivo::Image>> scene_images;
    std::map<std::string, std::shared_ptr<Kivo::Font>> fonts;
    std::vector<std::string> asked;
};

// Each dispatch is recorded as the names of its actions joined by ",".
struct RecordingDispatcher : DialogPageActionDispatcher {
    void write(vanto::io::OStream&) const override {}
    void read(vanto::io::IStream&) override {}
    void dispatch(const std::list<NamedProperties>& actions) override
    {
        std::string names;
        for (const NamedProperties& a : actions)
            names += (names.empty() ? "" : ",") + a.name();
        dispatched.push_back(names);
    }
    std::vector<std::string> dispatched;
};

// One record per listed action, named after it, with its node in "node".
inline void read_actions(const std::string& list, const std::string& node, const std::string&, SceneActions& out)
{
    for (const std::string& item : vanto::quobel_game::split_list(list)) {
        NamedProperties action(item);
        action.set_string("node", node);
        out.push_back(std::move(action));
    }
}

struct DialogFixture : spot_test::SpotFixture {
    std::shared_ptr<MapResources> resources = std::make_shared<MapResources>();
    std::shared_ptr<RecordingDispatcher> dispatcher = std::make_shared<RecordingDispatcher>();
    std::vector<std::string> played;
    DialogSoundPlayer sound_player = [this](const std::string& name) {
        played.push_back(name);
        return vanto::quobel::invalid_play_id;
    };

    void TearDown() override
    {
        resources.reset();
        SpotFixture::TearDown();
    }

    // Layout values: {node, key, value} each.
    struct Value {
        std::string node;
        std::string key;
        std::string value;
    };
    void describe(const std::vector<Value>& values)
    {
        for (const Value& v : values)
            set_layout(v.node, v.key, v.value);
    }

    std::unique_ptr<DialogControl> make_control(const std::string& name = "root/dlg", bool design_mode = false)
    {
        return std::make_unique<DialogControl>(resources, dispatcher, name,
                                               vanto::quobel::common_property_manager_id, read_actions,
                                               sound_player, design_mode);
    }
};

} // namespace dialog_test
