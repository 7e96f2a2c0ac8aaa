/*
 * Runs the home screen with seven buttons and three sliding panels, which one mover shifts by
 * name: the constructor registers them, the click handlers ask for show or hide, and on_update
 * carries the motion on. Relaxing writes straight to the hero's params and sends events, while
 * hovering over its button previews the same gains on the HUD. The event handler only drives
 * previews, the tooltip for disabled buttons and the escape key, and leaves every event unclaimed.
 * The trophy room is owned here but attached through an action, and it is let go from on_update or
 * the destructor, with its modal state popped once.
 */
#include "game/building_screens/home/HomeScreenControl.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"
#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/building_screens/home/UpgradeControl.h"
#include "game/building_screens/home/KitchenControl.h"
#include "game/building_screens/home/RepairControl.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/hero/RelaxGains.h"
#include "game/scene/Helpers.h"
#include "game/scene/NotEatAlarm.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneActions.h"
#include "game/interface/SkinLookups.h"
#include "game/interface/ShopSupport.h"
#include "game/building_screens/home/TrophyRoomScreenControl.h"
#include "game/subject/SubjectImage.h"
#include "game/tasks/CharacterMoneyRelaxTasks.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapCharacterSceneObject.h"
#include "game/interface/WindowSupport.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueUpdater.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

// Compared with the place of relax tasks and sent along with the relaxed event, besides naming the
// building for the base class.
const std::string home_building = "dom";
const std::string home_layout_key = "home";
const std::string mover_path = "root/common/arrive_controllers/common";
const std::string exit_mover_path = "root/common/arrive_controllers/exit_button";
constexpr int escape_key = 27;

// The six buttons of the home's main view, by their movers' names.
const char* const main_button_names[] = {"sleep", "relax", "upgrade_button", "kitchen_button", "repair_button",
                                         "trophy_button"};
// The order upgrade, kitchen, repair is relied on by the panel array in the constructor, by the
// names in open_panel and by the fixed indexes in the click handlers.
const char* const panel_names[] = {"upgrade_control", "kitchen_control", "repair_control"};

// Relaxing still does something for a relax task at home that is open.
bool open_home_relax_task(const Scene& scene)
{
    if (!scene.tasks())
        return false;
    for (const std::shared_ptr<BaseTaskSceneObject>& task : scene.tasks()->tasks()) {
        // Tasks of another type give null here and are skipped.
        const auto* relax = dynamic_cast<const RelaxTaskSceneObject*>(task.get());
        if (relax != nullptr && !relax->complete && relax->place == home_building)
            return true;
    }
    return false;
}

} // namespace

