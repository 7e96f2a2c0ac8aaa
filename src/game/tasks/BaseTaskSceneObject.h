#pragma once

// One goal of a task set.  A task knows the set that listed it, its id within
// the set (which names its kind and its node of the level), and whether its
// goal is met.

#include "game_framework/logic/BaseSceneObject.h"

#include <cstdint>
#include <string>

namespace vanto::quobel_game::vor_lane {

class BaseTaskSceneObject : public logic::BaseSceneObject {
public:
    BaseTaskSceneObject() = default;
    BaseTaskSceneObject(std::string task_set, std::string id);

    // The part every task kind writes after its own version: a version word,
    // the scene object's part, the set name, the id and the complete flag.
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;

    // The task's text for the task lists.
    virtual std::u16string description() const = 0;
    // Where the task is done.
    virtual std::string target_name() const = 0;

    std::string task_set_name;
    std::string task_id;
    bool complete = false;
};

// A task kind with nothing of its own to save: its version word, then the
// task part.  It has no text and no place yet.
class PlainTaskSceneObject : public BaseTaskSceneObject {
public:
    static constexpr std::uint32_t version = 0;

    using BaseTaskSceneObject::BaseTaskSceneObject;

    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
    std::u16string description() const override { return {}; }
    std::string target_name() const override { return {}; }
};

#define VORLANE_TASK_KIND(Kind)                                                                                        \
    class Kind : public PlainTaskSceneObject {                                                                         \
    public:                                                                                                            \
        using PlainTaskSceneObject::PlainTaskSceneObject;                                                              \
    }

VORLANE_TASK_KIND(GetJobTaskSceneObject);
VORLANE_TASK_KIND(JobExpertTaskSceneObject);
VORLANE_TASK_KIND(LearnSkillCourseTaskSceneObject);
VORLANE_TASK_KIND(LearnSpellTaskSceneObject);
VORLANE_TASK_KIND(ApplySpellTaskSceneObject);
VORLANE_TASK_KIND(EatFoodTaskSceneObject);
VORLANE_TASK_KIND(BuySuperMarketItemTaskSceneObject);
VORLANE_TASK_KIND(DuelWinTaskSceneObject);
VORLANE_TASK_KIND(SpecialDuelWinTaskSceneObject);
VORLANE_TASK_KIND(BuyGoodsTaskSceneObject);
VORLANE_TASK_KIND(BuyFurnitureTaskSceneObject);
VORLANE_TASK_KIND(BuyClothingTaskSceneObject);
VORLANE_TASK_KIND(BuyPetTaskSceneObject);
VORLANE_TASK_KIND(BuyVehicleTaskSceneObject);
VORLANE_TASK_KIND(WatchPerformanceTaskSceneObject);
VORLANE_TASK_KIND(VisitBuildingTaskSceneObject);
VORLANE_TASK_KIND(SkillValueTaskSceneObject);
VORLANE_TASK_KIND(MoneyTaskSceneObject);
VORLANE_TASK_KIND(RelaxTaskSceneObject);
VORLANE_TASK_KIND(SleepTaskSceneObject);
VORLANE_TASK_KIND(SpendMoneyTaskSceneObject);
VORLANE_TASK_KIND(ModifyCharacterTaskSceneObject);
VORLANE_TASK_KIND(HomeUpgradeTaskSceneObject);
VORLANE_TASK_KIND(RepairHomeTaskSceneObject);
VORLANE_TASK_KIND(SubscribeNewsTaskSceneObject);
VORLANE_TASK_KIND(RemoveCloudsTaskSceneObject);
VORLANE_TASK_KIND(HealRiverTaskSceneObject);
VORLANE_TASK_KIND(HaveFunTaskSceneObject);

#undef VORLANE_TASK_KIND

// Talk to a character of the town map: while the goal is open the
// character's way point is closed to walking.
class MapCharacterTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    // The way point of the character the task is about.
    std::string map_character_point;
};

} // namespace vanto::quobel_game::vor_lane
