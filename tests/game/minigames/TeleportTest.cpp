// The teleport picker: taking the map over, the outline of the building
// under the pointer, the choice, the ways it ends without a teleport (also
// after a reload) and its saved form; the teleport's animation, and a save
// half way through it.

#include "game/minigames/Teleport.h"

#include "MiniGameFixture.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/minigames/GatherGold.h"
#include "game/town/MapObjects.h"
#include "game/town/SubjectRenderable.h"
#include "game/town/TownRenderables.h"
#include "game_framework/render/ImageRenderable.h"
#include "vanto/Factory.h"

#include <gtest/gtest.h>

using namespace minigame_test;
using vanto::math::Point2;

namespace {

// A building hit over its rectangle, whatever its picture.
struct BoxBuilding : BuildingSceneObject {
    BoxBuilding(std::string name, int w_, int h_) : BuildingSceneObject(std::move(name)), w(w_), h(h_) {}
    // The box is half open: a building 100 wide at x = 0 is hit from 0 to 99 and missed at 100.
    // Being independent of the picture, it lets a building without an image be hovered.
    bool hit_test(const Point2<int>& p) const override
    {
        return p.x >= position().x && p.x < position().x + w && p.y >= position().y && p.y < position().y + h;
    }
    int w, h;
};

// Tests lay out buildings with building(), add the picker with start() and then call it directly.
// The checks read the recorders of the fixture (added, attached, detached, cursors, spells), which
// go on collecting until a test clears them, so a loop over cases has to empty them itself.
struct Teleport : MiniGameFixture {
    // A building at (x, y); with a picture, an opaque image of its size.
    std::shared_ptr<BoxBuilding> building(const std::string& name, int x, int y, int w, int h, bool picture = true)
    {
        // The image is filed under the building's name and has to be there before the scene update
        // in start(), which is when the pictures are built.
        if (picture)
            scene->images[name] = anim_test::solid_image(w, h, 0xFF806040);
        auto b = std::make_shared<BoxBuilding>(name, w, h);
        scene->add_object(b);
        b->set_position({x, y});
        return b;
    }
    std::shared_ptr<TeleportInputHandler> start()
    {
        scene->on_update(0.0f); // the buildings build their pictures
        auto picker = std::make_shared<TeleportInputHandler>();
        // Adding the picker is enough to make it take the map over; no further update is needed
        // for the map input to be suspended.
        scene->add_object(picker);
        return picker;
    }
    // Counts posts by type, not live effects: one that has already ended still counts for as long
    // as its post stays in the list.
    std::size_t teleports() const
    {
        std::size_t n = 0;
        for (const auto& post : added)
            if (dynamic_cast<TeleportToBuildingRenderable*>(post.renderable.get()) != nullptr)
                ++n;
        return n;
    }
    // The map and the HUD are back as before the picker.
    void expect_map_given_back(const TeleportInputHandler& picker, const char* label)
    {
        EXPECT_FALSE(in_scene(&picker)) << label;
        // Compares the whole list, so the picker must have been detached exactly once since the
        // list was last cleared. The cast is needed because the list holds non-const pointers.
        EXPECT_EQ(detached, std::vector<logic::BaseInputHandler*>{const_cast<TeleportInputHandler*>(&picker)})
            << label;
        EXPECT_EQ(map_input().suspend_count(), 0) << label;
        EXPECT_TRUE(hud->panels_allowed()) << label;
        // Guards back() against an empty list. A failed ASSERT leaves only this helper; the
        // calling test runs on.
        ASSERT_FALSE(cursors.empty()) << label;
        EXPECT_EQ(cursors.back(), "normal") << label;
        EXPECT_EQ(picker.highlight(), nullptr) << label;
        EXPECT_EQ(picker.hint_panel(), nullptr) << label;
    }
};

} // namespace

