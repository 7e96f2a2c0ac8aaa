// The building tooltip: which lines it shows, how its picture is composed
// from its layout, where it goes on the screen, and the walk it previews on
// the HUD.

#include "game/interface/BuildingTooltip.h"

#include "game/catalogues/CatalogueFixture.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/SceneResources.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/hud/InterfaceControl.h"
#include "game/town/MapObjects.h"
#include "game_framework/dialogs/DialogManager.h"

#include "framework/display/MemoryImage.h"
#include "game_framework/Identifiers.h"
#include "game_framework/logic/Actions.h"
#include "platform/ScratchFolder.h"
#include "platform/files/Folders.h"
#include "quobel/gui/Skin.h"

#include <gtest/gtest.h>

using namespace catalogue_fixture;
using vanto::math::Dimensions2;
using vanto::math::Point2;

namespace {

// A task of the current set: its text and where it is done.
struct FakeTask : BaseTaskSceneObject {
    // The finished flag lives in the base class, so it is set in the body; text and target are
    // plain members that the two overrides return.
    FakeTask(std::u16string text_, std::string target_, bool complete_) : text(std::move(text_)), target(std::move(target_))
    {
        complete = complete_;
    }
    std::u16string description() const override { return text; }
    std::string target_name() const override { return target; }
    std::u16string text;
    std::string target;
};

// Only the size matters to the callers, so nothing is drawn into the image.
std::shared_ptr<Kivo::MemoryImage> building_tooltip_picture(int width, int height)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(width, height);
    return image;
}

// A town with its courses, spells and HUD, the tooltip's texts in a scratch folder, and a record
// of every renderable posted to the scene. Tests set layouts, progress or the hero's state and
// then call the tooltip functions.
struct Tooltips : Town {
    platform_test::ScratchFolder dir;
    // Taken when the fixture is constructed, before SetUp() changes the folder, so TearDown() can
    // go back to it.
    std::string old_folder = platform::CurrentDirectory();
    vanto::properties::PropertyManager* common = nullptr;
    std::shared_ptr<SkillCoursesSceneObject> courses = std::make_shared<SkillCoursesSceneObject>();
    std::shared_ptr<SpellsSceneObject> spells = std::make_shared<SpellsSceneObject>();
    std::shared_ptr<SceneResourcesObject> resources = std::make_shared<SceneResourcesObject>();
    std::shared_ptr<InterfaceSceneObject> hud = std::make_shared<InterfaceSceneObject>();
    std::vector<std::shared_ptr<vanto::quobel_game::BaseRenderable>> added;

