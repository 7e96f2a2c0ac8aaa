/*
 * Looks up shared objects and builds ready-made pieces for the scene code. Resource lookups go
 * from a scene object to its scene, then to the game and its session, and stop with an empty
 * result at the first gap. The box loaders wrap the scene's or game's loader and fall back to the
 * skin, and make_message_box hands both of them to the layout. The race functions form one chain:
 * progress per opponent and for the hero, then a stable sort, then the hero's index in the sorted
 * names. The one piece of state that changes between calls is the getter that current_scene
 * consults.
 */
#include "game/scene/Helpers.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/SharedImageRef.h"
#include "framework/graphics/Font.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/Catalogues.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/ActionScripts.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/session/Game.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/ways/SubjectWays.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/resources/ResourcesLoader.h"
#include "game_framework/screens/GameApp.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/Sound.h"
#include "quobel/gui/ScrollBar.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <limits>

namespace vanto::quobel_game::vor_lane {

namespace {

// The getter lives in a function static, so it is constructed on first use and a caller that runs
// during static initialisation still finds it built.
GameSceneGetter& game_scene_getter()
{
    static GameSceneGetter getter;
    return getter;
}

// The cast gives null both for an object without a scene and for one whose scene is not a Scene,
// so the overloads below need a single null test for the two cases.
Scene* scene_of(const logic::BaseSceneObject& object)
{
    return dynamic_cast<Scene*>(object.scene());
}

} // namespace

std::shared_ptr<GameResources> get_game_resources(const logic::BaseGame& game)
{
    return game.session() ? game.session()->resources() : nullptr;
}

std::shared_ptr<GameResources> get_game_resources(const Scene& scene)
{
    return scene.game() ? get_game_resources(*scene.game()) : nullptr;
}

std::shared_ptr<GameResources> get_game_resources(const logic::BaseSceneObject& object)
{
    const Scene* scene = scene_of(object);
    return scene ? get_game_resources(*scene) : nullptr;
}

std::shared_ptr<SceneResourcesObject> get_scene_resources(const Scene& scene)
{
    return scene.resources();
}

std::shared_ptr<SceneResourcesObject> get_scene_resources(const logic::BaseSceneObject& object)
{
    const Scene* scene = scene_of(object);
    return scene ? scene->resources() : nullptr;
}

// Replaces the getter for the whole process, so whoever installs one has to pass an empty getter
// afterwards to get the default behaviour back.
void set_game_scene_getter(GameSceneGetter getter)
{
    game_scene_getter() = std::move(getter);
}

std::shared_ptr<Scene> current_scene()
{
    auto* app = dynamic_cast<gui::App*>(Kivo::gApp);
    if (!app || !app->game_screen_system())
        return nullptr;
    // Holding the session by shared pointer keeps it alive until the getter or the cast below has
    // finished with its game.
    const std::shared_ptr<logic::BaseGameSession> session = app->game_screen_system()->session();
    if (!session || !session->game())
        return nullptr;
    // An installed getter is asked only after the application, session and game tests have passed,
    // so it cannot supply a scene when there is no running game. Its answer is final: an empty
    // scene from it does not lead on to the default below.
    if (game_scene_getter())
        return game_scene_getter()(*session->game());
    auto* game = dynamic_cast<Game*>(session->game().get());
    return game ? game->current_scene : nullptr;
}

void init_scroll_bar(quobel::ScrollBarControl& bar, GameResources* resources)
{
    vanto::ScopeProfiler scope("init_scroll_bar");
    // The image names and the look table below describe a vertical bar, so any other orientation
    // returns before a single property of the bar is touched.
    if (bar.orientation() != quobel::ScrollBarControl::vertical)
        return;
    // Per look: the up arrow, the down arrow, the thumb.
    static const char* const names[4][3] = {
        {"/scroll_up_normal", "/scroll_down_normal", "/scroll_normal"},
        {"/scroll_up_active", "/scroll_down_active", "/scroll_active"},
        {"/scroll_up_selected", "/scroll_down_selected", "/scroll_selected"},
        {"/scroll_up_disabled", "/scroll_down_disabled", "/scroll_disabled"},
    };
    // All entries start empty, so null resources simply skip the loading and end in the default
    // look. The row index is also the look number handed to the bar, which ties the row order to
    // the bar's own numbering: 0 normal, 1 active, 2 selected, 3 disabled. Row 1, part 2 loads
    // "buttons/scroll_bar/scroll_active".
    std::shared_ptr<Kivo::Image> images[4][3];
    if (resources)
        for (int look = 0; look < 4; ++look)
            for (int part = 0; part < 3; ++part)
                images[look][part] = resources->get_image(std::string("buttons/scroll_bar") + names[look][part]);
    // Only the normal row decides. If the up arrow, down arrow or thumb is absent there, the whole
    // set is dropped, even when other looks were found; if all three exist, a missing image of
    // another look is passed on as a null pointer.
    if (!images[0][0] || !images[0][1] || !images[0][2]) {
        bar.use_default_images();
        return;
    }
    for (int look = 0; look < 4; ++look) {
        bar.set_arrow_image(images[look][0], quobel::ScrollBarControl::decrease, look);
        bar.set_arrow_image(images[look][1], quobel::ScrollBarControl::increase, look);
        bar.set_thumb_image(images[look][2], look);
    }
}

namespace {

// Tries the scene's loader first, so a scene image hides a skin image of the same name.
class TownBoxImages : public BaseImageLoader {
public:
    explicit TownBoxImages(std::shared_ptr<BaseImageLoader> scene) : scene_(std::move(scene)) {}
    std::shared_ptr<Kivo::Image> load(const std::string& name) override
    {
        if (scene_)
            if (std::shared_ptr<Kivo::Image> found = scene_->load(name))
                return found;
        quobel::Skin* skin = quobel::Skin::instance();
        if (skin == nullptr || name.empty())
            return nullptr;
        // The reference is put on the heap so that the returned pointer can share its ownership
        // while pointing at the image inside it. Returning a plain pointer to the image would let
        // the reference go at the end of this call.
        auto ref = std::make_shared<Kivo::SharedImageRef>(skin->find_image(name));
        Kivo::MemoryImage* image = ref->GetImage();
        // The reference keeps the shared image while the pointer lives.
        return image ? std::shared_ptr<Kivo::Image>(ref, image) : nullptr;
    }

private:
    std::shared_ptr<BaseImageLoader> scene_;
};

// Same order of lookup as TownBoxImages: the game's font wins and the skin fills the gaps.
class TownBoxFonts : public BaseFontLoader {
public:
    explicit TownBoxFonts(std::shared_ptr<BaseFontLoader> game) : game_(std::move(game)) {}
    std::shared_ptr<Kivo::Font> load(const std::string& name) override
    {
        if (game_)
            if (std::shared_ptr<Kivo::Font> found = game_->load(name))
                return found;
        quobel::Skin* skin = quobel::Skin::instance();
        Kivo::Font* font = skin != nullptr && !name.empty() ? skin->find_font(name) : nullptr;
        // The empty deleter makes this a borrowed font: dropping the last pointer frees nothing,
        // and holding one does not keep the font alive. Giving it a normal deleter would delete a
        // font this loader does not own.
        return font ? std::shared_ptr<Kivo::Font>(font, [](Kivo::Font*) {}) : nullptr;
    }

private:
    std::shared_ptr<BaseFontLoader> game_;
};

} // namespace

// Without a scene the inner loader is null and every name is looked up in the skin alone; the font
// loader below does the same.
std::shared_ptr<BaseImageLoader> make_town_box_image_loader(Scene* scene)
{
    return std::make_shared<TownBoxImages>(scene ? make_scene_image_loader(scene->resources()) : nullptr);
}

std::shared_ptr<BaseFontLoader> make_town_box_font_loader(Scene* scene)
{
    return std::make_shared<TownBoxFonts>(scene ? gui::make_font_loader(get_game_resources(*scene)) : nullptr);
}

std::shared_ptr<gui::MessageBoxControl> make_message_box(const std::string& kind, const std::string& buttons,
                                                         Scene& scene, const std::u16string& text,
                                                         std::shared_ptr<Kivo::Image> image)
{
    auto box = std::make_shared<gui::MessageBoxControl>();
    // The text and the image are given to the box before load_layout, so they are already in place
    // when the layout is loaded. An empty text or image is not passed at all, which leaves that
    // spot to the layout.
    if (!text.empty())
        box->set_text_param("text", text);
    if (image)
        box->set_spot_image("image", std::move(image));
    box->load_layout("root/gui/message_box/" + kind, vanto::quobel::common_property_manager_id, buttons,
                     make_town_box_image_loader(&scene), make_town_box_font_loader(&scene), false);
    return box;
}

std::shared_ptr<quobel::Tooltip> make_tooltip(Scene& scene, const std::u16string& text, int width)
{
    const std::string path = "root/common/tooltips/tooltip";
    // Two holders read the same path from different managers: the frame image comes from the
    // common properties, the text colour and font from the language ones, so these two can differ
    // per language.
    vanto::quobel::QuobelPropertyHolder common(path, vanto::quobel::common_property_manager_id);
    vanto::quobel::QuobelPropertyHolder lang(path, vanto::quobel::lang_property_manager_id);
    auto tooltip = std::make_shared<quobel::Tooltip>(path);

    const std::string frame = common.text("frame_image", "");
    std::shared_ptr<Kivo::Image> frame_image;
    if (scene.resources())
        frame_image = scene.resources()->get_image_resource(frame);
    tooltip->set_background(frame_image.get());

    auto content = std::make_shared<quobel::StaticText>();
    // The width is fixed and the height starts at 0. The text and font are set before fit_to_text
    // is called, because the size of the text depends on both.
    content->set_dimensions({width, 0});
    content->set_text(text);
    content->set_color(lang.get_color("color", Kivo::Color(255, 255, 255, 255)));
    const std::string font_name = lang.text("font", "");
    std::shared_ptr<GameResources> resources = get_game_resources(scene);
    std::shared_ptr<Kivo::Font> font = resources ? resources->get_font(font_name) : nullptr;
    content->set_font(font.get());
    content->fit_to_text();
    tooltip->set_content(content);
    return tooltip;
}

void show_dialog(const std::string& name, Scene& scene, float delay)
{
    // The dialog goes through the same script runner as level actions; the delay only travels in
    // the record, and nothing waits here.
    NamedProperties record("show_dialog");
    record.set_string("name", name);
    record.set_float("action_delay", delay);
    run_actions(std::vector<NamedProperties>{record}, scene);
}

int play_scene_sound(const std::string& name, Scene& scene)
{
    if (const std::shared_ptr<SceneResourcesObject>& resources = scene.resources()) {
        if (const std::shared_ptr<ResourcesLoader>& loader = resources->loader()) {
            // A registered sound ends the search: its play id is returned whatever play_sound
            // gives. The level's file is tried only when the resources or their loader are
            // missing, or when the name has no valid id.
            const int id = loader->get_sound_id(sound_resource_name(name));
            if (id != vanto::quobel::invalid_sound_id)
                return vanto::quobel::play_sound(id, false);
        }
    }
    return vanto::quobel::play_sound(level_sound_file_path(scene.name(), name), false, false);
}

// With limits {4, 8}, place 2 and 2 elapsed days, the result is 2 / 8 = 0.25; from day 8 on it is
// 1.
float opponent_progress(float elapsed_days, int place, const std::vector<float>& days_per_place)
{
    // No drawn place, or a place with no limit of its own (a fifth opponent
    // of four limits), has no days to race: it counts as finished.
    float days = 0.0f;
    // Places count from 1 and the vector from 0, hence the subtraction. The lower bound is tested
    // first, so a negative place never reaches the cast to an unsigned size.
    if (place >= 1 && static_cast<std::size_t>(place) <= days_per_place.size())
        days = days_per_place[static_cast<std::size_t>(place) - 1];
    // This test has to precede the division: past both tests, days is greater than elapsed_days
    // and elapsed_days is above 0, so the quotient lies between 0 and 1 and the divisor is not 0.
    if (days <= elapsed_days)
        return 1.0f;
    // The set began after now (a later start on record): nothing done yet.
    if (!(elapsed_days > 0.0f))
        return 0.0f;
    return elapsed_days / days;
}

float opponent_task_progress(Scene& scene, const std::string& opponent)
{
    const TasksSceneObject* tasks = scene.tasks().get();
    const std::string set = tasks ? tasks->current_task_set() : std::string();

    float now = static_cast<float>(scene.day_number());
    // Adds the used part of the hero's day to the whole days. On day 4 with 30 of 120 units left,
    // now is 4 + 1 - 0.25 = 4.75; a full store of units adds nothing. Without a hero, or with a
    // maximum of 0, only whole days count, which also avoids dividing by 0.
    if (const HeroSceneObject* hero = scene.hero().get()) {
        const float max_units = hero->max_time_units();
        if (max_units > 0.0f)
            now += 1.0f - hero->params.time_units / max_units;
    }
    // The last history entry is taken as the start of the current set. With no history the count
    // runs from day 0.
    float start = 0.0f;
    if (tasks && !tasks->task_set_history().empty())
        start = tasks->task_set_history().back().start_day;

    const int place = scene.opponents() ? static_cast<int>(scene.opponents()->opponent_place(opponent, set)) : 0;
    // Used as the limits when there is no tasks object; an empty list makes every place a place
    // without days.
    static const std::vector<float> no_days;
    return opponent_progress(now - start, place, tasks ? tasks->opponent_days() : no_days);
}

float task_list_progress(const std::vector<std::shared_ptr<BaseTaskSceneObject>>& tasks)
{
    if (tasks.empty())
        return 1.0f;
    // A null entry counts as not complete but still counts in the size: two complete tasks, one
    // open and one null give 2 / 4 = 0.5.
    const auto complete = std::count_if(tasks.begin(), tasks.end(), [](const std::shared_ptr<BaseTaskSceneObject>& task) {
        return task && task->complete;
    });
    return static_cast<float>(complete) / static_cast<float>(tasks.size());
}

float hero_task_progress(Scene& scene)
{
    const TasksSceneObject* tasks = scene.tasks().get();
    return tasks ? task_list_progress(tasks->tasks()) : 1.0f;
}

// The racers come by value, so sorting and moving out the names leaves the caller's list alone
// unless it was moved in. The sort must be stable, since equal progress is settled by the order
// given.
void order_task_places(std::vector<std::pair<std::string, float>> racers, std::vector<std::string>& out)
{
    std::stable_sort(racers.begin(), racers.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    out.clear();
    for (auto& racer : racers)
        out.push_back(std::move(racer.first));
}

void compute_task_places(Scene& scene, std::vector<std::string>& out)
{
    vanto::ScopeProfiler scope("task_places");
    std::vector<std::pair<std::string, float>> racers;
    if (const OpponentsSceneObject* opponents = scene.opponents().get())
        for (const std::string& name : opponents->opponents())
            racers.emplace_back(name, opponent_task_progress(scene, name));
    // The hero is added last, so he loses every tie. With opponents at 0.5 and 1.0 and the hero at
    // 0.5, the order is second opponent, first opponent, hero, and hero_place gives 2.
    racers.emplace_back("hero", hero_task_progress(scene));
    order_task_places(std::move(racers), out);
}

unsigned hero_place(Scene& scene)
{
    std::vector<std::string> places;
    compute_task_places(scene, places);
    const auto it = std::find(places.begin(), places.end(), "hero");
    return it == places.end() ? 0xFFFFFFFFu : static_cast<unsigned>(it - places.begin());
}

std::string nearest_place(const std::vector<std::string>& candidates,
                          const std::function<float(const std::string&)>& distance_to)
{
    float best = std::numeric_limits<float>::max();
    std::string result;
    for (const std::string& name : candidates) {
        const float d = distance_to(name);
        // The strict comparison keeps the first of equal distances, and the test against 0 skips
        // places without a route. Distances 7, -1, 3, 3 choose the third name.
        if (d >= 0.0f && d < best) {
            best = d;
            result = name;
        }
    }
    return result;
}

// The points must not be null, as each one is read for its name; a group without points gives an
// empty name.
std::string find_nearest_place(const SubjectPointsHolder& points, const std::string& group,
                               const WayWalkController& walker)
{
    std::vector<std::string> names;
    for (const SubjectPointPtr& point : points.linked_points(group))
        names.push_back(point->name);
    return nearest_place(names, [&](const std::string& name) { return walker.distance_to(name); });
}

// The opening and opened actions share ownership of the screen, so it lives at least as long as
// the action or a copy of it.
BuildingScreenAction make_building_screen_opening_action(const std::string& screen_name,
                                                         const std::string& screen_group,
                                                         std::shared_ptr<quobel::Control> screen)
{
    return BuildingScreenAction(building_screen_opening_id, screen_name, screen_group, std::move(screen));
}

BuildingScreenAction make_building_screen_opened_action(const std::string& screen_name,
                                                        const std::string& screen_group,
                                                        std::shared_ptr<quobel::Control> screen)
{
    return BuildingScreenAction(building_screen_opened_id, screen_name, screen_group, std::move(screen));
}

// The closing and closed actions leave the screen pointer empty, so a handler shared by all four
// events has to test it before use.
BuildingScreenAction make_building_screen_closing_action(const std::string& screen_name,
                                                         const std::string& screen_group)
{
    return BuildingScreenAction(building_screen_closing_id, screen_name, screen_group);
}

BuildingScreenAction make_building_screen_closed_action(const std::string& screen_name,
                                                        const std::string& screen_group)
{
    return BuildingScreenAction(building_screen_closed_id, screen_name, screen_group);
}

// Gain and spending use the same payload type; a handler can tell them apart only by the action
// id.
StatParamEffectAction make_get_stat_param_effect_action(const std::string& stat)
{
    return StatParamEffectAction(get_stat_param_effect_id, stat);
}

StatParamEffectAction make_spend_stat_param_effect(const std::string& stat)
{
    return StatParamEffectAction(spend_stat_param_effect_id, stat);
}

HeroBeginMovingAction make_hero_begin_moving_action(const std::string& building)
{
    return HeroBeginMovingAction(hero_begin_moving_to_building_id, building);
}

} // namespace vanto::quobel_game::vor_lane
