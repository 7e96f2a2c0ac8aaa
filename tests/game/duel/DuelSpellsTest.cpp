/*
 * Checks duel spells and the participants who cast them, on property nodes built in memory. A test
 * writes a spell's battle node, has create_duel_spell turn it into an object, and passes that to
 * add_spell, which makes the participant its owner; the owner's stats then scale the spell's
 * strength and length. Spells write their effect into DuelRoundEffects, and apply_effects turns
 * that into stat changes. Other tests save spells and participants and read them back. Spells are
 * looked up through the global manager instance, which must be set before one is made.
 */
#include "game/duel/DuelParticipant.h"
#include "game/duel/DuelSpells.h"

#include "game/scene/SceneObject.h"
#include "quobel/PropertyManagers.h"
#include "vanto/Exception.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;

namespace {

const bool duel_spells_linked = duel_classes_linked();

// Little-endian bytes of the saved fields.
struct Bytes {
    std::string data;
    Bytes& u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& str(const std::string& s)
    {
        // A string is its length in 32 bits, then the raw characters without a terminator, so
        // "water" takes 4 + 5 = 9 bytes.
        u32(static_cast<std::uint32_t>(s.size()));
        data += s;
        return *this;
    }
    Bytes& byte(std::uint8_t b)
    {
        data += static_cast<char>(b);
        return *this;
    }
    Bytes& f32(float f)
    {
        std::uint32_t v = 0;
        // Copies the bit pattern instead of converting the number: 2.5 is 0x40200000 and comes out
        // as 00 00 20 40.
        std::memcpy(&v, &f, 4);
        return u32(v);
    }
};

struct DuelSpellsTest : ::testing::Test {
    DuelSpellsTest()
    {
        EXPECT_TRUE(duel_spells_linked);
        managers.disable_saving();
        managers.add("main", "");
        // create_duel_spell is given only a scene name such as "main" and needs this instance to
        // get from there to the nodes.
        vanto::quobel::PropertyManagers::set_instance(&managers);
    }
    // managers is a member and dies right after this body, so an instance left set would point at
    // a destroyed object.
    ~DuelSpellsTest() override { vanto::quobel::PropertyManagers::set_instance(nullptr); }

    // The battle node of the spell with its kinds and each kind's properties.
    void battle(const std::string& spell, const std::string& kinds,
                const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>& parts)
    {
        const std::string path = "root/scenes/main/spells/duel/" + spell + "/battle";
        property_test::add(managers.find("main")->create_node(path), "spells", kinds);
        for (const auto& [kind, values] : parts) {
            auto* node = managers.find("main")->create_node(path + "/" + kind);
            for (const auto& [key, value] : values)
                property_test::add(node, key, value);
        }
    }

    std::shared_ptr<BaseDuelSpell> spell(const std::string& kind, const std::string& value,
                                         const std::string& duration, const std::string& type = "water")
    {
        // The counter gives each call its own node, s1, s2 and so on, so earlier spells keep their
        // values. EachKindSavesItsBodyByteForByte relies on this numbering.
        const std::string name = "s" + std::to_string(++made);
        battle(name, kind, {{kind, {{"type", type}, {"value", value}, {"duration", duration}}}});
        return create_duel_spell("main", kind, name);
    }

    // Spells keep a pointer to their owner, so tests add them once the participant stands in its
    // final variable, not in here.
    static DuelParticipant caster(float intellect, float max_intellect, float charm, float max_charm)
    {
        DuelParticipant p("hero");
        p.set_stat("intellect", intellect);
        p.set_stat("max_intellect", max_intellect);
        p.set_stat("charm", charm);
        p.set_stat("max_charm", max_charm);
        return p;
    }

