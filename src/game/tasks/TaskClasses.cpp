/*
 * Registers a factory for the task list and for each kind of task named below, so that a saved
 * game can make these objects again by key. The work is done by constant objects as they are
 * constructed during static initialisation. The one function has no work of its own: a call to it
 * gives the linker a reference that keeps this object file in the program.
 */
#include "game/tasks/TaskClasses.h"

#include "game/tasks/ApplySpellTask.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/CharacterMoneyRelaxTasks.h"
#include "game/tasks/DuelFoodJobFunTasks.h"
#include "game/tasks/LearningTasks.h"
#include "game/tasks/PurchaseTasks.h"
#include "game/tasks/CloudsRepairSkillSleepTasks.h"
#include "game/tasks/RiverHomeJobTasks.h"
#include "game/tasks/SavedParts.h"
#include "game/tasks/SpendingNewsTasks.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/tasks/VisitWatchTasks.h"

namespace vanto::quobel_game::vor_lane {

namespace {

// The class name serves both as the key's text and as part of the object's name, so it must be
// written unqualified. Renaming a class changes its key, and saves that hold the old key no longer
// match it.
#define VORLANE_SAVED(Class) const SavedClass<Class> factory_of_##Class(#Class)

VORLANE_SAVED(TasksSceneObject);
VORLANE_SAVED(GetJobTaskSceneObject);
VORLANE_SAVED(JobExpertTaskSceneObject);
VORLANE_SAVED(LearnSkillCourseTaskSceneObject);
VORLANE_SAVED(LearnSpellTaskSceneObject);
VORLANE_SAVED(ApplySpellTaskSceneObject);
VORLANE_SAVED(EatFoodTaskSceneObject);
VORLANE_SAVED(BuySuperMarketItemTaskSceneObject);
VORLANE_SAVED(DuelWinTaskSceneObject);
VORLANE_SAVED(SpecialDuelWinTaskSceneObject);
VORLANE_SAVED(BuyGoodsTaskSceneObject);
VORLANE_SAVED(BuyFurnitureTaskSceneObject);
VORLANE_SAVED(BuyClothingTaskSceneObject);
VORLANE_SAVED(BuyPetTaskSceneObject);
VORLANE_SAVED(BuyVehicleTaskSceneObject);
VORLANE_SAVED(WatchPerformanceTaskSceneObject);
VORLANE_SAVED(VisitBuildingTaskSceneObject);
VORLANE_SAVED(SkillValueTaskSceneObject);
VORLANE_SAVED(MoneyTaskSceneObject);
VORLANE_SAVED(RelaxTaskSceneObject);
VORLANE_SAVED(SleepTaskSceneObject);
VORLANE_SAVED(SpendMoneyTaskSceneObject);
VORLANE_SAVED(ModifyCharacterTaskSceneObject);
VORLANE_SAVED(HomeUpgradeTaskSceneObject);
VORLANE_SAVED(RepairHomeTaskSceneObject);
VORLANE_SAVED(SubscribeNewsTaskSceneObject);
VORLANE_SAVED(RemoveCloudsTaskSceneObject);
VORLANE_SAVED(HealRiverTaskSceneObject);
VORLANE_SAVED(MapCharacterTaskSceneObject);
VORLANE_SAVED(HaveFunTaskSceneObject);

#undef VORLANE_SAVED

} // namespace

bool task_classes_linked()
{
    return true;
}

} // namespace vanto::quobel_game::vor_lane
