/*
 * Ties the town map together: it sorts added objects into a depth list, a building index or a slot
 * for their class, saves and loads them, and drives the frame update. Adding and removing objects
 * keep these indexes in step, while loading replaces them with the saved ones. Activation builds
 * the way points, action handlers and building screens that deactivation drops again. The frame
 * update waits until the scene's resources are loaded, then runs the base scene, the controllers,
 * the delayed actions and the dialogs in that order.
 */
#include "game/scene/Scene.h"

#include "game/catalogues/Catalogues.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/scene/BuildingScreens.h"
#include "game/scene/ActionScripts.h"
#include "game/scene/DialogBridge.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/town/TownRenderables.h"
#include "game/ways/SubjectWays.h"
#include "game/session/Game.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/MapInput.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneResources.h"
#include "game/tasks/SavedParts.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapObjects.h"
#include "game/town/RenderableSceneObject.h"
#include "game/town/TownFactories.h"
#include "game/tutorial/TutorialSceneObject.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/BaseInputHandler.h"
#include "game_framework/logic/ObjectList.h"
#include "game_framework/resources/ResourcesLoader.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/QuobelVisualHoldersManager.h"
#include "vanto/Factory.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/io/SharedRefs.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

// Joins town_key_prefix and the short name into the key, so the factories below share one prefix.
template <class T>
struct SavedSceneFactory : SavedClassFactory<T> {
    explicit SavedSceneFactory(const char* name) : SavedClassFactory<T>(std::string(town_key_prefix) + name) {}
};

SavedSceneFactory<Scene> scene_factory("Scene");
SavedSceneFactory<InputHandler> input_handler_factory("InputHandler");
SavedSceneFactory<SceneResourcesObject> resources_factory("SceneResourcesObject");

// The bytes one delayed action takes at least: its version, the delay and an
// empty record (version, name, count).
constexpr std::uint32_t delayed_action_min_bytes = 20;

// Files `object` in `slot` when it has the slot's class.
template <class T>
bool take(std::shared_ptr<T>& slot, const std::shared_ptr<logic::BaseSceneObject>& object)
{
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed)
        return false;
    slot = std::move(typed);
    return true;
}

// Matches by class, as take does, not by comparing pointers.
template <class T>
bool drop(std::shared_ptr<T>& slot, const std::shared_ptr<logic::BaseSceneObject>& object)
{
    if (dynamic_cast<T*>(object.get()) == nullptr)
        return false;
    slot.reset();
    return true;
}

} // namespace

Scene::Scene()
{
    make_dialog_manager();
}

Scene::Scene(std::string name) : BaseScene(std::move(name))
{
    make_dialog_manager();
}

void Scene::make_dialog_manager()
{
    // The manager itself waits for its first use (a loaded game asks for it
    // after the load); it takes the design flags of this moment.
    dialog_design_mode_ = vanto::properties::property_value_selecters() != nullptr;
    dialog_editing_ = quobel::QuobelVisualHoldersManager::editing();
}

gui::DialogManager& Scene::dialog_manager() const
{
    // Made at most once; later calls return the same manager.
    if (dialog_manager_)
        return *dialog_manager_;
    // A page's action list is read like every other script list; the
    // framework hands the list text first, then the page's node.
    auto read_page_actions = [](const std::string& list, const std::string& node, const std::string& manager_id,
                                gui::SceneActions& out) { vor_lane::load_actions(node, list, manager_id, out); };
    // The callbacks change the scene: a scene is never made const.
    Scene* scene = const_cast<Scene*>(this);
    // The callbacks hold a plain pointer to the scene, which works because the scene owns the
    // manager and so outlives it.
    dialog_manager_ = std::make_unique<gui::DialogManager>(
        [scene] { scene->on_dialog_shown(); }, read_page_actions,
        [scene](const std::string& sound) { return scene->play_dialog_sound(sound); }, dialog_design_mode_,
        dialog_editing_);
    return *dialog_manager_;
}

Scene::~Scene() = default;

