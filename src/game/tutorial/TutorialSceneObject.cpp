/*
 * Runs a chain of tutorial stages and a set of one-time hints from two inputs: on_update polls the
 * scene each update, and on_action hears dispatched events. Events mostly set flags, some of which
 * mark a hint as due; the polling side then shows the matching dialog once the screen is free
 * enough for it. set_target keeps the marker and the buildings' click answers in step with the
 * stage, and while the tutorial's own message box is up the stages stand still. Saved flags decide
 * where the chain resumes after a load. The buildings and the action handlers hold callbacks into
 * this object, so they are released when it is deactivated.
 */
#include "game/tutorial/TutorialSceneObject.h"

#include "game/base/GameEvents.h"
#include "game/catalogues/FoodsSceneObject.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/BuildingScreenHost.h"
#include "game/scene/Helpers.h"
#include "game/scene/ActionScripts.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/session/Game.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/CharacterMoneyRelaxTasks.h"
#include "game/tasks/SavedParts.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapObjects.h"
#include "game_framework/dialogs/DialogControl.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/dialogs/DialogPageBaloonSpot.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/User.h"
#include "game_framework/render/Animation3DRenderable.h"
#include "game_framework/screens/LayoutSize.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

const SavedClass<TutorialSceneObject> tutorial_scene_object("TutorialSceneObject");

// These names are matched against building names, screen names, dialog spots and property paths at
// run time, so they must agree with the scene's data letter for letter, odd spellings included.
const std::string town_hall = "ratusha";
const std::string home = "dom";
const std::string tavern = "taverna";
const std::string jobs_screen = "jobs";
const std::string marker_animation = "gui/common/tutorial_building_target";
const std::string box_layout = "tutorial_buildings_desc";
const std::string balloon_spot = "baloon";
// Both paths end in a slash because the building's name is appended to them directly.
const std::string balloon_positions = "root/common/tutorial/building_baloon_pos/";
const std::string marker_offsets = "root/common/tutorial/target_tooltip/";

// Without a skin the path itself becomes the text, so a message box still has something to show.
std::u16string tutorial_skin_text(const std::string& path)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(path) : widen(path);
}

// A node of the common properties, when they are loaded.
std::unique_ptr<quobel::QuobelPropertyHolder> common_node(const std::string& path)
{
    // Callers take a null result as "no setting" and keep their own default, such as a zero
    // offset.
    if (quobel::PropertyManagers::find_by_id(quobel::common_property_manager_id) == nullptr)
        return nullptr;
    return std::make_unique<quobel::QuobelPropertyHolder>(path, quobel::common_property_manager_id);
}

bool dialog_shown(const Scene& scene) { return scene.dialog_manager().control() != nullptr; }

bool screen_open(const Scene& scene) { return !scene.visited_building().empty(); }

// A null task in the list is skipped, as dynamic_cast turns it into null. False, also for a
// missing task object, makes update_stages skip the work stage and go on to the meal.
bool has_money_task(const TasksSceneObject* tasks)
{
    if (tasks == nullptr)
        return false;
    for (const std::shared_ptr<BaseTaskSceneObject>& task : tasks->tasks())
        if (dynamic_cast<const MoneyTaskSceneObject*>(task.get()) != nullptr)
            return true;
    return false;
}

// Every task of the set is complete and its end is still to come.
bool set_ending(const TasksSceneObject& tasks)
{
    // The empty test is needed because std::all_of is true for an empty range, which would make a
    // set without tasks look as if it were about to end.
    return !tasks.set_finished() && !tasks.tasks().empty() &&
           std::all_of(tasks.tasks().begin(), tasks.tasks().end(),
                       [](const std::shared_ptr<BaseTaskSceneObject>& task) { return task && task->complete; });
}

// Reads into a copy first, so a stream that ends early or fails leaves the flag as it was.
void read_flag(io::IStream& stream, bool& flag)
{
    bool value = flag;
    stream >> value;
    if (stream.good())
        flag = value;
}

} // namespace

void DuelTutorialFlags::write(io::OStream& stream) const
{
    // The leading zero word is part of the layout: read takes it off before the hints. The hints
    // follow in index order, so moving one to another index changes what old saves mean.
    stream.write_u32(0);
    for (std::size_t hint = 0; hint < count; ++hint)
        stream << (*this)[hint];
}

void DuelTutorialFlags::read(io::IStream& stream)
{
    std::uint32_t unused = 0;
    stream.read_u32(unused);
    // Once the stream fails, read_flag leaves this hint and the ones after it untouched.
    for (std::size_t hint = 0; hint < count; ++hint)
        read_flag(stream, (*this)[hint]);
}