    vanto::quobel::PropertyManagers managers;
    int made = 0;
};

// The bonus is value * intellect / max_intellect: 10 with 25 of 100 gives 2.5. The defence keeps
// the fraction and becomes 12.5; the attack drops it toward zero, so 10 ends at 12 and -10 at -12.
// A maximum of 0 or less leaves the value alone, which also avoids a division by 0.
TEST_F(DuelSpellsTest, AttackAndDefenceScaleByTheCastersIntellect)
{
    struct Case {
        const char* what;
        const char* value;
        float intellect, max_intellect;
        float attack, defence;
    };
    const Case cases[] = {
        {"a quarter", "10", 25, 100, 12.0f, 12.5f},
        {"negative values", "-10", 25, 100, -12.0f, -12.5f},
        {"a maximum of 0 gives no bonus", "10", 25, 0, 10.0f, 10.0f},
        {"a negative maximum gives no bonus", "10", 25, -5, 10.0f, 10.0f},
    };
    for (const Case& c : cases) {
        DuelParticipant owner = caster(c.intellect, c.max_intellect, 0, 100);
        // The factory returns the base type. The cast reaches attack_value() and also proves that
        // the kind led to the right class.
        auto attack = std::dynamic_pointer_cast<AttackDuelSpell>(spell("attack", c.value, "1"));
        auto defence = std::dynamic_pointer_cast<DefenceDuelSpell>(spell("defence", c.value, "1"));
        ASSERT_TRUE(attack && defence) << c.what;
        owner.add_spell(attack);
        owner.add_spell(defence);
        EXPECT_EQ(attack->attack_value(), c.attack) << c.what;
        EXPECT_EQ(defence->defence_value(), c.defence) << c.what;
    }
}

// The length is duration + duration * charm / max_charm, with the fraction dropped and nothing
// below 0. 2 at 50 of 100 gives 3, 1 at 99 gives 1.99 and so 1, 3 at -500 gives 3 - 15 = -12 and
// so 0. rounds lists what successive next_round() calls return: the rounds left before that call
// takes one away.
TEST_F(DuelSpellsTest, DurationsLengthenByCharmOnceAndCountDown)
{
    struct Case {
        const char* what;
        const char* duration;
        float charm, max_charm;
        std::vector<std::uint32_t> rounds;
    };
    const Case cases[] = {
        {"2 at charm 50", "2", 50, 100, {3, 2, 1}},
        {"0 acts in its one round", "0", 50, 100, {0}},
        {"1 at charm 99", "1", 99, 100, {1}},
        {"a maximum of 0", "2", 50, 0, {2, 1}},
        {"10 at charm 70 in float: 17", "10", 70, 100, {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"a charm far below 0 leaves none", "3", -500, 100, {0}},
    };
    for (const Case& c : cases) {
        DuelParticipant owner = caster(0, 100, c.charm, c.max_charm);
        auto heal = spell("heal", "5", c.duration);
        owner.add_spell(heal);
        for (std::uint32_t expected : c.rounds) {
            EXPECT_FALSE(expected > 0 && heal->is_finished()) << c.what;
            EXPECT_EQ(heal->next_round(), expected) << c.what;
        }
        EXPECT_TRUE(heal->is_finished()) << c.what;
        // Further calls stay at 0; the count is unsigned, so another step down would wrap to a
        // huge number.
        EXPECT_EQ(heal->next_round(), 0u) << c.what;
    }
}

TEST_F(DuelSpellsTest, DamageIsAttackLessDefenceByElement)
{
    // Defence is taken off within its own element and cannot push the result below 0: water is 10
    // - 4 = 6, fire 3 - 5 gives 0. Air has no defence entry and keeps its -2; energo has no attack
    // and gives 0.
    DuelRoundEffects effects;
    effects.attack = {{"water", 10}, {"fire", 3}, {"air", -2}};
    effects.defence = {{"water", 4}, {"energo", 7}, {"fire", 5}};
    EXPECT_EQ(effects.element_damage("water"), 6.0f);
    EXPECT_EQ(effects.element_damage("energo"), 0.0f);
    EXPECT_EQ(effects.element_damage("fire"), 0.0f) << "3 against 5 is not -2";
    EXPECT_EQ(effects.element_damage("air"), -2.0f) << "an undefended attack counts as it stands";
    // The total adds the results per element, 6 + 0 + 0 - 2 = 4. Summed attack less summed defence
    // would be 11 - 16 = -5.
    EXPECT_EQ(effects.total_damage(), 4.0f);
    EXPECT_EQ(DuelRoundEffects().total_damage(), 0.0f);
}

TEST_F(DuelSpellsTest, EachKindWritesItsEffectOnItsSide)
{
    DuelParticipant owner = caster(0, 100, 0, 100);
    struct Case {
        const char* kind;
        const char* value;
        // These four maps are where a kind may write. The two left over, the caster's attack and
        // the opponent's defence, are checked to stay empty below.
        std::map<std::string, float> self_stats, other_stats, self_defence, other_attack;
    };
    // The sign of change_mana picks the side: 4 goes to the caster, -4 to the opponent, and 0
    // leaves both maps without an entry.
    const Case cases[] = {
        {"attack", "10", {}, {}, {}, {{"water", 10}}},
        {"defence", "10", {}, {}, {{"water", 10}}, {}},
        {"heal", "7", {{"morale", 7}}, {}, {}, {}},
        {"change_mana", "4", {{"magic_units", 4}}, {}, {}, {}},
        {"change_mana", "-4", {}, {{"magic_units", -4}}, {}, {}},
        {"change_mana", "0", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        auto s = spell(c.kind, c.value, "1");
        owner.add_spell(s);
        DuelRoundEffects self, other;
        s->apply_to_self(self);
        s->apply_to_opponent(other);
        EXPECT_EQ(self.stat_changes, c.self_stats) << c.kind << " " << c.value;
        EXPECT_EQ(other.stat_changes, c.other_stats) << c.kind << " " << c.value;
        EXPECT_EQ(self.defence, c.self_defence) << c.kind << " " << c.value;
        EXPECT_EQ(other.attack, c.other_attack) << c.kind << " " << c.value;
        EXPECT_TRUE(self.attack.empty() && other.defence.empty()) << c.kind;
    }
}

TEST_F(DuelSpellsTest, DescriptionsPickTheirTextByKindAndDuration)
{
    // Without a skin a description is its text key.
    struct Case {
        const char* kind;
        const char* value;
        const char* duration;
        const char* key;
    };
    // The suffix _duration appears from 2 rounds on; 0 and 1 take the plain text. Attack and
    // defence are named by element, change_mana by its sign, with 0 counted as a decrease.
    const Case cases[] = {
        {"attack", "10", "1", "root/spell_descs/duel/attack/@water"},
        {"attack", "10", "2", "root/spell_descs/duel/attack/@water_duration"},
        {"defence", "3", "0", "root/spell_descs/duel/defence/@water"},
        {"heal", "3", "3", "root/spell_descs/duel/heal/@desc_duration"},
        {"change_mana", "2", "1", "root/spell_descs/duel/change_mana/@increase"},
        {"change_mana", "0", "1", "root/spell_descs/duel/change_mana/@decrease"},
        {"change_mana", "-2", "2", "root/spell_descs/duel/change_mana/@decrease_duration"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spell(c.kind, c.value, c.duration)->description(), widen(c.key)) << c.kind << c.duration;
}

TEST_F(DuelSpellsTest, MakesTheFourKindsFromTheBattleNode)
{
    // Two nodes differ only in a trailing space, so the element that comes back tells which was
    // read: fire from "attack ", ice from "attack".
    battle("fire_ball", "attack ; defence; curse",
           {{"attack ", {{"type", "fire"}, {"value", "8"}}}, {"attack", {{"type", "ice"}}}});
    auto attack = std::dynamic_pointer_cast<AttackDuelSpell>(create_duel_spell("main", "attack ", "fire_ball"));
    ASSERT_TRUE(attack);
    EXPECT_EQ(attack->path(), "root/scenes/main/spells/duel/fire_ball/battle/attack ");
    EXPECT_EQ(attack->type(), "fire");
    EXPECT_EQ(attack->value(), 8.0f);
    // curse is listed but is no kind the factory knows, so the result is null, as for an empty
    // name.
    EXPECT_FALSE(create_duel_spell("main", "curse", "fire_ball"));
    EXPECT_FALSE(create_duel_spell("main", "", "fire_ball"));

    std::vector<std::u16string> lines;
    // The unknown curse adds no line. defence is listed but has no node here, so its element is
    // empty and its key ends at the @.
    read_duel_spells(lines, "main", "fire_ball");
    // The list's items are trimmed.
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"root/spell_descs/duel/attack/@ice",
                                                   u"root/spell_descs/duel/defence/@"}));
    battle("unknown_kinds", "curse; bless", {});
    // With no known kind in the list, or no battle node, one line with the spell's global key
    // stands in. lines holds two entries before the first pass, so this also shows that the call
    // replaces them.
    for (const char* name : {"unknown_kinds", "no_battle_node"}) {
        read_duel_spells(lines, "main", name);
        EXPECT_EQ(lines, (std::vector<std::u16string>{widen(std::string("root/spell_descs/global/@") + name)}));
    }
    read_duel_spells(lines, "no_such_scene", "fire_ball");
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(DuelSpellsTest, EachKindSavesItsBodyByteForByte)
{
    struct Case {
        const char* kind;
        std::string body;
    };
    // The numbers s1 to s4 follow the order of the cases, as each pass calls spell() once.
    // Reordering the cases or adding a call shifts these paths.
    const std::string path_a = "root/scenes/main/spells/duel/s1/battle/attack";
    const std::string path_d = "root/scenes/main/spells/duel/s2/battle/defence";
    const std::string path_h = "root/scenes/main/spells/duel/s3/battle/heal";
    const std::string path_m = "root/scenes/main/spells/duel/s4/battle/change_mana";
    // The layout is three version words, the path, the lengthened duration, a byte of 1, the
    // element for attack and defence, and the value. heal and change_mana leave the element out
    // although spell() gives their nodes one.
    const Case cases[] = {
        {"attack", Bytes().u32(0).u32(0).u32(0).str(path_a).u32(4).byte(1).str("water").f32(2.5f).data},
        {"defence", Bytes().u32(0).u32(0).u32(0).str(path_d).u32(4).byte(1).str("water").f32(2.5f).data},
        {"heal", Bytes().u32(0).u32(0).u32(0).str(path_h).u32(4).byte(1).f32(2.5f).data},
        {"change_mana", Bytes().u32(0).u32(0).u32(0).str(path_m).u32(4).byte(1).f32(2.5f).data},
    };
    for (const Case& c : cases) {
        auto made = spell(c.kind, "2.5", "2");
        // Full charm doubles the length, 2 + 2 * 100 / 100 = 4, so the bytes show the lengthened
        // number and not the node's 2.
        DuelParticipant owner = caster(0, 100, 100, 100);
        owner.add_spell(made);
        auto* duration = dynamic_cast<DurationDuelSpell*>(made.get());
        ASSERT_EQ(duration->effective_duration(), 4u);
        vanto::io::OMemoryStream os(false);
        made->write(os);
        const std::string bytes = os.take();
        EXPECT_EQ(bytes, c.body) << c.kind;

        // Read into a default spell of the kind, it writes the same bytes.
        auto read = create_duel_spell("none", c.kind, "x");
        vanto::io::IMemoryStream is(bytes, false);
        read->read(is);
        EXPECT_TRUE(is.good()) << c.kind;
        EXPECT_EQ(is.bytes_left(), 0) << c.kind;
        vanto::io::OMemoryStream again(false);
        read->write(again);
        EXPECT_EQ(again.take(), c.body) << c.kind;

        // The three version words are not tested: a later build's block
        // reads the same fields.
        auto later = create_duel_spell("none", c.kind, "x");
        // substr(12) cuts off the three version words of 4 bytes each, and 3, 2, 1 take their
        // place.
        vanto::io::IMemoryStream newer(Bytes().u32(3).u32(2).u32(1).data + bytes.substr(12), false);
        later->read(newer);
        EXPECT_TRUE(newer.good()) << c.kind;
        vanto::io::OMemoryStream rewritten(false);
        // Writing puts 0, 0, 0 back: version words that were read are not carried along.
        later->write(rewritten);
        EXPECT_EQ(rewritten.take(), c.body) << c.kind;
    }
}

// ---- participants ------------------------------------------------------------

TEST_F(DuelSpellsTest, StatsNeverFallBelowZero)
{
    struct Case {
        const char* what;
        float morale, magic_units;
        DuelRoundEffects effects;
        float morale_after, magic_units_after;
    };
    // Morale 2 + 5 - 8 = -1 ends at 0. Damage taken first and held at 0 would leave 5 after the
    // heal, so this case also pins the order.
    DuelRoundEffects healed_and_hit;
    healed_and_hit.stat_changes = {{"morale", 5}};
    healed_and_hit.attack = {{"water", 8}};
    DuelRoundEffects drained;
    drained.stat_changes = {{"magic_units", -30}};
    const Case cases[] = {
        {"heal 5 then 8 damage on morale 2", 2, 10, healed_and_hit, 0, 10},
        {"-30 on 20 magic units", 20, 20, drained, 20, 0},
    };
    for (const Case& c : cases) {
        DuelParticipant p("hero");
        p.add_stat("morale", c.morale);
        p.add_stat("magic_units", c.magic_units);
        p.apply_effects(c.effects);
        EXPECT_EQ(p.stat("morale"), c.morale_after) << c.what;
        EXPECT_EQ(p.stat("magic_units"), c.magic_units_after) << c.what;
    }
    // add_stat holds the result at 0 by itself, and a stat that was never set reads as 0.
    DuelParticipant record;
    record.add_stat("morale", -5);
    EXPECT_EQ(record.stat("morale"), 0.0f) << "a record's -5";
    EXPECT_EQ(record.stat("missing"), 0.0f);
}

TEST_F(DuelSpellsTest, ACopyTakesEveryValueAndTheOwnerButFollowsNoLaterChangeOfTheNode)
{
    DuelParticipant owner = caster(50, 100, 50, 100);
    auto made = std::dynamic_pointer_cast<AttackDuelSpell>(spell("attack", "10", "2", "fire"));
    ASSERT_TRUE(made);
    owner.add_spell(made);
    made->next_round();

    auto copy = std::make_unique<AttackDuelSpell>(*made);
    EXPECT_EQ(copy->path(), made->path());
    EXPECT_EQ(copy->owner(), &owner);
    EXPECT_EQ(copy->type(), "fire");
    EXPECT_EQ(copy->value(), 10.0f);
    EXPECT_TRUE(copy->duration_computed());
    EXPECT_EQ(copy->duration(), 2u); // 2 + 1 from the charm, one round gone
    EXPECT_EQ(copy->attack_value(), 15.0f);

    // The node's later values reach the spell made from it, and the node
    // may change after that spell is gone: the copy keeps its own values.
    auto* node = managers.find("main")->find(made->path());
    ASSERT_TRUE(node);
    node->find("value")->set_value("20");
    EXPECT_EQ(made->value(), 20.0f);
    EXPECT_EQ(copy->value(), 10.0f);
    // Both holds on the original have to go before the next write: the owner's by ending the two
    // rounds left, the test's own by reset().
    owner.end_round();
    owner.end_round();
    made.reset();
    node->find("value")->set_value("30");
    EXPECT_EQ(copy->value(), 10.0f);

    // The node says 30 by now, so the 10 shows that assignment takes the copy's value and does not
    // read the node again.
    AttackDuelSpell assigned;
    assigned = *copy;
    EXPECT_EQ(assigned.path(), copy->path());
    EXPECT_EQ(assigned.value(), 10.0f);
    EXPECT_EQ(assigned.duration(), 2u);
}

TEST_F(DuelSpellsTest, ASpellCastAgainReplacesItsEarlierDuelSpells)
{
    battle("storm", "attack; defence", {{"attack", {{"duration", "3"}}}, {"defence", {{"duration", "0"}}}});
    DuelParticipant p("hero");
    auto first = create_duel_spell("main", "attack", "storm");
    p.add_spell(first);
    p.add_spell(create_duel_spell("main", "defence", "storm"));
    p.end_round();
    std::vector<std::string> keys;
    p.active_spell_keys(keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"root/scenes/main/spells/duel/storm/battle/attack"}))
        << "the duration-0 defence is gone after its round";
    EXPECT_FALSE(p.added_this_round(first.get()));