HomeScreenControl::HomeScreenControl(Scene* scene)
    : BuildingContentControl(scene, home_building, home_layout_key), path_(game_screen_layout_path(home_layout_key)),
      laid_out_(has_common_layout() && scene != nullptr), controls_mover_(mover_path, manager)
{
    const math::Dimensions2<int> screen = quobel::Skin::layout_size();
    set_dimensions(screen);
    // The buttons are created even when there is no layout, because the accessors dereference them
    // without a check.
    for (auto& button : buttons_)
        button = std::make_shared<gui::ButtonWithSpots>();
    if (laid_out_) {
        // Each property receives the member's present value and an updater that writes to that
        // same member. When no layout is used this block is skipped and the header's defaults
        // stay, 20 time units and a relax value of 20.
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager, math::Point2<int>{0, 0}, screen);
        interior_pos_ = holder_->get_point("interior_pos", interior_pos_,
                                           properties::make_property_value_updater<math::Point2<int>>(
                                               [this](math::Point2<int> at) { interior_pos_ = at; }));
        relax_time_units_ = holder_->get_float("relax_time_units", relax_time_units_,
                                               properties::make_value_updater(relax_time_units_));
        relax_value_ = holder_->get_float("relax_value", relax_value_, properties::make_value_updater(relax_value_));
    }
    upgrade_ = std::make_shared<UpgradeControl>(*this, path_ + "/upgrade/window", manager);
    // Has to precede the filling of the mover further down, which reads the panel's position and
    // width to work out where it rests and where it hides.
    if (laid_out_)
        upgrade_holder_ = std::make_unique<quobel::PropertyControlHolder>(upgrade_.get(), path_ + "/upgrade/window", manager);
    kitchen_ = std::make_shared<KitchenControl>(*this);
    repair_ = std::make_shared<RepairControl>(*this);

    struct Row {
        const char* node;
        bool icon;
        const char* text_key;
        const char* function;
        void (HomeScreenControl::*handler)();
    };
    // Row i describes buttons_[i], so the rows must stay in the order of ButtonIndex. Relax has no
    // handler here because on_relax_clicked returns bool and does not fit the member pointer's
    // type; it is connected after the loop.
    const Row rows[button_count] = {
        {"sleep", true, "root/buttons/@sleep", nullptr, &HomeScreenControl::on_sleep_clicked},
        {"relax", true, "root/buttons/@relax", nullptr, nullptr},
        {"upgrade", true, "root/buttons/@home_upgrade", "upgrade", &HomeScreenControl::on_upgrade_clicked},
        {"kitchen", true, "root/buttons/@home_kitchen", "kitchen", &HomeScreenControl::on_kitchen_clicked},
        {"repair", true, "root/buttons/@home_repair", "repair", &HomeScreenControl::on_repair_clicked},
        {"trophy", true, "root/buttons/@home_trophy", nullptr, &HomeScreenControl::on_trophy_clicked},
        {"back", false, "root/common/@back", nullptr, &HomeScreenControl::on_back_clicked},
    };
    const HomeUpgradeSceneObject* home_object = home();
    for (std::size_t i = 0; i < button_count; ++i) {
        const Row& row = rows[i];
        gui::ButtonWithSpots& button = *buttons_[i];
        // Only rows that name a function can be disabled. Without a home object all three of them
        // are, while sleep, relax, trophy and back stay usable.
        if (row.function != nullptr && (home_object == nullptr || !home_object->is_function_enabled(row.function)))
            button.disable();
        const std::string node = path_ + "/" + row.node;
        build_button(button, node, row.icon ? node + "/icon" : std::string(), skin_text(row.text_key));
        // The handler is copied into the closure because rows is gone once the constructor
        // returns.
        if (row.handler != nullptr)
            button.set_on_click([this, handler = row.handler] { (this->*handler)(); });
        // The child is added as a plain pointer; buttons_ keeps the ownership, which is why the
        // destructor detaches it.
        add_child(&button);
    }
    relax_button().set_on_click([this] { on_relax_clicked(); });
    add_child(upgrade_.get());
    add_child(kitchen_.get());
    add_child(repair_.get());

    // Covers the six buttons before back, whose names are listed in the same order. Each one hides
    // a full screen width to the right: on a screen 1024 wide, a button at x 100 hides at x 1124
    // with y unchanged. The mover holds plain pointers and is the last member declared, so it is
    // destroyed before the controls it moves.
    for (std::size_t i = 0; i < trophy_index + 1; ++i) {
        const math::Point2<int> at = buttons_[i]->position();
        controls_mover_.add_control(main_button_names[i], buttons_[i].get(), at, {at.x + screen.width, at.y});
    }
    // The layout position is read before the button is moved, as it is the place to return to.
    // Hidden means y equal to the screen height, just below the bottom edge, and the button starts
    // there because the main view does not use it.
    const math::Point2<int> back = back_button().position();
    controls_mover_.add_control_with_config("back", &back_button(), back, {back.x, screen.height}, exit_mover_path,
                                            manager);
    back_button().set_position({back.x, screen.height});
    quobel::Control* const panels[] = {upgrade_.get(), kitchen_.get(), repair_.get()};
    for (std::size_t i = 0; i < 3; ++i) {
        quobel::Control* panel = panels[i];
        // The resting place must be taken before the panel is pushed out. A panel 300 wide hides
        // at x -300, so its right edge touches the left side of the parent.
        const math::Point2<int> at = panel->position();
        const math::Point2<int> hidden{-panel->dimensions().width, at.y};
        controls_mover_.add_control(panel_names[i], panel, at, hidden);
        panel->set_position(hidden);
    }
}

