// The builder of subject data: its layer walk, the presets and links it
// reads, its counted cache, and what it does with broken layer files.

#include "game/subject/LayerFixtures.h"
#include "game/subject/SubjectCreater.h"
#include "game/subject/SubjectImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using subject_test::FakeImageLoader;
using subject_test::Layer;
using subject_test::layer_document;
using subject_test::SubjectProperties;

namespace {

// The layer file is looked for directly in this folder. Picture names start at "character/",
// without the leading "data/gui/", as the list in the walk test shows.
const std::string subject_creater_folder = "data/gui/character/hero";

// Gives each test its own builder with a fresh cache, a document it can swap at any time and
// counters for layer file and picture requests.
struct SubjectCreaterTest : ::testing::Test {
    std::shared_ptr<vanto::quobel::xml::Document> document;
    int reads = 0;
    std::shared_ptr<FakeImageLoader> loader = std::make_shared<FakeImageLoader>();
    // The function looks at document when it is called, not when the fixture is built, so a test
    // may fill it in later. A null document plays the part of a missing file.
    SubjectCreater creater{[this](const std::string& path) -> std::shared_ptr<const vanto::quobel::xml::Document> {
        ++reads;
        EXPECT_EQ(path, subject_creater_folder + "/layer_positions.xml");
        return document;
    }};

    // By default every layer finds a picture; the walk test turns this off to have one missing.
    void SetUp() override { loader->answer_all = true; }

    std::shared_ptr<SubjectData> create(const std::string& set = "boy_set")
    {
        return creater.create(subject_creater_folder, "hero", set, loader);
    }
};

} // namespace

TEST_F(SubjectCreaterTest, CountsItsUsersAndBuildsAfreshAfterTheLast)
{
    document = layer_document({{"boy_set/head/1/face", "1; 2", "3"}});
    const std::shared_ptr<SubjectData> first = create();
    ASSERT_NE(first, nullptr);
    const std::shared_ptr<SubjectData> second = create();
    EXPECT_EQ(first, second);
    EXPECT_EQ(creater.use_count(subject_creater_folder, "hero", "boy_set"), 2);
    EXPECT_EQ(loader->asked.size(), 1u); // the second create reads nothing

    creater.release(subject_creater_folder, "hero", "boy_set");
    EXPECT_EQ(creater.use_count(subject_creater_folder, "hero", "boy_set"), 1);
    // One of two users is gone, so the data must still be the same object.
    EXPECT_EQ(creater.subject_data(subject_creater_folder, "hero", "boy_set"), first);
    creater.release(subject_creater_folder, "hero", "boy_set");
    EXPECT_EQ(creater.use_count(subject_creater_folder, "hero", "boy_set"), 0);
    // After the last release the lookup still returns an object that can be asked, but one without
    // any parts.
    EXPECT_EQ(creater.subject_data(subject_creater_folder, "hero", "boy_set")->variant_count("head"), 0u);

    // A release of a triple without data changes nothing.
    creater.release(subject_creater_folder, "hero", "boy_set");
    creater.release("elsewhere", "hero", "boy_set");

    ASSERT_NE(create(), nullptr);
    EXPECT_EQ(loader->asked.size(), 2u); // the images again
    // Releasing drops the subject's data but not the parsed layer file, so the second build loads
    // its picture again and reuses the document.
    EXPECT_EQ(reads, 1);                 // the layer file once per folder
}

TEST_F(SubjectCreaterTest, AMissingLayerFileOrSetNodeFailsAndTheFileIsTriedAgain)
{
    EXPECT_EQ(create(), nullptr);
    // A failed read leaves an entry without a document. The entry does not block a new attempt, as
    // the second read below shows.
    EXPECT_TRUE(creater.has_layer_document_entry(subject_creater_folder));
    EXPECT_FALSE(creater.has_layer_document(subject_creater_folder));
    // A create that fails must not count as a user, or a later release would not match.
    EXPECT_EQ(creater.use_count(subject_creater_folder, "hero", "boy_set"), 0);

    document = layer_document({{"girl_set/head/1/face", "0; 0", "0"}});
    EXPECT_EQ(create("boy_set"), nullptr); // read now, but no such set
    EXPECT_EQ(reads, 2);
    EXPECT_NE(create("girl_set"), nullptr);
    // The document was kept although boy_set was not in it, so girl_set needs no third read.
    EXPECT_EQ(reads, 2);
}

