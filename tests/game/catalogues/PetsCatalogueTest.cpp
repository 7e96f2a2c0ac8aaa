// The pets catalogue: pets read from the level with their defaults, the
// owned pets in catalogue order, and the saved block with the picture's
// choices.

#include "game/catalogues/PetsSceneObject.h"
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
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using namespace byte_fixtures;

namespace {

// Builds a small "town" property tree with two groups, zoo and farm, and hands each test a pets
// object already activated on it. The tests then follow that object through reading, ownership and
// saving: the first checks records and lookups against the tree, the second fills the owned pets
// by hand and compares them with the records, and the third sends them through a byte stream and
// back. The tree is filled and the managers installed before activation, and teardown runs in the
// reverse order.
struct PetsCatalogue : ::testing::Test {
    vanto::quobel::PropertyManagers managers;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("town");
    std::shared_ptr<PetsSceneObject> pets = std::make_shared<PetsSceneObject>();

    PetsCatalogue()
    {
        managers.disable_saving();
        managers.add("town", "");
        vanto::quobel::PropertyManagers::set_instance(&managers);
        const std::string root = "root/scenes/town/pets";
        set(root, "groups", "zoo; farm");
        set(root, "morale_bonus", "6");
        set(root + "/zoo", "pets", "parrot; cat; dog");
        set(root + "/zoo/cat", "sub_group", "fur");
        set(root + "/zoo/cat", "price", "80");
        set(root + "/zoo/dog", "sub_group", "fur");
        set(root + "/zoo/dog", "morale", "-2");
        set(root + "/farm", "pets", "goat");
        scene->add_object(pets);
        pets->activate();
    }
    ~PetsCatalogue() override
    {
        // Deactivation comes while the instance is still set. The instance points at a member of
        // this fixture, so it must be cleared before that member is destroyed.
        pets->deactivate();
        vanto::quobel::PropertyManagers::set_instance(nullptr);
    }

    // Reuses the node if it exists and creates it otherwise, so several keys can gather on one
    // node, as price and sub_group do on the cat. The "town" manager must already be added,
    // because the result of find is dereferenced unchecked.
    void set(const std::string& node, const std::string& key, const std::string& value)
    {
        vanto::properties::PropertyManager& town = *managers.find("town");
        vanto::properties::Properties* found = town.find(node);
        property_test::add(found ? found : town.create_node(node), key, value);
    }
};

std::string pets_catalogue_written(const PetsSceneObject& pets)
{
    vanto::io::OMemoryStream out(false);
    pets.write(out);
    return out.data();
}

// Keeps the order of the records, so comparing the names checks the order too. No pointer may be
// null.
std::vector<std::string> pets_catalogue_names(const std::vector<const PetDataProp*>& records)
{
    std::vector<std::string> out;
    for (const PetDataProp* r : records)
        out.push_back(r->name);
    return out;
}

using PetsCatalogueNames = std::vector<std::string>;

} // namespace

TEST_F(PetsCatalogue, ReadsItsPetsWithTheirDefaults)
{
    EXPECT_EQ(pets->morale_bonus(), 6.0f);
    EXPECT_EQ(pets->item_count("zoo"), 3u);
    // The parrot is listed in the group but has no node of its own, so all its values are
    // defaults.
    const PetDataProp* parrot = pets->find_item("zoo", "parrot");
    ASSERT_NE(parrot, nullptr);
    EXPECT_EQ(parrot->sub_group, "");
    EXPECT_EQ(parrot->price, 100.0f);
    EXPECT_EQ(parrot->morale, 5.0f);
    EXPECT_EQ(pets->find_item("zoo", "cat")->price, 80.0f);
    EXPECT_EQ(pets->find_item("zoo", "dog")->morale, -2.0f);
    // The goat belongs to the farm; a lookup stays within the group it is given.
    EXPECT_EQ(pets->find_item("zoo", "goat"), nullptr);
    // With three pets the valid indexes are 0 to 2. An index past the end throws, while an unknown
    // name gives null.
    EXPECT_THROW(pets->item_at("zoo", 3), std::out_of_range);

    std::vector<std::string> subs;
    pets->sub_groups("zoo", subs);
    // The parrot's empty sub-group counts as an entry, and the "fur" shared by cat and dog appears
    // once.
    EXPECT_EQ(subs, (PetsCatalogueNames{"", "fur"}));
    std::vector<const PetDataProp*> found;
    pets->items_of_sub_group("fur", "zoo", found);
    EXPECT_EQ(pets_catalogue_names(found), (PetsCatalogueNames{"cat", "dog"}));
}

TEST_F(PetsCatalogue, OwnedPetsComeInCatalogueOrder)
{
    // The dog is put before the parrot on purpose: the result must follow the catalogue's "parrot;
    // cat; dog", and zoo before farm as in "groups".
    pets->owned()["zoo"] = {"dog", "parrot", "unicorn"};
    pets->owned()["farm"] = {"goat"};
    std::vector<const PetDataProp*> owned;
    pets->owned_items(owned);
    EXPECT_EQ(pets_catalogue_names(owned), (PetsCatalogueNames{"parrot", "dog", "goat"})); // the unicorn has no record
    EXPECT_TRUE(pets->has_item("zoo", "unicorn"));
    // The last argument is how many of the named pets may be missing. Only the cat is missing
    // here, so 1 passes and 0 fails.
    EXPECT_TRUE(pets->has_items({"cat", "dog"}, "zoo", 1));
    EXPECT_FALSE(pets->has_items({"cat", "dog"}, "zoo", 0));

    pets->remove_item("zoo", "unicorn"); // no record: kept
    pets->remove_item("farm", "goat");
    EXPECT_TRUE(pets->has_item("zoo", "unicorn"));
    // The goat was the farm's only owned pet, so the group's entry goes with it instead of staying
    // empty.
    EXPECT_EQ(pets->owned().count("farm"), 0u);
}

TEST_F(PetsCatalogue, SavedBlocksKeepThePetsAndThePicturesChoices)
{
    pets->owned()["zoo"] = {"cat"};
    pets->pets_image().choices()["cat"] = PartChoice{2, {{0.5f, 0.25f, 0.0f}}};
    const std::string block = pets_catalogue_written(*pets);

    // This object is never activated, so reading a block must work without any catalogue records.
    PetsSceneObject back;
    {
        vanto::io::IMemoryStream in(block, false, 0);
        back.read(in);
        EXPECT_TRUE(in.good());
        // Nothing may be left over: the reader must consume exactly what the writer produced.
        EXPECT_EQ(in.bytes_left(), 0);
    }
    EXPECT_TRUE(back.has_item("zoo", "cat"));
    EXPECT_EQ(back.pets_image().choices(), pets->pets_image().choices());
    EXPECT_EQ(pets_catalogue_written(back), block);

    // Version 0 ends after the pets and keeps the current choices.
    const std::string v0 =
        u32_bytes(0) + u32_bytes(0) + u32_bytes(1) + str_bytes("farm") + u32_bytes(1) + str_bytes("goat");
    vanto::io::IMemoryStream in(v0, false, 0);
    pets->read(in);
    EXPECT_TRUE(in.good());
    EXPECT_TRUE(pets->has_item("farm", "goat"));
    // Reading replaces the owned pets and does not merge them, so the cat owned before is gone.
    EXPECT_FALSE(pets->has_item("zoo", "cat"));
    EXPECT_EQ(pets->pets_image().get_part_set("cat"), 2);
}
