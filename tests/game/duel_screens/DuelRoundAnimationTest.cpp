// The round's timeline: which animations play when, which hits land in
// which frame with how much damage, when the idle figure hides and how the
// outcome cuts the timeline.

#include "game/duel_screens/DuelRoundAnimation.h"

#include "quobel/PropertyManagers.h"
#include "quobel/animation/AnimationFixtures.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
namespace a3d = vanto::quobel::a3d;

namespace {

// The tests put spells on the two sides of a duel, hand per-element attack and defence tables to a
// round's renderable and step it with fixed time steps. The fixture's maps of animations and
// delays answer the renderable's lookups, so each test decides how long everything lasts. A test
// first reads the list of entries with their delays, then plays the frames and checks when damage
// is released. The tests of a finished round set the flags between start() and the first update,
// because the timeline is cut while it plays.
const bool duel_round_animation_linked = duel_classes_linked();

// Makes an animation of a chosen length: the single white quad's transform runs from 0 to the
// given seconds, and that range is what the timeline measures. With lasting(1.0f) as the attack, a
// shield placed at its half starts at 0.5 s.
a3d::AnimationRef lasting(float seconds)
{
    auto a = std::make_shared<a3d::Animation>();
    a3d::Mesh& m = anim_test::add_quad(*a, 0, 0, 4, 4, anim_test::solid_image(4, 4, 0xFFFFFFFF));
    m.transform.range_start = 0;
    m.transform.range_end = seconds;
    return a;
}

struct DuelRoundAnimationTest : ::testing::Test {
    DuelRoundAnimationTest()
    {
        EXPECT_TRUE(duel_round_animation_linked);
        managers.disable_saving();
        managers.add("main", "");
        vanto::quobel::PropertyManagers::set_instance(&managers);
        battle("fire_bolt", "attack", "fire");
        battle("water_bolt", "attack", "water");
        battle("fire_shield", "defence", "fire");
        state.hero.set_stat("morale", 50);
        state.opponent = DuelParticipant("B");
        state.opponent.set_stat("morale", 50);
    }
    // The destructor body runs before the members are destroyed, so the global instance is cleared
    // while the managers it points to still exist.
    ~DuelRoundAnimationTest() override { vanto::quobel::PropertyManagers::set_instance(nullptr); }

    // Writes the record of one spell: the battle node names the kind, and a child node of that
    // name holds element, value and duration. The value of 10 does not decide the hits checked
    // here, since those come from the tables given to start(). The duration of 3 lets a spell
    // outlast one end_round().
    void battle(const std::string& spell, const std::string& kind, const std::string& element)
    {
        const std::string path = "root/scenes/main/spells/duel/" + spell + "/battle";
        property_test::add(managers.find("main")->create_node(path), "spells", kind);
        auto* node = managers.find("main")->create_node(path + "/" + kind);
        property_test::add(node, "type", element);
        property_test::add(node, "value", "10");
        property_test::add(node, "duration", "3");
    }
    // The spell comes before the kind here, while create_duel_spell takes the kind first. Both are
    // plain strings, so a swap would still compile.
    static void cast(DuelParticipant& side, const std::string& spell, const std::string& kind)
    {
        side.add_spell(create_duel_spell("main", kind, spell));
    }
    // The lookups capture the fixture and read its maps when they are called, so a test can erase
    // an animation between two rounds. The renderable must not outlive the fixture.
    std::shared_ptr<DuelRoundSpellsRenderable> round()
    {
        return std::make_shared<DuelRoundSpellsRenderable>(
            state,
            [this](const std::string& name) {
                // A name without an entry gives a null animation, which is how a test plays a
                // round whose pictures are absent.
                const auto found = animations.find(name);
                return found == animations.end() ? nullptr : found->second;
            },
            nullptr, [this](const std::string& a, const std::string& d, const std::string& e) {
                // The key is attacker, underscore, defender, slash, element: "hero_opponent/fire"
                // delays the hit of the hero's fire attack on the opponent. A pair that was not
                // listed has no delay.
                const auto found = delays.find(a + "_" + d + "/" + e);
                return found == delays.end() ? 0.0f : found->second;
            });
    }
    // Animations of the duel's folder, each playing half a second.
    void half_second_animations(std::initializer_list<const char*> list)
    {
        for (const char* name : list)
            animations[std::string("gui/windows/duel/") + name] = lasting(0.5f);
    }
    static std::vector<std::string> names(const DuelRoundSpellsRenderable& r)
    {
        std::vector<std::string> out;
        // Names come out in the order of the entries, which is not the order of their delays.
        // substr throws on a name shorter than 17 characters, so each entry has to carry the
        // folder prefix.
        for (const auto& entry : r.entries())
            out.push_back(entry.name.substr(17)); // without "gui/windows/duel/"
        return out;
    }
    // Frames of dt until the renderable dies: the damage released per frame.
    struct Hit {
        // Counted from 1, so with steps of dt the frame ends at frame * dt seconds.
        int frame;
        float hero;
        float opponent;
    };
    // The damage getters are read after each update and taken as that frame's share, not as a
    // running total. The idle list gets one value a frame from index 0, so idle[2] belongs to
    // frame 3.
    static std::vector<Hit> play(DuelRoundSpellsRenderable& r, float dt, std::vector<bool>* idle = nullptr)
    {
        std::vector<Hit> hits;
        // The upper bound ends the loop for a timeline that does not die, so a test fails on its
        // checks instead of hanging.
        for (int frame = 1; frame < 10000 && !r.is_dead(); ++frame) {
            r.update(dt);
            if (r.hero_damage() > 0 || r.opponent_damage() > 0)
                hits.push_back({frame, r.hero_damage(), r.opponent_damage()});
            if (idle)
                idle->push_back(r.show_idle());
        }
        return hits;
    }

