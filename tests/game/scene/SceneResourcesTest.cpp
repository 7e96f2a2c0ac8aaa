// The scene's media folder as a resource group, its loader adapters, the
// scene-name rule and the layer positions file.

#include "game/scene/SceneResources.h"

#include "framework/pak/PakInterface.h"
#include "game_framework/logic/BaseScene.h"
#include "game_framework/resources/ResourcesLoader.h"
#include "platform/ScratchFolder.h"
#include "quobel/QuobelTestSupport.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

using namespace vanto::quobel_game::vor_lane;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;
using vanto::quobel_game::NamedProperties;
using vanto::quobel_game::ResourceInfo;
using vanto::quobel_game::logic::BaseScene;

namespace {

// Runs inside a scratch folder: the level folders are relative to the
// working folder.
struct SceneFolderTest : ::testing::Test {
    ScratchFolder scratch;
    // Taken while the fixture is constructed, so it holds the folder that was current before SetUp
    // moves into the scratch one.
    std::string before = platform::CurrentDirectory();
    std::unique_ptr<Kivo::PakInterface> pak = std::make_unique<Kivo::PakInterface>();

    void SetUp() override { ASSERT_TRUE(platform::SetCurrentDirectory(scratch.path())); }
    // Runs before the members are destroyed, so the scratch folder is no longer the working folder
    // when its own destructor runs.
    void TearDown() override { platform::SetCurrentDirectory(before); }

    // The name is relative to the scratch folder, which SetUp makes the working folder, so code
    // under test finds the same file by its relative path. A failed write ends just this helper:
    // the ASSERT marks the test failed, but the test body goes on.
    void file(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(WriteFileBytes(scratch / name, bytes)) << name;
    }

    // Gives one "name <- path" string per resource in the order the loader lists them, without
    // sorting, so the expected vectors depend on that order too.
    static std::vector<std::string> names_and_paths(vanto::quobel_game::ResourcesLoader& loader)
    {
        std::vector<ResourceInfo> items;
        loader.get_list(items);
        std::vector<std::string> out;
        for (const ResourceInfo& item : items)
            out.push_back(item.name + " <- " + item.path);
        return out;
    }
};

// A scene that holds the resources object.
struct SceneWithResources {
    std::shared_ptr<BaseScene> scene;
    std::shared_ptr<SceneResourcesObject> resources = std::make_shared<SceneResourcesObject>();
    explicit SceneWithResources(const std::string& name) : scene(std::make_shared<BaseScene>(name))
    {
        // Adding the object to the named scene is what gives it a loader: the tests read loader()
        // straight after this and never call ensure_loader themselves.
        scene->add_object(resources);
    }
};

// Covers the merge cases in one file: a capitalised name whose shadow is in lower case, a shadow
// with no object of its own (rock), and two elements that become the same name once lower-cased
// (well), the first of which has container items.
const char* tree_positions = R"(<?xml version="1.0"?>
<root>
  <Tree position="10; 20" object_type="material"/>
  <tree_shadow position="14; 27"/>
  <rock_shadow position="1; 1"/>
  <well position="5; 5" object_type="renderable"><container items="bucket;rope"/></well>
  <Well position="6; 6" object_type="renderable"/>
</root>
)";

} // namespace

TEST(SceneName, OnlyLowerCaseLettersDigitsAndUnderscoresMakeAName)
{
    // The near misses matter most: a trailing space, one capital, both kinds of slash, and a byte
    // above 0x7F. The escape in the last of these stops before "i", which is no hex digit, so that
    // name is four bytes long.
    const std::pair<const char*, bool> rows[] = {
        {"main", true},   {"level_2", true}, {"_", true},     {"", false},     {"Main", false},
        {"../x", false},  {"a/b", false},    {"a\\b", false}, {"main ", false}, {"m\xe0in", false},
        {".", false},
    };
    for (const auto& [name, valid] : rows)
        EXPECT_EQ(is_valid_scene_name(name), valid) << '"' << name << '"';
}