// The rectangle is kept as four edges, not as a position and a size; on_action takes its centre
// from them.
SkillCourseEnrolledAction::SkillCourseEnrolledAction(std::string group_, std::string name_, int left_, int top_,
                                                     int right_, int bottom_)
    : BaseAction(skill_course_enrolled_id), group(std::move(group_)), name(std::move(name_)), left(left_),
      top(top_), right(right_), bottom(bottom_)
{
}

TutorialSceneObject::TutorialSceneObject() = default;

// The handlers held by the registrator capture this object and can reach message_box_ through
// on_action, so the registrator is released before the box and the marker.
TutorialSceneObject::~TutorialSceneObject()
{
    action_registrator_.reset();
    message_box_.reset();
    target_marker_.reset();
}

// The order here is the save format and differs from the order of the members in the class. A new
// field belongs at the end, with a higher version and a matching test in read; putting it in the
// middle would shift everything after it in existing saves.
void TutorialSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    SceneObject::write(stream);
    stream << started << town_hall_visited << job_chosen << earn_money_shown << money_goal_reached << ate
           << first_night_done << eat_reminder_shown << morale_hint_shown;
    write_name_set(stream, undescribed_buildings);
    stream << spell_help_shown << spell_help_due << mana_hint_shown << mana_hint_due << first_shift_done
           << earn_money_balloon_done;
    stream.write_string(target_building);
    stream << task_button_hint_shown;
    stream.write_string(target_text_key);
    duel_hints.write(stream);
    stream << course_hint_shown << low_morale_hint_shown << not_eat_hint_shown;
}

void TutorialSceneObject::read(io::IStream& stream)
{
    // Every version is taken, each field by the version that brought it; a
    // number too large for a signed word reads as the oldest layout.
    std::uint32_t raw = 0;
    stream.read_u32(raw);
    // For example, 0xFFFFFFFF becomes -1, which fails every "v >=" test and passes "v < 3", just
    // as version 0 does.
    const std::int32_t v = static_cast<std::int32_t>(raw);
    SceneObject::read(stream);
    for (bool* flag : {&started, &town_hall_visited, &job_chosen, &earn_money_shown, &money_goal_reached, &ate,
                       &first_night_done})
        read_flag(stream, *flag);
    if (v >= 1) {
        read_flag(stream, eat_reminder_shown);
        read_flag(stream, morale_hint_shown);
    }
    // The names go to a local set, and a failed read leaves the function, so a partly read list
    // never replaces undescribed_buildings.
    NameSet names;
    read_name_set(stream, names);
    if (!stream.good())
        return;
    undescribed_buildings = std::move(names);
    if (v >= 2)
        for (bool* flag : {&spell_help_shown, &spell_help_due, &mana_hint_shown, &mana_hint_due})
            read_flag(stream, *flag);
    read_flag(stream, first_shift_done);
    read_flag(stream, earn_money_balloon_done);
    // Versions 0 to 2 hold a second name set here. It is read and thrown away so that the stream
    // stands right behind this object's data for whatever is read next.
    if (v < 3) {
        NameSet dropped;
        read_name_set(stream, dropped);
    }
    if (v >= 4) {
        std::string name;
        stream.read_string(name);
        if (stream.good())
            target_building = std::move(name);
    }
    // Only version 5 has this extra flag, and it is the last thing read for that version. Version
    // 6 reads neither it nor the task button flag, which begins with version 7.
    if (v == 5) {
        bool dropped = false;
        stream >> dropped;
    }
    if (v >= 7)
        read_flag(stream, task_button_hint_shown);
    if (v >= 8) {
        std::string key;
        stream.read_string(key);
        if (stream.good())
            target_text_key = std::move(key);
    }
    // Unlike the other fields, which keep their values when the version lacks them, the duel hints
    // go back to their defaults first.
    duel_hints = DuelTutorialFlags();
    if (v >= 9)
        duel_hints.read(stream);
    if (v >= 10)
        read_flag(stream, course_hint_shown);
    if (v >= 11)
        read_flag(stream, low_morale_hint_shown);
    if (v >= 12)
        read_flag(stream, not_eat_hint_shown);
}

// Null while the object is in no scene or in one of another type, so each caller checks the result
// before using it.
Scene* TutorialSceneObject::town() const { return dynamic_cast<Scene*>(scene()); }