    vanto::quobel::PropertyManagers managers;
    DuelState state;
    std::map<std::string, a3d::AnimationRef> animations;
    std::map<std::string, float> delays;
};

} // namespace

TEST_F(DuelRoundAnimationTest, AnAttackOnAShieldShowsTheShieldHalfwayAndTheHitAfterTheDelay)
{
    animations["gui/windows/duel/hero_fire_attack"] = lasting(1.0f);
    animations["gui/windows/duel/opponent_fire_defence"] = lasting(0.8f);
    animations["gui/windows/duel/opponent_fire_damage"] = lasting(0.6f);
    delays["hero_opponent/fire"] = 0.25f;
    cast(state.hero, "fire_bolt", "attack");
    cast(state.opponent, "fire_shield", "defence");
    // A hit_frame of 0 means that no hit is expected; real frames start at 1.
    struct Case {
        float defence;
        std::vector<std::string> entries;
        int hit_frame;
    };
    // The attack of 12 against a defence of 4 leaves 8 damage. Against 12 nothing is left, so the
    // damage entry is missing from the list altogether.
    for (const Case& c : {Case{4, {"opponent_fire_defence", "hero_fire_attack", "opponent_fire_damage"}, 26},
                          Case{12, {"opponent_fire_defence", "hero_fire_attack"}, 0}}) {
        SCOPED_TRACE(c.defence);
        // The second table given to start() describes the opponent's side: the attack is what
        // reaches the opponent, the defence is the opponent's own.
        DuelRoundEffects theirs;
        theirs.attack["fire"] = 12;
        theirs.defence["fire"] = c.defence;
        auto r = round();
        r->start({}, theirs, false);
        ASSERT_EQ(names(*r), c.entries);
        const auto& first = r->entries().front();
        EXPECT_FLOAT_EQ(first.delay, 0.5f) << "the shield at half the attack";
        EXPECT_FALSE(first.hero_side);
        if (c.hit_frame) {
            // The attack's full second plus the 0.25 s from the delay table.
            EXPECT_FLOAT_EQ(r->entries().back().delay, 1.25f);
            EXPECT_FALSE(r->entries().back().keeps_idle) << "a hit on the opponent's figure";
        }
        const std::vector<Hit> hits = play(*r, 0.05f);
        if (!c.hit_frame) {
            EXPECT_TRUE(hits.empty()) << "an absorbed attack lands no hit";
            continue;
        }
        ASSERT_EQ(hits.size(), 1u);
        // 1.25 / 0.05 is 25 whole steps, so the hit is due about frame 26. The tolerance of one
        // frame is there because 0.05 has no exact float value and the sum of the steps can fall
        // on either side.
        EXPECT_NEAR(hits[0].frame, c.hit_frame, 1) << "1.25 s in 0.05 s frames";
        EXPECT_FLOAT_EQ(hits[0].opponent, 8.0f);
        EXPECT_EQ(hits[0].hero, 0.0f);
    }
}

TEST_F(DuelRoundAnimationTest, LastingAttacksShowOnlyTheirHitsEachInItsOwnFrame)
{
    // Both cast a round ago; their hit animations are missing, so both hits
    // start at once and must still land one frame after the other.
    cast(state.hero, "fire_bolt", "attack");
    cast(state.hero, "water_bolt", "attack");
    // Ending the round makes both spells old ones. They still do damage, but their attack
    // animations belong to the round of the cast and are not listed again.
    state.hero.end_round();
    DuelRoundEffects theirs;
    theirs.attack["fire"] = 7;
    theirs.attack["water"] = 5;
    auto r = round();
    r->start({}, theirs, false);
    EXPECT_EQ(names(*r), (std::vector<std::string>{"opponent_fire_damage", "opponent_water_damage"}));
    // Both hits are due at time 0. If they were merged, frame 1 would release 12 and the numbers
    // of the two elements could not be told apart.
    const std::vector<Hit> hits = play(*r, 0.01f);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].frame, 1);
    EXPECT_FLOAT_EQ(hits[0].opponent, 7.0f);
    EXPECT_EQ(hits[1].frame, 2);
    EXPECT_FLOAT_EQ(hits[1].opponent, 5.0f);
}

