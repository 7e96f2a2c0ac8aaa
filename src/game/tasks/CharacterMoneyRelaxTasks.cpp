/*
 * Carries out four goals on the town map: a character sent out with a goal of its own, a changed
 * look, a sum of money and a number of rests at a place. The character, look and rest tasks are
 * completed by events they subscribe to in activate(), while the money task compares the hero's
 * purse on each update. The character task also uses updates: the first one starts it, and later
 * ones wait for the map to be idle before it counts as settled.
 */
#include "game/tasks/CharacterMoneyRelaxTasks.h"

#include "game/base/GameEvents.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/catalogues/SkillCoursesSceneObject.h"
#include "game/base/DesignPickers.h"
#include "game/hero/HeroSceneObject.h"
#include "game/tasks/KindKeys.h"
#include "game/tasks/SavedParts.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapCharacterSceneObject.h"
#include "game/town/MapObjects.h"
#include "game/ways/SubjectWays.h"
#include "game_framework/dialogs/DialogManager.h"
#include "vanto/ScopeProfiler.h"

namespace vanto::quobel_game::vor_lane {

using namespace kind_keys;

namespace {

// The first object of the type and name among the scene's objects.
template <class T>
T* find_named(const logic::BaseScene& scene, const std::string& name)
{
    // The cast passes over objects of other types, even those with the right name. The pointer
    // returned is borrowed from the scene, which keeps the object.
    for (std::size_t i = 0; i < scene.object_count(); ++i) {
        auto* object = dynamic_cast<T*>(scene.object_at(i).get());
        if (object != nullptr && object->name() == name)
            return object;
    }
    return nullptr;
}

MapCharacterSceneObject* find_map_character(const std::string& name, const logic::BaseScene& scene)
{
    return find_named<MapCharacterSceneObject>(scene, name);
}

BuildingSceneObject* find_building(const std::string& name, const logic::BaseScene& scene)
{
    return find_named<BuildingSceneObject>(scene, name);
}

// The point linked to `around` that the walker reaches by the shortest
// walk; the first of equal ones, none when no linked point is reachable.
std::string find_nearest_place(const WayWalkController& walker, const SubjectPointsHolder& points,
                               const std::string& around)
{
    std::string best;
    float best_distance = 0.0f;
    for (const SubjectPointPtr& point : points.linked_points(around)) {
        const float distance = walker.distance_to(point->name);
        // A negative distance means the point cannot be reached. An empty best means nothing is
        // found yet, so best_distance is not compared before it is set. Distances -1, 7, 4, 4 pick
        // the third point.
        if (distance < 0.0f || (!best.empty() && distance >= best_distance))
            continue;
        best = point->name;
        best_distance = distance;
    }
    return best;
}

} // namespace

// ---- Map character ------------------------------------------------------------

MapCharacterTaskSceneObject::~MapCharacterTaskSceneObject() { action_registrator.reset(); }

void MapCharacterTaskSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    BaseTaskSceneObject::write(stream);
    // Saving started keeps a loaded task from handing out the goal and showing the character a
    // second time.
    stream << started << settled;
}

void MapCharacterTaskSceneObject::read(io::IStream& stream)
{
    read_untested_version(stream);
    if (!stream.good())
        return;
    BaseTaskSceneObject::read(stream);
    // Each flag is read only while the stream is good, so a save cut short after the base part
    // leaves both flags as they were.
    if (stream.good())
        stream >> started;
    if (stream.good())
        stream >> settled;
}

void MapCharacterTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    quobel::QuobelPropertyHolder* h = property_holder.get();
    bind_text(h, "character_name", character_name);
    bind_float(h, "need_money", need_money, 0.0f);
    bind_text(h, "item_group_name", item_group_name);
    bind_text(h, "item_name", item_name);
    bind_text(h, "skill_course_group_name", skill_course_group_name);
    bind_text(h, "skill_course_name", skill_course_name);
    if (vanto::properties::property_value_selecters() != nullptr) {
        add_picker(h, "character_name", make_picker("map_characters"));
        add_picker(h, "item_group_name", make_picker("goods_groups"));
        // The item and course pickers are built from the holder's name and manager, so without a
        // holder none is made and null is passed instead of reading through h.
        add_picker(h, "item_name",
                   h ? make_picker("goods", {h->name(), "item_group_name", h->manager_id(), false, false}) : nullptr);
        add_picker(h, "skill_course_group_name", make_picker("skill_course_groups"));
        add_picker(h, "skill_course_name",
                   h ? make_picker("skill_course",
                                   {h->name(), "skill_course_group_name", h->manager_id(), false, false})
                     : nullptr);
    }
    // The handlers capture this, so the registrator must not outlive the task; the destructor
    // drops it even when deactivate() was not called.
    action_registrator = make_registrator(*this);
    if (action_registrator)
        for (const vanto::NameId& id : {map_character_complete_id, opponents_pre_term_complete_id, cheat_tasks_complete_id})
            action_registrator->add_handler(id, [this](const logic::BaseAction& a) { on_action(a); });
}