// Guards every use of dispatcher() in this class: the registration of handlers, the marker and the
// message box.
bool TutorialSceneObject::in_session() const
{
    return scene() != nullptr && scene()->game() != nullptr && scene()->game()->session() != nullptr;
}

// The panels stay hidden until on_update finds a game without the tutorial or end_first_night
// shows them again.
void TutorialSceneObject::on_attached()
{
    if (Scene* s = town())
        if (const std::shared_ptr<InterfaceSceneObject>& hud = s->interface_object())
            hud->set_stat_panels_visible(false);
}

void TutorialSceneObject::activate()
{
    SceneObject::activate();
    // Dropping the old registrator first keeps a second activation from leaving two sets of
    // handlers, which would run on_action twice for one event.
    action_registrator_.reset();
    if (in_session()) {
        action_registrator_ = std::make_shared<logic::PacketActionRegistrator>(dispatcher());
        // Each id listed here has its branch in on_action. A new event needs both: without an
        // entry here its branch is never reached.
        for (const vanto::NameId& id :
             {building_screen_opening_id, building_screen_opened_id, building_screen_closing_id, job_maked_id,
              food_eaten_id, waked_up_id, spell_learned_id, spell_applied_id, skill_course_enrolled_id,
              cant_job_low_morale_id, not_eat_alarm_id, custom_action_id})
            action_registrator_->add_handler(id, [this](const logic::BaseAction& a) { on_action(a); });
    }
    // A casual game never tells that low morale refuses work.
    if (!low_morale_hint_shown) {
        const Scene* s = town();
        const Game* game = s ? dynamic_cast<const Game*>(s->game()) : nullptr;
        // Marking the hint as shown, rather than skipping it, matters for is_complete, which would
        // otherwise wait for it for the whole game.
        if (game != nullptr && game->difficulty == 0)
            low_morale_hint_shown = true;
    }
}

void TutorialSceneObject::deactivate()
{
    SceneObject::deactivate();
    // The marker was also handed out through AddRenderableAction, so it is killed before this
    // reference is dropped.
    if (target_marker_) {
        target_marker_->kill();
        target_marker_.reset();
    }
    // The click answers hold this object: they go with it and come back at
    // the next activation.
    clear_click_answers();
    action_registrator_.reset();
}

void TutorialSceneObject::on_detached() { clear_click_answers(); }

// Clears the filter of each building, not just of those that got one: an empty filter does no harm
// where none was set, and the target may have changed since.
void TutorialSceneObject::clear_click_answers()
{
    if (Scene* s = town())
        for (const std::string& name : s->building_names())
            if (BuildingSceneObject* building = s->find_building(name))
                building->set_click_filter({});
}

// The stored members are passed as arguments to the function that assigns them. This works because
// assigning a std::string to itself leaves it unchanged.
void TutorialSceneObject::on_resources_loaded() { set_target(target_building, target_text_key); }

void TutorialSceneObject::show(const std::string& dialog, float delay)
{
    if (Scene* s = town())
        show_dialog(dialog, *s, delay);
}

// Turns one page of whatever dialog is up, used when the player has done what the current page
// asks for. Without a dialog nothing happens.
void TutorialSceneObject::advance_shown_dialog()
{
    Scene* s = town();
    if (s == nullptr)
        return;
    if (const std::shared_ptr<gui::DialogControl>& dialog = s->dialog_manager().control())
        dialog->next_page();
}

// Compares the walker's target with the building's subject point, so it is true from the moment
// the hero is sent off, not on arrival.
bool TutorialSceneObject::hero_sent_to(const std::string& building) const
{
    const Scene* s = town();
    const BuildingSceneObject* b = s ? s->find_building(building) : nullptr;
    if (b == nullptr || s->hero() == nullptr)
        return false;
    const std::string& target = s->hero()->walker.target();
    // The empty test keeps a hero who is not walking from matching a building whose subject point
    // is empty.
    return !target.empty() && target == b->subject_point();
}

// Empty when there is no hero, no job catalogue or no such job in it. update_stages tests for
// that, and set_target takes an empty name as "no target".
std::string TutorialSceneObject::job_building() const
{
    const Scene* s = town();
    if (s == nullptr || s->hero() == nullptr || s->jobs() == nullptr)
        return {};
    const JobsSceneObject::JobDataProp* job = s->jobs()->find_job(s->hero()->params.job);
    return job ? job->building : std::string();
}