TEST_F(DuelRoundAnimationTest, TheOrderIsShieldedAttacksThenTheRestThenNewShieldsThenTheFailedCast)
{
    half_second_animations({"hero_fire_attack", "opponent_fire_attack", "opponent_water_attack", "hero_fire_defence",
                            "opponent_fire_defence", "hero_fail_attack", "hero_water_damage"});
    cast(state.hero, "fire_shield", "defence");
    cast(state.opponent, "fire_bolt", "attack");
    cast(state.opponent, "water_bolt", "attack");
    // The first table is the hero's side. The fire defence of 20 swallows the fire attack of 10,
    // so only water, which meets no shield, gets a damage entry.
    DuelRoundEffects ours;
    ours.attack["fire"] = 10;
    ours.attack["water"] = 10;
    ours.defence["fire"] = 20;
    auto r = round();
    r->start(ours, {}, true);
    EXPECT_EQ(names(*r), (std::vector<std::string>{"hero_fire_defence", "opponent_fire_attack",
                                                   "opponent_water_attack", "hero_water_damage", "hero_fail_attack"}));
    std::vector<float> delays_seen;
    for (const auto& entry : r->entries())
        delays_seen.push_back(entry.delay);
    // The shield sits at half of the 0.5 s fire attack. The water attack starts when the fire
    // attack ends, its hit at 1.0 and the failed cast at 1.5. These fractions are exact in binary,
    // which is why whole vectors can be compared with ==.
    EXPECT_EQ(delays_seen, (std::vector<float>{0.25f, 0.0f, 0.5f, 1.0f, 1.5f}));
    EXPECT_TRUE(r->entries().back().keeps_idle);

    // The opponent's attacks hide the idle figure; the hero's shield and the
    // hits on the hero do not.
    std::vector<bool> idle;
    play(*r, 0.1f, &idle);
    // Guards the indexes below; 15 frames of 0.1 s reach the end of the hit on the hero.
    ASSERT_GE(idle.size(), 15u);
    EXPECT_FALSE(idle[2]) << "0.3 s: the opponent's fire attack plays";
    EXPECT_FALSE(idle[7]) << "0.8 s: the water attack plays";
    EXPECT_TRUE(idle[12]) << "1.3 s: only the hit on the hero";
}

TEST_F(DuelRoundAnimationTest, AWinCutsTheTimelineAfterTheLastHitOnTheOpponent)
{
    half_second_animations(
        {"hero_fire_attack", "opponent_fire_damage", "hero_fire_defence", "opponent_defeat", "you_win", "you_lose"});
    cast(state.hero, "fire_bolt", "attack");
    cast(state.hero, "fire_shield", "defence");
    DuelRoundEffects theirs;
    theirs.attack["fire"] = 10;
    auto r = round();
    r->start({}, theirs, false);
    ASSERT_EQ(names(*r), (std::vector<std::string>{"hero_fire_attack", "opponent_fire_damage", "hero_fire_defence"}));
    // The flags are set only after the full list was checked, because start() lays out the whole
    // round and a later update makes the cut.
    r->finished = r->won = true;
    // Stops in the very frame that queues the outcome, while the hit is still playing. The cap of
    // 5 s is well beyond the 1.5 s the three entries take.
    for (int i = 0; i < 100 && !r->outcome_queued(); ++i)
        r->update(0.05f);
    ASSERT_TRUE(r->outcome_queued());
    ASSERT_EQ(names(*r), (std::vector<std::string>{"opponent_fire_damage", "opponent_defeat", "you_win"}));
    auto it = r->entries().begin();
    // Delays count from the present frame, so this is what remains of the hit: its delay plus its
    // half second, less the time already played. After 0.05 s of play, for example, 0.45 s remain.
    const float end = it->delay + 0.5f - it->animation->get_time();
    EXPECT_GT(it->animation->get_time(), 0.0f) << "the hit had begun: the defeat follows its end";
    ++it;
    EXPECT_FLOAT_EQ(it->delay, end);
    EXPECT_FALSE(it->keeps_idle);
    ++it;
    EXPECT_FLOAT_EQ(it->delay, end + 2.0f) << "the win 2 s after the defeat";

    // Without the defeat animation the win follows the hit at once.
    animations.erase("gui/windows/duel/opponent_defeat");
    // A new renderable is needed because the first one has already dropped the entries behind the
    // cut.
    auto without = round();
    without->start({}, theirs, false);
    without->finished = without->won = true;
    for (int i = 0; i < 100 && !without->outcome_queued(); ++i)
        without->update(0.05f);
    ASSERT_EQ(names(*without), (std::vector<std::string>{"opponent_fire_damage", "you_win"}));
    EXPECT_FLOAT_EQ(std::next(without->entries().begin())->delay,
                    0.5f - without->entries().front().animation->get_time());
}

