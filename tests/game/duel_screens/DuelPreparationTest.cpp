// The road from the stadium into a duel: the stadium's entry checks and its
// opponent panels, the preparation panel's item choice, skill summary and
// duel start, and the clothing arrows that dress the hero on it.

#include "game/duel_screens/DuelPreparationScreen.h"

#include "framework/display/MemoryImage.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/ClothingsSceneObject.h"
#include "game/catalogues/GoodsSceneObject.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/duel_screens/DuelScreen.h"
#include "game/duel/DuelSpells.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/ClothingChangeControl.h"
#include "game/base/ControlMovers.h"
#include "game/scene/Scene.h"
#include "game/support/PictureTown.h"
#include "game/session/Game.h"
#include "game/duel_screens/DuelEntryScreen.h"
#include "game/subject/FakeSubjectData.h"
#include "game/subject/SubjectImage.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/TasksSceneObject.h"
#include "game_framework/Identifiers.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "platform/ScratchFolder.h"
#include "platform/files/Folders.h"
#include "quobel/ConfigStore.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vanto::quobel_game;
using namespace vanto::quobel_game::vor_lane;

namespace {

// Set before any test runs; the call ties this test to the function's own unit, and SetUp refuses
// to go on if the answer is false.
const bool duel_preparation_linked = duel_classes_linked();

// The duel screen's parts that need no drawing area, book or shields.
class NoDrawing : public DuelDrawingArea {
public:
    // Null stands for no control to attach, here and in the two classes below, so these parts
    // carry state and nothing to draw.
    vanto::quobel::Control* control() override { return nullptr; }
    // There is no fade, so showing and hiding take effect at once.
    bool is_fully_shown() const override { return shown; }
    bool is_hint_idle() const override { return true; }
    float fade() const override { return 1.0f; }
    bool show_hint(const std::string&, const std::string&, float) override { return false; }
};
class NoBook : public DuelSpellsBook {
public:
    vanto::quobel::Control* control() override { return nullptr; }
    std::vector<std::string> spells() const override { return {}; }
};
class NoShields : public DuelShieldsPanel {
public:
    vanto::quobel::Control* control() override { return nullptr; }
};

using scene_test::PictureTown;

// The duel object whose screen is built over those parts and the scene's
// catalogues.
class TestOpponents : public DuelOpponentsSceneObject {
protected:
    // Each call makes new parts, so two duel screens share no state through them. The catalogue is
    // the real one, read from the scene.
    std::shared_ptr<vanto::quobel::Control> make_duel_screen(Scene& scene) override
    {
        return std::make_shared<DuelScreenControl2>(
            scene, DuelScreenParts{std::make_shared<NoDrawing>(), std::make_shared<NoBook>(),
                                   std::make_shared<NoShields>(), make_scene_duel_catalogue(scene)});
    }
};

// The %name% places are filled by the panels, and the expected texts in the tests are built from
// these words. Zeal has no entry among the skill names.
const char* const language = R"(<root>
<buttons back="Back" begin_duel="Begin" go_duel="Go"/>
<messages learn_any_spell="Learn a spell" too_weak_for_duel="Too weak" very_few_mana_for_duel="Too little mana"/>
<duel_building_screen opponent_name="Name: %opponent_name%" win_prize="Prize: %win_prize%"
  magic_units="Mana: %magic_units%" morale="Morale: %morale%" discipline="Discipline: %discipline%"
  charm="Charm: %charm%" intellect="Intellect: %intellect%" strategy="Spells: %strategy%"/>
<spell_names bolt="Bolt" wall="Wall" fog="Fog"/>
<skill_names art="Art" charm="Charm" luck="Luck"/>
<clothings><info improve_skill="%skill_name% %value%"/></clothings>
</root>
)";

// A whole town in memory: settings are written as nodes, the scene's objects are activated over
// them, and the panels are then built by each test. What a panel reads when it is built must
// therefore be set before that.
struct DuelRoad : ::testing::Test {
    platform_test::ScratchFolder dir;
    // Taken while the fixture is constructed, before SetUp moves into the scratch folder.
    std::string old_folder = platform::CurrentDirectory();
    vanto::quobel::PropertyManagers managers;
    subject_test::ProviderScope provider;
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::shared_ptr<PictureTown> scene = std::make_shared<PictureTown>();
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<ClothingsSceneObject> clothes = std::make_shared<ClothingsSceneObject>();
    std::shared_ptr<GoodsSceneObject> goods = std::make_shared<GoodsSceneObject>();
    std::shared_ptr<SpellsSceneObject> spells = std::make_shared<SpellsSceneObject>();
    std::shared_ptr<TasksSceneObject> tasks = std::make_shared<TasksSceneObject>();
    std::shared_ptr<TestOpponents> opponents = std::make_shared<TestOpponents>();