// One update does one of three things: decides whether the tutorial runs at all, waits for the
// message box, or advances the stages. Hints are updated after each of them, so they also move on
// while the box is up.
void TutorialSceneObject::on_update(float dt)
{
    vanto::ScopeProfiler scope("TutorialSceneObject::on_update");
    check_resources_loaded();
    Scene* s = town();
    if (s == nullptr)
        return;
    if (!started) {
        const Game* game = dynamic_cast<const Game*>(s->game());
        // The tutorial setting is read only once the game is running; until then the question
        // stays open and is asked again at the next update.
        if (game == nullptr || !game->running)
            return;
        started = game->tutorial;
        if (!started) {
            if (const std::shared_ptr<InterfaceSceneObject>& hud = s->interface_object())
                hud->set_stat_panels_visible(true);
            s->remove_object(this);
            // Leaves at once, because the scene may have let go of its last reference to this
            // object.
            return;
        }
        start();
    } else if (message_box_) {
        // The stages wait while the tutorial's own message box is up.
        if (message_box_->is_closed())
            message_box_.reset();
    } else {
        update_stages(*s, dt);
    }
    update_hints(*s);
}

// Runs once per game, since started is saved. describe_building takes names out one by one, and
// is_complete waits until none is left.
void TutorialSceneObject::start()
{
    if (const Scene* s = town())
        for (const std::string& name : s->building_names())
            undescribed_buildings.insert(name);
}

// Each block is one stage and returns until its flag is set, so the order of the blocks is the
// order of the tutorial. Some flags are set here and others in on_action: job_chosen comes from
// the closing of the jobs screen and ate from a meal, while the money goal can be passed in either
// place.
void TutorialSceneObject::update_stages(Scene& s, float dt)
{
    HeroSceneObject* hero = s.hero().get();
    if (hero == nullptr)
        return;
    if (!town_hall_visited) {
        if (s.find_building(town_hall) == nullptr)
            return;
        // Sent there, or already in (the hero may stand at its door).
        if (hero_sent_to(town_hall) || s.visited_building() == town_hall) {
            town_hall_visited = true;
        } else if (!task_panel_shown && !dialog_shown(s)) {
            // This flag is not saved, so after a load in this stage the dialog and the target are
            // given again.
            task_panel_shown = true;
            show("tutorial/task_panel");
            set_target(town_hall, "visit_ratusha");
        } else if (town_hall_reminder_time > 0.0f && !dialog_shown(s)) {
            // Time counts only while no dialog is up. With updates of 0.5 the initial 3.0 reaches
            // zero at the sixth, which shows the reminder; the test for a positive time then keeps
            // it from coming back.
            town_hall_reminder_time -= dt;
            if (town_hall_reminder_time <= 0.0f)
                show("tutorial/visit_ratusha");
        }
        return;
    }
    if (!job_chosen) {
        if (!hero->params.job.empty()) {
            // The job is chosen: the jobs screen closes until its closing
            // is heard.
            NamedProperties close("close_screen");
            close.set_float("action_delay", -1.0f);
            run_actions(std::vector<NamedProperties>{close}, s);
        } else if (select_job_due && !dialog_shown(s)) {
            select_job_due = false;
            show("tutorial/select_job");
            s.dialog_manager().update(0.0f);
        }
        return;
    }
    if (!money_goal_reached) {
        // A set without a money task has no goal to work for: on to the meal.
        if (!has_money_task(s.tasks().get())) {
            money_goal_reached = true;
            set_target(tavern, "go_eat");
            return;
        }
        // Tested before the earn_money dialog below, so the two cannot be asked for in the same
        // update; this one comes once the first has been closed and the hero is on the map.
        if (earn_money_shown && !go_work_done && !dialog_shown(s) && !screen_open(s)) {
            go_work_done = true;
            // A hero who is already walking gets no go_work dialog, but go_work_done is set all
            // the same, so the question is not asked again.
            if (hero->walker.target().empty())
                show("tutorial/go_work");
        }
        if (!earn_money_shown && !dialog_shown(s) && !screen_open(s)) {
            earn_money_shown = true;
            show("tutorial/earn_money");
        }
        // Turns the page when the hero sets off for the building of the job while a dialog is
        // still up. Until then the return below holds back the page turn meant for the open
        // screen.
        if (!heading_to_job) {
            const std::string building = job_building();
            if (go_work_done && dialog_shown(s) && !building.empty() && hero_sent_to(building)) {
                heading_to_job = true;
                advance_shown_dialog();
            }
            if (!heading_to_job)
                return;
        }
        // The second page turn of this stage, when a building screen is open. The stage itself
        // ends in on_action, through check_money_goal.
        if (!job_screen_page_done && dialog_shown(s) && screen_open(s)) {
            job_screen_page_done = true;
            advance_shown_dialog();
        }
        return;
    }
    // Nothing here can end this stage; it waits for the food_eaten event.
    if (!ate)
        return;
    if (!first_night_done) {
        // The way home waits for the end of the set's celebration: its
        // balloon points at the home on the map, which the winner, the
        // trophy room and the next set's task list would stand over, and
        // the list has its own hint first.  The meal that ends the set comes
        // before its celebration: the set ends at its next update, once the
        // hero has left the building.
        const TasksSceneObject* tasks = s.tasks().get();
        const bool celebrating = tasks != nullptr && (set_ending(*tasks) || tasks->winner_screen_shown() ||
                                                      tasks->trophy_room_shown() || tasks->tasks_screen_shown() ||
                                                      tasks->tasks_screen_due());
        if (!go_sleep_shown && !celebrating && !screen_open(s)) {
            go_sleep_shown = true;
            set_target(home, "go_sleep");
            show("tutorial/go_sleep");
        }
        // Any night ends the stage, also a second one spent before it began.
        if (s.day_number() >= 1)
            end_first_night(s);
        return;
    }
    // This last stage has no deadline. If the conditions are not met on one day, they are tested
    // again on later ones; exactly 50 time units left is already few enough.
    if (!eat_reminder_shown) {
        // The reminder waits until the night's report is closed, over which
        // the player could not read it, and for the hero standing on the
        // map: its balloon points at the taverna, which a building screen
        // hides (the screen at the end of a walk would open over the
        // reminder), and would stand over the screen's own buttons.
        if (s.day_number() >= 1 && !hero->params.ate_today && hero->params.time_units <= 50.0f &&
            !dialog_shown(s) && hero->night_report == nullptr && !screen_open(s) && hero->walker.target().empty()) {
            eat_reminder_shown = true;
            show("tutorial/dont_forget_eat_today");
        }
    }
}

