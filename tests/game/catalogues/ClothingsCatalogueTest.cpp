// The clothing catalogue: groups bound under the hero's character set on the
// first lookup, one worn item per part slot, wearing and taking off that
// give back exactly what they changed, purchases with their colours, and
// the saved block of both versions.

#include "game/catalogues/ClothingsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/subject/ByteFixtures.h"
#include "game/subject/SubjectImage.h"

#include "quobel/PropertyManagers.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using namespace byte_fixtures;

namespace {

// Checks the clothing catalogue against a small town level held in memory, with a real scene and
// hero beside it. The fixture lays out the level, puts hero and catalogue into the scene and
// activates the catalogue; a test then picks the hero's look and puts items on, takes them off or
// buys them. The catalogue and the hero's skills meet in what wearing changes: each test compares
// the skill values with sums worked out from the level's bonuses. The look has to be set before
// the first lookup that should find clothes, since that lookup binds the groups. Saved blocks are
// compared byte for byte and also built by hand for the older layout.
const std::string kRoot = "root/scenes/town/clothings";

struct ClothingCatalogue : ::testing::Test {
    // Declared first and so destroyed last, after the fixture has let go of the scene, the hero
    // and the catalogue whose data it holds.
    vanto::quobel::PropertyManagers managers;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("town");
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<ClothingsSceneObject> clothes = std::make_shared<ClothingsSceneObject>();

    // The manager is registered as the current instance and the level is laid out before the
    // catalogue is activated. Charm starts at 10 of 50, so small bonuses count whole, and luck at
    // 0 of 10.
    ClothingCatalogue()
    {
        managers.disable_saving();
        managers.add("town", "");
        vanto::quobel::PropertyManagers::set_instance(&managers);
        set(kRoot, "groups", "atelie; market");
        set(kRoot, "morale_bonus", "4");
        // shirt_1 is listed twice on purpose: the list has four entries but three names, which
        // shows where the catalogue keeps repeats and where it drops them. pantaloons_1 gets no
        // price, so its default can be read.
        const std::string boy = kRoot + "/atelie/boy_set";
        set(boy, "clothings", "shirt_1; shirt_2; pantaloons_1; shirt_1");
        set(boy + "/shirt_1", "sub_group", "shirt");
        set(boy + "/shirt_1", "price", "40");
        set(boy + "/shirt_1", "skills", "charm");
        set(boy + "/shirt_1/skills/charm", "value", "3");
        set(boy + "/shirt_1", "defence", "fire");
        set(boy + "/shirt_1/defence/fire", "value", "2");
        set(boy + "/shirt_2", "sub_group", "shirt");
        set(boy + "/shirt_2", "skills", "charm; luck");
        set(boy + "/shirt_2/skills/charm", "value", "5");
        set(boy + "/shirt_2/skills/luck", "value", "1");
        set(boy + "/pantaloons_1", "sub_group", "pantaloons");
        set(boy + "/pantaloons_1", "skills", "charm");
        set(boy + "/pantaloons_1/skills/charm", "value", "1");
        set(kRoot + "/market/boy_set", "clothings", "scarf_1");
        set(kRoot + "/market/boy_set/scarf_1", "sub_group", "shirt");
        set(kRoot + "/atelie/girl_set", "clothings", "skirt_1");
        hero->needs_init = false;
        hero->skills.set_max_value("charm", 50);
        hero->skills.set_value("charm", 10);
        hero->skills.set_max_value("luck", 10);
        hero->skills.set_value("luck", 0);
        scene->add_object(hero);
        scene->add_object(clothes);
        clothes->activate();
    }
    // The catalogue is deactivated while the manager is still registered; clearing the instance
    // first would leave it to let go of its level data with no manager set.
    ~ClothingCatalogue() override
    {
        clothes->deactivate();
        vanto::quobel::PropertyManagers::set_instance(nullptr);
    }

