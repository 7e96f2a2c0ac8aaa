// A map character: its saved block of every version, the way point it
// occupies while shown, the walk to its side and the talk there - the goal
// told first with "ok", then "yes" pays it and raises the completion.

#include "game/base/GameEvents.h"
#include "game/base/Options.h"
#include "game/catalogues/GoodsSceneObject.h"
#include "game/catalogues/SkillCoursesSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/session/Game.h"
#include "game/subject/ByteFixtures.h"
#include "game/support/OlderBlocks.h"
#include "game/hud/InterfaceControl.h"
#include "game/town/MapCharacterSceneObject.h"
#include "game/ways/WayPointsFixture.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/ConfigStore.h"
#include "quobel/animation/AnimationFixtures.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using namespace byte_fixtures;
namespace logic = vanto::quobel_game::logic;
using vanto::quobel_game::NamedProperties;

namespace {

// Works for anything with a write to an OMemoryStream. The saved-block test uses it on a bare
// MaterialSceneObject for the leading part of a block, and on a whole character to compare what it
// writes back.
template <class T>
std::string map_character_written(const T& object)
{
    vanto::io::OMemoryStream out(false);
    object.write(out);
    return out.data();
}

// The town scene with its animations from a table.
struct BubbleScene : Scene {
    BubbleScene() : Scene("main") {}
    // A name missing from the table gives null, which the bubble test relies on to see that no
    // bubble is made without an animation.
    vanto::quobel::a3d::AnimationRef scene_animation(const std::string& name) const override
    {
        auto it = animations.find(name);
        return it != animations.end() ? it->second : nullptr;
    }
    // Keyed by the full animation name. Tests add entries after the scene is attached, since the
    // lookup happens at each call.
    std::map<std::string, vanto::quobel::a3d::AnimationRef> animations;
};

// A thought bubble's animation, played for a second.
vanto::quobel::a3d::AnimationRef bubble_of_a_second()
{
    auto a = std::make_shared<vanto::quobel::a3d::Animation>();
    auto& mesh = anim_test::add_quad(*a, 0, 0, 20, 20, anim_test::solid_image(20, 20, 0xFFFFFFFF));
    // The range from 0 to 1 sets the end that the bubble's playback is measured against: a time
    // past 1 drops back to 1 when the pointer leaves.
    mesh.transform.range_start = 0;
    mesh.transform.range_end = 1;
    return a;
}

// A live session with one scene, a hero holding 100 money at point_1 and the character on point_2.
// Point_2 is the hub: the other three points are linked only to it, at distances of 100, 200 and
// 50.
struct Beggar : way_points_fixture::Level {
    logic::BaseGameSession session;
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::shared_ptr<BubbleScene> scene = std::make_shared<BubbleScene>();
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<MapCharacterSceneObject> beggar = std::make_shared<MapCharacterSceneObject>("beggar");
    // Names carried by the completion actions, in order of arrival, so a repeated completion shows
    // up as a repeated entry.
    std::vector<std::string> completed;
    // Held by pointer because it is made only after the session is attached and has to go before
    // the session is detached.
    std::unique_ptr<logic::PacketActionRegistrator> listener;

