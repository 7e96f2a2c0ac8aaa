/*
 * Runs a staged river-healing goal and two goals that poll a threshold. The river goal moves
 * through saved flags: the map is switched to its polluted look, then on_update plays the
 * pollution animation and opens the help dialog, a spell action starts the purification, and a
 * later update shows the healed river and completes the task. The running animation is shared
 * between these steps, and its death, or its absence, is the signal to go on. The home and job
 * goals compare the scene's current level or work count with the required one on update.
 */
#include "game/tasks/RiverHomeJobTasks.h"

#include "game/base/GameEvents.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/base/DesignPickers.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game/base/ActionRecords.h"
#include "game/tasks/SavedParts.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/RenderableSceneObject.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/render/Animation3DRenderable.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueUpdater.h"

#include <limits>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

// Without a skin the key itself is returned, so a caller still gets a visible text.
std::u16string task_text(const std::string& kind)
{
    const std::string key = "root/tasks/@" + kind;
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(key) : widen(key);
}

// The fallback returns the plain key; the replacements are used only when there is a skin.
std::u16string task_text(const std::string& kind, const quobel::Skin::Replacements& params)
{
    const std::string key = "root/tasks/@" + kind;
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->format_text(key, params) : widen(key);
}

// Takes a whole key, since the names of levels and jobs lie outside "root/tasks/".
std::u16string river_task_skin_text(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(key) : widen(key);
}

// Accepts null so that the result of a name search can be passed in directly.
void show_object(const std::shared_ptr<RenderableSceneObject>& object, bool shown)
{
    if (object)
        object->set_visible(shown);
}

} // namespace

// Searches in the scene's order and returns the first match. Objects of other types are skipped
// even if they bear the name, and null means nothing was found.
std::shared_ptr<RenderableSceneObject> find_renderable_object(const std::string& name, const logic::BaseScene& scene)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i) {
        auto object = std::dynamic_pointer_cast<RenderableSceneObject>(scene.object_at(i));
        if (object && object->name() == name)
            return object;
    }
    return nullptr;
}

// True when no dialog, task screen, winner screen, progress screen or news is up and the hero is
// in no building. A missing task list or hero does not count as a hindrance.
bool task_map_quiet(const Scene& scene)
{
    if (scene.dialog_manager().control() != nullptr)
        return false;
    if (const TasksSceneObject* tasks = scene.tasks().get())
        if (tasks->task_screen_shown_or_due() || tasks->winner_screen_shown() || tasks->task_progress_screen_shown())
            return false;
    if (scene.hero() && scene.hero()->news_shown())
        return false;
    return scene.visited_building().empty();
}

// --- The river -------------------------------------------------------------------

HealRiverTaskSceneObject::HealRiverTaskSceneObject() = default;

HealRiverTaskSceneObject::HealRiverTaskSceneObject(std::string task_set, std::string id)
    : BaseTaskSceneObject(std::move(task_set), std::move(id))
{
}

HealRiverTaskSceneObject::~HealRiverTaskSceneObject()
{
    // The handlers hold a bare this pointer, so their registration goes before the rest of the
    // object.
    action_registrator.reset();
    river_renderable_.reset();
}

void HealRiverTaskSceneObject::write(io::OStream& stream) const
{
    // The version comes before the base part, and read takes the parts in this same order. The
    // animation is not saved: a task loaded with purification_started set has none, so its next
    // update finishes the healing at once.
    stream.write_u32(version);
    BaseTaskSceneObject::write(stream);
    stream << map_prepared << dialog_shown << pollution_started << purification_started;
}

void HealRiverTaskSceneObject::read(io::IStream& stream)
{
    const std::uint32_t v = read_untested_version(stream);
    // A failed version read leaves the task's fields as they were.
    if (!stream.good())
        return;
    BaseTaskSceneObject::read(stream);
    stream >> map_prepared >> dialog_shown;
    // The version word counts as signed: a negative one is older than 1.
    if (static_cast<std::int32_t>(v) >= 1) {
        stream >> pollution_started >> purification_started;
    } else {
        // A save from before the stages were kept: its pollution was shown.
        pollution_started = true;
    }
}

Scene* HealRiverTaskSceneObject::town() const
{
    // Null both when there is no scene and when the scene is of another type, so callers need one
    // test.
    return dynamic_cast<Scene*>(scene());
}

