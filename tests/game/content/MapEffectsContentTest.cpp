// What the town map shows over itself, from the packed content: the
// scene's floating effects of work, money and stats, and the map mini
// games started as a traced spell starts them: the gold spell can be traced
// and scatters pieces with pictures that a click gathers into a floating
// amount, and the gold game's and the teleport's texts are drawn in a font
// on their bands, clear of the HUD's strip along the top and inside the
// window.

#include "LayoutCheck.h"
#include "LoadedTownLevel.h"

#include "game/duel_screens/GlobalSpellScreen.h"
#include "game/minigames/GatherGold.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/minigames/Teleport.h"
#include "game/scene/Scene.h"
#include "game/town/MapObjects.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/screens/SpotsPanel.h"

#include "framework/imagelib/ImageLib.h"
#include "quobel/PropertyManagers.h"
#include "quobel/animation/AnimationRender.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vanto::quobel_game::vor_lane;
namespace gui = vanto::quobel_game::gui;

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool inside(const Box& o) const { return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h; }
};

std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "(" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << ")";
}

Box box_of(gui::SpotsPanel& panel, gui::SpotsPanel::BaseSpot& spot)
{
    const auto at = spot.position();
    const auto size = spot.dimensions();
    return Box{panel.origin().x + at.x, panel.origin().y + at.y, size.width, size.height};
}

// The text spots of a panel, with their boxes on the screen.
std::vector<Box> text_boxes(gui::SpotsPanel& panel)
{
    std::vector<Box> boxes;
    for (const auto& spot : panel.spots())
        if (dynamic_cast<gui::SpotsPanelTextSpot*>(spot.get()) != nullptr)
            boxes.push_back(box_of(panel, *spot));
    return boxes;
}

struct MapEffectsContent : game_content_test::LoadedTownLevelFile {
    void SetUp() override
    {
        LoadedTownLevelFile::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        set_mini_game_sound_player([](const std::string&, Scene&) {});
        // The bars, the buttons and the money stand on this strip, which
        // the HUD draws over the map and its mini games.
        const std::unique_ptr<Kivo::ImageLib::Image> strip(
            Kivo::ImageLib::GetImage("data/game/levels/main/gui/interface/menu_and_buttons_back", false));
        ASSERT_NE(strip, nullptr);
        const layout_check::Rect opaque = layout_check::opaque_box(*strip);
        below_strip = Box{0, opaque.y + opaque.height, 1024, 768 - (opaque.y + opaque.height)};
        ASSERT_GT(below_strip.y, 0) << "the strip is empty";
    }
    void TearDown() override
    {
        set_mini_game_sound_player({});
        // The mini games let go of the level's settings before the level's
        // file is unloaded, as the game ends a game before its level.
        if (game)
            session.detach_game();
        LoadedTownLevelFile::TearDown();
    }

    // The level's text at a node, empty when absent.
    std::string level_text(const std::string& node, const std::string& key) const
    {
        const vanto::properties::PropertyManager* level = managers.find("main");
        const vanto::properties::Properties* found = level ? level->find(node) : nullptr;
        const vanto::properties::Property* value = found ? found->find(key) : nullptr;
        return value ? value->value() : std::string();
    }

    template <class Handler>
    std::shared_ptr<Handler> started(const std::string& spell)
    {
        apply_global_spell_effect(*scene, spell);
        for (std::size_t i = 0; i < scene->object_count(); ++i)
            if (auto handler = std::dynamic_pointer_cast<Handler>(scene->object_at(i)))
                return handler;
        return nullptr;
    }

    // Every text drawn in a font, on the band and below the HUD's strip.
    void expect_texts_on_band(gui::SpotsPanel& panel, const Box& band, const std::string& what)
    {
        const std::vector<Box> texts = text_boxes(panel);
        EXPECT_FALSE(texts.empty()) << what << " has no text";
        for (const Box& text : texts) {
            EXPECT_GT(text.w, 0) << what << "'s text " << text << " is drawn in no font";
            EXPECT_GT(text.h, 0) << what << "'s text " << text << " is drawn in no font";
            EXPECT_TRUE(text.inside(band)) << what << "'s text " << text << " leaves its band " << band;
        }
        EXPECT_TRUE(band.inside(below_strip)) << what << "'s band " << band << " is not below the HUD's strip "
                                              << below_strip << " in the window";
    }

