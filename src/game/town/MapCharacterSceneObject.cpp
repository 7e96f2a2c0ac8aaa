/*
 * Runs a town figure that wants money, an item or a learned course from the hero. Hovering shows a
 * thought bubble; a click sends a move_hero_to_building record, whose handler on_custom_action
 * picks a destination and starts the walk. on_update then waits for the arrival, opens the goal's
 * message box and, when that closes, takes money or an item on a yes and runs the introduction
 * actions the first time. Goal, destination and the hidden and introduced flags are saved; bubble
 * and box are not.
 */
#include "game/town/MapCharacterSceneObject.h"

#include "game/base/GameEvents.h"
#include "game/base/Options.h"
#include "game/catalogues/Catalogues.h"
#include "game/catalogues/GoodsSceneObject.h"
#include "game/base/DesignPickers.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/scene/TownBox.h"
#include "game/scene/Scene.h"
#include "game/town/MapObjects.h"
#include "game/town/SceneObjectRenderable.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "quobel/utils.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/properties/ValueUpdater.h"

#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

// The layout the message boxes are centred on.
constexpr int layout_width = 1024;
constexpr int layout_height = 768;
constexpr int bubble_level = 1000;

// Guards each use of dispatcher() here, so a figure in a scene without a session skips its
// handlers and dispatches.
bool in_session(const logic::BaseSceneObject& object)
{
    return object.scene() != nullptr && object.scene()->game() != nullptr &&
           object.scene()->game()->session() != nullptr;
}

std::u16string int_text(float value)
{
    return widen(std::to_string(round_to_int(value)));
}

} // namespace

MapCharacterSceneObject::GoalThinkRenderable::GoalThinkRenderable(quobel::a3d::AnimationRef animation,
                                                                   math::Point2<int> at)
    : position(at), animation_(std::move(animation))
{
    player_.set_animation(animation_);
}

void MapCharacterSceneObject::GoalThinkRenderable::on_update(float dt)
{
    // Time runs at five units a second, forwards while showing and backwards after. It has no
    // upper limit here; hide_bubble cuts it. Hiding at time 2 with steps of 0.25 s goes to 0.75,
    // then below zero, and the bubble kills itself.
    if (showing) {
        time += 5.0f * dt;
        return;
    }
    time -= 5.0f * dt;
    if (time <= 0.0f) {
        time = 0.0f;
        kill();
    }
}

void MapCharacterSceneObject::GoalThinkRenderable::on_visibility_changed()
{
    // A bubble that is made invisible dies at once, without running back; the figure's on_update
    // then drops it.
    if (!is_visible())
        kill();
}

void MapCharacterSceneObject::GoalThinkRenderable::on_draw(Kivo::Graphics& g)
{
    if (!animation_)
        return;
    player_.set_position(static_cast<float>(position.x), static_cast<float>(position.y));
    player_.set_scale(1.0f);
    player_.set_color(255, 255, 255, 255);
    player_.set_time(time);
    player_.draw(g);
}

MapCharacterSceneObject::~MapCharacterSceneObject() = default;

void MapCharacterSceneObject::write(vanto::io::OStream& stream) const
{
    stream << version;
    MaterialSceneObject::write(stream);
    // This order is the save format and read must match it. New fields go at the end under a
    // higher version, as goal_hidden and introduced did.
    stream << money << item_group << item_name << course_group << course_name << destination << goal_hidden
           << introduced;
}

void MapCharacterSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t v = 0;
    stream >> v;
    if (!stream.good())
        return;
    // A record newer than this code knows fails the stream before any field is changed.
    if (v > version) {
        stream.setstate(vanto::io::Stream::fail_bit);
        return;
    }
    MaterialSceneObject::read(stream);
    if (!stream.good())
        return;
    stream >> money >> item_group >> item_name >> course_group >> course_name >> destination;
    // Fields newer than the record keep their present values: a version 1 record sets goal_hidden
    // and leaves introduced alone.
    if (v >= 1 && stream.good())
        stream >> goal_hidden;
    if (v >= 2 && stream.good())
        stream >> introduced;
}

Scene* MapCharacterSceneObject::map() const
{
    return dynamic_cast<Scene*>(scene());
}

