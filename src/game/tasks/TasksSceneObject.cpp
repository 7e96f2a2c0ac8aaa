/*
 * Runs the chain of task sets: a script action activates a set, its tasks are made from the
 * level's properties, and the update watches until the hero or all opponents have finished. Then
 * end_set() opens the winner screen over the trophy room and pays the rewards once; after that the
 * update records the trophy and runs the set's closing actions, which may activate the next set.
 * What is still due, such as the task list, the start actions or the final screen, is saved as
 * flags that the update acts on. Scripts run inside that update change the same members, so the
 * order of its steps matters.
 */
#include "game/tasks/TasksSceneObject.h"

#include "game/base/ExitSurveyOffer.h"
#include "game/base/GameEvents.h"
#include "game/base/Options.h"
#include "game/catalogues/Catalogues.h"
#include "game/base/DesignPickers.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/base/ControlMovers.h"
#include "game/scene/Helpers.h"
#include "game/music/MusicPlayer.h"
#include "game/scene/ActionScripts.h"
#include "game/scene/Scene.h"
#include "game/base/ActionRecords.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/session/ScreenMakers.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/DuelFoodJobFunTasks.h"
#include "game/tasks/CurrentTasksIcon.h"
#include "game/tasks/SavedParts.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/Properties.h"
#include "game_framework/logic/BaseGameSession.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Channels.h"
#include "framework/app/KivoAppBase.h"
#include "framework/display/DDInterface.h"
#include "vanto/io/SharedRefs.h"
#include "vanto/properties/ValueUpdater.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

// Rewards are indexed by place from 0, so entries 0 to 4 pay and a higher place gets nothing.
constexpr std::size_t places_rewarded = 5;
// The number of entries in opponent_days_; when a load leaves fewer, activate() works them out
// again.
constexpr std::size_t limited_places = 4;

void write_flag(io::OStream& stream, bool flag)
{
    stream << flag;
}

void release_display_textures()
{
    if (Kivo::gApp != nullptr)
        if (Kivo::DDInterface* display = Kivo::gApp->GetDDInterface())
            display->ReleaseTextures();
}

// Null for any missing link, so callers test just the result.
GameSession* session_of(const Scene* scene)
{
    return scene && scene->game() ? dynamic_cast<GameSession*>(scene->game()->session()) : nullptr;
}

} // namespace

TasksSceneObject::TasksSceneObject() = default;

TasksSceneObject::~TasksSceneObject()
{
    if (tasks_icon_)
        tasks_icon_->kill();
}

bool TasksSceneObject::winner_screen_done() const
{
    return winner_screen_ != nullptr && screen_closed(winner_screen_.get());
}

// Null both without a room and for a room that is no ceremony, so each caller tests it.
TrophyCeremony* TasksSceneObject::ceremony() const
{
    return dynamic_cast<TrophyCeremony*>(trophy_room_.get());
}

// The screen's own position is where it comes to rest, so it must be read before set_position()
// moves the screen away. It starts its full height above the top edge: a screen 600 high that
// rests at 100, 50 starts at 100, -600. The mover is made once and shared by the screens, which it
// tells apart by name.
void TasksSceneObject::slide_in(const char* name, quobel::Control& screen)
{
    if (!screen_mover_)
        screen_mover_ = std::make_shared<MoveControlsController>("root/common/arrive_controllers/interface_screens",
                                                                 quobel::common_property_manager_id);
    post(logic::AttachControlAction(&screen, 2, 0));
    const math::Point2<int> shown = screen.position();
    const math::Point2<int> hidden{shown.x, -screen.dimensions().height};
    screen_mover_->add_control(name, &screen, shown, hidden);
    screen.set_position(hidden);
    screen_mover_->show(name);
}

void TasksSceneObject::release_hidden_screens()
{
    // A screen counts as gone only when it is hidden and not on its way in. slide_in() starts each
    // screen at the hidden position, and the second test keeps it from being dropped before it
    // arrives.
    const auto hidden = [this](const char* name) {
        return !screen_mover_ || (screen_mover_->is_hidden(name) && !screen_mover_->is_showing(name));
    };
    if (tasks_screen_ && hidden(tasks_screen_name)) {
        // Letting the list go also ends its claim on the map: map_quiet() stays false for as long
        // as the flag is set.
        tasks_screen_.reset();
        tasks_screen_due_ = false;
    }
    if (task_progress_screen_ && hidden(task_progress_screen_name))
        task_progress_screen_.reset();
}

