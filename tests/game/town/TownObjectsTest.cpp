// Town-map objects and catalogues: factory keys and stream round trips, the
// renderable a map object builds and posts, hit tests, the pointer scripts,
// saved fields, posted renderables and the interface's menu button.

#include "game/base/Options.h"
#include "game/catalogues/Catalogues.h"
#include "game/hud/InterfaceControl.h"
#include "game/town/MapObjects.h"
#include "game/town/RenderableSceneObject.h"
#include "game/town/TownFactories.h"
#include "game/town/TownRenderables.h"
#include "game/town/TownScene.h"
#include "game/ways/SubjectWays.h"

#include "framework/display/MemoryImage.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/BaseScene.h"
#include "quobel/ConfigStore.h"
#include "vanto/Factory.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/StreamFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>
#include "support/DynamicType.h"

namespace {

using namespace vanto::quobel_game;
using namespace vanto::quobel_game::vor_lane;
using vanto::math::Point2;

using stream_fixtures::le32;
using stream_fixtures::str;

// The pixels are given row by row, and there must be w * h of them, as SetBits gets only a pointer
// and the size.
std::shared_ptr<Kivo::MemoryImage> image(int w, int h, std::vector<std::uint32_t> pixels)
{
    auto m = std::make_shared<Kivo::MemoryImage>();
    m->SetBits(pixels.data(), w, h, true);
    return m;
}

// A town scene whose resources, properties and scripts the test fills; it
// records the scripts it is asked to run.
struct FakeTown : logic::BaseScene, TownScene {
    // The scene's name is part of the node paths, so it has to agree with the "main" in
    // TownFixture::node().
    FakeTown() : BaseScene("main") {}

    bool scene_resources_loaded() const override { return loaded; }
    // An unknown name gives null, which is how an object finds out that it has no picture.
    std::shared_ptr<Kivo::Image> scene_image(const std::string& name) const override
    {
        auto it = images.find(name);
        return it == images.end() ? nullptr : it->second;
    }
    vanto::quobel::a3d::AnimationRef scene_animation(const std::string& name) const override
    {
        auto it = animations.find(name);
        return it == animations.end() ? nullptr : it->second;
    }
    // Properties are stored under the node, then "/@", then the key. A missing entry gives no
    // value at all, which differs from a property set to empty text.
    std::optional<std::string> property_text(const std::string& node, const std::string& key) const override
    {
        auto it = properties.find(node + "/@" + key);
        if (it == properties.end())
            return std::nullopt;
        return it->second;
    }
    // Each script in the table becomes an entry with a name and no properties, which is all that
    // run_actions() records. A node without scripts gives an empty list.
    std::vector<NamedProperties> load_actions(const std::string& node) const override
    {
        auto it = scripts.find(node);
        if (it == scripts.end())
            return {};
        std::vector<NamedProperties> list;
        for (const std::string& name : it->second) {
            NamedProperties p;
            p.set_name(name);
            list.push_back(p);
        }
        return list;
    }
    // Nothing is carried out: the names go into ran in the order given, so a test can check both
    // which scripts ran and in what order.
    void run_actions(const std::vector<NamedProperties>& actions) override
    {
        for (const NamedProperties& a : actions)
            ran.push_back(a.name());
    }
    // Records the request only; the scene's order does not change.
    void reorder_object(RenderableSceneObject& object) override { reordered.push_back(object.name()); }

    bool loaded = true;
    std::map<std::string, std::shared_ptr<Kivo::Image>> images;
    std::map<std::string, vanto::quobel::a3d::AnimationRef> animations;
    std::map<std::string, std::string> properties;
    // The key is the full path of the script node, such as the object's node followed by
    // "/on_click_actions".
    std::map<std::string, std::vector<std::string>> scripts;
    std::vector<std::string> ran;
    std::vector<std::string> reordered;
};

// A running session whose game holds one active town scene; it records the
// renderables and the clicks posted.
struct TownFixture : ::testing::Test {
    TownFixture()
    {
        game->add_object(town);
        session.attach_game(game, true);
        session.dispatcher().add_handler(add_renderable_id, [this](const logic::BaseAction& a) {
            // The cast rests on the id: whatever is sent under add_renderable_id has to be an
            // AddRenderableAction. The same holds for the click handler below.
            const auto& add = static_cast<const logic::AddRenderableAction&>(a);
            // The action is stored by value, so the renderable, layer and level can be read after
            // the handler has returned.
            posted.push_back(add);
        });
        session.dispatcher().add_handler(click_material_object_id, [this](const logic::BaseAction& a) {
            clicked.push_back(static_cast<const ClickMaterialObjectAction&>(a).object);
        });
    }
    // The game is detached in the destructor's body, while the vectors that the handlers write to
    // still exist. The session is declared first and so destroyed last, after those vectors.
    ~TownFixture() override { session.detach_game(); }