    void SetUp() override
    {
        // Must come before the skin is created, because the language document is given below as
        // the bare name en.xml and is looked up from the current folder.
        ASSERT_TRUE(platform::SetCurrentDirectory(dir.path()));
        // The names between percent signs are filled in by the tooltip: %skill_course_name%
        // becomes Mathematics, which gives "Learning Mathematics".
        ASSERT_TRUE(platform_test::WriteFileBytes(
            dir / "en.xml",
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n"
            "<building_names colledge=\"College\" ministerstvo=\"Ministry\"/>\n"
            "<building_desc colledge=\"Courses for all\" ministerstvo=\"Spells\"/>\n"
            "<skill_courses_names math=\"Mathematics\"/>\n"
            "<spell_names teleport=\"Teleport\" fire_ball=\"Fire ball\"/>\n"
            "<common building_not_available=\"Closed\""
            " building_info_skill_course_not_complete=\"Learning %skill_course_name%\""
            " building_info_spell_not_complete=\"Studying %spell_name%\"/>\n"
            "</root>\n"));
        vanto::quobel::Skin::set_language_properties_path("");
        vanto::quobel::Skin::set_language_document_path("en.xml");
        // Created only after both language paths have been set.
        vanto::quobel::Skin::create_instance(nullptr);

        // The order inside the lists matters: the progress line names the first begun and
        // unfinished entry, so math comes before latin, and each spell group is searched on its
        // own.
        keys({
            {"jobs", "jobs", "teacher"},
            {"jobs/teacher", "building", "colledge"},
            {"skill_courses", "groups", "colledge"},
            {"skill_courses/colledge", "skill_courses", "history; math; latin"},
            {"spells", "groups", "global; duel"},
            {"spells/global", "spells", "gather_gold; teleport"},
            {"spells/duel", "spells", "heal; fire_ball"},
        });
        // Door points: point_1 and point_2 are 500 apart, point_3 lies off
        // the roads.
        count("3");
        // The offsets 300 and 400 make a straight road of 500, and at 100 a second a walk along it
        // costs 5 time units.
        point(1, 0, 0, "point_2");
        point(2, 300, 400);
        point(3, 900, 900);
        common = map.add(vanto::quobel::common_property_manager_id, "");
        map.add(vanto::quobel::lang_property_manager_id, "");
        // The cast holds because the handler is registered for this one action id. It captures the
        // fixture, whose list collects the posted renderables in order.
        session.dispatcher().add_handler(vanto::quobel_game::add_renderable_id, [this](const logic::BaseAction& a) {
            added.push_back(static_cast<const logic::AddRenderableAction&>(a).renderable);
        });
        // The scene gets its objects before start(), and the HUD's first update after it makes the
        // control that previews() reads.
        for (const std::shared_ptr<logic::BaseSceneObject>& o :
             std::vector<std::shared_ptr<logic::BaseSceneObject>>{courses, spells, resources, hud})
            scene->add_object(o);
        start();
        hud->on_update(0.0f);
        ASSERT_NE(hud->control(), nullptr);
        // With true the hero is placed at the point at once; with false, as used further down, he
        // sets out walking.
        hero->walker.set_target("point_1", true);
        // A preview of the 5-unit walk therefore shows 50 - 5 = 45 time units, with morale still
        // at 10.
        hero->params.time_units = 50.0f;
        hero->params.morale = 10.0f;
    }
    void TearDown() override
    {
        // The game is detached while the skin still exists, and the old folder is restored before
        // the fixture, with its scratch folder, is destroyed.
        session.detach_game();
        vanto::quobel::Skin::destroy_instances();
        platform::SetCurrentDirectory(old_folder);
    }
    void set_common(const std::string& node_name, const std::string& key, const std::string& value)
    {
        // Reuses a node that is already there, so several keys can be set on one node by separate
        // calls.
        vanto::properties::Properties* n = common->find(node_name);
        property_test::add(n ? n : common->create_node(node_name), key, value);
    }
    // The suffix is the same one a TooltipLine carries, such as "/name", so a test can place a
    // line by the name it expects.
    void layout(const std::string& suffix, const std::string& position)
    {
        set_common(building_info_layout_path() + suffix, "position", position);
    }
    std::map<std::string, float> previews() { return hud->control()->stat_previews(); }
};

// The other fields keep TooltipBuilding's defaults; tests that need a door, position or picture
// set them afterwards.
TooltipBuilding building_of(std::string name, bool enabled = true, std::u16string reason = {})
{
    TooltipBuilding building;
    building.name = std::move(name);
    building.enabled = enabled;
    building.disabled_reason = std::move(reason);
    return building;
}

using Lines = std::vector<std::pair<std::string, std::u16string>>;

// Reduces each line to its suffix and text so that whole lists can be compared. Vertical offsets
// are added to the caller's vector only if one is given.
Lines lines_of(const TooltipFacts& facts, const TooltipBuilding& building, std::vector<int>* offsets = nullptr)
{
    Lines lines;
    for (const TooltipLine& line : building_tooltip_lines(facts, building)) {
        lines.emplace_back(line.suffix, line.text);
        if (offsets != nullptr)
            offsets->push_back(line.offset.y);
    }
    return lines;
}

} // namespace

