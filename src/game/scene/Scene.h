#pragma once

// The town scene: the framework scene's ordered object list plus the indexes
// the game reads every frame - the clickable map objects in depth order, the
// buildings by name, one typed slot per singleton object - the marks that
// scripts set and test, the queue of delayed script actions, the day counter,
// the generated characters and the blocked way points.

#include "game/scene/NotEatAlarm.h"
#include "game/scene/CharacterTable.h"
#include "game/town/TownScene.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/logic/BaseScene.h"
#include "game_framework/render/BaseController.h"
#include "vanto/math/Point2.h"
#include "vanto/util/SortedVectorMap.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game::logic {
struct BaseAction;
class BaseInputHandler;
class PacketActionRegistrator;
}

namespace vanto::quobel_game::gui {
class DialogManager;
}

namespace vanto::quobel_game::vor_lane {

class SceneResourcesObject;
class InterfaceSceneObject;
class MaterialSceneObject;
class BuildingSceneObject;
class JobsSceneObject;
class HomeUpgradeSceneObject;
class SkillCoursesSceneObject;
class SpellsSceneObject;
class FoodsSceneObject;
class SuperMarketSceneObject;
class ClothingsSceneObject;
class PetsSceneObject;
class FurnituresSceneObject;
class GoodsSceneObject;
class PerformancesSceneObject;
class VehiclesSceneObject;
class HeroSceneObject;
class TasksSceneObject;
class OpponentsSceneObject;
class DuelOpponentsSceneObject;
class DiscountsSceneObject;
class TutorialSceneObject;
class RenderableList;
class NotEatAlarmRenderable;
class SubjectPointsHolder;
class WaysEditorControl;
class BuildingScreensFactory;

// A script action waiting for its delay (seconds of game time left).
struct DelayedAction {
    float delay = 0.0f;
    NamedProperties action;
};

class Scene : public logic::BaseScene, public TownScene {
public:
    static constexpr std::uint32_t version = 5;

    Scene();
    explicit Scene(std::string name);
    ~Scene() override;

    void write(vanto::io::OStream& stream) const override;
    // Versions 0 to 5; fields a version lacks keep their values.
    void read(vanto::io::IStream& stream) override;

    // Frozen while the scene's resources load; then the objects, the
    // controllers and the delayed actions.
    void on_update(float dt) override;
    // Makes the map input handler and adds it to the objects.
    void on_attached() override;
    void on_detached() override;
    void activate() override;
    void deactivate() override;

    void on_object_added(const std::shared_ptr<logic::BaseSceneObject>& object) override;
    void on_object_removed(const std::shared_ptr<logic::BaseSceneObject>& object) override;
    void on_object_activated(const std::shared_ptr<logic::BaseSceneObject>& object) override;

    virtual std::shared_ptr<logic::BaseInputHandler> create_input_handler();
    // The game's building screens.
    virtual std::shared_ptr<BuildingScreensFactory> create_building_screens_factory();

    // Typed slots: empty while the scene has no such object.
    const std::shared_ptr<SceneResourcesObject>& resources() const { return resources_; }
    // The interface object: the HUD and the interface switches.
    const std::shared_ptr<InterfaceSceneObject>& interface_object() const { return interface_; }
    const std::shared_ptr<logic::BaseInputHandler>& input_handler() const { return input_handler_; }
    const std::shared_ptr<JobsSceneObject>& jobs() const { return jobs_; }
    const std::shared_ptr<HomeUpgradeSceneObject>& home_upgrade() const { return home_upgrade_; }
    const std::shared_ptr<SkillCoursesSceneObject>& skill_courses() const { return skill_courses_; }
    const std::shared_ptr<SpellsSceneObject>& spells() const { return spells_; }
    const std::shared_ptr<FoodsSceneObject>& foods() const { return foods_; }
    const std::shared_ptr<SuperMarketSceneObject>& super_market() const { return super_market_; }
    const std::shared_ptr<ClothingsSceneObject>& clothings() const { return clothings_; }
    const std::shared_ptr<PetsSceneObject>& pets() const { return pets_; }
    const std::shared_ptr<FurnituresSceneObject>& furnitures() const { return furnitures_; }
    const std::shared_ptr<GoodsSceneObject>& goods() const { return goods_; }
    const std::shared_ptr<PerformancesSceneObject>& performances() const { return performances_; }
    const std::shared_ptr<VehiclesSceneObject>& vehicles() const { return vehicles_; }
    const std::shared_ptr<HeroSceneObject>& hero() const { return hero_; }
    const std::shared_ptr<TasksSceneObject>& tasks() const { return tasks_; }
    const std::shared_ptr<OpponentsSceneObject>& opponents() const { return opponents_; }
    const std::shared_ptr<DuelOpponentsSceneObject>& duel_opponents() const { return duel_opponents_; }
    const std::shared_ptr<DiscountsSceneObject>& discounts() const { return discounts_; }
    const std::shared_ptr<TutorialSceneObject>& tutorial() const { return tutorial_; }

