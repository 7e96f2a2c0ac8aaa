// The keys under which saved games name their classes.

#include "game/session/Game.h"
#include "game/session/SavedClasses.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/CharacterMoneyRelaxTasks.h"
#include "game/tasks/DuelFoodJobFunTasks.h"
#include "game/tasks/CloudsRepairSkillSleepTasks.h"
#include "game/tasks/TaskClasses.h"
#include "vanto/Factory.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>
#include <vector>

using namespace vanto::quobel_game::vor_lane;

namespace {

// Set before the tests run. The call also makes the linker take in the object file that defines
// the function, even from a static library, where a file nobody refers to is left out. Tests that
// look up factories assert this value first.
const bool saved_classes_linked = saved_game_classes_linked();

// Every class a saved game may hold.
const char* const saved_classes[] = {
    "Game", "Scene", "SceneObject", "InputHandler", "SceneResourcesObject", "InterfaceSceneObject",
    "DialogPageSceneActionDispatcher", "DialogResources", "GatherGoldInputHandler", "TeleportInputHandler",
    "HeroSceneObject", "TasksSceneObject", "TutorialSceneObject", "GetJobTaskSceneObject",
    "JobExpertTaskSceneObject", "LearnSkillCourseTaskSceneObject", "LearnSpellTaskSceneObject",
    "ApplySpellTaskSceneObject", "EatFoodTaskSceneObject", "BuySuperMarketItemTaskSceneObject",
    "DuelWinTaskSceneObject", "SpecialDuelWinTaskSceneObject", "BuyGoodsTaskSceneObject",
    "BuyFurnitureTaskSceneObject", "BuyClothingTaskSceneObject", "BuyPetTaskSceneObject",
    "BuyVehicleTaskSceneObject", "WatchPerformanceTaskSceneObject", "VisitBuildingTaskSceneObject",
    "SkillValueTaskSceneObject", "MoneyTaskSceneObject", "RelaxTaskSceneObject", "SleepTaskSceneObject",
    "SpendMoneyTaskSceneObject", "ModifyCharacterTaskSceneObject", "HomeUpgradeTaskSceneObject",
    "RepairHomeTaskSceneObject", "SubscribeNewsTaskSceneObject", "RemoveCloudsTaskSceneObject",
    "HealRiverTaskSceneObject", "MapCharacterTaskSceneObject", "HaveFunTaskSceneObject", "JobsSceneObject",
    "SkillCoursesSceneObject", "SpellsSceneObject", "FoodsSceneObject", "SuperMarketSceneObject",
    "ClothingsSceneObject", "PetsSceneObject", "FurnituresSceneObject", "GoodsSceneObject",
    "VehiclesSceneObject", "PerformancesSceneObject", "RenderableSceneObject", "MaterialSceneObject",
    "MapCharacterSceneObject", "BuildingSceneObject", "HomeSceneObject", "HomeUpgradeSceneObject",
    "OpponentsSceneObject", "OpponentActionsVisualizerSceneObject", "DiscountsSceneObject",
    "DuelOpponentsSceneObject", "AttackDuelSpell", "DefenceDuelSpell", "HealDuelSpell", "ChangeManaDuelSpell",
};

// Saved bytes contain this text, so it must match to the character. The "class " in front is how
// MSVC's typeid spells a class name, and it is part of the key on other compilers too.
std::string key_of(const std::string& name)
{
    return "class vanto::quobel_game::vor_lane::" + name;
}

} // namespace

TEST(SavedClasses, EveryClassHasOneFactoryUnderItsExactKey)
{
    ASSERT_TRUE(saved_classes_linked);
    // The set drops repeated names, so a class listed twice makes it smaller than the array.
    std::set<std::string> distinct(std::begin(saved_classes), std::end(saved_classes));
    EXPECT_EQ(distinct.size(), std::size(saved_classes)); // no class listed twice
    for (const std::string name : saved_classes) {
        SCOPED_TRACE(name);
        vanto::AbstractFactory* factory = vanto::find_factory(key_of(name));
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->name(), key_of(name));
        EXPECT_EQ(factory->hidden(), nullptr); // registered once
        // create_obj() returns an untyped pointer. The factory knows the class behind it and is
        // the one to turn it into an Object.
        vanto::io::Object* made = factory->as_object(factory->create_obj());
        // typeid on a dereferenced null pointer throws std::bad_typeid, so a null has to end the
        // test here.
        ASSERT_NE(made, nullptr);
        // The object names its class by the same key when it is written.
        EXPECT_EQ(vanto::runtime_type_name(typeid(*made)), key_of(name));
        factory->delete_obj(made);
        factory->delete_obj(nullptr);
    }
}

// Keys match as whole strings: no trimming, no folding of case, no guessing of a namespace or a
// missing "class ". The last key is well formed but names a class that is only used as a base.
TEST(SavedClasses, AKeyOffByAnythingIsNotRegistered)
{
    ASSERT_TRUE(saved_classes_linked);
    const char* const near_misses[] = {
        "vanto::quobel_game::vor_lane::Game",         // without "class "
        "class vanto::quobel_game::vor_lane::game",   // other case
        "class vanto::quobel_game::vor_lane::Game ",  // a trailing blank
        "class  vanto::quobel_game::vor_lane::Game",  // two blanks
        "class vanto::quobel_game::Game",             // another namespace
        "class vor_lane::Game",
        "struct vanto::quobel_game::vor_lane::Game",
        "class vanto::quobel_game::vor_lane::BaseTaskSceneObject", // a base has no factory
    };
    for (const char* key : near_misses)
        EXPECT_EQ(vanto::find_factory(key), nullptr) << key;
}