    // Creates the node if it is missing. A key the node already holds itself is changed in place,
    // so a test can edit the level under an active catalogue and have it notice; a new key is
    // added.
    void set(const std::string& node, const std::string& key, const std::string& value)
    {
        vanto::properties::PropertyManager& town = *managers.find("town");
        vanto::properties::Properties* found = town.find(node);
        if (vanto::properties::Property* p = found ? found->find_own(key) : nullptr)
            p->set_value(value); // heard by what is bound to it
        else
            property_test::add(found ? found : town.create_node(node), key, value);
    }
    float charm() const { return hero->skills.value("charm"); }
    // Collects names by index up to worn_count, so the result keeps the order in which the items
    // were put on and is empty for a group with nothing worn.
    std::vector<std::string> worn(const std::string& group) const
    {
        std::vector<std::string> out;
        for (std::uint32_t i = 0; i < clothes->worn_count(group); ++i)
            out.push_back(clothes->worn_at(group, i));
        return out;
    }
};

// Returns the raw bytes, so that two catalogues can be compared by comparing strings.
std::string clothings_catalogue_written(const ClothingsSceneObject& clothes)
{
    vanto::io::OMemoryStream out(false);
    clothes.write(out);
    return out.data();
}

using ClothingsCatalogueNames = std::vector<std::string>;

} // namespace

TEST_F(ClothingCatalogue, BindsTheGroupsOfTheHerosSetOnTheFirstLookup)
{
    EXPECT_FALSE(clothes->groups_loaded()); // not at activation
    // A lookup without a look finds nothing and must not count as the first one; otherwise the
    // groups would stay empty after the look is set below.
    EXPECT_EQ(clothes->clothing_count("atelie"), 0u); // the hero has no look yet
    EXPECT_FALSE(clothes->groups_loaded());

    hero->look_set = "boy_set";
    EXPECT_EQ(clothes->clothing_count("atelie"), 4u);
    EXPECT_TRUE(clothes->groups_loaded());
    EXPECT_EQ(clothes->morale_bonus(), 4.0f);
    const ClothingDataProp* shirt = clothes->find_clothing("atelie", "shirt_1");
    ASSERT_NE(shirt, nullptr);
    EXPECT_EQ(shirt->sub_group, "shirt");
    EXPECT_EQ(shirt->price, 40.0f);
    EXPECT_EQ(shirt->skills.at("charm"), 3.0f);
    EXPECT_EQ(shirt->defence.at("fire"), 2.0f);
    // The level gives no price here, so this is the default of 100.
    EXPECT_EQ(clothes->find_clothing("atelie", "pantaloons_1")->price, 100.0f);
    // skirt_1 exists only under girl_set, so the boy's lookup must not find it.
    EXPECT_EQ(clothes->find_clothing("atelie", "skirt_1"), nullptr);
    // The last index reaches the repeated entry, so repeats keep their own place in the list.
    EXPECT_EQ(clothes->clothing_at("atelie", 3)->name, "shirt_1");

    // The old content shows that the call replaces the vector instead of appending to it. The
    // sub-groups come back once each and sorted by name, although shirt is listed first; the
    // clothings further down keep list order and repeats.
    std::vector<std::string> out{"stale"};
    clothes->sub_groups("atelie", out);
    EXPECT_EQ(out, (ClothingsCatalogueNames{"pantaloons", "shirt"}));
    clothes->sub_groups("hats", out);
    EXPECT_TRUE(out.empty());
    clothes->clothings_of_sub_group("shirt", "atelie", out);
    EXPECT_EQ(out, (ClothingsCatalogueNames{"shirt_1", "shirt_2", "shirt_1"}));

    // A new look counts from the next activation; a girl sees her own.
    clothes->deactivate();
    // The look is changed between deactivating and activating, so the next lookup binds the other
    // set, which has a single item.
    hero->look_set = "girl_set";
    clothes->activate();
    EXPECT_EQ(clothes->clothing_count("atelie"), 1u);
    EXPECT_EQ(clothes->look_set(), "girl_set");
}

