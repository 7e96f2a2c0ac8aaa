#pragma once

// What the scene objects, the in-game interface and the building screens
// share: the game's and the scene's resources, the running scene, the look
// of scroll bars, message boxes and tooltips, dialogs and scene sounds, the
// places of the current task race, the nearest place of a group, and the
// payloads of the building events.

#include "game_framework/logic/BaseAction.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class Control;
class ScrollBarControl;
class Tooltip;
} // namespace vanto::quobel

namespace vanto::quobel_game {
class GameResources;
namespace logic {
class BaseGame;
class BaseSceneObject;
} // namespace logic
namespace gui {
class MessageBoxControl;
}
class BaseFontLoader;
class BaseImageLoader;
} // namespace vanto::quobel_game

namespace vanto::quobel_game::vor_lane {

class BaseTaskSceneObject;
class Scene;
class SceneResourcesObject;
class SubjectPointsHolder;
class WayWalkController;

// --- Resources and the running scene -----------------------------------------
// Empty as soon as a link of the chain (object, scene, game, session) is
// missing.
std::shared_ptr<GameResources> get_game_resources(const logic::BaseGame& game);
std::shared_ptr<GameResources> get_game_resources(const Scene& scene);
std::shared_ptr<GameResources> get_game_resources(const logic::BaseSceneObject& object);
std::shared_ptr<SceneResourcesObject> get_scene_resources(const Scene& scene);
std::shared_ptr<SceneResourcesObject> get_scene_resources(const logic::BaseSceneObject& object);

// The current scene of the game the running application's session holds;
// empty when there is no such application, screen system, session, game or
// scene.
std::shared_ptr<Scene> current_scene();
// How current_scene asks a game for its current scene, in place of the
// game's own current scene (tests install one; empty restores the default).
using GameSceneGetter = std::function<std::shared_ptr<Scene>(logic::BaseGame&)>;
void set_game_scene_getter(GameSceneGetter getter);

// --- Interface controls --------------------------------------------------------
// Gives a vertical bar the twelve images under "buttons/scroll_bar" of the
// game resources when its three normal images exist, else the bar's own
// default look; a horizontal bar is left as it is.
void init_scroll_bar(quobel::ScrollBarControl& bar, GameResources* resources);
// The pictures and fonts of the town's boxes: the scene's resources first,
// then the skin's (the boxes' frames and buttons stand in the skin).
std::shared_ptr<BaseImageLoader> make_town_box_image_loader(Scene* scene);
std::shared_ptr<BaseFontLoader> make_town_box_font_loader(Scene* scene);
// A message box of the layout "root/gui/message_box/<kind>" with the ";"
// list of buttons, built but not attached.  A non-empty text fills its
// "text" spot and an image its "image" spot.
std::shared_ptr<gui::MessageBoxControl> make_message_box(const std::string& kind, const std::string& buttons,
                                                         Scene& scene, const std::u16string& text,
                                                         std::shared_ptr<Kivo::Image> image);
// A tooltip of the layout "root/common/tooltips/tooltip" holding the text
// broken in `width` pixels; not attached.
std::shared_ptr<quobel::Tooltip> make_tooltip(Scene& scene, const std::u16string& text, int width);

// --- Scripts and sound ---------------------------------------------------------
// Runs a "show_dialog" script for the dialog: at once without a delay, else
// after `delay` seconds of game time.
void show_dialog(const std::string& name, Scene& scene, float delay);
// Plays "sounds/<name>" of the scene's resources once, or else the level's
// sound file of that name; the play id (0 when nothing plays).
int play_scene_sound(const std::string& name, Scene& scene);

// --- The task race -------------------------------------------------------------
// An opponent's share of the current task set, from the days since the set
// began and the days an opponent of its finishing place (1-based, 0 when
// absent) needs; a place beyond the limits needs the last one, and an
// absent opponent counts as finished.
float opponent_progress(float elapsed_days, int place, const std::vector<float>& days_per_place);
float opponent_task_progress(Scene& scene, const std::string& opponent);
// The share of the tasks that are complete; 1 for no tasks.
float task_list_progress(const std::vector<std::shared_ptr<BaseTaskSceneObject>>& tasks);
// The share of the current tasks that are complete; 1 without tasks.
float hero_task_progress(Scene& scene);
// The racers' names, the greatest progress first; equal progress keeps the
// given order.
void order_task_places(std::vector<std::pair<std::string, float>> racers, std::vector<std::string>& out);
// Every opponent in the opponents' order, then "hero".
void compute_task_places(Scene& scene, std::vector<std::string>& out);
// The hero's 0-based place; 0xFFFFFFFF when he is not in the race.
unsigned hero_place(Scene& scene);

// --- Places --------------------------------------------------------------------
// The candidate with the shortest walking distance (negative: no route);
// the first of equals wins; empty when none is reachable.
std::string nearest_place(const std::vector<std::string>& candidates,
                          const std::function<float(const std::string&)>& distance_to);
// The group's way point nearest by the walker's distance.
std::string find_nearest_place(const SubjectPointsHolder& points, const std::string& group,
                               const WayWalkController& walker);

// --- Building events -----------------------------------------------------------
// "building_screen_opening", "building_screen_opened" (with the screen),
// "building_screen_closing" and "building_screen_closed": the building's
// screen name and screen group.
struct BuildingScreenAction : logic::BaseAction {
    BuildingScreenAction(vanto::NameId id_, std::string name_, std::string group_,
                         std::shared_ptr<quobel::Control> screen_ = {})
        : BaseAction(id_), screen_name(std::move(name_)), screen_group(std::move(group_)), screen(std::move(screen_))
    {
    }
    std::string screen_name;
    std::string screen_group;
    std::shared_ptr<quobel::Control> screen;
};

// "get_stat_param_effect" and "spend_stat_param_effect": the stat whose gain
// or spending is shown.
struct StatParamEffectAction : logic::BaseAction {
    StatParamEffectAction(vanto::NameId id_, std::string stat_) : BaseAction(id_), stat(std::move(stat_)) {}
    std::string stat;
};

// "hero_begin_moving_to_building".
struct HeroBeginMovingAction : logic::BaseAction {
    HeroBeginMovingAction(vanto::NameId id_, std::string building_) : BaseAction(id_), building(std::move(building_))
    {
    }
    std::string building;
};

BuildingScreenAction make_building_screen_opening_action(const std::string& screen_name,
                                                         const std::string& screen_group,
                                                         std::shared_ptr<quobel::Control> screen);
BuildingScreenAction make_building_screen_opened_action(const std::string& screen_name,
                                                        const std::string& screen_group,
                                                        std::shared_ptr<quobel::Control> screen);
BuildingScreenAction make_building_screen_closing_action(const std::string& screen_name,
                                                         const std::string& screen_group);
BuildingScreenAction make_building_screen_closed_action(const std::string& screen_name,
                                                        const std::string& screen_group);
StatParamEffectAction make_get_stat_param_effect_action(const std::string& stat);
StatParamEffectAction make_spend_stat_param_effect(const std::string& stat);
HeroBeginMovingAction make_hero_begin_moving_action(const std::string& building);

} // namespace vanto::quobel_game::vor_lane