MapCharacterSceneObject::Goal MapCharacterSceneObject::goal() const
{
    // The first goal that is set wins, so a figure with both money 50 and an item wants the money.
    // An item or course counts only with both its group and its name.
    if (money > 0.0f)
        return Goal::money;
    if (!item_group.empty() && !item_name.empty())
        return Goal::item;
    if (!course_group.empty() && !course_name.empty())
        return Goal::course;
    return Goal::none;
}

bool MapCharacterSceneObject::goal_met() const
{
    const Scene* town = map();
    if (town == nullptr)
        return false;
    // A missing hero or catalogue counts as not met. The money test is inclusive: a hero with
    // exactly the sum can pay.
    switch (goal()) {
    case Goal::money:
        return town->hero() && town->hero()->money() >= money;
    case Goal::item:
        return town->goods() && town->goods()->has_item(item_group, item_name);
    case Goal::course:
        return town->skill_courses() && town->skill_courses()->is_learned(course_group, course_name);
    case Goal::none:
        break;
    }
    return false;
}

void MapCharacterSceneObject::set_visible(bool shown)
{
    RenderableSceneObject::set_visible(shown);
    if (subject_point.empty())
        return;
    // A visible figure keeps its way point in the town's blocked set, and hiding it takes the
    // point out again.
    if (TownScene* town = this->town()) {
        if (shown)
            town->blocked_points().insert(subject_point);
        else
            town->blocked_points().erase(subject_point);
    }
}

void MapCharacterSceneObject::set_item_goal(const std::string& group, const std::string& item)
{
    // The names are stored even without a town; only the enabling needs its goods. A money goal
    // set earlier is not cleared and still comes first in goal().
    item_group = group;
    item_name = item;
    if (Scene* town = map(); town && town->goods())
        town->goods()->set_enabled(group, item, true);
}

void MapCharacterSceneObject::set_skill_course_goal(const std::string& group, const std::string& course)
{
    course_group = group;
    course_name = course;
    // Unlike an item, which on_update disables once it is handed over, the course stays enabled
    // after the goal is completed.
    if (Scene* town = map(); town && town->skill_courses())
        town->skill_courses()->set_enabled(group, course, true);
}

void MapCharacterSceneObject::activate()
{
    MaterialSceneObject::activate();
    TownScene* town = this->town();
    const std::string node = object_path();
    if (town == nullptr || node.empty())
        return;
    // With the scene's property file open its values follow later edits
    // (the property window's, in design mode).
    const std::string& manager_id = scene()->name();
    const bool bound = design_mode_value.value() && quobel::PropertyManagers::find_by_id(manager_id) != nullptr;
    using vanto::properties::make_property_value_updater;
    if (bound) {
        node_holder_ = std::make_shared<quobel::QuobelPropertyHolder>(node, manager_id);
        subject_point = node_holder_->text("subject_point", "",
                                      make_property_value_updater<const std::string&>(
                                          [this](const std::string& point) { subject_point = point; }));
        // Zeroed before parsing, here and in the updater, so that nothing of a former offset
        // remains when the text sets no point.
        goal_think_offset = {0, 0};
        parse_point2(node_holder_->text("goal_think_offset", "0; 0",
                                   make_property_value_updater<const std::string&>([this](const std::string& text) {
                                       goal_think_offset = {0, 0};
                                       parse_point2(text, goal_think_offset);
                                   })),
                     goal_think_offset);
    } else {
        // Outside design mode the values are read once, with no holder that follows edits.
        subject_point = town->property_text(node, "subject_point").value_or("");
        goal_think_offset = {0, 0};
        if (const std::optional<std::string> offset = town->property_text(node, "goal_think_offset"))
            parse_point2(*offset, goal_think_offset);
    }
    if (design_selecters_on())
        register_selecter(node, "subject_point", make_picker("subject_point"));
    if (in_session(*this)) {
        registrator_ = std::make_shared<logic::PacketActionRegistrator>(dispatcher());
        registrator_->add_handler(custom_action_id,
                                  [this](const logic::BaseAction& action) { on_custom_action(action); });
    }
    // The actions below run only after a first introduction, so a figure already introduced does
    // not load them.
    if (introduced)
        return;
    const std::string after = node + "/after_introduce_actions";
    after_introduce_actions = town->load_actions(after);
    if (bound) {
        after_introduce_holder_ = std::make_shared<quobel::QuobelPropertyHolder>(after, manager_id);
        after_introduce_holder_->text("actions", "",
                                      make_property_value_updater<const std::string&>([this, after](const std::string&) {
                                          // The updater ignores the text it is given and loads the
                                          // whole action list again. It may run long after
                                          // activate, so it holds its own copy of the path and
                                          // asks for the town anew.
                                          if (TownScene* scene_now = this->town())
                                              after_introduce_actions = scene_now->load_actions(after);
                                      }));
    }
}