std::shared_ptr<quobel::a3d::Animation> HealRiverTaskSceneObject::find_animation(const std::string& name) const
{
    const Scene* s = town();
    return s ? s->scene_animation(name) : nullptr;
}

void HealRiverTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    // Earlier handlers are dropped first, so a repeated activation does not answer an action
    // twice, and the early return below leaves none behind.
    action_registrator.reset();
    if (scene() == nullptr || scene()->game() == nullptr || scene()->game()->session() == nullptr)
        return;
    action_registrator = std::make_shared<logic::PacketActionRegistrator>(dispatcher());
    for (const vanto::NameId& id : {spell_applied_id, opponents_pre_term_complete_id, cheat_tasks_complete_id})
        action_registrator->add_handler(id, [this](const logic::BaseAction& a) { on_action(a); });
}

void HealRiverTaskSceneObject::deactivate()
{
    BaseTaskSceneObject::deactivate();
    // Only the animation is dropped. If the purification was running its flag stays set, and the
    // next update, finding no animation, completes the task.
    drop_renderable();
    action_registrator.reset();
}

void HealRiverTaskSceneObject::on_resources_loaded()
{
    // The flag is saved with the task, so loading a game does not bring the polluted map back over
    // a river already healed.
    if (map_prepared)
        return;
    map_prepared = true;
    if (scene() == nullptr)
        return;
    show_object(find_renderable_object(clean_map, *scene()), false);
    show_object(find_renderable_object(polluted_map, *scene()), true);
}

void HealRiverTaskSceneObject::drop_renderable()
{
    // Releasing the pointer alone would not end an animation that the scene still holds, so it is
    // killed first.
    if (river_renderable_)
        river_renderable_->kill();
    river_renderable_.reset();
}

void HealRiverTaskSceneObject::start_animation(const std::string& name)
{
    // The old animation goes before the new one is looked up. If the name is not found, none is
    // left, and on_update treats that stage as already played.
    drop_renderable();
    std::shared_ptr<quobel::a3d::Animation> animation = find_animation(name);
    if (!animation)
        return;
    auto renderable = std::make_shared<Animation3DRenderable>();
    renderable->set_animation(animation);
    // on_update waits for the renderable to be dead before it moves on, so the animation has to
    // end itself.
    renderable->set_kill_when_done();
    renderable->set_level(std::numeric_limits<std::int32_t>::max());
    river_renderable_ = renderable;
    if (scene() != nullptr && scene()->game() != nullptr && scene()->game()->session() != nullptr)
        scene()->game()->dispatcher().dispatch(make_add_renderable_action(renderable, 0, 0));
}

void HealRiverTaskSceneObject::on_update(float dt)
{
    BaseTaskSceneObject::on_update(dt);
    Scene* s = town();
    const auto quiet = [s] { return s != nullptr && task_map_quiet(*s); };
    // Once the spell has begun the purification, or the river is healed,
    // neither the pollution nor the call for help comes any more: they
    // would replace the purification or ask for what is done.
    const bool healing = purification_started || complete;
    // The flag is set as the animation starts, so the pollution is played once; until the map is
    // quiet this stage just waits for a later update.
    if (!pollution_started && !healing && quiet()) {
        pollution_started = true;
        start_animation(pollution_animation);
    }
    // The dialog waits for the pollution animation to end. If there was no animation to play, both
    // stages can pass in one update. Since quiet() is false for a null scene, s can be
    // dereferenced inside.
    if (!dialog_shown && pollution_started && !healing && (!river_renderable_ || river_renderable_->is_dead()) &&
        quiet()) {
        dialog_shown = true;
        show_dialog(help_dialog, *s, 0.0f);
    }
    if (river_renderable_ && river_renderable_->is_dead())
        river_renderable_.reset();
    // Completion waits for the purification animation, so the clean map does not appear under it
    // too early. Setting complete keeps healing true in later updates although
    // purification_started is cleared here.
    if (purification_started && (!river_renderable_ || river_renderable_->is_dead())) {
        purification_started = false;
        show_healed_river();
        complete = true;
    }
}

void HealRiverTaskSceneObject::on_action(const logic::BaseAction& action)
{
    if (complete)
        return;
    if (action.id == spell_applied_id) {
        const auto& spell = static_cast<const logic::SpellAppliedAction&>(action);
        // A second cast while the purification runs is ignored, as it would restart the animation.
        if (purification_started || spell.kind != "global" || spell.spell != "obrazec")
            return;
        start_animation(purification_animation);
        purification_started = true;
    } else if (action.id == opponents_pre_term_complete_id || action.id == cheat_tasks_complete_id) {
        // The map changes at once, without the animation, and complete is not touched here.
        show_healed_river();
    }
}

