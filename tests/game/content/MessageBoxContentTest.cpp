// The message boxes of the packed sample content: every text their common
// layout places, on the back panel and on each button, has a font of the
// game or of the skin in the language's layout, so no box comes up blank.

#include "LoadedGameResources.h"
#include "game/samples/PackedSampleScreens.h"

#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using MessageBoxContent = sample_fixture::PackedSampleScreens;

bool ends_with(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

TEST_F(MessageBoxContent, EveryBoxTextAndButtonLabelHasALanguageFont)
{
    using vanto::quobel::common_property_manager_id;
    using vanto::quobel::lang_property_manager_id;
    const vanto::properties::PropertyManager* common = managers.find(common_property_manager_id);
    const vanto::properties::PropertyManager* lang = managers.find(lang_property_manager_id);
    ASSERT_NE(common, nullptr);
    ASSERT_NE(lang, nullptr);
    // A box looks a font up among the game's fonts, then the skin's.
    vanto::quobel::Skin* skin = vanto::quobel::Skin::instance();
    ASSERT_NE(skin, nullptr);
    skin->load_resources("Common");
    const auto game = game_content_test::loaded_game_resources();
    const auto known = [&](const std::string& font) {
        return game->get_font(font) != nullptr || skin->find_font(font) != nullptr;
    };

    const std::string boxes = "root/gui/message_box/";
    std::vector<std::string> checked;
    for (const auto& [name, node] : common->nodes()) {
        if (name.rfind(boxes, 0) != 0 || !ends_with(name, "/text"))
            continue;
        // The panel's text takes one font, a button's label one per state.
        const bool label = name.find("/buttons/") != std::string::npos;
        if (!label && !ends_with(name, "/back_panel/text"))
            continue;
        SCOPED_TRACE(name);
        checked.push_back(name);
        const vanto::properties::Properties* style = lang->find(name);
        if (style == nullptr) {
            ADD_FAILURE() << "the language gives this text no font";
            continue;
        }
        for (const char* key : label ? std::vector<const char*>{"normal_font", "active_font", "selected_font",
                                                                "disabled_font"}
                                     : std::vector<const char*>{"font"}) {
            SCOPED_TRACE(key);
            const vanto::properties::Property* font = style->find(key);
            EXPECT_TRUE(font != nullptr && known(font->value())) << (font ? font->value() : "no font");
        }
    }
    // Among them the town's notes with one button.
    for (const char* box : {"tutorial_buildings_desc", "discounts_building_visit_bonus", "map_character"})
        for (const char* text : {"/back_panel/text", "/buttons/ok/text"})
            EXPECT_NE(std::find(checked.begin(), checked.end(), boxes + box + text), checked.end()) << box << text;
}