TEST_F(Teleport, ThePickerTakesTheMapOverAndShowsItsHintOnce)
{
    // The map needs an eligible building here, or the picker would end itself on its first update
    // and the hint could not be checked.
    building("bank", 0, 0, 20, 20);
    auto picker = start();
    EXPECT_EQ(map_input().suspend_count(), 1);
    EXPECT_FALSE(hud->panels_allowed());
    EXPECT_EQ(attached, std::vector<logic::BaseInputHandler*>{picker.get()});

    // Counted after start(), so two updates that add one post between them show that the hint is
    // posted once and not again on each update.
    const std::size_t before = added.size();
    scene->on_update(0.1f);
    scene->on_update(0.1f);
    ASSERT_EQ(added.size(), before + 1);
    EXPECT_EQ(added.back().renderable, picker->hint_panel());
    EXPECT_EQ(added.back().layer, 0);
    EXPECT_EQ(added.back().level, 2);
    EXPECT_EQ(picker->hint_panel()->level(), 1);
    EXPECT_EQ(picker->hint_panel()->panel().spots().size(), 2u) << "the back rectangle and the text";
    EXPECT_TRUE(spells.empty());
}

TEST_F(Teleport, TheOutlineFollowsTheEligibleBuildingUnderThePointer)
{
    auto first = building("first", 0, 0, 100, 100);
    building("second", 50, 50, 100, 100); // overlaps the first, listed after it
    building("hidden", 300, 0, 50, 50)->set_visible(false);
    building("closed", 500, 0, 50, 50)->set_enabled(false);
    building("bare", 700, 0, 50, 50, false); // no picture
    auto picker = start();

    // One pointer move and what must hold after it. The rows depend on their order, since rebuilt
    // is judged against the outline the row before left behind.
    struct Step {
        Point2<int> at;
        const char* hovered; // "" for none
        bool outline;
        bool rebuilt; // a new outline, the old one killed
    };
    const Step steps[] = {
        {{10, 10}, "first", true, true},
        {{20, 30}, "first", true, false},
        {{60, 60}, "first", true, false},   // the first of the list wins
        {{140, 140}, "second", true, true},
        {{310, 10}, "", false, true},       // hidden
        {{140, 140}, "second", true, true},
        {{510, 10}, "", false, true},       // disabled
        {{710, 10}, "bare", false, false},  // hovered without an outline
        {{900, 700}, "", false, false},     // empty ground
    };
    std::shared_ptr<vanto::quobel_game::ImageRenderable> previous;
    for (const Step& s : steps) {
        // Cleared for each step, so the comparison below demands exactly one cursor change per
        // move, over empty ground as well.
        cursors.clear();
        picker->move_cursor(s.at, false);
        EXPECT_EQ(cursors, std::vector<std::string>{"teleport"});
        const auto hovered = picker->hovered();
        EXPECT_EQ(hovered ? hovered->name() : "", s.hovered) << s.at.x;
        EXPECT_EQ(picker->highlight() != nullptr, s.outline) << s.at.x;
        // Empty after a row without an outline, and then there is nothing to compare. Moving from
        // (140, 140) to (310, 10) leaves no outline, so the old one must be dead; the next row
        // finds previous empty and checks only the new post.
        if (previous) {
            EXPECT_EQ(previous->is_dead(), s.rebuilt) << s.at.x;
            if (!s.rebuilt) {
                EXPECT_EQ(picker->highlight(), previous) << s.at.x;
            }
        }
        if (picker->highlight() && s.rebuilt) {
            EXPECT_EQ(added.back().renderable, picker->highlight());
            EXPECT_EQ(added.back().layer, 0);
            EXPECT_EQ(added.back().level, 2);
        }
        // Keeps a share of the outline after the picker lets go of it, so that the next step can
        // still ask whether it was killed.
        previous = picker->highlight();
    }

    // The outline of the first building: 5 pixels of glow on every side.
    picker->move_cursor({10, 10}, false);
    const auto& outline = picker->highlight();
    ASSERT_NE(outline, nullptr);
    // The building is 100 by 100 at (0, 0): five pixels more on each side put the corner at -5 and
    // make the size 100 + 2 * 5 = 110.
    EXPECT_EQ(outline->position(), Point2<int>(-5, -5));
    EXPECT_EQ(outline->image_size(), vanto::math::Dimensions2<int>(110, 110));
    EXPECT_EQ(first->renderable()->position(), Point2<int>(0, 0)) << "the picture is put back";

    // Handled moves and moves while a building screen is open change nothing.
    cursors.clear();
    // (720, 10) lies on "bare", which spans x from 700 to 749. Had either move been accepted,
    // hovered() would have changed from the first building.
    picker->move_cursor({720, 10}, true);
    // No building called "bank" stands on this map; a visited name that is not empty is enough to
    // make the picker ignore the pointer.
    scene->set_visited_building("bank");
    picker->move_cursor({720, 10}, false);
    EXPECT_TRUE(cursors.empty());
    EXPECT_EQ(picker->hovered(), first);
}