TEST_F(SceneFolderTest, TheSceneFolderBecomesOneGroupWithLanguageFilesOverBaseFiles)
{
    file("data/game/levels/main/map.png", "x");
    file("data/game/levels/main/fountain.png", "x");
    file("data/game/levels/main/layer_positions.xml", "<root/>");
    file("data_en/game/levels/main/map.png", "y");
    file("data/game/levels/other/elsewhere.png", "x");

    SceneWithResources s("main");
    ASSERT_TRUE(s.resources->loader());
    // "map" exists in both trees and is taken from data_en, while "fountain" has no language file
    // and falls back to data. The positions file and the file of the level "other" must not be
    // listed, and the paths come without their extension.
    EXPECT_EQ(names_and_paths(*s.resources->loader()),
              (std::vector<std::string>{"fountain <- data/game/levels/main/fountain",
                                        "map <- data_en/game/levels/main/map"}));

    // Made once: activating, deactivating and reading keep the same group.
    const auto group = s.resources->loader();
    s.scene->activate();
    s.scene->deactivate();
    EXPECT_EQ(s.resources->loader(), group);
}

TEST_F(SceneFolderTest, ASceneNameBreakingTheRuleGetsAnEmptyLoadedGroupAndALogLine)
{
    // What the refused names would reach if they were used as folders.
    file("data/game/x/secret.png", "x");
    file("data/game/levels/Main/map.png", "x");
    file("data/game/levels/map.png", "x");

    // With the level folder put before them, "../x" would lead to data/game/x, "Main" to the
    // capitalised folder, and the empty name to the levels folder itself. A file waits in each, so
    // a name that slipped through would show up as a resource.
    for (const char* name : {"../x", "Main", ""}) {
        // Made before the scene, because the message is written while the resources object is
        // being added.
        quobel_test::LogCapture log;
        SceneWithResources s(name);
        ASSERT_TRUE(s.resources->loader()) << name;
        // A refused name still gives a loader that is ready with nothing in it, so callers that
        // wait for loading to end do not hang on it.
        EXPECT_TRUE(s.resources->loader()->is_ready()) << name;
        EXPECT_EQ(s.resources->loader()->resource_count(), 0u) << name;
        EXPECT_TRUE(names_and_paths(*s.resources->loader()).empty()) << name;
        EXPECT_EQ(s.resources->get_image_resource("secret"), nullptr);
        const std::string text = log.text();
        EXPECT_NE(text.find("\"" + std::string(name) + "\" is not a valid scene name"), std::string::npos) << text;
    }
}

// The positions file does not count as a resource, so the group has nothing to load: it is ready
// before any load_next call, and the first such call already gives false.
TEST_F(SceneFolderTest, AFolderWithOnlyItsLayerPositionsIsLoadedAtOnce)
{
    file("data/game/levels/empty/layer_positions.xml", "<root/>");
    SceneWithResources s("empty");
    auto& loader = *s.resources->loader();
    EXPECT_TRUE(loader.is_ready());
    EXPECT_EQ(loader.resource_count(), 0u);
    EXPECT_EQ(loader.loaded_count(), loader.resource_count());
    EXPECT_FALSE(loader.load_next());
}

TEST(SceneResourcesObject, AdaptersGiveNothingWithoutAGroupOrOnceTheObjectIsGone)
{
    auto resources = std::make_shared<SceneResourcesObject>();
    const auto images = make_scene_image_loader(resources);
    const auto animations = make_scene_animation_loader(resources);
    resources->ensure_loader(); // in no scene: still no group
    EXPECT_EQ(resources->loader(), nullptr);
    EXPECT_EQ(images->load("map"), nullptr);
    EXPECT_EQ(animations->load("map"), nullptr);
    // Drops the test's only reference. The adapters outlive it and must still answer with null.
    resources.reset();
    EXPECT_EQ(images->load("map"), nullptr);
    EXPECT_EQ(animations->load("map"), nullptr);
}

