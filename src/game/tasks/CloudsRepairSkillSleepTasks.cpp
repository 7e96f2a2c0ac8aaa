/*
 * Task goals that wait for something the hero does and then set `complete`. Activation reads a
 * goal's properties and, where the goal waits for events, builds a registrator whose handlers lead
 * back to the task's on_action; the skill goal subscribes to nothing here and compares the hero's
 * skill on update instead. The cloud goal also changes the town: it closes a building once
 * resources are loaded, opens it on the right event and runs a countdown before completing. It
 * alone writes fields of its own to the save in this code.
 */
#include "game/tasks/CloudsRepairSkillSleepTasks.h"

#include "game/base/GameEvents.h"
#include "game/base/DesignPickers.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/base/TextParams.h"
#include "game/scene/Scene.h"
#include "game/tasks/RiverHomeJobTasks.h"
#include "game/tasks/SavedParts.h"
#include "game/town/MapObjects.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueUpdater.h"

#include <initializer_list>

namespace vanto::quobel_game::vor_lane {

namespace {

// Without a skin the key itself is the text, so a caller gets something to show in either case.
std::u16string clouds_task_skin_text(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(key) : widen(key);
}

std::u16string task_text(const std::string& kind, const quobel::Skin::Replacements& params = {})
{
    const std::string key = "root/tasks/@" + kind;
    quobel::Skin* skin = quobel::Skin::instance();
    if (skin == nullptr)
        return widen(key);
    // Formatting is used just when there is something to replace; "sleep" without params becomes
    // the plain text of "root/tasks/@sleep".
    return params.empty() ? skin->text(key) : skin->format_text(key, params);
}

Scene* town_of(const logic::BaseSceneObject& object)
{
    // Null both for an object in no scene and for one in a scene of another type, so callers test
    // the result.
    return dynamic_cast<Scene*>(object.scene());
}

bool in_session(const logic::BaseSceneObject& object)
{
    return object.scene() != nullptr && object.scene()->game() != nullptr &&
           object.scene()->game()->session() != nullptr;
}

// A new registrator over the task's dispatcher that hands the events to the
// handler; empty outside a running game.
template <class Task>
std::shared_ptr<logic::PacketActionRegistrator> subscribe(Task& task, std::initializer_list<vanto::NameId> events)
{
    if (!in_session(task))
        return nullptr;
    // The handlers hold a plain reference to the task, so the registrator must be released before
    // the task is destroyed.
    auto registrator = std::make_shared<logic::PacketActionRegistrator>(task.dispatcher());
    for (const vanto::NameId& id : events)
        registrator->add_handler(id, [&task](const logic::BaseAction& a) { task.on_action(a); });
    return registrator;
}

} // namespace

// --- The storm clouds -------------------------------------------------------------

void RemoveCloudsTaskSceneObject::write(io::OStream& stream) const
{
    // read() takes the fields in this same order; a field added at the end needs a higher version
    // and a test there, as the last two have.
    stream.write_u32(version);
    BaseTaskSceneObject::write(stream);
    stream << clouds_placed << dialog_shown << completion_delay;
}

void RemoveCloudsTaskSceneObject::read(io::IStream& stream)
{
    const std::uint32_t v = read_untested_version(stream);
    if (!stream.good())
        return;
    BaseTaskSceneObject::read(stream);
    stream >> clouds_placed;
    // A version 0 save ends after `clouds_placed`, so `dialog_shown` and the delay keep the values
    // they had before the read.
    if (v > 0)
        stream >> dialog_shown >> completion_delay;
    // The spell was cast and the clouds are gone: the wait is not replayed.
    if (completion_delay > 0.0f) {
        completion_delay = 0.0f;
        complete = true;
    }
}

BuildingSceneObject* RemoveCloudsTaskSceneObject::building() const
{
    // Null without a town, without a name or when the building is not found; the callers test for
    // it.
    const Scene* s = town_of(*this);
    return s != nullptr && !building_name.empty() ? s->find_building(building_name) : nullptr;
}

void RemoveCloudsTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    // Cleared first, so that without a property holder building() finds nothing and no building is
    // touched.
    building_name.clear();
    if (property_holder) {
        building_name = property_holder->text("building_name", "", properties::make_value_updater(building_name));
        if (design_selecters_on())
            register_selecter(property_holder->name(), "building_name", make_picker("building"));
    }
    action_registrator = subscribe(*this, {spell_applied_id, opponents_pre_term_complete_id, cheat_tasks_complete_id});
    // Needs the name bound above. The hint is given again on each activation, while the closing is
    // guarded by `clouds_placed`.
    if (BuildingSceneObject* closed = building())
        closed->set_disabled_reason(clouds_task_skin_text("root/common/@remove_clouds_task_tooltip_hint"));
}

