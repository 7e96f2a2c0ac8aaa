// The current shields panel: shields up at its making stand at once, later
// ones slide in at 100 px/s, ended ones wait for the round to be over and
// slide out while the rest close up, and hovering shows a tooltip kept
// inside the screen.

#include "game/duel_screens/ShieldsPanel.h"
#include "game/duel_screens/DuelControlsFixture.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/duel/DuelSpells.h"

#include "framework/app/KivoAppBase.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace duel_controls_test;
using vanto::math::Point2;

namespace {

// Puts defence spells on the two duel participants, raises the round number and steps a
// DuelCurrentShieldsControl by hand to follow where its panels stand. The control compares the
// participants' spells with its own maps when the round changes, so a test changes the spells,
// then the round, then calls on_update(). Motion depends on the time given to each update, which
// makes every position below exact. The hero's panels stand at the left edge and the opponent's
// mirror them at the right.
const std::string layout = "root/gui/game_screens/duel_2/current_shields";

// Adds the duel to the plain controls fixture, in progress and at round 2, so that a test can go
// on to round 3 to have its changes noticed.
struct ShieldsPanel : DuelControlsFixture {
    std::shared_ptr<DuelOpponentsSceneObject> duels = std::make_shared<DuelOpponentsSceneObject>();
    int made = 0;

    void SetUp() override
    {
        DuelControlsFixture::SetUp();
        scene->add_object(duels);
        // The 65 px width decides the off-screen places: -65 for the hero, the application's width
        // for the opponent.
        scene->images["gui/windows/duel/pipka_back"] = spot_test::solid(65, 70);
        scene->images["gui/windows/duel/pipka_back_inverted"] = spot_test::solid(65, 70);
        duels->duel.in_progress = true;
        duels->duel.round = 2;
    }

    // A defence spell of the element on the side.
    void shield(DuelParticipant& side, const std::string& element, const std::string& value = "8")
    {
        // The counter gives every shield its own name and so its own property nodes; two shields
        // of one element do not write into each other.
        const std::string name = "shield_" + std::to_string(++made);
        const std::string path = "root/scenes/main/spells/duel/" + name + "/battle";
        auto* level = managers.find("main");
        // The "spells" property of the battle node names the child node that holds the element,
        // value and duration, so the two strings have to agree.
        property_test::add(level->create_node(path), "spells", "defence");
        auto* node = level->create_node(path + "/defence");
        property_test::add(node, "type", element);
        property_test::add(node, "value", value);
        property_test::add(node, "duration", "2");
        // The nodes must be complete before this call, which is given only the manager, the kind
        // and the name.
        side.add_spell(create_duel_spell("main", "defence", name));
    }
    DuelParticipant& hero() { return duels->duel.hero; }
    DuelParticipant& opponent() { return duels->duel.opponent; }

    // A missing shield, or one without a panel yet, gives a point far outside the places tested,
    // so a comparison fails cleanly instead of reading a null pointer.
    static Point2<int> at(const DuelCurrentShieldsControl::ShieldMap& map, const std::string& element)
    {
        auto it = map.find(element);
        if (it == map.end() || !it->second->panel)
            return {-9999, -9999};
        return it->second->panel->origin();
    }
    static int app_width() { return Kivo::gApp->width; }
};

} // namespace

TEST_F(ShieldsPanel, ShieldsUpAtTheStartStandAtOnceStackedFromFirstPos)
{
    // The position is set before the control is made, as the shields are added before it too.
    set_layout(layout, "first_pos", "7; 400");
    shield(hero(), "water");
    shield(hero(), "energo");
    shield(opponent(), "otvrat");
    DuelCurrentShieldsControl panel(*scene, layout);
    EXPECT_EQ(panel.last_round(), 2);
    ASSERT_EQ(panel.hero_shields().size(), 2u);
    // A shield already up when the control is made skips the slide.
    EXPECT_FALSE(panel.hero_shields().at("water")->sliding_in);
    EXPECT_FLOAT_EQ(panel.hero_shields().at("water")->value, 8.0f);
    EXPECT_EQ(panel.hero_shields().at("water")->rounds_left, 2u);

    panel.on_update(0.01f);
    // Key order: "energo" before "water".
    EXPECT_EQ(at(panel.hero_shields(), "energo"), (Point2<int>{7, 400}));
    // The second place is 80 px below the first, with backs 70 px high. The map's key order
    // decides the place, not the order in which the spells were added.
    EXPECT_EQ(at(panel.hero_shields(), "water"), (Point2<int>{7, 480}));
    // The opponent takes only the y from first_pos in this case: x is the screen's width less the
    // panel's 65 px, not 7 px in from the edge.
    EXPECT_EQ(at(panel.opponent_shields(), "otvrat"), (Point2<int>{app_width() - 65, 400}));
    // Nothing changes while the round counter stays.
    shield(hero(), "otvrat");
    panel.on_update(0.01f);
    EXPECT_EQ(panel.hero_shields().size(), 2u);
}

