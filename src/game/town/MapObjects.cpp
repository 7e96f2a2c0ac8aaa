/*
 * Runs the buildings of the town map and the hero's home among them, from picture, clouds and
 * tooltip to the screen behind the door. Script records reach each building through the session's
 * dispatcher: one sends the hero walking and arms the arrival flag, and on_update runs the arrive
 * actions once he stands at the door with no window over the map. A "visit_building" record then
 * opens the screen, which passes through the opening, open and closing pointers as on_update sees
 * it slide in and out. Activation binds the fields to the level's properties, and deactivation
 * lets go of handlers, holders and screens.
 */
#include "game/town/MapObjects.h"

#include "game/base/GameEvents.h"
#include "game/base/Options.h"
#include "game/catalogues/Catalogues.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/base/DesignPickers.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/BuildingScreenHost.h"
#include "game/scene/BuildingScreens.h"
#include "game/scene/Helpers.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/ActionScripts.h"
#include "game/scene/MapInput.h"
#include "game/scene/Scene.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/BuildingTooltipHooks.h"
#include "game/ways/SubjectWays.h"

#include "framework/display/Image.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/render/Animation3DRenderable.h"
#include "game_framework/render/ImageRenderable.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/Skin.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/ValueUpdater.h"
#include "vanto/log/Fallbacks.h"

#include <algorithm>
#include <type_traits>