// The fields follow each other in the order of the versions that brought them, and read() relies
// on it. A new field belongs at the end, under a higher version.
void TasksSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    write_scene_object_part(stream);
    stream.write_u32(static_cast<std::uint32_t>(task_set_history_.size()));
    for (const TaskSetRecord& record : task_set_history_) {
        // Each record has a version word of its own; 1 says that a place follows the start day.
        stream.write_u32(1);
        stream.write_string(record.name);
        stream << record.start_day;
        stream << record.place;
    }
    stream.write_u32(static_cast<std::uint32_t>(tasks_.size()));
    for (const std::shared_ptr<BaseTaskSceneObject>& task : tasks_)
        stream << task;
    write_flag(stream, set_finished_);
    write_flag(stream, tasks_screen_due_);
    stream.write_u32(static_cast<std::uint32_t>(opponent_days_.size()));
    for (float days : opponent_days_)
        stream << days;
    write_flag(stream, rewarded_);
    write_flag(stream, on_start_pending_);
    write_trophy_list(trophies_, stream);
    write_flag(stream, final_set_);
    write_flag(stream, final_screen_due_);
}

// Later fields are read only from the version that brought them: 1 the list's flag, 2 the
// opponents' days, 3 rewarded_, 4 the start actions' flag, 5 the trophies, 6 the final set and 7
// the final screen. An older block leaves those members as they are. The list loops return at the
// first entry that fails, and what was read until then stays.
void TasksSceneObject::read(io::IStream& stream)
{
    const std::uint32_t v = read_version(stream, version);
    if (!stream.good())
        return;
    read_scene_object_part(stream);

    task_set_history_.clear();
    std::uint32_t count = 0;
    if (stream.read_count(count, true, 12)) {
        // The count comes from the stream, so room for at most 256 records is reserved ahead; a
        // longer list still loads and grows as it is read.
        task_set_history_.reserve(std::min<std::uint32_t>(count, 256));
        for (std::uint32_t i = 0; i < count; ++i) {
            TaskSetRecord record;
            record.place = 0; // a record of version 0 has none
            std::uint32_t record_version = 0;
            stream.read_u32(record_version);
            stream.read_string(record.name);
            stream >> record.start_day;
            if (record_version >= 1)
                stream >> record.place;
            if (!stream.good())
                return;
            task_set_history_.push_back(std::move(record));
        }
    }
    if (!stream.good())
        return;

    tasks_.clear();
    if (stream.read_count(count, true, 4)) {
        tasks_.reserve(std::min<std::uint32_t>(count, 256));
        for (std::uint32_t i = 0; i < count; ++i) {
            std::shared_ptr<BaseTaskSceneObject> task;
            stream >> task;
            if (!stream.good())
                return;
            // An empty pointer is left out, as the update and make_trophy() use each task without
            // testing it.
            if (task)
                tasks_.push_back(std::move(task));
        }
    }
    if (!stream.good())
        return;
    stream >> set_finished_;
    if (v >= 1)
        stream >> tasks_screen_due_;
    // Kept apart from the flag itself so that the update reopens the list once after a load, and
    // not whenever a list is due.
    list_due_when_saved_ = tasks_screen_due_;
    if (v >= 2) {
        opponent_days_.clear();
        if (stream.read_count(count, true, 4)) {
            opponent_days_.reserve(std::min<std::uint32_t>(count, 256));
            for (std::uint32_t i = 0; i < count; ++i) {
                float days = 0.0f;
                stream >> days;
                if (!stream.good())
                    return;
                opponent_days_.push_back(days);
            }
        }
    }
    if (v >= 3)
        stream >> rewarded_;
    if (v >= 4)
        stream >> on_start_pending_;
    if (v >= 5 && stream.good()) {
        std::uint32_t trophies_version = 0;
        stream.read_u32(trophies_version);
        if (stream.good())
            read_trophy_list(trophies_, stream);
    }
    if (v >= 6 && stream.good())
        stream >> final_set_;
    if (v >= 7 && stream.good())
        stream >> final_screen_due_;
}

Scene* TasksSceneObject::town() const
{
    return dynamic_cast<Scene*>(scene());
}

std::string TasksSceneObject::scene_name() const
{
    return scene() ? scene()->name() : std::string();
}

std::string TasksSceneObject::sets_path() const
{
    return "root/scenes/" + scene_name() + "/tasks";
}