void TutorialSceneObject::end_first_night(Scene& s)
{
    first_night_done = true;
    // An empty target removes the marker and lets all buildings be clicked freely again.
    set_target({}, {});
    if (const std::shared_ptr<InterfaceSceneObject>& hud = s.interface_object())
        hud->set_stat_panels_visible(true);
    // The flag goes to the user, not to this save. Without a session or a user it is skipped, and
    // the stage still counts as done.
    if (s.game() != nullptr && s.game()->session() != nullptr)
        if (const std::shared_ptr<logic::User> user = s.game()->session()->user())
            user->set_flag(tutorial_played_flag());
}

// Turns the due flags left by on_action into dialogs. They are separate from the shown flags
// because an event can come at a moment when a dialog would cover, or be covered by, something
// else.
void TutorialSceneObject::update_hints(Scene& s)
{
    const TasksSceneObject* tasks = s.tasks().get();
    // A scene without a task object counts as having these screens closed, so the hints are not
    // blocked for good.
    const bool task_screens_closed = tasks == nullptr || (!tasks->winner_screen_shown() && !tasks->tasks_screen_shown() &&
                                                          !tasks->task_progress_screen_shown() &&
                                                          !tasks->tasks_screen_due());
    const bool quiet = !dialog_shown(s) && task_screens_closed && !screen_open(s);
    const bool no_night_report = s.hero() == nullptr || s.hero()->night_report == nullptr;
    if (spell_help_due && !spell_help_shown && quiet && no_night_report) {
        show("global_spell_task_help");
        spell_help_shown = true;
    }
    // The due flag is cleared and no shown flag is kept, so this dialog can come again for each
    // later global spell.
    if (new_spell_hint_due && quiet && no_night_report) {
        show("new_global_spell_dialog");
        new_spell_hint_due = false;
    }
    if (mana_hint_due && !mana_hint_shown && quiet) {
        show("tutorial/mana_desc");
        mana_hint_shown = true;
    }
    // Cannot use quiet: this hint belongs to the task list and needs that screen to be open or
    // due, which is just what quiet rules out.
    if (!task_button_hint_shown && !dialog_shown(s) && tasks != nullptr && !tasks->winner_screen_shown() &&
        !tasks->task_progress_screen_shown() && (tasks->tasks_screen_shown() || tasks->tasks_screen_due()) &&
        !screen_open(s) && !tasks->trophy_room_shown()) {
        show("tutorial/task_button_help_desc");
        task_button_hint_shown = true;
    }
    // The balloons belong to the pages of a shown dialog, so pointing them waits for the first
    // update in which a dialog is up. The done flag then leaves later dialogs alone.
    if (go_work_done && !go_work_balloon_done && dialog_shown(s)) {
        go_work_balloon_done = true;
        point_balloons_at_job_building(s);
    }
    if (earn_money_shown && !earn_money_balloon_done && dialog_shown(s)) {
        earn_money_balloon_done = true;
        point_balloons_at_job_building(s);
    }
    // Kept as the last step, so nothing here uses the object after the scene has removed it.
    if (is_complete())
        s.remove_object(this);
}