TEST_F(SubjectCreaterTest, WalksVariantsAndNestedLayersIntoPartData)
{
    // A path names the set, the part, the variant number counted from 1, and then any nesting down
    // to the layer. The rows cover ordinary layers as well as unreadable levels, empty variants,
    // missing pictures and nodes outside any part.
    document = layer_document({
        {"boy_set/head/1/face", "10; 20", "8"},
        {"boy_set/head/2/face", "11; 21", "9"},
        {"boy_set/pantaloons/1/fill_white", "1; 2", "4"},
        {"boy_set/pantaloons/1/belt/buckle/fill_white_2", "3; 4", "12"}, // four below the part
        {"boy_set/pantaloons/1/main", "5; 6", "x"},                      // a level that is no number
        {"boy_set/shirt/1/nothing", "", ""},                            // no layer: an empty slot
        {"boy_set/shirt/2/body", "7; 8", "2"},
        {"boy_set/shirt/3/gone", "1; 1", "1"},                          // its picture is missing
        {"boy_set/shirt/4/body", "7; 8", "3"},
        {"boy_set/shoe/1/half", "1; 1", ""},                            // one attribute only
        {"boy_set/shoe/1/half/lower", "2; 2", "1"},                     // but its children count
        {"boy_set/stray", "0; 0", "1"},                                 // right under the set node
    });
    loader->answer_all = false;
    for (const char* name : {"character/hero/boy_set/head/1/face", "character/hero/boy_set/head/2/face",
                             "character/hero/boy_set/pantaloons/1/fill_white",
                             "character/hero/boy_set/pantaloons/1/belt/buckle/fill_white_2",
                             "character/hero/boy_set/pantaloons/1/main", "character/hero/boy_set/shirt/2/body",
                             "character/hero/boy_set/shirt/4/body",
                             "character/hero/boy_set/shoe/1/half/lower", "character/hero/boy_set/stray"})
        loader->pictures[name] = {};
    // "shirt/3/gone" was left out of the list above, so the loader answers null for it.
    const std::shared_ptr<SubjectData> data = create();
    ASSERT_NE(data, nullptr);

    EXPECT_EQ(data->part_names(), (std::vector<std::string>{"head", "pantaloons", "shirt", "shoe"}));
    EXPECT_EQ(data->variant_count("head"), 2u);
    // Variants are asked for from 0 while the nodes count from 1, so index 1 is the node "head/2".
    const SubjectVariant* head = data->variant("head", 1);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->main.x, 11);
    EXPECT_EQ(head->main.y, 21);
    EXPECT_EQ(head->main.deep_level, 9);
    EXPECT_TRUE(head->fill_whites.empty());

    const SubjectVariant* pantaloons = data->variant("pantaloons", 0);
    ASSERT_NE(pantaloons, nullptr);
    // Both fill_white and the nested fill_white_2 land in this list, in document order; other
    // layer names such as "main" or "face" become the variant's main layer.
    ASSERT_EQ(pantaloons->fill_whites.size(), 2u);
    EXPECT_EQ(pantaloons->fill_whites[1].x, 3);
    EXPECT_EQ(pantaloons->fill_whites[1].deep_level, 12);
    ASSERT_NE(pantaloons->main.image, nullptr);
    // The level "x" counts as 0 and does not cost the layer its picture.
    EXPECT_EQ(pantaloons->main.deep_level, 0);

    EXPECT_EQ(data->variant_count("shirt"), 4u);
    EXPECT_EQ(data->variant("shirt", 0), nullptr); // the empty first slot
    EXPECT_NE(data->variant("shirt", 1), nullptr);
    // A layer without its picture is left out, yet its variant is counted.
    EXPECT_EQ(data->variant("shirt", 2), nullptr);
    ASSERT_NE(data->variant("shirt", 3), nullptr);
    EXPECT_EQ(data->variant("shirt", 3)->main.deep_level, 3);
    // "half" lacks a level and so is no layer itself, but the walk still goes down to "lower",
    // which gives the shoe its one variant.
    EXPECT_EQ(data->variant_count("shoe"), 1u);
    EXPECT_EQ(data->variant_count("stray"), 0u);

    // Presets without a "subjects" set are the white preset.
    EXPECT_EQ(data->default_colors("pantaloons", 0, 3), (PartColors{preset_part_color, preset_part_color}));
}

