// The sample town level from the packed sample content: the main scene it
// assembles, and that scene running headless on a base game screen, where
// its pictures stand in render layer 0 and a click on the fountain runs the
// fountain's script.

#include "game/scene/SceneAssembly.h"

#include "game/base/GamePaths.h"
#include "game/catalogues/Catalogues.h"
#include "game/duel/DuelSpells.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/town/MapObjects.h"
#include "game/town/RenderableSceneObject.h"
#include "game/tutorial/TutorialSceneObject.h"

#include "framework/content/SampleContent.h"
#include "framework/pak/PakInterface.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/render/RenderLayer.h"
#include "game_framework/resources/ResourcesLoader.h"
#include "game_framework/screens/ScreensTestSupport.h"
#include "game/town/SceneObjectRenderable.h"
#include "platform/window/Events.h"
#include "game/samples/PackedSampleScreens.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/WindowMessages.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>
#include "support/DynamicType.h"

using namespace vanto::quobel_game::vor_lane;
using vanto::math::Point2;
using vanto::quobel_game::NamedProperties;
namespace logic = vanto::quobel_game::logic;
namespace msg = platform::msg;

namespace {

// Objects the assembly puts in the scene ahead of the map pictures. The picture at row i of the
// table below is therefore object 20 + i, and this number must change when the assembly gains or
// loses one of them.
constexpr std::size_t standard_count = 20;

// The scene comes back through the last argument, with the lambda supplying the Scene instance for
// a name. The pointer starts as null, so callers assert it before use.
std::shared_ptr<Scene> sample_scene()
{
    std::shared_ptr<Scene> scene;
    create_main_scene("main", [](const std::string& name) { return std::make_shared<Scene>(name); }, scene);
    return scene;
}

// Walks the scene in object order and returns the first match. Objects that are not renderable
// fail the cast and are skipped; an unknown name gives null.
std::shared_ptr<RenderableSceneObject> find_map_object(const Scene& scene, const std::string& name)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (auto object = std::dynamic_pointer_cast<RenderableSceneObject>(scene.object_at(i)))
            if (object->name() == name)
                return object;
    return nullptr;
}

using SampleLevel = sample_fixture::PackedSampleScreens;

} // namespace