    void SetUp() override
    {
        ASSERT_TRUE(duel_preparation_linked);
        // The language document is named by a relative path, so the current folder must be the one
        // it is written to.
        ASSERT_TRUE(platform::SetCurrentDirectory(dir.path()));
        ASSERT_TRUE(platform_test::WriteFileBytes(dir / "en.xml", language));
        managers.disable_saving();
        managers.add("main", "");
        managers.add(common_property_manager_id, "");
        managers.add(lang_property_manager_id, "");
        // The managers and their three names are in place before the skin is created, and the
        // language paths are set before it too.
        vanto::quobel::PropertyManagers::set_instance(&managers);
        vanto::quobel::Skin::set_language_properties_path("");
        vanto::quobel::Skin::set_language_document_path("en.xml");
        vanto::quobel::Skin::create_instance(nullptr);
        vanto::quobel::Skin::set_layout_size(1024, 768);

        const std::string s = "root/scenes/main";
        // Ghost is listed among the special opponents but gets no record, unlike mira and boss.
        node(s + "/duel_opponents", {{"opponents", "mira"}, {"special_opponents", "boss; ghost"}});
        // The halves are there to show the rounding (150.5, 49.5 and -2.5), and wall stands twice
        // to show that repeats are dropped.
        node(s + "/duel_opponents/casual/regular/mira",
             {{"win_prize", "150.5"}, {"morale", "40"}, {"magic_units", "49.5"}, {"discipline", "-2.5"},
              {"charm", "3"}, {"intellect", "7"}, {"strategy", "wall; bolt; wall"}});
        node(s + "/duel_opponents/casual/special/boss", {{"win_prize", "20"}, {"morale", "10"}});
        node(s + "/spells", {{"groups", "duel"}});
        // The first three are the ones the stadium does not count as learned by choice. Bolt is
        // the ordinary spell that opens the way to a duel.
        node(s + "/spells/duel", {{"spells", "shit; duhi; zazemlen; bolt"}});
        for (const char* spell : {"shit", "duhi", "zazemlen", "bolt"})
            node(s + "/spells/duel/" + spell, {{"learn_units", "10"}});
        node(s + "/goods", {{"groups", "market; extra"}});
        // Book gets no defence below, so it can be owned without appearing in the preparation's
        // list.
        node(s + "/goods/market", {{"goods", "amulet; book; ring; cloak"}});
        node(s + "/goods/market/amulet", {{"defence", "fire"}});
        node(s + "/goods/market/amulet/defence/fire", {{"value", "10"}});
        node(s + "/goods/market/ring", {{"defence", "water"}});
        node(s + "/goods/market/ring/defence/water", {{"value", "5"}});
        node(s + "/goods/market/cloak", {{"defence", "air"}});
        node(s + "/goods/market/cloak/defence/air", {{"value", "2"}});
        node(s + "/goods/extra", {{"goods", "shield"}});
        node(s + "/goods/extra/shield", {{"defence", "earth"}});
        node(s + "/goods/extra/shield/defence/earth", {{"value", "1"}});
        const std::string boy = s + "/clothings/atelie/boy_set";
        node(s + "/clothings", {{"groups", "atelie"}});
        // Shirt_plain and shirt_0 carry no number that leads to a picture variant. They are for
        // the test of steps that must change nothing.
        node(boy, {{"clothings", "shirt_1; shirt_2; shirt_plain; shirt_0; hat_1; hat_2; pants_1"}});
        // The skills are written out of alphabetical order, so a list sorted by name can be told
        // from one in stored order.
        node(boy + "/shirt_1", {{"sub_group", "shirt"}, {"skills", "luck; charm"}});
        node(boy + "/shirt_1/skills/charm", {{"value", "2.5"}});
        node(boy + "/shirt_1/skills/luck", {{"value", "1"}});
        node(boy + "/shirt_2", {{"sub_group", "shirt"}});
        node(boy + "/shirt_plain", {{"sub_group", "shirt"}});
        node(boy + "/shirt_0", {{"sub_group", "shirt"}});
        node(boy + "/hat_1", {{"sub_group", "hat"}, {"skills", "art"}});
        node(boy + "/hat_1/skills/art", {{"value", "-2.5"}});
        node(boy + "/hat_2", {{"sub_group", "hat"}});
        node(boy + "/pants_1", {{"sub_group", "pants"}, {"skills", "zeal"}});
        node(boy + "/pants_1/skills/zeal", {{"value", "4"}});

        // One entry for each variant: shirts have sets 0 to 2, hats 0 and 1, pants 0. The parts
        // have to be known before the hero's image is created from them.
        provider.provider->data->add_part("shirt", {1, 1, 1});
        provider.provider->data->add_part("hat", {1, 1});
        provider.provider->data->add_part("pants", {1});
        hero->image = std::make_shared<SubjectImage>();
        ASSERT_TRUE(hero->image->create("boy_set", "hero", "characters", nullptr));
        hero->look_set = "boy_set";
        // Look, name and parameters are given by hand here, so the hero is marked as needing no
        // initialisation.
        hero->needs_init = false;
        hero->name = u"Hero";
        // Both values lie above the 50 that the stadium asks for, so a test that does not touch
        // them is not refused for them.
        hero->params.morale = 60;
        hero->params.magic_units = 60;
        for (const std::shared_ptr<logic::BaseSceneObject>& object :
             std::vector<std::shared_ptr<logic::BaseSceneObject>>{hero, clothes, goods, spells, tasks, opponents})
            scene->add_object(object);
        game->add_object(scene);
        game->running = true;
        // The objects are activated once their nodes exist and the scene is in a running game.
        clothes->activate();
        goods->activate();
        spells->activate();
        opponents->activate();
        opponents->on_update(0.0f);
    }
    void TearDown() override
    {
        // Deactivated in the reverse of the order of activation, while the managers and the skin
        // still exist.
        opponents->deactivate();
        spells->deactivate();
        goods->deactivate();
        clothes->deactivate();
        vanto::quobel::Skin::destroy_instances();
        vanto::quobel::Skin::set_layout_size(0, 0);
        // The instance points at a member of this fixture, so it has to be cleared before the
        // fixture goes.
        vanto::quobel::PropertyManagers::set_instance(nullptr);
        // The process leaves the scratch folder before the folder's own object is destroyed with
        // the fixture.
        platform::SetCurrentDirectory(old_folder);
    }