TEST_F(SubjectCreaterTest, ReadsPresetsAndLinksFromTheSubjectsSet)
{
    // Has to exist before create, which reads presets and links from this set, and stays in scope
    // until the last release.
    SubjectProperties properties;
    const std::string node = "root/subjects/hero/boy_set";
    properties.set(node, "links", "clothes; outfit");
    // The blanks around the separator are not part of the names: the result below is "shirt" and
    // "pantaloons".
    properties.set(node + "/links/clothes", "links", "shirt ; pantaloons");
    properties.set(node + "/links/outfit", "links", "clothes");
    // The path counts from 1 and the calls from 0: set_1 is variant 0, default_color_2 as a node
    // is the second fill-white layer, and the key default_color_3 is preset 2.
    properties.set(node + "/pantaloons/set_1/default_color_2", "default_color_3", "0.5; 0.25; 0.75");
    document = layer_document({
        {"boy_set/pantaloons/1/fill_white", "0; 0", "1"},
        {"boy_set/pantaloons/1/fill_white_2", "0; 0", "2"},
    });
    const std::shared_ptr<SubjectData> data = create();
    ASSERT_NE(data, nullptr);

    EXPECT_EQ(data->default_colors("pantaloons", 0, 2),
              (PartColors{preset_part_color, PartColor{0.5f, 0.25f, 0.75f}}));
    // Every preset key of both channels now exists, the missing ones with
    // the white preset's text.
    EXPECT_EQ(properties.get(node + "/pantaloons/set_1/default_color_1", "default_color_4"), "0.00; 1.00; 0.00");
    EXPECT_EQ(properties.get(node + "/pantaloons/set_1/default_color_2", "default_color_1"), "0.00; 1.00; 0.00");

    EXPECT_EQ(creater.links_of(subject_creater_folder, "hero", "boy_set", "clothes"),
              (std::vector<std::string>{"shirt", "pantaloons"}));
    // Members are returned as written. "clothes" is itself a link, yet it is not expanded into
    // shirt and pantaloons.
    EXPECT_EQ(data->link_members("outfit"), (std::vector<std::string>{"clothes"}));
    // A part that is merely a member of a link has no members of its own.
    EXPECT_TRUE(creater.links_of(subject_creater_folder, "hero", "boy_set", "shirt").empty());
    ASSERT_NE(creater.subject_properties(subject_creater_folder, "hero", "boy_set"), nullptr);

    // A change of the link list replaces the whole map.
    properties.set(node, "links", "outfit");
    EXPECT_EQ(creater.links(subject_creater_folder, "hero", "boy_set").size(), 1u);
    // The data handed out before the change follows it too, so it does not keep a private copy of
    // the old links.
    EXPECT_TRUE(data->link_members("clothes").empty());

    // The last release drops the "subjects" set; the next create reads it again.
    creater.release(subject_creater_folder, "hero", "boy_set");
    EXPECT_EQ(properties.managers.find(subjects_property_manager_id), nullptr);
    ASSERT_NE(create(), nullptr);
    EXPECT_NE(properties.managers.find(subjects_property_manager_id), nullptr);
    // Matches the second create, while the property managers are still there.
    creater.release(subject_creater_folder, "hero", "boy_set");
}

TEST_F(SubjectCreaterTest, LayersNestedBeyondThirtyTwoAreLeftOut)
{
    std::string deep = "boy_set/head/1";
    // Counting head as depth 1 and the variant as 2, the 29 nodes take depths 3 to 31 and the
    // first fill_white sits at 32. The second path goes three nodes further, which puts its
    // fill_white at 35.
    for (int i = 0; i < 29; ++i)
        deep += "/n";
    // The node at walk depth 32 is still read; its children are not.
    document = layer_document({{deep + "/fill_white", "0; 0", "1"}, {deep + "/n/n/n/fill_white", "0; 0", "1"}});
    const std::shared_ptr<SubjectData> data = create();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->variant("head", 0), nullptr);
    // A size of 1 means the layer at the limit was kept and the deeper one dropped, without the
    // whole create failing.
    EXPECT_EQ(data->variant("head", 0)->fill_whites.size(), 1u);
}

TEST(SubjectCreaterPaths, JoinsNamesWithTheSeparatorBetween)
{
    EXPECT_EQ(join_path({}, "/"), "");
    EXPECT_EQ(join_path({"a"}, "/"), "a");
    // The separator goes between names and never at either end, so a single name stays as it is
    // and an empty list gives an empty path.
    EXPECT_EQ(join_path({"a", "b", "c"}, "/"), "a/b/c");
}