TEST_F(ClothingCatalogue, AnItemTakesOffTheWornOneOfItsSlotInItsGroup)
{
    hero->look_set = "boy_set";
    // Charm goes 10 + 3 + 1 = 14 with both items on. The shirt swap that follows takes the 3 back
    // and adds 5, giving 16, and brings luck from 0 to 1.
    clothes->put_on("atelie", "shirt_1");
    clothes->put_on("atelie", "pantaloons_1");
    EXPECT_EQ(charm(), 14.0f);
    clothes->put_on("atelie", "shirt_2"); // the first shirt's bonus leaves first
    EXPECT_EQ(worn("atelie"), (ClothingsCatalogueNames{"pantaloons_1", "shirt_2"}));
    EXPECT_EQ(charm(), 16.0f);
    EXPECT_EQ(hero->skills.value("luck"), 1.0f);

    // scarf_1 has the sub-group shirt too, so only the different group keeps shirt_2 on.
    clothes->put_on("market", "scarf_1"); // another group: nothing displaced
    EXPECT_EQ(worn("atelie"), (ClothingsCatalogueNames{"pantaloons_1", "shirt_2"}));
    EXPECT_EQ(worn("market"), (ClothingsCatalogueNames{"scarf_1"}));

    // The item displaces itself: its bonus of 1 leaves and comes back, so charm stays at 16 while
    // its place moves behind shirt_2.
    clothes->put_on("atelie", "pantaloons_1"); // again: once, at the end
    EXPECT_EQ(worn("atelie"), (ClothingsCatalogueNames{"shirt_2", "pantaloons_1"}));
    EXPECT_EQ(charm(), 16.0f);

    clothes->put_on("atelie", "hat_1"); // not listed: nothing
    clothes->take_off("atelie", "shirt_1"); // not worn: nothing
    EXPECT_EQ(charm(), 16.0f);
    clothes->take_off("atelie", "shirt_2");
    clothes->take_off("atelie", "pantaloons_1");
    // Taking off the last item removes the group's entry from the map, not just its names. Asking
    // for an index that is not there gives an empty name.
    EXPECT_EQ(clothes->worn().count("atelie"), 0u);
    EXPECT_EQ(clothes->worn_count("atelie"), 0u);
    EXPECT_EQ(clothes->worn_at("atelie", 0), "");
    EXPECT_EQ(charm(), 10.0f);
    EXPECT_EQ(hero->skills.value("luck"), 0.0f);
}

TEST_F(ClothingCatalogue, TakingOffGivesBackExactlyWhatWearingChanged)
{
    hero->look_set = "boy_set";
    // Each row gives charm before and while wearing shirt_2, whose bonus is 5 against a maximum of
    // 50. From 48 only 2 fit, and from 50 nothing does, so taking off must subtract that recorded
    // change; subtracting 5 would leave 45 in both cases.
    const struct {
        const char* name;
        float value;
        float worn;
    } rows[] = {
        {"headroom for the whole bonus", 10, 15},
        {"a bonus beyond the headroom", 48, 50},
        {"a full skill", 50, 50},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        hero->skills.set_value("charm", row.value);
        for (int round = 0; round < 3; ++round) { // wearing again does not wear the skill down
            clothes->put_on("atelie", "shirt_2");
            EXPECT_EQ(charm(), row.worn);
            // Putting the same item on again must not add a second bonus, nor replace the recorded
            // change with one measured on the raised skill.
            clothes->put_on("atelie", "shirt_2");
            EXPECT_EQ(charm(), row.worn);
            clothes->take_off("atelie", "shirt_2");
            EXPECT_EQ(charm(), row.value);
            EXPECT_EQ(hero->skills.max_value("charm"), 50.0f);
        }
    }
}