TEST_F(Tooltips, TheLinesTellWhatTheBuildingOffers)
{
    // history is finished and skipped, math is the first unfinished course and gives the line, and
    // latin, though begun as well, gives none.
    courses->course_progress["colledge"] = {{"history", 100.0f}, {"math", 20.0f}, {"latin", 5.0f}};
    spells->set_learn_progress("global", "gather_gold", 100.0f);
    spells->set_learn_progress("global", "teleport", 40.0f);
    // heal stands before fire_ball in the duel list but has no progress entry, so fire_ball is the
    // one named.
    spells->set_learn_progress("duel", "fire_ball", 1.0f);
    const auto open_task = std::make_shared<FakeTask>(u"Study here", "colledge", false);
    const auto done_task = std::make_shared<FakeTask>(u"Done here", "colledge", true);
    const auto later_task = std::make_shared<FakeTask>(u"Study more", "colledge", false);
    const auto elsewhere = std::make_shared<FakeTask>(u"Elsewhere", "taverna", false);

    TooltipFacts none;
    none.courses = courses.get();
    none.spells = spells.get();
    TooltipFacts busy = none;
    busy.job_building = "colledge";
    // The order is chosen to mislead: a task elsewhere and a finished one come first, then two
    // open ones here. Only the first of those two may give the line.
    busy.tasks = {elsewhere, done_task, open_task, later_task};

    TooltipBuilding locked = building_of("stadion", false);
    TooltipBuilding locked_why = building_of("stadion", false, u"Blow the clouds away");
    TooltipBuilding colledge = building_of("colledge");
    TooltipBuilding ministry = building_of("ministerstvo");
    const Lines name_and_desc{{"/name", u"College"}, {"/desc", u"Courses for all"}};
    // Facts and building are held by reference, so the objects above must outlive the table; lines
    // and offsets are the case's own copies.
    struct Case {
        const char* what;
        const TooltipFacts& facts;
        const TooltipBuilding& building;
        Lines lines;
        std::vector<int> offsets;
    };
    // A locked building shows neither name nor description. The course line stands at offset 0 by
    // itself and at 20 when the work and task lines are shown too.
    const Case cases[] = {
        {"locked", busy, locked, {{"/not_available_icon", u""}, {"/not_available", u"Closed"}}, {0, 0}},
        {"locked with a reason",
         busy,
         locked_why,
         {{"/not_available_icon", u""}, {"/not_available", u"Closed"}, {"/disabled_reason", u"Blow the clouds away"}},
         {0, 0, 0}},
        {"a course in progress",
         none,
         colledge,
         {name_and_desc[0], name_and_desc[1], {"/progress_not_complete", u"Learning Mathematics"}},
         {0, 0, 0}},
        {"work, the first open task, the course 20 pixels lower",
         busy,
         colledge,
         {name_and_desc[0],
          name_and_desc[1],
          {"/work_here", u""},
          {"/task_info", u"Study here"},
          {"/progress_not_complete", u"Learning Mathematics"}},
         {0, 0, 0, 0, 20}},
        {"one spell line per group",
         none,
         ministry,
         {{"/name", u"Ministry"},
          {"/desc", u"Spells"},
          {"/progress_not_complete", u"Studying Teleport"},
          {"/progress_not_complete", u"Studying Fire ball"}},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<int> offsets;
        EXPECT_EQ(lines_of(c.facts, c.building, &offsets), c.lines) << c.what;
        EXPECT_EQ(offsets, c.offsets) << c.what;
    }

    // Finished courses and spells leave no line; a begun one the level no
    // longer defines still counts as unfinished.
    courses->course_progress["colledge"] = {{"math", 100.0f}};
    // With math at 100 and no entries for history and latin, no course is under way, so only the
    // name and description remain.
    EXPECT_EQ(lines_of(none, colledge), name_and_desc);
    courses->course_progress["colledge"]["ghost"] = 1.0f;
    // Courses are looked up through the group's list of history, math and latin, so progress
    // stored under another name adds no line.
    EXPECT_EQ(lines_of(none, colledge), name_and_desc) << "not in the group's list";
    spells->set_learn_progress("global", "teleport", 100.0f);
    spells->set_learn_progress("duel", "fire_ball", 100.0f);
    spells->set_learn_progress("duel", "heal", 0.0f);
    // The three lines are name, description and heal. An entry of 0 already counts as begun,
    // unlike the missing entry before, and with both other spells at 100 the global group adds
    // nothing.
    EXPECT_EQ(lines_of(none, ministry).size(), 3u) << "heal, begun later in the list, is the duel line once fire ball is learned";
}

TEST_F(Tooltips, TheFactsComeFromTheScene)
{
    hero->params.job = "teacher";
    const TooltipFacts facts = tooltip_facts(*scene);
    // The hero's job leads to a building through the level's jobs: teacher has colledge as its
    // building. A job the level does not define gives an empty name instead of an error.
    EXPECT_EQ(facts.job_building, "colledge");
    EXPECT_EQ(facts.courses, courses.get());
    EXPECT_EQ(facts.spells, spells.get());
    hero->params.job = "ghost";
    EXPECT_EQ(tooltip_facts(*scene).job_building, "");
}

TEST_F(Tooltips, ThePictureIsThePanelFromItsTopLeftSpot)
{
    // No fonts here: every text spot is a point at its place, so the
    // panel's size is where the last line stands.
    layout("/name", "10; 8");
    layout("/desc", "10; 30");
    layout("/task_info", "10; 45");
    layout("/progress_not_complete", "12; 45");
    layout("/back", "5; 10");
    layout("/icon", "40; 0");
    courses->course_progress["colledge"] = {{"math", 20.0f}};
    TooltipFacts facts = tooltip_facts(*scene);
    const TooltipBuilding colledge = building_of("colledge");
    // Captures the facts by reference, so the tasks put into them below count in the later calls.
    auto size = [&](const TooltipBuilding& b) {
        const std::shared_ptr<Kivo::MemoryImage> image = compose_building_tooltip(*scene, facts, b);
        return Dimensions2<int>(image->GetWidth(), image->GetHeight());
    };
    // The framed panel is 12 x 45 at (5, 10); the icon without a picture
    // is a point at (40, 0).
    EXPECT_EQ(size(colledge), Dimensions2<int>(35, 55));
    facts.tasks = {std::make_shared<FakeTask>(u"Study", "colledge", false)};
    // The course line moves from y = 45 to 65, so the panel ends at 10 + 65 = 75 while the width
    // stays the same.
    EXPECT_EQ(size(colledge), Dimensions2<int>(35, 75)) << "the course line 20 pixels lower";
    const TooltipBuilding locked = building_of("colledge", false);
    // The locked lines have no places in this layout, so the panel has no extent; the picture is
    // still made, at the least size of 1 by 1.
    EXPECT_EQ(size(locked), Dimensions2<int>(1, 1)) << "no icon: the back alone, at its own corner";
}

TEST(TooltipPlacement, CentredOnThePictureAndKeptInTheWindow)
{
    vanto::quobel::PropertyManagers managers;
    managers.disable_saving();
    // The instance points to a local object, so it is set back to null at the end of the test. The
    // checks between are EXPECTs, which do not leave the function early.
    vanto::quobel::PropertyManagers::set_instance(&managers);
    vanto::properties::PropertyManager* common = managers.add(vanto::quobel::common_property_manager_id, "");
    // The offset is found under the building's own name, so only the case named "shifted" is
    // moved.
    property_test::add(common->create_node("root/common/building_info_tooltip/shifted"), "offset", "10; -5");

    const ImageSceneObjectRenderable house(building_tooltip_picture(200, 100));
    const Dimensions2<int> window(1024, 768);
    const Dimensions2<int> size(300, 100);
    struct Case {
        const char* what;
        const char* name;
        Point2<int> position;
        bool picture;
        Point2<int> at;
    };
    // In the first case x = 100 + 200 / 2 - 300 / 2 = 50 and y = 200 + 50 - 50 = 200. Past the
    // right edge 850 becomes 1024 - 300 = 724, and past the bottom 720 becomes 768 - 100 = 668.
    // Without a picture the position itself is the centre: 400 - 150 = 250.
    const Case cases[] = {
        {"centred", "a", {100, 200}, true, {50, 200}},
        {"odd halves truncate", "a", {101, 201}, true, {51, 201}},
        {"moved by its offset", "shifted", {100, 200}, true, {60, 195}},
        {"past the right edge", "a", {900, 300}, true, {724, 300}},
        {"past the bottom", "a", {100, 720}, true, {50, 668}},
        {"above and left of the window", "a", {-80, -90}, true, {0, 0}},
        {"without a picture: centred on the position", "a", {400, 300}, false, {250, 250}},
    };
    for (const Case& c : cases) {
        TooltipBuilding building = building_of(c.name);
        building.position = c.position;
        building.renderable = c.picture ? &house : nullptr;
        EXPECT_EQ(place_building_tooltip(building, size, window), c.at) << c.what;
    }
    TooltipBuilding huge = building_of("a");
    // The right and bottom limits win here: 1024 - 1100 = -76 and 768 - 800 = -32, so the tooltip
    // ends at the window's right and bottom edges and its top-left corner lies outside.
    EXPECT_EQ(place_building_tooltip(huge, {1100, 800}, window), Point2<int>(-76, -32))
        << "a tooltip larger than the window keeps its top-left edge there";
    vanto::quobel::PropertyManagers::set_instance(nullptr);
}

TEST_F(Tooltips, ShowingPostsThePictureAndPreviewsTheWalk)
{
    TooltipBuilding colledge = building_of("colledge");
    colledge.subject_point = "point_2";
    colledge.position = {100, 100};
    // Drops whatever was posted while the scene started, so the count below is the tooltip's
    // alone.
    added.clear();
    std::shared_ptr<ImageSceneObjectRenderable> tooltip = show_building_tooltip(*scene, colledge, nullptr);
    ASSERT_NE(tooltip, nullptr);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], tooltip);
    // 500 map units at 100 a second: 5 time units.
    EXPECT_EQ(previews(), (std::map<std::string, float>{{"morale", 10.0f}, {"time_units", 45.0f}}));

    // A second reference keeps the old tooltip readable after the variable is overwritten.
    const std::shared_ptr<ImageSceneObjectRenderable> first = tooltip;
    // The tooltip shown before is handed in so that it can be marked dead; the call returns a new
    // one even for the same building.
    tooltip = show_building_tooltip(*scene, colledge, tooltip);
    EXPECT_TRUE(first->is_dead()) << "the tooltip shown before goes";
    EXPECT_NE(tooltip, first);

    // Leaving does three things: it marks the tooltip dead, empties the caller's pointer and takes
    // the previews off the HUD.
    leave_building_tooltip(*scene, tooltip);
    EXPECT_EQ(tooltip, nullptr);
    EXPECT_TRUE(added.back()->is_dead());
    EXPECT_TRUE(previews().empty());

    // A long walk costs no more than the hero has.
    hero->params.time_units = 3.0f;
    tooltip = show_building_tooltip(*scene, colledge, nullptr);
    // The walk would cost 5 with only 3 left; the preview stops at 0 instead of going to -2.
    EXPECT_EQ(previews().at("time_units"), 0.0f);
    leave_building_tooltip(*scene, tooltip);
}