    auto second = create_duel_spell("main", "attack", "storm");
    // Active spells are keyed by path and both have the same one, so the second replaces the first
    // instead of joining it.
    p.add_spell(second);
    EXPECT_EQ(p.find_active_spell(first->path()), second);
    EXPECT_TRUE(p.added_this_round(second.get()));
    EXPECT_EQ(second->owner(), &p);

    // The copy points to the same spell objects, whose owner is still p. After rebind_spells()
    // they name the copy as owner, and because they are shared, that holds for p's spells too.
    DuelParticipant copy = p;
    EXPECT_EQ(copy.find_active_spell(first->path()), second) << "copies share their spells";
    copy.rebind_spells();
    EXPECT_EQ(second->owner(), &copy);
}

TEST_F(DuelSpellsTest, ParticipantsReadBackWithTheirSpellsAndItems)
{
    battle("storm", "attack", {{"attack", {{"type", "air"}, {"value", "4"}, {"duration", "2"}}}});
    DuelParticipant p("Vel");
    p.add_stat("morale", 40);
    p.add_stat("charm", 10);
    p.add_spell(create_duel_spell("main", "attack", "storm"));
    p.add_item("amulets", "owl");
    p.add_item("rings", "frost");
    std::string bytes;
    {
        vanto::io::OMemoryStream os;
        p.write(os);
        bytes = os.take();
    }
    DuelParticipant read;
    {
        vanto::io::IMemoryStream is(bytes);
        read.read(is);
        ASSERT_TRUE(is.good());
    }
    EXPECT_EQ(read.name(), "Vel");
    EXPECT_EQ(read.stats(), p.stats());
    EXPECT_EQ(read.items(), p.items());
    auto spell = std::dynamic_pointer_cast<AttackDuelSpell>(
        read.find_active_spell("root/scenes/main/spells/duel/storm/battle/attack"));
    ASSERT_TRUE(spell);
    EXPECT_EQ(spell->type(), "air");
    // Reading sets the new owner by itself; no rebind_spells() is called here.
    EXPECT_EQ(spell->owner(), &read);
}