    // Writes values into a node, making it if needed. Keys not named keep their old values, so a
    // test that needs defaults must remove the node first.
    void node(const std::string& path, const std::vector<std::pair<std::string, std::string>>& values,
              const std::string& manager = "main")
    {
        // An existing node keeps its holders: its values change in place.
        vanto::properties::PropertyManager& m = *managers.find(manager);
        vanto::properties::Properties* n = m.find(path);
        if (n == nullptr)
            n = m.create_node(path);
        for (const auto& [key, value] : values) {
            // A property that exists is changed and not replaced, so whoever holds it sees the new
            // value; a missing one is added.
            if (vanto::properties::Property* p = n->find_own(key))
                p->set_value(value);
            else
                property_test::add(n, key, value);
        }
    }
    // A picture of the size for the resource name.
    void picture(const std::string& name, int width, int height)
    {
        // Just the size matters to these tests, so the pixels are left unset.
        auto image = std::make_shared<Kivo::MemoryImage>();
        image->Create(width, height);
        scene->images[name] = image;
    }
    // The stored value of a common layout node's key.
    std::string layout_value(const std::string& path, const std::string& key)
    {
        const vanto::properties::Properties* n = managers.find(common_property_manager_id)->find(path);
        const vanto::properties::Property* p = n ? n->find_own(key) : nullptr;
        // The marker tells a key that was never stored from one stored as empty.
        return p ? p->value() : "<none>";
    }
    // Ten is the learn_units of each spell in SetUp, so this is the full amount.
    void learn(const std::string& spell) { spells->set_learn_progress("duel", spell, 10.0f); }
    // The hero owns a ring, and the item list is laid out large enough to
    // show its button.
    void owned_ring_in_the_list()
    {
        // To be called before the panel is built, because the panel lists the owned goods and
        // reads the layout when it is made.
        goods->add_item("market", "ring");
        const std::string items = prepare_duel_layout_path() + "/items";
        node(items, {{"dimensions", "300; 300"}}, common_property_manager_id);
        node(items + "/panel", {{"dimensions", "300; 300"}}, common_property_manager_id);
        node(items + "/button_common/back", {{"normal_position", "40; 30"}}, common_property_manager_id);
    }
    void own(const std::string& item) { clothes->add_owned(item, "atelie", {}); }
    std::int32_t shown(const std::string& part) const { return hero->image->get_part_set(part); }
    // The worn items in the order the clothes object counts them.
    std::vector<std::string> worn() const
    {
        std::vector<std::string> out;
        for (std::uint32_t i = 0; i < clothes->worn_count("atelie"); ++i)
            out.push_back(clothes->worn_at("atelie", i));
        return out;
    }
    std::vector<std::string> listed(const PrepareDuelScreenControl& panel) const
    {
        std::vector<std::string> out;
        for (const auto& entry : panel.entries())
            out.push_back(entry.name);
        return out;
    }
    // Writes the list of parts first, then builds the control that reads it. The control works on
    // the current clothes object, which must outlive it.
    std::unique_ptr<ChangeClothingControl> clothing(const std::string& parts)
    {
        node("root/gui/change_clothing", {{"parts", parts}}, common_property_manager_id);
        return std::make_unique<ChangeClothingControl>(*clothes, "atelie", "root/gui/change_clothing",
                                                       common_property_manager_id);
    }
};

// ---- clothing change ----------------------------------------------------------

TEST_F(DuelRoad, ClothingArrowsExistOnlyForDrawnPartsAndAreDisabledWithoutOwnedItems)
{
    own("shirt_1");
    // Set 1 becomes the hat the hero has of his own, with no hat owned.
    hero->atelie_part_sets["hat"] = 1;
    auto control = clothing("shirt; wings; hat; pants");
    // The provider was given shirt, hat and pants, so wings has no variants to step through.
    ASSERT_EQ(control->parts().size(), 3u) << "no variants of wings: no arrows";
    EXPECT_TRUE(control->find_part("shirt")->left.enabled());
    EXPECT_TRUE(control->find_part("hat")->right.enabled()) << "a hat with its own look may be taken off";
    // Pants_1 is in the catalogue, but the hero neither owns it nor has a look of his own there,
    // so a step would lead nowhere.
    EXPECT_FALSE(control->find_part("pants")->left.enabled());
    EXPECT_FALSE(control->find_part("pants")->right.enabled());
    EXPECT_EQ(control->find_part("shirt")->left.parent(), control.get());

    hero->atelie_part_sets.erase("hat");
    auto without_base = clothing("hat");
    // The hat was steppable above just because of the own look. With that erased and no hat owned
    // the arrow is off.
    EXPECT_FALSE(without_base->find_part("hat")->right.enabled());

    control->set_parts("");
    EXPECT_TRUE(control->parts().empty()) << "an empty list removes every arrow";
}

TEST_F(DuelRoad, ClothingStepsCycleThroughOwnedItemsAndTheOwnLook)
{
    own("shirt_1");
    // The own look is set 2, away from shirt_1's set 0, so the picture shows which of the two is
    // on.
    hero->atelie_part_sets["shirt"] = 2;
    clothes->put_on("atelie", "shirt_1");
    // The image is brought in line with the worn shirt by hand, so the first step starts from a
    // matching state.
    hero->image->set_part_set("shirt", 0);
    auto control = clothing("shirt; hat");
    std::vector<std::string> changed;
    control->on_part_changed = [&](const std::string& part) { changed.push_back(part); };

    // The cycle has two places, shirt_1 and the own look, so each step swaps them in either
    // direction.
    control->on_right("shirt");
    EXPECT_TRUE(worn().empty()) << "past the only shirt: off";
    EXPECT_EQ(shown("shirt"), 2) << "the own look";
    control->on_right("shirt");
    EXPECT_EQ(worn(), std::vector<std::string>{"shirt_1"});
    EXPECT_EQ(shown("shirt"), 0);
    control->on_left("shirt");
    EXPECT_TRUE(worn().empty());
    EXPECT_EQ(shown("shirt"), 2);
    control->on_left("shirt");
    EXPECT_EQ(worn(), std::vector<std::string>{"shirt_1"}) << "left from the own look wears the last shirt";
    // One call for each of the four steps, whether the step put something on or took it off.
    EXPECT_EQ(changed, (std::vector<std::string>{"shirt", "shirt", "shirt", "shirt"}));
}