TEST_F(Tooltips, NoWalkIsPreviewedWhereNoneWouldBeMade)
{
    struct Case {
        const char* what;
        const char* door;
        bool enabled;
        bool filtered;
        bool walking;
    };
    // Each case differs in one respect from a walk that would be previewed, from point_1 to
    // point_2. The tooltip itself is still shown in all of them.
    const Case cases[] = {
        {"standing at the door", "point_1", true, false, false},
        {"no route", "point_3", true, false, false},
        {"an unknown door", "point_9", true, false, false},
        {"locked", "point_2", false, false, false},
        {"a click filter", "point_2", true, true, false},
        {"walking", "point_2", true, false, true},
    };
    for (const Case& c : cases) {
        // Puts the hero back at point_1 for every case, also after the one that sends him walking.
        hero->walker.set_target("point_1", true);
        if (c.walking)
            hero->walker.set_target("point_2", false);
        ASSERT_EQ(hero->walker.walking(), c.walking) << c.what;
        TooltipBuilding building = building_of("colledge", c.enabled);
        building.subject_point = c.door;
        building.click_filtered = c.filtered;
        std::shared_ptr<ImageSceneObjectRenderable> tooltip = show_building_tooltip(*scene, building, nullptr);
        EXPECT_NE(tooltip, nullptr) << c.what;
        EXPECT_TRUE(previews().empty()) << c.what;
        // Takes the tooltip away before the next case, so nothing is carried over between them.
        leave_building_tooltip(*scene, tooltip);
    }
}

