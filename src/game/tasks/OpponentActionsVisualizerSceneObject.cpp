/*
 * Shows the hero's opponents walking the town map between buildings, as if they worked through the
 * same tasks. Each update works out a game time and then decides, for each listed opponent with no
 * figure under way, whether he heads for a task's building, makes an idle visit or stays. A
 * decision finds a route, hands a figure to the session's dispatcher and records the new building
 * in his state. The figure walks the route and kills itself at the end; the visualizer then drops
 * it, which frees the opponent for another decision. States are saved, figures are not.
 */
#include "game/tasks/OpponentActionsVisualizerSceneObject.h"

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/MTRand.h"
#include "game/catalogues/Catalogues.h"
#include "game/catalogues/VehiclesSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game/subject/SubjectImage.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapObjects.h"
#include "game/town/SceneObjectPart.h"
#include "game/ways/SubjectWays.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/properties/ValueUpdater.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace vanto::quobel_game::vor_lane {

namespace {

// Without a vehicle the figures walk as fast as the hero on foot.
constexpr float default_walk_speed = 100.0f;
// The hero's home, never an idle visit's goal.
const std::string home_building = "dom";
// Above everything else on the map.
constexpr int figure_level = 999;

std::string opponents_node(const std::string& scene_name)
{
    return "root/scenes/" + scene_name + "/opponents";
}

std::shared_ptr<Kivo::Image> scaled_head(std::shared_ptr<Kivo::Image> head, const std::string& scene_name)
{
    // Without a property manager for the scene there are no params to read, so the head keeps its
    // size.
    if (!head || scene_name.empty() || quobel::PropertyManagers::find_by_id(scene_name) == nullptr)
        return head;
    quobel::QuobelPropertyHolder params("root/scenes/" + scene_name + "/params", scene_name);
    const float k = params.get_float("hero_head_k", 1.0f);
    // Written as a negated test so that a factor that is not a number is turned away along with
    // zero and negative ones.
    if (k == 1.0f || !(k > 0.0f))
        return head;
    // Rounds to the nearest pixel: a head 45 wide at 0.5 gives 22.5 + 0.5 = 23.
    const float w = std::trunc(static_cast<float>(head->GetWidth()) * k + 0.5f);
    const float h = std::trunc(static_cast<float>(head->GetHeight()) * k + 0.5f);
    // The range is tested while the sizes are still floats, because converting a huge or invalid
    // float to int is undefined.
    if (!(w >= 1.0f && h >= 1.0f && w <= 4096.0f && h <= 4096.0f))
        return head;
    auto scaled = std::make_shared<Kivo::MemoryImage>();
    scaled->Create(static_cast<int>(w), static_cast<int>(h));
    scaled->Clear();
    {
        // The inner block ends the drawing context before the image is handed out.
        Kivo::Graphics g(scaled.get());
        g.DrawImage(head.get(), Kivo::Rect(0, 0, static_cast<int>(w), static_cast<int>(h)),
                    Kivo::Rect(0, 0, head->GetWidth(), head->GetHeight()));
    }
    return scaled;
}

float hero_vehicle_speed(const Scene& scene)
{
    const HeroSceneObject* hero = scene.hero().get();
    const VehiclesSceneObject* vehicles = scene.vehicles().get();
    if (hero == nullptr || vehicles == nullptr)
        return default_walk_speed;
    const VehicleDataProp* vehicle = vehicles->find_item(hero->vehicle_group(), hero->vehicle());
    // A vehicle the catalogue does not list counts as walking on foot.
    return vehicle != nullptr ? vehicle->speed : default_walk_speed;
}

void draw_centred(Kivo::Graphics& g, Kivo::Image* image, const math::Point2<int>& at)
{
    if (image != nullptr)
        g.DrawImage(image, at.x - image->GetWidth() / 2, at.y - image->GetHeight() / 2);
}

} // namespace

// --- The figure ----------------------------------------------------------------

OpponentSubjectRenderable::OpponentSubjectRenderable(const SubjectWay& route, Scene& scene,
                                                     const std::string& opponent)
{
    transport_icon_ = scene.scene_image("subjects/hero/transport_icon");
    head_ = scaled_head(scene.characters().get_character(opponent).render_parts({"head"}, true), scene.name());
    // The route is walked as the walker will follow it, one successor at a
    // time; a point reached twice ends it.
    std::set<std::string> passed;
    for (SubjectPointPtr point = route.first(); point && passed.insert(point->name).second;
         point = route.next_point(point->name)) {
        route_points_.push_back(point->position);
        path_.add_position(point->position);
    }
    // The speed is taken once, when the figure is made; if the hero changes vehicle later, only
    // figures made after that follow him.
    walker_.set_speed(hero_vehicle_speed(scene));
    if (!path_.empty())
        walker_.start(false);
}