TEST_F(SampleLevel, TheTownHasItsPicturesAsMapObjectsLaidOutFromTheLevel)
{
    const std::shared_ptr<Scene> scene = sample_scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(managers.find("main"), nullptr);
    // 20 standard objects, 21 pictures and the tutorial make 42. The pictures take indices 20 to
    // 40 and the tutorial the last one, 41.
    ASSERT_EQ(scene->object_count(), standard_count + 21 + 1);
    EXPECT_EQ(std::type_index(test_support::dynamic_type(scene->object_at(0))), std::type_index(typeid(SceneResourcesObject)));
    EXPECT_NE(scene->tutorial(), nullptr);
    EXPECT_EQ(scene->tutorial(), scene->object_at(scene->object_count() - 1));

    // In name order; the effect picture in its sub-folder is none of them.
    // The level file makes the fountain clickable over the layout's "image".
    const struct {
        const char* name;
        // The exact class is compared, not just a base: a building that came out as a plain
        // RenderableSceneObject would still pass the cast in the loop but fail here.
        std::type_index type;
        Point2<int> position;
        int deep_level;
        // The polluted river waits hidden for the river's task, the beggar
        // for his.
        bool visible = true;
    } rows[] = {
        {"a_map", typeid(RenderableSceneObject), {0, 0}, 0},
        {"a_map_river_green", typeid(RenderableSceneObject), {0, 0}, 0, false},
        {"alchim", typeid(BuildingSceneObject), {900, 640}, 740},
        {"atelie", typeid(BuildingSceneObject), {600, 318}, 408},
        {"autosalon", typeid(BuildingSceneObject), {20, 560}, 660},
        {"beggar", typeid(MapCharacterSceneObject), {540, 652}, 722, false},
        {"colledge", typeid(BuildingSceneObject), {470, 540}, 640},
        {"dom", typeid(HomeSceneObject), {180, 480}, 610},
        {"fountain", typeid(MaterialSceneObject), {460, 400}, 500},
        {"gazeta", typeid(BuildingSceneObject), {390, 215}, 290},
        {"lavka_chudes", typeid(BuildingSceneObject), {850, 300}, 420},
        {"market", typeid(BuildingSceneObject), {155, 220}, 328},
        {"ministerstvo", typeid(BuildingSceneObject), {310, 520}, 610},
        {"morf", typeid(BuildingSceneObject), {330, 318}, 408},
        {"ratusha", typeid(BuildingSceneObject), {700, 160}, 330},
        {"stadion", typeid(BuildingSceneObject), {720, 580}, 690},
        {"taverna", typeid(BuildingSceneObject), {480, 142}, 300},
        {"theatre", typeid(BuildingSceneObject), {870, 170}, 290},
        {"tree", typeid(RenderableSceneObject), {800, 440}, 568},
        // Its layout record became the tree's shadow offset; the level file
        // places it when the scene starts.
        {"tree_shadow", typeid(RenderableSceneObject), {0, 0}, 0},
        {"zooshop", typeid(BuildingSceneObject), {20, 360}, 450},
    };
    // Order is part of the check, since the row number gives the object index: "fountain" is row 8
    // and so object 28. A picture added to the level shifts all rows after it in name order.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        auto object = std::dynamic_pointer_cast<RenderableSceneObject>(scene->object_at(standard_count + i));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->name(), rows[i].name);
        EXPECT_EQ(std::type_index(test_support::dynamic_type(object)), rows[i].type);
        EXPECT_EQ(object->position(), rows[i].position);
        EXPECT_EQ(object->deep_level(), rows[i].deep_level);
        EXPECT_EQ(object->visible(), rows[i].visible);
    }

    // Loads the layout again on its own to show where the shadow's record went: it is no longer
    // listed under its own name, and the tree's record carries it as an offset.
    LayerPositions positions;
    ASSERT_TRUE(positions.load(level_data_path("main"), true));
    NamedProperties tree;
    ASSERT_TRUE(positions.get("tree", tree));
    std::string offset;
    EXPECT_TRUE(tree.get_string("shadow_offset", offset));
    // Added to the tree's position (800, 440), this offset gives (812, 548), the place where the
    // running scene test finds the shadow.
    EXPECT_EQ(offset, "12; 108");
    EXPECT_EQ(positions.records().count("tree_shadow"), 0u);
}

namespace {

// The sample scene in a game on the base game screen of a headless game
// application, its media loaded.
struct SampleTownOnScreen : screens_test::GameScreensFixture {
    std::unique_ptr<Kivo::PakInterface> paks;
    std::shared_ptr<logic::BaseGame> game;
    std::shared_ptr<Scene> scene;

    // The order matters: the archives are opened before the scene is assembled from their content,
    // the game is attached before the first update, and the scene is set running only after its
    // media are loaded.
    void SetUp() override
    {
        // Skipping returns before the base fixture is set up, and TearDown() tests the same flag
        // so that it does not take down what was never built.
        if (!sample_content::kPackages)
            GTEST_SKIP() << "the sample content is packed only with the game";
        GameScreensFixture::SetUp();
        // An ASSERT that fails inside the base SetUp() returns only from that function, so the
        // failure has to be looked up here before going on.
        if (HasFatalFailure())
            return;
        paks = std::make_unique<Kivo::PakInterface>();
        for (const std::string& name : sample_content::ArchiveNames())
            ASSERT_TRUE(paks->LoadPakFile(sample_content::Archive(name))) << name;
        scene = sample_scene();
        ASSERT_NE(scene, nullptr);
        game = std::make_shared<logic::BaseGame>();
        game->add_object(scene);
        sys().session()->attach_game(game, true);
        // One update has to pass before the game screen and the resource loader are asked for; the
        // two asserts below guard the code that dereferences them.
        sys().calculate();
        ASSERT_NE(sys().game_screen(), nullptr);
        ASSERT_NE(scene->resources()->loader(), nullptr);
        // The body is empty because load_next() does the work in the condition. The loop ends when
        // it reports that nothing more was loaded, so all loading happens here and not spread over
        // later frames.
        while (scene->resources()->loader()->load_next()) {
        }
        // A few more updates run after the loading, so the tests look at a scene that has been
        // updated with its media present.
        for (int i = 0; i < 3; ++i)
            sys().calculate();
        scene->set_game_running(true);
    }
    // Runs after a failed SetUp() too, which is why the session is tested before use. The game is
    // detached first, then the scene and game references are dropped, then the base fixture goes,
    // and the archives close last, after their users.
    void TearDown() override
    {
        if (!sample_content::kPackages)
            return;
        if (sys().session())
            sys().session()->detach_game();
        scene.reset();
        game.reset();
        GameScreensFixture::TearDown();
        paks.reset();
    }