namespace vanto::quobel_game::vor_lane {

namespace {

using vanto::properties::make_property_value_updater;

std::uint32_t read_version(vanto::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream >> version;
    return version;
}

// A field read only when the stream is still good, so that a cut block
// leaves it as it was.  A good read gives the whole value, so the field's
// old value is not copied first.
template <class T>
void read_field(vanto::io::IStream& stream, T& field)
{
    if (!stream.good())
        return;
    // A text whose bytes the buffer holds whole cannot fail: it is read
    // straight into the field.
    if constexpr (std::is_same_v<T, std::string>) {
        if (stream.read_string_held(field))
            return;
    } else if constexpr (std::is_same_v<T, std::u16string>) {
        if (stream.read_wstring_held(field))
            return;
    }
    T value{};
    stream >> value;
    if (stream.good())
        field = std::move(value);
}

// Each link is checked in turn, because an object may have no scene, a scene no game and a game no
// session.
bool has_session(const logic::BaseSceneObject& object)
{
    const logic::BaseScene* scene = object.scene();
    return scene != nullptr && scene->game() != nullptr && scene->game()->session() != nullptr;
}

// A holder on the node of the scene's level manager; empty without one.
std::shared_ptr<quobel::QuobelPropertyHolder> level_holder(const logic::BaseSceneObject& object,
                                                           const std::string& node)
{
    if (object.scene() == nullptr || node.empty())
        return nullptr;
    // The level's property manager is found under the scene's name, so the name serves as the
    // manager's id.
    const std::string& id = object.scene()->name();
    if (quobel::PropertyManagers::find_by_id(id) == nullptr)
        return nullptr;
    return std::make_shared<quobel::QuobelPropertyHolder>(node, id);
}

// A flag parameter counts as present whatever its text; only "true" is
// true.
bool read_flag(const NamedProperties& record, const std::string& key, bool& out)
{
    std::string text;
    // A missing key leaves the caller's value alone; move_hero counts on this for its false
    // defaults.
    if (!record.get_string(key, text))
        return false;
    out = text == "true";
    return true;
}

// The first animation of the two names that the scene has.
quobel::a3d::AnimationRef first_animation(const TownScene& town, const std::string& name,
                                          const std::string& fallback)
{
    if (quobel::a3d::AnimationRef found = town.scene_animation(name))
        return found;
    return town.scene_animation(fallback);
}

} // namespace

// --- Buildings ---------------------------------------------------------------

BuildingSceneObject::BuildingSceneObject() = default;

BuildingSceneObject::BuildingSceneObject(std::string name) : MaterialSceneObject(std::move(name)) {}

// Copies the settings and the state that is saved, and leaves out the handlers, holders, screens,
// tooltip, icon and clouds. Those belong to one active object: the handlers capture its address,
// and a shared renderable would be killed by whichever object is deactivated first.
BuildingSceneObject::BuildingSceneObject(const BuildingSceneObject& other)
    : MaterialSceneObject(other),
      subject_point_(other.subject_point_),
      screen_name_(other.screen_name_),
      screen_group_(other.screen_group_),
      enabled_(other.enabled_),
      scale_(other.scale_),
      clouds_scale_(other.clouds_scale_),
      clouds_(other.clouds_),
      disabled_reason_(other.disabled_reason_),
      clouds_offset_(other.clouds_offset_),
      call_on_arrive_(other.call_on_arrive_),
      enabled_by_action_(other.enabled_by_action_)
{
}

BuildingSceneObject::~BuildingSceneObject() = default;

Scene* BuildingSceneObject::town_scene() const
{
    return dynamic_cast<Scene*>(scene());
}

void BuildingSceneObject::dispatch(const logic::BaseAction& action)
{
    // Outside a session nobody listens.
    if (has_session(*this))
        dispatcher().dispatch(action);
}

// The enabled state is written only when an action has set it; otherwise it is left to the level's
// "enabled" property at the next activation. The order of fields must match read, and a new field
// needs a higher version and a check for it there.
void BuildingSceneObject::write(vanto::io::OStream& stream) const
{
    stream << version;
    MaterialSceneObject::write(stream);
    stream << call_on_arrive_ << enabled_by_action_;
    if (enabled_by_action_)
        stream << enabled_;
    stream << clouds_ << disabled_reason_;
}

void BuildingSceneObject::read(vanto::io::IStream& stream)
{
    // The version tells how far the block goes: 0 ends after the flags and the enabled state, 1
    // adds the clouds' name and 2 the reason for being disabled. A field the block lacks keeps its
    // value.
    const std::uint32_t v = read_version(stream);
    MaterialSceneObject::read(stream);
    read_field(stream, call_on_arrive_);
    read_field(stream, enabled_by_action_);
    if (enabled_by_action_)
        read_field(stream, enabled_);
    if (v >= 1)
        read_field(stream, clouds_);
    if (v >= 2)
        read_field(stream, disabled_reason_);
}

namespace {

// Design mode: a building whose list node lacks "actions" gets the one
// script, named after the list's purpose and naming the building.
void write_default_script(const std::string& list_node, const std::string& manager_id, const std::string& script,
                          const std::string& building)
{
    quobel::QuobelPropertyHolder list(list_node, manager_id);
    // Only the list node's own "actions" counts, so a list that already has one is never
    // overwritten.
    if (list.properties() != nullptr && list.properties()->find_own("actions") != nullptr)
        return;
    const std::string value = list.text("actions", script);
    std::vector<NamedProperties> records;
    load_actions(list_node, value, manager_id, records);
    std::string base;
    std::string base_manager;
    // The building's name is filled in only when the text yields exactly one record, named like
    // the text, whose base node lies in a registered manager. In any other case the list keeps its
    // text and no name is written.
    if (records.size() != 1 || records[0].name() != value || !records[0].get_string("prop_base", base) ||
        !records[0].get_string("property_manager_id", base_manager) ||
        quobel::PropertyManagers::find_by_id(base_manager) == nullptr)
        return;
    quobel::QuobelPropertyHolder node(base, base_manager);
    if (node.properties() != nullptr)
        if (vanto::properties::Property* name = node.properties()->find("building_name"))
            name->set_value(building);
}

} // namespace

void BuildingSceneObject::activate()
{
    // This comes before the holders are made, so the arrive list read at the end of this method
    // already has its script.
    if (design_mode_value.value() && scene() != nullptr &&
        quobel::PropertyManagers::find_by_id(scene()->name()) != nullptr && !object_path().empty()) {
        write_default_script(object_path() + "/on_click_actions", scene()->name(), "move_hero_to_building", name());
        write_default_script(object_path() + "/on_arrive_actions", scene()->name(), "visit_building", name());
    }
    MaterialSceneObject::activate();
    if (has_session(*this)) {
        // The handler captures this object, so the registrator must not outlive it; deactivate
        // lets it go. Without a session there is no dispatcher to register with, and the building
        // then only takes its properties.
        registrator_ = std::make_shared<logic::PacketActionRegistrator>(dispatcher());
        registrator_->add_handler(custom_action_id, [this](const logic::BaseAction& action) {
            if (action.id == custom_action_id)
                on_custom_action(static_cast<const logic::CustomAction&>(action).properties);
        });
    }
    const std::string node = object_path();
    holder_ = level_holder(*this, node);
    if (holder_) {
        quobel::QuobelPropertyHolder& h = *holder_;
        // What these calls return is dropped: the fields are set only by the updaters, so a first
        // value and a later edit take the same way. The updaters capture this object as well,
        // which is why deactivate resets the holders.
        h.text("subject_point", "",
               make_property_value_updater<const std::string&>([this](const std::string& v) { subject_point_ = v; }));
        h.text("screen_name", "",
               make_property_value_updater<const std::string&>([this](const std::string& v) { screen_name_ = v; }));
        if (design_selecters_on()) {
            register_selecter(h.name(), "screen_name", make_picker("building_screens"));
            register_selecter(h.name(), "subject_point", make_picker("subject_point"));
        }
        h.text("screen_group", "",
               make_property_value_updater<const std::string&>([this](const std::string& v) { screen_group_ = v; }));
        h.get_vector("clouds_offset", {0, 0},
                     make_property_value_updater<const std::string&>([this](const std::string& v) {
                         std::vector<int> values;
                         parse_int_list(v, values);
                         // Two numbers are needed and further ones are ignored: a list of 12 and
                         // -5 gives (12, -5), while a lone 12 gives (0, 0) and not a half-set
                         // offset.
                         clouds_offset_ = values.size() >= 2 ? math::Vector2<int>(values[0], values[1])
                                                             : math::Vector2<int>(0, 0);
                     }));
        // Both scales go through their setters, so a picture or clouds already on the map change
        // along with the field.
        h.get_float("scale", 1.0f, make_property_value_updater<float>([this](float v) { set_scale(v); }));
        h.get_float("clouds_scale", 1.0f, make_property_value_updater<float>([this](float v) { set_clouds_scale(v); }));
        // Once an action has opened or locked the building, the level's property no longer counts.
        // The test is repeated inside the updater because such an action may come while the holder
        // is still listening. The field is set directly, not by set_enabled, so a value from the
        // level is not taken for an action's and starts no clearing of clouds.
        if (!enabled_by_action_)
            h.get_bool("enabled", true, make_property_value_updater<bool>([this](bool v) {
                           if (!enabled_by_action_)
                               enabled_ = v;
                       }));
    }
    const std::string arrive_node = node + "/on_arrive_actions";
    arrive_holder_ = level_holder(*this, arrive_node);
    if (arrive_holder_) {
        // The text itself is not used: any change of it reloads the whole list from the node
        // through the scene. The node's path is captured by value because the updater outlives
        // this method.
        arrive_holder_->text("actions", "",
                             make_property_value_updater<const std::string&>([this, arrive_node](const std::string&) {
                                 if (TownScene* town = this->town())
                                     arrive_actions_ = town->load_actions(arrive_node);
                             }));
    }
}

void BuildingSceneObject::deactivate()
{
    MaterialSceneObject::deactivate();
    drop_renderables();
    if (tooltip_) {
        tooltip_->kill();
        tooltip_.reset();
    }
    // A screen still open is let go without its closing and closed actions. The arrival flag and
    // the enabled state are left as they are.
    open_screen_.reset();
    message_box_.reset();
    opening_screen_.reset();
    closing_screen_.reset();
    registrator_.reset();
    arrive_holder_.reset();
    holder_.reset();
}

void BuildingSceneObject::drop_renderables()
{
    if (clouds_renderable_) {
        clouds_renderable_->kill();
        clouds_renderable_.reset();
    }
    if (icon_renderable_) {
        icon_renderable_->kill();
        icon_renderable_.reset();
    }
}

void BuildingSceneObject::set_tooltip(std::shared_ptr<ImageSceneObjectRenderable> tooltip)
{
    tooltip_ = std::move(tooltip);
}

// Only an animated picture is scaled; a still image keeps its size. The value is stored in either
// case, so an animation made later starts with it.
void BuildingSceneObject::set_scale(float scale)
{
    scale_ = scale;
    if (auto* a3d = dynamic_cast<A3dSceneObjectRenderable*>(renderable().get()))
        a3d->set_scale(scale);
}

void BuildingSceneObject::set_clouds_scale(float scale)
{
    clouds_scale_ = scale;
    if (clouds_renderable_)
        clouds_renderable_->set_scale(scale);
}

void BuildingSceneObject::play_sound(const std::string& name)
{
    if (Scene* scene = town_scene())
        play_scene_sound(name, *scene);
}

std::shared_ptr<SceneObjectRenderableInterface> BuildingSceneObject::make_picture(const std::string& resource)
{
    TownScene* scene = town();
    if (scene == nullptr)
        return nullptr;
    // A still image is preferred, and the animation of the same name is tried only when there is
    // none. With neither, the lack is noted and the building has no picture.
    if (std::shared_ptr<Kivo::Image> image = scene->scene_image(resource))
        return std::make_shared<ImageSceneObjectRenderable>(std::move(image));
    if (quobel::a3d::AnimationRef animation = scene->scene_animation(resource)) {
        // It stands on its first frame until the pointer comes over it.
        auto a3d = std::make_shared<A3dBuildingRenderable>(animation);
        a3d->animating = false;
        a3d->stop_at_end = false;
        a3d->set_scale(scale_);
        a3d->set_time(0.0f);
        return a3d;
    }
    vanto::note_fallback("image", resource);
    return nullptr;
}

std::shared_ptr<SceneObjectRenderableInterface> BuildingSceneObject::create_renderable()
{
    // A locked building has a picture of its own: one named "bank" is looked up as
    // "locked_buildings/bank" until it is enabled, which is why set_enabled rebuilds the
    // renderable.
    return make_picture(enabled_ ? name() : "locked_buildings/" + name());
}

void BuildingSceneObject::on_renderable_created()
{
    // While an unlocking is pending, the old clouds stay over the new picture; blow_clouds_away
    // replaces them later. Killing them here would bare the building before the wind animation has
    // played.
    if (clouds_renderable_ && !unlock_pending_) {
        clouds_renderable_->kill();
        clouds_renderable_.reset();
    }
    if (icon_renderable_) {
        icon_renderable_->kill();
        icon_renderable_.reset();
    }
    Scene* scene = town_scene();
    if (scene == nullptr)
        return;
    if (enabled_) {
        const SubjectPointsHolder* points = scene->subject_points().get();
        const SubjectPoint* point = points ? points->find_point(subject_point_) : nullptr;
        std::shared_ptr<Kivo::Image> icon = scene->scene_image("building_icons/" + name());
        if (point == nullptr || !icon)
            return;
        icon_renderable_ = std::make_shared<ImageRenderable>(icon, deep_level() + 1);
        // The icon is centred on the building's way point, not on its picture: one of 40 by 30 at
        // the point (200, 100) is placed at (180, 85). Without the point or the image there is no
        // icon.
        icon_renderable_->set_position({point->position.x - icon->width / 2, point->position.y - icon->height / 2});
        dispatch(logic::AddRenderableAction(icon_renderable_, 0, 0));
    } else if (!unlock_pending_) {
        // Clouds made for this building come before the shared ones: for a building "bank" with
        // clouds "grey", "locked_buildings/bank_grey" is tried first and then
        // "locked_buildings/grey".
        const std::string base = "locked_buildings/";
        const quobel::a3d::AnimationRef clouds =
            first_animation(*scene, base + name() + "_" + clouds_, base + clouds_);
        if (!clouds)
            return;
        clouds_renderable_ = std::make_shared<Animation3DRenderable>();
        clouds_renderable_->set_animation(clouds);
        clouds_renderable_->set_position({position().x + clouds_offset_.x, position().y + clouds_offset_.y});
        // A random start within the cycle keeps the clouds of several locked buildings from moving
        // in step.
        clouds_renderable_->set_time(quobel::random_float(0.0f, clouds_renderable_->play_time()));
        clouds_renderable_->set_level(1000);
        clouds_renderable_->set_scale(clouds_scale_);
        dispatch(logic::AddRenderableAction(clouds_renderable_, 0, 0));
    }
}

// A change made here outranks the level's "enabled" property from then on and is written to the
// stream. Opening the building only marks the clouds to go, and on_update blows them away when no
// task screen is shown or due. Setting the state it already has does nothing, so the clouds are
// not blown away twice.
void BuildingSceneObject::set_enabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    enabled_by_action_ = true;
    if (enabled)
        unlock_pending_ = true;
    rebuild_renderable();
}

