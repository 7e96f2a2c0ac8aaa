// The goods catalogue: items read from the level, bought and taken away
// with exactly the change they made on the hero, put on sale by scripts,
// and its saved block of every version.

#include "game/catalogues/GoodsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/subject/ByteFixtures.h"

#include "quobel/PropertyManagers.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vanto::quobel_game::vor_lane;
using namespace byte_fixtures;

namespace {

// Tests the goods catalogue on a one-shop level built in memory, together with a hero whose skills
// the goods change. The fixture lays out the level, adds hero and catalogue to the scene and
// activates the catalogue, and tests then buy, remove or put goods on sale through it. Buying
// raises a skill's maximum and value and records what really changed; removing an item undoes that
// record, so the hero returns to the earlier numbers. Saved blocks are read into catalogues
// outside any scene, which shows what the block alone carries.
struct GoodsCatalogue : ::testing::Test {
    vanto::quobel::PropertyManagers managers;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("town");
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<GoodsSceneObject> goods = std::make_shared<GoodsSceneObject>();

    GoodsCatalogue()
    {
        // Saving is turned off and the manager registered before any level data is added; the
        // catalogue is activated last, when the whole level is in place.
        managers.disable_saving();
        managers.add("town", "");
        vanto::quobel::PropertyManagers::set_instance(&managers);
        // The goods differ on purpose. The amulet raises both value and maximum of charm, the
        // crown only the value, so it can run into the limit. The ring starts off sale, and the
        // amulet's luck leaves out its maximum change so that the default shows.
        const std::string root = "root/scenes/town/goods";
        set(root, "groups", "shop");
        set(root, "morale_bonus", "3");
        set(root + "/shop", "goods", "amulet; ring; boots; crown");
        set(root + "/shop/amulet/improved_skills", "skills", "charm; luck");
        set(root + "/shop/amulet/improved_skills/charm", "value", "2");
        set(root + "/shop/amulet/improved_skills/charm", "max_value", "5");
        set(root + "/shop/amulet/improved_skills/luck", "value", "1"); // maximum change 10
        set(root + "/shop/crown/improved_skills", "skills", "charm");
        set(root + "/shop/crown/improved_skills/charm", "value", "4");
        set(root + "/shop/crown/improved_skills/charm", "max_value", "0");
        set(root + "/shop/ring", "enabled", "false");
        set(root + "/shop/ring", "defence", "fire");
        set(root + "/shop/ring/defence/fire", "value", "4");
        set(root + "/shop/boots/sleep", "skills", "health");
        set(root + "/shop/boots/sleep/health", "value", "6");
        hero->needs_init = false;
        scene->add_object(hero);
        scene->add_object(goods);
        goods->activate();
    }
    // Deactivates while the level and the registered manager still exist; the members themselves
    // are destroyed only after this body.
    ~GoodsCatalogue() override
    {
        goods->deactivate();
        vanto::quobel::PropertyManagers::set_instance(nullptr);
    }

    // Adds a property, creating the node if needed. It does not look for an existing key, so it is
    // meant for laying out new data, not for changing values.
    void set(const std::string& node, const std::string& key, const std::string& value)
    {
        vanto::properties::PropertyManager& town = *managers.find("town");
        vanto::properties::Properties* found = town.find(node);
        property_test::add(found ? found : town.create_node(node), key, value);
    }
};

// Gives the saved form as a string of bytes, which lets the tests compare whole blocks and check
// their size.
std::string goods_catalogue_written(const GoodsSceneObject& goods)
{
    vanto::io::OMemoryStream out(false);
    goods.write(out);
    return out.data();
}

} // namespace