// The level's properties are found under the scene's name. Without them the result is null, and
// callers fall back to their defaults or leave their lists empty.
std::shared_ptr<quobel::QuobelPropertyHolder> TasksSceneObject::make_holder(const std::string& node) const
{
    const std::string id = scene_name();
    if (id.empty() || quobel::PropertyManagers::find_by_id(id) == nullptr)
        return nullptr;
    return std::make_shared<quobel::QuobelPropertyHolder>(node, id);
}

// The last record of the history is the current set, and it stays so after the set is finished,
// until another one is activated.
std::string TasksSceneObject::current_task_set() const
{
    return task_set_history_.empty() ? std::string() : task_set_history_.back().name;
}

// The bonus is a fraction of the hero's greatest morale: with a bonus of 0.9 and a maximum of 100
// the second place earns 90.
float TasksSceneObject::morale_reward(unsigned place) const
{
    if (place >= morale_bonuses_.size())
        return 0.0f;
    const HeroSceneObject* hero = town() ? town()->hero().get() : nullptr;
    return hero ? hero->max_morale() * morale_bonuses_[place] : 0.0f;
}

// At difficulty 1 the score is a tenth higher, so 800 becomes 880. The half added before the cast
// rounds to the nearest whole score.
std::uint32_t TasksSceneObject::score_reward(unsigned place) const
{
    if (place >= score_bonuses_.size())
        return 0;
    const Game* game = town() ? dynamic_cast<const Game*>(town()->game()) : nullptr;
    const float k = game && game->difficulty == 1 ? 1.1f : 1.0f;
    return static_cast<std::uint32_t>(static_cast<float>(score_bonuses_[place]) * k + 0.5f);
}

void TasksSceneObject::activate()
{
    SceneObject::activate();
    tasks_holder_ = make_holder(sets_path());
    // The tables get their full size before the loop, since the updaters below are bound to single
    // elements and a later growth could move those.
    morale_bonuses_.assign(places_rewarded, 0.0f);
    score_bonuses_.assign(places_rewarded, 0);
    for (std::size_t i = 0; i < places_rewarded; ++i) {
        // Without values in the level the five places earn 1.0, 0.9, 0.8, 0.7 and 0.6 of the
        // morale, and 1000, 800, 600, 400 and 200 points.
        const float morale_default = 1.0f - 0.1f * static_cast<float>(i);
        const int score_default = 1000 - 200 * static_cast<int>(i);
        const std::string n = std::to_string(i + 1);
        if (!tasks_holder_) {
            morale_bonuses_[i] = morale_default;
            score_bonuses_[i] = static_cast<std::uint32_t>(score_default);
            continue;
        }
        morale_bonuses_[i] = tasks_holder_->get_float("morale_bonus_" + n, morale_default,
                                                      properties::make_value_updater(morale_bonuses_[i]));
        // The table is unsigned while the property is an int, so the updater converts the value
        // instead of being bound to the element. It captures the index by value, as the loop has
        // moved on by the time a change comes.
        score_bonuses_[i] = static_cast<std::uint32_t>(tasks_holder_->get_int(
            "score_bonus_" + n, score_default, properties::make_property_value_updater<int>([this, i](int value) {
                score_bonuses_[i] = static_cast<std::uint32_t>(value);
            })));
    }

    // Dropped first, so that a second activation does not hear each action twice and one outside a
    // session hears none.
    action_registrator_.reset();
    if (in_session()) {
        action_registrator_ = std::make_shared<logic::PacketActionRegistrator>(dispatcher());
        action_registrator_->add_handler(cheat_tasks_complete_id, [this](const logic::BaseAction& a) { on_action(a); });
        action_registrator_->add_handler(custom_action_id, [this](const logic::BaseAction& a) { on_action(a); });
    }

    // A save made before the day limits were kept has none: the set's node
    // gives them again, so that the opponents do not count as finished.
    if (!current_task_set().empty() && opponent_days_.size() < limited_places) {
        set_holder_ = make_holder(sets_path() + "/" + current_task_set() + "/tasks");
        bind_opponent_days();
    }
    // The action lists are not saved, only the set's name, so they are loaded again from the level
    // here.
    load_action_list("on_complete", on_complete_actions_, on_complete_holder_);
    load_action_list("on_start", on_start_actions_, on_start_holder_);
    // A game left on its final screen (or in the last trophy room before
    // it) comes back to that screen.
    final_screen_to_reopen_ = final_screen_due_ && !final_screen_;
}

