// The duel controls' content in the packed town level: the trail dot, the
// wand's star, each duel spell's picture beside its mask, and the spells
// book's back, plates and icons, laid out by the common layout, and the
// stadium's portrait of the next opponent on its card.

#include "game/base/GamePaths.h"
#include "game/duel/DuelPreload.h"
#include "game/duel/SpellRecognition.h"
#include "game/duel_screens/DrawSpellControl.h"
#include "game/duel_screens/DuelRoundAnimation.h"
#include "game/duel_screens/ShieldsPanel.h"
#include "game/duel_screens/SpellHint.h"
#include "game/duel_screens/SpellsBook.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/subject/SubjectCreater.h"
#include "game/subject/SubjectImage.h"
#include "game/samples/PackedSampleScreens.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"

#include "LoadedTownLevel.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/resources/ResourcesLoader.h"

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/imagelib/ImageLib.h"
#include "quobel/animation/A3dModel.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace vanto::quobel_game::vor_lane;

namespace {

const std::vector<std::string> duel_spells{"fire_ball", "lightning", "shit", "duhi", "zazemlen", "heal", "drain"};
const std::vector<std::string> global_spells{"home", "teleport", "fanatizm", "vezun", "obrazec"};

struct AllSpells : SpellsBookCatalogue {
    std::vector<std::string> spells(const std::string& group) const override
    {
        return group == "global" ? global_spells : duel_spells;
    }
    bool is_learned(const std::string&, const std::string&) const override { return true; }
    bool learning_complete(const std::string&, const std::string& spell) const override { return spell != "drain"; }
    std::optional<float> use_units(const std::string&, const std::string&) const override { return 5.0f; }
};

// Every spell of both books learned to its last lesson.
struct AllSpellsComplete : AllSpells {
    bool learning_complete(const std::string&, const std::string&) const override { return true; }
};

struct DuelControlsContent : game_content_test::LoadedTownLevel {};

// The relative luminance of a packed pixel's colour.
double duel_content_luminance(std::uint32_t pixel)
{
    const auto linear = [](std::uint32_t c) {
        const double v = static_cast<double>(c & 0xFFu) / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(pixel >> 16) + 0.7152 * linear(pixel >> 8) + 0.0722 * linear(pixel);
}

} // namespace

TEST_F(DuelControlsContent, EverySpellHasItsPictureBesideItsMaskAndFourIconLooks)
{
    const auto dot = scene->scene_image("spells/dot");
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->GetWidth(), 6);
    for (const std::string& spell : duel_spells) {
        const auto picture = scene->scene_image("spells/duel/" + spell);
        ASSERT_TRUE(picture) << spell;
        EXPECT_EQ(picture->GetWidth(), 128) << spell;
        EXPECT_TRUE(scene->scene_image("spells/duel/" + spell + "_mask")) << spell;
        for (const char* look : {"normal", "active", "selected", "disabled"})
            EXPECT_TRUE(scene->scene_image("gui/windows/spells_book/icons/" + spell + "_" + look)) << spell << look;
    }
    EXPECT_TRUE(scene->scene_image("gui/windows/spells_book/icons/_normal")) << "a shield without a spell of its own";

    const auto star = scene->scene_animation("gui/common/magic_wand_star");
    ASSERT_TRUE(star);
    vanto::quobel::a3d::AnimationRender render;
    render.set_animation(star);
    EXPECT_FLOAT_EQ(render.play_time(), 1.0f);
}

// A shield spell of the level guards the element whose shield carries its
// own name, so its panel in the duel shows its own icon.
TEST_F(DuelControlsContent, EveryShieldSpellGuardsTheElementItsIconStandsFor)
{
    load_level_properties("main");
    ASSERT_NE(managers.find("main"), nullptr);
    int shields = 0;
    for (const std::string& spell : duel_spells) {
        const std::string battle = duel_spell_battle_path("main", spell);
        vanto::quobel::QuobelPropertyHolder node(battle, "main");
        if (node.text("spells", "") != "defence")
            continue;
        ++shields;
        vanto::quobel::QuobelPropertyHolder defence(battle + "/defence", "main");
        EXPECT_EQ(shield_name_for_element(defence.text("type", "")), spell);
    }
    EXPECT_EQ(shields, 3) << "shit, duhi and zazemlen";
}

// The duel's result and the stadium's refusals come up over the opponent's
// figure and the stadium's texts: none of it shows through their panel.
TEST_F(DuelControlsContent, TheDuelsBoxesHideWhatLiesUnderThem)
{
    for (const char* box : {"duel_result", "cant_continue"}) {
        SCOPED_TRACE(box);
        vanto::quobel::QuobelPropertyHolder node(std::string("root/gui/message_box/") + box + "/back_panel/image",
                                                 vanto::quobel::common_property_manager_id);
        const auto panel = std::dynamic_pointer_cast<Kivo::MemoryImage>(scene->scene_image(node.text("image", "")));
        ASSERT_TRUE(panel);
        // Inside the rounded rim, across the panel.
        const int w = panel->GetWidth(), h = panel->GetHeight();
        for (int y = 12; y < h - 12; y += 8)
            for (int x = 12; x < w - 12; x += 8) {
                const std::uint32_t alpha = panel->GetBits()[y * w + x] >> 24;
                ASSERT_EQ(alpha, 255u) << "at " << x << ", " << y;
            }
    }
}