    // Sends the whole gesture through the application's input entry: the pointer moves to the spot
    // first, then the button goes down and up at the same point, so the press and release meet the
    // same object.
    void click(int x, int y)
    {
        using window_messages::at;
        sys().on_input_message(msg::MouseMove, 0, at(x, y));
        sys().on_input_message(msg::LButtonDown, 1, at(x, y));
        sys().on_input_message(msg::LButtonUp, 0, at(x, y));
    }
};

} // namespace

TEST_F(SampleTownOnScreen, TheMapPicturesStandInLayerZeroAtTheirDeepLevels)
{
    const auto& levels = sys().game_screen()->layer0().layer().levels();
    ASSERT_FALSE(levels.empty());
    // Maps a renderable's address to its level, so an object is later matched by identity and not
    // by name or picture.
    std::map<const vanto::quobel_game::BaseRenderable*, int> posted;
    // Only the first entry of the layer's levels is collected. The pictures all have to be in it,
    // with the depth carried by the renderable's own level().
    for (const auto& renderable : levels[0].renderables)
        posted[renderable.get()] = renderable->level();

    // The tree's shadow lost its layout record to the tree; the level file
    // places it when it activates.
    const std::map<std::string, int> expected = {
        {"taverna", 300}, {"fountain", 500}, {"dom", 610},        {"ratusha", 330}, {"colledge", 640},
        {"ministerstvo", 610}, {"stadion", 690}, {"a_map", 0}, {"tree", 568}, {"tree_shadow", 10},
    };
    for (const auto& [name, level] : expected) {
        SCOPED_TRACE(name);
        const auto object = find_map_object(*scene, name);
        ASSERT_NE(object, nullptr);
        ASSERT_NE(object->renderable(), nullptr);
        // The key has to be the address of the BaseRenderable part, the same pointer type the
        // layer stores; the address of the derived object need not be equal.
        const auto found = posted.find(&object->renderable()->base());
        ASSERT_NE(found, posted.end());
        EXPECT_EQ(found->second, level);
    }
    // The tree stands at (800, 440) and its shadow offset is "12; 108", which gives 812 and 548.
    // Straight after assembly the shadow is still at (0, 0), so this shows that starting the scene
    // has placed it.
    const auto shadow = find_map_object(*scene, "tree_shadow");
    EXPECT_EQ(shadow->position().x, 812);
    EXPECT_EQ(shadow->position().y, 548);
}