// Applies `f` to every slot with its class, in the order objects are filed.
#define VORLANE_SCENE_SLOTS(f)                                                                                        \
    f(interface_) f(jobs_) f(home_upgrade_) f(skill_courses_) f(spells_) f(foods_) f(super_market_) f(clothings_)      \
        f(pets_) f(furnitures_) f(goods_) f(performances_) f(vehicles_) f(hero_) f(tasks_) f(opponents_)               \
            f(duel_opponents_) f(discounts_) f(tutorial_)

// The first slot whose class fits takes the object and ends the search, so the order of the slot
// list matters if one slot's class derives from another's. An object that fits no slot is not
// filed, and a later object of the same class replaces the earlier one in the slot.
void Scene::file_in_slot(const std::shared_ptr<logic::BaseSceneObject>& object)
{
#define VORLANE_TAKE(slot)                                                                                            \
    if (take(slot, object))                                                                                           \
        return;
    VORLANE_SCENE_SLOTS(VORLANE_TAKE)
#undef VORLANE_TAKE
}

// Walks the slots in the same order as file_in_slot, so an object is looked for in the slot it was
// filed in.
void Scene::clear_slot(const std::shared_ptr<logic::BaseSceneObject>& object)
{
#define VORLANE_DROP(slot)                                                                                            \
    if (drop(slot, object))                                                                                           \
        return;
    VORLANE_SCENE_SLOTS(VORLANE_DROP)
#undef VORLANE_DROP
}

void Scene::write(vanto::io::OStream& stream) const
{
    using vanto::io::operator<<;
    // The version goes first because read decides by it which of the later parts to expect. The
    // order of everything below must match read; a new part belongs at the end, with a higher
    // version.
    stream.write_u32(version);
    BaseScene::write(stream);
    stream.write_u32(day_);
    stream << resources_;
    stream << interface_;
    stream << jobs_ << home_upgrade_ << skill_courses_ << spells_ << foods_ << super_market_ << clothings_ << pets_
           << furnitures_ << goods_ << performances_ << vehicles_ << hero_ << tasks_ << opponents_ << duel_opponents_
           << discounts_;
    logic::write_object_list(stream, depth_list_);
    stream.write_strings(building_names_);
    vanto::io::write_weak_map(stream, buildings_);
    stream << input_handler_;
    stream.write_u32(static_cast<std::uint32_t>(delayed_actions_.size()));
    for (const DelayedAction& entry : delayed_actions_) {
        // A version word for the entry itself, which read consumes before the delay.
        stream.write_u32(0);
        stream << entry.delay;
        NamedProperties::write(stream, entry.action);
    }
    characters_.write(stream);
    write_occupied_points(stream, blocked_points_);
    stream << tutorial_;
    not_eat_alarm_.write(stream);
    stream.write_string_set(marks_);
}

void Scene::read(vanto::io::IStream& stream)
{
    using vanto::io::operator>>;
    std::uint32_t v = 0;
    // Stays 0 if the read fails, which also skips the parts tied to a version further down.
    stream.read_u32(v);
    BaseScene::read(stream);
    // The base filed the objects it read through on_object_added; the
    // indexes come from the stream instead.
    depth_list_.clear();
    building_names_.clear();
    buildings_.clear();
    std::uint32_t day = 0;
    if (stream.read_u32(day))
        day_ = day;
    stream >> resources_;
    stream >> interface_;
    stream >> jobs_ >> home_upgrade_ >> skill_courses_ >> spells_ >> foods_ >> super_market_ >> clothings_ >> pets_ >>
        furnitures_ >> goods_ >> performances_ >> vehicles_ >> hero_ >> tasks_ >> opponents_ >> duel_opponents_ >>
        discounts_;
    // From here on the parts are read while the stream is still good, so after a failure the later
    // members stay as they are at this point.
    if (stream.good())
        depth_list_ = logic::read_object_list<MaterialSceneObject>(stream);
    if (stream.good())
        stream.read_strings(building_names_);
    if (stream.good())
        vanto::io::read_weak_map(stream, buildings_);
    if (stream.good()) {
        // Read through a pointer to the concrete class, then stored in the slot, which takes a
        // BaseInputHandler.
        std::shared_ptr<InputHandler> handler;
        stream >> handler;
        input_handler_ = handler;
    }
    if (stream.good()) {
        delayed_actions_.clear();
        std::uint32_t count = 0;
        // The 20 bytes are 4 for the version, 4 for the delay and 12 for an empty record.
        if (stream.read_count(count, false, delayed_action_min_bytes)) {
            for (std::uint32_t i = 0; i < count && stream.good(); ++i) {
                DelayedAction entry;
                std::uint32_t entry_version = 0;
                stream.read_u32(entry_version);
                stream >> entry.delay;
                NamedProperties::read(stream, entry.action);
                // A half-read entry is thrown away; the entries completed before it stay queued.
                if (!stream.good())
                    break;
                delayed_actions_.push_back(std::move(entry));
            }
        }
    }
    // Parts added by later versions are read only if the save has them. A save of version 3 brings
    // characters, blocked points and the tutorial, and leaves the alarm and the marks untouched.
    if (v >= 1 && stream.good())
        characters_.read(stream);
    if (v >= 2 && stream.good()) {
        std::uint32_t points_version = 0;
        stream.read_u32(points_version);
        // Read into a local set first, so a failed read does not replace the blocked points with a
        // partial set.
        std::set<std::string> points;
        stream.read_string_set(points);
        if (stream.good())
            blocked_points_ = std::move(points);
    }
    if (v >= 3 && stream.good())
        stream >> tutorial_;
    if (v >= 4 && stream.good())
        not_eat_alarm_.read(stream);
    if (v >= 5 && stream.good()) {
        std::set<std::string> marks;
        stream.read_string_set(marks);
        if (stream.good())
            marks_ = std::move(marks);
    }
}