// Lets go of the listed screens, the icon and the holders but leaves the saved flags as they are,
// so a final screen that is still due opens again after the next activation.
void TasksSceneObject::deactivate()
{
    SceneObject::deactivate();
    tasks_holder_.reset();
    tasks_screen_.reset();
    task_progress_screen_.reset();
    winner_screen_.reset();
    winner_screen_shown_ = false;
    if (final_screen_)
        final_screen_->detach();
    final_screen_.reset();
    on_complete_holder_.reset();
    on_start_holder_.reset();
    set_holder_.reset();
    action_registrator_.reset();
    if (tasks_icon_)
        tasks_icon_->kill();
    tasks_icon_.reset();
}

void TasksSceneObject::on_resources_loaded()
{
    if (tasks_icon_)
        tasks_icon_->kill();
    tasks_icon_.reset();
    Scene* s = town();
    if (s == nullptr || !in_session())
        return;
    tasks_icon_ = std::make_shared<CurrentTasksIconRenderable>(*s);
    post(logic::AddRenderableAction(tasks_icon_, 0, 1));
}

// The list is emptied before anything else, so no actions of the former set remain when there is
// no current set or no level to read from.
void TasksSceneObject::load_action_list(const std::string& key, std::vector<NamedProperties>& actions,
                                        std::shared_ptr<quobel::QuobelPropertyHolder>& holder)
{
    actions.clear();
    holder.reset();
    const std::string set = current_task_set();
    if (set.empty())
        return;
    holder = make_holder(sets_path() + "/" + set + "/" + key);
    if (!holder)
        return;
    // The updater gets copies of the two names and a bare pointer to the list, so it does not
    // depend on this call's locals. The list passed in must live as long as the holder, which is
    // why both are members.
    const std::string node = holder->name();
    const std::string manager = holder->manager_id();
    std::vector<NamedProperties>* target = &actions;
    // The returned text is not used: the list is filled by the updater alone, which empties it
    // first so that a changed property replaces the actions instead of adding to them.
    holder->text("actions", "",
                 properties::make_property_value_updater<const std::string&>(
                     [target, node, manager](const std::string& list) {
                         target->clear();
                         load_actions(node, list, manager, *target);
                     }));
}

void TasksSceneObject::remove_tasks()
{
    // The member list is emptied before the scene lets the tasks go, so code that looks at it
    // meanwhile finds no half-removed set. The local vector keeps each task alive until
    // remove_object() has returned.
    const std::vector<std::shared_ptr<BaseTaskSceneObject>> old = std::move(tasks_);
    tasks_.clear();
    if (scene() == nullptr)
        return;
    for (const std::shared_ptr<BaseTaskSceneObject>& task : old)
        scene()->remove_object(task.get());
}

// A key in the set's node wins over the default worked out here. Each default grows from the one
// before by the factor 1 + n / 5: from a base of 10 the four are 10, 12, 16.8 and 26.88. The base
// is 1, or in design mode the sum over the tasks, so the tasks must have been made before this
// runs. The vector gets its full size first because the updaters are bound to its elements.
void TasksSceneObject::bind_opponent_days()
{
    opponent_days_.resize(limited_places, 0.0f);
    const Game* game = town() ? dynamic_cast<const Game*>(town()->game()) : nullptr;
    const bool hardcore = game && game->difficulty == 1;
    const bool design = design_mode_value.value();
    float c = 1.0f;
    // Design mode: the set's base is the sum of its tasks' "opponent_days",
    // which leave the level file once they are summed.
    vanto::properties::PropertyManager* level = scene() ? quobel::PropertyManagers::find_by_id(scene()->name()) : nullptr;
    if (design && level != nullptr) {
        c = 0.0f;
        for (const std::shared_ptr<BaseTaskSceneObject>& task : tasks_)
            if (vanto::properties::Properties* node = task ? level->find(task->node_path()) : nullptr)
                if (vanto::properties::Property* days = node->find("opponent_days")) {
                    c += static_cast<float>(std::atof(days->value().c_str()));
                    days->set_not_saved(true);
                }
    }
    for (std::size_t n = 0; n < limited_places; ++n) {
        c = static_cast<float>(static_cast<double>(c) * (1.0 + static_cast<double>(n) / 5.0));
        std::string key = "opponent_days_" + std::to_string(n + 1);
        // Hardcore reads keys of its own, such as hardcore_opponent_days_1. In design mode their
        // default is half the plain key's value, so 12 gives 6; the plain key is read through a
        // short-lived holder without an updater.
        if (hardcore) {
            if (design && set_holder_) {
                quobel::QuobelPropertyHolder plain(set_holder_->name(), set_holder_->manager_id());
                c = 0.5f * plain.get_float(key, c);
            }
            key = "hardcore_" + key;
        }
        if (set_holder_)
            opponent_days_[n] = set_holder_->get_float(key, c, properties::make_value_updater(opponent_days_[n]));
        else
            opponent_days_[n] = c;
    }
}