// Two clicks on the same spot show that conditions are judged anew at each click: the first sets a
// mark, and that mark keeps the dialog from opening on the second.
TEST_F(SampleTownOnScreen, AClickOnTheFountainRunsTheActionsWhoseConditionsHold)
{
    std::vector<NamedProperties> ran;
    // Copies the properties, because the action is only lent to the handler for the length of the
    // call. The list also keeps the order in which the script's actions ran.
    dispatcher().add_handler(logic::custom_action_id, [&ran](const logic::BaseAction& action) {
        ran.push_back(static_cast<const logic::CustomAction&>(action).properties);
    });
    std::vector<std::string> clicked;
    dispatcher().add_handler(click_material_object_id, [&clicked](const logic::BaseAction& action) {
        const auto& click = static_cast<const ClickMaterialObjectAction&>(action);
        clicked.push_back(click.object ? click.object->name() : "?");
    });
    ASSERT_NE(scene->skill_courses(), nullptr);
    ASSERT_NE(scene->goods(), nullptr);
    // Both must be closed beforehand, or the later checks that the click opened them would prove
    // nothing.
    EXPECT_FALSE(scene->skill_courses()->is_enabled("colledge", "alchemy"));
    EXPECT_FALSE(scene->goods()->is_enabled("market", "crystal_ball"));
    // The point lies 60 across and 70 down from the fountain's position (460, 400), on its
    // picture.
    click(520, 470);
    EXPECT_EQ(clicked, std::vector<std::string>{"fountain"});
    ASSERT_EQ(ran.size(), 4u);
    EXPECT_EQ(ran[0].name(), "show_dialog");
    std::string name;
    EXPECT_TRUE(ran[0].get_string("name", name));
    EXPECT_EQ(name, "fountain");
    EXPECT_EQ(ran[1].name(), "set_mark");
    // `name` still holds the dialog's value here, so the result of get_string() is checked as well
    // as the text it leaves.
    EXPECT_TRUE(ran[1].get_string("name", name));
    EXPECT_EQ(name, "fountain_seen");
    EXPECT_EQ(ran[2].name(), "enable_skill_course");
    // Looks at the scene's own state and not just at the record, so it proves that the action was
    // carried out and not merely sent.
    EXPECT_TRUE(scene->skill_courses()->is_enabled("colledge", "alchemy")) << "the tale opens the course";
    EXPECT_EQ(ran[3].name(), "enable_goods");
    EXPECT_TRUE(scene->goods()->is_enabled("market", "crystal_ball")) << "the tale puts herbalism's ball on sale";

    // The dialog asks for the mark to be absent: the second time only the
    // mark is set again.
    ASSERT_TRUE(scene->has_mark("fountain_seen"));
    // Without clearing, the second click's three records would follow the first four, and the
    // indices below would point at the old ones.
    ran.clear();
    click(520, 470);
    // One fewer than before: "show_dialog" is gone and the rest move up one place. Setting the
    // mark and enabling the course and goods again is harmless repetition.
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0].name(), "set_mark");
    EXPECT_EQ(ran[1].name(), "enable_skill_course");
    EXPECT_EQ(ran[2].name(), "enable_goods");
}

TEST_F(SampleTownOnScreen, TheCollegeTeachesItsCoursesAndTheSpellsKeepTheirDuelNodes)
{
    // A reference to the scene's live object, so the progress written through the scene further
    // down is seen by `courses` without fetching it again.
    const SkillCoursesSceneObject& courses = *scene->skill_courses();
    EXPECT_EQ(courses.group_names(), std::vector<std::string>{"colledge"});
    ASSERT_EQ(courses.course_count("colledge"), 5u) << "history, mathematics, alchemy, etiquette, herbalism";
    const SkillCourseDataProp* maths = courses.find_course("colledge", "mathematics");
    ASSERT_NE(maths, nullptr);
    EXPECT_EQ(maths->improved_skills.at("discipline").value, 3.0f);
    EXPECT_FALSE(courses.is_available("colledge", "mathematics")) << "history comes first";
    // Writes the progress directly instead of playing the lessons. With 30 in history the
    // mathematics course becomes available, which it was not a moment before.
    scene->skill_courses()->course_progress["colledge"]["history"] = 30.0f;
    EXPECT_TRUE(courses.is_available("colledge", "mathematics"));
    // Closed in a fresh scene; the fountain's script is what enables it, as the click test shows.
    // Being enabled is a flag on the course, apart from the availability that depends on progress.
    EXPECT_FALSE(courses.find_course("colledge", "alchemy")->enabled);

    const SpellsSceneObject& spells = *scene->spells();
    EXPECT_EQ(spells.group_names(), (std::vector<std::string>{"global", "duel"}));
    EXPECT_EQ(spells.spell_count("global"), 5u) << "home, teleport, fanatizm, the gold and the river's purification";
    EXPECT_EQ(spells.find_spell("global", "home")->use_units, 10.0f);
    EXPECT_EQ(spells.find_spell("global", "teleport")->use_units, 20.0f);
    ASSERT_EQ(spells.spell_count("duel"), 7u);
    for (std::uint32_t i = 0; i < spells.spell_count("duel"); ++i) {
        const SpellDataProp* spell = spells.spell_at("duel", i);
        ASSERT_NE(spell, nullptr);
        // A new list for each spell, so the size of 1 counts what this spell's node made and not
        // what earlier spells left behind.
        std::vector<std::u16string> made;
        read_duel_spells(made, "main", spell->name);
        EXPECT_EQ(made.size(), 1u) << spell->name << ": its battle node still makes its duel spell";
    }
}