TEST_F(DuelRoad, HatStepsGoThroughNoHatAndBack)
{
    // Hats have a place the shirts lack, no hat at all with set -1. The round is hat_2, bare head
    // and, if there is one, the own look.
    own("hat_2");
    clothes->put_on("atelie", "hat_2");
    hero->image->set_part_set("hat", 1);
    // Each pass ends with hat_2 worn and set 1 shown, which is the state the next pass starts
    // from.
    for (const bool with_base : {true, false}) {
        SCOPED_TRACE(with_base);
        if (with_base)
            hero->atelie_part_sets["hat"] = 0;
        else
            hero->atelie_part_sets.erase("hat");
        auto control = clothing("hat");
        control->change_part("hat", +1);
        EXPECT_TRUE(worn().empty());
        EXPECT_EQ(shown("hat"), -1) << "past the last hat: no hat";
        control->change_part("hat", +1);
        // With an own look there is one more stop before the round closes; without it the next
        // step is already the owned hat.
        if (with_base) {
            EXPECT_EQ(shown("hat"), 0) << "the own hat look";
            EXPECT_TRUE(worn().empty());
            control->change_part("hat", +1);
        }
        EXPECT_EQ(worn(), std::vector<std::string>{"hat_2"});
        EXPECT_EQ(shown("hat"), 1);
    }
    // From the own look, left hides the hat.
    hero->atelie_part_sets["hat"] = 0;
    // Nothing worn and the own look shown: the starting point for a step to the left.
    clothes->take_off("atelie", "hat_2");
    hero->image->set_part_set("hat", 0);
    auto control = clothing("hat");
    control->change_part("hat", -1);
    // The bare head lies directly left of the own look, so the owned hat_2 is not reached in this
    // one step.
    EXPECT_EQ(shown("hat"), -1);
    EXPECT_TRUE(worn().empty());
}

TEST_F(DuelRoad, AStepOntoAnItemWithoutAUsableNumberChangesNothing)
{
    // From a worn item and from the own look alike.
    for (const char* item : {"shirt_plain", "shirt_0"}) {
        SCOPED_TRACE(item);
        // A new object for each item, so the owned list holds just the two shirts of this pass.
        // The control below is local to the pass and is gone before the next object takes its
        // place.
        clothes = std::make_shared<ClothingsSceneObject>();
        scene->add_object(clothes);
        clothes->activate();
        own("shirt_1");
        // Owned after shirt_1, so it is the next to the right and also the last of the list; both
        // steps below land on it.
        own(item);
        clothes->put_on("atelie", "shirt_1");
        hero->image->set_part_set("shirt", 0);
        auto control = clothing("shirt");
        // The target is found but gives no variant, and the step has to be given up before the
        // worn shirt is taken off.
        control->change_part("shirt", +1);
        EXPECT_EQ(worn(), std::vector<std::string>{"shirt_1"}) << "the worn item stays on";
        EXPECT_EQ(shown("shirt"), 0);

        clothes->take_off("atelie", "shirt_1");
        // Set 2 belongs to neither item here, so it would show if the failed step touched the
        // image.
        hero->image->set_part_set("shirt", 2);
        control->change_part("shirt", -1); // the last owned shirt
        EXPECT_TRUE(worn().empty());
        EXPECT_EQ(shown("shirt"), 2);
        clothes->deactivate();
    }
    // The number after the underscore, less one: shirt_3 gives 2. Zero, a missing number and
    // 4294967296, which is 2 to the power of 32 and too large for 32 bits, all give -1.
    EXPECT_EQ(clothing_item_set("shirt_3"), 2);
    EXPECT_EQ(clothing_item_set("shirt_0"), -1);
    EXPECT_EQ(clothing_item_set("shirt_4294967296"), -1);
    EXPECT_EQ(clothing_item_set("shirt"), -1);
}

// ---- preparation ----------------------------------------------------------------

TEST_F(DuelRoad, ChoosingItemsTakesTwoAndDeselectingTheFirstMovesTheSecondUp)
{
    // Added in an order that differs from the catalogue's, so the list below can be seen to follow
    // the catalogue.
    for (const char* item : {"ring", "amulet", "book", "cloak"})
        goods->add_item("market", item);
    goods->add_item("extra", "shield");
    PrepareDuelScreenControl panel(scene.get(), "duel");
    // Book is owned as well but has no defence. The groups follow in their own order, so shield of
    // extra comes last.
    EXPECT_EQ(listed(panel), (std::vector<std::string>{"amulet", "ring", "cloak", "shield"}))
        << "owned items with a defence, in catalogue order";

    panel.select_item("market", "ring");
    panel.select_item("market", "ring"); // the same again: nothing
    EXPECT_FALSE(panel.choice_2());
    panel.select_item("market", "cloak");
    panel.select_item("extra", "shield"); // a third: ignored
    ASSERT_TRUE(panel.choice_1());
    ASSERT_TRUE(panel.choice_2());
    EXPECT_EQ(panel.choice_1()->name, "ring");
    EXPECT_EQ(panel.choice_2()->name, "cloak");
    // Choosing changes the two choices at once and leaves the entries, so both chosen items are
    // still among the four.
    EXPECT_EQ(listed(panel).size(), 4u) << "the list is rebuilt at the next update";
    panel.on_update(0.0f);
    // The update takes ring and cloak out, since an item stands either in the list or among the
    // choices.
    EXPECT_EQ(listed(panel), (std::vector<std::string>{"amulet", "shield"}));

    // The first place is not left empty while the second is filled: cloak moves up and the second
    // choice is free again.
    panel.deselect_item(panel.choice_1());
    ASSERT_TRUE(panel.choice_1());
    EXPECT_EQ(panel.choice_1()->name, "cloak");
    EXPECT_FALSE(panel.choice_2());
    panel.on_update(0.0f);
    // Ring returns to its place in the catalogue's order and not to the end.
    EXPECT_EQ(listed(panel), (std::vector<std::string>{"amulet", "ring", "shield"}));
    // The caller holds a weak pointer, which may outlive the choice it names. An expired one is
    // ignored and cloak stays chosen.
    panel.deselect_item(std::weak_ptr<PrepareDuelScreenControl::SelectedItemData>()); // gone: nothing
    EXPECT_TRUE(panel.choice_1());
}