// The banner a duel ends with says which way it went: between its stars
// stand the light letters of its words, not the banner's colour alone.
// Every element's round has its animations on both sides, and the duel
// window's list holds them, so they wait with the others until the hero
// enters the stadium and load before the duel begins.
TEST_F(DuelControlsContent, EveryElementsRoundAnimationsAreInTheDuelWindowsList)
{
    DuelWindowPreload preload;
    preload.collect_delay_load_objects(level_data_path("main") + "/" + duel_window_folder + "/common.xml");
    const std::vector<std::string>& listed = preload.names();
    ASSERT_FALSE(listed.empty());
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    for (const char* side : {"hero", "opponent"})
        for (const char* element : {"fire", "water", "otvrat", "energo"})
            for (const char* kind : {"attack", "damage", "defence"}) {
                const std::string name =
                    duel_window_folder + "/" + side + "_" + element + "_" + kind;
                SCOPED_TRACE(name);
                EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end());
                EXPECT_TRUE(scene->scene_animation(name));
            }
}

// The duel preparation's item slots, in the list and the two chosen ones,
// hold every duel item's icon whole on their plate, in every look, and the
// two chosen slots stand apart.
TEST_F(DuelControlsContent, ThePreparationsSlotsHoldTheItemIconsWhole)
{
    const std::string screen = "root/gui/game_screens/duel/prepare_screen";
    vanto::quobel::QuobelPropertyHolder first(screen + "/selected_item_1", vanto::quobel::common_property_manager_id);
    vanto::quobel::QuobelPropertyHolder second(screen + "/selected_item_2", vanto::quobel::common_property_manager_id);
    const std::shared_ptr<Kivo::Image> slot = scene->scene_image("gui/windows/duel_road/slot_normal");
    ASSERT_TRUE(slot);
    EXPECT_GE(second.get_point("position", {0, 0}).x - first.get_point("position", {0, 0}).x, slot->GetWidth());
    for (const std::string& slot_node : {screen + "/items/button_common", screen + "/selected_item_1",
                                        screen + "/selected_item_2"}) {
        vanto::quobel::QuobelPropertyHolder icon(slot_node + "/icon", vanto::quobel::common_property_manager_id);
        for (const char* look : {"normal", "active", "selected", "disabled"}) {
            SCOPED_TRACE(slot_node + " " + look);
            const std::shared_ptr<Kivo::Image> plate = scene->scene_image(std::string("gui/windows/duel_road/slot_") + look);
            ASSERT_TRUE(plate);
            const vanto::math::Point2<int> at = icon.get_point(std::string(look) + "_position", {0, 0});
            for (const char* item : {"fire_amulet", "iron_ring"}) {
                const std::shared_ptr<Kivo::Image> picture =
                    scene->scene_image(std::string("gui/icons/goods/market/") + item + "_" + look);
                ASSERT_TRUE(picture) << item;
                EXPECT_GE(at.x, 0);
                EXPECT_GE(at.y, 0);
                EXPECT_LE(at.x + picture->GetWidth(), plate->GetWidth()) << item;
                EXPECT_LE(at.y + picture->GetHeight(), plate->GetHeight()) << item;
            }
        }
    }
}

TEST_F(DuelControlsContent, TheHerosLongestNamesStandWholeOnThePreparationPanelUnderTheSlots)
{
    const std::string screen = "root/gui/game_screens/duel/prepare_screen";
    vanto::quobel::QuobelPropertyHolder layout(screen + "/hero_name/text", vanto::quobel::common_property_manager_id);
    vanto::quobel::QuobelPropertyHolder look(screen + "/hero_name/text", vanto::quobel::lang_property_manager_id);
    const std::shared_ptr<Kivo::Font> font = resources->get_font(look.text("font", ""));
    ASSERT_TRUE(font);
    const std::shared_ptr<Kivo::Image> back = scene->scene_image("gui/windows/prepare_duel_back");
    const std::shared_ptr<Kivo::Image> slot = scene->scene_image("gui/windows/duel_road/slot_normal");
    ASSERT_TRUE(back && slot);
    const vanto::math::Point2<int> at = layout.get_point("position", {0, 0});
    const std::string align = layout.text("h_align", "left");
    int slots_bottom = 0;
    for (const char* node : {"/selected_item_1", "/selected_item_2"}) {
        vanto::quobel::QuobelPropertyHolder chosen(screen + node, vanto::quobel::common_property_manager_id);
        slots_bottom = std::max(slots_bottom, chosen.get_point("position", {0, 0}).y + slot->GetHeight());
    }
    // Twelve letters, as many as the wizard's box takes, of the widest.
    for (const std::u16string name : {u"WWWWWWWWWWWW", u"\u0416\u0416\u0416\u0416\u0416\u0416\u0416\u0416\u0416\u0416\u0416\u0416",
                                      u"\u0429\u0429\u0429\u0429\u0429\u0429\u0429\u0429\u0429\u0429\u0429\u0429", u"Ann"}) {
        const int width = font->StringWidth(name);
        const int left = align == "center" ? at.x - width / 2 : align == "right" ? at.x - width : at.x;
        EXPECT_GE(left, 0) << width;
        EXPECT_LE(left + width, back->GetWidth()) << width;
    }
    EXPECT_GE(at.y, slots_bottom) << "the name stands below the chosen items";
}