TEST_F(DuelSpellsTest, ParticipantBodiesOfEveryVersionAndDamagedOnes)
{
    // Name, one stat and a spell count of 0. The version word goes in front and, from version 1
    // on, the items follow.
    const std::string head = Bytes().str("Vel").u32(1).str("morale").f32(3).u32(0).data;
    struct Case {
        const char* what;
        std::string body;
        bool good;
        std::size_t items;
        float morale; // what was read before a failure stays
    };
    // The word after the head is an item count or the marker 0xFFFFFFFE, -2 when read as signed.
    // The huge counts have no bytes behind them, so the stream must turn bad. In the last two
    // cases no stat has been read by then, hence morale 0.
    const Case cases[] = {
        {"version 0 has no items", Bytes().u32(0).data + head, true, 0, 3},
        {"the -2 item marker", Bytes().u32(1).data + head + Bytes().u32(0xFFFFFFFEu).u32(1).u32(0).str("g").str("n").data,
         true, 1, 3},
        {"an item count beyond the bytes", Bytes().u32(1).data + head + Bytes().u32(50000000).data, false, 0, 3},
        {"a stat count beyond the bytes", Bytes().u32(1).str("Vel").u32(0x40000000).data, false, 0, 0},
        {"a spell count beyond the bytes", Bytes().u32(1).str("Vel").u32(0).u32(0x10000000).data, false, 0, 0},
    };
    for (const Case& c : cases) {
        // A side read over one that had items: only the body's items stay.
        DuelParticipant read;
        read.add_item("goods", "before");
        vanto::io::IMemoryStream is(c.body, true, 0);
        read.read(is);
        EXPECT_EQ(is.good(), c.good) << c.what;
        EXPECT_EQ(read.items().size(), c.items) << c.what;
        EXPECT_EQ(read.stat("morale"), c.morale) << c.what;
        EXPECT_EQ(read.name(), "Vel") << c.what;
    }
}

} // namespace