TEST_F(DuelRoad, TheItemListLaysOutInItsColumnsAndHidesForGoodWhenEmpty)
{
    // A button's size is the extent of its spots: here the back's place.
    const std::string items = prepare_duel_layout_path() + "/items";
    for (const char* item : {"ring", "amulet", "cloak"})
        goods->add_item("market", item);
    struct Case {
        const char* cols;
        std::vector<vanto::math::Point2<int>> positions;
    };
    // A negative count is taken unsigned: so many columns that all stand in one row.
    for (const Case& c : {Case{"2", {{5, 7}, {50, 7}, {5, 42}}}, Case{"0", {{5, 7}, {5, 42}, {5, 77}}},
                          Case{"-1", {{5, 7}, {50, 7}, {95, 7}}}}) {
        SCOPED_TRACE(c.cols);
        // The node is removed so that no value of the case before remains.
        managers.find(common_property_manager_id)->remove_node(items);
        // Each place is the one before plus the button and the gap: x goes 5, 5 + 40 + 5 = 50, 95
        // and y goes 7, 7 + 30 + 5 = 42, 77. With two columns the third button wraps to (5, 42),
        // and a count of 0 acts as one column.
        node(items, {{"cols", c.cols}, {"button_offset", "5; 5"}, {"first_position", "5; 7"}},
             common_property_manager_id);
        node(items + "/button_common/back", {{"normal_position", "40; 30"}}, common_property_manager_id);
        PrepareDuelScreenControl panel(scene.get(), "duel");
        std::vector<vanto::math::Point2<int>> positions;
        for (const auto& entry : panel.entries())
            positions.push_back(entry.button->position());
        EXPECT_EQ(positions, c.positions);
        EXPECT_TRUE(panel.items_back().visible());
    }

    goods->remove_item("market", "ring");
    goods->remove_item("market", "amulet");
    goods->remove_item("market", "cloak");
    // Built while nothing is owned, so the background is hidden from the start.
    PrepareDuelScreenControl empty(scene.get(), "duel");
    EXPECT_FALSE(empty.items_back().visible());
    goods->add_item("market", "ring");
    // The rebuild is called directly and the ring is owned by now, yet the background does not
    // return on this panel. A new panel would be needed for that.
    empty.rebuild_item_list();
    EXPECT_FALSE(empty.items_back().visible()) << "hidden for good";
}

TEST_F(DuelRoad, TheSummaryShowsTheTwoLowestSkillsOfTheWornClothesRounded)
{
    hero->image->set_part_set("shirt", 0);  // shirt_1: charm 2.5, luck 1
    hero->image->set_part_set("hat", 0);    // hat_1: art -2.5
    hero->image->set_part_set("pants", 0);  // pants_1: zeal 4, third by name
    PrepareDuelScreenControl panel(scene.get(), "duel");
    // Building the panel just marks the summary as stale; the texts are made in the update.
    EXPECT_TRUE(panel.summary_dirty());
    panel.on_update(0.0f);
    // The two lines are the first by name, not by value: luck at 1 is less than charm at 2.5 and
    // still stays out. Halves round away from zero, so -2.5 becomes -3 and 2.5 becomes 3.
    EXPECT_EQ(panel.summary_texts()[0], u"Art -3");
    EXPECT_EQ(panel.summary_texts()[1], u"Charm 3");

    // All bits set is -1 as a signed number, the value for no hat, so art drops out and luck moves
    // up.
    hero->image->set_part_set("hat", 0xFFFFFFFFu);
    // The image was changed behind the panel's back, so the panel must be told, or the next update
    // would keep the old texts.
    panel.on_clothing_changed();
    panel.on_update(0.0f);
    EXPECT_EQ(panel.summary_texts()[0], u"Charm 3");
    EXPECT_EQ(panel.summary_texts()[1], u"Luck 1");
}

TEST_F(DuelRoad, BeginningTheDuelHandsTheChosenItemsToTheHeroOnlyWhenTheDuelBegan)
{
    goods->add_item("market", "ring");
    goods->add_item("market", "amulet");
    {
        PrepareDuelScreenControl panel(scene.get(), "duel");
        panel.begin_duel();
        ASSERT_TRUE(opponents->duel_screen());
        EXPECT_TRUE(opponents->duel.hero.items().empty()) << "no item chosen: none added";
        // The state is emptied while the duel screen stays open, so the next check can tell
        // whether a refused start still wrote items.
        opponents->duel = DuelState{};
    }
    // A second start while a duel screen is open builds nothing.
    PrepareDuelScreenControl panel(scene.get(), "duel");
    panel.select_item("market", "ring");
    panel.select_item("market", "amulet");
    // The items are chosen, but the open screen stops the start, and the hero must not receive
    // them before the duel has really begun.
    panel.begin_duel();
    EXPECT_TRUE(opponents->duel.hero.items().empty()) << "the duel did not begin";

    // A fresh scene object: the duel begins and takes both.
    auto fresh = std::make_shared<TestOpponents>();
    scene->add_object(fresh);
    fresh->activate();
    fresh->on_update(0.0f);
    // The scene now answers with the newer object. The panel built earlier reaches it too, because
    // the duel object is looked up when the duel begins.
    ASSERT_EQ(scene->duel_opponents(), fresh);
    panel.begin_duel();
    ASSERT_TRUE(fresh->duel_screen());
    // Group and name of each, in the order of the choice. The refused start before did not use the
    // choices up.
    EXPECT_EQ(fresh->duel.hero.items(),
              (std::vector<std::pair<std::string, std::string>>{{"market", "ring"}, {"market", "amulet"}}));
    // TearDown deactivates just the fixture's own object, so this one is ended here.
    fresh->deactivate();
}