bool Scene::scene_resources_loaded() const
{
    if (!resources_ || !resources_->loader())
        return false;
    const auto& loader = *resources_->loader();
    // A loader with no resources counts as loaded, since 0 >= 0.
    return loader.loaded_count() >= loader.resource_count();
}

std::shared_ptr<Kivo::Image> Scene::scene_image(const std::string& name) const
{
    return resources_ ? resources_->get_image_resource(name) : nullptr;
}

quobel::a3d::AnimationRef Scene::scene_animation(const std::string& name) const
{
    return resources_ ? resources_->get_animation_resource(name) : nullptr;
}

std::vector<NamedProperties> Scene::load_actions(const std::string& node) const
{
    std::vector<NamedProperties> records;
    // A holder would make the node: objects without a list leave no empty
    // nodes in the level's file.
    vanto::properties::PropertyManager* manager = vanto::quobel::PropertyManagers::find_by_id(name());
    if (manager == nullptr || manager->find(node) == nullptr)
        return records;
    vanto::quobel::QuobelPropertyHolder holder(node, name());
    // A node without the "actions" property gives an empty list text. The call names the namespace
    // because this method hides the free function of the same name.
    vor_lane::load_actions(node, holder.text("actions", ""), name(), records);
    return records;
}

bool Scene::game_running() const
{
    // A Game owner decides by its own flag; with another owner, or none, the scene's flag answers.
    if (const auto* town = dynamic_cast<const Game*>(game()))
        return town->running;
    return game_running_;
}

std::optional<std::string> Scene::property_text(const std::string& node, const std::string& key) const
{
    vanto::properties::PropertyManager* manager = vanto::quobel::PropertyManagers::find_by_id(name());
    vanto::properties::Properties* properties = manager ? manager->find(node) : nullptr;
    vanto::properties::Property* property = properties ? properties->find(key) : nullptr;
    // A missing manager, node or property gives none, which callers can tell apart from a property
    // whose text is empty.
    if (property == nullptr)
        return std::nullopt;
    return property->value();
}

void Scene::run_actions(const std::vector<NamedProperties>& actions)
{
    vor_lane::run_actions(actions, *this);
}

void Scene::on_update(float dt)
{
    // Nothing below runs until loading is done, so delayed actions do not count down during it
    // either.
    if (!resources_ || !resources_->loader())
        return;
    const auto& loader = *resources_->loader();
    if (loader.loaded_count() < loader.resource_count())
        return;
    BaseScene::on_update(dt);
    controllers_.update(dt);
    // Runs ahead of the dialogs, so the actions that are due are dispatched before the dialog
    // manager's update.
    run_delayed_actions(dt);
    dialog_manager().update(dt);
    after_dialogs_update();
}

