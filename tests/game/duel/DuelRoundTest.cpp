/*
 * Runs the duel rules against a recording host, so that costs, skips, damage, wins and prizes can
 * be checked as plain numbers. A test sets the two sides in the host's duel state, calls a rule
 * such as resolve_duel_round, and then reads what the rule wrote into that state or passed to the
 * host. Spell prices come from the host's map, but what a spell does in battle comes from property
 * nodes reached through a global manager instance. The fixture installs that instance, so even its
 * tests that make their own local host depend on it.
 */
#include "game/duel/DuelRound.h"

#include "quobel/PropertyManagers.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;

namespace {

// The duel screen, the scene and the hero, recorded.
struct FakeHost : DuelRoundHost {
    std::string opponent_name() const override { return opponent; }
    float skip_round_mana_prc() const override { return 0.1f; }
    void begin_round() override { ++rounds_begun; }
    void start_round_animation(const DuelRoundEffects& h, const DuelRoundEffects& o, bool skipped) override
    {
        hero_effects = h;
        opponent_effects = o;
        hero_skipped = skipped;
        ++animations;
    }
    void finish_duel(bool w, bool animated) override
    {
        finished = true;
        won = w;
        finished_animated = animated;
    }
    std::string scene_name() const override { return "main"; }
    DuelState& duel_state() override { return state; }
    const DuelOpponentRecord* find_opponent(const std::string& name) const override
    {
        for (const auto& r : records)
            if (r.name == name)
                return &r;
        return nullptr;
    }
    // A special opponent leaves the regular index alone; otherwise the index moves by the same
    // next_regular_index that the last test checks. With three records and cycle_to 1, index 2
    // goes to 1.
    void next_opponent() override
    {
        if (special < 0)
            regular = static_cast<int>(next_regular_index(static_cast<std::size_t>(regular), records.size(), cycle_to));
    }
    void select_special_opponent(const std::string& name) override { special = name.empty() ? -1 : 0; }
    std::optional<float> spell_use_units(const std::string& spell) const override
    {
        const auto found = units.find(spell);
        return found == units.end() ? std::nullopt : std::optional<float>(found->second);
    }
    std::vector<ElementTable> worn_clothing_defences() const override { return clothing; }
    std::optional<ElementTable> goods_defence(const std::string& group, const std::string& name) const override
    {
        const auto found = goods.find(group + "/" + name);
        return found == goods.end() ? std::nullopt : std::optional<ElementTable>(found->second);
    }
    void dispatch_duel_win() override { dispatched.push_back("duel_win"); }
    float hero_stat(const std::string& name) const override { return name == "discipline" ? discipline : 0.0f; }
    float hero_stat_max(const std::string& name) const override
    {
        return name == "discipline" ? max_discipline : 0.0f;
    }
    float hero_max_magic_units() const override { return max_magic; }
    float hero_max_morale() const override { return max_morale; }
    float hero_magic_units() const override { return hero_magic; }
    void set_hero_morale(float v) override { hero_morale = v; }
    void set_hero_magic_units(float v) override { hero_magic = v; }
    float hero_money() const override { return money; }
    void set_hero_money(float v) override { money = v; }
    void add_total_earned(float v) override { earned += v; }

    std::string opponent = "B";
    // The numbers are the prize, the magic units, the morale and the discipline, followed by the
    // strategy. B's discipline of 100 halves the price of its spells, and its prize has a
    // fraction, so a payment cut to a whole number would show.
    std::vector<DuelOpponentRecord> records = {{"A", 10, 50, 40, 0, {}},
                                               {"B", 150.5f, 50, 40, 100, {"bolt", "shield", "bolt2"}},
                                               {"C", 10, 50, 40, 0, {}}};
    std::map<std::string, float> units = {{"bolt", 20}, {"shield", 10}, {"bolt2", 30}, {"free", 0}};
    std::vector<ElementTable> clothing;
    std::map<std::string, ElementTable> goods;
    DuelState state;
    int regular = 1;
    int special = -1;
    std::size_t cycle_to = 1;
    float discipline = 0, max_discipline = 100, max_magic = 100, max_morale = 100;
    float hero_magic = 0, hero_morale = 0;
    float money = 0, earned = 0;
    int rounds_begun = 0, animations = 0;
    DuelRoundEffects hero_effects, opponent_effects;
    bool hero_skipped = false, finished = false, won = false, finished_animated = false;
    std::vector<std::string> dispatched;
};

struct DuelRoundTest : ::testing::Test {
    // The scene is added before the spells because battle() looks it up by name, and that name is
    // the one the host's scene_name() gives. bolt and bolt2 hit equally hard at 30 fire and differ
    // in price, 20 against 30 magic units.
    DuelRoundTest()
    {
        managers.disable_saving();
        managers.add("main", "");
        vanto::quobel::PropertyManagers::set_instance(&managers);
        battle("bolt", "attack", {{"type", "fire"}, {"value", "30"}, {"duration", "1"}});
        battle("bolt2", "attack", {{"type", "fire"}, {"value", "30"}, {"duration", "1"}});
        battle("shield", "defence", {{"type", "fire"}, {"value", "5"}, {"duration", "1"}});
        host.state.in_progress = true;
        side(host.state.hero, 100, 50);
        side(host.state.opponent, 50, 40);
        host.state.opponent = DuelParticipant("B");
        side(host.state.opponent, 50, 40);
    }
    // The destructor body runs before the members go, so the global pointer is cleared while
    // managers still exists and does not dangle into the next test.
    ~DuelRoundTest() override { vanto::quobel::PropertyManagers::set_instance(nullptr); }