    Beggar()
    {
        map.add(vanto::quobel::common_property_manager_id, "");
        count("4");
        // Each point takes its number, its x and y, and a list of linked points separated by
        // semicolons. Links are written on both sides.
        point(1, 0, 0, "point_2");
        point(2, 100, 0, "point_1; point_3; point_4");
        point(3, 300, 0, "point_2");
        point(4, 150, 0, "point_2");
        set("root/scenes/main/objects/beggar", "subject_point", "point_2");
        set("root/scenes/main/objects/beggar", "goal_think_offset", "5; -40");
        set("root/scenes/main/objects/beggar/after_introduce_actions", "actions", "set_mark");
        set("root/scenes/main/objects/beggar/after_introduce_actions/set_mark", "name", "beggar_met");
        hero->needs_init = false;
        hero->params.money = 100;
        scene->add_object(hero);
        scene->add_object(beggar);
        game->add_object(scene);
        // Attaching comes after the level's values are set and the objects are in place, because
        // the character reads his values as he starts.
        session.attach_game(game, true);
        // With true the hero stands on point_1 at once instead of walking there, so every test
        // starts from a known point.
        hero->walker.set_target("point_1", true);
        listener = std::make_unique<logic::PacketActionRegistrator>(session.dispatcher());
        listener->add_handler(map_character_complete_id, [this](const logic::BaseAction& a) {
            // The cast is unchecked, so the handler depends on actions with this id being
            // NameEventAction.
            completed.push_back(static_cast<const NameEventAction&>(a).name);
        });
    }
    ~Beggar() override
    {
        // The listener is registered with the session's dispatcher, so it is dropped while the
        // session is still attached.
        listener.reset();
        session.detach_game();
    }
    // Dispatches the same packet that a click on the character queues in the scene. With instantly
    // set, the hero is at his destination when this returns and the character's next update opens
    // the box; without it the walk is still pending.
    void send_hero(const std::string& to, bool instantly)
    {
        NamedProperties go("move_hero_to_building");
        go.set_string("building_name", to);
        go.set_bool("instantly", instantly);
        go.set_bool("call_on_arrive", true);
        session.dispatcher().dispatch(logic::CustomAction(go));
    }
    // Walks up to the beggar and answers his box.
    void talk(const std::string& answer)
    {
        // The order matters: the hero must have arrived before the first update can open the box,
        // and the answer takes effect with the box gone only after the second update. The zero
        // frame time shows that no waiting is involved.
        send_hero("beggar", true);
        beggar->on_update(0.0f);
        // A failed ASSERT here leaves only this helper; the test that called it carries on.
        ASSERT_TRUE(beggar->message_box);
        beggar->message_box->on_button(answer);
        beggar->on_update(0.0f);
        EXPECT_FALSE(beggar->message_box);
    }
};

} // namespace

TEST_F(Beggar, TheFirstTalkTellsTheGoalThenYesPaysAndCompletes)
{
    beggar->set_money_goal(30);
    EXPECT_EQ(beggar->subject_point, "point_2");
    EXPECT_EQ(beggar->goal_think_offset, (vanto::math::Point2<int>{5, -40}));
    EXPECT_EQ(beggar->after_introduce_actions.size(), 1u);

    send_hero("beggar", true);
    // Nearest is measured from the hero, not from the character: point_4 is only 50 from point_2,
    // but the hero already stands on point_1.
    EXPECT_EQ(beggar->destination, "point_1") << "the nearest linked point";
    EXPECT_EQ(hero->walker.from(), "point_1");
    beggar->on_update(0.0f);
    ASSERT_TRUE(beggar->message_box);
    // Opening the box is what ends the visit and reveals the goal, before any button is pressed.
    // The mark and the introduced flag wait for the answer.
    EXPECT_TRUE(beggar->destination.empty());
    EXPECT_FALSE(beggar->goal_hidden);
    EXPECT_EQ(beggar->message_box->buttons().size(), 1u) << "\"ok\" while the goal was hidden";
    EXPECT_EQ(scene->has_mark("beggar_met"), false);
    beggar->message_box->on_button("ok");
    beggar->on_update(0.0f);
    EXPECT_TRUE(beggar->introduced);
    EXPECT_TRUE(scene->has_mark("beggar_met")) << "the after-introduce actions ran";
    EXPECT_TRUE(completed.empty()) << "the first talk only tells the goal";
    EXPECT_EQ(hero->params.money, 100);

    // The hero has 100 against a goal of 30, so nothing was paid in the first talk because it was
    // the first, not because he was short of money.
    EXPECT_TRUE(beggar->goal_met());
    // A refusal changes nothing, so the same goal can still be paid in the next talk.
    talk("no");
    EXPECT_TRUE(beggar->introduced);
    EXPECT_TRUE(completed.empty());
    EXPECT_EQ(hero->params.money, 100);
    talk("yes");
    // 100 less the goal of 30.
    EXPECT_EQ(hero->params.money, 70);
    EXPECT_EQ(completed, (std::vector<std::string>{"beggar"}));
}