OpponentSubjectRenderable::~OpponentSubjectRenderable() = default;

void OpponentSubjectRenderable::on_update(float dt)
{
    // The kill comes on the update after the walk finishes, so the figure can still be drawn once
    // at its goal.
    if (walker_.is_finished())
        kill();
    else
        walker_.update(dt);
}

void OpponentSubjectRenderable::on_draw(Kivo::Graphics& g)
{
    const math::Vector2<float>& position = walker_.current_position();
    const math::Point2<int> at(round_to_int(position.x), round_to_int(position.y));
    // The icon goes first so that the head lies on top of it.
    draw_centred(g, transport_icon_.get(), at);
    draw_centred(g, head_.get(), at);
}

// --- The visualizer --------------------------------------------------------------

OpponentActionsVisualizerSceneObject::OpponentActionsVisualizerSceneObject() = default;

// Copies only the states and the idle times. The walking figures, the property holder and the
// number generator stay with the original, so the copy must be activated to bind its own
// properties.
OpponentActionsVisualizerSceneObject::OpponentActionsVisualizerSceneObject(
    const OpponentActionsVisualizerSceneObject& other)
    : SceneObject(), states_(other.states_), min_idle_action_time_(other.min_idle_action_time_),
      max_idle_action_time_(other.max_idle_action_time_)
{
}

OpponentActionsVisualizerSceneObject::~OpponentActionsVisualizerSceneObject()
{
    // The figures are shared with whoever took them from the dispatcher, so letting go of the
    // pointers here would not end them; they have to be killed.
    for (auto& [name, figure] : walking_)
        if (figure)
            figure->kill();
}

void OpponentActionsVisualizerSceneObject::write(io::OStream& stream) const
{
    write_head(stream, 0);
    stream.write_u32(static_cast<std::uint32_t>(states_.size()));
    for (const auto& [name, state] : states_) {
        stream.write_string(name);
        // Each state carries its own version, apart from the one in the head. The order of the
        // fields here must match read().
        stream.write_u32(0);
        stream.write_string(state.building);
        stream.write_string(state.task_set);
        stream.write_u32(state.tasks_shown);
        stream << state.last_action_time << state.next_idle_time;
    }
}

void OpponentActionsVisualizerSceneObject::read(io::IStream& stream)
{
    states_.clear();
    read_head(stream);
    // Three lengths and four words of four bytes each: 12 + 16 = 28.
    std::uint32_t count = 0;
    // A state takes at least its name's and two strings' lengths and four
    // words.
    if (!stream.good() || !stream.read_count(count, false, 28))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        std::uint32_t state_version = 0;
        OpponentState state;
        stream.read_string(name);
        stream.read_u32(state_version);
        stream.read_string(state.building);
        stream.read_string(state.task_set);
        stream.read_u32(state.tasks_shown);
        stream >> state.last_action_time >> state.next_idle_time;
        // A state cut short is dropped, while those read before it are kept.
        if (!stream.good())
            return;
        // Written in order: a new name goes in at the end at once.
        states_.insert_or_assign(states_.end(), std::move(name), std::move(state));
    }
}

void OpponentActionsVisualizerSceneObject::activate()
{
    SceneObject::activate();
    holder_.reset();
    if (scene() == nullptr || quobel::PropertyManagers::find_by_id(scene()->name()) == nullptr)
        return;
    holder_ = std::make_shared<quobel::QuobelPropertyHolder>(opponents_node(scene()->name()), scene()->name());
    // The value updaters carry later edits of the two properties into these fields; without a
    // holder the fields keep their earlier values.
    min_idle_action_time_ = holder_->get_float("min_idle_action_time", 1.0f,
                                               properties::make_value_updater(min_idle_action_time_));
    max_idle_action_time_ = holder_->get_float("max_idle_action_time", 2.0f,
                                               properties::make_value_updater(max_idle_action_time_));
}

void OpponentActionsVisualizerSceneObject::deactivate()
{
    SceneObject::deactivate();
    // Only the figures go. The states stay, and since a state names its goal from the moment of
    // departure, an opponent stopped on his way counts as arrived.
    for (auto& [name, figure] : walking_)
        if (figure)
            figure->kill();
    walking_.clear();
    holder_.reset();
}