// The old tasks go first, then the record, the new tasks, the start day and the day limits follow,
// each needing the one before or the set's name. An empty name adds no record and only leaves the
// list of tasks empty, and the update does not end a set that has no tasks.
void TasksSceneObject::activate_task_set(const std::string& name)
{
    vanto::ScopeProfiler scope("TasksSceneObject::activate_task_set");
    set_finished_ = false;
    rewarded_ = false;
    remove_tasks();
    set_holder_.reset();
    if (!name.empty()) {
        on_start_pending_ = true;
        // The record goes in before the task list is read, because read_task_list() takes the
        // set's name from it. The start day is filled in below, and the place of -1 is replaced
        // when the set is finished.
        task_set_history_.push_back({name, 0.0f, -1});
        if (const properties::PropertyManager* level = quobel::PropertyManagers::find_by_id(scene_name());
            level != nullptr && level->find(sets_path() + "/" + name) == nullptr &&
            level->find(sets_path() + "/" + name + "/tasks") == nullptr)
            vanto::warning_log().line() << "tasks: the level has no task set \"" << name << "\"" << std::endl;
        set_holder_ = make_holder(sets_path() + "/" + name + "/tasks");
        if (set_holder_) {
            // The tasks are made by the updater, which makes them all anew when the text of the
            // list changes.
            set_holder_->text("tasks", "",
                              properties::make_property_value_updater<const std::string&>(
                                  [this](const std::string& list) { read_task_list(list); }));
            if (design_selecters_on())
                register_selecter(set_holder_->name(), "tasks", make_picker("task_kinds"));
        }

        float start = 0.0f;
        if (const Scene* s = town()) {
            start = static_cast<float>(s->day_number());
            if (const HeroSceneObject* hero = s->hero().get()) {
                const float max_units = hero->max_time_units();
                // Adds the fraction of the day that is gone: on day 3, with 25 of 100 time units,
                // the set starts at 3.75. The test avoids a division by zero.
                start += max_units > 0.0f ? 1.0f - hero->params.time_units / max_units : 0.0f;
            }
        }
        task_set_history_.back().start_day = start;
        bind_opponent_days();
    }
    load_action_list("on_complete", on_complete_actions_, on_complete_holder_);
    load_action_list("on_start", on_start_actions_, on_start_holder_);
}

void TasksSceneObject::read_task_list(const std::string& text)
{
    remove_tasks();
    const std::string set = current_task_set();
    for (const std::string& id : split_list(text)) {
        std::shared_ptr<BaseTaskSceneObject> task = create_task(set, id);
        if (!task) {
            vanto::warning_log().line() << "tasks: the task set \"" << set << "\" names the task \"" << id
                                        << "\", which is no kind of task; it is left out" << std::endl;
            continue;
        }
        if (scene())
            scene()->add_object(task);
        tasks_.push_back(task);
        // An update of no time lets the task look at the town at once, after it has joined the
        // scene and the list. One whose goal is already met, such as the newspaper task for a
        // subscriber, can thus be complete from the start.
        task->on_update(0.0f);
    }
}

// The task takes the current set's name in place of the one it came with. Unlike the tasks made
// from a list, it gets no first update here.
void TasksSceneObject::add_task(const std::shared_ptr<BaseTaskSceneObject>& task)
{
    if (!task)
        return;
    task->task_set_name = current_task_set();
    if (scene())
        scene()->add_object(task);
    tasks_.push_back(task);
}

bool TasksSceneObject::in_session() const
{
    return scene() && scene()->game() && scene()->game()->session();
}

// Outside a session the action is dropped without notice, so callers need no test of their own.
void TasksSceneObject::post(const logic::BaseAction& action)
{
    if (in_session())
        dispatcher().dispatch(action);
}

void TasksSceneObject::run_named_action(const std::string& name,
                                        const std::vector<std::pair<std::string, std::string>>& params)
{
    Scene* s = town();
    if (s == nullptr || !in_session())
        return;
    // Run now, so that every listener has heard it before the update goes on.
    NamedProperties record(name);
    for (const auto& [key, value] : params)
        record.set_string(key, value);
    run_actions(std::vector<NamedProperties>{record}, *s);
}