void MapCharacterTaskSceneObject::on_update(float dt)
{
    (void)dt;
    check_resources_loaded();
    // The start waits for the first update instead of running in activate(), and the saved flag
    // lets it happen once.
    if (!started)
        start();
    // Tested right after the start, so a task may settle in the same update; once set, the flag
    // stays set.
    if (!settled && map_idle())
        settled = true;
}

void MapCharacterTaskSceneObject::start()
{
    // Set before the early return, so a missing character is not looked for again on later
    // updates.
    started = true;
    Scene* town = town_of(*this);
    MapCharacterSceneObject* character =
        character_name.empty() || town == nullptr ? nullptr : find_map_character(character_name, *town);
    // With no town or no such character there is nothing to wait for, so the task is complete and
    // settled at once, without the wait for an idle map.
    if (character == nullptr) {
        complete = true;
        settled = true;
        return;
    }
    // At most one goal is handed over: money first, then the item, then the course. With
    // need_money at 500 and an item named, only the money counts. An item or course needs both its
    // group and its name, and with none given the character is shown without a new goal.
    if (need_money > 0.0f) {
        character->set_money_goal(need_money);
    } else if (!item_group_name.empty() && !item_name.empty()) {
        character->set_item_goal(item_group_name, item_name);
    } else if (!skill_course_group_name.empty() && !skill_course_name.empty()) {
        character->set_skill_course_goal(skill_course_group_name, skill_course_name);
    }
    character->set_visible(true);
    keep_hero_on_home_side(*town, *character);
}

// Acts when the blocked points leave the hero no way home. The walker is sent home and then on to
// the nearest reachable point linked to the character's own, so the hero ends up on the side of
// the home. Without a home, a hero or the points it does nothing.
void MapCharacterTaskSceneObject::keep_hero_on_home_side(Scene& town, const MapCharacterSceneObject& character)
{
    const BuildingSceneObject* home = find_building("dom", town);
    if (home == nullptr || !town.hero() || !town.subject_points())
        return;
    WayWalkController& walker = town.hero()->walker;
    if (find_way(*town.subject_points(), walker.from(), home->subject_point(), town.blocked_points()))
        return;
    // This has to come before the search, which asks the same walker for its distances. If no
    // linked point can be reached, home stays the target.
    walker.set_target(home->subject_point(), true);
    const std::string beside = find_nearest_place(walker, *town.subject_points(), character.subject_point);
    if (!beside.empty())
        walker.set_target(beside, true);
}

// True while no dialog is open, no building is being visited and none of the three task screens is
// up or due. No town counts as busy, but a town without a tasks object has no screens to wait for.
bool MapCharacterTaskSceneObject::map_idle() const
{
    const Scene* town = town_of(*this);
    if (town == nullptr || town->dialog_manager().control() != nullptr || !town->visited_building().empty())
        return false;
    const TasksSceneObject* tasks = town->tasks().get();
    return tasks == nullptr || (!tasks->task_screen_shown_or_due() && !tasks->task_progress_screen_shown() &&
                                !tasks->winner_screen_shown());
}

void MapCharacterTaskSceneObject::on_action(const logic::BaseAction& action)
{
    const Scene* town = town_of(*this);
    MapCharacterSceneObject* character =
        town != nullptr && !character_name.empty() ? find_map_character(character_name, *town) : nullptr;
    // The id is tested before the cast because only this event is read as a NameEventAction.
    if (action.id == map_character_complete_id) {
        // The character's event names it.
        if (static_cast<const NameEventAction&>(action).name != character_name)
            return;
        if (character != nullptr)
            character->set_visible(false);
        // Set even when the character is no longer found on the map, since the event alone
        // decides.
        complete = true;
    } else if (action.id == opponents_pre_term_complete_id || action.id == cheat_tasks_complete_id) {
        if (complete)
            return;
        if (character != nullptr)
            character->set_visible(false);
        // Both events hide the character of an unfinished task, but only the cheat completes it;
        // after opponents_pre_term_complete_id the goal remains open.
        if (action.id == cheat_tasks_complete_id)
            complete = true;
    }
}