    Box below_strip;
};

TEST_F(MapEffectsContent, EveryEffectTheSceneFloatsHasAnAnimationThatEnds)
{
    // A shift, money spent, and each stat spent and gained.
    std::vector<std::string> effects{"gui/common/do_work", "gui/common/lost_money"};
    for (const char* stat : {"time_units", "morale", "magic_units"}) {
        effects.push_back(std::string("gui/common/spend_") + stat);
        effects.push_back(std::string("gui/common/get_") + stat);
    }
    for (const std::string& name : effects) {
        const vanto::quobel::a3d::AnimationRef animation = scene->scene_animation(name);
        EXPECT_NE(animation, nullptr) << name << " is missing: the effect dies unseen";
        if (animation == nullptr)
            continue;
        // It plays once and ends, as the effect that shows it does.
        vanto::quobel::a3d::AnimationRender player;
        player.set_animation(animation);
        EXPECT_GT(player.play_time(), 0.0f) << name;
        EXPECT_LE(player.play_time(), 2.0f) << name;
        EXPECT_FALSE(player.is_looping()) << name;
    }
}

TEST_F(MapEffectsContent, TheGoldSpellIsTracedAndScattersPiecesThatAClickGathers)
{
    const std::string group = "root/scenes/main/spells/global";
    std::string spell;
    for (const std::string& name : vanto::quobel_game::split_list(level_text(group, "spells")))
        if (name == "vezun" || name == "blagodat" || name == "pir")
            spell = name;
    ASSERT_FALSE(spell.empty()) << "no spell of the town starts the gold game";
    EXPECT_NE(managers.find("main")->find(group + "/" + spell + "/points"), nullptr)
        << spell << " has no shape to trace";

    const auto game = started<GatherGoldInputHandler>(spell);
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->items().empty()) << spell << "'s game lists no pieces";
    for (const GatherGoldItem& item : game->items())
        EXPECT_NE(scene->scene_animation("gui/common/gather_gold_" + item.name), nullptr)
            << "the piece " << item.name << " has no animation";

    // Pieces come within the first seconds; one is gathered at its middle.
    for (int step = 0; step < 40 && game->active_items().empty(); ++step)
        scene->on_update(0.1f);
    scene->on_update(0.3f);
    ASSERT_FALSE(game->active_items().empty()) << "no piece came";
    const ActiveGoldItem piece = game->active_items().front();
    ASSERT_NE(piece.player, nullptr);
    game->move_cursor({piece.x, piece.y}, false);
    game->on_press(false);
    EXPECT_TRUE(std::none_of(game->active_items().begin(), game->active_items().end(),
                             [&](const ActiveGoldItem& left) { return left.player == piece.player; }))
        << "a click at the middle of the piece " << piece.name << " did not gather it";
    EXPECT_NE(scene->scene_animation("gui/common/gather_gold_float_value"), nullptr)
        << "the gathered amount has no animation";

    ASSERT_NE(game->title_panel(), nullptr);
    ASSERT_NE(game->time_panel(), nullptr);
    ASSERT_NE(game->icons(), nullptr);
    const auto& icons = *game->icons();
    const Box band{icons.back_pos.x, icons.back_pos.y, icons.back_dim.width, icons.back_dim.height};
    expect_texts_on_band(game->title_panel()->panel(), band, "the gold game's title");
    expect_texts_on_band(game->time_panel()->panel(), band, "the gold game's time");
}

TEST_F(MapEffectsContent, TheTeleportsHintReadsOnItsBandBelowTheHudsStrip)
{
    // The picker waits only while the map has a building to go to.
    scene->add_object(std::make_shared<BuildingSceneObject>("ratusha"));
    const auto picker = started<TeleportInputHandler>("teleport");
    ASSERT_NE(picker, nullptr);
    picker->on_update(0.01f);
    ASSERT_NE(picker->hint_panel(), nullptr);
    gui::SpotsPanel& panel = picker->hint_panel()->panel();
    std::vector<Box> backs;
    for (const auto& spot : panel.spots())
        if (dynamic_cast<gui::SpotsPanelColorSpot*>(spot.get()) != nullptr)
            backs.push_back(box_of(panel, *spot));
    ASSERT_EQ(backs.size(), 1u);
    expect_texts_on_band(panel, backs.front(), "the teleport's hint");
}

} // namespace