// Each sample building walks the hero to its way point and opens its screen
// there; the open ones show their icons, the stadium is locked under its
// clouds, the taverna answers the pointer through its input area.
TEST_F(SampleTownOnScreen, TheBuildingsHaveTheirWayPointsScreensAndScripts)
{
    // The `open` flag drives three checks: the building is enabled, it has an icon, and it has no
    // clouds. Only "stadion" is closed, so there all three turn round.
    const struct {
        const char* name;
        const char* point;
        const char* screen;
        bool open;
    } rows[] = {
        {"taverna", "point_5", "foods", true},         {"ratusha", "point_7", "jobs", true},
        {"dom", "point_1", "home", true},              {"colledge", "point_9", "skill_courses", true},
        {"ministerstvo", "point_10", "spells", true},  {"stadion", "point_11", "duel", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BuildingSceneObject* building = scene->find_building(row.name);
        ASSERT_NE(building, nullptr);
        EXPECT_EQ(building->subject_point(), row.point);
        EXPECT_EQ(building->screen_name(), row.screen);
        EXPECT_EQ(building->screen_group(), row.name);
        // The click and the visit are separate scripts: the click sends the hero walking, and the
        // arrival runs the visit. Swapping the two names would open the screen before the walk.
        ASSERT_EQ(building->click_actions().size(), 1u);
        EXPECT_EQ(building->click_actions()[0].name(), "move_hero_to_building");
        ASSERT_EQ(building->arrive_actions().size(), 1u);
        EXPECT_EQ(building->arrive_actions()[0].name(), "visit_building");
        EXPECT_EQ(building->enabled(), row.open);
        EXPECT_NE(building->renderable(), nullptr);
        EXPECT_EQ(building->icon_renderable() != nullptr, row.open);
        EXPECT_EQ(building->clouds_renderable() != nullptr, !row.open);
    }
    EXPECT_NE(scene->find_building("taverna")->input_image(), nullptr);
}


// The tutorial's first duel shows its hints one by one, and keeps the
// drawing area closed while one is due: each needs its dialog and text, or
// the duel cannot go on.
TEST_F(SampleLevel, TheFirstDuelsHintsHaveTheirDialogsAndTexts)
{
    const std::shared_ptr<Scene> scene = sample_scene();
    ASSERT_NE(scene, nullptr);
    // The hint name builds both the dialog path and the text key. For "draw_spell" the dialog ends
    // in "/tutorial/duel/draw_spell" and its first page must name the key
    // "root/tutorial/dialogs/duel_draw_spell". Renaming a hint means renaming both.
    for (const char* hint : {"spells_book_button", "select_spell", "draw_spell", "opponent_morale", "opponent_spell",
                             "skip_button"}) {
        SCOPED_TRACE(hint);
        const std::string dialog = scene_dialogs_path("main") + "/tutorial/duel/" + hint;
        ASSERT_NE(managers.find("main")->find(dialog), nullptr);
        vanto::quobel::QuobelPropertyHolder text(dialog + "/page_1/text", "main");
        const std::string key = text.text("text_key", "");
        EXPECT_EQ(key, std::string("root/tutorial/dialogs/duel_") + hint);
        // A right key is not enough, since it only names a text; the skin has to hold that text
        // too.
        EXPECT_TRUE(vanto::quobel::Skin::instance()->text_exists(key));
    }
}
