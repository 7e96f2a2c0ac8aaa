// The message boxes of the packed sample content: every text their common
// layout places, on the back panel and on each button, has a font of the
// game or of the skin in the language's layout, so no box comes up blank.
// The town's dialog balloons likewise find their font and frame among the
// resources they ask, and the town's text tooltip its font; the magic
// hint tells what gives magic back at night.

#include "LayoutAndLooks.h"
#include "LoadedGameResources.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneAssembly.h"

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

using MessageBoxContent = game_content_test::LayoutAndLooks;

bool ends_with(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

TEST_F(MessageBoxContent, EveryBoxTextAndButtonLabelHasALanguageFont)
{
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

// The apple's hunger, the HUD's Spells and News buttons and the statistics
// window's skills tell their texts in the town's text tooltip, whose font
// the game's fonts must hold.
TEST_F(MessageBoxContent, TheTownsTextTooltipHasAGameFont)
{
    const vanto::properties::Properties* style = lang->find("root/common/tooltips/tooltip");
    const vanto::properties::Property* font = style ? style->find("font") : nullptr;
    ASSERT_NE(font, nullptr) << "the language gives the tooltip no font";
    EXPECT_NE(game_content_test::loaded_game_resources()->get_font(font->value()), nullptr) << font->value();
}

TEST_F(MessageBoxContent, EveryTownDialogBalloonHasAFontAndAFrameOfTheResourcesItAsks)
{
    using namespace vanto::quobel_game::vor_lane;
    std::shared_ptr<Scene> scene;
    create_main_scene("main", [](const std::string& name) { return std::make_shared<Scene>(name); }, scene);
    ASSERT_NE(scene, nullptr);
    const vanto::properties::PropertyManager* level = managers.find("main");
    ASSERT_NE(level, nullptr);
    const auto game = game_content_test::loaded_game_resources();
    const auto value = [](const vanto::properties::Properties* node, const char* key) {
        const vanto::properties::Property* p = node ? node->find(key) : nullptr;
        return p ? p->value() : std::string();
    };

    std::vector<std::string> checked;
    for (const auto& [name, node] : level->nodes()) {
        if (name.rfind("root/scenes/main/dialogs/", 0) != 0 || !ends_with(name, "/baloon"))
            continue;
        SCOPED_TRACE(name);
        checked.push_back(name);
        // The town's balloons take the game's own pictures and fonts.
        EXPECT_EQ(value(node.get(), "common_resource"), "true");
        const std::string base = value(node.get(), "tooltip_base");
        const std::string frame = value(common->find(base), "frame_image");
        EXPECT_NE(game->get_image(frame), nullptr) << "the frame \"" << frame << "\" of " << base;
        const std::string font = value(lang->find(name), "font");
        EXPECT_NE(game->get_font(font), nullptr) << "the font \"" << font << "\"";
    }
    for (const char* dialog : {"tutorial/task_panel", "tutorial/go_sleep", "heal_river", "global_spell_task_help"})
        EXPECT_NE(std::find(checked.begin(), checked.end(),
                            std::string("root/scenes/main/dialogs/") + dialog + "/page_1/baloon"),
                  checked.end())
            << dialog;
}

// The night gives magic units back only through the furniture that carries
// magic, which a new hero does not own yet: the tutorial's hint on the magic
// bar says so rather than promise some back every night.
TEST_F(MessageBoxContent, TheMagicHintTiesTheNightsMagicToFurniture)
{
    vanto::quobel::Skin* skin = vanto::quobel::Skin::instance();
    ASSERT_NE(skin, nullptr);
    skin->load_resources("Common");
    const std::u16string hint = skin->text("root/tutorial/dialogs/tutorial_mana_desc");
    ASSERT_NE(hint.find(u"night"), std::u16string::npos) << "the hint no longer speaks of the night";
    EXPECT_NE(hint.find(u"urniture"), std::u16string::npos) << "the hint does not say what brings magic back";
}

// The kiosk offers every subscription in one box, and the HUD's newspaper
// button has one tooltip for the hero with a subscription and the hero
// without: the box tells a first-time buyer the days the town's first
// subscription brings (seven and the level's bonus days), and the tooltip
// says the paper is for subscribers rather than promise it to everyone.
TEST_F(MessageBoxContent, TheKioskBoxAndTheNewsTooltipHoldForEverySubscriber)
{
    vanto::quobel::Skin* skin = vanto::quobel::Skin::instance();
    ASSERT_NE(skin, nullptr);
    skin->load_resources("Common");
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* level = managers.find("town_level");
    const vanto::properties::Properties* discounts = level ? level->find("root/scenes/main/discounts") : nullptr;
    ASSERT_NE(discounts, nullptr) << "the town's discounts were not read";
    const vanto::properties::Property* bonus = discounts->find("first_subscribe_bonus");
    const int first_days = 7 + (bonus ? std::stoi(bonus->value()) : 5);
    const std::string days = std::to_string(first_days);
    const std::u16string offer = skin->text("root/messages/@subscribe_news");
    EXPECT_NE(offer.find(u"%price%"), std::u16string::npos) << "the box no longer names the price";
    EXPECT_NE(offer.find(std::u16string(days.begin(), days.end())), std::u16string::npos)
        << "the box does not tell the " << first_days << " days of a first subscription";
    const std::u16string tooltip = skin->text("root/interface/tooltips/@read_news");
    EXPECT_NE(tooltip.find(u"subscri"), std::u16string::npos)
        << "the crossed-out button's tooltip offers a paper that does not come";
}