TEST_F(Beggar, ASendToAnotherPlaceCancelsTheVisit)
{
    beggar->set_money_goal(30);
    send_hero("beggar", false);
    EXPECT_EQ(beggar->destination, "point_1");
    // No such place is set up in this level; a move packet naming anything other than this
    // character is enough to clear his destination.
    send_hero("taverna", false);
    EXPECT_TRUE(beggar->destination.empty());
    // With the destination cleared, the update has no arrival to act on and must not open a box.
    beggar->on_update(0.0f);
    EXPECT_FALSE(beggar->message_box);

    // A click does not move the hero itself; it leaves one delayed action in the scene, and the
    // destination is set only when that action is dispatched.
    beggar->on_click({0, 0});
    ASSERT_EQ(scene->delayed_actions().size(), 1u);
    const NamedProperties& queued = scene->delayed_actions().front().action;
    std::string name;
    EXPECT_EQ(queued.name(), "move_hero_to_building");
    EXPECT_TRUE(queued.get_string("building_name", name));
    EXPECT_EQ(name, "beggar");
}

TEST_F(Beggar, AShownCharacterOccupiesItsWayPoint)
{
    beggar->set_visible(true);
    EXPECT_EQ(scene->blocked_points().count("point_2"), 1u);
    // Point_3 is linked only to point_2, so blocking that point leaves no route from point_1, and
    // a missing route is reported as -1.
    EXPECT_EQ(hero->walker.distance_to("point_3"), -1.0f) << "routes go round him";
    beggar->set_visible(false);
    EXPECT_EQ(scene->blocked_points().count("point_2"), 0u);
    EXPECT_FALSE(beggar->visible());
}

// In design mode the character's way point, the offset of its thought and
// the actions after its first talk follow later edits of the level; out of
// it they stay as they were read.
TEST_F(Beggar, InDesignModeItsPointOffsetAndActionsFollowLaterEdits)
{
    const std::string node = "root/scenes/main/objects/beggar";
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design ? "design mode" : "playing");
        vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", design);
        // Changing the stored setting is not enough: design_mode_value keeps its own copy, which
        // has to be refreshed after each change.
        design_mode_value.sync();
        set(node, "subject_point", "point_2");
        set(node, "goal_think_offset", "5; -40");
        set(node + "/after_introduce_actions", "actions", "set_mark");
        // Made again, so that it reads its values as it starts.
        session.detach_game();
        // The level's values were put back just before this, since the previous pass left its
        // edits behind and the character would otherwise start from those.
        session.attach_game(game, true);
        ASSERT_EQ(beggar->subject_point, "point_2");
        // In the second pass the add_money node still exists from the first, yet only the names in
        // the actions list count, so there is one action again.
        ASSERT_EQ(beggar->after_introduce_actions.size(), 1u);

        set(node, "subject_point", "point_3");
        set(node, "goal_think_offset", "7; 8");
        set(node + "/after_introduce_actions/add_money", "name", "add_money");
        set(node + "/after_introduce_actions", "actions", "set_mark; add_money");
        // Checked straight after the edits, with no update or new attach between, so in design
        // mode the values must follow at once.
        EXPECT_EQ(beggar->subject_point, design ? "point_3" : "point_2");
        EXPECT_EQ(beggar->goal_think_offset, design ? (vanto::math::Point2<int>{7, 8})
                                                    : (vanto::math::Point2<int>{5, -40}));
        EXPECT_EQ(beggar->after_introduce_actions.size(), design ? 2u : 1u);
    }
    // The store belongs to the whole application, so the mode is switched off again for the tests
    // that run afterwards.
    vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", false);
    design_mode_value.sync();
}

