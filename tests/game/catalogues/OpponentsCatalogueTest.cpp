// The opponents: the finishing order drawn once per task set from the pace
// ranges, the faculties they show, their scores and the saved block of the
// three versions.

#include "game/catalogues/OpponentsSceneObject.h"
#include "framework/util/MTRand.h"
#include "game/hero/FacultyParams.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/subject/ByteFixtures.h"
#include "game/support/OlderBlocks.h"

#include "quobel/PropertyManagers.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using namespace byte_fixtures;

namespace {

// A real set of property managers is installed as the shared instance, with a "main" level and the
// common settings, and the opponents join a scene of the same name. A test writes its keys with
// set() or level(), and level() activates the object. Orders and faculties are then drawn when
// first asked for and kept, which is why tests seed the generator before asking. The shared state
// is taken down again in the destructor, so one test's settings do not reach the next.
struct Opponents : ::testing::Test {
    // Declared first and so destroyed last: the scene and the opponents go while the managers
    // still exist.
    vanto::quobel::PropertyManagers managers;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");
    std::shared_ptr<OpponentsSceneObject> opponents = std::make_shared<OpponentsSceneObject>();
    const std::string root = "root/scenes/main/opponents";

    Opponents()
    {
        managers.disable_saving();
        managers.add("main", "");
        managers.add(vanto::quobel::common_property_manager_id, "");
        vanto::quobel::PropertyManagers::set_instance(&managers);
        // The faculty list is shared too. Dropping it here lets a test that sets "faculties" have
        // its own list used.
        FacultyParams::destroy();
        scene->add_object(opponents);
    }
    ~Opponents() override
    {
        // Deactivation comes first, while the managers are still installed as the shared instance.
        opponents->deactivate();
        FacultyParams::destroy();
        vanto::quobel::PropertyManagers::set_instance(nullptr);
    }