HomeScreenControl::~HomeScreenControl()
{
    // Comes first because it may still have to dispatch the pop of the modal state, and because
    // the room's exit callback refers to this object.
    release_trophy_room();
    clear_previews();
    if (function_tooltip_)
        function_tooltip_->detach();
    // Panels and buttons were added as plain pointers, so they are taken out of the tree while
    // they are still alive, before the members that own them go.
    for (quobel::Control* panel : {static_cast<quobel::Control*>(upgrade_.get()), static_cast<quobel::Control*>(kitchen_.get()),
                                   static_cast<quobel::Control*>(repair_.get())})
        panel->detach();
    for (auto& button : buttons_)
        button->detach();
}

void HomeScreenControl::build_button(gui::ButtonWithSpots& button, const std::string& node,
                                     const std::string& icon_path, const std::u16string& text) const
{
    // Old spots go first, so building a button again does not stack new pictures on the previous
    // ones. Without a layout the button is left with no spots at all.
    button.remove_spots();
    if (!laid_out_)
        return;
    auto holder = std::make_shared<quobel::PropertyControlHolder>(&button, node, manager);
    button.set_holder(holder);
    const std::shared_ptr<BaseImageLoader> images = image_loader();
    button.add_spot(gui::make_image_button_spot(node + "/back", manager, images), 0);
    // The layout editor shows the button as large as its picture.
    if (design_mode_value.value()) {
        // Only the back picture has been added at this point, so the icon and the text do not
        // affect the size. Negative extents are cut to 0.
        const math::Point2<int> extent = button.extent();
        holder->set_dimensions({std::max(extent.x, 0), std::max(extent.y, 0)});
    }
    if (!icon_path.empty())
        button.add_spot(gui::make_image_button_spot(icon_path, manager, images), 0);
    button.add_spot(gui::make_text_button_spot_with_text(text, node + "/text", manager, font_loader()), 0);
}

// --- For the panels ------------------------------------------------------------------

HeroSceneObject* HomeScreenControl::hero() const { return scene() != nullptr ? scene()->hero().get() : nullptr; }

HomeUpgradeSceneObject* HomeScreenControl::home() const
{
    // The pointer does not own the object; the scene does, so it should be fetched again and not
    // stored.
    return scene() != nullptr ? scene()->home_upgrade().get() : nullptr;
}

SubjectImage* HomeScreenControl::room_image() const
{
    HomeUpgradeSceneObject* object = home();
    // Points into the home object and is valid only as long as that object lives.
    return object != nullptr ? &object->home_image : nullptr;
}

SubjectImage* HomeScreenControl::kitchen_image() const
{
    HomeUpgradeSceneObject* object = home();
    return object != nullptr ? &object->kitchen_image : nullptr;
}

std::shared_ptr<BaseImageLoader> HomeScreenControl::image_loader() const
{
    return scene() != nullptr ? make_scene_image_loader(*scene()) : nullptr;
}

std::shared_ptr<BaseFontLoader> HomeScreenControl::font_loader() const
{
    return scene() != nullptr ? gui::make_font_loader(get_game_resources(*scene())) : nullptr;
}

void HomeScreenControl::dispatch(const logic::BaseAction& action) const
{
    // Without a session the action is dropped, not kept for later. The destructor can come through
    // here by way of release_trophy_room, so the checks also matter while things are being torn
    // down.
    Scene* town = scene();
    if (town != nullptr && town->game() != nullptr && town->game()->session() != nullptr)
        town->dispatcher().dispatch(action);
}

void HomeScreenControl::play_sound(const std::string& name) const
{
    if (scene() != nullptr)
        play_scene_sound(name, *scene());
}

std::string HomeScreenControl::open_panel() const
{
    // A panel counts as open from the moment it begins to slide in. The names stand in the order
    // of panel_names, and the first match is returned.
    const char* const names[] = {"upgrade", "kitchen", "repair"};
    for (std::size_t i = 0; i < 3; ++i)
        if (controls_mover_.is_shown(panel_names[i]) || controls_mover_.is_showing(panel_names[i]))
            return names[i];
    return {};
}

// --- Buttons -------------------------------------------------------------------------

void HomeScreenControl::on_sleep_clicked()
{
    // The time left moves into the night's rest: a second click while the
    // screen slides away finds none and leaves the rest as it is.
    if (HeroSceneObject* h = hero()) {
        // Added to what is already there: with 5 units unspent and 30 left, the rest becomes 35
        // and the time 0, and a repeated click adds 0.
        h->unspent_time_units += h->params.time_units;
        h->params.time_units = 0.0f;
    }
    close_building();
    dispatch(logic::BaseAction(sleepped_id));
}

