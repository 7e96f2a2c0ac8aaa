/*
 * Checks that saved game objects can be rebuilt from the class names in a stream and that their
 * bytes keep a fixed layout. A table pairs each class key with its C++ type, and the first test
 * takes every row through the factory, a write and a read. Two later tests call write and read on
 * the object itself, which lets them compare exact bytes and alter the version word. The last two
 * use no stream and check default answers and the earned-money counter.
 */
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/duel/DuelSpells.h"
#include "game/hero/FacultyParams.h"
#include "game/hero/HeroClasses.h"
#include "game/hero/HeroSceneObject.h"
#include "game/tasks/ApplySpellTask.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/CharacterMoneyRelaxTasks.h"
#include "game/tasks/DuelFoodJobFunTasks.h"
#include "game/tasks/LearningTasks.h"
#include "game/tasks/PurchaseTasks.h"
#include "game/tasks/CloudsRepairSkillSleepTasks.h"
#include "game/tasks/RiverHomeJobTasks.h"
#include "game/tasks/SpendingNewsTasks.h"
#include "game/tasks/TaskClasses.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/tasks/VisitWatchTasks.h"
#include "game/tutorial/TutorialSceneObject.h"
#include "vanto/Exception.h"
#include "vanto/Factory.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/io/SharedRefs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>
#include "support/DynamicType.h"

using namespace vanto::quobel_game::vor_lane;
using vanto::quobel_game::logic::BaseSceneObject;

namespace {

// Calls one function per class group during start-up; the chain stops at the first false, which
// then fails the assertion opening the first test. The calls also make the linker bring in the
// object files that define these functions.
const bool saved_skeletons_linked = hero_classes_linked() && task_classes_linked() && tutorial_classes_linked() &&
                    duel_classes_linked();

// key is both the text looked up in the factory and the text searched for in the saved bytes. type
// can be a plain pointer because type_info objects last for the whole program.
struct SavedRow {
    std::string key;
    const std::type_info* type;
};

// The key is spelled out by hand because the text of typeid(T).name() differs between compilers,
// while a saved key must not. Template argument and string have to name the same class; a mismatch
// shows up as a wrong type in the first test.
template <class T>
SavedRow row(const char* class_name)
{
    return {std::string("class vanto::quobel_game::vor_lane::") + class_name, &typeid(T)};
}

const std::vector<SavedRow>& saved_rows()
{
    // Built on the first call and shared by reference afterwards. Row order matters a little: the
    // first test numbers the rows from 0 and derives the task names and flag from that number.
    static const std::vector<SavedRow> rows = {
        row<HeroSceneObject>("HeroSceneObject"),
        row<TasksSceneObject>("TasksSceneObject"),
        row<GetJobTaskSceneObject>("GetJobTaskSceneObject"),
        row<JobExpertTaskSceneObject>("JobExpertTaskSceneObject"),
        row<LearnSkillCourseTaskSceneObject>("LearnSkillCourseTaskSceneObject"),
        row<LearnSpellTaskSceneObject>("LearnSpellTaskSceneObject"),
        row<ApplySpellTaskSceneObject>("ApplySpellTaskSceneObject"),
        row<EatFoodTaskSceneObject>("EatFoodTaskSceneObject"),
        row<BuySuperMarketItemTaskSceneObject>("BuySuperMarketItemTaskSceneObject"),
        row<DuelWinTaskSceneObject>("DuelWinTaskSceneObject"),
        row<SpecialDuelWinTaskSceneObject>("SpecialDuelWinTaskSceneObject"),
        row<BuyGoodsTaskSceneObject>("BuyGoodsTaskSceneObject"),
        row<BuyFurnitureTaskSceneObject>("BuyFurnitureTaskSceneObject"),
        row<BuyClothingTaskSceneObject>("BuyClothingTaskSceneObject"),
        row<BuyPetTaskSceneObject>("BuyPetTaskSceneObject"),
        row<BuyVehicleTaskSceneObject>("BuyVehicleTaskSceneObject"),
        row<WatchPerformanceTaskSceneObject>("WatchPerformanceTaskSceneObject"),
        row<VisitBuildingTaskSceneObject>("VisitBuildingTaskSceneObject"),
        row<SkillValueTaskSceneObject>("SkillValueTaskSceneObject"),
        row<MoneyTaskSceneObject>("MoneyTaskSceneObject"),
        row<RelaxTaskSceneObject>("RelaxTaskSceneObject"),
        row<SleepTaskSceneObject>("SleepTaskSceneObject"),
        row<SpendMoneyTaskSceneObject>("SpendMoneyTaskSceneObject"),
        row<ModifyCharacterTaskSceneObject>("ModifyCharacterTaskSceneObject"),
        row<HomeUpgradeTaskSceneObject>("HomeUpgradeTaskSceneObject"),
        row<RepairHomeTaskSceneObject>("RepairHomeTaskSceneObject"),
        row<SubscribeNewsTaskSceneObject>("SubscribeNewsTaskSceneObject"),
        row<RemoveCloudsTaskSceneObject>("RemoveCloudsTaskSceneObject"),
        row<HealRiverTaskSceneObject>("HealRiverTaskSceneObject"),
        row<MapCharacterTaskSceneObject>("MapCharacterTaskSceneObject"),
        row<HaveFunTaskSceneObject>("HaveFunTaskSceneObject"),
        row<DuelOpponentsSceneObject>("DuelOpponentsSceneObject"),
        row<AttackDuelSpell>("AttackDuelSpell"),
        row<DefenceDuelSpell>("DefenceDuelSpell"),
        row<HealDuelSpell>("HealDuelSpell"),
        row<ChangeManaDuelSpell>("ChangeManaDuelSpell"),
    };
    return rows;
}

// Writes the pointer into a fresh stream and reads it back as the same base.
template <class Base>
std::shared_ptr<Base> round_trip(const std::shared_ptr<Base>& saved, std::string& bytes)
{
    {
        vanto::io::OMemoryStream os;
        // Saving goes through a pointer to Base, so the stream itself must carry the class name
        // for the reader to make the derived type again.
        os << saved;
        EXPECT_TRUE(os.good());
        bytes = os.take();
    }
    vanto::io::IMemoryStream is(bytes);
    std::shared_ptr<Base> read;
    is >> read;
    EXPECT_TRUE(is.good());
    return read;
}

} // namespace