    static std::string node(const std::string& name) { return "root/scenes/main/objects/" + name; }

    // Adds a new object to the town and gives it one update of no time. That update builds and
    // posts the picture, so images and properties must be in the town's tables before the call.
    template <class T>
    std::shared_ptr<T> place(const std::string& name)
    {
        auto object = std::make_shared<T>(name);
        town->add_object(object);
        object->on_update(0.0f);
        return object;
    }

    logic::BaseGameSession session;
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<FakeTown> town = std::make_shared<FakeTown>();
    std::vector<logic::AddRenderableAction> posted;
    std::vector<std::shared_ptr<MaterialSceneObject>> clicked;
};

// Gives the bare fields of an object, without the class key that write_object() puts in the
// stream, so a test can compare them byte by byte.
template <class T>
std::string town_objects_written(const T& object)
{
    vanto::io::OMemoryStream os(false);
    object.write(os);
    return os.data();
}

template <class T>
void read_into(T& object, const std::string& bytes)
{
    // The flag has to match the one used for writing in the helper above.
    vanto::io::IMemoryStream is(bytes, false);
    object.read(is);
}

} // namespace

TEST(TownFactories, EveryClassIsMadeByItsKeyAndComesBackThroughAnObjectStream)
{
    struct Case {
        const char* name;
        const std::type_info& type;
    };
    // The name completes the factory key and the type is what the made object must really be, so a
    // key registered for the wrong class is found as well.
    const Case cases[] = {
        {"JobsSceneObject", typeid(JobsSceneObject)},
        {"SkillCoursesSceneObject", typeid(SkillCoursesSceneObject)},
        {"SpellsSceneObject", typeid(SpellsSceneObject)},
        {"FoodsSceneObject", typeid(FoodsSceneObject)},
        {"SuperMarketSceneObject", typeid(SuperMarketSceneObject)},
        {"ClothingsSceneObject", typeid(ClothingsSceneObject)},
        {"PetsSceneObject", typeid(PetsSceneObject)},
        {"FurnituresSceneObject", typeid(FurnituresSceneObject)},
        {"GoodsSceneObject", typeid(GoodsSceneObject)},
        {"VehiclesSceneObject", typeid(VehiclesSceneObject)},
        {"PerformancesSceneObject", typeid(PerformancesSceneObject)},
        {"RenderableSceneObject", typeid(RenderableSceneObject)},
        {"MaterialSceneObject", typeid(MaterialSceneObject)},
        {"MapCharacterSceneObject", typeid(MapCharacterSceneObject)},
        {"BuildingSceneObject", typeid(BuildingSceneObject)},
        {"HomeSceneObject", typeid(HomeSceneObject)},
        {"HomeUpgradeSceneObject", typeid(HomeUpgradeSceneObject)},
        {"OpponentsSceneObject", typeid(OpponentsSceneObject)},
        {"OpponentActionsVisualizerSceneObject", typeid(OpponentActionsVisualizerSceneObject)},
        {"DiscountsSceneObject", typeid(DiscountsSceneObject)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = std::string("class vanto::quobel_game::vor_lane::") + c.name;
        vanto::AbstractFactory* factory = vanto::find_factory(key);
        ASSERT_NE(factory, nullptr);
        // The factory returns an untyped pointer, which only as_object() of the same factory can
        // turn into an Object. From here the unique_ptr owns it.
        std::unique_ptr<vanto::io::Object> made(factory->as_object(factory->create_obj()));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(test_support::dynamic_type(made), c.type);

        vanto::io::OMemoryStream os;
        os.write_object(made.get());
        const std::string bytes = os.data();
        EXPECT_NE(bytes.find(str(key)), std::string::npos) << "the stream names the class by its key";
        // Reading gets nothing but the bytes, so the class of the new object has to come from the
        // key in the stream.
        vanto::io::IMemoryStream is(bytes);
        std::unique_ptr<vanto::io::Object> back(is.read_object());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(test_support::dynamic_type(back), c.type);
    }
    // Keys match exactly: without the leading "class ", or with one letter in the other case,
    // there is no factory and the result is null.
    EXPECT_EQ(vanto::find_factory("vanto::quobel_game::vor_lane::JobsSceneObject"), nullptr);
    EXPECT_EQ(vanto::find_factory("class vanto::quobel_game::vor_lane::jobsSceneObject"), nullptr);
}

TEST_F(TownFixture, MapObjectBuildsItsPictureFromTheSceneResourcesAndPostsItOnLayerZero)
{
    // Three objects for three outcomes: the fountain has an image, the tree an animation, and the
    // ghost neither.
    town->images["fountain"] = image(2, 2, {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u});
    town->animations["tree"] = std::make_shared<vanto::quobel::a3d::Animation>();
    town->properties[node("fountain") + "/@position"] = "10; 20";
    town->properties[node("fountain") + "/@deep_level"] = "3";
    town->properties[node("tree") + "/@visible"] = "false";

    auto fountain = place<RenderableSceneObject>("fountain");
    auto tree = place<RenderableSceneObject>("tree");
    auto ghost = place<RenderableSceneObject>("ghost");

    auto* picture = dynamic_cast<ImageSceneObjectRenderable*>(fountain->renderable().get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->position(), Point2<int>(10, 20));
    EXPECT_EQ(picture->level(), 3);
    EXPECT_TRUE(picture->is_visible());
    auto* animation = dynamic_cast<A3dSceneObjectRenderable*>(tree->renderable().get());
    ASSERT_NE(animation, nullptr);
    EXPECT_FALSE(animation->is_visible());
    // Without image or animation there is no renderable, and so the ghost adds nothing to the
    // posted list, which holds two entries and not three.
    EXPECT_EQ(ghost->renderable(), nullptr);

    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].renderable.get(), &fountain->renderable()->base());
    EXPECT_EQ(posted[0].layer, 0);
    // The action's level stays 0 although the fountain's deep level is 3; that number is held by
    // the picture itself.
    EXPECT_EQ(posted[0].level, 0);
    EXPECT_EQ(posted[1].renderable.get(), &tree->renderable()->base());

    // A new deep level reaches the picture and re-files the object.
    town->reordered.clear();
    // The picture is changed in place: the pointer taken earlier shows the new level, and the
    // scene is asked once to reorder.
    fountain->set_deep_level(7);
    EXPECT_EQ(picture->level(), 7);
    EXPECT_EQ(town->reordered, std::vector<std::string>{"fountain"});

    // A factory copy shares the picture and is in no scene.
    vanto::AbstractFactory* factory = vanto::find_factory("class vanto::quobel_game::vor_lane::RenderableSceneObject");
    ASSERT_NE(factory, nullptr);
    // The factory splits making an object into steps: raw memory, then a copy built in it. The end
    // has to mirror this, with the destructor called by hand before the memory goes back to the
    // same factory.
    void* memory = factory->allocate();
    auto* copy = static_cast<RenderableSceneObject*>(factory->uninitialized_copy(memory, fountain.get()));
    EXPECT_EQ(copy->renderable(), fountain->renderable());
    EXPECT_EQ(copy->scene(), nullptr);
    EXPECT_EQ(copy->name(), "fountain");
    copy->~RenderableSceneObject();
    factory->deallocate(memory);

    // Leaving the scene kills the picture.
    std::shared_ptr<SceneObjectRenderableInterface> kept = fountain->renderable();
    // The shared pointer taken just before keeps the picture alive, so its state can be read after
    // the object has let go of it.
    town->remove_object(fountain.get());
    EXPECT_TRUE(kept->base().is_dead());
    EXPECT_EQ(fountain->renderable(), nullptr);
}