// The cheat is only noted here and carried out by the next update, where its place among the other
// steps is fixed. The value true takes the set through the winner and trophy screens, false
// finishes it without them.
void TasksSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.id == cheat_tasks_complete_id) {
        cheat_pending_ = true;
        cheat_with_screens_ = static_cast<const BoolAction&>(action).value;
        return;
    }
    if (action.id != custom_action_id)
        return;
    const NamedProperties& record = static_cast<const logic::CustomAction&>(action).properties;
    std::string name;
    if (record.name() == "activate_task_set") {
        if (record.get_string("name", name))
            activate_task_set(name);
    } else if (record.name() == "open_screen") {
        record.get_string("name", name);
        if (name == "tasks") {
            open_tasks_screen();
        } else if (name == "task_progress") {
            task_progress_screen_ = make_screen(task_progress_screen_maker, town());
            if (task_progress_screen_)
                slide_in(task_progress_screen_name, *task_progress_screen_);
        }
    } else if (record.name() == "close_screen") {
        // The update lets the screens go once they have slid out.
        if (tasks_screen_ && screen_mover_)
            screen_mover_->hide(tasks_screen_name);
        if (task_progress_screen_ && screen_mover_)
            screen_mover_->hide(task_progress_screen_name);
    }
}

void TasksSceneObject::open_tasks_screen()
{
    tasks_screen_ = make_screen(tasks_screen_maker, town());
    if (tasks_screen_)
        slide_in(tasks_screen_name, *tasks_screen_);
}

// The end of a set waits for this. The list's due flag counts as well as its screen, so the time
// between the request for the list and its opening is not quiet either. Without a town scene only
// the list is looked at.
bool TasksSceneObject::map_quiet() const
{
    const Scene* s = town();
    if (s != nullptr && !s->visited_building().empty())
        return false;
    if (s != nullptr && s->hero() && s->hero()->night_report)
        return false;
    // The morning paper (or its question) is read before a set that the
    // night finished celebrates, so the winner and the next list never
    // open over it.
    if (s != nullptr && s->hero() && s->hero()->news_shown())
        return false;
    if (s != nullptr && s->duel_opponents() && s->duel_opponents()->duel_screen_open())
        return false;
    return !tasks_screen_ && !tasks_screen_due_;
}

// In the final set and at difficulty 0 the opponents cannot end the set before the hero. Otherwise
// one opponent below full progress is enough for false.
bool TasksSceneObject::opponents_complete() const
{
    vanto::ScopeProfiler scope("check_for_all_opponents_complete");
    Scene* s = town();
    const Game* game = s ? dynamic_cast<const Game*>(s->game()) : nullptr;
    if (final_set_ || game == nullptr || game->difficulty == 0 || !s->opponents())
        return false;
    // Every opponent listed has finished; with none listed, all of them have.
    for (const std::string& name : s->opponents()->opponents())
        if (opponent_task_progress(*s, name) < 1.0f)
            return false;
    return true;
}

// Takes the hero's place as it is at the moment of the call. Without a town the place is
// 0xFFFFFFFF, kept as -1; turned back to unsigned it lies beyond both reward tables and earns
// nothing.
Trophies::Trophy TasksSceneObject::make_trophy() const
{
    Trophies::Trophy trophy;
    trophy.name = current_task_set();
    Scene* s = town();
    const unsigned place = s ? hero_place(*s) : 0xFFFFFFFFu;
    trophy.place = static_cast<std::int32_t>(place);
    for (const std::shared_ptr<BaseTaskSceneObject>& task : tasks_)
        trophy.tasks.push_back(task->description());
    return trophy;
}

void TasksSceneObject::open_final_screen(Scene& scene)
{
    // Set before the screen is made, so that a game saved from now on comes back to it; the update
    // clears it once the screen has closed.
    final_screen_due_ = true;
    final_screen_ = make_screen(final_screen_maker, &scene,
                                std::function<void()>([this] { post(logic::BaseAction(pop_modal_state_id)); }));
    if (!final_screen_)
        return;
    post(logic::AttachControlAction(final_screen_.get(), 2, 0));
    // Paired with the pop in the screen's callback, and therefore not reached when no screen was
    // made.
    post(logic::BaseAction(push_modal_state_id));
    // The last trophy's ceremony comes first: the credits' music waits for
    // the room's end.
    if (trophy_room_)
        final_screen_->disable();
    else if (GameSession* session = session_of(&scene))
        session->music_player().set_state(MusicPlayer::credits);
}