void MapCharacterSceneObject::deactivate()
{
    MaterialSceneObject::deactivate();
    // Killed before the pointer is dropped: the bubble was also handed out in AddRenderableAction,
    // and giving up this share would not mark it dead.
    if (bubble)
        bubble->kill();
    bubble.reset();
    registrator_.reset();
    after_introduce_holder_.reset();
    node_holder_.reset();
}

void MapCharacterSceneObject::on_renderable_created()
{
    // A random start time keeps figures with the same animation from moving in step. Other kinds
    // of renderable fail the cast and are left alone.
    if (auto* figure = dynamic_cast<A3dSceneObjectRenderable*>(renderable().get()))
        figure->set_time(quobel::random_float(0.0f, figure->play_time()));
}

quobel::a3d::AnimationRef MapCharacterSceneObject::bubble_animation() const
{
    const TownScene* town = this->town();
    if (town == nullptr)
        return nullptr;
    if (!goal_hidden)
        return town->scene_animation("gui/common/map_character_goal_think_" + name());
    // A hidden goal tries the figure's own "unknown" picture, then the common one. A known goal
    // has no such fallback, and without its animation on_over shows no bubble.
    quobel::a3d::AnimationRef own = town->scene_animation("gui/common/map_character_goal_think_unknown_" + name());
    return own ? own : town->scene_animation("gui/common/map_character_goal_think_unknown");
}

void MapCharacterSceneObject::on_over()
{
    MaterialSceneObject::on_over();
    if (bubble && !bubble->is_dead()) {
        // A living bubble, even one running back, turns forwards from its present time instead of
        // a second one being added.
        bubble->showing = true;
        return;
    }
    const quobel::a3d::AnimationRef animation = bubble_animation();
    if (!animation)
        return;
    // The place is fixed when the bubble is made: a figure at (300, 200) with offset (10, -40)
    // gets it at (310, 160).
    bubble = std::make_shared<GoalThinkRenderable>(animation, math::Point2<int>{position().x + goal_think_offset.x,
                                                                                position().y + goal_think_offset.y});
    bubble->set_level(bubble_level);
    if (in_session(*this))
        dispatcher().dispatch(logic::AddRenderableAction(bubble, 0, 1));
}

void MapCharacterSceneObject::hide_bubble()
{
    if (!bubble)
        return;
    if (!bubble->animation()) {
        bubble->kill();
        return;
    }
    quobel::a3d::AnimationRender player;
    player.set_animation(bubble->animation());
    // Hovering lets time grow past the animation's end. Without this cut a bubble at 12 with a
    // play time of 2 would spend two seconds running down the surplus before the animation itself
    // went back.
    if (bubble->time > player.play_time())
        bubble->time = player.play_time();
    // The bubble is not killed here; its own on_update plays it back to zero first.
    bubble->showing = false;
}

void MapCharacterSceneObject::on_leave()
{
    MaterialSceneObject::on_leave();
    hide_bubble();
}

void MapCharacterSceneObject::on_click(const math::Point2<int>& point)
{
    MaterialSceneObject::on_click(point);
    hide_bubble();
    // The click only sends the record. on_custom_action ignores one that lacks building_name,
    // instantly or call_on_arrive, so these three must stay.
    NamedProperties go("move_hero_to_building");
    go.set_string("building_name", name());
    go.set_bool("instantly", false);
    go.set_bool("call_on_arrive", true);
    go.set_float("action_delay", -1.0f);
    if (TownScene* town = this->town())
        town->run_actions({go});
}