int OpponentActionsVisualizerSceneObject::draw()
{
    return generator_ ? generator_() : Kivo::Rand();
}

float OpponentActionsVisualizerSceneObject::random_float(float a, float b)
{
    if (!generator_)
        return quobel::random_float(a, b);
    if (!(b > a))
        return a;
    const int r = draw();
    // Adding 101 before the second remainder keeps the step within 0 to 100 for negative draws as
    // well: r = -1 gives 100 and so b. With a = 1, b = 2 and r = 50 the result is 1.5.
    return a + (b - a) * (static_cast<float>(((r % 101) + 101) % 101) / 100.0f);
}

std::string OpponentActionsVisualizerSceneObject::random_enabled_building(const Scene& scene)
{
    std::vector<const std::string*> names;
    for (const std::string& name : scene.building_names()) {
        if (name == home_building)
            continue;
        const BuildingSceneObject* building = scene.find_building(name);
        if (building != nullptr && building->enabled())
            names.push_back(&name);
    }
    if (names.empty())
        return {};
    // The draw is made unsigned before the remainder, so a negative number still gives a valid
    // index.
    const auto r = static_cast<unsigned>(draw()) % static_cast<unsigned>(names.size());
    return *names[r];
}

std::uint32_t OpponentActionsVisualizerSceneObject::count_completed_tasks(
    const std::vector<std::shared_ptr<BaseTaskSceneObject>>& tasks)
{
    // Empty entries are not counted, so a list holding one never counts as all done.
    return static_cast<std::uint32_t>(
        std::count_if(tasks.begin(), tasks.end(), [](const auto& task) { return task && task->complete; }));
}