TEST_F(DuelControlsContent, TheOutcomeBannersCarryTheirWordsBetweenTheStars)
{
    for (const char* banner : {"banner_win", "banner_lose"}) {
        SCOPED_TRACE(banner);
        const std::unique_ptr<Kivo::ImageLib::Image> picture(
            Kivo::ImageLib::GetImage(std::string("data/game/levels/main/gui/windows/duel/") + banner, false));
        ASSERT_NE(picture, nullptr);
        const int w = picture->GetWidth(), h = picture->GetHeight();
        int light = 0;
        for (int y = h / 3; y < 2 * h / 3; ++y)
            for (int x = w / 4; x < 3 * w / 4; ++x) {
                const std::uint32_t p = picture->GetBits()[y * w + x];
                light += ((p >> 16) & 0xFF) > 0xD0 && ((p >> 8) & 0xFF) > 0xD0 && (p & 0xFF) > 0xC0;
            }
        EXPECT_GT(light, w * h / 50) << "no words between the stars";
    }
}

// Each side's shield panel shows the shield's icon on its plate: the icon
// lies within the plate's picture, and the plate shows round it.
TEST_F(DuelControlsContent, TheShieldPanelsIconSitsOnItsPlate)
{
    const std::string panel = "root/gui/game_screens/duel_2/current_shields";
    const auto icon = scene->scene_image("gui/windows/spells_book/icons/shit_normal");
    ASSERT_TRUE(icon);
    const int iw = icon->GetWidth(), ih = icon->GetHeight();
    for (const char* side : {"hero", "opponent"}) {
        SCOPED_TRACE(side);
        vanto::quobel::QuobelPropertyHolder node(panel, vanto::quobel::common_property_manager_id);
        const auto back = std::dynamic_pointer_cast<Kivo::MemoryImage>(
            scene->scene_image(node.text(std::string(side) + "_back_image", "")));
        ASSERT_TRUE(back);
        vanto::quobel::QuobelPropertyHolder back_node(panel + "/" + side + "/back",
                                                      vanto::quobel::common_property_manager_id);
        vanto::quobel::QuobelPropertyHolder icon_node(panel + "/" + side + "/icon",
                                                      vanto::quobel::common_property_manager_id);
        const auto origin = back_node.get_point("position", {0, 0});
        const auto at = icon_node.get_point("position", {0, 0});
        const int x = at.x - origin.x, y = at.y - origin.y;
        const int w = back->GetWidth(), h = back->GetHeight();
        ASSERT_TRUE(x >= 0 && y >= 0 && x + iw <= w && y + ih <= h)
            << "the icon at " << x << "; " << y << " passes the plate's " << w << " x " << h;
        // The round icon leaves its box's corners to the plate, and the
        // plate goes on a little beyond the icon's sides.
        const auto opaque = [&](int px, int py) { return (back->GetBits()[py * w + px] >> 24) > 128u; };
        for (const auto& [px, py] : {std::pair{x + 2, y + 2}, std::pair{x + iw - 3, y + 2}, std::pair{x + 2, y + ih - 3},
                                     std::pair{x + iw - 3, y + ih - 3}})
            EXPECT_TRUE(opaque(px, py)) << "no plate under the icon's corner at " << px << "; " << py;
        // The tab is as wide as the panel and rests flat against the
        // screen's edge, so that the edge cuts none of it.
        EXPECT_EQ(w, node.get_int("width", 0));
        const int edge = std::string(side) == "hero" ? 0 : w - 1;
        for (int py = 8; py < h - 8; ++py)
            EXPECT_TRUE(opaque(edge, py)) << "the tab leaves the screen's edge at " << edge << "; " << py;
    }
}

