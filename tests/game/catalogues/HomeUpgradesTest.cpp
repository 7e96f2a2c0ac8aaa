// The home upgrades: levels bought item by item, the home functions opened
// by scripts, the room's and the kitchen's default part sets chosen once a
// game, and the saved block of each version.

#include "game/minigames/MiniGameFixture.h"

#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/subject/FakeSubjectData.h"

#include "vanto/io/InputStream.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/StreamFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace minigame_test;
using vanto::quobel_game::NamedProperties;

using stream_fixtures::le32;
using stream_fixtures::str;

// The constructor fills the settings and part counts first, and the object joins the scene only
// when a test calls start(). From then on tests act either by calling the object or by sending it
// scripts through the session's dispatcher. Save tests take the object's bytes, remove it from the
// scene, put a newly read one in its place and call start() again over the same settings.
struct HomeUpgrades : MiniGameFixture {
    subject_test::ProviderScope subjects;
    std::shared_ptr<HomeUpgradeSceneObject> home = std::make_shared<HomeUpgradeSceneObject>();

    HomeUpgrades()
    {
        const std::string upgrades = "root/scenes/main/home/upgrades";
        // "roof" stands twice, so the list has three entries but only two things to buy: the level
        // must complete after "roof" and "door".
        level_setting(upgrades + "/level_1", "upgrade_items", "roof; door; roof");
        // Only "door" is given a price, which leaves "roof" to show the default.
        level_setting(upgrades + "/level_1/door", "price", "250");
        level_setting(upgrades + "/level_2", "upgrade_items", "garden");
        level_setting("root/scenes/main/home/repair", "repair_part_names", "stena; pol");
        // The number of values is the number of sets a part has: "stol" has three, so its last
        // index is 2, and "divan" has two, so its last is 1.
        subjects.provider->data->add_part("back", {0, 0});
        subjects.provider->data->add_part("stena", {0, 0, 0});
        subjects.provider->data->add_part("stol", {0, 0, 0});
        subjects.provider->data->add_part("divan", {0, 0});
    }
    // The update of zero length is enough for the default part sets to be chosen.
    void start()
    {
        scene->add_object(home);
        scene->on_update(0.0f);
    }
    // An empty list of pairs sends a record with a name and no keys. The action is handled before
    // the call returns, so tests check its effect on the next line.
    void script(const std::string& name, const std::vector<std::pair<std::string, std::string>>& params)
    {
        NamedProperties record(name);
        for (const auto& [key, value] : params)
            record.set_string(key, value);
        session.dispatcher().dispatch(vanto::quobel_game::logic::CustomAction(record));
    }
};

// Only the object's own block is written, with no scene around it, so the result can be compared
// byte for byte with a block put together by hand.
std::string home_upgrades_saved(const HomeUpgradeSceneObject& home)
{
    vanto::io::OMemoryStream os(false);
    home.write(os);
    return std::string(os.data().begin(), os.data().end());
}

// The new object is in no scene and the stream's state is not checked, so a cut block also gives
// back an object holding whatever was read.
std::shared_ptr<HomeUpgradeSceneObject> read_back(const std::string& bytes)
{
    auto home = std::make_shared<HomeUpgradeSceneObject>();
    vanto::io::IMemoryStream is(bytes, false, 0);
    home->read(is);
    return home;
}

} // namespace