TEST_F(DuelRoad, EscapeLeavesThePanelAsTheExitButtonDoesAndHoverShowsTheGoodsTooltip)
{
    owned_ring_in_the_list();
    PrepareDuelScreenControl panel(scene.get(), "duel");
    vanto::quobel::Input input;
    // Key 27 is Escape. The key sets the request, and closing is left to whoever owns the panel.
    panel.handle(vanto::quobel::KeyPressEvent(input, 27, false));
    EXPECT_TRUE(panel.close_requested);
    // Cleared by hand, so the second check is about the button alone.
    panel.close_requested = false;
    panel.exit_button().click_callback()();
    EXPECT_TRUE(panel.close_requested);

    ASSERT_EQ(panel.entries().size(), 1u);
    auto& button = *panel.entries().front().button;
    button.set_whole_area(true); // no icon images to hit
    // One pixel inside the button's corner, in the panel's coordinates.
    input.set_position({button.position().x + 1, button.position().y + 1});
    panel.handle(vanto::quobel::PositionEvent(input, {0, 0}));
    // Compared by pointer: the tooltip is about the goods object of the catalogue and not about a
    // copy.
    EXPECT_EQ(panel.tooltip_goods(), goods->find_goods("market", "ring"));
    ASSERT_TRUE(panel.goods_tooltip());
    EXPECT_EQ(panel.goods_tooltip()->parent(), &panel);
    input.set_position({-5, -5});
    panel.handle(vanto::quobel::PositionEvent(input, {0, 0}));
    // Leaving the button drops both the remembered goods and the tooltip itself.
    EXPECT_EQ(panel.tooltip_goods(), nullptr);
    EXPECT_FALSE(panel.goods_tooltip());
}

// A click moves the item under the resting pointer to a chosen button, or
// back from it to the list: the tooltip about it goes at once, before the
// pointer moves on.
TEST_F(DuelRoad, ChoosingOrPuttingBackAnItemTakesItsTooltipAway)
{
    owned_ring_in_the_list();
    PrepareDuelScreenControl panel(scene.get(), "duel");
    vanto::quobel::Input input;
    // Moves the pointer onto a button and makes sure that the tooltip came. An assertion that
    // fails in here leaves just the lambda, and the test goes on.
    const auto hover = [&](gui::ButtonWithSpots& button) {
        button.set_whole_area(true); // no icon images to hit
        input.set_position({button.position().x + 1, button.position().y + 1});
        panel.handle(vanto::quobel::PositionEvent(input, {0, 0}));
        ASSERT_TRUE(panel.goods_tooltip());
    };
    ASSERT_EQ(panel.entries().size(), 1u);
    hover(*panel.entries().front().button);
    panel.select_item("market", "ring");
    // No pointer event lies between the choice and this check, so the choice itself has to drop
    // the tooltip.
    EXPECT_FALSE(panel.goods_tooltip()) << "chosen";
    EXPECT_EQ(panel.tooltip_goods(), nullptr);

    // The places count from 1, so this is the button of the first choice. Hovering it brings the
    // tooltip for the same ring.
    hover(panel.choice_button(1));
    panel.deselect_item(panel.choice_1());
    EXPECT_FALSE(panel.goods_tooltip()) << "put back";
    EXPECT_EQ(panel.tooltip_goods(), nullptr);
}

// The panel's own layout keys take their defaults, and a later change of
// the node reaches the panel; the exit button's own place is read only
// when the layout asks for it.
TEST_F(DuelRoad, ThePanelsLayoutKeysFollowLaterChangesOfTheNode)
{
    const std::string path = prepare_duel_layout_path();
    PrepareDuelScreenControl panel(scene.get(), "duel");
    // Nothing has been written to the node yet, so these are the defaults.
    EXPECT_EQ(panel.back_anim_pos(), (vanto::math::Point2<int>{0, 0}));
    EXPECT_FLOAT_EQ(panel.back_anim_speed_k(), 1.0f);
    vanto::math::Point2<int> exit{-1, -1};
    // Without the flag the call gives false, and asking must not store a default: the key is still
    // missing from the node afterwards.
    EXPECT_FALSE(panel.own_exit_button_pos(exit));
    EXPECT_EQ(layout_value(path, "own_exit_button_pos"), "<none>");

    node(path, {{"back_anim_pos", "12; 34"}, {"back_anim_speed_k", "0.5"}}, common_property_manager_id);
    // The panel was built before the values were written, so it has to read them through the node
    // and not from a copy made at the start.
    EXPECT_EQ(panel.back_anim_pos(), (vanto::math::Point2<int>{12, 34}));
    EXPECT_FLOAT_EQ(panel.back_anim_speed_k(), 0.5f);

    node(path, {{"is_own_exit_button_pos", "true"}, {"own_exit_button_pos", "7; 8"}}, common_property_manager_id);
    // A second panel is built after the flag is set, so that it starts out with its own exit
    // place.
    PrepareDuelScreenControl own(scene.get(), "duel");
    ASSERT_TRUE(own.own_exit_button_pos(exit));
    EXPECT_EQ(exit, (vanto::math::Point2<int>{7, 8}));
    node(path, {{"own_exit_button_pos", "9; 10"}}, common_property_manager_id);
    ASSERT_TRUE(own.own_exit_button_pos(exit));
    // Once the place is in use, it follows the node as the other keys do.
    EXPECT_EQ(exit, (vanto::math::Point2<int>{9, 10}));
}

// ---- duel entry ---------------------------------------------------------------