TEST_F(DuelControlsContent, TheBookListsTheDuelSpellsDownItsPanel)
{
    SpellsBookControl book(make_spell_brush(), "duel", "root/gui/spells_book", vanto::quobel::common_property_manager_id,
                           *scene, true, std::make_shared<AllSpells>());
    EXPECT_EQ(book.dimensions(), (vanto::math::Dimensions2<int>{380, 560}));
    ASSERT_EQ(book.entries.size(), duel_spells.size());
    int y = 0;
    for (const auto& entry : book.entries) {
        EXPECT_TRUE(entry.mask) << entry.spell_id;
        EXPECT_NE(entry.picture, entry.mask) << entry.spell_id;
        EXPECT_EQ(entry.button->position(), (vanto::math::Point2<int>{0, y})) << entry.spell_id;
        EXPECT_EQ(entry.button->dimensions(), (vanto::math::Dimensions2<int>{300, 56})) << entry.spell_id;
        y += 56 + 6;
    }
    EXPECT_EQ(book.entries.back().button->holder()->name(), "root/gui/spells_book/button_deny");
    EXPECT_EQ(book.entries.front().display_name, u"Fire ball");
    EXPECT_GT(book.close_button().extent().x, 0);
    EXPECT_EQ(book.panel().dimensions(), (vanto::math::Dimensions2<int>{300, 420}));
    EXPECT_EQ(book.content().dimensions().height, 7 * 56 + 6 * 6);
    EXPECT_EQ(book.close_button().position(), (vanto::math::Point2<int>{130, 506}));
}

// The book stands in the middle of the duel and global spell screens; the
// tooltip of each entry the cursor rests on covers none of the entries nor
// the cast screen's buttons beside the book (the one that opens it and
// Exit), and shows whole on the screen.
TEST_F(DuelControlsContent, AnEntrysTooltipCoversNoEntryOfTheCentredBook)
{
    std::vector<std::pair<vanto::math::Point2<int>, vanto::math::Dimensions2<int>>> buttons;
    for (const char* name : {"/open_book", "/exit"}) {
        vanto::quobel::QuobelPropertyHolder button(game_screen_layout_path("use_spell") + name,
                                                   vanto::quobel::common_property_manager_id);
        buttons.emplace_back(button.get_point("position", {0, 0}), button.get_dimensions("dimensions", {0, 0}));
    }
    for (const char* group : {"duel", "global"}) {
        SpellsBookControl book(make_spell_brush(), group, "root/gui/spells_book",
                               vanto::quobel::common_property_manager_id, *scene, true, std::make_shared<AllSpells>());
        book.set_position({(1024 - book.dimensions().width) / 2, (768 - book.dimensions().height) / 2});
        vanto::quobel::Input input;
        for (const auto& hovered : book.entries) {
            SCOPED_TRACE(hovered.spell_id);
            const vanto::math::Point2<int> at = hovered.button->absolute_position();
            input.set_position(
                {at.x + hovered.button->dimensions().width / 2, at.y + hovered.button->dimensions().height / 2});
            book.handle(vanto::quobel::PositionEvent(input, {0, 0}));
            ASSERT_EQ(book.hovered().value_or(""), hovered.spell_id);
            ASSERT_TRUE(book.shown_tooltip());
            const vanto::math::Point2<int> tip = book.shown_tooltip()->position();
            const vanto::math::Dimensions2<int> size = book.shown_tooltip()->dimensions();
            EXPECT_GE(tip.x, 0);
            EXPECT_GE(tip.y, 0);
            EXPECT_LE(tip.x + size.width, 1024);
            EXPECT_LE(tip.y + size.height, 768);
            const auto apart = [&](vanto::math::Point2<int> e, vanto::math::Dimensions2<int> d) {
                return tip.x >= e.x + d.width || e.x >= tip.x + size.width || tip.y >= e.y + d.height ||
                       e.y >= tip.y + size.height;
            };
            for (const auto& [button, button_size] : buttons)
                EXPECT_TRUE(apart(button, button_size))
                    << "the tooltip at " << tip.x << "; " << tip.y << " (" << size.width << " x " << size.height
                    << ") covers the cast screen's button at " << button.x << "; " << button.y;
            for (const auto& entry : book.entries)
                EXPECT_TRUE(apart(entry.button->absolute_position(), entry.button->dimensions()))
                    << "the tooltip at " << tip.x << "; " << tip.y << " (" << size.width << " x " << size.height
                    << ") covers " << entry.spell_id;
        }
    }
}