    ControllerList& controllers() { return controllers_; }
    CharacterTable& characters() { return characters_; }
    // The starvation check; its day of the last alarm is saved with the scene.
    NotEatAlarm& not_eat_alarm() { return not_eat_alarm_; }
    int not_eat_alarm_day() const { return not_eat_alarm_.last_alarm_day; }
    void set_not_eat_alarm_day(int day) { not_eat_alarm_.last_alarm_day = day; }

    const std::string& visited_building() const { return visited_building_; }
    void set_visited_building(const std::string& name) override { visited_building_ = name; }
    std::set<std::string>& blocked_points() override { return blocked_points_; }
    int day() const override { return static_cast<int>(day_); }
    std::uint32_t day_number() const { return day_; }
    void set_day(std::uint32_t day) { day_ = day; }

    // Every clickable map object, ascending by deep level: the last is on top.
    const std::vector<std::shared_ptr<MaterialSceneObject>>& depth_list() const { return depth_list_; }
    const std::vector<std::string>& building_names() const { return building_names_; }

    BuildingSceneObject* find_building(const std::string& name) const override;
    // The first building in order of addition that still exists, is
    // visible, is enabled and whose hit test accepts the point.
    std::shared_ptr<BuildingSceneObject> building_at_point(const vanto::math::Point2<int>& point) const;

    bool has_mark(const std::string& name) const { return marks_.count(name) != 0; }
    void set_mark(const std::string& name) { marks_.insert(name); }
    void reset_mark(const std::string& name) { marks_.erase(name); }
    const std::set<std::string>& marks() const { return marks_; }

    void queue_delayed_action(const NamedProperties& action, float delay);
    const std::list<DelayedAction>& delayed_actions() const { return delayed_actions_; }

    // Moves a map object to its place after its deep level changed; an
    // object among equals keeps its place.
    void reorder_object(MaterialSceneObject& object);
    void reorder_object(RenderableSceneObject& object) override;

    // TownScene: the scene's resource group.
    bool scene_resources_loaded() const override;
    std::shared_ptr<Kivo::Image> scene_image(const std::string& name) const override;
    quobel::a3d::AnimationRef scene_animation(const std::string& name) const override;

    // TownScene: the action lists of the scene's level manager (the manager
    // named like the scene).  The list is the node's "actions" attribute; a
    // missing manager, node or attribute gives no records.
    // TownScene: a key of a node of the level's property manager (named
    // like the scene).
    std::optional<std::string> property_text(const std::string& node, const std::string& key) const override;
    std::vector<NamedProperties> load_actions(const std::string& node) const override;
    void run_actions(const std::vector<NamedProperties>& actions) override;

    // The queue of the scene's dialogs, shown one at a time; made when first
    // asked for, with the design flags the scene was made under.
    gui::DialogManager& dialog_manager() const;
    // A dialog is shown and it was queued from below "dialogs/opponent/".
    bool opponent_dialog_active() const override;
    // The not-eaten alarm is still on screen.
    bool not_eat_alarm_shown() const;
    // While the scene is active.
    const std::shared_ptr<RenderableList>& posted_renderables() const { return posted_renderables_; }
    const std::shared_ptr<SubjectPointsHolder>& subject_points() const { return subject_points_; }
    const std::shared_ptr<WaysEditorControl>& design_ways_control() const { return design_ways_control_; }
    const std::shared_ptr<BuildingScreensFactory>& building_screens_factory() const
    {
        return building_screens_factory_;
    }