TEST_F(DuelRoad, OnlyTheGivenSpellsLearnedAsksToLearnOneAndEitherAnswerClosesTheStadium)
{
    for (const char* given : {"shit", "duhi", "zazemlen"}) {
        for (const char* answer : {"yes", "no"}) {
            SCOPED_TRACE(std::string(given) + " " + answer);
            // The progress stays from round to round, so in the last rounds all three given spells
            // are learned and the stadium still asks.
            spells->set_learn_progress("duel", given, 10.0f);
            DuelButtonsControl stadium(scene.get());
            int closed = 0;
            stadium.close_callback = [&] { ++closed; };
            stadium.go();
            // This case has a box of its own with two answers, apart from the plain refusal used
            // for morale and magic.
            ASSERT_TRUE(stadium.learn_spell_box());
            EXPECT_FALSE(stadium.refusal_box());
            stadium.learn_spell_box()->on_button(answer);
            // The answer is taken in by the next update, which removes the box and calls the close
            // callback once.
            stadium.on_update(0.0f);
            EXPECT_EQ(closed, 1);
            EXPECT_FALSE(stadium.learn_spell_box());
            // Neither answer lets the hero go on to the preparation.
            EXPECT_FALSE(stadium.mover().is_showing(prepare_duel_control_name));
        }
    }
}

TEST_F(DuelRoad, MoraleAndMagicOfFiftyPassAndLessIsRefusedInThatOrder)
{
    // An ordinary spell is known, so the question about learning one does not come before the
    // checks tested here.
    learn("bolt");
    struct Case {
        float morale;
        float magic;
        const char16_t* refusal; // null: let in
    };
    // Fifty is enough and 49.9 is not. The second case falls short on both counts and is refused
    // for its morale, so morale is looked at first.
    const Case cases[] = {
        {50.0f, 50.0f, nullptr},
        {49.9f, 10.0f, u"Too weak"},
        {50.0f, 49.9f, u"Too little mana"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.morale);
        hero->params.morale = c.morale;
        hero->params.magic_units = c.magic;
        DuelButtonsControl stadium(scene.get());
        std::vector<bool> exits;
        // Each call is recorded with its argument, which shows both the order and the number of
        // times the exit is hidden or shown.
        stadium.show_exit_callback = [&](bool show) { exits.push_back(show); };
        stadium.go();
        if (c.refusal == nullptr) {
            EXPECT_FALSE(stadium.refusal_box());
            EXPECT_TRUE(stadium.mover().is_showing(prepare_duel_control_name));
            // The exit is hidden as soon as the panel starts to slide in, before it has arrived.
            EXPECT_EQ(exits, std::vector<bool>{false});
            // At most 400 steps of 0.1 s, so a panel that never arrives fails the check below and
            // does not hang the test.
            for (int i = 0; i < 400 && !stadium.mover().is_shown(prepare_duel_control_name); ++i)
                stadium.on_update(0.1f);
            EXPECT_TRUE(stadium.mover().is_shown(prepare_duel_control_name));
            // Leaving the panel brings the exit control back.
            stadium.preparation().on_close();
            stadium.on_update(0.0f);
            EXPECT_FALSE(stadium.preparation().close_requested);
            EXPECT_TRUE(stadium.mover().is_hiding(prepare_duel_control_name));
            EXPECT_EQ(exits, (std::vector<bool>{false, true}));
        } else {
            ASSERT_TRUE(stadium.refusal_box());
            // A refusal leaves the exit as it was, so there is nothing to bring back when the box
            // closes.
            EXPECT_TRUE(exits.empty());
            EXPECT_FALSE(stadium.mover().is_showing(prepare_duel_control_name));
            // As with the other box, the press is acted on in the update that follows.
            stadium.refusal_box()->on_button("ok");
            stadium.on_update(0.0f);
            EXPECT_FALSE(stadium.refusal_box());
        }
    }
}

TEST_F(DuelRoad, TheStadiumShowsItsOpponentWithRoundedValuesAndDistinctSortedSpells)
{
    DuelButtonsControl stadium(scene.get());
    // With no task and no choice made, the opponent is mira, the sole name in the regular list.
    EXPECT_EQ(stadium.opponent_name(), "mira");
    EXPECT_EQ(stadium.building_name(), "stadion");
    const std::u16string name = u"Name: " + scene->characters().get_character_name("mira");
    // The values follow SetUp's record with halves rounded away from zero: 150.5 to 151, 49.5 to
    // 50 and -2.5 to -3. The strategy of wall, bolt, wall becomes two names in alphabetical order.
    const std::array<std::u16string, 8> expected{name, u"Prize: 151", u"Mana: 50", u"Morale: 40",
                                                 u"Discipline: -3", u"Charm: 3", u"Intellect: 7",
                                                 u"Spells: Bolt, Wall"};
    EXPECT_EQ(stadium.info_texts(), expected);
    EXPECT_EQ(stadium.preparation().parent(), &stadium);
    // The layout is 1024 wide, so the panel starts just beyond its right edge.
    EXPECT_EQ(stadium.preparation().position().x, 1024) << "waits off screen";
}

TEST_F(DuelRoad, TheFirstOpenSpecialDuelTaskChoosesTheOpponentUnlessOneIsSelected)
{
    tasks->read_task_list("special_duel_win_1; special_duel_win_2; special_duel_win_3");
    ASSERT_EQ(tasks->tasks().size(), 3u);
    const char* names[] = {"ghost", "boss", "mira"};
    for (std::size_t i = 0; i < 3; ++i) {
        // Each task gets its opponent before it is activated, so the name is there when activation
        // looks for it.
        node(tasks->tasks()[i]->node_path(), {{"opponent_name", names[i]}});
        tasks->tasks()[i]->activate();
    }
    // The first task is done and is passed over, which leaves boss as the first open one.
    tasks->tasks()[0]->complete = true;
    {
        DuelButtonsControl stadium(scene.get());
        EXPECT_EQ(stadium.opponent_name(), "boss");
        // Building the stadium also stores the choice in the duel object, and that is what the
        // second stadium finds.
        EXPECT_EQ(opponents->current_opponent(), "boss");
        // The prize comes from the special record of boss, not from the regular ones.
        EXPECT_EQ(stadium.info_texts()[1], u"Prize: 20");
    }
    tasks->tasks()[1]->complete = true; // would name mira, but boss stays selected
    DuelButtonsControl again(scene.get());
    EXPECT_EQ(again.opponent_name(), "boss");
}