TEST(SavedSkeletons, EveryClassIsMadeByItsKeyAndReadsBackAsItself)
{
    ASSERT_TRUE(saved_skeletons_linked);
    int n = 0;
    for (const SavedRow& r : saved_rows()) {
        SCOPED_TRACE(r.key);
        vanto::AbstractFactory* factory = vanto::find_factory(r.key);
        ASSERT_NE(factory, nullptr);
        vanto::io::Object* made = factory->as_object(factory->create_obj());
        ASSERT_NE(made, nullptr);
        // typeid of a dereferenced polymorphic pointer gives the type of the actual object, but
        // throws on null, so the null check has to come first.
        ASSERT_EQ(typeid(*made), *r.type);

        std::string bytes;
        if (auto* spell = dynamic_cast<BaseDuelSpell*>(made)) {
            // Takes ownership of the object the factory made. Spells and scene objects are saved
            // through different bases, hence the two branches.
            std::shared_ptr<BaseDuelSpell> saved(spell);
            auto read = round_trip(saved, bytes);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(test_support::dynamic_type(read), *r.type);
        } else {
            auto* object = dynamic_cast<BaseSceneObject*>(made);
            ASSERT_NE(object, nullptr);
            std::shared_ptr<BaseSceneObject> saved(object);
            // A task is saved through a pointer to its base and keeps its
            // set, id and flag.
            auto* task = dynamic_cast<BaseTaskSceneObject*>(object);
            if (task != nullptr) {
                // Gives each task row its own values, so a mixed-up or default field is noticed.
                // Row 2, GetJobTaskSceneObject, gets set_2, task_2 and true; row 3 gets set_3,
                // task_3 and false.
                task->task_set_name = "set_" + std::to_string(n);
                task->task_id = "task_" + std::to_string(n);
                task->complete = n % 2 == 0;
            }
            auto read = round_trip(saved, bytes);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(test_support::dynamic_type(read), *r.type);
            // task still points at a live object here, since saved holds it until the end of the
            // branch.
            if (task != nullptr) {
                auto* read_task = dynamic_cast<BaseTaskSceneObject*>(read.get());
                ASSERT_NE(read_task, nullptr);
                EXPECT_EQ(read_task->task_set_name, task->task_set_name);
                EXPECT_EQ(read_task->task_id, task->task_id);
                EXPECT_EQ(read_task->complete, task->complete);
            }
        }
        // The stream names the class by its fixed key.
        EXPECT_NE(bytes.find(r.key), std::string::npos);
        ++n;
    }
}