void RemoveCloudsTaskSceneObject::deactivate()
{
    // Looked up before the shared teardown, so that taking the hint away does not depend on the
    // state this leaves the task in.
    BuildingSceneObject* closed = building();
    deactivate_with_registrator();
    if (closed != nullptr)
        closed->set_disabled_reason(u"");
}

void RemoveCloudsTaskSceneObject::on_resources_loaded()
{
    if (clouds_placed)
        return;
    // Set before the lookup, so a missing building uses up the one attempt too. The flag is saved,
    // which keeps a loaded game from closing a building that has been opened since.
    clouds_placed = true;
    BuildingSceneObject* closed = building();
    if (closed == nullptr)
        return;
    // An already locked building keeps its own lock; only its clouds change.
    closed->set_enabled(false);
    closed->set_clouds(clouds);
    // Comes after set_clouds, so that the rebuild works from the new clouds.
    closed->rebuild_renderable();
}

void RemoveCloudsTaskSceneObject::reopen_building()
{
    // Unlocking blows the clouds away.
    if (BuildingSceneObject* closed = building())
        closed->set_enabled(true);
}

void RemoveCloudsTaskSceneObject::on_update(float dt)
{
    BaseTaskSceneObject::on_update(dt);
    Scene* s = town_of(*this);
    // The dialog waits, over many updates if need be, for a quiet map; the saved flag keeps it
    // from showing again after a load.
    if (!dialog_shown && s != nullptr && task_map_quiet(*s)) {
        dialog_shown = true;
        show_dialog(dialog, *s, 0.0f);
    }
    // Zero means that no countdown runs, so an idle task does not complete here. From 5 seconds
    // with a dt of 0.5, the tenth update reaches 0 and completes the task.
    if (completion_delay > 0.0f) {
        completion_delay -= dt;
        if (completion_delay <= 0.0f) {
            completion_delay = 0.0f;
            complete = true;
        }
    }
}

void RemoveCloudsTaskSceneObject::on_action(const logic::BaseAction& action)
{
    // After completion no event may reopen the building or start the countdown again.
    if (complete)
        return;
    if (action.id == spell_applied_id) {
        const auto& spell = static_cast<const logic::SpellAppliedAction&>(action);
        if (spell.kind != "global" || spell.spell != "fanatizm")
            return;
        reopen_building();
        // Completion is left to on_update. `complete` is still false during the wait, so a second
        // cast sets the countdown back to the full 5 seconds.
        completion_delay = completion_seconds;
    } else if (action.id == opponents_pre_term_complete_id) {
        // This event opens the building but leaves `complete` and the countdown as they are.
        reopen_building();
    } else if (action.id == cheat_tasks_complete_id) {
        // The cheat completes at once, without the countdown.
        reopen_building();
        complete = true;
    }
}

std::u16string RemoveCloudsTaskSceneObject::description() const
{
    return task_text("remove_clouds");
}

// --- The repaired home ------------------------------------------------------------

void RepairHomeTaskSceneObject::activate()
{
    PlainTaskSceneObject::activate();
    action_registrator = subscribe(*this, {home_repaired_id});
}