TEST_F(ClothingCatalogue, AWornItemTheDataNoLongerHoldsStaysUntilTakenOff)
{
    hero->look_set = "boy_set";
    // Charm is 10 + 3 + 1 = 14 before the level's list is edited. The edit changes an existing
    // property, so the active catalogue follows it and drops the record of shirt_1, while the worn
    // list and the hero stay as they were.
    clothes->put_on("atelie", "shirt_1");
    clothes->put_on("atelie", "pantaloons_1");
    set(kRoot + "/atelie/boy_set", "clothings", "shirt_2; pantaloons_1");
    ASSERT_EQ(clothes->find_clothing("atelie", "shirt_1"), nullptr);
    EXPECT_EQ(charm(), 14.0f);

    // Without its record the worn shirt_1 has no known slot, so it is not displaced: both shirts
    // are worn and charm is 14 + 5 = 19.
    clothes->put_on("atelie", "shirt_2"); // the shirt without a record is left alone
    EXPECT_EQ(worn("atelie"), (ClothingsCatalogueNames{"shirt_1", "pantaloons_1", "shirt_2"}));
    EXPECT_EQ(charm(), 19.0f);
    // The name leaves the worn list, but the 3 points it once gave stay on the hero, because
    // taking off relies on the item's record.
    clothes->take_off("atelie", "shirt_1"); // the hero is not touched
    EXPECT_EQ(worn("atelie"), (ClothingsCatalogueNames{"pantaloons_1", "shirt_2"}));
    EXPECT_EQ(charm(), 19.0f);
}

TEST_F(ClothingCatalogue, BuyingAgainMovesTheItemToTheEndWithItsNewColours)
{
    const PartColors red{{0.0f, 0.5f, 0.1f}}, blue{{0.6f, 0.2f, 0.0f}, {0.1f, 0.1f, 0.1f}};
    // No look is set in this test, so ownership works without any clothing record. The second
    // purchase replaces the colours, here one triple by two, instead of merging them.
    clothes->add_owned("shirt_1", "atelie", red);
    clothes->add_owned("pantaloons_1", "atelie", {});
    clothes->add_owned("shirt_1", "atelie", blue);
    EXPECT_EQ(clothes->owned_count("atelie"), 2u);
    EXPECT_EQ(clothes->owned_at("atelie", 0), "pantaloons_1");
    EXPECT_EQ(clothes->owned_index("atelie", "shirt_1"), 1);
    EXPECT_EQ(clothes->owned_colors("atelie", 1), blue);
    EXPECT_TRUE(clothes->has_clothing("atelie", "shirt_1"));

    // An unknown item or group gives -1, zero, an empty name or no colours, so callers can ask
    // without checking first.
    EXPECT_EQ(clothes->owned_index("atelie", "hat_1"), -1);
    EXPECT_EQ(clothes->owned_index("market", "shirt_1"), -1);
    EXPECT_EQ(clothes->owned_count("market"), 0u);
    EXPECT_EQ(clothes->owned_at("market", 0), "");
    EXPECT_TRUE(clothes->owned_colors("market", 0).empty());
    EXPECT_FALSE(clothes->groups_loaded()); // purchases need no groups
}