TEST_F(Beggar, AClickedWalkShowsTheTimeAndMoraleItSpends)
{
    // The hero stands at point_5, a walk of 100 from point_4 beside him.
    point(5, 150, 100, "point_4");
    // The point count has to be raised along with the new point, as the fixture set it to 4.
    count("5");
    map.add(vanto::quobel::lang_property_manager_id, "");
    auto resources = std::make_shared<SceneResourcesObject>();
    auto hud = std::make_shared<InterfaceSceneObject>();
    scene->add_object(resources);
    scene->add_object(hud);
    // The control is expected to exist only after an update of the interface object.
    hud->on_update(0.0f);
    ASSERT_NE(hud->control(), nullptr);
    hero->walker.set_target("point_5", true);
    hero->params.time_units = 50.0f;
    hero->params.morale = 10.0f;
    // Seeded with values that the walk must clear; otherwise the empty check at the end would
    // prove nothing.
    hud->set_stat_preview(time_units_stat, 3.0f);
    hud->set_stat_preview(morale_stat, 4.0f);
    beggar->set_money_goal(30);

    send_hero("beggar", false);
    EXPECT_EQ(beggar->destination, "point_4");
    // The route is the 100 units from point_5 to point_4: its walking time at the hero's speed,
    // times his time unit factor.
    const float cost = 100.0f / hero->walker.speed() * hero->time_units_k;
    // The previews hold the values left after the walk, not the differences: time units fall from
    // 50 by the cost, while morale rises from 10 by the fun of the trip and is capped at the
    // hero's maximum.
    EXPECT_EQ(hud->control()->stat_spend_previews(),
              (std::map<std::string, float>{
                  {morale_stat, std::min(10.0f + hero->vehicle_fun(cost), hero->max_morale())},
                  {time_units_stat, 50.0f - cost}}));
    EXPECT_TRUE(hud->control()->stat_previews().empty()) << "the earlier previews are cleared";
}

TEST_F(Beggar, ACourseGoalPutsTheCourseOnOffer)
{
    auto courses = std::make_shared<SkillCoursesSceneObject>();
    scene->add_object(courses);
    // Checked beforehand so that the later result can only come from setting the goal.
    ASSERT_FALSE(courses->is_enabled("school", "reading"));
    beggar->set_skill_course_goal("school", "reading");
    EXPECT_TRUE(courses->is_enabled("school", "reading"));
    EXPECT_EQ(beggar->course_name, "reading");
}