TEST(SavedSkeletons, TaskPartLayout)
{
    MoneyTaskSceneObject task("main", "money");
    task.complete = true;
    vanto::io::OMemoryStream os(false);
    task.write(os);
    // Three zero versions (kind, task, scene object), the two strings, the flag.
    const std::string expected = std::string(12, '\0') + std::string("\x04\0\0\0main", 8) +
                                 std::string("\x05\0\0\0money", 9) + std::string("\x01", 1);
    // The literals contain zero bytes, so their lengths 8 and 9 are given explicitly; otherwise
    // each string would end at its first zero. In total 12 + 8 + 9 + 1 = 30 bytes.
    EXPECT_EQ(os.data(), expected);
}

TEST(SavedSkeletons, ANewerVersionFailsTheReadWhereTheVersionIsTested)
{
    struct Case {
        const char* name;
        // A function rather than an object, so that the write and both reads each start from a
        // fresh instance.
        std::function<std::unique_ptr<vanto::io::Object>()> make;
        bool tested;
    };
    // A task kind's and a duel spell's version words are read untested.
    const std::vector<Case> cases = {
        {"hero", [] { return std::make_unique<HeroSceneObject>(); }, true},
        {"tasks", [] { return std::make_unique<TasksSceneObject>(); }, true},
        {"task kind", [] { return std::make_unique<SleepTaskSceneObject>("s", "sleep"); }, false},
        {"duel opponents", [] { return std::make_unique<DuelOpponentsSceneObject>(); }, true},
        {"spell", [] { return std::make_unique<HealDuelSpell>(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        {
            vanto::io::OMemoryStream os(false);
            c.make()->write(os);
            bytes = os.take();
        }
        ASSERT_GE(bytes.size(), 4u);
        {
            // The unaltered bytes must first read to their end. Whatever differs in the second
            // read then comes from the changed version alone.
            vanto::io::IMemoryStream is(bytes, false);
            c.make()->read(is);
            EXPECT_TRUE(is.good());
            EXPECT_EQ(is.bytes_left(), 0);
        }
        // Integers are stored lowest byte first, so raising byte 0 raises the leading version word
        // by one, for instance from 0 to 1.
        bytes[0] = static_cast<char>(bytes[0] + 1); // one version beyond
        vanto::io::IMemoryStream is(bytes, false);
        if (c.tested) {
            EXPECT_THROW(c.make()->read(is), vanto::io::Failure);
            EXPECT_FALSE(is.good());
        } else {
            // With an untested version the read must go on as before and still use up every byte.
            c.make()->read(is);
            EXPECT_TRUE(is.good());
            EXPECT_EQ(is.bytes_left(), 0);
        }
    }
}

TEST(SavedSkeletons, NeutralAnswers)
{
    SkillSet skills;
    EXPECT_EQ(skills.value("magic"), 0.0f);
    EXPECT_EQ(skills.max_value("magic"), 0.0f);
    skills.set_value("magic", 3.0f);
    EXPECT_EQ(skills.value("magic"), 3.0f);
    EXPECT_EQ(skills.max_value("magic"), 3.0f); // a new skill starts full

    WayWalkController walker;
    // A negative distance stands for a place the walker cannot reach or does not know, as 0 would
    // mean being there already.
    EXPECT_LT(walker.distance_to("home"), 0.0f);
    walker.set_target("home", true);
    EXPECT_TRUE(walker.from().empty()) << "no way points, nowhere to stand";

    HeroSceneObject hero;
    EXPECT_EQ(hero.time_units_k, 1.0f);
    EXPECT_EQ(hero.max_time_units(), 100.0f);
    hero.skills.set_value("discipline", 5.0f);
    // A discipline of 5 adds 10 to the base of 100.
    EXPECT_EQ(hero.max_time_units(), 110.0f);

    TasksSceneObject tasks;
    EXPECT_TRUE(tasks.current_task_set().empty());
    EXPECT_TRUE(tasks.tasks().empty());

    EXPECT_EQ(&FacultyParams::instance(), &FacultyParams::instance());
    FacultyParams::destroy();
}

TEST(SavedSkeletons, OnlyARiseInMoneyCountsAsEarned)
{
    HeroSceneObject hero;
    hero.set_money(50.0f);
    hero.set_money(20.0f);
    EXPECT_EQ(hero.money(), 20.0f);
    EXPECT_EQ(hero.money_earned(), 50.0f);
    // From 20 to 35 is a rise of 15, so the earned sum goes from 50 to 65. The earlier drop from
    // 50 to 20 took nothing away from it.
    hero.set_money(35.0f);
    EXPECT_EQ(hero.money(), 35.0f);
    EXPECT_EQ(hero.money_earned(), 65.0f);
}