// The drawing control and the book over the packed content and the duel
// screen's layout: a fire ball's V drawn across the packed drawing area is
// recognised against the packed masks.
TEST_F(DuelControlsContent, AVDrawnInThePackedAreaIsTheFireBall)
{
    auto book = std::make_shared<SpellsBookControl>(make_spell_brush(), "duel", "root/gui/spells_book",
                                                    vanto::quobel::common_property_manager_id, *scene, true,
                                                    std::make_shared<AllSpells>());
    auto drawing = std::make_shared<DrawSpellControl>(*scene);
    vanto::quobel::QuobelPropertyHolder area("root/gui/game_screens/duel_2/draw_spell",
                                             vanto::quobel::common_property_manager_id);
    drawing->set_back_image(scene->scene_image(area.text("back_image", "")));
    drawing->set_draw_mask(scene->scene_image(area.text("mask_image", "")));
    drawing->set_position(area.get_point("position", {0, 0}));
    drawing->set_spells_book(book);
    EXPECT_EQ(drawing->dimensions(), (vanto::math::Dimensions2<int>{512, 384}));
    ASSERT_TRUE(drawing->draw_mask());
    EXPECT_TRUE(drawing->inside_draw_area({256, 192}));
    EXPECT_EQ(book->spells().size(), duel_spells.size());

    std::vector<std::string> sounds;
    drawing->play_sound = [&](const std::string& name) { sounds.push_back(name); };
    drawing->on_update(1.0f);
    const vanto::math::Point2<int> at = drawing->position();
    vanto::quobel::Input input;
    auto send = [&](auto event, vanto::math::Point2<int> p) {
        input.set_position({at.x + p.x, at.y + p.y});
        return drawing->handle(event).value();
    };
    // The V of the level's way points (0; 0), (60; 100), (120; 0), doubled.
    const std::vector<vanto::math::Point2<int>> corners{{136, 92}, {256, 292}, {376, 92}};
    EXPECT_TRUE(send(vanto::quobel::SelectPressEvent(input), corners[0]));
    for (std::size_t i = 1; i < corners.size(); ++i)
        for (int s = 1; s <= 40; ++s)
            send(vanto::quobel::PositionEvent(input, {0, 0}),
                 {corners[i - 1].x + (corners[i].x - corners[i - 1].x) * s / 40,
                  corners[i - 1].y + (corners[i].y - corners[i - 1].y) * s / 40});
    send(vanto::quobel::SelectReleaseEvent(input), corners.back());
    EXPECT_EQ(sounds, std::vector<std::string>{"duel_spell_applied"});
    EXPECT_TRUE(drawing->spell_applied);
    EXPECT_EQ(drawing->applied_spell, "fire_ball");
    ASSERT_TRUE(drawing->hint);
    EXPECT_TRUE(drawing->hint->active);
}