    // The handler of the game actions the scene subscribes to while active:
    // the effects, the day counter, the way editor, the script marks and the
    // dialogs.
    void on_action(const logic::BaseAction& action);
    // The dialog manager's callbacks: a dialog has just been shown; play a
    // dialog sound (the play id).
    void on_dialog_shown();
    int play_dialog_sound(const std::string& name);
    // The dialog portrait of a generated character, made once per name;
    // empty when the character has no picture.
    std::shared_ptr<Kivo::Image> make_talk_window_image(const std::string& name);

    // Whether the game lets the map take pointer input (no scene loading,
    // intro or fade under way): the `running` flag that the game screen sets
    // on the town's game, or, for a scene of another game, the scene's own
    // flag (true until set).
    bool game_running() const;
    void set_game_running(bool running) { game_running_ = running; }

private:
    void insert_by_depth(const std::shared_ptr<MaterialSceneObject>& object);
    void file_in_slot(const std::shared_ptr<logic::BaseSceneObject>& object);
    void clear_slot(const std::shared_ptr<logic::BaseSceneObject>& object);
    void run_delayed_actions(float dt);
    void make_dialog_manager();
    // The game's own shared pointer to this scene; empty outside a game.
    std::weak_ptr<Scene> self() const;
    void queue_dialog(const std::string& name);
    void personalise_opponent_dialog();
    void post_effect(const std::string& animation, const vanto::math::Point2<int>* position);
    void post_stat_effect(const logic::BaseAction& action, bool spend);
    void show_not_eat_alarm();
    void after_dialogs_update();

    ControllerList controllers_;
    std::shared_ptr<SceneResourcesObject> resources_;
    std::shared_ptr<InterfaceSceneObject> interface_;
    std::shared_ptr<logic::BaseInputHandler> input_handler_;
    std::shared_ptr<JobsSceneObject> jobs_;
    std::shared_ptr<HomeUpgradeSceneObject> home_upgrade_;
    std::shared_ptr<SkillCoursesSceneObject> skill_courses_;
    std::shared_ptr<SpellsSceneObject> spells_;
    std::shared_ptr<FoodsSceneObject> foods_;
    std::shared_ptr<SuperMarketSceneObject> super_market_;
    std::shared_ptr<ClothingsSceneObject> clothings_;
    std::shared_ptr<PetsSceneObject> pets_;
    std::shared_ptr<FurnituresSceneObject> furnitures_;
    std::shared_ptr<GoodsSceneObject> goods_;
    std::shared_ptr<PerformancesSceneObject> performances_;
    std::shared_ptr<VehiclesSceneObject> vehicles_;
    std::shared_ptr<HeroSceneObject> hero_;
    std::shared_ptr<TasksSceneObject> tasks_;
    std::shared_ptr<OpponentsSceneObject> opponents_;
    std::shared_ptr<DuelOpponentsSceneObject> duel_opponents_;
    std::shared_ptr<DiscountsSceneObject> discounts_;
    std::shared_ptr<TutorialSceneObject> tutorial_;
    CharacterTable characters_;
    std::set<std::string> blocked_points_;
    NotEatAlarm not_eat_alarm_{this};
    std::string visited_building_;
    std::uint32_t day_ = 0;
    std::vector<std::shared_ptr<MaterialSceneObject>> depth_list_;
    std::vector<std::string> building_names_;
    // By name: looked up far more often than changed, and read whole in name
    // order from a save.
    vanto::SortedVectorMap<std::string, std::weak_ptr<BuildingSceneObject>> buildings_;
    std::list<DelayedAction> delayed_actions_;
    std::set<std::string> marks_;
    mutable std::unique_ptr<gui::DialogManager> dialog_manager_;
    bool dialog_design_mode_ = false;
    bool dialog_editing_ = false;
    std::shared_ptr<SubjectPointsHolder> subject_points_;
    std::shared_ptr<BuildingScreensFactory> building_screens_factory_;
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
    std::shared_ptr<RenderableList> posted_renderables_;
    std::weak_ptr<NotEatAlarmRenderable> not_eat_alarm_renderable_;
    float not_eat_alarm_time_units_ = 0.0f;
    std::shared_ptr<WaysEditorControl> design_ways_control_;
    std::map<std::string, std::shared_ptr<Kivo::Image>> talk_windows_;
    std::set<std::string> dialog_sounds_;
    bool game_running_ = true;
};

} // namespace vanto::quobel_game::vor_lane
