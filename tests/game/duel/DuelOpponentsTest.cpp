/*
 * Tests the opponents of a duel: reading them from properties, stepping through the regular ones,
 * switching to special ones, and saving and loading a duel. The fixture writes the properties,
 * puts the opponents object into a scene of a game, and leaves it to each test to start that game,
 * because the lists are filled by an update while the game runs. Regular and special opponents
 * have separate indexes, and the one currently selected decides which list is counted and searched
 * and whose stats are built. Two tests go through memory streams, one with a full round trip and
 * one with a save written by hand.
 */
#include "game/duel/DuelOpponentsSceneObject.h"

#include "game/scene/Scene.h"
#include "game/session/Game.h"
#include "quobel/PropertyManagers.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;

namespace {

const bool duel_opponents_linked = duel_classes_linked();

// Installs its own property managers as the shared instance and takes them out in the destructor,
// since they end with the fixture. Records lie under mode, kind and name, as in casual/regular/B.
// A, C and T have no record on purpose, and S stands twice in the special list.
struct DuelOpponentsTest : ::testing::Test {
    DuelOpponentsTest()
    {
        EXPECT_TRUE(duel_opponents_linked);
        managers.disable_saving();
        managers.add("main", "");
        vanto::quobel::PropertyManagers::set_instance(&managers);
        node("root/scenes/main/duel_opponents",
             {{"opponents", "A; B; C"}, {"special_opponents", "S; T; S"}, {"cycle_to", "1"}});
        node("root/scenes/main/duel_opponents/casual/regular/B",
             {{"win_prize", "250"}, {"morale", "-5"}, {"magic_units", "60"}, {"charm", "7"},
              {"strategy", "bolt ; shield"}});
        node("root/scenes/main/duel_opponents/hardcore/regular/B", {{"win_prize", "900"}});
        node("root/scenes/main/duel_opponents/casual/special/S", {{"win_prize", "50"}});
        scene->add_object(opponents);
        game->add_object(scene);
    }
    ~DuelOpponentsTest() override { vanto::quobel::PropertyManagers::set_instance(nullptr); }

    // Writes into the "main" manager, which must have been added before. Tests also use it to add
    // nodes later, such as the spell.
    void node(const std::string& path, const std::vector<std::pair<std::string, std::string>>& values)
    {
        auto* n = managers.find("main")->create_node(path);
        for (const auto& [key, value] : values)
            property_test::add(n, key, value);
    }
    // Activated and updated once while the game runs.
    void run(std::uint32_t mode = 0)
    {
        // The mode is set before the update that reads the records, because it decides which node
        // they come from.
        game->difficulty = mode;
        opponents->activate();
        game->running = true;
        opponents->on_update(0.0f);
    }
    // Returns one name more than the wins: the current opponent, then the one after each win. It
    // moves the real index, so a second call goes on from where the first ended.
    std::vector<std::string> regular_order(int wins)
    {
        std::vector<std::string> order{opponents->current_opponent()};
        for (int i = 0; i < wins; ++i) {
            opponents->next_opponent();
            order.push_back(opponents->current_opponent());
        }
        return order;
    }