TEST_F(GoodsCatalogue, ReadsItsItemsFromTheLevel)
{
    EXPECT_EQ(goods->item_count("shop"), 4u);
    EXPECT_EQ(goods->morale_bonus(), 3.0f);
    const GoodsDataProp* amulet = goods->find_goods("shop", "amulet");
    ASSERT_NE(amulet, nullptr);
    // The level sets neither price nor enabled for the amulet, so 100 and true are the defaults,
    // as is luck's maximum change of 10 below.
    EXPECT_EQ(amulet->price, 100.0f);
    EXPECT_TRUE(amulet->enabled);
    EXPECT_EQ(amulet->improved_skills.at("charm").max_value, 5.0f);
    EXPECT_EQ(amulet->improved_skills.at("luck").max_value, 10.0f);
    EXPECT_FALSE(goods->find_goods("shop", "ring")->enabled);
    EXPECT_EQ(goods->find_goods("shop", "ring")->defence.at("fire"), 4.0f);
    EXPECT_EQ(goods->find_goods("shop", "boots")->sleep.at("health"), 6.0f);
    EXPECT_EQ(goods->find_goods("shop", "hat"), nullptr);
}

// The level's node of a group made anew (as a tool laying more goods in
// does): the catalogue, bound to the old node, deactivates without
// touching it, and activated again reads the new node.
TEST_F(GoodsCatalogue, DeactivatesAfterItsGroupNodeWasMadeAnew)
{
    vanto::properties::PropertyManager& town = *managers.find("town");
    // Creating a node at a path that already exists replaces it, so the four goods of the fixture
    // are gone and only the one added here remains.
    vanto::properties::Properties* shop = town.create_node("root/scenes/town/goods/shop");
    property_test::add(shop, "goods", "hat");
    goods->deactivate();
    goods->activate();
    EXPECT_EQ(goods->item_count("shop"), 1u);
    EXPECT_NE(goods->find_goods("shop", "hat"), nullptr);
    EXPECT_EQ(goods->find_goods("shop", "amulet"), nullptr);
}

TEST_F(GoodsCatalogue, TakingAnItemAwayGivesBackExactlyWhatBuyingItChanged)
{
    // Each row gives charm and its maximum before and while owning the item. The amulet on a full
    // skill gives 52 of 55, which works only if the maximum rises before the value is added. The
    // crown adds 4 without moving the maximum, so from 48 only 2 are gained, and from 50 nothing.
    const struct {
        const char* name;
        const char* item;
        float value, max;
        float worn_value, worn_max;
    } rows[] = {
        {"headroom for the whole bonus", "amulet", 10, 50, 12, 55},
        {"a full skill whose maximum rises", "amulet", 50, 50, 52, 55},
        {"a full skill whose maximum stays", "crown", 50, 50, 50, 50},
        {"a bonus beyond the headroom", "crown", 48, 50, 50, 50},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so that no skill or maximum left by the last item enters the next
        // sums.
        hero->skills.clear();
        hero->skills.set_max_value("charm", row.max);
        hero->skills.set_value("charm", row.value);
        for (int round = 0; round < 2; ++round) { // wearing again keeps the skill where it was
            goods->add_item("shop", row.item);
            EXPECT_TRUE(goods->has_item("shop", row.item));
            EXPECT_EQ(hero->skills.value("charm"), row.worn_value);
            EXPECT_EQ(hero->skills.max_value("charm"), row.worn_max);
            // A second purchase must neither add the bonus again nor overwrite the recorded
            // change; in the first row charm would otherwise reach 14.
            goods->add_item("shop", row.item); // owned: nothing more
            EXPECT_EQ(hero->skills.value("charm"), row.worn_value);
            goods->remove_item("shop", row.item);
            EXPECT_FALSE(goods->has_item("shop", row.item));
            // Removal subtracts the recorded change, not the listed bonus. For the crown bought at
            // 48 that is 2, which gives 48 again; subtracting 4 would leave 46.
            EXPECT_EQ(hero->skills.value("charm"), row.value);
            EXPECT_EQ(hero->skills.max_value("charm"), row.max);
        }
    }
    goods->remove_item("shop", "amulet"); // not owned: nothing
    EXPECT_EQ(hero->skills.max_value("charm"), 50.0f);
}