bool HomeScreenControl::on_relax_clicked()
{
    // Clears the last message, so that a refusal below shows the reason for this click alone.
    show_message({});
    HeroSceneObject* h = hero();
    if (h == nullptr || scene() == nullptr)
        return false;
    HeroParams& params = h->params;
    const float max_morale = h->max_morale();
    const float max_magic = h->max_magic_units();
    const float morale_gain = relax_morale_gain(*scene(), relax_value_);
    const float magic_gain = relax_magic_gain(*scene());
    // A stat counts only if it is not at its maximum and its gain is not zero; one such stat is
    // enough.
    const bool useful =
        (params.morale != max_morale && morale_gain != 0.0f) || (params.magic_units != max_magic && magic_gain != 0.0f);
    // An open relax task at home lets the trade go ahead even when neither stat would change, so
    // that the relaxed event is still sent.
    if (!useful && !open_home_relax_task(*scene())) {
        show_message(skin_text("root/common/@no_need_to_relax"));
        return false;
    }
    // Asked before anything is spent, with the full time cost. If it is raised, only the event
    // goes out and the hero stays unchanged.
    if (scene()->not_eat_alarm().alarm(relax_time_units_)) {
        dispatch(logic::BaseAction(not_eat_alarm_id));
        return false;
    }
    // Refuses only when no time at all is left. At a cost of 20, 50 units leave 30; with 5 units
    // the rest is -15, yet the trade goes through, the time becomes 0 and the gains are not
    // reduced.
    const float rest = params.time_units - relax_time_units_;
    if (rest < 0.0f && params.time_units == 0.0f) {
        show_message(skin_text("root/common/@not_enough_time_units"));
        return false;
    }
    // The effects are sent before the params change, since the two conditions below must compare
    // the old values with the maxima. A stat already full shows no gain effect.
    dispatch(make_spend_stat_param_effect(time_units_stat));
    if (morale_gain > 0.0f && params.morale < max_morale)
        dispatch(make_get_stat_param_effect_action(morale_stat));
    if (magic_gain > 0.0f && params.magic_units < max_magic)
        dispatch(make_get_stat_param_effect_action(magic_units_stat));
    params.time_units = rest > 0.0f ? rest : 0.0f;
    // The gain is cut at the maximum: 95 plus 20 with a maximum of 100 gives 100.
    params.morale = std::min(params.morale + morale_gain, max_morale);
    params.magic_units = std::min(params.magic_units + magic_gain, max_magic);
    // Sent after the params are written, so a listener run during the dispatch reads the new
    // values.
    dispatch(NameEventAction(relaxed_id, home_building));
    play_sound("relax_dom");
    return true;
}

void HomeScreenControl::hide_main_buttons()
{
    // Stops before back, which moves the opposite way: it appears when these six leave.
    for (std::size_t i = 0; i < trophy_index + 1; ++i)
        controls_mover_.hide(main_button_names[i]);
}

void HomeScreenControl::show_main_buttons()
{
    for (std::size_t i = 0; i < trophy_index + 1; ++i)
        controls_mover_.show(main_button_names[i]);
}

void HomeScreenControl::on_upgrade_clicked()
{
    show_message({});
    const HomeUpgradeSceneObject* object = home();
    // With nothing to sell the main view stays in place and only the message appears.
    if (object == nullptr || object->item_names().empty()) {
        show_message(skin_text("root/common/@all_upgrades_maked"));
        return;
    }
    hide_main_buttons();
    controls_mover_.show("back");
    controls_mover_.show(panel_names[0]);
    // The building's own exit gives way to the back button while a panel is open; on_back_clicked
    // restores it.
    show_exit_button(false);
}

void HomeScreenControl::on_kitchen_clicked()
{
    show_message({});
    // Switches the picture in draw_interior at once, without waiting for the panel to finish
    // sliding in.
    kitchen_shown_ = true;
    hide_main_buttons();
    controls_mover_.show("back");
    controls_mover_.show(panel_names[1]);
    show_exit_button(false);
}

void HomeScreenControl::on_repair_clicked()
{
    show_message({});
    hide_main_buttons();
    controls_mover_.show("back");
    controls_mover_.show(panel_names[2]);
    show_exit_button(false);
}