void BuildingSceneObject::on_over()
{
    vanto::ScopeProfiler scope("BuildingSceneObject::on_over");
    Scene* town = town_scene();
    // Under an open dialog the building does not react to the pointer at all: the tooltip goes and
    // the base class is not told.
    if (town != nullptr && town->dialog_manager().control() != nullptr) {
        if (tooltip_)
            tooltip_->kill();
        tooltip_.reset();
        return;
    }
    MaterialSceneObject::on_over();
    // An animated building plays and glows while the pointer is over it.
    if (auto* a3d = dynamic_cast<A3dBuildingRenderable*>(renderable().get()); a3d != nullptr && enabled_) {
        a3d->animating = true;
        a3d->stop_at_end = false;
    }
    if (town == nullptr)
        return;
    // The tooltip's look is left to a hook, which gets a copy of the building's state and the
    // tooltip shown so far, and returns the one to keep. Without a hook the tooltip stays as it
    // was.
    TooltipBuilding shown;
    shown.name = name();
    shown.enabled = enabled_;
    shown.disabled_reason = disabled_reason_;
    shown.subject_point = subject_point_;
    shown.click_filtered = static_cast<bool>(click_filter_);
    shown.position = position();
    shown.renderable = renderable().get();
    if (const auto show = building_tooltip().show)
        tooltip_ = show(*town, shown, tooltip_);
}