// The item he wants goes on sale; handed over, it leaves the hero with the
// skills it gave, and only an item on sale of its own stays in the shop.
TEST_F(Beggar, AnItemGoalPutsTheItemOnSaleAndTheHandOverTakesItBack)
{
    const std::string shop = "root/scenes/main/goods/shop";
    set("root/scenes/main/goods", "groups", "shop");
    set(shop, "goods", "amulet; ring");
    set(shop + "/amulet", "enabled", "false");
    // Both items give the same skill gains, so the two rows differ only in whether the item is on
    // sale by its own setting.
    for (const char* item : {"amulet", "ring"}) {
        set(shop + "/" + item + "/improved_skills", "skills", "charm");
        set(shop + "/" + item + "/improved_skills/charm", "value", "2");
        set(shop + "/" + item + "/improved_skills/charm", "max_value", "5");
    }
    auto goods = std::make_shared<GoodsSceneObject>();
    scene->add_object(goods);
    const struct {
        const char* item;
        bool on_sale_after;
    } rows[] = {{"amulet", false}, {"ring", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        // Reset for each row so both start from 10 of 50: owning the item gives 10 + 2 = 12, and
        // handing it over must bring back both the value and the maximum.
        hero->skills.set_max_value("charm", 50.0f);
        hero->skills.set_value("charm", 10.0f);
        beggar->set_item_goal("shop", row.item);
        EXPECT_TRUE(goods->is_enabled("shop", row.item)) << "put on sale";
        // Being on sale is not enough; the goal is met only once the hero has the item.
        EXPECT_FALSE(beggar->goal_met());
        goods->add_item("shop", row.item);
        EXPECT_EQ(hero->skills.value("charm"), 12.0f);
        ASSERT_TRUE(beggar->goal_met());
        // The first talk only tells the goal and offers just "ok", so it is held only while he is
        // not yet introduced; "yes" belongs to a later talk.
        if (!beggar->introduced)
            talk("ok");
        talk("yes");
        EXPECT_FALSE(goods->has_item("shop", row.item)) << "handed over";
        EXPECT_EQ(hero->skills.value("charm"), 10.0f);
        EXPECT_EQ(hero->skills.max_value("charm"), 50.0f);
        // False even for the ring, whose own enabled field stays true: is_enabled answers for the
        // sale opened by the goal, and the two are kept apart.
        EXPECT_FALSE(goods->is_enabled("shop", row.item)) << "the script's sale is taken back";
        ASSERT_NE(goods->find_goods("shop", row.item), nullptr);
        EXPECT_EQ(goods->find_goods("shop", row.item)->enabled, row.on_sale_after);
    }
    EXPECT_EQ(completed, (std::vector<std::string>{"beggar", "beggar"}));
    EXPECT_EQ(hero->params.money, 100) << "an item goal costs no money";
}

// The bubble of the untold goal grows while the pointer rests on him, plays
// back from the end of its animation once the pointer leaves and goes at its
// start; pointing again on the way back grows the same bubble again.
TEST_F(Beggar, TheBubbleGrowsWhilePointedAtAndPlaysBackAwayWhenThePointerLeaves)
{
    beggar->set_money_goal(30);
    beggar->on_over();
    EXPECT_EQ(beggar->bubble, nullptr) << "no animation, no bubble";
    beggar->on_leave();

    scene->animations["gui/common/map_character_goal_think_unknown"] = bubble_of_a_second();
    beggar->on_over();
    // A second owner, so the test can compare the bubble's identity and still look at it after the
    // character lets go of his own.
    const auto bubble = beggar->bubble;
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->position, (vanto::math::Point2<int>{5, -40})) << "at the thought's offset";
    EXPECT_EQ(bubble->level(), 1000);
    // The two frames add up to 0.3, and 0.3 × 5 = 1.5, beyond the animation's end at 1.
    bubble->update(0.1f);
    bubble->update(0.2f);
    EXPECT_FLOAT_EQ(bubble->time, 1.5f) << "five times the frame time, past its end while pointed at";

    beggar->on_leave();
    EXPECT_FALSE(bubble->showing);
    EXPECT_FLOAT_EQ(bubble->time, 1.0f) << "back from the animation's end";
    bubble->update(0.1f);
    // The way back runs at the same fivefold speed: 1.0 - 0.1 × 5 = 0.5.
    EXPECT_FLOAT_EQ(bubble->time, 0.5f);
    beggar->on_over();
    EXPECT_EQ(beggar->bubble, bubble) << "the same bubble grows again";
    EXPECT_TRUE(bubble->showing);
    bubble->update(0.05f);
    // Growth resumes from where the way back had got to: 0.5 + 0.05 × 5 = 0.75.
    EXPECT_FLOAT_EQ(bubble->time, 0.75f);

    beggar->on_leave();
    // Leaving only lowers a time that is past the end; one still inside the range is kept, so the
    // bubble does not jump.
    EXPECT_FLOAT_EQ(bubble->time, 0.75f);
    // 0.75 - 0.5 leaves 0.25, still alive; the next step would go below zero, so the time stops at
    // 0 and the bubble is dead.
    bubble->update(0.1f);
    EXPECT_FALSE(bubble->is_dead());
    bubble->update(0.1f);
    EXPECT_TRUE(bubble->is_dead());
    EXPECT_EQ(bubble->time, 0.0f);
    // The bubble only marks itself dead; it is the character's update that releases it.
    beggar->on_update(0.0f);
    EXPECT_EQ(beggar->bubble, nullptr) << "a dead bubble is let go";

    // Once the goal is told the bubble is the character's own, and he has none.
    send_hero("beggar", true);
    beggar->on_update(0.0f);
    ASSERT_FALSE(beggar->goal_hidden);
    beggar->on_over();
    // The animation name now ends in his own name. The one for an unknown goal is still in the
    // table but is not used as a fallback.
    EXPECT_EQ(beggar->bubble, nullptr);
    beggar->on_leave();
    scene->animations["gui/common/map_character_goal_think_beggar"] = bubble_of_a_second();
    beggar->on_over();
    ASSERT_NE(beggar->bubble, nullptr);
    EXPECT_EQ(beggar->bubble->animation(), scene->animations.at("gui/common/map_character_goal_think_beggar"));
}