// The V as players draw it: across the whole area, small, off to a side,
// with bowed and trembling arms, and pausing at its point.  Each is the fire
// ball, whatever its size and place in the area.
TEST_F(DuelControlsContent, AVOfAnySizeAndPlaceInTheAreaIsTheFireBall)
{
    auto book = std::make_shared<SpellsBookControl>(make_spell_brush(), "duel", "root/gui/spells_book",
                                                    vanto::quobel::common_property_manager_id, *scene, true,
                                                    std::make_shared<AllSpells>());
    vanto::quobel::QuobelPropertyHolder area("root/gui/game_screens/duel_2/draw_spell",
                                             vanto::quobel::common_property_manager_id);
    using P = vanto::math::Point2<int>;
    struct Case {
        const char* name;
        P left, point, right;
        int steps;     // points per arm
        double bow;    // the arms' bow, in pixels at their middle
        int tremble;   // the hand's tremble, in pixels
        int pause;     // moves that stay on the point
    };
    const Case cases[] = {
        {"across the whole area", {8, 8}, {256, 376}, {504, 8}, 60, 0, 0, 0},
        {"across the area, quickly", {8, 8}, {256, 376}, {504, 8}, 6, 0, 0, 0},
        {"across the area by hand", {14, 20}, {250, 368}, {498, 12}, 90, 18, 3, 8},
        {"small in the middle", {226, 172}, {256, 222}, {286, 172}, 12, 0, 0, 0},
        {"off to the lower right", {360, 240}, {420, 340}, {480, 240}, 30, 0, 0, 0},
        {"off to the upper left", {20, 20}, {80, 120}, {140, 20}, 30, 4, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto drawing = std::make_shared<DrawSpellControl>(*scene);
        drawing->set_back_image(scene->scene_image(area.text("back_image", "")));
        drawing->set_draw_mask(scene->scene_image(area.text("mask_image", "")));
        drawing->set_position(area.get_point("position", {0, 0}));
        drawing->set_spells_book(book);
        drawing->on_update(1.0f);
        const P at = drawing->position();
        vanto::quobel::Input input;
        auto send = [&](auto event, P p) {
            input.set_position({at.x + p.x, at.y + p.y});
            return drawing->handle(event).value();
        };
        ASSERT_TRUE(send(vanto::quobel::SelectPressEvent(input), c.left));
        int n = 0;
        const P arms[2][2] = {{c.left, c.point}, {c.point, c.right}};
        for (int arm = 0; arm < 2; ++arm) {
            const P a = arms[arm][0], b = arms[arm][1];
            const double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
            for (int s = 1; s <= c.steps; ++s) {
                const double t = double(s) / c.steps;
                const double bow = c.bow * 4 * t * (1 - t);
                const int wobble = c.tremble == 0 ? 0 : ((n++ * 7) % (2 * c.tremble + 1)) - c.tremble;
                send(vanto::quobel::PositionEvent(input, {0, 0}),
                     {static_cast<int>(std::lround(a.x + dx * t - dy / length * bow)) + wobble,
                      static_cast<int>(std::lround(a.y + dy * t + dx / length * bow)) - wobble});
            }
            if (arm == 0)
                for (int k = 0; k < c.pause; ++k)
                    send(vanto::quobel::PositionEvent(input, {0, 0}), c.point);
        }
        send(vanto::quobel::SelectReleaseEvent(input), c.right);
        EXPECT_TRUE(drawing->spell_applied);
        EXPECT_EQ(drawing->applied_spell, "fire_ball");
    }
}


// Every spell of both books as a hand draws it, recognised with the
// thresholds the duel's drawing area and the town's casting screen read
// from their layouts: large and trembling, small and quick, bowed and the
// other way round, a closed shape from another corner, and the last stroke
// a little short, as a hand stops early.  Each is its own spell.  Shapes of
// no spell (a circle, a diagonal, a zigzag of five strokes, a star, a
// scribble) cast nothing.
TEST_F(DuelControlsContent, EverySpellDrawnByHandIsItselfAndOtherShapesCastNothing)
{
    using P = vanto::math::Point2<int>;
    using Corners = std::vector<std::pair<double, double>>; // in a 0..1 box
    struct Book {
        const char* group;
        const char* layout;
        std::vector<std::pair<std::string, Corners>> spells;
    };
    const Book books[] = {
        {"duel",
         "root/gui/game_screens/duel_2/draw_spell",
         {{"fire_ball", {{0, 0}, {0.5, 1}, {1, 0}}},
          {"lightning", {{0, 0}, {1, 0.33}, {0, 0.67}, {1, 1}}},
          {"shit", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
          {"duhi", {{0.5, 0}, {1, 1}, {0, 1}, {0.5, 0}}},
          {"zazemlen", {{0, 0}, {0, 1}, {1, 1}}},
          {"heal", {{0.5, 0}, {0.5, 1}, {0, 0.5}, {1, 0.5}}},
          {"drain", {{0, 1}, {0.25, 0}, {0.5, 1}, {0.75, 0}, {1, 1}}}}},
        {"global",
         "root/gui/game_screens/use_spell",
         {{"home", {{0, 1}, {0.5, 0}, {1, 1}}},
          {"teleport", {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
          {"fanatizm", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
          {"vezun", {{0, 0.5}, {0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}}},
          {"obrazec", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}}}},
    };
    struct Hand {
        const char* name;
        int left, top, width, height;
        int step;         // pixels between two moves, varied by up to half
        int tremble;      // the hand's tremble, in pixels
        double bow;       // each stroke's bow at its middle, in pixels
        bool reversed;    // drawn from the last corner back to the first
        bool rotated;     // a closed shape started at its second corner
        double short_end; // the share of the last stroke left undrawn
    };
    const Hand hands[] = {
        {"large and trembling", 24, 20, 460, 340, 5, 3, 0, false, false, 0},
        {"small and quick", 300, 230, 90, 80, 14, 1, 0, false, false, 0},
        {"bowed, the other way round", 80, 60, 300, 240, 7, 2, 9, true, false, 0},
        {"from another corner", 120, 40, 280, 260, 6, 2, 5, false, true, 0},
        {"the last stroke a little short", 60, 50, 320, 260, 6, 2, 4, false, false, 0.2},
    };
    const auto hand_stroke = [](Corners corners, const Hand& h) {
        if (h.rotated && corners.front() == corners.back()) {
            corners.pop_back();
            std::rotate(corners.begin(), corners.begin() + 1, corners.end());
            corners.push_back(corners.front());
        }
        if (h.reversed)
            std::reverse(corners.begin(), corners.end());
        std::vector<P> stroke;
        int n = 0;
        for (std::size_t i = 1; i < corners.size(); ++i) {
            const double ax = h.left + corners[i - 1].first * h.width, ay = h.top + corners[i - 1].second * h.height;
            double bx = h.left + corners[i].first * h.width, by = h.top + corners[i].second * h.height;
            const bool last = i + 1 == corners.size();
            if (last) {
                bx -= (bx - ax) * h.short_end;
                by -= (by - ay) * h.short_end;
            }
            const double dx = bx - ax, dy = by - ay, length = std::sqrt(dx * dx + dy * dy);
            for (double d = 0; d < length; d += h.step + (n % 3 - 1) * h.step / 2) {
                const double t = d / length, bow = h.bow * 4 * t * (1 - t);
                const int shake = h.tremble == 0 ? 0 : ((n * 7) % (2 * h.tremble + 1)) - h.tremble;
                ++n;
                stroke.push_back({static_cast<int>(std::lround(ax + dx * t - dy / length * bow)) + shake,
                                  static_cast<int>(std::lround(ay + dy * t + dx / length * bow)) - shake});
            }
            if (last)
                stroke.push_back({static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by))});
        }
        return stroke;
    };

    Corners circle;
    for (int i = 0; i <= 40; ++i)
        circle.push_back({0.5 + 0.5 * std::cos(i * 0.157), 0.5 + 0.5 * std::sin(i * 0.157)});
    const std::vector<std::pair<std::string, Corners>> others{
        {"a circle", circle},
        {"a diagonal", {{0, 0}, {1, 1}}},
        {"a zigzag of five strokes", {{0, 0}, {1, 0.2}, {0, 0.4}, {1, 0.6}, {0, 0.8}, {1, 1}}},
        {"a star", {{0.5, 0}, {0.8, 1}, {0, 0.35}, {1, 0.35}, {0.2, 1}, {0.5, 0}}},
        {"a scribble", {{0, 0.3}, {0.8, 0}, {0.2, 0.9}, {1, 0.6}, {0.1, 0.1}, {0.9, 1}, {0.4, 0}}},
    };
    auto brush = make_spell_brush();
    for (const Book& b : books) {
        auto book = std::make_shared<SpellsBookControl>(make_spell_brush(), b.group, "root/gui/spells_book",
                                                        vanto::quobel::common_property_manager_id, *scene, true,
                                                        std::make_shared<AllSpellsComplete>());
        const std::vector<SpellCandidate> candidates = book->candidates();
        ASSERT_EQ(candidates.size(), b.spells.size()) << b.group;
        vanto::quobel::QuobelPropertyHolder layout(b.layout, vanto::quobel::common_property_manager_id);
        const RecognitionThresholds thresholds{layout.get_float("min_equal_prc", 0.7f),
                                               layout.get_float("max_not_equal_prc", 0.3f)};
        const auto cast = [&](const Corners& corners, const Hand& h) {
            const std::optional<std::size_t> chosen =
                recognise_spell(hand_stroke(corners, h), brush.get(), candidates, thresholds);
            return chosen ? candidates[*chosen].id : std::string("nothing");
        };
        for (const Hand& h : hands) {
            for (const auto& [spell, corners] : b.spells) {
                SCOPED_TRACE(spell + ", " + h.name);
                EXPECT_EQ(cast(corners, h), spell);
            }
            for (const auto& [shape, corners] : others) {
                SCOPED_TRACE(std::string(b.group) + ": " + shape + ", " + h.name);
                EXPECT_EQ(cast(corners, h), "nothing");
            }
        }
    }
}


// A hit's damage number reads on either side of the duel: drawn at its place
// over the stadium while it stands whole, the number's colour stands out
// from what lies round its strokes (a contrast of 3 or more), and its digits
// stand taller than the 12 pixels of its font's own.
TEST_F(DuelControlsContent, TheDamageNumbersStandOutOverTheStadiumOnBothSides)
{
    const std::string screen = "root/gui/game_screens/duel_2";
    const vanto::properties::PropertyManager* lang =
        vanto::quobel::PropertyManagers::find_by_id(vanto::quobel::lang_property_manager_id);
    ASSERT_NE(lang, nullptr);
    const vanto::properties::Properties* style = lang->find(screen + "/attacked_value/value");
    const vanto::properties::Property* colour = style ? style->find("color") : nullptr;
    int red = 0, green = 0, blue = 0;
    ASSERT_TRUE(colour != nullptr && std::sscanf(colour->value().c_str(), "%d; %d; %d", &red, &green, &blue) == 3);
    const auto text_colour = [&](std::uint32_t p) {
        return std::abs(static_cast<int>((p >> 16) & 0xFF) - red) + std::abs(static_cast<int>((p >> 8) & 0xFF) - green) +
                   std::abs(static_cast<int>(p & 0xFF) - blue) <
               80;
    };
    const auto backdrop = scene->scene_animation("gui/windows/duel/background");
    ASSERT_TRUE(backdrop);
    vanto::quobel::QuobelPropertyHolder layout(screen, vanto::quobel::common_property_manager_id);
    for (const char* side : {"hero_attacked_value_pos", "opponent_attacked_value_pos"}) {
        SCOPED_TRACE(side);
        Kivo::MemoryImage frame;
        frame.Create(1024, 768);
        frame.Clear();
        Kivo::Graphics g(&frame);
        vanto::quobel::a3d::AnimationRender stadium;
        stadium.set_animation(backdrop);
        stadium.draw(g);
        AttackedValueRenderable value(*scene, 14.0f, screen + "/attacked_value");
        ASSERT_FALSE(value.is_dead());
        const vanto::math::Point2<int> at = layout.get_point(side, {0, 0});
        value.player().set_position(static_cast<float>(at.x), static_cast<float>(at.y));
        value.update(0.3f);
        value.draw(g);

        const std::uint32_t* bits = frame.GetBits();
        const auto pixel = [&](int x, int y) { return bits[y * 1024 + x]; };
        int left = 1024, right = -1, top = 768, bottom = -1, strokes = 0;
        double text = 0.0;
        for (int y = std::max(at.y - 90, 0); y < std::min(at.y + 40, 768); ++y)
            for (int x = std::max(at.x - 60, 0); x < std::min(at.x + 60, 1024); ++x)
                if (text_colour(pixel(x, y))) {
                    ++strokes;
                    text += duel_content_luminance(pixel(x, y));
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GT(strokes, 20) << "no number drawn";
        // What the number stands on: the middle of the other pixels of its box.
        std::vector<double> ground;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (!text_colour(pixel(x, y)))
                    ground.push_back(duel_content_luminance(pixel(x, y)));
        ASSERT_FALSE(ground.empty());
        std::nth_element(ground.begin(), ground.begin() + static_cast<std::ptrdiff_t>(ground.size() / 2), ground.end());
        const double stroke = text / strokes;
        const double round = ground[ground.size() / 2];
        EXPECT_GE((std::max(stroke, round) + 0.05) / (std::min(stroke, round) + 0.05), 3.0);
        EXPECT_GE(bottom - top + 1, 16) << "digits no taller than the font's";
    }
}

TEST_F(DuelControlsContent, TheStadiumsOpponentStandsTallOnItsCardLeftOfItsValues)
{
    // The stadium's screen draws the next opponent on the card of the
    // stadium's room, which the building's screen shows from (112, 84):
    // a portrait a player can make out, on the card and left of the values.
    const std::string screen = "root/gui/game_screens/duel_building";
    vanto::quobel::QuobelPropertyHolder layout(screen, vanto::quobel::common_property_manager_id);
    vanto::quobel::QuobelPropertyHolder values(screen + "/opponent_info/opponent_name",
                                               vanto::quobel::common_property_manager_id);
    const vanto::math::Point2<int> at = layout.get_point("position", {0, 0});
    const vanto::math::Point2<int> portrait = layout.get_point("opponent_image_pos", {0, 0});
    const float scale = layout.get_float("opponent_image_scale", 1.0f);
    const int values_x = values.get_point("position", {0, 0}).x;
    const std::unique_ptr<Kivo::ImageLib::Image> room(
        Kivo::ImageLib::GetImage("data/game/levels/main/gui/windows/building_screen_anims/stadion_interior", false));
    ASSERT_NE(room, nullptr);
    const int room_x = 112, room_y = 84;
    const auto room_pixel = [&](int x, int y) {
        const int rx = at.x + x - room_x, ry = at.y + y - room_y;
        EXPECT_TRUE(rx >= 0 && ry >= 0 && rx < room->GetWidth() && ry < room->GetHeight());
        return rx >= 0 && ry >= 0 && rx < room->GetWidth() && ry < room->GetHeight()
                   ? room->GetBits()[ry * room->GetWidth() + rx] & 0xFFFFFFu
                   : 0u;
    };
    // The card's colour where the values begin.
    const vanto::math::Point2<int> name_at = values.get_point("position", {0, 0});
    const std::uint32_t card = room_pixel(name_at.x, name_at.y);
    const auto on_card = [&](std::uint32_t p) {
        return std::abs(static_cast<int>((p >> 16) & 0xFF) - static_cast<int>((card >> 16) & 0xFF)) +
                   std::abs(static_cast<int>((p >> 8) & 0xFF) - static_cast<int>((card >> 8) & 0xFF)) +
                   std::abs(static_cast<int>(p & 0xFF) - static_cast<int>(card & 0xFF)) <
               24;
    };
    // The opponents' pictures are made of the character parts.
    const auto parts = std::make_shared<SubjectCreater>();
    set_subject_data_provider(parts);
    scene->activate();
    for (const char* opponent : {"stadium_rival_1", "stadium_rival_2", "stadium_rival_3"}) {
        SCOPED_TRACE(opponent);
        const std::shared_ptr<Kivo::Image> picture = scene->characters().get_character(opponent).create_image();
        ASSERT_TRUE(picture);
        const int width = static_cast<int>(static_cast<float>(picture->GetWidth()) * scale);
        const int height = static_cast<int>(static_cast<float>(picture->GetHeight()) * scale);
        EXPECT_GE(height, 150) << "a thumbnail in a corner of the card";
        EXPECT_LE(portrait.x + width, values_x) << "over the values";
        for (const auto& [x, y] : {std::pair{portrait.x, portrait.y}, std::pair{portrait.x + width - 1, portrait.y},
                                   std::pair{portrait.x, portrait.y + height - 1},
                                   std::pair{portrait.x + width - 1, portrait.y + height - 1}})
            EXPECT_TRUE(on_card(room_pixel(x, y))) << "off the card at " << x << ", " << y;
    }
    scene->deactivate();
    set_subject_data_provider(nullptr);
}