// In design mode a map object whose picture is missing stands out as an
// opaque red square of 100 x 100 at its place, which the pointer finds; in
// play it has no picture at all (above).
TEST_F(TownFixture, DesignModeShowsARedSquareForAMissingPicture)
{
    // The setting is written to the store and then taken over by sync(); both steps are repeated
    // to switch the mode off.
    vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", true);
    design_mode_value.sync();
    town->properties[node("ghost") + "/@position"] = "30; 40";
    auto ghost = place<MaterialSceneObject>("ghost");
    // The mode is needed only while place() builds the picture. It goes off before the first
    // assertion, so a failure cannot leave it on for other tests.
    vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", false);
    design_mode_value.sync();

    auto* square = dynamic_cast<ImageSceneObjectRenderable*>(ghost->renderable().get());
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->position(), Point2<int>(30, 40));
    EXPECT_EQ(square->dimensions(), vanto::math::Dimensions2<int>(100, 100));
    auto* picture = dynamic_cast<Kivo::MemoryImage*>(square->image().get());
    ASSERT_NE(picture, nullptr);
    // Two opposite corners and a point between them are sampled, each at y * 100 + x in the
    // row-by-row buffer.
    for (const auto& [x, y] : {std::pair{0, 0}, {99, 99}, {50, 20}})
        EXPECT_EQ(picture->GetBits()[y * 100 + x], 0xFFFF0000u) << x << ", " << y;
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].renderable.get(), &square->base());
    // From 30, 40 the square covers x 30 to 129 and y 40 to 139, so the first point is its last
    // pixel and the second lies one column outside.
    EXPECT_TRUE(ghost->hit_test({129, 139}));
    EXPECT_FALSE(ghost->hit_test({130, 40}));
}