void MapCharacterSceneObject::on_custom_action(const logic::BaseAction& action)
{
    // The cast holds because this handler is registered for custom_action_id alone.
    const NamedProperties& record = static_cast<const logic::CustomAction&>(action).properties;
    std::string building;
    bool instantly = false;
    bool call_on_arrive = false;
    if (record.name() != "move_hero_to_building" || !record.get_string("building_name", building) ||
        !record.get_bool("instantly", instantly) || !record.get_bool("call_on_arrive", call_on_arrive))
        return;
    // The hero has been sent elsewhere, so the old destination is forgotten; otherwise passing it
    // later could open this figure's message.
    if (building != name()) {
        destination.clear();
        return;
    }
    Scene* town = map();
    HeroSceneObject* hero = town ? town->hero().get() : nullptr;
    // Cleared before the early return, so that no old destination survives a request that cannot
    // be carried out.
    destination.clear();
    if (hero == nullptr || !town->subject_points())
        return;
    // The place found may differ from subject_point, and on_update compares the walker with the
    // place found, so that is what must be stored.
    destination = find_nearest_place(*town->subject_points(), subject_point, hero->walker);
    if (destination.empty())
        return;
    hero->walker.set_target(destination, instantly);
    show_walk_spend_previews(*town, destination);
}

void MapCharacterSceneObject::on_update(float dt)
{
    MaterialSceneObject::on_update(dt);
    Scene* town = map();
    if (message_box && message_box->is_closed()) {
        // show_goal_message offers "yes" only for a goal that was met when the box opened; closing
        // an "ok" box takes nothing.
        if (message_box->result() == "yes" && town != nullptr) {
            switch (goal()) {
            case Goal::money:
                if (town->hero())
                    town->hero()->set_money(town->hero()->money() - money);
                break;
            case Goal::item:
                if (town->goods()) {
                    town->goods()->remove_item(item_group, item_name);
                    town->goods()->set_enabled(item_group, item_name, false);
                }
                break;
            // A learned course is not taken away, but the completion event below is still sent.
            case Goal::course:
            case Goal::none:
                break;
            }
            if (in_session(*this))
                dispatcher().dispatch(NameEventAction(map_character_complete_id, name()));
        }
        message_box.reset();
        if (!introduced) {
            // Any first closing counts as the introduction, whatever the answer. The flag is set
            // before the actions run, so they cannot start a second time from here.
            introduced = true;
            if (town != nullptr)
                town->run_actions(after_introduce_actions);
        }
    }
    if (!destination.empty() && town != nullptr && town->hero() && town->hero()->walker.target().empty() &&
        destination == town->hero()->walker.from()) {
        // Cleared before the message opens, so one walk opens it once.
        destination.clear();
        show_goal_message();
    }
    if (bubble && bubble->is_dead())
        bubble.reset();
}

void MapCharacterSceneObject::show_goal_message()
{
    message_box.reset();
    Scene* town = map();
    const Goal kind = goal();
    if (town == nullptr || kind == Goal::none)
        return;
    // A hidden goal gets the "need" text and "ok" even when it is met, and is revealed below. With
    // a goal of 50 and a hero who has 80, the first visit only tells the sum; the second offers
    // "yes; no".
    const bool can = !goal_hidden && goal_met();
    std::string key;
    quobel::Skin::Replacements params;
    quobel::Skin* skin = quobel::Skin::instance();
    switch (kind) {
    case Goal::money:
        key = can ? "map_character_pay_money_" : "map_character_need_money_";
        params[u"%money%"] = int_text(money);
        break;
    case Goal::item:
        key = can ? "map_character_have_item_" : "map_character_need_item_";
        params[u"%item_name%"] = skin ? skin->text("root/goods_names/@" + item_name) : widen(item_name);
        break;
    case Goal::course:
        key = can ? "map_character_learned_skill_course_" : "map_character_need_skill_course_";
        params[u"%skill_course_name%"] =
            skin ? skin->text("root/skill_courses_names/@" + course_name) : widen(course_name);
        break;
    case Goal::none:
        return;
    }
    const std::string path = "root/map_character/@" + key + name();
    // Without a skin the box shows the text's path itself, such as
    // "root/map_character/@map_character_need_item_" followed by the figure's name.
    const std::u16string text = skin ? skin->format_text(path, params) : widen(path);
    message_box = std::make_shared<gui::MessageBoxControl>();
    load_town_box(*message_box, "map_character", can ? "yes; no" : "ok", town, text);
    goal_hidden = false;
    // The size is read after the box is loaded, as centring depends on it: 400 by 300 gives (312,
    // 234).
    const math::Dimensions2<int> size = message_box->dimensions();
    message_box->set_position({(layout_width - size.width) / 2, (layout_height - size.height) / 2});
    // The action takes a raw pointer, so message_box has to keep the control alive while it is
    // shown.
    if (in_session(*this))
        dispatcher().dispatch(logic::AttachControlAction(message_box.get(), 2, 0));
}

} // namespace vanto::quobel_game::vor_lane