void BuildingSceneObject::on_leave()
{
    vanto::ScopeProfiler scope("BuildingSceneObject::on_leave");
    MaterialSceneObject::on_leave();
    // It plays on to the end of its cycle, then rests on its first frame.
    if (auto* a3d = dynamic_cast<A3dBuildingRenderable*>(renderable().get()); a3d != nullptr && a3d->animating)
        a3d->stop_at_end = true;
    Scene* town = town_scene();
    // With a leave hook the fate of the tooltip is the hook's business; without one, or without a
    // scene, it is killed here.
    if (const auto leave = building_tooltip().leave; town != nullptr && leave != nullptr) {
        leave(*town, tooltip_);
    } else {
        if (tooltip_)
            tooltip_->kill();
        tooltip_.reset();
    }
}

void BuildingSceneObject::on_click(const math::Point2<int>& point)
{
    // A filter that returns true swallows the click before anything else happens, on a locked
    // building too.
    if (click_filter_ && click_filter_(name()))
        return;
    if (enabled_) {
        MaterialSceneObject::on_click(point);
        return;
    }
    play_sound("building_locked");
    // A locked building answers with a sound and a blinking tooltip instead of its click actions.
    // The timer starts at zero so that the first blink comes with the next update.
    blink_active_ = true;
    blink_timer_ = 0.0f;
    blink_count_ = 0;
}