// level() counts completed levels, so at 0 the items come from "level_1". upgrade() returns true
// only for the purchase that completes a level, and false says nothing about whether the item was
// bought.
TEST_F(HomeUpgrades, TheLastItemOfALevelCompletesItAndLoadsTheNext)
{
    start();
    EXPECT_EQ(home->repair_part_names(), (std::vector<std::string>{"stena", "pol"}));
    EXPECT_EQ(home->item_names(), (std::vector<std::string>{"roof", "door", "roof"})) << "repeats are kept";
    ASSERT_NE(home->find_upgrade("door"), nullptr);
    EXPECT_EQ(home->find_upgrade("door")->price, 250.0f);
    EXPECT_EQ(home->find_upgrade("roof")->price, 1000.0f);
    EXPECT_EQ(home->find_upgrade("garden"), nullptr) << "a later level's item";

    // Three different reasons for false: an item the current level does not have, a purchase that
    // leaves "door" to buy, and an item already bought.
    EXPECT_FALSE(home->upgrade("garden"));
    EXPECT_FALSE(home->upgrade("roof"));
    EXPECT_FALSE(home->upgrade("roof")) << "bought once, listed twice";
    EXPECT_TRUE(home->is_upgraded("roof"));
    EXPECT_EQ(home->level(), 0);
    // "roof" and "door" are now both bought, so the level goes from 0 to 1 and the set of bought
    // items starts empty for the next list.
    EXPECT_TRUE(home->upgrade("door"));
    EXPECT_EQ(home->level(), 1);
    EXPECT_TRUE(home->upgraded_items().empty());
    EXPECT_EQ(home->item_names(), (std::vector<std::string>{"garden"}));
    EXPECT_FALSE(home->upgrade("door")) << "an earlier level's item";
    // The level's only item completes it at once, and level() goes from 1 to 2.
    EXPECT_TRUE(home->upgrade("garden"));
    EXPECT_TRUE(home->item_names().empty()) << "no level 3: all upgrades are made";
    // An empty list does not count as a completed level: the call fails and the level stays at 2.
    EXPECT_FALSE(home->upgrade("garden"));
    EXPECT_EQ(home->level(), 2);

    // A design edit of the price changes the record in place.
    level_setting("root/scenes/main/home/upgrades/level_3", "upgrade_items", "tower");
    EXPECT_EQ(home->item_names(), (std::vector<std::string>{"tower"})) << "the list is followed";
    // The pointer is taken before the price edit, so the checks below show that the record keeps
    // its address and that holders of the pointer see the new price.
    const auto* tower = home->find_upgrade("tower");
    level_setting("root/scenes/main/home/upgrades/level_3/tower", "price", "5");
    EXPECT_EQ(home->find_upgrade("tower"), tower);
    EXPECT_EQ(tower->price, 5.0f);
}

TEST_F(HomeUpgrades, ScriptsOpenHomeFunctionsByName)
{
    start();
    // None of these three may open anything: a record without a name, one with an empty name, and
    // another action with a good name.
    script("enable_home_function", {});
    script("enable_home_function", {{"name", ""}});
    script("enable_other", {{"name", "kitchen"}});
    EXPECT_TRUE(home->enabled_functions().empty());
    script("enable_home_function", {{"name", "kitchen"}});
    // Opening the same function again leaves one entry.
    script("enable_home_function", {{"name", "kitchen"}});
    script("enable_home_function", {{"name", "repair"}});
    EXPECT_EQ(home->enabled_functions(), (NameSet{"kitchen", "repair"}));
    EXPECT_TRUE(home->is_function_enabled("kitchen"));
    EXPECT_FALSE(home->is_function_enabled("upgrade"));
}

TEST_F(HomeUpgrades, TheDefaultPartSetsAreChosenOnceAGame)
{
    start();
    ASSERT_TRUE(home->defaults_applied());
    // Two images are created from the same path, one for the room and one for the kitchen; they
    // differ in the last name.
    EXPECT_EQ(subjects.provider->created,
              (std::vector<std::string>{"data/game/levels/main/character/home|home|home",
                                        "data/game/levels/main/character/home|home|kitchen"}));
    // "back" and "stena" start at set 0 although both have more, while the other two parts start
    // at their last one.
    EXPECT_EQ(home->home_image.get_part_set("back"), 0);
    EXPECT_EQ(home->home_image.get_part_set("stena"), 0);
    EXPECT_EQ(home->home_image.get_part_set("stol"), 2) << "the last set";
    EXPECT_EQ(home->home_image.get_part_set("divan"), 1);
    EXPECT_EQ(home->kitchen_image.get_part_set("back"), 0);
    // The repair panel changes a part; a save and a load keep it.
    home->home_image.set_part_set("stena", 2);
    // "door" is still to buy, so the save is made in the middle of a level and has a bought item
    // to carry.
    EXPECT_FALSE(home->upgrade("roof"));
    const std::string bytes = home_upgrades_saved(*home);
    // The old object must leave the scene while the pointer still names it; the next line replaces
    // the pointer.
    scene->remove_object(home.get());
    home = read_back(bytes);
    // The flag is already set before start(), so it comes from the block and not from a new
    // choice.
    EXPECT_TRUE(home->defaults_applied());
    start();
    EXPECT_EQ(home->home_image.get_part_set("stena"), 2) << "not chosen again";
    EXPECT_TRUE(home->is_upgraded("roof"));
}