// The pointers' static type is the base, so the stream has to find each object's real class at run
// time. The class name is written in full the first time, and a later object of the same class
// refers back to it.
TEST(SavedClasses, TasksHeldThroughTheirBaseAreWrittenUnderTheirKindsKeyOncePerClass)
{
    std::vector<std::shared_ptr<BaseTaskSceneObject>> tasks = {std::make_shared<MoneyTaskSceneObject>(),
                                                               std::make_shared<MoneyTaskSceneObject>(),
                                                               std::make_shared<SleepTaskSceneObject>()};
    vanto::io::OMemoryStream os;
    for (const auto& task : tasks)
        os << task;
    ASSERT_TRUE(os.good());
    const std::string bytes = os.take();
    const std::string money = key_of("MoneyTaskSceneObject");
    const auto first = bytes.find(money);
    ASSERT_NE(first, std::string::npos);
    // Starts one character after the first match, so only a second full copy of the key would be
    // found.
    EXPECT_EQ(bytes.find(money, first + 1), std::string::npos); // the second refers by number
    EXPECT_EQ(bytes.find("BaseTaskSceneObject"), std::string::npos);

    vanto::io::IMemoryStream is(bytes);
    // Starts as three null pointers, which the stream fills in the order they were written. That
    // order matters, because the second task's class is known only from the first.
    std::vector<std::shared_ptr<BaseTaskSceneObject>> read(3);
    for (auto& task : read)
        is >> task;
    ASSERT_TRUE(is.good());
    EXPECT_NE(std::dynamic_pointer_cast<MoneyTaskSceneObject>(read[0]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MoneyTaskSceneObject>(read[1]), nullptr);
    // Sharing a class entry must not turn into sharing the object: two tasks were written and two
    // are read.
    EXPECT_NE(read[0], read[1]);
    EXPECT_NE(std::dynamic_pointer_cast<SleepTaskSceneObject>(read[2]), nullptr);
}

TEST(SavedClasses, EveryFactoryCopiesIntoItsStorageAndNothingIntoEmptyStorage)
{
    ASSERT_TRUE(saved_classes_linked);
    for (const std::string name : saved_classes) {
        SCOPED_TRACE(name);
        vanto::AbstractFactory* factory = vanto::find_factory(key_of(name));
        ASSERT_NE(factory, nullptr);
        factory->delete_obj(nullptr); // nothing to delete
        void* source = factory->create_obj();
        // With no storage given, the copy is skipped and null comes back.
        EXPECT_EQ(factory->uninitialized_copy(nullptr, source), nullptr);
        void* memory = factory->allocate();
        ASSERT_NE(memory, nullptr);
        // Stays null if the copy throws, which skips the comparison below.
        void* copy = nullptr;
        try {
            copy = factory->uninitialized_copy(memory, source);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            // No object was built here, so only the raw storage is given back; delete_obj() would
            // destroy something that never existed. The failure is not fatal, so the source is
            // still deleted and the remaining classes are tested.
            factory->deallocate(memory);
        }
        if (copy != nullptr) {
            // The copy writes what its source writes.
            vanto::io::OMemoryStream of_source(false), of_copy(false);
            // Comparing written bytes works for each class through Object alone, without knowing
            // its fields. It covers what write() puts out and nothing else.
            factory->as_object(source)->write(of_source);
            factory->as_object(copy)->write(of_copy);
            EXPECT_EQ(of_copy.take(), of_source.take());
            // Ends the copy and releases its storage as well, so no deallocate() follows.
            factory->delete_obj(copy);
        }
        factory->delete_obj(source);
    }
}

TEST(SavedClasses, AGameCopiedByItsFactoryKeepsItsValues)
{
    ASSERT_TRUE(saved_classes_linked);
    vanto::AbstractFactory* factory = vanto::find_factory(key_of("Game"));
    ASSERT_NE(factory, nullptr);
    // Lives on the stack and is destroyed with the test; only the copy goes to delete_obj().
    Game source;
    source.play_time = 12.5f;
    source.score = 7;
    source.difficulty = 1;
    source.tutorial = false;
    void* memory = factory->allocate();
    ASSERT_NE(memory, nullptr);
    auto* copy = static_cast<Game*>(factory->uninitialized_copy(memory, &source));
    // The copy is built inside the given storage, so both addresses must be the same. Stopping
    // here also keeps the checks below from reading through a null pointer.
    ASSERT_EQ(copy, memory);
    EXPECT_FLOAT_EQ(copy->play_time, 12.5f);
    EXPECT_EQ(copy->score, 7);
    EXPECT_EQ(copy->difficulty, 1u);
    EXPECT_FALSE(copy->tutorial);
    factory->delete_obj(copy);
}
