/*
 * Holds what the task kinds share: the identity and complete flag with their place in a save, the
 * binding to the level's node, and the making of a task from its id. The base activate() has to
 * run before a kind binds its goal keys, because it replaces the property holder they are read
 * from. A table maps each kind's name to a function that constructs its class.
 */
#include "game/tasks/BaseTaskSceneObject.h"

#include "game/tasks/CharacterMoneyRelaxTasks.h"
#include "game/tasks/DuelFoodJobFunTasks.h"
#include "game/tasks/ApplySpellTask.h"
#include "game/tasks/LearningTasks.h"
#include "game/tasks/PurchaseTasks.h"
#include "game/tasks/SavedParts.h"
#include "game/tasks/VisitWatchTasks.h"
#include "game/tasks/CloudsRepairSkillSleepTasks.h"
#include "game/tasks/RiverHomeJobTasks.h"
#include "game/tasks/SavedParts.h"
#include "game/tasks/SpendingNewsTasks.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseScene.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/util/Text.h"

#include <array>
#include <utility>

namespace vanto::quobel_game::vor_lane {

BaseTaskSceneObject::BaseTaskSceneObject() = default;

BaseTaskSceneObject::BaseTaskSceneObject(std::string task_set, std::string id)
    : task_set_name(std::move(task_set)), task_id(std::move(id))
{
}

// The scene object's own part starts afresh instead of being copied, and the holder and
// registrator start empty, so a copy has to be activated before it reads keys or hears events.
BaseTaskSceneObject::BaseTaskSceneObject(const BaseTaskSceneObject& other)
    : SceneObject(), task_set_name(other.task_set_name), task_id(other.task_id), complete(other.complete)
{
}

BaseTaskSceneObject::~BaseTaskSceneObject() = default;

void BaseTaskSceneObject::write(io::OStream& stream) const
{
    // This version word belongs to the base part. A kind writes its own before it, so a saved kind
    // starts with two version words, and read() has to take the fields in this same order.
    stream.write_u32(0);
    write_scene_object_part(stream);
    stream.write_string(task_set_name);
    stream.write_string(task_id);
    stream << complete;
}

void BaseTaskSceneObject::read(io::IStream& stream)
{
    // Read to move the stream past it; its value does not change how the rest is read.
    std::uint32_t version = 0;
    stream.read_u32(version);
    read_scene_object_part(stream);
    stream.read_string(task_set_name);
    stream.read_string(task_id);
    stream >> complete;
}

std::string BaseTaskSceneObject::node_path() const
{
    if (scene() == nullptr)
        return {};
    // The id goes in whole, number included: scene "town", set "first" and id "get_job_2" give
    // "root/scenes/town/tasks/first/tasks/get_job_2".
    return "root/scenes/" + scene()->name() + "/tasks/" + task_set_name + "/tasks/" + task_id;
}

void BaseTaskSceneObject::activate()
{
    SceneObject::activate();
    // Dropped before the tests below, so an activation that finds no scene or level does not keep
    // the node of an earlier one.
    property_holder.reset();
    if (scene() == nullptr || quobel::PropertyManagers::find_by_id(scene()->name()) == nullptr)
        return;
    // The scene's name serves twice, as a step of the path and as the id of the property manager
    // that was just looked up.
    property_holder = std::make_shared<quobel::QuobelPropertyHolder>(node_path(), scene()->name());
}

void BaseTaskSceneObject::deactivate()
{
    SceneObject::deactivate();
    property_holder.reset();
}

// Names the base's deactivate() outright. A plain call would be virtual and lead back into the
// kind's override that called this.
void BaseTaskSceneObject::deactivate_with_registrator()
{
    BaseTaskSceneObject::deactivate();
    action_registrator.reset();
}

std::string task_kind(const std::string& id)
{
    // Stripping changes the string in place, so it works on a copy and the caller's id stays
    // whole.
    std::string kind = id;
    strip_trailing_number(kind);
    return kind;
}

namespace {

// Gives the constructors of all kinds one plain function signature, so the table can hold them as
// pointers.
template <class Kind>
std::shared_ptr<BaseTaskSceneObject> make_kind(const std::string& task_set, const std::string& id)
{
    return std::make_shared<Kind>(task_set, id);
}

using KindMaker = std::shared_ptr<BaseTaskSceneObject> (*)(const std::string&, const std::string&);

// In the order the kinds are tested.
const std::array<std::pair<const char*, KindMaker>, 29> kinds = {{
    {"get_job", &make_kind<GetJobTaskSceneObject>},
    {"job_expert", &make_kind<JobExpertTaskSceneObject>},
    {"learn_skill_course", &make_kind<LearnSkillCourseTaskSceneObject>},
    {"learn_spell", &make_kind<LearnSpellTaskSceneObject>},
    {"apply_spell", &make_kind<ApplySpellTaskSceneObject>},
    {"eat_food", &make_kind<EatFoodTaskSceneObject>},
    {"buy_super_market_item", &make_kind<BuySuperMarketItemTaskSceneObject>},
    {"duel_win", &make_kind<DuelWinTaskSceneObject>},
    {"special_duel_win", &make_kind<SpecialDuelWinTaskSceneObject>},
    {"buy_goods", &make_kind<BuyGoodsTaskSceneObject>},
    {"buy_furniture", &make_kind<BuyFurnitureTaskSceneObject>},
    {"buy_clothing", &make_kind<BuyClothingTaskSceneObject>},
    {"buy_pet", &make_kind<BuyPetTaskSceneObject>},
    {"buy_vehicle", &make_kind<BuyVehicleTaskSceneObject>},
    {"watch_performance", &make_kind<WatchPerformanceTaskSceneObject>},
    {"visit_building", &make_kind<VisitBuildingTaskSceneObject>},
    {"skill_value", &make_kind<SkillValueTaskSceneObject>},
    {"money", &make_kind<MoneyTaskSceneObject>},
    {"relax", &make_kind<RelaxTaskSceneObject>},
    {"sleep", &make_kind<SleepTaskSceneObject>},
    {"spend_money", &make_kind<SpendMoneyTaskSceneObject>},
    {"modify_character", &make_kind<ModifyCharacterTaskSceneObject>},
    {"home_upgrade", &make_kind<HomeUpgradeTaskSceneObject>},
    {"repair_home", &make_kind<RepairHomeTaskSceneObject>},
    {"subscribe_news", &make_kind<SubscribeNewsTaskSceneObject>},
    {"remove_clouds", &make_kind<RemoveCloudsTaskSceneObject>},
    {"heal_river", &make_kind<HealRiverTaskSceneObject>},
    {"map_character", &make_kind<MapCharacterTaskSceneObject>},
    {"have_fun", &make_kind<HaveFunTaskSceneObject>},
}};

} // namespace

std::shared_ptr<BaseTaskSceneObject> create_task(const std::string& task_set, const std::string& id)
{
    const std::string kind = task_kind(id);
    // The whole name has to match, so "special_duel_win" is not taken for "duel_win". An id of an
    // unlisted kind falls through to null, which the caller must expect.
    for (const auto& [name, make] : kinds)
        if (kind == name)
            return make(task_set, id);
    return nullptr;
}

void PlainTaskSceneObject::write_kind_version_0(io::OStream& stream) const
{
    stream.write_u32(version);
    BaseTaskSceneObject::write(stream);
}

void PlainTaskSceneObject::read_kind_version(io::IStream& stream)
{
    read_untested_version(stream);
    // A save that fails at the version word leaves the task part as it was.
    if (stream.good())
        BaseTaskSceneObject::read(stream);
}

} // namespace vanto::quobel_game::vor_lane