TEST_F(Teleport, APressOnTheOutlinedBuildingTeleportsThereAndEndsThePicker)
{
    building("bank", 100, 100, 40, 40);
    building("shop", 300, 100, 40, 40);
    scene->animations["gui/common/teleport"] = square_animation(8);
    auto picker = start();
    // Lets the picker post its hint, whose end is checked after the choice.
    scene->on_update(0.1f);

    picker->on_press(false);
    EXPECT_EQ(teleports(), 0u) << "no building outlined: the picker waits";
    picker->move_cursor({310, 110}, false);
    picker->on_press(true);
    EXPECT_EQ(teleports(), 0u) << "a press a control handled";
    EXPECT_TRUE(in_scene(picker.get()));

    cursors.clear();
    // Hint and outline are copied before the press, because the picker clears both when it ends
    // and they could not be asked for afterwards.
    auto hint = picker->hint_panel();
    auto outline = picker->highlight();
    picker->on_press(false);
    ASSERT_EQ(teleports(), 1u);
    // Refers into the list itself, so nothing may be posted while it is in use.
    const auto& post = added.back();
    auto* teleport = dynamic_cast<TeleportToBuildingRenderable*>(post.renderable.get());
    ASSERT_NE(teleport, nullptr);
    EXPECT_EQ(teleport->building(), "shop");
    EXPECT_FALSE(teleport->is_dead());
    EXPECT_EQ(post.layer, 0);
    EXPECT_EQ(post.level, 1);
    EXPECT_EQ(spells, std::vector<std::string>{"global/teleport"});
    expect_map_given_back(*picker, "choice");
    EXPECT_TRUE(hint->is_dead());
    EXPECT_TRUE(outline->is_dead());
}

namespace {

// Two way points, the hero standing at the first, and the building "shop"
// whose door is the second (or the point given).
struct TeleportEffect : Teleport {
    // Has to run before an effect is made: it lays out the way points, stands the hero on the
    // first and adds the shop. Only two points are declared, so a door such as "point_9" names one
    // that the map lacks.
    void ways(const std::string& door = "point_2")
    {
        const std::string node = "root/scenes/main/subject_points";
        level_setting(node + "/point_1", "dimensions", "0; 0");
        level_setting(node + "/point_1", "position", "100; 100");
        level_setting(node + "/point_2", "dimensions", "0; 0");
        level_setting(node + "/point_2", "position", "300; 200");
        level_setting(node, "count", "2");
        hero->needs_init = false;
        hero->walker.set_target("point_1", true);
        building("shop", 280, 150, 40, 40)->set_subject_point(door);
        // The hero's picture exists only after an update, and figure_shown() uses it without a
        // check.
        scene->on_update(0.0f);
        ASSERT_NE(hero->renderable(), nullptr);
    }
    bool figure_shown() const { return hero->renderable()->is_visible(); }
};

} // namespace