void Scene::run_delayed_actions(float dt)
{
    // Only the entries queued before this pass count down: an action that a
    // handler queues now waits for the next update, so a script that queues
    // itself again cannot hold the frame.
    std::size_t pending = delayed_actions_.size();
    auto it = delayed_actions_.begin();
    while (pending > 0 && it != delayed_actions_.end()) {
        --pending;
        it->delay -= dt;
        // An entry fires in the update that brings it to 0 or below: a delay of 0.5 with steps of
        // 0.2 goes to 0.3, 0.1 and then -0.1, so it fires on the third.
        if (it->delay > 0.0f) {
            ++it;
            continue;
        }
        // Copied because the erase destroys the entry, and erased before the dispatch so that the
        // handler finds a queue without the action now running.
        const NamedProperties action = it->action;
        it = delayed_actions_.erase(it);
        dispatcher().dispatch(logic::CustomAction(action));
    }
}

void Scene::queue_delayed_action(const NamedProperties& action, float delay)
{
    delayed_actions_.push_back(DelayedAction{delay, action});
}

void Scene::on_attached()
{
    BaseScene::on_attached();
    input_handler_ = create_input_handler();
    add_object(input_handler_);
}

void Scene::on_detached()
{
    BaseScene::on_detached();
    // The removal needs the pointer, so the member is reset after it.
    if (input_handler_)
        remove_object(input_handler_.get());
    input_handler_.reset();
}

void Scene::activate()
{
    // The character table keeps the scene weakly.
    const std::shared_ptr<Scene> own = self().lock();
    characters_.activate(std::weak_ptr<logic::BaseScene>(own));
    // Made before BaseScene::activate, so whatever that call sets off already finds the way points
    // and the character table in place.
    subject_points_ = std::make_shared<SubjectPointsHolder>(scene_subject_points_path(name()), name());
    // The alarm keeps them weakly; subject_points_ is the scene's owning reference, and deactivate
    // resets it.
    not_eat_alarm_.set_way_points(subject_points_);
    BaseScene::activate();
    building_screens_factory_ = create_building_screens_factory();
    logic::BaseGameSession* session = game() ? game()->session() : nullptr;
    // Without a session there is no dispatcher to listen to, so the handlers and the posted
    // renderables are left out; the steps above have still been done.
    if (session == nullptr)
        return;
    registrator_ = std::make_unique<logic::PacketActionRegistrator>(session->dispatcher());
    // One on_action receives these eight ids. The handlers capture this, so deactivate resets the
    // registrator.
    for (const vanto::NameId& id : {custom_action_id, toggle_design_subject_way_id, new_day_id, money_spent_id,
                                    job_maked_id, spend_stat_param_effect_id, get_stat_param_effect_id,
                                    not_eat_alarm_id})
        registrator_->add_handler(id, [this](const logic::BaseAction& action) { on_action(action); });
    posted_renderables_ = std::make_shared<RenderableList>(session->dispatcher());
}

void Scene::deactivate()
{
    // The base is deactivated first, while the things made in activate still exist.
    BaseScene::deactivate();
    posted_renderables_.reset();
    // Tests the pointer instead of calling dialog_manager(), which would build a manager just to
    // clear it.
    if (dialog_manager_)
        dialog_manager_->clear();
    characters_.deactivate();
    design_ways_control_.reset();
    subject_points_.reset();
    registrator_.reset();
    building_screens_factory_.reset();
}

std::shared_ptr<logic::BaseInputHandler> Scene::create_input_handler()
{
    return std::make_shared<InputHandler>();
}

std::shared_ptr<BuildingScreensFactory> Scene::create_building_screens_factory()
{
    return std::make_shared<VNBuildingScreensFactory>();
}

void Scene::insert_by_depth(const std::shared_ptr<MaterialSceneObject>& object)
{
    // The search stops at the first strictly higher level, so equals keep their order of arrival:
    // a new 3 put into 1, 3, 3, 5 lands just before the 5. InputHandler::hit_test_topmost relies
    // on this order.
    const int level = object->deep_level();
    auto at = std::find_if(depth_list_.begin(), depth_list_.end(),
                           [level](const auto& entry) { return entry->deep_level() > level; });
    depth_list_.insert(at, object);
}