// Opens the celebration and pays the rewards, but does not close the set: on_update() does that
// once the winner screen is done. The room and the winner share the one modal state pushed here,
// so it must be popped once and not by each of them.
void TasksSceneObject::end_set()
{
    Scene* s = town();
    run_named_action("close_screen", {});
    winner_screen_shown_ = true;
    if (s != nullptr) {
        // The room waits under the winner's celebration until it is over.
        std::shared_ptr<Kivo::Image> picture;
        std::string character_set;
        if (HeroSceneObject* hero = s->hero().get(); hero != nullptr && hero->image) {
            picture = hero->image->create_image();
            character_set = hero->image->set_name();
        }
        // The room gets a pointer to the trophies and not a copy, so the list must stay in place
        // while the room is open. The hero's picture may be empty.
        trophy_room_ = make_screen(trophy_room_maker, s,
                                   TrophyRoomValues{picture, character_set, &trophies_,
                                                    [this] { post(logic::BaseAction(pop_modal_state_id)); }});
        if (trophy_room_) {
            trophy_room_->disable();
            post(logic::AttachControlAction(trophy_room_.get(), 2, 2));
        }
        winner_screen_ = make_screen(winner_screen_maker, s);
        if (winner_screen_)
            post(logic::AttachControlAction(winner_screen_.get(), 2, 3));
    }
    post(logic::BaseAction(push_modal_state_id));
    if (TrophyCeremony* room = ceremony())
        room->set_new_trophy(make_trophy());
    // This flag is saved while the open celebration is not, so a game loaded in between shows the
    // celebration again without paying twice. activate_task_set() clears it for the next set.
    if (rewarded_ || s == nullptr)
        return;
    rewarded_ = true;
    const unsigned place = static_cast<unsigned>(make_trophy().place);
    if (HeroSceneObject* hero = s->hero().get())
        hero->params.morale = std::min(hero->params.morale + morale_reward(place), hero->max_morale());
    if (auto* game = dynamic_cast<Game*>(s->game()))
        game->score += static_cast<std::int32_t>(score_reward(place));
    if (OpponentsSceneObject* opponents = s->opponents().get()) {
        const std::string set = current_task_set();
        for (const std::string& name : opponents->opponents()) {
            // The drawn place (from 1) is the index into the table: the
            // first drawn earns the second entry, the winner's being the
            // hero's alone.  An opponent with no place drawn (0: no record
            // of his pace) earns nothing, not the winner's entry.
            const unsigned drawn = opponents->opponent_place(name, set);
            opponents->add_score(name, drawn == 0 ? 0 : score_reward(drawn));
        }
    }
    post(logic::BaseAction(save_game_id));
}