void RepairHomeTaskSceneObject::on_action(const logic::BaseAction& action)
{
    // One event is enough. Repairs made before activation do not count, as the subscription starts
    // there.
    if (!complete && action.id == home_repaired_id)
        complete = true;
}

std::u16string RepairHomeTaskSceneObject::description() const
{
    return task_text("repair_home");
}

// --- A skill value ----------------------------------------------------------------

void SkillValueTaskSceneObject::activate()
{
    PlainTaskSceneObject::activate();
    // Back to the defaults, so a task activated again without a property holder does not keep the
    // former goal.
    skill_name.clear();
    value = 0.0f;
    if (!property_holder)
        return;
    skill_name = property_holder->text("skill_name", "", properties::make_value_updater(skill_name));
    if (design_selecters_on())
        register_selecter(property_holder->name(), "skill_name",
                          make_picker("skills", PickerArgs::flags(false, false)));
    value = property_holder->get_float("value", 0.0f, properties::make_value_updater(value));
}

void SkillValueTaskSceneObject::on_update(float dt)
{
    vanto::ScopeProfiler scope("SkillValueTaskSceneObject::on_update");
    PlainTaskSceneObject::on_update(dt);
    const Scene* s = town_of(*this);
    if (complete || s == nullptr || !s->hero())
        return;
    // Reaching the value exactly is enough: with a goal of 10, a skill of 9.5 leaves the task open
    // and 10 completes it. A later drop of the skill is not looked at, since the test above
    // returns first.
    if (s->hero()->skills.value(skill_name) >= value)
        complete = true;
}

std::u16string SkillValueTaskSceneObject::description() const
{
    quobel::Skin::Replacements params;
    params[u"%skill_name%"] = clouds_task_skin_text("root/skill_names/@" + skill_name);
    set_text_param_float(u"%value%", params, value);
    return task_text("skill_value", params);
}

// --- A night's sleep --------------------------------------------------------------

void SleepTaskSceneObject::activate()
{
    PlainTaskSceneObject::activate();
    action_registrator = subscribe(*this, {sleepped_id});
}

void SleepTaskSceneObject::on_action(const logic::BaseAction& action)
{
    // Any "sleepped" event completes the task; there is no count of nights.
    if (!complete && action.id == sleepped_id)
        complete = true;
}

std::u16string SleepTaskSceneObject::description() const
{
    return task_text("sleep");
}

// --- A duel against one opponent ----------------------------------------------------

void SpecialDuelWinTaskSceneObject::activate()
{
    PlainTaskSceneObject::activate();
    opponent_name.clear();
    if (property_holder) {
        opponent_name = property_holder->text("opponent_name", "", properties::make_value_updater(opponent_name));
        if (properties::property_value_selecters() != nullptr)
            register_selecter(property_holder->name(), "opponent_name", make_picker("special_duel_opponents"));
    }
    action_registrator = subscribe(*this, {duel_win_id});
}

void SpecialDuelWinTaskSceneObject::on_action(const logic::BaseAction& action)
{
    if (complete || action.id != duel_win_id)
        return;
    // The event is used for its id alone; the opponent is read from the town's current duel, which
    // must still hold him when the event is handled. An empty `opponent_name` is no wildcard here:
    // it is compared like any other name.
    const Scene* s = town_of(*this);
    if (s != nullptr && s->duel_opponents() && s->duel_opponents()->duel.opponent.name() == opponent_name)
        complete = true;
}

std::u16string SpecialDuelWinTaskSceneObject::description() const
{
    quobel::Skin::Replacements params;
    Scene* s = town_of(*this);
    if (!opponent_name.empty())
        params[u"%opponent_name%"] = s != nullptr ? s->characters().get_character_name(opponent_name)
                                                  : widen(opponent_name);
    // Does not go through task_text, which would skip formatting when `params` is empty, as it is
    // without an opponent name.
    quobel::Skin* skin = quobel::Skin::instance();
    const std::string key = "root/tasks/@special_duel_win";
    return skin ? skin->format_text(key, params) : widen(key);
}

} // namespace vanto::quobel_game::vor_lane