// Each building with a handler gets the records meant for the others too and picks out its own by
// the name inside. "close_screen" carries no name: the buildings without a screen simply return
// from it.
void BuildingSceneObject::on_custom_action(const NamedProperties& record)
{
    const std::string& script = record.name();
    if (script == "close_screen") {
        close_screen();
        return;
    }
    std::string building;
    if (script == "move_hero_to_building") {
        bool instantly = false;
        bool on_arrive = false;
        // Both flags must be present in the record, whatever their values; a record that lacks one
        // is ignored.
        if (!record.get_string("building_name", building) || !read_flag(record, "instantly", instantly) ||
            !read_flag(record, "call_on_arrive", on_arrive))
            return;
        if (building != name()) {
            // The hero is being sent elsewhere, so this building gives up waiting for him.
            // Otherwise its arrive actions would run if he later stopped at its door on other
            // business.
            call_on_arrive_ = false;
            return;
        }
        move_hero(record);
    } else if (script == "visit_building") {
        if (record.get_string("building_name", building) && building == name())
            visit();
    } else if (script == "enable_building") {
        bool enable = false;
        if (!record.get_string("building_name", building) || !read_flag(record, "enable", enable))
            return;
        const std::vector<std::string> names = split_list(building);
        // The name may be a list, so one record can open or lock several buildings; those not in
        // it keep their state.
        if (std::find(names.begin(), names.end(), name()) != names.end())
            set_enabled(enable);
    }
}

void BuildingSceneObject::move_hero(const NamedProperties& record)
{
    bool instantly = false;
    bool on_arrive = false;
    read_flag(record, "instantly", instantly);
    read_flag(record, "call_on_arrive", on_arrive);
    Scene* scene = town_scene();
    const std::shared_ptr<HeroSceneObject> hero = scene ? scene->hero() : nullptr;
    if (hero)
        hero->walker.set_target(subject_point_, instantly);
    // Only the flag is set here. The arrive actions wait for check_arrival in a later step, even
    // when the hero is put at the door instantly.
    call_on_arrive_ = on_arrive;
    if (scene)
        show_walk_spend_previews(*scene, subject_point_);
    // Only a walk is announced; a hero placed at the door at once has not begun to move.
    if (!instantly)
        dispatch(make_hero_begin_moving_action(name()));
}