TEST_F(TeleportEffect, TheHeroVanishesAndAppearsAtTheDoorPointFortyTwoSecondsIntoEachPlay)
{
    ways();
    scene->animations["gui/common/teleport"] = square_animation(8); // a second a play
    TeleportToBuildingRenderable effect(scene.get(), "shop");
    // The first sound comes from the constructor, before any update.
    EXPECT_EQ(sounds, std::vector<std::string>{"teleport_hide"});
    EXPECT_EQ(effect.target_point(), "point_2");
    EXPECT_EQ(effect.drawing_position(), Point2<int>(100, 100)) << "the first play is at the hero's point";

    // The steps add up to the times that matter: 0.21 + 0.21 = 0.42 reaches the switch, and 0.58
    // more completes the play of one second. The second play repeats the same three steps.
    effect.update(0.21f);
    EXPECT_TRUE(effect.hero_shown());
    EXPECT_TRUE(figure_shown());
    effect.update(0.21f);
    EXPECT_FALSE(effect.hero_shown()) << "0.42 s in, the hero vanishes";
    EXPECT_FALSE(figure_shown());
    EXPECT_EQ(effect.phase(), 0);

    effect.update(0.58f);
    EXPECT_EQ(effect.phase(), 1);
    EXPECT_EQ(effect.time(), 0.0f);
    EXPECT_EQ(effect.drawing_position(), Point2<int>(300, 200)) << "the second play is at the door";
    EXPECT_EQ(sounds, (std::vector<std::string>{"teleport_hide", "teleport_show"}));
    // Between vanishing and the switch in the second play the hero is hidden but still stands at
    // his old point, which is why a save in that time has to settle the teleport.
    EXPECT_EQ(hero->walker.from(), "point_1") << "not moved yet";

    effect.update(0.21f);
    EXPECT_FALSE(figure_shown());
    effect.update(0.21f);
    EXPECT_TRUE(effect.hero_shown()) << "0.42 s into the second play, the hero appears";
    EXPECT_TRUE(figure_shown());
    EXPECT_EQ(hero->walker.from(), "point_2");
    EXPECT_EQ(hero->walker.position(), Point2<int>(300, 200));
    EXPECT_FALSE(hero->walker.walking());
    EXPECT_FALSE(effect.is_dead());

    effect.update(0.58f);
    EXPECT_TRUE(effect.is_dead()) << "the effect ends after the second play";
    EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(TeleportEffect, WithoutItsAnimationOrWithAShortOneTheHeroStillLandsAndTheEffectEnds)
{
    struct Case {
        const char* name;
        float play; // the animation's play time; 0: none
        const char* door;
        const char* lands_at;
        Point2<int> second_play_at;
    };
    // With a play of 0.3 s the clock never reaches 0.42 within a play, yet the hero must still
    // land and be shown. With an unknown door he stays at his own point, and the second play is
    // drawn there too.
    const Case cases[] = {
        {"no animation", 0, "point_2", "point_2", {100, 100}},
        {"a play shorter than the switch time", 0.3f, "point_2", "point_2", {300, 200}},
        {"a door point the map lacks", 1.0f, "point_9", "point_1", {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ways() adds a new shop in each round. The old one has to go first, or a lookup by name
        // could find it with the door of the previous case.
        if (BuildingSceneObject* old = scene->find_building("shop"))
            scene->remove_object(old);
        sounds.clear();
        scene->animations.clear();
        ways(c.door);
        if (c.play > 0) {
            auto a = square_animation(8);
            a->meshes[0].transform.range_end = c.play;
            scene->animations["gui/common/teleport"] = a;
        }
        TeleportToBuildingRenderable effect(scene.get(), "shop");
        // At most 30 steps of 0.1 s, or 3 s, which is more than two plays of one second. An effect
        // that does not end fails the check below instead of hanging the test.
        for (int i = 0; i < 30 && !effect.is_dead(); ++i) {
            effect.update(0.1f);
            if (effect.phase() == 1) {
                EXPECT_EQ(effect.drawing_position(), c.second_play_at);
            }
        }
        EXPECT_TRUE(effect.is_dead());
        EXPECT_EQ(hero->walker.from(), c.lands_at);
        EXPECT_TRUE(figure_shown());
        EXPECT_EQ(sounds.front(), "teleport_hide");
    }
}

TEST_F(TeleportEffect, AGameSavedBeforeTheHeroAppearsHasHimAtTheBuilding)
{
    // The animation is not saved: a save half way through it (the window
    // closed while he teleports) settles the teleport first.
    ways();
    // The effect is given just the scene and a name, so the catalogue has to stand in that scene
    // for the owed cast to show up in it.
    auto catalogue = std::make_shared<SpellsSceneObject>();
    scene->add_object(catalogue);
    scene->animations["gui/common/teleport"] = square_animation(8);
    {
        TeleportToBuildingRenderable effect(scene.get(), "shop");
        // 0.5 s lies past the switch at 0.42 and short of the play's end at 1.0: the hero is
        // hidden and has not been moved yet.
        effect.update(0.5f);
        ASSERT_FALSE(figure_shown());
        ASSERT_TRUE(catalogue->cast_owed());
        catalogue->settle_owed_cast(); // what the save does first
        EXPECT_EQ(hero->walker.from(), "point_2");
        EXPECT_TRUE(figure_shown());
        EXPECT_FALSE(catalogue->cast_owed());
    }

    // A teleport that lands the hero owes nothing more.
    hero->walker.set_target("point_1", true);
    TeleportToBuildingRenderable effect(scene.get(), "shop");
    for (int i = 0; i < 30 && !effect.is_dead(); ++i)
        effect.update(0.1f);
    ASSERT_TRUE(effect.is_dead());
    EXPECT_FALSE(catalogue->cast_owed());
    // Puts the hero back at the first point so that a second settling would show: it would move
    // him to "point_2" again.
    hero->walker.set_target("point_1", true);
    catalogue->settle_owed_cast();
    EXPECT_EQ(hero->walker.from(), "point_1") << "nothing settled twice";
}

TEST_F(TeleportEffect, TheBuildingTheHeroWasGoingToDoesNotOpenBehindHim)
{
    // The hero sets out from the shop's door for the inn; on the way (or
    // standing at the inn's door while a window kept its screen shut) he
    // is teleported back to the shop.
    ways("point_1");
    building("inn", 280, 150, 40, 40)->set_subject_point("point_2");
    scene->animations["gui/common/teleport"] = square_animation(8);
    for (const bool arrived : {false, true}) {
        SCOPED_TRACE(arrived ? "standing at the inn's door" : "on the way to the inn");
        hero->walker.set_target("point_1", true);
        NamedProperties go("move_hero_to_building");
        go.set_float("action_delay", 0.0f);
        go.set_string("building_name", "inn");
        // Set, it puts the hero at the inn's door at once; otherwise he is still walking when the
        // effect is made. In both cases the visit is still pending.
        go.set_bool("instantly", arrived);
        go.set_bool("call_on_arrive", true);
        scene->run_actions({go});
        const BuildingSceneObject* inn = scene->find_building("inn");
        ASSERT_TRUE(inn->call_on_arrive());
        ASSERT_EQ(hero->walker.walking(), !arrived);

        TeleportToBuildingRenderable effect(scene.get(), "shop");
        // Checked before any update, so the constructor itself must drop the visit and stop the
        // hero.
        EXPECT_FALSE(inn->call_on_arrive()) << "the inn's visit is dropped";
        EXPECT_FALSE(hero->walker.walking()) << "the hero stops where the spell takes him";
        for (int i = 0; i < 30 && !effect.is_dead(); ++i) {
            // The effect was not added to the scene and is advanced by hand. The scene is updated
            // beside it so that a visit still pending would get its chance to open.
            effect.update(0.1f);
            scene->on_update(0.1f);
        }
        EXPECT_TRUE(effect.is_dead());
        EXPECT_EQ(hero->walker.from(), "point_1");
        EXPECT_FALSE(hero->walker.walking());
        EXPECT_TRUE(scene->visited_building().empty()) << "no building screen opened";
    }
}

TEST_F(Teleport, EscapeOrAMapWithoutAnEligibleBuildingEndsItWithoutATeleport)
{
    struct Case {
        const char* name;
        bool enabled_building;
        bool escape;
    };
    const Case cases[] = {
        {"Escape", true, true},
        {"only a disabled building", false, false},
    };
    for (const Case& c : cases) {
        spells.clear();
        cursors.clear();
        detached.clear();
        added.clear();
        auto b = building(c.name, 0, 0, 20, 20);
        b->set_enabled(c.enabled_building);
        auto picker = start();
        picker->move_cursor({5, 5}, false);
        // On this update a picker without an eligible building ends itself, which is why the
        // second case needs no cancel().
        scene->on_update(0.1f);
        if (c.escape) {
            EXPECT_TRUE(in_scene(picker.get())) << c.name;
            picker->cancel();
        }
        EXPECT_TRUE(spells.empty()) << c.name;
        EXPECT_EQ(teleports(), 0u) << c.name;
        expect_map_given_back(*picker, c.name);
        picker->cancel(); // once ended, nothing more
        EXPECT_EQ(detached.size(), 1u) << c.name;
        // Otherwise the enabled building of the first case would still be eligible in the second,
        // and the picker would not end by itself.
        scene->remove_object(b.get());
    }
}

TEST_F(Teleport, AReloadedPickerStartsAfreshAndCanStillBeCancelled)
{
    struct Case {
        const char* name;
        bool with_building;
    };
    for (const Case c : {Case{"Escape after a reload", true}, Case{"no building after a reload", false}}) {
        auto map = std::make_shared<Scene>("main");
        map->add_object(std::make_shared<SceneResourcesObject>());
        if (c.with_building)
            map->add_object(std::make_shared<BuildingSceneObject>("bank"));
        map->add_object(std::make_shared<TeleportInputHandler>());
        auto back = reloaded(map);
        ASSERT_NE(back, nullptr);
        auto picker = object_of<TeleportInputHandler>(*back);
        ASSERT_NE(picker, nullptr);

        logic::BaseGameSession other;
        std::vector<std::string> applied;
        // Records applied spells in a session of its own, apart from the fixture's, to show that
        // neither way of ending casts one.
        other.dispatcher().add_handler(logic::spell_applied_id,
                                       [&](const logic::BaseAction&) { applied.push_back("spell_applied"); });
        auto other_game = std::make_shared<logic::BaseGame>();
        other_game->add_object(back);
        other.attach_game(other_game, true);
        auto* input = dynamic_cast<InputHandler*>(back->input_handler().get());
        ASSERT_NE(input, nullptr);
        // Attaching the loaded game makes the picker suspend the map input again; its saved form
        // holds nothing about that.
        EXPECT_EQ(input->suspend_count(), 1) << c.name;

        back->on_update(0.1f);
        // A picker that has ended no longer belongs to a scene, so a null scene() stands for the
        // end here.
        EXPECT_EQ(picker->scene() != nullptr, c.with_building) << c.name;
        if (c.with_building)
            picker->cancel();
        EXPECT_EQ(picker->scene(), nullptr) << c.name;
        EXPECT_EQ(input->suspend_count(), 0) << c.name;
        EXPECT_TRUE(applied.empty()) << c.name;
        other.detach_game();
    }
}

TEST(MiniGameStream, BothHandlersAreSavedUnderTheirKeysAndThePickerSavesOnlyItsVersion)
{
    for (const char* name : {"TeleportInputHandler", "GatherGoldInputHandler"}) {
        // Handlers are looked up by this full text, the leading "class " included, so renaming a
        // class or its namespace would break the lookup unless the key stays.
        vanto::AbstractFactory* factory =
            vanto::find_factory(std::string("class vanto::quobel_game::vor_lane::") + name);
        ASSERT_NE(factory, nullptr) << name;
    }
    TeleportInputHandler picker;
    vanto::io::OMemoryStream os(false);
    picker.write(os);
    // The four zero bytes are the whole saved form. The string is built by count because a literal
    // would end at its first zero.
    EXPECT_EQ(os.data(), std::string(4, '\0'));
    vanto::io::IMemoryStream is(os.data(), false);
    picker.read(is);
    EXPECT_TRUE(is.good());
}