TEST_F(ShieldsPanel, ALaterShieldSlidesInAt100PixelsASecondAndAtLeastOnePixel)
{
    DuelCurrentShieldsControl panel(*scene, layout);
    // The control is its own answer when it is seen through the DuelShieldsPanel interface.
    EXPECT_EQ(static_cast<DuelShieldsPanel&>(panel).control(), &panel);
    EXPECT_TRUE(panel.hero_shields().empty());
    shield(hero(), "water");
    shield(opponent(), "water");
    // The new round is what makes the control look at the spells again.
    duels->duel.round = 3;
    panel.on_update(0.1f); // the panels are made off screen
    // The update that makes a panel does not move it, although 0.1 s would be worth 10 px.
    EXPECT_EQ(at(panel.hero_shields(), "water"), (Point2<int>{-65, 400}));
    EXPECT_EQ(at(panel.opponent_shields(), "water"), (Point2<int>{app_width(), 400}));
    panel.on_update(0.001f);
    // 0.001 s at 100 px/s is 0.1 px, which would round to no movement at all; the least step of
    // one pixel gives -64.
    EXPECT_EQ(at(panel.hero_shields(), "water").x, -64) << "at least a pixel";
    EXPECT_EQ(at(panel.opponent_shields(), "water").x, app_width() - 1);
    std::vector<int> xs;
    for (int i = 0; i < 8; ++i) {
        panel.on_update(0.1f);
        xs.push_back(at(panel.hero_shields(), "water").x);
    }
    // Ten px per update from -64; the step from -4 would reach 6 and is stopped at 0, where the
    // panel stays.
    EXPECT_EQ(xs, (std::vector<int>{-54, -44, -34, -24, -14, -4, 0, 0}));
    EXPECT_FALSE(panel.hero_shields().at("water")->sliding_in);
    EXPECT_EQ(at(panel.opponent_shields(), "water").x, app_width() - 65);
}

TEST_F(ShieldsPanel, AnEndedShieldWaitsForTheRoundThenSlidesOutAndTheRestCloseUp)
{
    shield(hero(), "energo");
    shield(hero(), "water");
    DuelCurrentShieldsControl panel(*scene, layout);
    panel.on_update(0.01f);
    ASSERT_EQ(at(panel.hero_shields(), "water").y, 480);

    // The energo shield ends in the next round.
    hero() = DuelParticipant("hero");
    shield(hero(), "water");
    duels->duel.round = 3;
    panel.round_over = false;
    panel.on_update(0.2f);
    ASSERT_EQ(panel.hero_shields().size(), 2u);
    EXPECT_TRUE(panel.hero_shields().at("energo")->leaving);
    // Marked as leaving but not moved, although 0.2 s would be worth 20 px.
    EXPECT_EQ(at(panel.hero_shields(), "energo"), (Point2<int>{0, 400})) << "waits for round_over";
    panel.round_over = true;
    panel.on_update(0.2f);
    EXPECT_EQ(at(panel.hero_shields(), "energo").x, -20);
    // Water keeps its place while energo is still sliding out.
    EXPECT_EQ(at(panel.hero_shields(), "water").y, 480);
    for (int i = 0; i < 2; ++i)
        panel.on_update(0.2f);
    // At -60 the last 5 px of the 65 px panel still show, so the entry has to stay in the map.
    ASSERT_EQ(panel.hero_shields().size(), 2u) << "at -60 still on screen";
    panel.on_update(0.2f);
    ASSERT_EQ(panel.hero_shields().size(), 1u);
    // The next step takes energo to -80, fully outside. It is removed, and water takes the first
    // place in the same update.
    EXPECT_EQ(at(panel.hero_shields(), "water"), (Point2<int>{0, 400})) << "closed up";

    // A duel no longer in progress lets every shield go.
    duels->duel.in_progress = false;
    duels->duel.round = 4;
    panel.on_update(0.01f);
    // The water spell is still on the hero; it is the end of the duel that sends its panel away.
    EXPECT_TRUE(panel.hero_shields().at("water")->leaving);
}

TEST_F(ShieldsPanel, EachElementHasItsShieldsIconAndAnUnknownOneAnEmptyName)
{
    struct Case {
        const char* element;
        const char* shield;
    };
    const Case cases[] = {{"water", "shit"}, {"otvrat", "duhi"}, {"energo", "zazemlen"}, {"fire", ""}, {"", ""}};
    // An element without a shield gives an empty string rather than an error, and so does an empty
    // element.
    for (const Case& c : cases)
        EXPECT_EQ(shield_name_for_element(c.element), c.shield) << c.element;

    const auto plain = spot_test::solid(30, 30);
    const auto water = spot_test::solid(30, 30);
    // With an empty shield name the icon's path becomes "icons/_normal", so a picture is
    // registered there for "fire" to find.
    scene->images["gui/windows/spells_book/icons/_normal"] = plain;
    scene->images["gui/windows/spells_book/icons/shit_normal"] = water;
    shield(hero(), "fire");
    shield(hero(), "water");
    DuelCurrentShieldsControl panel(*scene, layout);
    panel.on_update(0.01f);
    auto icon_of = [&](const std::string& element) {
        auto& spots = panel.hero_shields().at(element)->panel->spots();
        // The icon is the last spot of a panel and the back its first. Both pictures are 30 x 30,
        // so only comparing the pointers tells them apart.
        auto* icon = dynamic_cast<vanto::quobel_game::gui::SpotsPanelImageSpot*>(spots.back().get());
        return icon ? icon->image() : nullptr;
    };
    EXPECT_EQ(icon_of("fire"), plain);
    EXPECT_EQ(icon_of("water"), water);
}