// The id alone decides which type the action is cast to, without a check at run time, so an action
// sent under one of these ids must be of the matching type.
void TutorialSceneObject::on_action(const logic::BaseAction& action)
{
    Scene* s = town();
    if (s == nullptr)
        return;
    HeroSceneObject* hero = s->hero().get();
    const vanto::NameId& id = action.id;
    if (id == building_screen_opening_id) {
        const auto& event = static_cast<const BuildingScreenAction&>(action);
        auto* screen = dynamic_cast<BaseMainBuildingScreenControl*>(event.screen.get());
        // A screen that is not a main building screen makes the cast null and is left alone, as is
        // any screen while the hero has no job known to the catalogue.
        const bool works = screen != nullptr && screen->flag() && hero != nullptr && s->jobs() != nullptr &&
                           s->jobs()->find_job(hero->params.job) != nullptr;
        if (!works)
            return;
        // Chooses the part of the screen that comes up first: the work panel while money is still
        // needed, then the buttons until the hero has eaten. After the meal the screen is not
        // changed.
        if (!money_goal_reached)
            screen->set_open_at_work_panel(true);
        else if (!ate)
            screen->set_open_at_buttons(true);
    } else if (id == building_screen_opened_id) {
        const auto& event = static_cast<const BuildingScreenAction&>(action);
        // Opening the jobs screen can lead to both a description and the select_job dialog. The
        // description's message box comes first, because on_update holds the stages back until it
        // is closed; update_stages shows the dialog after that.
        if (!job_chosen) {
            if (event.screen_name == jobs_screen)
                select_job_due = true;
            describe_building(event.screen_group);
        } else if (!money_goal_reached) {
            // No description is used up during the work stage; the building stays in
            // undescribed_buildings for a later visit.
            show("tutorial/do_work");
        } else {
            describe_building(event.screen_group);
        }
    } else if (id == building_screen_closing_id) {
        const auto& event = static_cast<const BuildingScreenAction&>(action);
        if (event.screen_name == jobs_screen && !job_chosen) {
            // Closing the screen without a job leaves the stage open, but the dialog's page is
            // turned in both cases.
            if (hero != nullptr && !hero->params.job.empty()) {
                job_chosen = true;
                set_target(job_building(), "earn_money");
            }
            advance_shown_dialog();
        } else if (event.screen_name != jobs_screen && !money_goal_reached) {
            // The dialog shown over a building screen must not stay behind on the map when that
            // screen closes.
            s->dialog_manager().clear();
        }
    } else if (id == job_maked_id) {
        if (money_goal_reached)
            return;
        // The first shift only turns the page; the money is compared from the second one on.
        if (!first_shift_done) {
            first_shift_done = true;
            advance_shown_dialog();
        } else {
            check_money_goal();
        }
    } else if (id == food_eaten_id) {
        if (ate || s->foods() == nullptr)
            return;
        const auto& event = static_cast<const ItemEventAction&>(action);
        // An unknown item, or one whose food flag is not set, does not count as the meal.
        if (const FoodDataProp* food = s->foods()->find_item(event.group, event.name); food && food->food)
            ate = true;
    } else if (id == waked_up_id) {
        // With a maximum morale of 100 the hint comes at 75 or less. If a dialog is up, the flag
        // stays unset and the next waking tries again.
        if (!morale_hint_shown && hero != nullptr && hero->params.morale <= 0.75f * hero->max_morale() &&
            !dialog_shown(*s)) {
            morale_hint_shown = true;
            show("tutorial/morale_desc");
        }
    } else if (id == spell_learned_id) {
        if (static_cast<const ItemEventAction&>(action).group != "global")
            return;
        // Until the general help has been shown, further global spells only mark it as due again;
        // after that each one asks for the shorter new-spell dialog.
        if (!spell_help_shown)
            spell_help_due = true;
        else
            new_spell_hint_due = true;
    } else if (id == spell_applied_id) {
        if (!mana_hint_shown && static_cast<const logic::SpellAppliedAction&>(action).kind == "global")
            mana_hint_due = true;
    } else if (id == skill_course_enrolled_id) {
        if (course_hint_shown)
            return;
        const auto& event = static_cast<const SkillCourseEnrolledAction&>(action);
        course_hint_shown = true;
        show("tutorial/skill_course_enrolled");
        // The control is read right below, so the manager gets an update of zero time first, to
        // take up the dialog just asked for.
        s->dialog_manager().update(0.0f);
        // The balloons point at the centre of the course's control: edges 100, 40, 301 and 80 give
        // the point (200, 60), as the integer division drops the half.
        if (const std::shared_ptr<gui::DialogControl>& dialog = s->dialog_manager().control())
            point_dialog_balloons(*dialog, {(event.left + event.right) / 2, (event.top + event.bottom) / 2});
    } else if (id == cant_job_low_morale_id) {
        if (!low_morale_hint_shown) {
            low_morale_hint_shown = true;
            show("tutorial/cant_work_low_morale");
        }
    } else if (id == not_eat_alarm_id) {
        if (!not_eat_hint_shown) {
            not_eat_hint_shown = true;
            show("tutorial/not_eat_alarm");
        }
    } else if (id == custom_action_id) {
        const NamedProperties& record = static_cast<const logic::CustomAction&>(action).properties;
        std::string name;
        // The same dialog can also be started by a custom action. That counts as the spell help,
        // so update_hints does not show it a second time.
        if (record.name() == "show_dialog" && record.get_string("name", name) && name == "global_spell_task_help")
            spell_help_shown = true;
    }
}