void show_walk_spend_previews(Scene& scene, const std::string& point)
{
    const std::shared_ptr<HeroSceneObject> hero = scene.hero();
    const std::shared_ptr<InterfaceSceneObject> hud = scene.interface_object();
    if (!hud)
        return;
    // The old previews go first, so that a walk without a hero, a route or a speed leaves none
    // standing.
    hud->clear_stat_preview(time_units_stat);
    hud->clear_stat_preview(morale_stat);
    if (!hero)
        return;
    // Without a route there is no cost to show (a distance of -1 would
    // preview a gain of time).
    const float distance = hero->walker.distance_to(point);
    if (distance < 0.0f || !(hero->walker.speed() > 0.0f))
        return;
    // Cost is the walking time multiplied by the hero's factor: a distance of 300 at speed 100
    // with a factor of 2 costs 6. The preview shows what will be left, not the cost, so with 4
    // time units it stands at 0, and morale stops at its maximum.
    const float cost = distance / hero->walker.speed() * hero->time_units_k;
    const float fun = hero->vehicle_fun(cost);
    hud->set_stat_spend_preview(time_units_stat, std::max(hero->params.time_units - cost, 0.0f));
    hud->set_stat_spend_preview(morale_stat, std::min(hero->params.morale + fun, hero->max_morale()));
}

// Called by on_update while the hero is not walking, so the previews vanish by themselves when he
// arrives or stops.
void BuildingSceneObject::clear_spend_preview()
{
    Scene* scene = town_scene();
    const std::shared_ptr<InterfaceSceneObject> hud = scene ? scene->interface_object() : nullptr;
    if (!hud)
        return;
    hud->clear_stat_spend_preview(time_units_stat);
    hud->clear_stat_spend_preview(morale_stat);
}

void BuildingSceneObject::visit()
{
    Scene* scene = town_scene();
    if (scene == nullptr)
        return;
    const std::shared_ptr<HeroSceneObject> hero = scene->hero();
    // A visit may come from a script while the hero is elsewhere or still on his way; he is put at
    // the door at once, so that his place agrees with the open screen.
    if (hero && (hero->walker.walking() || hero->walker.from() != subject_point_))
        hero->walker.set_target(subject_point_, true);
    bool works_here = false;
    if (hero && scene->jobs())
        if (const JobsSceneObject::JobDataProp* job = scene->jobs()->find_job(hero->params.job))
            works_here = job->building == name();
    const std::shared_ptr<BuildingScreensFactory>& factory = scene->building_screens_factory();
    // The factory is told whether the hero works here. Without a factory, or when it returns no
    // screen, nothing opens and no building is marked as visited, but the visit bonus below is
    // still asked for.
    open_screen_ = factory ? factory->create_screen(screen_name_, screen_group_, *scene, works_here) : nullptr;
    if (open_screen_) {
        dispatch(make_building_screen_opening_action(screen_name_, screen_group_, open_screen_));
        dispatch(logic::AttachControlAction(open_screen_.get(), 0, 3));
        scene->set_visited_building(name());
        // A main screen waits in opening_screen_ until on_update finds it shown, and its opened
        // action is sent only then. Other screens count as opened at once.
        if (auto main = std::dynamic_pointer_cast<BaseMainBuildingScreenControl>(open_screen_)) {
            opening_screen_ = std::move(main);
            open_screen_.reset();
        } else {
            dispatch(make_building_screen_opened_action(screen_name_, screen_group_, open_screen_));
        }
    }
    grant_visit_bonus();
}

void BuildingSceneObject::grant_visit_bonus()
{
    Scene* scene = town_scene();
    if (scene == nullptr || !scene->discounts())
        return;
    // The box is replaced only by a new one, so a visit without a bonus leaves an earlier message
    // in place.
    if (std::shared_ptr<gui::MessageBoxControl> box = scene->discounts()->visit_bonus(name(), quobel::Skin::layout_size()))
        message_box_ = std::move(box);
}

void BuildingSceneObject::close_screen()
{
    // A screen that is still coming in is treated as open, so that it can be closed before it has
    // fully appeared.
    if (opening_screen_)
        open_screen_ = std::move(opening_screen_);
    opening_screen_.reset();
    if (!open_screen_)
        return;
    if (auto main = std::dynamic_pointer_cast<BaseMainBuildingScreenControl>(open_screen_)) {
        // A main screen leaves by degrees: closing_screen_ keeps it alive on its way out, and
        // on_update clears the visited mark and sends the closed action when it is hidden. Other
        // screens do all of this at once below.
        closing_screen_ = main;
        dispatch(make_building_screen_closing_action(screen_name_, screen_group_));
        open_screen_.reset();
        main->start_leaving();
        return;
    }
    dispatch(make_building_screen_closing_action(screen_name_, screen_group_));
    open_screen_.reset();
    // The mark is cleared before the closed action goes out, so whoever handles that action
    // already finds no visited building.
    if (Scene* scene = town_scene())
        scene->set_visited_building({});
    dispatch(make_building_screen_closed_action(screen_name_, screen_group_));
}