TEST_F(ShieldsPanel, AHoveredShieldThatSlidesOutTakesItsTooltipWithIt)
{
    shield(hero(), "water");
    DuelCurrentShieldsControl panel(*scene, layout);
    panel.on_update(0.01f);
    move(panel, {10, 410});
    ASSERT_TRUE(panel.shown_tooltip());
    // The shield ends while the pointer rests on it. No further move is sent until it is gone, so
    // the updates alone must let go of the tooltip.
    hero() = DuelParticipant("hero");
    duels->duel.round = 3;
    // 20 px per update clears the 65 px panel well within ten; the limit keeps a panel that never
    // leaves from hanging the test.
    for (int i = 0; i < 10 && !panel.hero_shields().empty(); ++i)
        panel.on_update(0.2f);
    EXPECT_TRUE(panel.hero_shields().empty());
    EXPECT_EQ(panel.hovered(), nullptr);
    // hovered() points at an entry of the map, so it has to be cleared with the entry or it would
    // be left dangling.
    EXPECT_FALSE(panel.shown_tooltip());
    EXPECT_FALSE(move(panel, {10, 410})) << "nothing left to hover";
}

TEST_F(ShieldsPanel, TheLayoutMayNameThePanelsBacks)
{
    const auto hero_back = spot_test::solid(60, 60);
    const auto opponent_back = spot_test::solid(60, 60);
    scene->images["gui/duel/hero_plate"] = hero_back;
    scene->images["gui/duel/opponent_plate"] = opponent_back;
    // The names are set before the control is made and take the place of the default back for each
    // side.
    set_layout(layout, "hero_back_image", "gui/duel/hero_plate");
    set_layout(layout, "opponent_back_image", "gui/duel/opponent_plate");
    shield(hero(), "water");
    shield(opponent(), "water");
    DuelCurrentShieldsControl panel(*scene, layout);
    panel.on_update(0.01f);
    auto back_of = [](const DuelCurrentShieldsControl::ShieldMap& map) {
        auto& spots = map.at("water")->panel->spots();
        auto* back = dynamic_cast<vanto::quobel_game::gui::SpotsPanelImageSpot*>(spots.front().get());
        return back ? back->image() : nullptr;
    };
    EXPECT_EQ(back_of(panel.hero_shields()), hero_back);
    EXPECT_EQ(back_of(panel.opponent_shields()), opponent_back);
}

TEST_F(ShieldsPanel, HoveringShowsOneTooltipKeptInsideTheScreen)
{
    shield(hero(), "water");
    shield(opponent(), "energo");
    DuelCurrentShieldsControl panel(*scene, layout);
    panel.on_update(0.01f);

    // The move is not taken even over a shield, so the answer says nothing about hovering; the
    // tooltip has to be asked for.
    EXPECT_FALSE(move(panel, {10, 410}));
    ASSERT_TRUE(panel.shown_tooltip());
    EXPECT_EQ(panel.hovered(), panel.hero_shields().at("water").get());
    EXPECT_EQ(panel.shown_tooltip()->parent(), &panel);
    EXPECT_EQ(panel.shown_tooltip()->position(), (Point2<int>{0, 0}));
    const auto* first = panel.shown_tooltip().get();
    move(panel, {20, 420});
    // Moving about on the same shield keeps the tooltip object; it is not made anew for each move.
    EXPECT_EQ(panel.shown_tooltip().get(), first);
    move(panel, {500, 100});
    EXPECT_FALSE(panel.shown_tooltip());
    EXPECT_EQ(panel.hovered(), nullptr);

    struct Case {
        const char* pos;
        bool clamped_right;
    };
    // One position lies beyond the upper left corner, the other beyond the lower right, so both
    // ends of the limit are tried on both axes.
    const Case cases[] = {{"-5; -7", false}, {"100000; 100000", true}};
    for (const Case& c : cases) {
        set_layout(layout, "tooltip_opponent_info_pos", c.pos);
        // Leaving first drops the tooltip of the previous row, so that the next move makes one
        // with the new position.
        move(panel, {500, 100});
        // The opponent's panel takes the last 65 px of the width from y 400 to 470, so 30 px in
        // from the edge at y 430 is on it.
        move(panel, {app_width() - 30, 430});
        ASSERT_TRUE(panel.shown_tooltip()) << c.pos;
        const auto size = panel.shown_tooltip()->dimensions();
        // The limit uses the tooltip's own size: its far corner ends at the screen's corner.
        // Negative positions come back to 0.
        const Point2<int> expected = c.clamped_right
                                         ? Point2<int>{app_width() - size.width, Kivo::gApp->height - size.height}
                                         : Point2<int>{0, 0};
        EXPECT_EQ(panel.shown_tooltip()->position(), expected) << c.pos;
    }
}