// The first money task whose value is reached ends the stage, and an equal sum is enough: with a
// value of 500, money of 500 passes and 499 goes on to the next task.
void TutorialSceneObject::check_money_goal()
{
    Scene* s = town();
    if (s == nullptr || s->hero() == nullptr || s->tasks() == nullptr)
        return;
    const float money = s->hero()->params.money;
    for (const std::shared_ptr<BaseTaskSceneObject>& task : s->tasks()->tasks()) {
        const auto* goal = dynamic_cast<const MoneyTaskSceneObject*>(task.get());
        if (goal == nullptr || money < goal->value)
            continue;
        // Set before the screen is closed, because on_action clears the dialogs when a screen
        // closes with this flag still false, which would take away the dialog shown below.
        money_goal_reached = true;
        // The old dialog has to go before the new one is asked for, since both live in the same
        // manager.
        s->dialog_manager().clear();
        NamedProperties close("close_screen");
        close.set_float("action_delay", -1.0f);
        run_actions(std::vector<NamedProperties>{close}, *s);
        show("tutorial/after_work_want_eat", 0.5f);
        set_target(tavern, "go_eat");
        return;
    }
}

void TutorialSceneObject::describe_building(const std::string& group)
{
    // erase returns 0 for a name that was already described or was never in the set, so each
    // building gets its text at most once.
    if (undescribed_buildings.erase(group) == 0)
        return;
    open_message_box(tutorial_skin_text("root/tutorial/buildings_desc/@" + group));
}

// While message_box_ is set the stages wait; on_update drops it once the box is closed.
void TutorialSceneObject::open_message_box(const std::u16string& text)
{
    Scene* s = town();
    if (s == nullptr)
        return;
    message_box_ = make_message_box(box_layout, ok_buttons, *s, text, nullptr);
    const math::Dimensions2<int> size = message_box_->box_dimensions();
    message_box_->set_dimensions(size);
    const math::Dimensions2<int> screen = gui::application_layout_size();
    // Centres the box: on a layout of 1024 by 768 a box of 400 by 200 goes to (312, 284).
    message_box_->set_position({(screen.width - size.width) / 2, (screen.height - size.height) / 2});
    // The action gets only a raw pointer, so message_box_ must go on holding the box while it is
    // on the screen.
    if (in_session())
        dispatcher().dispatch(logic::AttachControlAction(message_box_.get(), 2, 0));
}