void HomeScreenControl::on_trophy_clicked()
{
    // The room covers the home; the message line stays as it is.
    Scene* town = scene();
    if (trophy_room_ || town == nullptr)
        return;
    std::shared_ptr<Kivo::Image> portrait;
    std::string character_set;
    // With no hero or no hero image the room receives a null portrait and an empty set name.
    if (const HeroSceneObject* h = hero(); h != nullptr && h->image) {
        portrait = h->image->create_image();
        character_set = h->image->set_name();
    }
    const Trophies trophies = town->tasks() ? town->tasks()->trophies() : Trophies{};
    trophy_room_ = std::make_shared<TrophyRoomScreenControl>(portrait, character_set, trophies,
                                                             make_scene_animations(*town),
                                                             make_scene_image_loader(*town), make_game_font_loader(*town));
    // Records whether the modal state pushed below has been popped again. It must be false before
    // the exit callback can run.
    trophy_room_popped_ = false;
    dispatch(logic::AttachControlAction(trophy_room_.get(), 2, 0));
    // The callback only pops the state and notes it. The room is not released here, since that
    // could destroy it while its own callback is running; on_update does it once the room reports
    // it is done.
    trophy_room_->on_exit = [this] {
        trophy_room_popped_ = true;
        dispatch(logic::BaseAction(pop_modal_state_id));
    };
    dispatch(logic::BaseAction(push_modal_state_id));
}

void HomeScreenControl::release_trophy_room()
{
    if (!trophy_room_)
        return;
    // Cut first, so that nothing in the steps below can run the callback and pop the modal state a
    // second time.
    trophy_room_->on_exit = nullptr;
    // Needed when the room is dropped before its exit, as when the home screen is destroyed with
    // the room open. Otherwise the callback has already popped the state.
    if (!trophy_room_popped_)
        dispatch(logic::BaseAction(pop_modal_state_id));
    trophy_room_->detach();
    trophy_room_.reset();
    trophy_room_popped_ = false;
}

void HomeScreenControl::on_back_clicked()
{
    show_message({});
    kitchen_shown_ = false;
    show_main_buttons();
    controls_mover_.hide("back");
    // Hides all three without asking which one is open.
    for (const char* name : panel_names)
        controls_mover_.hide(name);
    show_exit_button(true);
}

// --- Previews and the function tooltip --------------------------------------------------

void HomeScreenControl::set_relax_previews()
{
    HeroSceneObject* h = hero();
    const std::shared_ptr<InterfaceSceneObject> hud = scene() != nullptr ? scene()->interface_object() : nullptr;
    if (h == nullptr || !hud)
        return;
    const HeroParams& params = h->params;
    // The inner max keeps the upper bound from falling below 0, because std::clamp requires the
    // low bound not to exceed the high one.
    const auto clamp_to = [](float value, float top) { return std::clamp(value, 0.0f, std::max(top, 0.0f)); };
    // Uses the same cost and gains as on_relax_clicked, and the two must be changed together. With
    // a cost of 20, 50 units preview as 30 and 5 units preview as 0.
    hud->set_stat_preview(time_units_stat, clamp_to(params.time_units - relax_time_units_, h->max_time_units()));
    hud->set_stat_preview(morale_stat,
                          clamp_to(params.morale + relax_morale_gain(*scene(), relax_value_), h->max_morale()));
    hud->set_stat_preview(magic_units_stat,
                          clamp_to(params.magic_units + relax_magic_gain(*scene()), h->max_magic_units()));
}

void HomeScreenControl::clear_previews()
{
    const std::shared_ptr<InterfaceSceneObject> hud = scene() != nullptr ? scene()->interface_object() : nullptr;
    if (!hud)
        return;
    // Must name each stat that set_relax_previews sets, or its preview would stay on the HUD.
    for (const std::string* stat : {&time_units_stat, &morale_stat, &magic_units_stat})
        hud->clear_stat_preview(*stat);
}