TEST_F(DuelRoundAnimationTest, TheOutcomeFollowsTheLastHitOnTheLoserWhateverHitsTheWinnerAfterIt)
{
    // Both throw a fire bolt in the deciding round: the hero's comes first,
    // so the hit on the opponent is followed by the opponent's own attack
    // and its hit on the hero.
    half_second_animations({"hero_fire_attack", "opponent_fire_attack", "opponent_fire_damage", "hero_fire_damage",
                            "opponent_defeat", "you_win", "you_lose"});
    cast(state.hero, "fire_bolt", "attack");
    cast(state.opponent, "fire_bolt", "attack");
    DuelRoundEffects ours, theirs;
    ours.attack["fire"] = 6;
    theirs.attack["fire"] = 9;
    struct Case {
        bool won;
        std::vector<std::string> outcome;
        float hero_damage, opponent_damage;
    };
    // The same timeline is cut at different places. A win cuts after the hit on the opponent, so
    // the 6 against the hero is never released. A loss cuts after the later hit on the hero, by
    // which time the opponent has taken the 9 as well.
    for (const Case& c : {Case{true, {"opponent_fire_damage", "opponent_defeat", "you_win"}, 0.0f, 9.0f},
                          Case{false, {"hero_fire_damage", "you_lose"}, 6.0f, 9.0f}}) {
        SCOPED_TRACE(c.won);
        auto r = round();
        r->start(ours, theirs, false);
        ASSERT_EQ(names(*r), (std::vector<std::string>{"hero_fire_attack", "opponent_fire_damage",
                                                       "opponent_fire_attack", "hero_fire_damage"}));
        r->finished = true;
        r->won = c.won;
        float hero = 0.0f, opponent = 0.0f;
        // Damage is summed both here and in play() below, so the totals hold whichever side of the
        // queueing frame a hit falls on.
        for (int i = 0; i < 100 && !r->outcome_queued(); ++i) {
            r->update(0.05f);
            hero += r->hero_damage();
            opponent += r->opponent_damage();
        }
        ASSERT_TRUE(r->outcome_queued());
        EXPECT_EQ(names(*r), c.outcome);
        for (const Hit& hit : play(*r, 0.05f)) {
            hero += hit.hero;
            opponent += hit.opponent;
        }
        EXPECT_FLOAT_EQ(hero, c.hero_damage) << "a beaten opponent lands no counter-attack";
        EXPECT_FLOAT_EQ(opponent, c.opponent_damage);
    }
}

TEST_F(DuelRoundAnimationTest, NoOutcomeWithoutAHitOnTheLoser)
{
    animations["gui/windows/duel/hero_fire_defence"] = lasting(0.5f);
    // The losing animation is available, so its absence from the round cannot be blamed on a
    // failed lookup. What is missing is a hit for the outcome to follow.
    animations["gui/windows/duel/you_lose"] = lasting(0.5f);
    cast(state.hero, "fire_shield", "defence");
    auto r = round();
    r->start({}, {}, false);
    r->finished = true;
    r->won = false;
    play(*r, 0.05f);
    EXPECT_TRUE(r->is_dead());
    EXPECT_FALSE(r->outcome_queued());
}

TEST_F(DuelRoundAnimationTest, TheDamageNumberShowsTheRoundedLoss)
{
    struct Case {
        float value;
        std::u16string text;
    };
    // Halves go away from zero: 12.5 gives 13 and 0.5 gives 1. Rounding halves to even would give
    // 12 and 0, and a small loss would read as none.
    for (const Case& c : {Case{12.5f, u"-13"}, Case{12.4f, u"-12"}, Case{0.5f, u"-1"}})
        EXPECT_EQ(AttackedValueRenderable::text_of(c.value), c.text) << c.value;
    AttackedValueRenderable missing(nullptr, 3.0f, "root/gui/game_screens/duel_2/attacked_value", nullptr);
    EXPECT_TRUE(missing.is_dead()) << "no animation: nothing to show";
}