std::uint32_t OpponentActionsVisualizerSceneObject::due_tasks(float elapsed, float per_task)
{
    // Also covers a place that has no duration, whose share per task is zero.
    if (!(per_task > 0.0f))
        return 0;
    // Only whole shares count: 3.2 days at 1.5 days a task gives 2.13, so two tasks are due.
    const double due = std::trunc(static_cast<double>(elapsed) / static_cast<double>(per_task));
    if (!(due > 0.0))
        return 0; // negative, or not a number
    // Capped before the cast, since converting a double beyond the target's range is undefined.
    if (due >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(due);
}

float OpponentActionsVisualizerSceneObject::game_time(const Scene& scene)
{
    // The whole part is the day and the fraction is the share of time units spent: on day 3 with
    // 25 of 100 units left the time is 3.75.
    float now = static_cast<float>(scene.day_number());
    if (const HeroSceneObject* hero = scene.hero().get()) {
        const float max_units = hero->max_time_units();
        if (max_units > 0.0f)
            now += 1.0f - hero->params.time_units / max_units;
    }
    return now;
}

void OpponentActionsVisualizerSceneObject::on_update(float dt)
{
    ScopeProfiler scope("OpponentActionsVisualizerSceneObject::on_update");
    SceneObject::on_update(dt);
    Scene* town = dynamic_cast<Scene*>(scene());
    // decide() relies on this check: it uses the tasks without testing them and divides by their
    // number.
    if (town == nullptr || !town->tasks() || town->tasks()->tasks().empty())
        return;
    const TasksSceneObject& tasks = *town->tasks();
    const float now = game_time(*town);
    // The race is timed from the start of the latest task set in the history, or from day 0 when
    // there is none.
    const float start = tasks.task_set_history().empty() ? 0.0f : tasks.task_set_history().back().start_day;
    if (const std::shared_ptr<OpponentsSceneObject> opponents = town->opponents()) {
        // A copy: a decision may reach the opponents' list through the level.
        const std::vector<std::string> names = opponents->opponents();
        for (const std::string& name : names)
            decide(*town, name, now, now - start);
    }
    // Dead figures are dropped after the decisions, so an opponent who has arrived is considered
    // again on the next update at the earliest.
    for (auto it = walking_.begin(); it != walking_.end();)
        if (!it->second || it->second->is_dead())
            it = walking_.erase(it);
        else
            ++it;
}

void OpponentActionsVisualizerSceneObject::decide(Scene& scene, const std::string& name, float now, float elapsed)
{
    // One walk at a time: an opponent with a figure under way is left alone until it is dropped.
    if (walking_.count(name) != 0)
        return;
    const TasksSceneObject& tasks = *scene.tasks();
    const std::vector<std::shared_ptr<BaseTaskSceneObject>>& list = tasks.tasks();
    const std::string set = tasks.current_task_set();
    const auto count = static_cast<std::uint32_t>(list.size());
    const std::uint32_t completed = count_completed_tasks(list);
    const bool all_done = completed == count;
    const float hero_progress = hero_task_progress(scene);

    // An opponent seen for the first time is put in a random building without a walk, and his
    // first idle visit is timed from now.
    auto found = states_.find(name);
    if (found == states_.end()) {
        OpponentState fresh;
        fresh.building = random_enabled_building(scene);
        fresh.task_set = set;
        fresh.last_action_time = now;
        fresh.next_idle_time = now + random_float(min_idle_action_time_, max_idle_action_time_);
        found = states_.emplace(name, std::move(fresh)).first;
    }
    OpponentState& state = found->second;
    // A new task set starts the count of shown tasks again, but he stays in the building where he
    // is.
    if (state.task_set != set) {
        state.task_set = set;
        state.tasks_shown = 0;
    }

    std::string target;
    const unsigned place = scene.opponents()->opponent_place(name, set);
    const float progress = opponent_task_progress(scene, name);
    // Places count from 1, so place 1 takes days[0]. Six days over four tasks give 1.5 days a
    // task.
    const std::vector<float>& days = tasks.opponent_days();
    const float duration = place >= 1 && place <= days.size() ? days[place - 1] : 0.0f;
    const float per_task = duration / static_cast<float>(count);
    const std::uint32_t due = due_tasks(elapsed, per_task);
    const std::uint32_t shown = state.tasks_shown;

    std::uint32_t task = 0; // 1-based; 0 for none
    // Signed, because the opponent may have shown more tasks than the hero has completed.
    const std::int64_t ahead = static_cast<std::int64_t>(completed) - static_cast<std::int64_t>(shown);
    if (due > shown) {
        // By the clock: he goes straight to the latest task due, so if several came due at once
        // the earlier ones get no visit.
        state.tasks_shown = due;
        task = due;
    } else if (ahead > static_cast<std::int64_t>(place) && !all_done) {
        // The hero has pulled ahead, so he catches up to as many tasks behind as his place: with 5
        // completed, 1 shown and place 2 he goes to task 3. The subtraction can't wrap, as
        // completed is above place whenever this branch is taken.
        state.tasks_shown = completed - place;
        task = completed - place;
    } else if (completed > 0 && hero_progress < progress && shown <= completed) {
        // His progress is greater than the hero's, so he shows one task more, up to one beyond the
        // hero's completed count.
        state.tasks_shown = shown + 1;
        task = shown + 1;
    } else if (state.next_idle_time < now) {
        target = random_enabled_building(scene);
    }
    // The clock can run past the end of the list; such a number is kept in tasks_shown but picks
    // no building.
    if (task >= 1 && task <= count && list[task - 1]) {
        std::string building = list[task - 1]->target_name();
        if (building != state.building)
            target = std::move(building);
    }
    // Returning here leaves next_idle_time as it was, so an idle draw that hits his own building
    // is repeated on the next update.
    if (target == state.building)
        return;

    const BuildingSceneObject* from = scene.find_building(state.building);
    const BuildingSceneObject* to = scene.find_building(target);
    const std::shared_ptr<SubjectPointsHolder>& points = scene.subject_points();
    if (from == nullptr || to == nullptr || !points)
        return;
    const std::optional<SubjectWay> route =
        find_way(*points, from->subject_point(), to->subject_point(), scene.blocked_points());
    // With no open way he stays put, but a task already counted in tasks_shown is not taken back.
    if (!route)
        return;
    // On day 0 of the tutorial the move is made without a figure; the state below changes all the
    // same.
    if (scene.day_number() > 0 || !scene.tutorial()) {
        auto figure = std::make_shared<OpponentSubjectRenderable>(*route, scene, name);
        figure->set_level(figure_level);
        walking_[name] = figure;
        if (logic::BaseGameSession* session = scene.game() != nullptr ? scene.game()->session() : nullptr)
            session->dispatcher().dispatch(logic::AddRenderableAction(figure, 0, 0));
    }
    // The goal is recorded at departure, not on arrival, and the next idle visit is timed from
    // departure too.
    state.building = target;
    state.last_action_time = now;
    state.next_idle_time = now + random_float(min_idle_action_time_, max_idle_action_time_);
}

} // namespace vanto::quobel_game::vor_lane