void HealRiverTaskSceneObject::show_healed_river()
{
    if (scene() == nullptr)
        return;
    show_object(find_renderable_object(clean_map, *scene()), true);
    // Once removed, the polluted map is no longer found, so a second call merely shows the clean
    // map again. The local shared pointer keeps the object alive during remove_object, which is
    // given a raw pointer.
    if (auto river = find_renderable_object(polluted_map, *scene())) {
        river->set_visible(false);
        scene()->remove_object(river.get());
    }
}

std::u16string HealRiverTaskSceneObject::description() const
{
    return task_text("heal_river");
}

// --- The home's upgrade level ------------------------------------------------------

void HomeUpgradeTaskSceneObject::activate()
{
    PlainTaskSceneObject::activate();
    // Serves as the value when there is no property holder. Otherwise get_int supplies it, and the
    // updater writes later changes of the property into the field.
    need_level = 1;
    if (property_holder)
        need_level = static_cast<std::uint32_t>(property_holder->get_int(
            "need_level", 1, properties::make_property_value_updater<int>([this](int value) {
                need_level = static_cast<std::uint32_t>(value);
            })));
}

void HomeUpgradeTaskSceneObject::on_update(float dt)
{
    vanto::ScopeProfiler scope("HomeUpgradeTaskSceneObject::on_update");
    PlainTaskSceneObject::on_update(dt);
    const Scene* s = dynamic_cast<const Scene*>(scene());
    if (complete || s == nullptr || !s->home_upgrade())
        return;
    const std::int32_t level = s->home_upgrade()->level();
    // The sign is tested before the cast because -1 would become 4294967295 and satisfy any
    // requirement. With need_level 2, level 1 waits and level 2 completes.
    if (level >= 0 && static_cast<std::uint32_t>(level) >= need_level)
        complete = true;
}

std::u16string HomeUpgradeTaskSceneObject::description() const
{
    quobel::Skin::Replacements params;
    // The level is part of the key, so need_level 2 looks up "root/home_upgrade_names/@level_2".
    params[u"%level_name%"] = river_task_skin_text("root/home_upgrade_names/@level_" + std::to_string(need_level));
    return task_text("home_upgrade", params);
}

// --- Expert at a job ---------------------------------------------------------------

Scene* JobExpertTaskSceneObject::town() const
{
    return dynamic_cast<Scene*>(scene());
}

void JobExpertTaskSceneObject::activate()
{
    PlainTaskSceneObject::activate();
    // Cleared so that a task without a property holder does not keep an old job name.
    job_name.clear();
    if (property_holder) {
        job_name = property_holder->text("job_name", "", properties::make_value_updater(job_name));
        if (properties::property_value_selecters() != nullptr)
            register_selecter(property_holder->name(), "job_name", make_picker("jobs"));
    }
}

void JobExpertTaskSceneObject::on_update(float dt)
{
    vanto::ScopeProfiler scope("JobExpertTaskSceneObject::on_update");
    PlainTaskSceneObject::on_update(dt);
    const Scene* s = town();
    if (complete || s == nullptr || !s->jobs())
        return;
    const JobsSceneObject::JobDataProp* job = s->jobs()->find_job(job_name);
    // An unknown job leaves the goal open. With times_to_expert at 5, four turns of work are not
    // enough and the fifth completes it.
    complete = job != nullptr && s->jobs()->times_worked(job_name) >= job->times_to_expert;
}

std::u16string JobExpertTaskSceneObject::description() const
{
    quobel::Skin::Replacements params;
    params[u"%job_name%"] = river_task_skin_text("root/job_names/@" + job_name);
    return task_text("job_expert", params);
}

std::string JobExpertTaskSceneObject::target_name() const
{
    const Scene* s = town();
    // The target is the building where the job is done, looked up afresh on each call so that it
    // follows a changed job_name; it is empty when the job is not found.
    const JobsSceneObject::JobDataProp* job = s && s->jobs() ? s->jobs()->find_job(job_name) : nullptr;
    return job ? job->building : std::string();
}

} // namespace vanto::quobel_game::vor_lane