TEST_F(GoodsCatalogue, ScriptsPutGoodsOnSaleAndTakeThemOff)
{
    // The level has the ring off sale, so a true answer here comes from the script's own entry.
    goods->set_enabled("shop", "ring", true);
    EXPECT_TRUE(goods->is_enabled("shop", "ring"));
    goods->set_enabled("shop", "ring", false);
    EXPECT_FALSE(goods->is_enabled("shop", "ring"));
    goods->set_enabled("other", "ring", false); // no entry: nothing
    goods->add_item("shop", "boots");
    goods->add_item("shop", "ring");
    // The last argument chooses between any (true) and all (false). Only boots is owned of the
    // two, so the answers differ, and an empty list fails even for any.
    EXPECT_TRUE(goods->has_items("shop", {"amulet", "boots"}, true));
    EXPECT_FALSE(goods->has_items("shop", {"amulet", "boots"}, false));
    EXPECT_FALSE(goods->has_items("shop", {}, true));
    // The counting form: `needed` owned names in list order, 0 for all.
    EXPECT_TRUE(goods->has_items({"amulet", "boots"}, "shop", 1));
    EXPECT_FALSE(goods->has_items({"amulet", "boots"}, "shop", 0));
    EXPECT_TRUE(goods->has_items({"boots", "boots"}, "shop", 2)); // a repeat counts twice
    // Asking for more than the list holds cannot succeed. An empty list also fails below, although
    // "all of none" might be expected to hold.
    EXPECT_FALSE(goods->has_items({"boots", "amulet"}, "shop", 3));
    EXPECT_FALSE(goods->has_items({}, "shop", 0));
}

TEST_F(GoodsCatalogue, SavedBlocksOfEveryVersion)
{
    hero->skills.set_max_value("charm", 50);
    hero->skills.set_value("charm", 50);
    // The order matters. The crown meets a full skill, so its recorded change is 0; the amulet
    // then raises charm to 52 of 55. Bought the other way round, the crown would have had room for
    // 3.
    goods->add_item("shop", "crown");
    goods->add_item("shop", "amulet");
    goods->set_enabled("shop", "ring", true);
    const std::string block = goods_catalogue_written(*goods);

    GoodsSceneObject back;
    {
        vanto::io::IMemoryStream in(block, false, 0);
        back.read(in);
        EXPECT_TRUE(in.good());
        EXPECT_EQ(in.bytes_left(), 0);
    }
    EXPECT_TRUE(back.has_item("shop", "amulet"));
    EXPECT_TRUE(back.is_enabled("shop", "ring"));
    // The recorded changes must survive loading, or removing the crown afterwards would take away
    // 4 points it did not give.
    ASSERT_NE(back.applied("shop", "crown"), nullptr);
    EXPECT_EQ(back.applied("shop", "crown")->at("charm").value, 0.0f); // the skill was full
    ASSERT_NE(back.applied("shop", "amulet"), nullptr);
    EXPECT_EQ(back.applied("shop", "amulet")->at("charm").max_value, 5.0f);
    EXPECT_EQ(goods_catalogue_written(back), block);

    // Both lists share one layout: a group count, then for each group its name, the number of
    // items and their names. Version 0 holds only the owned list, and version 1 adds the goods put
    // on sale.
    const std::string owned = u32_bytes(1) + str_bytes("shop") + u32_bytes(1) + str_bytes("amulet");
    const std::string enabled = u32_bytes(1) + str_bytes("shop") + u32_bytes(1) + str_bytes("ring");
    const struct {
        std::uint32_t version;
        std::string rest;
        bool enabled;
    } rows[] = {
        {0, owned, false},
        {1, owned + enabled, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        GoodsSceneObject old;
        vanto::io::IMemoryStream in(u32_bytes(row.version) + u32_bytes(0) + row.rest, false, 0);
        old.read(in);
        EXPECT_TRUE(in.good());
        EXPECT_TRUE(old.has_item("shop", "amulet"));
        // With no level behind this object, only an entry in the block can make the ring count as
        // on sale, so version 0 answers false.
        EXPECT_EQ(old.is_enabled("shop", "ring"), row.enabled);
        EXPECT_EQ(old.applied("shop", "amulet"), nullptr); // the full bonus counts
    }

    GoodsSceneObject empty;
    // Five numbers of four bytes each. The third count belongs to the recorded changes, which the
    // two older layouts above do not have.
    EXPECT_EQ(goods_catalogue_written(empty).size(), 20u); // version, base part and three zero counts
}