// Whatever stands over the map holds the hero at a door as an opponent's
// dialog does, and the building's screen opens once it is gone: a dialog
// (or one queued behind it), whose band and balloons speak of the map, and
// the windows opened from the HUD or by the task set (the task list, the
// race, the winner, the statistics, the morning paper, the casting screen),
// which close every building screen when they close, so that a screen
// opened beneath one of them would go with it unused.  The day's paper the
// HUD's newspaper button opened, and the box that button or the spells
// button shows instead, hold him too: a screen would slide in beneath them.
namespace {
bool map_window_shown(const Scene& scene)
{
    const auto& dialogs = scene.dialog_manager();
    if (dialogs.control() != nullptr || !dialogs.queue().empty())
        return true;
    if (const TasksSceneObject* tasks = scene.tasks().get())
        if (tasks->task_screen_shown_or_due() || tasks->task_progress_screen_shown() || tasks->winner_screen_shown())
            return true;
    if (const HeroSceneObject* hero = scene.hero().get())
        if (hero->stat_screen || hero->news_shown())
            return true;
    if (const InterfaceSceneObject* ui = scene.interface_object().get())
        if (const HudPanel* hud = ui->hud_panel(); hud != nullptr && hud->row_window_open())
            return true;
    return scene.spells() && scene.spells()->use_spell_control();
}
} // namespace

// Waits with the flag up until the hero stands still at this building's point and nothing covers
// the map. A failed test leaves the flag as it is, so the check is made again at the next update.
// The flag is also saved, so a walk under way survives storing and reading.
void BuildingSceneObject::check_arrival()
{
    if (!call_on_arrive_)
        return;
    Scene* scene = town_scene();
    const std::shared_ptr<HeroSceneObject> hero = scene ? scene->hero() : nullptr;
    if (!hero || hero->walker.walking() || hero->walker.from() != subject_point_ || scene->opponent_dialog_active())
        return;
    if (map_window_shown(*scene))
        return;
    // The flag falls before the actions run, so that they run once for each arrival and a script
    // among them that raises it again is not undone.
    call_on_arrive_ = false;
    if (!arrive_actions_.empty())
        scene->run_actions(arrive_actions_);
}

void BuildingSceneObject::on_update(float dt)
{
    vanto::ScopeProfiler scope("BuildingSceneObject::on_update");
    MaterialSceneObject::on_update(dt);
    Scene* scene = town_scene();
    // Closing is looked at before opening, since both may be under way at once when the hero is
    // sent back to the door while the old screen still leaves.
    if (closing_screen_ && closing_screen_->is_hidden()) {
        closing_screen_.reset();
        // A visit made while the screen left (the hero sent back to this
        // door, or on to another building at once) keeps its screen's mark.
        if (scene && !opening_screen_ && !open_screen_ && scene->visited_building() == name())
            scene->set_visited_building({});
        dispatch(make_building_screen_closed_action(screen_name_, screen_group_));
    }
    if (opening_screen_ && opening_screen_->is_shown()) {
        open_screen_ = std::move(opening_screen_);
        opening_screen_.reset();
        dispatch(make_building_screen_opened_action(screen_name_, screen_group_, open_screen_));
    }
    if (message_box_ && message_box_->is_closed())
        message_box_.reset();
    check_arrival();
    if (scene == nullptr)
        return;
    const std::shared_ptr<HeroSceneObject> hero = scene->hero();
    if (!(hero && hero->walker.walking()))
        clear_spend_preview();
    if (tooltip_) {
        const auto* map_input = dynamic_cast<const InputHandler*>(scene->input_handler().get());
        const bool suspended = map_input != nullptr && map_input->suspend_count() > 0;
        // The tooltip belongs to the bare map: a visited building, suspended input or a dialog
        // takes it away even if the pointer has not moved.
        if (!scene->visited_building().empty() || suspended || scene->dialog_manager().control() != nullptr) {
            tooltip_->kill();
            tooltip_.reset();
        }
    }
    // A building locked again before its clouds left keeps them looping;
    // they go once it is open again.
    if (unlock_pending_ && enabled_ && !(scene->tasks() && scene->tasks()->task_screen_shown_or_due()))
        blow_clouds_away();
    // Blinking comes after the tooltip's check above, so it stops in the same update in which the
    // tooltip is dropped.
    blink(dt);
}