// The steps run in a fixed order: screens that have closed, screens left due by a load, the trophy
// room, the start actions, the end of the set, the cheat and at last the closing of the set. One
// pass can therefore close a set and already activate the next, whose start actions then wait for
// a later update.
void TasksSceneObject::on_update(float dt)
{
    vanto::ScopeProfiler scope("TasksSceneObject::on_update");
    SceneObject::on_update(dt);

    // The mover runs before the release, so a screen that finishes sliding out in this update can
    // be let go in the same one.
    if (screen_mover_)
        screen_mover_->update(dt);
    release_hidden_screens();

    if (final_screen_ && screen_closed(final_screen_.get())) {
        final_screen_->detach();
        final_screen_.reset();
        final_screen_due_ = false;
        release_display_textures();
        if (GameSession* session = session_of(town()))
            session->music_player().set_state(MusicPlayer::in_game);
    }

    // Scripts run only in a running game.
    Scene* s = in_session() ? town() : nullptr;
    // A game saved while the set's task list was up, or about to come, gets
    // it back: only the list's going lets the map grow quiet again.
    if (list_due_when_saved_ && s != nullptr) {
        list_due_when_saved_ = false;
        if (tasks_screen_due_ && !tasks_screen_)
            open_tasks_screen();
    }
    if (final_screen_to_reopen_ && s != nullptr) {
        final_screen_to_reopen_ = false;
        if (final_screen_due_ && !final_screen_)
            open_final_screen(*s);
    }
    if (const TrophyCeremony* room = ceremony(); room != nullptr && room->done()) {
        // The pointer tested above belongs to this room and must not be used after the reset. A
        // final screen that was waiting under the ceremony is enabled now, and its music begins.
        trophy_room_.reset();
        if (final_screen_) {
            final_screen_->set_enabled(true);
            if (GameSession* session = session_of(town()))
                session->music_player().set_state(MusicPlayer::credits);
        } else {
            release_display_textures();
        }
        // The chain of sets has run out: the player is asked about the game.
        if (tasks_.empty())
            offer_exit_survey();
    }
    // The start actions wait until the task list has gone, no dialog is up and the newspaper is
    // closed, so that they do not open over any of them. Outside a session they stay pending.
    if (on_start_pending_ && !tasks_screen_ && s != nullptr && s->dialog_manager().control() == nullptr &&
        !(s->hero() && s->hero()->news_shown())) {
        on_start_pending_ = false;
        run_actions(on_start_actions_, *s);
    }

    if (!set_finished_ && !winner_screen_shown_) {
        // This is true for an empty list as well, so the test for tasks further down is what keeps
        // an empty set from being ended.
        bool all_complete = std::all_of(tasks_.begin(), tasks_.end(),
                                        [](const std::shared_ptr<BaseTaskSceneObject>& t) { return t->complete; });
        if (cheat_pending_ && cheat_with_screens_)
            all_complete = true;
        // The opponents are asked only when the hero has not finished, so if both finish within
        // the same update the set counts as the hero's.
        const bool opponents_done = !all_complete && opponents_complete();
        if (!tasks_.empty() && (all_complete || opponents_done) && map_quiet()) {
            if (!all_complete) {
                // The hero may still be walking when the opponents finish first, so his target is
                // taken away before the screens open.
                if (s && s->hero() && !s->hero()->walker.target().empty())
                    s->hero()->walker.set_target("", false);
                post(logic::BaseAction(opponents_pre_term_complete_id));
            }
            end_set();
        }
    }

    // The cheat does not wait for the map to grow quiet: start actions still pending run at once,
    // so they come before the set's closing actions, and the dialogs are cleared after them so
    // that one they opened goes too.
    if (cheat_pending_) {
        if (on_start_pending_ && s != nullptr) {
            on_start_pending_ = false;
            run_actions(on_start_actions_, *s);
        }
        if (s != nullptr)
            s->dialog_manager().clear();
    }

    // Two ways lead here: the winner screen has closed, or the cheat without screens goes past it.
    // The finished flag lets the set be closed only once.
    if (!set_finished_ && ((winner_screen_shown_ && winner_screen_done()) || (cheat_pending_ && !cheat_with_screens_))) {
        // The trophy room's exit ends the modal state it shares with the
        // winner; without a room the winner's end does.
        if (trophy_room_)
            trophy_room_->set_enabled(true);
        else if (winner_screen_shown_)
            post(logic::BaseAction(pop_modal_state_id));
        winner_screen_shown_ = false;
        winner_screen_.reset();
        // Set before the closing actions run, because activating the next set clears it again; set
        // after them, it would mark the new set as finished.
        set_finished_ = true;
        // The trophy and the place are recorded now, while the tasks and the last record of the
        // history still belong to the set that ended. After the actions both may be those of the
        // next set.
        const Trophies::Trophy trophy = make_trophy();
        trophies_.trophies.push_back(trophy);
        if (!task_set_history_.empty())
            task_set_history_.back().place = trophy.place;
        // A copy: an action may activate the next set, which reloads the list.
        const std::vector<NamedProperties> on_complete = on_complete_actions_;
        // The next set's tasks take their first look at the map while these
        // actions run: its task list counts as coming, so that none of them
        // starts what waits for a quiet map under the list.
        const bool list_was_due = tasks_screen_due_;
        tasks_screen_due_ = true;
        if (s != nullptr)
            run_actions(on_complete, *s);
        // Judged after the actions, so when they activated a set, its tasks are the ones tested. A
        // single have-fun task makes it the final set, which the opponents cannot end early.
        final_set_ = tasks_.size() == 1 && dynamic_cast<HaveFunTaskSceneObject*>(tasks_.front().get()) != nullptr;
        // When the list is opened the due flag stays set until the list has slid out. The final
        // set and a cheat open no list here, so the flag gets back the value it had before the
        // actions.
        if (!final_set_ && !cheat_pending_)
            run_named_action("open_screen", {{"name", "tasks"}, {"just_started", "true"}});
        else
            tasks_screen_due_ = list_was_due;
        if (final_set_ && s != nullptr)
            open_final_screen(*s);
        // The game's end: the room goes on to its closing line.
        if (TrophyCeremony* room = ceremony(); final_set_ && room != nullptr)
            room->set_end_of_game();
        // Posted after the next set and its due screens are settled, so that the saved flags bring
        // the player back to this point.
        post(logic::BaseAction(save_game_id));
    }
    // A cheat lasts for one update, whether or not the map was quiet enough for it to end the set.
    cheat_pending_ = false;
    cheat_with_screens_ = false;
}

} // namespace vanto::quobel_game::vor_lane