TEST_F(ClothingCatalogue, SavedBlocksOfBothVersions)
{
    hero->look_set = "boy_set";
    // Starting at 48 makes the recorded change (2) differ from the listed bonus (5), so the block
    // shows which of the two was saved.
    hero->skills.set_value("charm", 48);
    clothes->add_owned("shirt_2", "atelie", {{0.25f, 0.5f, 0.75f}});
    clothes->put_on("atelie", "shirt_2"); // charm +2 of 5, luck +1
    clothes->put_on("market", "scarf_1");
    const std::string block = clothings_catalogue_written(*clothes);

    ClothingsSceneObject back;
    {
        vanto::io::IMemoryStream in(block, false, 0);
        back.read(in);
        EXPECT_TRUE(in.good());
        // With nothing left over, reading has consumed exactly what writing produced; a leftover
        // would shift whatever follows in a save.
        EXPECT_EQ(in.bytes_left(), 0);
    }
    EXPECT_EQ(back.owned_colors("atelie", 0), (PartColors{{0.25f, 0.5f, 0.75f}}));
    EXPECT_EQ(back.worn_at("market", 0), "scarf_1");
    // The assertion stops the test before the next line would follow a null pointer.
    ASSERT_NE(back.applied("atelie", "shirt_2"), nullptr);
    EXPECT_EQ(back.applied("atelie", "shirt_2")->at("charm"), 2.0f);
    EXPECT_EQ(clothings_catalogue_written(back), block);

    // Version 0: no changes kept, so taking off subtracts the whole bonus.
    const std::string v0 = u32_bytes(0) + u32_bytes(0) +
                           // owned: one group, one record with one colour
                           u32_bytes(1) + str_bytes("atelie") + u32_bytes(1) + u32_bytes(0) + str_bytes("shirt_2") +
                           u32_bytes(1) + u32_bytes(0) + f32_bytes(0.5f) + f32_bytes(1.0f) + f32_bytes(0.0f) +
                           // worn: the name count in its escaped form
                           u32_bytes(1) + str_bytes("atelie") + u32_bytes(0xFFFFFFFEu) + u32_bytes(1) +
                           str_bytes("shirt_2");
    {
        vanto::io::IMemoryStream in(v0, false, 0);
        // Read into a catalogue that already wears clothes: the old lists are replaced, so the
        // market scarf is gone. The escaped count is a marker value followed by the real count,
        // here 1.
        clothes->read(in);
        EXPECT_TRUE(in.good());
        EXPECT_EQ(in.bytes_left(), 0);
    }
    EXPECT_EQ(clothes->owned_colors("atelie", 0), (PartColors{{0.5f, 1.0f, 0.0f}}));
    EXPECT_EQ(worn("atelie"), (ClothingsCatalogueNames{"shirt_2"}));
    EXPECT_EQ(clothes->worn_count("market"), 0u);
    EXPECT_EQ(clothes->applied("atelie", "shirt_2"), nullptr);
    // Charm is set by hand so that the whole bonus shows: 20 - 5 = 15. The change of 2 recorded
    // before the read no longer plays a part.
    hero->skills.set_value("charm", 20);
    clothes->take_off("atelie", "shirt_2");
    EXPECT_EQ(charm(), 15.0f);

    // A block cut inside the worn list keeps the owned records.
    {
        // Three bytes less cut into the last worn name. The read fails there, but the owned part
        // before it was complete and is kept, while the half-read worn group does not appear.
        vanto::io::IMemoryStream in(v0.substr(0, v0.size() - 3), false, 0);
        ClothingsSceneObject cut;
        cut.read(in);
        EXPECT_FALSE(in.good());
        EXPECT_EQ(cut.owned_count("atelie"), 1u);
        EXPECT_EQ(cut.worn_count("atelie"), 0u);
    }

    ClothingsSceneObject empty;
    // Five numbers of four bytes each make the 20.
    EXPECT_EQ(clothings_catalogue_written(empty).size(), 20u); // version, base part and three zero counts
}

TEST_F(ClothingCatalogue, TheHeroRecordsTheVariantOfEachAtelierPartOnce)
{
    hero->look_set = "boy_set";
    hero->image = std::make_shared<SubjectImage>();
    // The picture shows variant 2 of the shirt and makes no choice for pantaloons, which gives a
    // recorded index of 2 for one and -1 for the other.
    hero->image->choices()["shirt"] = PartChoice{2, {}};
    hero->on_update(0.0f);
    EXPECT_FALSE(hero->atelie_recorded) << "no picture made yet";

    hero->image_created = true;
    // The fixture's own pointer keeps the catalogue alive while it is out of the scene, so the
    // same object can be put back. A failed attempt must leave the flag unset, or the later update
    // would not try again.
    scene->remove_object(clothes.get());
    hero->on_update(0.0f);
    EXPECT_FALSE(hero->atelie_recorded) << "no clothing catalogue";
    scene->add_object(clothes);
    hero->on_update(0.0f);
    EXPECT_TRUE(hero->atelie_recorded) << "tried again";
    std::int32_t index = 0;
    ASSERT_TRUE(hero->atelie_part_set("shirt", index));
    EXPECT_EQ(index, 2);
    ASSERT_TRUE(hero->atelie_part_set("pantaloons", index));
    EXPECT_EQ(index, -1); // the picture shows none
    // The boy's set has no such part, so the call reports false; a part that exists but is not
    // shown reports true with -1.
    EXPECT_FALSE(hero->atelie_part_set("skirt", index));

    // A later change of the picture must not reach the record: it still holds 2, not 0.
    hero->image->choices()["shirt"] = PartChoice{0, {}};
    hero->on_update(0.0f); // once
    hero->atelie_part_set("shirt", index);
    EXPECT_EQ(index, 2);
}