    // Builds two levels: the battle node names the kind of effect, and a child node of that kind
    // holds its values. For bolt, ".../bolt/battle" has spells = attack and
    // ".../bolt/battle/attack" has the type, value and duration.
    void battle(const std::string& spell, const std::string& kind,
                const std::vector<std::pair<std::string, std::string>>& values)
    {
        const std::string path = "root/scenes/main/spells/duel/" + spell + "/battle";
        property_test::add(managers.find("main")->create_node(path), "spells", kind);
        auto* node = managers.find("main")->create_node(path + "/" + kind);
        for (const auto& [key, value] : values)
            property_test::add(node, key, value);
    }
    static void side(DuelParticipant& p, float magic, float morale)
    {
        p.set_stat("magic_units", magic);
        p.set_stat("morale", morale);
    }

    vanto::quobel::PropertyManagers managers;
    FakeHost host;
};

TEST_F(DuelRoundTest, SpellsCostLessWithDisciplineAndMoreWithTheHint)
{
    struct Case {
        const char* what;
        float discipline, max_discipline;
        bool hint;
        float cost;
    };
    const Case cases[] = {
        {"discipline 0 pays all", 0, 100, false, 20.0f},
        {"full discipline pays half", 100, 100, false, 10.0f},
        {"the hint", 100, 100, true, 11.5f},
        {"a maximum of 0 gives no discount", 50, 0, false, 20.0f},
    };
    // Discipline takes off up to half: 20 x (1 - 0.5 x 100 / 100) = 10. The hint adds 15 percent
    // to the reduced price, 10 x 1.15 = 11.5, and a maximum of 0 leaves the full 20.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(duel_spell_cost(20, c.discipline, c.max_discipline, c.hint), c.cost) << c.what;
}

TEST_F(DuelRoundTest, BothSidesPayTheirSpellsOrSkipAndRegainMana)
{
    struct Case {
        const char* what;
        float hero_magic;
        std::string hero_spell;
        bool hint;
        float hero_magic_after;
        bool hero_skipped;
    };
    // The host's hero has discipline 0, so bolt costs the full 20, or 23 with the hint. A price
    // equal to the mana can still be paid. A skip adds a tenth of the maximum of 100, so 19
    // becomes 29 and 95 stops at 100.
    const Case cases[] = {
        {"the exact mana casts and leaves 0", 20, "bolt", false, 0, false},
        {"the hint makes it 23", 23, "bolt", true, 0, false},
        {"too little mana skips and regains 10", 19, "bolt", false, 29, true},
        {"no spell skips", 50, "", false, 60, true},
        {"an unknown spell skips", 50, "nova", false, 60, true},
        {"the regain is capped by the hero's maximum", 95, "", false, 100, true},
    };
    for (const Case& c : cases) {
        FakeHost h;
        h.state.hero.set_stat("magic_units", c.hero_magic);
        h.state.hero.set_stat("morale", 50);
        h.state.opponent = DuelParticipant("B");
        h.state.opponent.set_stat("magic_units", 20);
        h.state.opponent.set_stat("morale", 40);
        resolve_duel_round(h, "bolt", c.hero_spell, c.hint);
        EXPECT_FLOAT_EQ(h.hero_magic, c.hero_magic_after) << c.what;
        EXPECT_EQ(h.hero_skipped, c.hero_skipped) << c.what;
        EXPECT_EQ(h.rounds_begun, 1);
        EXPECT_EQ(h.animations, 1);
        // Discipline 100 makes the opponent pay half of 20.
        EXPECT_FLOAT_EQ(h.state.opponent.stat("magic_units"), 10.0f) << c.what;
    }
}

TEST_F(DuelRoundTest, TheOpponentsSkipRegainIsCappedByItsRecord)
{
    struct Case {
        const char* what;
        float magic;
        std::string spell;
        float magic_after;
    };
    // B's record has 50 magic units: a skip regains a tenth of them.
    const Case cases[] = {
        {"no spell", 10, "", 15},
        {"an unknown spell", 10, "nova", 15},
        {"too little mana for half of 30", 14, "bolt2", 19},
        {"the regain stops at the record's 50", 48, "", 50},
    };
    for (const Case& c : cases) {
        FakeHost h;
        side(h.state.hero, 100, 50);
        h.state.opponent = DuelParticipant("B");
        side(h.state.opponent, c.magic, 40);
        // The empty hero spell makes the hero skip, so just the opponent's side varies. bolt2
        // costs 30 x 0.5 = 15 after discipline, one more than the 14 at hand, and the skip gives
        // 14 + 5 = 19.
        resolve_duel_round(h, c.spell, "", false);
        EXPECT_FLOAT_EQ(h.state.opponent.stat("magic_units"), c.magic_after) << c.what;
        // The reported change is the whole regain of 5 even when the cap lets in less: 48 rises by
        // just 2 to 50.
        EXPECT_FLOAT_EQ(h.opponent_effects.stat_changes["magic_units"], 5.0f) << c.what;
    }
}

TEST_F(DuelRoundTest, TheSpellsActAndTheResultsAreCapped)
{
    // Clothing protects only the hero, while the owl counts for whichever side carries it: 4 + 6 =
    // 10 for the hero, 6 for the opponent. "lost" has no goods entry and must add nothing.
    host.clothing = {{{"fire", 4}}};
    host.goods = {{"amulets/owl", {{"fire", 6}}}};
    host.state.hero.add_item("amulets", "owl");
    host.state.hero.add_item("amulets", "lost");
    // Above the hero's maximum of 100, so that the uncapped side and the capped hero can be told
    // apart: 150 - (30 - 10) = 130 in the duel state, 100 on the hero.
    host.state.hero.set_stat("morale", 150);
    host.state.opponent.add_item("amulets", "owl");
    resolve_duel_round(host, "bolt", "bolt", false);
    // The hero's bolt: 30 fire against the opponent's owl (6).
    EXPECT_FLOAT_EQ(host.opponent_effects.attack["fire"], 30.0f);
    EXPECT_FLOAT_EQ(host.opponent_effects.defence["fire"], 6.0f);
    EXPECT_FLOAT_EQ(host.state.opponent.stat("morale"), 16.0f);
    // The opponent's bolt against the clothing and the owl (10).
    EXPECT_FLOAT_EQ(host.hero_effects.defence["fire"], 10.0f);
    EXPECT_FLOAT_EQ(host.state.hero.stat("morale"), 130.0f) << "the side itself is not capped";
    EXPECT_FLOAT_EQ(host.hero_morale, 100.0f) << "the hero's own morale is";
    EXPECT_EQ(host.state.round, 1u);
    EXPECT_FALSE(host.finished);
    EXPECT_TRUE(host.state.hero.active_spells().empty()) << "duration 1 ends with its round";
}

TEST_F(DuelRoundTest, BothAtZeroIsAWinAndTheNextRegularOpponentComes)
{
    struct Case {
        const char* what;
        float hero_morale, opponent_morale;
        int special, regular;
        bool won, lost;
        int regular_after;
    };
    // Both bolts take 30 morale and nobody has a defence, so a side at 10 falls and one at 50 or
    // 100 stands. The opponent's fall outweighs the hero's, which makes both falling a win.
    const Case cases[] = {
        {"both at 0", 10, 10, -1, 1, true, false, 2},
        {"the last regular goes to cycle_to", 50, 10, -1, 2, true, false, 1},
        {"a special keeps the index", 50, 10, 0, 1, true, false, 1},
        {"the hero falls", 10, 100, -1, 1, false, true, 1},
    };
    for (const Case& c : cases) {
        FakeHost h;
        h.state.in_progress = true;
        // Not 0, so that the reset to 0 at the end of the duel is visible.
        h.state.round = 3;
        h.records[1].strategy = {"bolt"};
        h.records[1].morale = 100;
        h.special = c.special;
        h.regular = c.regular;
        side(h.state.hero, 100, c.hero_morale);
        h.state.opponent = DuelParticipant("B");
        side(h.state.opponent, 100, c.opponent_morale);
        resolve_duel_round(h, "bolt", "bolt", false);
        EXPECT_EQ(h.finished, c.won || c.lost) << c.what;
        EXPECT_EQ(h.won, c.won) << c.what;
        EXPECT_EQ(h.dispatched, c.won ? std::vector<std::string>{"duel_win"} : std::vector<std::string>{}) << c.what;
        EXPECT_FALSE(h.state.in_progress) << c.what;
        EXPECT_EQ(h.state.round, 0u) << c.what;
        EXPECT_EQ(h.regular, c.regular_after) << c.what;
    }
}

TEST_F(DuelRoundTest, TheOpponentCastsItsStrategyByRound)
{
    std::vector<std::string> cast;
    for (std::uint32_t round = 0; round < 4; ++round) {
        host.state.round = round;
        cast.push_back(choose_opponent_spell(host));
    }
    EXPECT_EQ(cast, (std::vector<std::string>{"bolt", "shield", "bolt2", "bolt"}));
    // The round is still 3 here. A has no strategy to index and "nobody" has no record; both give
    // an empty spell, which a round treats as a skip.
    host.opponent = "A";
    EXPECT_EQ(choose_opponent_spell(host), "") << "an empty strategy skips";
    host.opponent = "nobody";
    EXPECT_EQ(choose_opponent_spell(host), "");
}

TEST_F(DuelRoundTest, TheCheatWinsAtOnceAndTheClosedResultPaysThePrize)
{
    host.regular = 2;
    cheat_duel_win(host);
    EXPECT_EQ(host.dispatched, std::vector<std::string>{"duel_win"});
    EXPECT_TRUE(host.finished && host.won);
    EXPECT_FALSE(host.finished_animated) << "no round animation shows it";
    EXPECT_FALSE(host.state.in_progress);
    EXPECT_EQ(host.regular, 1) << "past the last regular, cycle_to";

    // Both amounts are exact in binary, so the sum 250.75 can be compared without a tolerance.
    // Paying also fills the hero's morale and clears the special opponent, so both start from
    // other values.
    host.money = 100.25f;
    host.hero_morale = 3;
    host.special = 0;
    pay_duel_prize(host);
    EXPECT_EQ(host.money, 250.75f) << "the prize of 150.5 paid whole, the money not cut to a whole number";
    EXPECT_EQ(host.earned, 150.5f);
    EXPECT_EQ(host.hero_morale, 100.0f);
    EXPECT_EQ(host.special, -1);
}

TEST_F(DuelRoundTest, TheSkipIsOfferedWhenSomeSpellCostsMoreThanTheHeroHas)
{
    // The check prices spells with the hint's surcharge, and just a price above the mana counts as
    // too much. At discipline 0 bolt costs 23 of 23 and can be paid, while bolt2 costs 30 x 1.15 =
    // 34.5 and cannot.
    host.hero_magic = 23;
    EXPECT_FALSE(any_spell_not_enough_mana(host, {"bolt", "shield"})) << "20 x 1.15 = 23";
    EXPECT_TRUE(any_spell_not_enough_mana(host, {"shield", "bolt2"}));
    EXPECT_FALSE(any_spell_not_enough_mana(host, {}));
    host.max_discipline = 0;
    host.discipline = 100;
    EXPECT_FALSE(any_spell_not_enough_mana(host, {"bolt"})) << "a maximum of 0 gives no discount, no failure";
}

TEST(DuelOpponents, RegularOpponentsCycleBackToCycleTo)
{
    struct Case {
        std::size_t count, cycle_to;
        std::vector<std::size_t> order;
    };
    // An empty list goes to cycle_to and stays there.
    const Case cases[] = {{3, 1, {0, 1, 2, 1, 2}}, {3, 0, {0, 1, 2, 0, 1}}, {1, 0, {0, 0, 0}}, {0, 2, {0, 2, 2}}};
    // The next index is the old one plus 1 until that reaches count, then cycle_to. For count 3
    // and cycle_to 1, 2 + 1 = 3 goes to 1. cycle_to itself is not held below count, so an empty
    // list yields 2.
    for (const Case& c : cases) {
        std::vector<std::size_t> order{0};
        while (order.size() < c.order.size())
            order.push_back(next_regular_index(order.back(), c.count, c.cycle_to));
        EXPECT_EQ(order, c.order) << c.count << " " << c.cycle_to;
    }
}

} // namespace
