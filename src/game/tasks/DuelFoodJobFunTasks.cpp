/*
 * Goals for winning duels, eating food, getting a job and having fun. The duel and food goals are
 * driven by events: activation binds their properties and adds handlers that call on_action, which
 * sets `complete`. The job goal compares the hero's job on each update instead, and can take its
 * completion back. An empty name in the properties means that any opponent, food or job will do,
 * and the descriptions choose their text key by the same properties.
 */
#include "game/tasks/DuelFoodJobFunTasks.h"

#include "game/base/GameEvents.h"
#include "game/catalogues/FoodsSceneObject.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/base/DesignPickers.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/tasks/KindKeys.h"
#include "game/tasks/SavedParts.h"
#include "vanto/ScopeProfiler.h"

namespace vanto::quobel_game::vor_lane {

using namespace kind_keys;

// ---- Duels ------------------------------------------------------------------

DuelWinTaskSceneObject::~DuelWinTaskSceneObject() { action_registrator.reset(); }

void DuelWinTaskSceneObject::write(io::OStream& stream) const
{
    // The count of wins is saved so that a goal of several duels goes on after a load; read() must
    // keep this order.
    stream.write_u32(version);
    BaseTaskSceneObject::write(stream);
    stream.write_u32(wins);
}

void DuelWinTaskSceneObject::read(io::IStream& stream)
{
    read_untested_version(stream);
    if (!stream.good())
        return;
    BaseTaskSceneObject::read(stream);
    // If the task part failed to load, `wins` keeps its former value.
    if (stream.good())
        stream.read_u32(wins);
}

void DuelWinTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    quobel::QuobelPropertyHolder* h = property_holder.get();
    bind_text(h, "opponent_name", opponent_name);
    bind_uint(h, "need_win", need_win, 1);
    bind_bool(h, "during_one_day", during_one_day, false);
    if (vanto::properties::property_value_selecters() != nullptr)
        add_picker(h, "opponent_name", make_picker("duel_opponents"));
    action_registrator = make_registrator(*this);
    if (action_registrator) {
        // The handlers capture the task itself, so the registrator must not outlive it; the
        // destructor drops it too.
        action_registrator->add_handler(duel_win_id, [this](const logic::BaseAction& a) { on_action(a); });
        action_registrator->add_handler(new_day_id, [this](const logic::BaseAction& a) { on_action(a); });
    }
    // Comes after the binding, since it needs `opponent_name`. It covers an opponent beaten before
    // the task began, for whom no further win event may come.
    check_already_beaten();
}

void DuelWinTaskSceneObject::check_already_beaten()
{
    const Scene* town = town_of(*this);
    if (complete || opponent_name.empty() || town == nullptr || !town->duel_opponents())
        return;
    const DuelOpponentsSceneObject& duels = *town->duel_opponents();
    // An index of -1 means that no special series runs; the regular list and its index are used
    // then.
    const bool special = duels.special_index() != -1;
    const std::vector<std::string>& names = special ? duels.special_names() : duels.regular_names();
    const std::uint32_t bound =
        special ? static_cast<std::uint32_t>(duels.special_index()) : duels.regular_index();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] != opponent_name)
            continue;
        // Opponents are met in list order, so those before the index count as beaten: with an
        // index of 2, positions 0 and 1 complete the task and position 2 does not. This ignores
        // `need_win`. A name not in the list leaves `complete` alone.
        complete = static_cast<std::uint32_t>(i) < bound;
        return;
    }
}

void DuelWinTaskSceneObject::deactivate() { deactivate_with_registrator(); }

void DuelWinTaskSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.id == duel_win_id) {
        if (complete)
            return;
        // Without a named opponent each win counts; otherwise the opponent of the town's current
        // duel must match.
        bool counts = opponent_name.empty();
        if (!counts) {
            const Scene* town = town_of(*this);
            counts = town != nullptr && town->duel_opponents() &&
                     town->duel_opponents()->duel.opponent.name() == opponent_name;
        }
        if (counts)
            ++wins;
        complete = wins >= need_win;
    } else if (action.id == new_day_id) {
        // Only unfinished progress is lost, as `complete` is not touched. With `need_win` 3, two
        // wins before the new day count for nothing and three more are needed.
        if (during_one_day)
            wins = 0;
    }
}

std::u16string DuelWinTaskSceneObject::description() const
{
    const std::string key = tasks_texts + "duel_win";
    TextParams params;
    // A named opponent takes precedence: this text gets no count, even when `need_win` is above 1.
    if (!opponent_name.empty()) {
        Scene* town = town_of(*this);
        set_text_param_wstring(params, u"%opponent_name%",
                               town != nullptr ? town->characters().get_character_name(opponent_name)
                                               : widen(opponent_name));
        return format_text(key + "_opponent", params);
    }
    if (need_win <= 1)
        return text(key);
    set_text_param_wstring(params, u"%count%", widen(std::to_string(need_win)));
    // Reached from two wins up, so the one-day rule is named only together with a count.
    return format_text(key + (during_one_day ? "_one_day" : "_count"), params);
}