void BuildingSceneObject::blow_clouds_away()
{
    // The mark falls first, so the clearing is tried once even when no wind animation is found;
    // the looping clouds then simply vanish, without a sound.
    unlock_pending_ = false;
    if (clouds_renderable_) {
        clouds_renderable_->kill();
        clouds_renderable_.reset();
    }
    TownScene* scene = town();
    if (scene == nullptr)
        return;
    const std::string base = "locked_buildings/";
    const quobel::a3d::AnimationRef wind =
        first_animation(*scene, base + name() + "_" + clouds_ + "_winded", base + clouds_ + "_winded");
    if (!wind)
        return;
    auto winded = std::make_shared<Animation3DRenderable>();
    winded->set_animation(wind);
    winded->set_position({position().x + clouds_offset_.x, position().y + clouds_offset_.y});
    winded->set_level(deep_level() + 1);
    winded->set_scale(clouds_scale_);
    // The building keeps no pointer to this renderable: it plays once and ends itself, so neither
    // a rebuild nor a deactivation cuts it short from here.
    winded->set_kill_when_done();
    dispatch(logic::AddRenderableAction(winded, 0, 0));
    play_sound("clouds_winded");
}

void BuildingSceneObject::blink(float dt)
{
    if (!blink_active_)
        return;
    // There is nothing to blink without a living tooltip, so the whole series is given up and does
    // not resume with the next one.
    if (!tooltip_ || tooltip_->is_dead()) {
        blink_active_ = false;
        return;
    }
    blink_timer_ -= dt;
    if (blink_timer_ > 0.0f)
        return;
    blink_timer_ = 0.1f;
    // An even count hides the tooltip and an odd one shows it: 0 hides, 1 shows, 2 hides, 3 shows.
    // The count then reaches 4 and the blinking ends with the tooltip visible. A long frame still
    // makes only one step.
    tooltip_->set_visible(blink_count_ % 2 == 1);
    ++blink_count_;
    blink_active_ = blink_count_ < 4;
}

// --- The home ----------------------------------------------------------------

HomeSceneObject::HomeSceneObject() = default;

HomeSceneObject::HomeSceneObject(std::string name) : BuildingSceneObject(std::move(name)) {}

HomeSceneObject::HomeSceneObject(const HomeSceneObject& other) : BuildingSceneObject(other) {}

HomeSceneObject::~HomeSceneObject() = default;

void HomeSceneObject::write(vanto::io::OStream& stream) const
{
    // The home puts a version of its own in front of the building's block, so the two can change
    // apart from each other.
    stream << version;
    BuildingSceneObject::write(stream);
}

void HomeSceneObject::read(vanto::io::IStream& stream)
{
    // The number is not used, but it must be taken from the stream or the building's block would
    // be read from the wrong place.
    read_version(stream);
    BuildingSceneObject::read(stream);
}

void HomeSceneObject::activate()
{
    BuildingSceneObject::activate();
    if (!has_session(*this))
        return;
    // A second registrator keeps the home's handler apart from the building's own. An upgrade only
    // has to rebuild the picture, because create_renderable asks for the level anew each time.
    registrator_home_ = std::make_shared<logic::PacketActionRegistrator>(dispatcher());
    registrator_home_->add_handler(home_upgrade_id, [this](const logic::BaseAction&) { rebuild_renderable(); });
}

void HomeSceneObject::deactivate()
{
    BuildingSceneObject::deactivate();
    registrator_home_.reset();
}

std::string HomeSceneObject::upgrade_picture_name(const std::string& name, std::int64_t level)
{
    if (level <= 0)
        return {};
    // Pictures are numbered one above the level, the plain home being the first: level 1 of "flat"
    // gives "home_upgrades/flat_2". Level 0 and below have no such name.
    return "home_upgrades/" + name + "_" + std::to_string(level + 1);
}

std::shared_ptr<SceneObjectRenderableInterface> HomeSceneObject::create_renderable()
{
    const Scene* scene = town_scene();
    // Without a scene or an upgrade catalogue the level counts as 0, and the home looks like any
    // other building, with its locked picture when it is disabled.
    const std::int64_t level = scene && scene->home_upgrade() ? scene->home_upgrade()->level() : 0;
    if (level <= 0)
        return BuildingSceneObject::create_renderable();
    return make_picture(upgrade_picture_name(name(), level));
}

} // namespace vanto::quobel_game::vor_lane