void Scene::reorder_object(MaterialSceneObject& object)
{
    auto at = std::find_if(depth_list_.begin(), depth_list_.end(),
                           [&object](const auto& entry) { return entry.get() == &object; });
    // An object that is not in the list is left alone.
    if (at == depth_list_.end())
        return;
    const int level = object.deep_level();
    // The object moves only if its new level breaks the order. In 1, 4, 6 a 4 that becomes 5 stays
    // where it is; one that becomes 7 has a lower entry after it and is filed again at the end.
    // Staying put also keeps its place among equals.
    const bool before_higher =
        std::any_of(depth_list_.begin(), at, [level](const auto& entry) { return entry->deep_level() > level; });
    const bool after_lower =
        std::any_of(at + 1, depth_list_.end(), [level](const auto& entry) { return entry->deep_level() < level; });
    if (!before_higher && !after_lower)
        return;
    // Keeps the object alive between the erase and the insert, as the list may hold the last
    // reference to it.
    const std::shared_ptr<MaterialSceneObject> keep = *at;
    depth_list_.erase(at);
    insert_by_depth(keep);
}

void Scene::reorder_object(RenderableSceneObject& object)
{
    // The depth list holds MaterialSceneObject entries, so other renderables have no place in it
    // to correct.
    if (auto* material = dynamic_cast<MaterialSceneObject*>(&object))
        reorder_object(*material);
}

void Scene::on_object_added(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    // Material objects go into the depth list and return before the slots are tried.
    if (auto material = std::dynamic_pointer_cast<MaterialSceneObject>(object)) {
        insert_by_depth(material);
        if (auto building = std::dynamic_pointer_cast<BuildingSceneObject>(object)) {
            // The names keep the order of adding, which building_at_point follows, while the map
            // gives the lookup by name. Both have to change together, here and in
            // on_object_removed.
            building_names_.push_back(building->name());
            buildings_[building->name()] = building;
        }
        return;
    }
    // The resources slot is not part of the slot macro, so it is tried separately, both here and
    // on removal.
    if (take(resources_, object))
        return;
    file_in_slot(object);
}

void Scene::on_object_removed(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    if (auto* material = dynamic_cast<MaterialSceneObject*>(object.get())) {
        auto at = std::find_if(depth_list_.begin(), depth_list_.end(),
                               [material](const auto& entry) { return entry.get() == material; });
        // The object may be missing from the list, and erasing the end iterator would be
        // undefined.
        if (at != depth_list_.end())
            depth_list_.erase(at);
        if (auto* building = dynamic_cast<BuildingSceneObject*>(material)) {
            auto name = std::find(building_names_.begin(), building_names_.end(), building->name());
            if (name != building_names_.end())
                building_names_.erase(name);
            buildings_.erase(building->name());
        }
        return;
    }
    if (drop(resources_, object))
        return;
    clear_slot(object);
}

void Scene::on_object_activated(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    // Done at activation, so an object that joins after loading has finished is checked as well.
    if (auto* scene_object = dynamic_cast<SceneObject*>(object.get()))
        scene_object->check_resources_loaded();
}

BuildingSceneObject* Scene::find_building(const std::string& name) const
{
    auto it = buildings_.find(name);
    if (it == buildings_.end())
        return nullptr;
    // Null when the building is gone. The temporary reference ends with this line, so the returned
    // pointer does not keep the building alive and should not be stored beyond its removal.
    return it->second.lock().get();
}

std::shared_ptr<BuildingSceneObject> Scene::building_at_point(const vanto::math::Point2<int>& point) const
{
    // Goes by order of adding, not by depth: where two buildings overlap, the one added first
    // wins, unlike in the pointer's top-most search. Hidden and disabled buildings are passed
    // over.
    for (const std::string& name : building_names_) {
        auto it = buildings_.find(name);
        if (it == buildings_.end())
            continue;
        auto building = it->second.lock();
        if (building && building->visible() && building->enabled() && building->hit_test(point))
            return building;
    }
    return nullptr;
}

} // namespace vanto::quobel_game::vor_lane