TEST(SceneResourcesObject, StreamPartIsAVersionWordOnly)
{
    SceneResourcesObject resources;
    vanto::io::OMemoryStream out(false);
    resources.write(out);
    EXPECT_EQ(out.data(), std::string(4, '\0'));

    // The bytes after the version word act as a marker: read must take exactly four bytes, or the
    // next four would not spell "rest".
    vanto::io::IMemoryStream in(std::string(4, '\0') + "rest", false);
    resources.read(in);
    std::string rest(4, ' ');
    in.read(rest.data(), 4);
    EXPECT_EQ(rest, "rest");
}

TEST_F(SceneFolderTest, LayerPositionsMergeShadowsIntoTheirObjects)
{
    file("level/layer_positions.xml", tree_positions);
    LayerPositions positions;
    ASSERT_TRUE(positions.load("level", true));

    std::vector<std::string> names;
    for (const auto& entry : positions.records())
        names.push_back(entry.first);
    // The shadow of the tree is folded into "tree", and the rock's shadow is dropped because no
    // rock exists to take it. Both wells share one record.
    EXPECT_EQ(names, (std::vector<std::string>{"tree", "well"}));

    NamedProperties tree;
    ASSERT_TRUE(positions.get("tree", tree));
    EXPECT_EQ(tree.name(), "tree");
    // The shadow offset is the shadow's position minus the object's: 14 - 10 = 4 and 27 - 20 = 7.
    // The object's own position stays as it was.
    EXPECT_EQ(tree.params(), (NamedProperties::Params{
                                 {"object_type", "material"}, {"position", "10; 20"}, {"shadow_offset", "4; 7"}}));

    // A later element of the same lower-cased name replaces the earlier one.
    NamedProperties well;
    ASSERT_TRUE(positions.get("well", well));
    // The replacement is whole, not field by field: the first well's container items are gone,
    // since the second well has none.
    EXPECT_EQ(well.params(), (NamedProperties::Params{{"object_type", "renderable"}, {"position", "6; 6"}}));

    NamedProperties untouched("kept");
    // A name without a record gives false and leaves the caller's properties as they were.
    EXPECT_FALSE(positions.get("rock", untouched));
    EXPECT_EQ(untouched.name(), "kept");
}

TEST_F(SceneFolderTest, LayerPositionsWithoutMergingKeepShadowsAndContainerItems)
{
    file("level/layer_positions.xml", R"(<root><well position="5; 5"><container items="bucket;rope"/></well>
<tree_shadow position="1; 2"/></root>)");
    LayerPositions positions;
    ASSERT_TRUE(positions.load("level", false));
    NamedProperties record;
    ASSERT_TRUE(positions.get("well", record));
    // The items of the nested container element end up on the well's own record, under the key
    // "container_items".
    EXPECT_EQ(record.params(), (NamedProperties::Params{{"container_items", "bucket;rope"}, {"position", "5; 5"}}));
    EXPECT_TRUE(positions.get("tree_shadow", record));
}

TEST_F(SceneFolderTest, LayerPositionsThatCannotBeReadGiveFalseAndNoRecords)
{
    file("good/layer_positions.xml", tree_positions);
    file("rootless/layer_positions.xml", "<objects><tree position=\"1; 1\"/></objects>");
    LayerPositions positions;
    // A good load comes first so that there are records to lose: the failed load after it must
    // clear them, not leave the old level's positions in place.
    ASSERT_TRUE(positions.load("good", true));
    EXPECT_FALSE(positions.load("missing", true));
    EXPECT_TRUE(positions.records().empty());
    // The file is there and parses as XML, but its top element is not "root", and that alone makes
    // the load fail.
    EXPECT_FALSE(positions.load("rootless", true));
    EXPECT_TRUE(positions.records().empty());
}