void TutorialSceneObject::set_target(const std::string& building, const std::string& text_key)
{
    // Stored before the scene is looked for, so the target is kept even without a town and
    // on_resources_loaded can set it up later.
    target_building = building;
    target_text_key = text_key;
    // The old marker goes first, so there is at most one at a time.
    if (target_marker_) {
        target_marker_->kill();
        target_marker_.reset();
    }
    Scene* s = town();
    if (s == nullptr)
        return;
    for (const std::string& name : s->building_names()) {
        BuildingSceneObject* b = s->find_building(name);
        if (b == nullptr)
            continue;
        if (building.empty()) {
            b->set_click_filter({});
        } else if (name == building) {
            // The new target may have been one of the other buildings a moment ago, so its
            // refusing filter has to be taken off.
            b->set_click_filter({});
            const quobel::a3d::AnimationRef animation = s->scene_animation(marker_animation);
            // Without the animation there is no marker, but the loop goes on, so the remaining
            // buildings still get their click answers.
            if (!animation)
                continue;
            math::Vector2<int> offset{0, 0};
            if (auto node = common_node(marker_offsets + name))
                offset = node->get_vector("offset", offset);
            target_marker_ = std::make_shared<Animation3DRenderable>();
            target_marker_->set_animation(animation);
            target_marker_->set_position({b->position().x + offset.x, b->position().y + offset.y});
            if (in_session())
                dispatcher().dispatch(logic::AddRenderableAction(target_marker_, 0, 2));
        } else {
            // The filter holds a plain pointer to this object, which is why clear_click_answers
            // runs on deactivation and on detaching.
            b->set_click_filter([this](const std::string& clicked) { return on_other_building_click(clicked); });
        }
    }
}

bool TutorialSceneObject::on_other_building_click(const std::string&)
{
    // The text key is looked up at the time of the click; without one a general message is used.
    open_message_box(target_text_key.empty() ? tutorial_skin_text("root/common/@complete_tutorial_first")
                                             : tutorial_skin_text("root/tutorial/other_building_click/@" + target_text_key));
    return true;
}

// Once this is true update_hints removes the object, so a new hint needs its flag here, or the
// tutorial could end before showing it. The dialogs that only accompany a stage are not listed, as
// the stage's own flag covers them.
bool TutorialSceneObject::is_complete() const
{
    return town_hall_visited && job_chosen && money_goal_reached && ate && first_night_done && eat_reminder_shown &&
           morale_hint_shown && spell_help_shown && mana_hint_shown && task_button_hint_shown &&
           undescribed_buildings.empty() && duel_hints.all_set() && course_hint_shown && low_morale_hint_shown &&
           not_eat_hint_shown;
}

void point_dialog_balloons(gui::DialogControl& dialog, const math::Point2<int>& point,
                           std::optional<bool> flip_horizontal, std::optional<bool> flip_vertical)
{
    for (const std::shared_ptr<gui::DialogPage>& page : dialog.pages()) {
        if (!page)
            continue;
        // Pages without the spot, or with a spot of another type under that name, are left as they
        // are.
        const auto found = page->spots().find(balloon_spot);
        if (found == page->spots().end())
            continue;
        auto* balloon = dynamic_cast<gui::DialogPageBaloonSpot*>(found->second.get());
        if (balloon == nullptr)
            continue;
        balloon->point_at(point);
        // A flip that is not given leaves the balloon's own setting alone, which is different from
        // passing false.
        if (flip_horizontal)
            balloon->set_flip_horizontal(*flip_horizontal);
        if (flip_vertical)
            balloon->set_flip_vertical(*flip_vertical);
    }
}

void point_balloons_at_job_building(Scene& scene)
{
    if (scene.hero() == nullptr || scene.jobs() == nullptr)
        return;
    const JobsSceneObject::JobDataProp* job = scene.jobs()->find_job(scene.hero()->params.job);
    const BuildingSceneObject* building = job ? scene.find_building(job->building) : nullptr;
    const std::shared_ptr<gui::DialogControl>& dialog = scene.dialog_manager().control();
    if (building == nullptr || !dialog)
        return;
    const std::string& name = building->name();
    math::Point2<int> point{0, 0};
    // Without the node or its property the point stays at (0, 0).
    if (auto node = common_node(balloon_positions + name))
        point = node->get_point("position", point);
    // Two buildings need a fixed orientation: the first switches both flips off, the tavern flips
    // only vertically. For the rest the balloon keeps the flips it has.
    if (name == "atelie")
        point_dialog_balloons(*dialog, point, false, false);
    else if (name == tavern)
        point_dialog_balloons(*dialog, point, false, true);
    else
        point_dialog_balloons(*dialog, point);
}

const std::string& tutorial_played_flag()
{
    // A static inside the function is built at the first call, so the name can also be used while
    // other files' globals are being initialised.
    static const std::string flag = "tutorial_played";
    return flag;
}

// The call itself does nothing. Referring to a function of this file makes the linker take the
// file in from a static library, and with it the global tutorial_scene_object.
bool tutorial_classes_linked()
{
    return true;
}

} // namespace vanto::quobel_game::vor_lane