TEST_F(Beggar, TheGoalKindsAreTakenInOrder)
{
    EXPECT_FALSE(beggar->goal_met()) << "no goal";
    beggar->set_skill_course_goal("school", "reading");
    // A course goal with no catalogue in the scene counts as not met instead of failing.
    EXPECT_FALSE(beggar->goal_met()) << "no courses catalogue";
    // The course goal is still set here, and it would give false, so a true result shows that
    // money is looked at first. Having exactly the amount is enough.
    beggar->set_money_goal(100);
    EXPECT_TRUE(beggar->goal_met()) << "money first: 100 of 100";
    beggar->set_money_goal(100.5f);
    EXPECT_FALSE(beggar->goal_met());
}

TEST(MapCharacterSaved, EveryVersionReadsItsOwnFields)
{
    const MaterialSceneObject material("beggar");
    // The field order is the format: the material block, the money, the item's group and name, the
    // course's group and name, then the destination.
    const std::string body = map_character_written(material) + f32_bytes(30) + str_bytes("food") + str_bytes("bread") +
                             str_bytes("school") + str_bytes("reading") + str_bytes("point_1");
    // The version number goes in front and two one-byte flags behind: goal_hidden as 0, then
    // introduced as 1. Both differ from a new character's defaults, so a flag that was not read is
    // noticed.
    const std::string v2 = u32_bytes(2) + body + std::string(1, '\0') + std::string(1, '\1');
    // Version 0 has neither flag and keeps the defaults, hidden and not introduced; version 1
    // brings only goal_hidden. The two bad blocks must fail the stream and leave both flags at
    // their defaults.
    const struct {
        const char* name;
        std::string bytes;
        bool good, goal_hidden, introduced;
    } rows[] = {
        {"version 0", older_blocks::map_character_block(v2, 0), true, true, false},
        {"version 1", older_blocks::map_character_block(v2, 1), true, false, false},
        {"version 2", v2, true, false, true},
        {"version 3 is not known", u32_bytes(3) + body, false, true, false},
        {"cut short", u32_bytes(2) + body.substr(0, body.size() - 3), false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new character for each row, so nothing read from an earlier block can pass for a
        // default.
        MapCharacterSceneObject read("beggar");
        vanto::io::IMemoryStream in(row.bytes, false, 0);
        read.read(in);
        EXPECT_EQ(in.good(), row.good);
        EXPECT_EQ(read.goal_hidden, row.goal_hidden);
        EXPECT_EQ(read.introduced, row.introduced);
        if (row.good) {
            EXPECT_EQ(read.money, 30);
            EXPECT_EQ(read.item_name, "bread");
            EXPECT_EQ(read.course_name, "reading");
            EXPECT_EQ(read.destination, "point_1");
            // Nothing may be left over, or whatever is saved after this block would be read from
            // the wrong place.
            EXPECT_EQ(in.bytes_left(), 0u);
        }
    }
    MapCharacterSceneObject character("beggar");
    // Row 2 is the version 2 block. It is the only one that can come back byte for byte, since
    // writing uses that version.
    vanto::io::IMemoryStream in(rows[2].bytes, false, 0);
    character.read(in);
    EXPECT_EQ(map_character_written(character), rows[2].bytes) << "version 2 writes what it read";
}