    vanto::quobel::PropertyManagers managers;
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");
    std::shared_ptr<DuelOpponentsSceneObject> opponents = std::make_shared<DuelOpponentsSceneObject>();
};

// Being active is not enough: an update before the game runs leaves the lists empty, and a later
// one fills them without a second activation.
TEST_F(DuelOpponentsTest, TheListsAreReadOnceTheGameRuns)
{
    opponents->activate();
    opponents->on_update(0.0f);
    EXPECT_EQ(opponents->opponents_count(), 0u) << "not before the game runs";
    game->running = true;
    opponents->on_update(0.0f);
    EXPECT_EQ(opponents->regular_names(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(opponents->opponents_count(), 3u);
    EXPECT_EQ(opponents->cycle_to(), 1u);
}

TEST_F(DuelOpponentsTest, RegularOpponentsComeInTurnAndContinueAtCycleTo)
{
    run();
    // After C, the last, the turn goes to index 1, which is B, so A is met only once.
    EXPECT_EQ(regular_order(4), (std::vector<std::string>{"A", "B", "C", "B", "C"}));
    // Changed after the lists were read, and still honoured at the next wrap. The second run
    // starts at C, where the first ended, and goes on to index 0, A.
    managers.find("main")->find("root/scenes/main/duel_opponents")->find("cycle_to")->set_value("0");
    EXPECT_EQ(regular_order(3), (std::vector<std::string>{"C", "A", "B", "C"}));

    // Under a special opponent next_opponent changes nothing.
    opponents->select_special_opponent("S");
    const std::uint32_t before = opponents->regular_index();
    opponents->next_opponent();
    EXPECT_EQ(opponents->regular_index(), before);
}

// The list "S; T; S" gives S the index 0, not 2. An empty name, an unknown one and a regular
// opponent's name all give -1, which means no special opponent is selected.
TEST_F(DuelOpponentsTest, SpecialOpponentsAreSelectedByTheirFirstName)
{
    run();
    struct Case {
        const char* name;
        std::int32_t index;
    };
    for (const Case& c : {Case{"S", 0}, Case{"T", 1}, Case{"", -1}, Case{"nobody", -1}, Case{"A", -1}}) {
        opponents->select_special_opponent(c.name);
        EXPECT_EQ(opponents->special_index(), c.index) << c.name;
    }
    opponents->select_special_opponent("S");
    // Counts the special list now, with S in it twice.
    EXPECT_EQ(opponents->opponents_count(), 3u);
    ASSERT_NE(opponents->find_opponent("S"), nullptr);
    EXPECT_EQ(opponents->find_opponent("S")->win_prize, 50.0f);
    EXPECT_EQ(opponents->find_opponent("B"), nullptr) << "only the current list is searched";
}

// B has two records, with a prize of 250 in casual and 900 in hardcore, so the prize shows which
// node was read.
TEST_F(DuelOpponentsTest, RecordsComeFromTheNodeOfTheGameMode)
{
    run(0);
    ASSERT_NE(opponents->find_opponent("B"), nullptr);
    EXPECT_EQ(opponents->find_opponent("B")->win_prize, 250.0f);
    // The blank before the semicolon in "bolt ; shield" does not become part of the name.
    EXPECT_EQ(opponents->find_opponent("B")->strategy, (std::vector<std::string>{"bolt", "shield"}));
    EXPECT_EQ(opponents->find_opponent("A")->win_prize, 100.0f) << "a record without a node has the defaults";
    // Steps from A to B, because the stats are built for the current opponent.
    opponents->next_opponent();
    const DuelParticipant side = opponents->make_opponent_stats();
    EXPECT_EQ(side.name(), "B");
    EXPECT_EQ(side.stat("morale"), 0.0f) << "a record's -5";
    EXPECT_EQ(side.stat("magic_units"), 60.0f);
    EXPECT_EQ(side.stat("charm"), 7.0f);
    EXPECT_EQ(side.stat("max_charm"), 100.0f);

    // The lists are read again for the new mode after a deactivation and a fresh run.
    opponents->deactivate();
    run(1);
    EXPECT_EQ(opponents->find_opponent("B")->win_prize, 900.0f);
    EXPECT_EQ(game_mode_name(0), "casual");
    EXPECT_EQ(game_mode_name(1), "hardcore");
    EXPECT_EQ(game_mode_name(7), "unknown_game_mode");
}

TEST_F(DuelOpponentsTest, ADuelSavedMidwayReadsBackWithItsSidesAndSharedSpells)
{
    run();
    // Sets the regular index to 1 before a special opponent is chosen, so the test can see that
    // both indexes are saved.
    opponents->next_opponent();
    opponents->select_special_opponent("T");
    opponents->duel.in_progress = true;
    opponents->duel.round = 3;
    opponents->duel.hero.set_stat("morale", 33);
    opponents->duel.hero.add_item("amulets", "owl");
    opponents->duel.opponent = opponents->make_opponent_stats();
    node("root/scenes/main/spells/duel/storm/battle", {{"spells", "attack"}});
    node("root/scenes/main/spells/duel/storm/battle/attack", {{"type", "air"}, {"duration", "4"}});
    // One spell object is given to both sides, so that the reading can be checked for keeping it a
    // single object.
    const auto shared = create_duel_spell("main", "attack", "storm");
    opponents->duel.hero.add_spell(shared);
    opponents->duel.opponent.add_spell(shared);

    std::string bytes;
    {
        vanto::io::OMemoryStream os;
        // Saved and read through a pointer to the base class, so the stream itself has to bring
        // back the right derived type.
        std::shared_ptr<vanto::quobel_game::logic::BaseSceneObject> saved = opponents;
        os << saved;
        bytes = os.take();
    }
    vanto::io::IMemoryStream is(bytes);
    std::shared_ptr<vanto::quobel_game::logic::BaseSceneObject> read;
    is >> read;
    ASSERT_TRUE(is.good());
    auto* back = dynamic_cast<DuelOpponentsSceneObject*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->duel.in_progress);
    EXPECT_EQ(back->duel.round, 3u);
    EXPECT_EQ(back->regular_index(), 1u);
    EXPECT_EQ(back->special_index(), 1);
    EXPECT_EQ(back->duel.hero.stat("morale"), 33.0f);
    EXPECT_EQ(back->duel.hero.items(), opponents->duel.hero.items());
    EXPECT_EQ(back->duel.opponent.name(), "T") << "the selected special opponent";
    const auto path = shared->path();
    ASSERT_NE(back->duel.hero.find_active_spell(path), nullptr);
    // Compares addresses, not contents: two equal copies would fail here.
    EXPECT_EQ(back->duel.hero.find_active_spell(path), back->duel.opponent.find_active_spell(path))
        << "one object for the pointers that shared it";

    // Loaded mid-duel, the duel asks to open again once the resources are there.
    back->on_resources_loaded();
    EXPECT_TRUE(back->restart_pending());
}

// Writes the old layout field by field, in the order read expects, with the hero ahead of the
// opponent. It has no special index, so that must come out as -1.
TEST_F(DuelOpponentsTest, AVersion0SaveHasNoSpecialOpponent)
{
    std::string bytes;
    {
        vanto::io::OMemoryStream os(false);
        os.write_u32(0); // version
        os.write_u32(0); // scene object part
        os.write_u32(2); // regular index
        os.write_u32(0); // duel version
        os << std::uint8_t(0);
        os.write_u32(0);
        DuelParticipant("hero").write(os);
        DuelParticipant("C").write(os);
        bytes = os.take();
    }
    DuelOpponentsSceneObject read;
    // Given the same flag as the output stream above, so both sides agree on the form of the
    // bytes.
    vanto::io::IMemoryStream is(bytes, false);
    read.read(is);
    EXPECT_TRUE(is.good());
    // Nothing may be left over: a reader that skipped a field, or looked for one the old layout
    // lacks, would end at the wrong place.
    EXPECT_EQ(is.bytes_left(), 0);
    EXPECT_EQ(read.regular_index(), 2u);
    EXPECT_EQ(read.special_index(), -1);
    EXPECT_EQ(read.duel.opponent.name(), "C");
}

} // namespace