std::string DuelWinTaskSceneObject::target_name() const { return "stadion"; }

// ---- Food -------------------------------------------------------------------

EatFoodTaskSceneObject::~EatFoodTaskSceneObject() { action_registrator.reset(); }

void EatFoodTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    quobel::QuobelPropertyHolder* h = property_holder.get();
    bind_text(h, "food_group", food_group);
    bind_text(h, "food_name", food_name);
    register_group_selecters(h, "food_group", "food_name", "food_groups", "food");
    action_registrator = make_registrator(*this);
    if (action_registrator)
        action_registrator->add_handler(food_eaten_id, [this](const logic::BaseAction& a) { on_action(a); });
}

void EatFoodTaskSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.id != food_eaten_id || complete)
        return;
    // "food_eaten" always carries the food's group and name.
    const auto& food = static_cast<const ItemEventAction&>(action);
    // Both filters must pass and an empty one lets everything through: with just the group set,
    // any food of that group completes the task, and with neither set any food does.
    complete = (food_name.empty() || food_name == food.name) && (food_group.empty() || food_group == food.group);
}

std::u16string EatFoodTaskSceneObject::description() const
{
    TextParams params;
    // A filter that is not set names nothing (no text is looked up for it).
    set_text_param_wstring(params, u"%food_name%",
                           food_name.empty() ? std::u16string() : text("root/food_names/@" + food_name));
    set_text_param_wstring(params, u"%group_name%",
                           food_group.empty() ? std::u16string() : text("root/food_group_names/@" + food_group));
    // The name alone picks the key; a task with just a group uses "_any" and still gets the
    // group's text as a parameter.
    return format_text(tasks_texts + "eat_food" + (food_name.empty() ? "_any" : ""), params);
}

// ---- Jobs -------------------------------------------------------------------

void GetJobTaskSceneObject::activate()
{
    // No registrator is made: the job is polled in on_update.
    BaseTaskSceneObject::activate();
    quobel::QuobelPropertyHolder* h = property_holder.get();
    bind_text(h, "job_name", job_name);
    bind_float(h, "min_wage", min_wage, 0.0f);
    if (vanto::properties::property_value_selecters() != nullptr)
        add_picker(h, "job_name", make_picker("jobs"));
}

void GetJobTaskSceneObject::on_update(float dt)
{
    (void)dt;
    vanto::ScopeProfiler scope("GetJobTaskSceneObject::on_update");
    // Stands before the early return, so the check runs even while there is no town or hero. The
    // base on_update is not called from here.
    check_resources_loaded();
    const Scene* town = town_of(*this);
    if (town == nullptr || !town->hero())
        return;
    const std::string& held = town->hero()->params.job;
    // Null when the hero's job is not in the catalogue or the town has none.
    const JobsSceneObject::JobDataProp* record = town->jobs() ? town->jobs()->find_job(held) : nullptr;
    // A finished task opens again when the hero leaves the named job or earns too little: with a
    // `min_wage` of 100, a wage of 80 takes completion back. Without a job name, a hero whose job
    // has no record keeps the task complete.
    if (complete) {
        vanto::ScopeProfiler inner("GetJobTaskSceneObject::on_update::complete");
        if (!job_name.empty() && job_name != held)
            complete = false;
        else if (min_wage > 0.0f && record != nullptr && record->wage < min_wage)
            complete = false;
        return;
    }
    vanto::ScopeProfiler inner("GetJobTaskSceneObject::on_update::not_complete");
    // Completing needs a record, so a hero without a known job does not pass even when any job
    // will do.
    if (record != nullptr)
        complete = (job_name.empty() || job_name == held) && record->wage >= min_wage;
}

std::u16string GetJobTaskSceneObject::description() const
{
    TextParams params;
    set_text_param_wstring(params, u"%job_name%",
                           job_name.empty() ? std::u16string() : text("root/job_names/@" + job_name));
    set_text_param_float(u"%min_wage%", params, min_wage);
    // The wage decides first: a task with both a wage and a job name uses "_wage", one with just a
    // name the bare key, and one with neither "_any".
    const char* suffix = min_wage != 0.0f ? "_wage" : !job_name.empty() ? "" : "_any";
    return format_text(tasks_texts + "get_job" + suffix, params);
}

// ---- Fun --------------------------------------------------------------------

std::u16string HaveFunTaskSceneObject::description() const { return text(tasks_texts + "have_fun"); }

} // namespace vanto::quobel_game::vor_lane