TEST_F(TownFixture, PictureWaitsUntilTheSceneResourcesHaveLoaded)
{
    // With the resources still loading, the update inside place() leaves the object waiting, even
    // though its image is already in the table.
    town->loaded = false;
    town->images["fountain"] = image(1, 1, {0xFF000000u});
    auto fountain = place<RenderableSceneObject>("fountain");
    EXPECT_TRUE(fountain->waiting_for_resources());
    EXPECT_EQ(fountain->renderable(), nullptr);
    town->loaded = true;
    // Nothing tells the object that loading has ended; it finds out in its next update and builds
    // the picture then.
    fountain->on_update(0.0f);
    EXPECT_NE(fountain->renderable(), nullptr);
    fountain->on_update(0.0f);
    EXPECT_EQ(posted.size(), 1u) << "built once";
}

TEST_F(TownFixture, HitTestUsesTheInputAreaWhenThereIsOneElseThePicture)
{
    const std::uint32_t o = 0xFF102030u, t = 0x00000000u;
    // The fourth pixel, at the lower right, is transparent, which makes 11, 21 a miss inside the
    // picture's box.
    town->images["well"] = image(2, 2, {o, o, o, t});
    town->images["gate"] = image(2, 2, {o, o, o, o});
    // The input area is looked up as "inputs/", the object's name and "_input". Here its left
    // pixel is transparent and its right one opaque.
    town->images["inputs/gate_input"] = image(2, 1, {t, o});
    town->properties[node("well") + "/@position"] = "10; 20";
    town->properties[node("gate") + "/@position"] = "100; 0";
    // The offset counts from the object's place: 100 + 4 and 0 + 1 put the two pixels at 104, 1
    // and 105, 1, so only the second can be hit.
    town->properties[node("gate") + "/@input_offset"] = "4; 1";
    auto well = place<MaterialSceneObject>("well");
    auto gate = place<MaterialSceneObject>("gate");
    auto bare = place<MaterialSceneObject>("bare");

    struct Case {
        MaterialSceneObject* object;
        Point2<int> point;
        bool hit;
    };
    const Case cases[] = {
        {well.get(), {10, 20}, true},
        {well.get(), {11, 21}, false}, // transparent pixel
        {well.get(), {12, 20}, false}, // right of the picture
        {well.get(), {9, 20}, false},
        {gate.get(), {100, 0}, false}, // opaque picture, outside the input area
        {gate.get(), {104, 1}, false}, // transparent input pixel
        {gate.get(), {105, 1}, true},
        {gate.get(), {106, 1}, false},
        {bare.get(), {0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.object->hit_test(c.point), c.hit)
            << c.object->name() << " at " << c.point.x << ", " << c.point.y;
}

TEST_F(TownFixture, PointerRunsTheOverLeaveAndClickScriptsAndAnnouncesEveryClick)
{
    // The object has scripts for all three pointer events, with different names, so the single
    // list in ran shows the order across events.
    town->scripts[node("fountain") + "/on_click_actions"] = {"drink", "splash"};
    town->scripts[node("fountain") + "/on_over_actions"] = {"glow"};
    town->scripts[node("fountain") + "/on_leave_actions"] = {"dim"};
    town->properties[node("fountain") + "/@cursor"] = "hand";
    auto fountain = place<MaterialSceneObject>("fountain");
    auto plain = place<MaterialSceneObject>("plain");
    EXPECT_EQ(fountain->cursor(), "hand");
    EXPECT_EQ(plain->cursor(), "normal");

    fountain->on_over();
    EXPECT_TRUE(fountain->hovered());
    fountain->on_click({1, 1});
    fountain->on_leave();
    EXPECT_FALSE(fountain->hovered());
    EXPECT_EQ(town->ran, (std::vector<std::string>{"glow", "drink", "splash", "dim"}));

    // An object without scripts still announces its click, so the list holds one entry for each of
    // the two clicks.
    plain->on_click({0, 0});
    ASSERT_EQ(clicked.size(), 2u);
    EXPECT_EQ(clicked[0], fountain) << "the scene's own pointer";
    EXPECT_EQ(clicked[1], plain);

    // Leaving the scene while hovered runs the leave scripts.
    town->ran.clear();
    fountain->on_over();
    // The object is removed without on_leave() being called, so the "dim" in the list comes from
    // the removal itself.
    town->remove_object(fountain.get());
    EXPECT_EQ(town->ran, (std::vector<std::string>{"glow", "dim"}));
    EXPECT_FALSE(fountain->hovered());
}

TEST_F(TownFixture, SavedMapObjectsKeepNameVisibilityAndHover)
{
    // Hidden and hovered are both the opposite of a new object's state, so the values read back
    // cannot be mere defaults.
    town->properties[node("fountain") + "/@visible"] = "false";
    town->scripts[node("fountain") + "/on_leave_actions"] = {"dim"};
    auto fountain = place<MaterialSceneObject>("fountain");
    fountain->on_over();
    town->ran.clear();

    const std::string bytes = town_objects_written(*fountain);
    // The versions come first: 0 for the outer block, 2 for the RenderableSceneObject part, and
    // one more 0 before the name. Of the flags, the first says that visibility was initialised and
    // the last is the hover. The zero bytes are built as std::string(1, '\0') because a "\0"
    // literal would append nothing.
    EXPECT_EQ(bytes, le32(0) + le32(2) + le32(0) + str("fountain") + "\x01" + std::string(1, '\0') + std::string(1, '\0') +
                         "\x01");

    auto back = std::make_shared<MaterialSceneObject>();
    read_into(*back, bytes);
    EXPECT_EQ(back->name(), "fountain");
    EXPECT_FALSE(back->visible());
    EXPECT_TRUE(back->hovered());

    // The saved visibility holds against the property; the saved hover ends
    // with one run of the leave scripts once the resources are there.
    town->remove_object(fountain.get());
    // Removing the hovered fountain has just run its own "dim". Without this clear the check below
    // would find two.
    town->ran.clear();
    // The property now says the opposite of the saved value, so the check shows which of the two
    // wins.
    town->properties[node("fountain") + "/@visible"] = "true";
    town->add_object(back);
    back->on_update(0.0f);
    EXPECT_FALSE(back->visible());
    EXPECT_FALSE(back->hovered());
    EXPECT_EQ(town->ran, std::vector<std::string>{"dim"});

    // Older blocks lack the later fields, which keep their initial values.
    RenderableSceneObject v0;
    // Version 0 ends after the name, so nothing is read for visibility and it still counts as not
    // initialised.
    read_into(v0, le32(0) + le32(0) + str("tree"));
    EXPECT_EQ(v0.name(), "tree");
    EXPECT_FALSE(v0.visibility_initialised());
    EXPECT_TRUE(v0.visible());
    RenderableSceneObject v1;
    // Version 1 adds one byte, the mark that visibility was initialised. The visibility itself is
    // not in it and stays true.
    read_into(v1, le32(1) + le32(0) + str("tree") + "\x01");
    EXPECT_TRUE(v1.visibility_initialised());
    EXPECT_TRUE(v1.visible());
}

TEST(TownCatalogues, AnyAllRuleOfNameLists)
{
    struct Case {
        std::vector<std::string> names;
        bool any;
        bool result;
        // The names the predicate was asked about, in order, which shows where the search stopped.
        std::vector<std::string> tested;
    };
    // With any set, the first name that passes decides; without it, the first that fails does. An
    // empty list gives false in both modes, also where a plain "all of them" rule would give true.
    const Case cases[] = {
        {{}, true, false, {}},
        {{}, false, false, {}},
        {{"no", "yes", "yes2"}, true, true, {"no", "yes"}},
        {{"no", "yes"}, false, false, {"no"}},
        {{"yes", "yes2"}, false, true, {"yes", "yes2"}},
        {{"no", "no2"}, true, false, {"no", "no2"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tested;
        // A name passes when it begins with "yes", so "yes2" passes too and can be told from "yes"
        // in the list of tested names.
        const bool result = names_count(c.names, c.any, [&](const std::string& n) {
            tested.push_back(n);
            return n.rfind("yes", 0) == 0;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(tested, c.tested);
    }
    // Catalogues that have loaded nothing can still be asked: the answers are null, false and 0.
    JobsSceneObject jobs;
    EXPECT_EQ(jobs.find_job("cook"), nullptr);
    EXPECT_FALSE(jobs.is_expert("cook"));
    OpponentsSceneObject opponents;
    EXPECT_EQ(opponents.opponent_score("anna"), 0u);
    EXPECT_EQ(opponents.opponent_place("anna", "week"), 0u);
}

TEST(RenderableList, PostsKeepsDropsTheDeadAndKillsTheRestWhenItGoes)
{
    logic::ActionDispatcher dispatcher;
    std::vector<std::pair<BaseRenderable*, int>> added;
    dispatcher.add_handler(add_renderable_id, [&](const logic::BaseAction& a) {
        const auto& add = static_cast<const logic::AddRenderableAction&>(a);
        // Layer and level are packed into one number to keep the comparison short: 12 is layer 1,
        // level 2, and 20 is layer 2, level 0.
        added.emplace_back(add.renderable.get(), add.layer * 10 + add.level);
    });
    auto a = std::make_shared<ImageRenderable>();
    auto b = std::make_shared<ImageRenderable>();
    {
        RenderableList posted(dispatcher);
        post_add_renderable(a, posted, 1, 2);
        post_add_renderable(b, posted, 2, 0);
        EXPECT_EQ(added, (std::vector<std::pair<BaseRenderable*, int>>{{a.get(), 12}, {b.get(), 20}}));
        // Killing marks the renderable but leaves it in the list; it is remove_dead_renderables()
        // that takes it out, and b stays alive.
        a->kill();
        remove_dead_renderables(posted);
        ASSERT_EQ(posted.renderables().size(), 1u);
        EXPECT_EQ(posted.renderables()[0], b);
        EXPECT_FALSE(b->is_dead());
    }
    // The list has gone out of scope and killed what it still held. The test's own pointer keeps b
    // readable.
    EXPECT_TRUE(b->is_dead());
    RenderableList empty(dispatcher);
    kill_renderables(empty);
    EXPECT_TRUE(empty.renderables().empty());
}

TEST(InterfaceControl, MenuButtonAsksForTheGameMenu)
{
    logic::ActionDispatcher dispatcher;
    int asked = 0;
    dispatcher.add_handler(want_game_menu_id, [&](const logic::BaseAction&) { ++asked; });
    InterfaceControl control(dispatcher, "interface");
    for (const char* suffix : {"/stat", "/spells", "/tasks", "/task_progress", "/read_news", "/menu"})
        EXPECT_NE(control.menu_and_buttons().button(suffix), nullptr) << suffix;
    control.menu_and_buttons().button("/stat")->click_callback();
    EXPECT_EQ(asked, 0);
    // click_callback() hands back the function and the second pair of parentheses runs it. The
    // click reaches the handler above through the dispatcher.
    control.menu_and_buttons().button("/menu")->click_callback()();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(control.stat_bar_end_point("gold"), Point2<int>(0, 0));

    // The 5 stays pending for one second: after 0.6 s it is still there, and after 0.6 + 0.5 = 1.1
    // s it is gone.
    control.money().add_pending(5.0f, 1.0f);
    control.update(0.6f);
    EXPECT_EQ(control.money().pending_sum(), 5.0f);
    control.update(0.5f);
    EXPECT_EQ(control.money().pending_sum(), 0.0f);
}

TEST(SubjectWays, WayLengthAddsTheStepsAndNoPointsGiveNoRoute)
{
    auto at = [](const char* name, int x, int y) { return std::make_shared<SubjectPoint>(name, Point2<int>(x, y)); };
    // The step from 0, 0 to 3, 4 is 5 long and the one from there to 3, 10 is 6, which makes 11.
    EXPECT_FLOAT_EQ(SubjectWay({at("a", 0, 0), at("b", 3, 4), at("c", 3, 10)}).length(), 11.0f);
    // A single point has no step, so the length is 0 wherever the point lies.
    EXPECT_FLOAT_EQ(SubjectWay({at("a", 5, 5)}).length(), 0.0f);
    SubjectPointsHolder points("root/scenes/main/subject_points", "main");
    // In a holder without points the search gives no value at all, not a way of length 0; a caller
    // has to test for that before using the result.
    EXPECT_FALSE(find_way(points, "a", "b", {}).has_value());
    EXPECT_TRUE(points.linked_points("shops").empty());
}