TEST_F(DuelRoad, WithoutARecordThePanelsStayEmptyAndThePreparationClosed)
{
    // With a spell known and the hero's values at 60, the missing record is the one thing left to
    // stop the duel.
    learn("bolt");
    // A task names an opponent the stadium has no record of.
    tasks->read_task_list("special_duel_win_1");
    ASSERT_EQ(tasks->tasks().size(), 1u);
    node(tasks->tasks()[0]->node_path(), {{"opponent_name", "nobody"}});
    tasks->tasks()[0]->activate();
    DuelButtonsControl stadium(scene.get());
    // The name is taken over from the task although no record stands behind it; it is the texts
    // that stay empty.
    EXPECT_EQ(stadium.opponent_name(), "nobody");
    for (const std::u16string& text : stadium.info_texts())
        EXPECT_TRUE(text.empty());
    bool exit_hidden = false;
    // Any call counts here, whether it hides or shows: going without a record must not touch the
    // exit.
    stadium.show_exit_callback = [&](bool) { exit_hidden = true; };
    stadium.go();
    EXPECT_FALSE(stadium.mover().is_showing(prepare_duel_control_name));
    EXPECT_FALSE(exit_hidden);
    // The helper behind the strategy line, checked alone: repeats dropped and the rest sorted.
    EXPECT_EQ(strategy_spell_names({"b", "a", "b"}), (std::vector<std::string>{"a", "b"}));
}

// ---- design mode ----------------------------------------------------------------

TEST_F(DuelRoad, DesignModeStoresTheDrawnSizesOfTheButtonsArrowsAndItemArea)
{
    using vanto::quobel::ConfigStore;
    // The three layouts hang together: the stadium holds the preparation, which holds the clothing
    // arrows, so building one stadium lays out every node in the table.
    const std::string go = game_screen_layout_path("duel_building") + "/go_duel";
    const std::string prepare = prepare_duel_layout_path();
    const std::string clothing_layout = "root/gui/change_clothing";
    // Every node stores 10 x 10 and shows a larger back; the spot after the
    // back (a text, an arrow's icon of 8 x 8) lies far out at (400, 300).
    // The stadium's button and the arrows store the size of the back alone,
    // the preparation's two buttons the size with their text; the item area
    // stores its picture's size.
    struct Shown {
        // One node with what it shows and the size expected in it after design mode.
        std::string node;
        const char* back;   // the back's picture; none: the node's own picture
        const char* second; // "text" or "icon", after the back
        int width;
        int height;
        const char* stored;
    };
    // The sizes all differ, so a value stored in the wrong node shows up. For the two preparation
    // buttons the text's far place sets the extent and the back's size does not appear.
    const std::vector<Shown> shown = {
        {go, "go_back", "text", 120, 36, "120; 36"},
        {prepare + "/exit_button", "exit_back", "text", 90, 30, "400; 300"},
        {prepare + "/duel_button", "duel_back", "text", 100, 34, "400; 300"},
        {prepare + "/items", nullptr, nullptr, 260, 180, "260; 180"},
        {clothing_layout + "/shirt_left", "arrow_left", "icon", 24, 26, "24; 26"},
        {clothing_layout + "/shirt_right", "arrow_right", "icon", 22, 28, "22; 28"},
    };
    picture("gui/windows/prepare_duel_items_back", 260, 180);
    picture("arrow_icon", 8, 8);
    // One part is enough, since it brings a left and a right arrow.
    node(clothing_layout, {{"parts", "shirt"}}, common_property_manager_id);
    // Play comes first and must leave the stored 10 x 10 alone; the same setup is then measured in
    // design mode.
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design ? "design mode" : "play");
        for (const Shown& s : shown) {
            // Written again in each round, so a size stored by an earlier round cannot pass for a
            // result of this one.
            node(s.node, {{"position", "0; 0"}, {"dimensions", "10; 10"}}, common_property_manager_id);
            if (s.back == nullptr)
                continue;
            picture(s.back, s.width, s.height);
            node(s.node + "/back", {{"normal_image", s.back}}, common_property_manager_id);
            node(s.node + "/" + s.second, {{"normal_position", "400; 300"}, {"normal_image", "arrow_icon"}},
                 common_property_manager_id);
        }
        ConfigStore::application().set_config_bool("debug/@design_mode", design);
        // The setting is held in a value of its own, which has to be brought up to date after the
        // store changes.
        design_mode_value.sync();
        DuelButtonsControl stadium(scene.get());
        // The store serves the whole process, so the mode is switched off right after the
        // building. The assertions come later, and one that ends the test early cannot leave it on
        // for other tests.
        ConfigStore::application().set_config_bool("debug/@design_mode", false);
        design_mode_value.sync();
        ASSERT_NE(stadium.preparation().clothing_control(), nullptr);
        ASSERT_EQ(stadium.preparation().clothing_control()->parts().size(), 1u);
        for (const Shown& s : shown) {
            SCOPED_TRACE(s.node);
            // In play the node must come back untouched, which guards a player's layout against
            // being rewritten.
            EXPECT_EQ(layout_value(s.node, "dimensions"), design ? s.stored : "10; 10");
        }
        // The holders size their controls by what they store.
        EXPECT_EQ(stadium.go_button().dimensions(),
                  design ? (vanto::math::Dimensions2<int>{120, 36}) : (vanto::math::Dimensions2<int>{10, 10}));
        EXPECT_EQ(stadium.preparation().clothing_control()->parts()[0]->left.dimensions(),
                  design ? (vanto::math::Dimensions2<int>{24, 26}) : (vanto::math::Dimensions2<int>{10, 10}));
    }
}

} // namespace