    // An existing key gets the new value and a missing one is added, so tests can use this both to
    // set up a level and to edit it later. The manager must have been added before.
    void set(const std::string& manager, const std::string& node, const std::string& key, const std::string& value)
    {
        vanto::properties::PropertyManager& level = *managers.find(manager);
        vanto::properties::Properties* found = level.find(node);
        vanto::properties::Properties* at = found ? found : level.create_node(node);
        if (vanto::properties::Property* p = at->find(key))
            p->set_value(value);
        else
            property_test::add(at, key, value);
    }
    // {name, min_k, max_k}; "" leaves the key out.
    void level(const std::vector<std::vector<std::string>>& rows)
    {
        std::string list;
        for (const auto& row : rows) {
            list += (list.empty() ? "" : "; ") + row[0];
            if (!row[1].empty())
                set("main", root + "/" + row[0], "min_k", row[1]);
            if (!row[2].empty())
                set("main", root + "/" + row[0], "max_k", row[2]);
        }
        set("main", root, "opponents", list);
        // Activated only after all rows and the list are written, so the ranges are in place when
        // the names are bound.
        opponents->activate();
    }
    // The first question about a set draws its whole order; the questions after it read the same
    // order. The result is in the order of the names asked, with 0 for a name that has no place.
    std::vector<unsigned> places(const std::string& set, const std::vector<std::string>& names)
    {
        std::vector<unsigned> out;
        for (const std::string& name : names)
            out.push_back(opponents->opponent_place(name, set));
        return out;
    }
};

using Places = std::vector<unsigned>;

TEST_F(Opponents, TheLevelGivesNamesRangesAndPictureSets)
{
    set("main", root + "/oleg", "character_set", "boy_set");
    // "lena" has no keys, so she shows the default range from 0.75 to 1.25 and the default picture
    // set.
    level({{"lena", "", ""}, {"oleg", "0.5", "0.6"}});
    EXPECT_EQ(opponents->opponents(), (std::vector<std::string>{"lena", "oleg"}));
    ASSERT_EQ(opponents->opponent_data().size(), 2u);
    EXPECT_EQ(opponents->opponent_data().at("lena")->min_k, 0.75f);
    EXPECT_EQ(opponents->opponent_data().at("lena")->max_k, 1.25f);
    EXPECT_EQ(opponents->opponent_data().at("oleg")->max_k, 0.6f);
    EXPECT_EQ(scene->characters().part_sets().at("lena"), "girl_set");
    EXPECT_EQ(scene->characters().part_sets().at("oleg"), "boy_set");

    // Their characters are made once the scene's pictures can be, so that
    // they are saved with the game that first shows them.
    EXPECT_TRUE(scene->characters().records().empty());
    // The part sets are known after activation, but the character records appear only with this
    // call.
    opponents->on_resources_loaded();
    EXPECT_EQ(scene->characters().records().size(), 2u);
    EXPECT_EQ(scene->characters().records().at("oleg").part_set, "boy_set");

    // Deactivation drops both the names and their data, so nothing bound to the level is left.
    opponents->deactivate();
    EXPECT_TRUE(opponents->opponents().empty());
    EXPECT_TRUE(opponents->opponent_data().empty());
}

// A lower pace means an earlier place. The ranges are chosen so that the result is the same for
// each seed, although the paces themselves are drawn.
TEST_F(Opponents, OrdersFollowThePaceRangesAndAreDrawnOnce)
{
    // "a" ends at 0.6, "b" lies between 0.9 and 1.0, "d" and "e" are fixed at 1, "c" starts at
    // 1.3, and "f" draws 2. Should "b" draw exactly 1.0, it still stands before "d" in the list.
    level({{"c", "1.3", "1.4"}, {"a", "0.5", "0.6"}, {"b", "0.9", "1.0"}, {"d", "1", "1"}, {"e", "1", "1"},
           {"f", "2", "1.5"}});
    for (std::uint32_t seed : {1u, 2u, 3u, 99u}) {
        Kivo::SRand(seed);
        // Each seed needs a set name of its own, since a set that has been drawn would return its
        // old order.
        const std::string set = "set_" + std::to_string(seed);
        // Disjoint ranges keep their order; equal fixed ranges keep the
        // list order; max below min always draws min.
        EXPECT_EQ(places(set, {"a", "b", "d", "e", "c", "f", "nobody"}), (Places{1, 2, 3, 4, 5, 6, 0}));
    }
    // Asked again, the order stands even when the ranges change.
    set("main", root + "/a", "min_k", "5");
    set("main", root + "/a", "max_k", "6");
    // "a" now has the slowest range, 5 to 6, behind the 2 of "f". The old set still gives it the
    // first place and only a new set gives it the sixth.
    EXPECT_EQ(opponents->opponent_place("a", "set_1"), 1u);
    EXPECT_EQ(opponents->opponent_place("a", "set_new"), 6u);

    // A set drawn with no opponents keeps its empty order.
    set("main", root, "opponents", "");
    EXPECT_EQ(opponents->opponent_place("a", "set_empty"), 0u);
    set("main", root, "opponents", "a");
    // "a" is listed again, but the set was drawn while the list was empty, and an empty order
    // counts as drawn.
    EXPECT_EQ(opponents->opponent_place("a", "set_empty"), 0u);
    EXPECT_EQ(opponents->opponent_place("a", "set_1"), 1u);
}

TEST_F(Opponents, FacultiesAvoidTheHerosAndEachOther)
{
    set(vanto::quobel::common_property_manager_id, "root/common/faculties", "faculties", "bard; mage; sage; smith");
    auto hero = std::make_shared<HeroSceneObject>();
    // With the hero in "mage" three of the four faculties are left for four opponents, so the last
    // one asked must go without.
    hero->faculty = "mage";
    scene->add_object(hero);
    level({{"a", "", ""}, {"b", "", ""}, {"c", "", ""}, {"d", "", ""}});
    for (std::uint32_t seed : {5u, 6u, 7u}) {
        // The rules must hold whatever is drawn, so the test asks for no particular faculty and
        // repeats with several seeds.
        Kivo::SRand(seed);
        std::vector<std::string> seen;
        for (const char* name : {"a", "b", "c"}) {
            const std::string faculty = opponents->opponent_faculty(name);
            EXPECT_NE(faculty, "mage");
            EXPECT_FALSE(faculty.empty());
            EXPECT_EQ(std::count(seen.begin(), seen.end(), faculty), 0) << faculty;
            seen.push_back(faculty);
            EXPECT_EQ(opponents->opponent_faculty(name), faculty) << "kept once drawn";
        }
        EXPECT_EQ(opponents->opponent_faculty("d"), "") << "none is left";
        // Finding none left is also a result that is stored: "d" has an entry with an empty
        // faculty.
        EXPECT_EQ(opponents->faculties().count("d"), 1u);
        // Start again for the next seed.
        vanto::io::OMemoryStream out(false);
        // The block of a new object has three empty maps. Reading it clears what was drawn, while
        // the opponents' names stay bound, so the next seed draws afresh.
        OpponentsSceneObject().write(out);
        vanto::io::IMemoryStream in(out.take(), false);
        opponents->read(in);
        ASSERT_TRUE(opponents->faculties().empty());
    }
}

TEST_F(Opponents, ScoresAddUpAndALookupMakesNoEntry)
{
    // Asking for an unknown name gives 0 and must not create the entry, or the saved block would
    // grow by mere lookups.
    EXPECT_EQ(opponents->opponent_score("lena"), 0u);
    EXPECT_TRUE(opponents->scores().empty());
    opponents->add_score("lena", 800);
    opponents->add_score("lena", 200);
    // Adding 0 does make an entry, which is why two scores are counted below.
    opponents->add_score("oleg", 0);
    EXPECT_EQ(opponents->opponent_score("lena"), 1000u);
    EXPECT_EQ(opponents->scores().size(), 2u);
}

// One entry as it stands in the block: the name, the word 1 and the faculty. The word is there for
// an empty faculty too.
std::string faculty_entry(const std::string& name, const std::string& faculty)
{
    return str_bytes(name) + u32_bytes(1) + str_bytes(faculty);
}

// A block written by another hand may name its entries out of order or more
// than once: each is found by name after the load, the last of a name
// holds, entries made afterwards go in their place, and the block is
// written again in name order.
TEST_F(Opponents, ALoadedBlockAnswersByNameAndTakesNewEntries)
{
    // After the version and a zero word come three faculties, two orders and three scores, each
    // list led by its count. "c" and the score of "b" appear twice, and "set_2" stands before
    // "set_1".
    const std::string block = u32_bytes(2) + u32_bytes(0) + u32_bytes(3) + faculty_entry("c", "sage") +
                              faculty_entry("a", "bard") + faculty_entry("c", "smith") + u32_bytes(2) +
                              str_bytes("set_2") + u32_bytes(2) + str_bytes("b") + str_bytes("a") +
                              str_bytes("set_1") + u32_bytes(1) + str_bytes("a") + u32_bytes(3) + str_bytes("b") +
                              u32_bytes(5) + str_bytes("a") + u32_bytes(7) + str_bytes("b") + u32_bytes(9);
    vanto::io::IMemoryStream in(block, false, 0);
    opponents->read(in);
    ASSERT_TRUE(in.good());
    // Repeated names still take up their bytes, so the reader must go through all of them and end
    // exactly at the end.
    EXPECT_EQ(in.bytes_left(), 0);
    EXPECT_EQ(opponents->faculties().size(), 2u);
    EXPECT_EQ(opponents->opponent_faculty("a"), "bard");
    EXPECT_EQ(opponents->opponent_faculty("c"), "smith") << "the last of a name";
    // A place is the position in the stored order plus one: "set_2" holds "b" and then "a".
    EXPECT_EQ(opponents->opponent_place("b", "set_2"), 1u);
    EXPECT_EQ(opponents->opponent_place("a", "set_2"), 2u);
    EXPECT_EQ(opponents->opponent_place("a", "set_1"), 1u);
    // "b" is not in the stored order of "set_1"; it gets 0 and the set is not drawn again.
    EXPECT_EQ(opponents->opponent_place("b", "set_1"), 0u);
    EXPECT_EQ(opponents->opponent_score("a"), 7u);
    EXPECT_EQ(opponents->opponent_score("b"), 9u);
    // The new names fall in the middle and at the front of "a" and "b", and the 1 goes on top of
    // the 9 that held, which makes 10.
    opponents->add_score("aa", 3);
    opponents->add_score("b", 1);
    opponents->add_score("0", 2);
    EXPECT_EQ(opponents->opponent_score("aa"), 3u);
    EXPECT_EQ(opponents->opponent_score("b"), 10u);
    EXPECT_EQ(opponents->opponent_score("a"), 7u);

    vanto::io::OMemoryStream out(false);
    opponents->write(out);
    // The names of entries are sorted, but the names inside an order are not: "b" stays before "a"
    // in "set_2", because there the position is the place.
    EXPECT_EQ(out.data(), u32_bytes(2) + u32_bytes(0) + u32_bytes(2) + faculty_entry("a", "bard") +
                              faculty_entry("c", "smith") + u32_bytes(2) + str_bytes("set_1") + u32_bytes(1) +
                              str_bytes("a") + str_bytes("set_2") + u32_bytes(2) + str_bytes("b") + str_bytes("a") +
                              u32_bytes(4) + str_bytes("0") + u32_bytes(2) + str_bytes("a") + u32_bytes(7) +
                              str_bytes("aa") + u32_bytes(3) + str_bytes("b") + u32_bytes(10));
}

TEST_F(Opponents, SavedBlockOfEveryVersion)
{
    // Fixed paces make the order certain without a seed: "a" at 0.5 finishes before "b" at 0.7.
    level({{"a", "0.5", "0.5"}, {"b", "0.7", "0.7"}});
    opponents->opponent_place("a", "set_1");
    // No faculties are set in this test, so the entry is stored with an empty one.
    opponents->opponent_faculty("a");
    opponents->add_score("b", 440);
    vanto::io::OMemoryStream out(false);
    opponents->write(out);
    const std::string v2 = u32_bytes(2) + u32_bytes(0) + u32_bytes(1) + faculty_entry("a", "") + u32_bytes(1) +
                           str_bytes("set_1") + u32_bytes(2) + str_bytes("a") + str_bytes("b") + u32_bytes(1) +
                           str_bytes("b") + u32_bytes(440);
    // The cases below are cut and changed from these bytes, so there is no use in going on when
    // they differ.
    ASSERT_EQ(out.data(), v2);

    struct Case {
        const char* name;
        std::string bytes;
        bool good;
        // The sizes expected in each map after the read. The object holds five entries in each
        // before it, so 5 means that the map was left alone.
        std::size_t faculties, orders, scores;
    };
    const std::string v0 = older_blocks::opponents_v0_block({{"a", "bard"}});
    const std::map<std::string, std::uint32_t> scores_held(opponents->scores().begin(), opponents->scores().end());
    // A newer version is refused before any map is touched. Cutting 3 bytes leaves the last score
    // incomplete: the first two maps are replaced and the scores end up empty. A count of 1000000
    // empties the faculties and stops there, so the other two maps keep their five.
    const Case cases[] = {
        {"version 2", v2, true, 1, 1, 1},
        {"version 1 keeps the scores", older_blocks::opponents_v1_block(v2, scores_held), true, 1, 1, 5},
        {"version 0 skips the old block and keeps orders and scores", v0, true, 1, 5, 5},
        {"a newer version", u32_bytes(3) + v2.substr(4), false, 5, 5, 5},
        {"a cut block", v2.substr(0, v2.size() - 3), false, 1, 1, 0},
        {"a count beyond the bytes", u32_bytes(2) + u32_bytes(0) + u32_bytes(1000000), false, 0, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpponentsSceneObject back;
        // Five entries of each map stand for what the object held before.
        vanto::io::OMemoryStream held(false);
        held.write_u32(2);
        held.write_u32(0);
        // The three rounds write the faculties, the orders and the scores, in the order of the
        // block; an order here has no names in it.
        for (int map = 0; map < 3; ++map) {
            held.write_u32(5);
            for (int i = 0; i < 5; ++i) {
                held.write_string("k" + std::to_string(i));
                if (map == 0)
                    held.write_u32(1), held.write_string("f");
                else if (map == 1)
                    held.write_u32(0);
                else
                    held.write_u32(1);
            }
        }
        {
            // Filling the object must succeed, or the sizes checked after the second read would
            // prove nothing about what was kept.
            vanto::io::IMemoryStream in(held.take(), false);
            back.read(in);
            ASSERT_TRUE(in.good());
        }
        vanto::io::IMemoryStream in(c.bytes, false, 0);
        back.read(in);
        EXPECT_EQ(in.good(), c.good);
        EXPECT_EQ(back.faculties().size(), c.faculties);
        EXPECT_EQ(back.finishing_orders().size(), c.orders);
        EXPECT_EQ(back.scores().size(), c.scores);
    }

    OpponentsSceneObject back;
    vanto::io::IMemoryStream in(v0, false);
    back.read(in);
    EXPECT_EQ(back.faculties().at("a"), "bard");
    // The part of the old block that is no longer used must still be consumed to its end, so that
    // whatever is stored after it is read from the right place.
    EXPECT_EQ(in.bytes_left(), 0);
}

} // namespace