void HomeScreenControl::hover_function_buttons(const math::Point2<int>& cursor)
{
    const std::pair<gui::ButtonWithSpots*, const char*> functions[] = {
        {&upgrade_button(), "upgrade"}, {&kitchen_button(), "kitchen"}, {&repair_button(), "repair"}};
    gui::ButtonWithSpots* hovered = nullptr;
    const char* function = nullptr;
    for (const auto& [button, name] : functions) {
        // Looks for disabled buttons only, and only for those shown as direct children of this
        // screen. The first one under the cursor ends the search.
        if (!button->enabled() && button->visible() && button->parent() == this && button->inside(cursor)) {
            hovered = button;
            function = name;
            break;
        }
    }
    // Forgetting the button together with the tooltip makes the next hover build a fresh one.
    if (hovered == nullptr) {
        hovered_function_button_ = nullptr;
        if (function_tooltip_) {
            function_tooltip_->detach();
            function_tooltip_.reset();
        }
        return;
    }
    // While the pointer stays on one button its tooltip is kept and merely moved. The old tooltip
    // is detached before its pointer is replaced, as that may destroy it.
    if (hovered != hovered_function_button_ || !function_tooltip_) {
        if (function_tooltip_)
            function_tooltip_->detach();
        function_tooltip_ = scene() != nullptr ? make_disabled_function_tooltip(*scene(), function) : nullptr;
        hovered_function_button_ = hovered;
        if (function_tooltip_)
            add_child(function_tooltip_.get());
    }
    if (function_tooltip_) {
        const math::Dimensions2<int> size = function_tooltip_->dimensions();
        const math::Point2<int> origin = absolute_position();
        // Centres the tooltip above the cursor and converts from screen coordinates to this
        // control's own. With the cursor at (400, 300), a size of 100 by 40 and an origin of (10,
        // 20), it lands at (340, 240).
        function_tooltip_->set_position({cursor.x - size.width / 2 - origin.x, cursor.y - size.height - origin.y});
    }
}

// --- Control ---------------------------------------------------------------------------

quobel::AcceptResult HomeScreenControl::accepts(const quobel::events::Event&) { return true; }

quobel::HandleResult HomeScreenControl::handle(const quobel::events::Event& event)
{
    const auto* position = dynamic_cast<const quobel::PositionEvent*>(&event);
    // Another control has already taken the event, so the pointer is not on a disabled function
    // button and its tooltip goes.
    if (event.handler() != nullptr) {
        hovered_function_button_ = nullptr;
        if (function_tooltip_) {
            function_tooltip_->detach();
            function_tooltip_.reset();
        }
        const HeroSceneObject* h = hero();
        // Previews need a position event on the relax button and some time left, which matches the
        // refusal at 0 units in on_relax_clicked.
        if (event.handler() == &relax_button() && position != nullptr && h != nullptr && h->params.time_units > 0.0f)
            set_relax_previews();
        else
            clear_previews();
        return false;
    }
    // No control took the event, so the pointer is not resting on relax. Disabled buttons are
    // found here by position.
    clear_previews();
    if (position != nullptr) {
        hover_function_buttons(position->position());
    } else if (const auto* key = dynamic_cast<const quobel::KeyPressEvent*>(&event)) {
        // Closes the whole building even while a panel is open; it does not act as the back
        // button.
        if (key->key() == escape_key)
            close_building();
    }
    return false;
}

void HomeScreenControl::on_update(float dt)
{
    BuildingContentControl::on_update(dt);
    controls_mover_.update(dt);
    // The room is released here, outside its own callbacks, so that destroying it is not done from
    // within its code.
    if (trophy_room_ && trophy_room_->done())
        release_trophy_room();
}

void HomeScreenControl::draw_interior(Kivo::Graphics& graphics, float offset_x, float offset_y)
{
    vanto::ScopeProfiler scope("HomeScreenControl::draw_interior");
    SubjectImage* picture = kitchen_shown_ ? kitchen_image() : room_image();
    if (picture == nullptr)
        return;
    // The local pointer keeps the image alive until it has been drawn.
    const std::shared_ptr<Kivo::Image> drawn = picture->create_image();
    if (!drawn)
        return;
    // The offset is added in double and the sum converted afterwards, so its fraction is not lost
    // before the addition.
    const int x = Kivo::TruncToInt(static_cast<double>(interior_pos_.x) + offset_x);
    const int y = Kivo::TruncToInt(static_cast<double>(interior_pos_.y) + offset_y);
    graphics.DrawImage(drawn.get(), x, y);
}

} // namespace vanto::quobel_game::vor_lane