std::u16string MapCharacterTaskSceneObject::description() const
{
    const std::string key = tasks_texts + "map_character";
    // A character named "witch" takes the text "map_character_witch"; without a name the plain key
    // is used.
    return text(character_name.empty() ? key : key + "_" + character_name);
}

// ---- Look ---------------------------------------------------------------------

ModifyCharacterTaskSceneObject::~ModifyCharacterTaskSceneObject() { action_registrator.reset(); }

void ModifyCharacterTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    action_registrator = make_registrator(*this);
    if (action_registrator)
        action_registrator->add_handler(character_modified_id, [this](const logic::BaseAction& a) { on_action(a); });
}

void ModifyCharacterTaskSceneObject::on_action(const logic::BaseAction& action)
{
    // One change of look is enough; there is no count, so nothing beyond the base part needs
    // saving.
    if (action.id == character_modified_id && !complete)
        complete = true;
}

std::u16string ModifyCharacterTaskSceneObject::description() const
{
    return text(tasks_texts + "modify_character");
}

// ---- Money --------------------------------------------------------------------

void MoneyTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    bind_float(property_holder.get(), "value", value, 0.0f);
}

void MoneyTaskSceneObject::on_update(float dt)
{
    (void)dt;
    vanto::ScopeProfiler scope("MoneyTaskSceneObject::on_update");
    check_resources_loaded();
    const Scene* town = town_of(*this);
    // Once reached, the goal stays reached, even if the hero spends the money afterwards. The sum
    // itself is enough: with value 500, exactly 500 completes the task.
    if (!complete && town != nullptr && town->hero() && town->hero()->money() >= value)
        complete = true;
}

std::u16string MoneyTaskSceneObject::description() const
{
    TextParams params;
    set_text_param_float(u"%money%", params, value);
    return format_text(tasks_texts + "money", params);
}

std::string MoneyTaskSceneObject::target_name() const
{
    // Looked up on each call, so the place follows the hero's present job. If the town, the hero,
    // the jobs or the job itself is not found, the answer is "ratusha".
    const Scene* town = town_of(*this);
    if (town != nullptr && town->hero() && town->jobs())
        if (const JobsSceneObject::JobDataProp* job = town->jobs()->find_job(town->hero()->params.job))
            return job->building;
    return "ratusha";
}

// ---- Relax --------------------------------------------------------------------

RelaxTaskSceneObject::~RelaxTaskSceneObject() { action_registrator.reset(); }

void RelaxTaskSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    BaseTaskSceneObject::write(stream);
    stream.write_u32(relaxed_count);
}

void RelaxTaskSceneObject::read(io::IStream& stream)
{
    read_untested_version(stream);
    if (!stream.good())
        return;
    BaseTaskSceneObject::read(stream);
    // A save that fails in the base part leaves the count as it was.
    if (stream.good())
        stream.read_u32(relaxed_count);
}

void RelaxTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    quobel::QuobelPropertyHolder* h = property_holder.get();
    bind_text(h, "place", place, "dom");
    bind_uint(h, "count", count, 1);
    add_picker(h, "place", list_picker({"dom", "taverna", "banket"}));
    action_registrator = make_registrator(*this);
    if (action_registrator)
        action_registrator->add_handler(relaxed_id, [this](const logic::BaseAction& a) { on_action(a); });
}

void RelaxTaskSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.id != relaxed_id || complete)
        return;
    // "relaxed" names the place.
    if (static_cast<const NameEventAction&>(action).name != place)
        return;
    ++relaxed_count;
    // Tested only after a matching rest has been counted, so a count of 0 behaves like 1: the task
    // completes on the first rest, not on activation.
    complete = relaxed_count >= count;
}

std::u16string RelaxTaskSceneObject::description() const
{
    // Each place has its own text: "taverna" with a count of 3 uses "relax_taverna_count" and
    // fills in %count%, while a count of 1 uses "relax_taverna" as it stands.
    const std::string key = tasks_texts + "relax_" + place;
    if (count <= 1)
        return text(key);
    TextParams params;
    set_text_param_wstring(params, u"%count%", widen(std::to_string(count)));
    return format_text(key + "_count", params);
}

} // namespace vanto::quobel_game::vor_lane