// A loaded home goes on from what it read: an item bought before the save
// stays bought, the level completes with the other one, and the functions
// read stay open beside one a script opens afterwards, each found by name.
TEST_F(HomeUpgrades, ALoadedHomeBuysOnAndOpensMoreFunctions)
{
    start();
    // "repair" is opened before "kitchen", against name order, so the saved bytes also depend on
    // the functions being sorted.
    script("enable_home_function", {{"name", "repair"}});
    script("enable_home_function", {{"name", "kitchen"}});
    EXPECT_FALSE(home->upgrade("door"));
    const std::string bytes = home_upgrades_saved(*home);
    scene->remove_object(home.get());
    home = read_back(bytes);
    // Reading and writing give the same bytes before the object has met a scene or its settings.
    EXPECT_EQ(home_upgrades_saved(*home), bytes);
    start();
    EXPECT_TRUE(home->is_upgraded("door"));
    EXPECT_FALSE(home->is_upgraded("roof"));
    EXPECT_FALSE(home->upgrade("door")) << "bought before the save";
    // "door" from the save and "roof" bought now make up the whole level, so this purchase
    // completes it.
    EXPECT_TRUE(home->upgrade("roof"));
    EXPECT_EQ(home->level(), 1);
    EXPECT_TRUE(home->upgraded_items().empty());
    EXPECT_TRUE(home->is_function_enabled("kitchen"));
    EXPECT_TRUE(home->is_function_enabled("repair"));
    // "bath" sorts before the names that were read and "upgrade" after them, so new entries go in
    // at both ends.
    script("enable_home_function", {{"name", "bath"}});
    script("enable_home_function", {{"name", "upgrade"}});
    EXPECT_EQ(home->enabled_functions(), (NameSet{"bath", "kitchen", "repair", "upgrade"}));
    // The copy into a vector checks the order of iteration itself.
    EXPECT_EQ(std::vector<std::string>(home->enabled_functions().begin(), home->enabled_functions().end()),
              (std::vector<std::string>{"bath", "kitchen", "repair", "upgrade"}))
        << "saved in name order";
}

TEST(HomeUpgradeBlocks, VersionsZeroAndOneAndTheLevelsASaveMayHold)
{
    const std::string parts_none = le32(0) + le32(0);
    // The block holds the version, a zero word, the level, the count and names of bought items,
    // two part blocks and one byte for the chosen defaults.
    const std::string v0 = le32(0) + le32(0) + le32(3) + le32(1) + str("roof") + parts_none + parts_none + "\1";
    auto home = read_back(v0);
    EXPECT_EQ(home->level(), 3);
    EXPECT_EQ(home->upgraded_items(), (NameSet{"roof"}));
    EXPECT_TRUE(home->defaults_applied());
    EXPECT_TRUE(home->enabled_functions().empty());
    // substr(4) drops the old version word; version 1 otherwise only adds the opened functions at
    // the end.
    const std::string v1 = le32(1) + v0.substr(4) + le32(1) + str("kitchen");
    home = read_back(v1);
    EXPECT_EQ(home->enabled_functions(), (NameSet{"kitchen"}));
    EXPECT_EQ(home_upgrades_saved(*home), v1);

    // A level below 0 reads as 0; the highest one stays.
    const struct {
        std::uint32_t stored;
        std::int32_t level;
    } levels[] = {{0xFFFFFFFFu, 0}, {0x80000000u, 0}, {0x7FFFFFFFu, std::numeric_limits<std::int32_t>::max()}};
    // The stored word is taken as signed: 0xFFFFFFFF is -1 and 0x80000000 the lowest value, so
    // both give 0, while 0x7FFFFFFF is 2147483647 and is kept.
    for (const auto& c : levels) {
        home = read_back(le32(1) + le32(0) + le32(c.stored) + le32(0) + parts_none + parts_none + "\0" + le32(0));
        EXPECT_EQ(home->level(), c.level) << c.stored;
    }
    // A cut block keeps what it read.
    home = read_back(le32(1) + le32(0) + le32(2));
    // The block ends right after the level, so the level is taken and the defaults flag keeps its
    // initial false.
    EXPECT_EQ(home->level(), 2);
    EXPECT_FALSE(home->defaults_applied());
}