TEST_F(Tooltips, ABuildingShowsItsTooltipWhileThePointerIsOverItButNotUnderADialog)
{
    set(kScene + "/objects/colledge", "subject_point", "point_2");
    // Built after its door was set on the level's node, which the check on subject_point()
    // confirms.
    auto college = std::make_shared<BuildingSceneObject>("colledge");
    scene->add_object(college);
    ASSERT_EQ(college->subject_point(), "point_2");
    added.clear();
    college->on_over();
    EXPECT_TRUE(college->hovered());
    ASSERT_NE(college->tooltip(), nullptr);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], college->tooltip());
    EXPECT_EQ(previews().at("time_units"), 45.0f);
    // Held here because the building lets go of its own pointer on leaving, and the test still has
    // to see that the tooltip died.
    const std::shared_ptr<ImageSceneObjectRenderable> shown = college->tooltip();
    college->on_leave();
    EXPECT_FALSE(college->hovered());
    EXPECT_EQ(college->tooltip(), nullptr);
    EXPECT_TRUE(shown->is_dead());
    EXPECT_TRUE(previews().empty());

    // A dialog holds the player's attention: the entry counts for nothing
    // and a tooltip left from before goes.
    set("root/scenes/main/dialogs/talk", "pages_count", "1");
    set("root/scenes/main/dialogs/talk/page_1", "spots", "");
    scene->dialog_manager().push_dialog(nullptr, nullptr, "root/scenes/main/dialogs/talk", "main");
    // The pushed dialog gets its control in this update; the assertion makes sure that one is
    // really open before the pointer enters.
    scene->dialog_manager().update(0.0f);
    ASSERT_NE(scene->dialog_manager().control(), nullptr);
    // Plants a tooltip by hand, as if it had been shown before the dialog opened, since on_over()
    // would not make one now.
    college->set_tooltip(show_building_tooltip(*scene, building_of("colledge"), nullptr));
    const std::shared_ptr<ImageSceneObjectRenderable> before = college->tooltip();
    // The previews are emptied by hand first, so that finding them empty afterwards shows that
    // on_over() started none.
    hud->control()->clear_stat_preview("time_units");
    hud->control()->clear_stat_preview("morale");
    college->on_over();
    EXPECT_FALSE(college->hovered());
    EXPECT_EQ(college->tooltip(), nullptr);
    EXPECT_TRUE(before->is_dead());
    EXPECT_TRUE(previews().empty());
}

TEST(TooltipWithoutLayouts, AScenePlayedOutsideTheGameGetsAnEmptyPicture)
{
    vanto::quobel::PropertyManagers managers;
    managers.disable_saving();
    vanto::quobel::PropertyManagers::set_instance(&managers);
    // Only the level's own properties exist here, with no common or language ones and no HUD, so
    // the tooltip has neither layout nor texts to work from.
    managers.add("main", "");
    Scene scene("main");
    std::shared_ptr<ImageSceneObjectRenderable> tooltip;
    // Must neither throw nor return null: the caller gets a 1 by 1 picture, which can be left in
    // the usual way.
    ASSERT_NO_THROW(tooltip = show_building_tooltip(scene, building_of("colledge"), nullptr));
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(tooltip->dimensions(), Dimensions2<int>(1, 1));
    leave_building_tooltip(scene, tooltip);
    EXPECT_EQ(tooltip, nullptr);
    vanto::quobel::PropertyManagers::set_instance(nullptr);
}
