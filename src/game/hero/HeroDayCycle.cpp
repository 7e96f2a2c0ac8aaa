// The hero's day: the frame step's hunger check, the screens he slides in,
// the morning after the night report, his events and the day end.

#include "game/base/GameEvents.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/PetsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/hero/RelaxGains.h"
#include "game/base/ControlMovers.h"
#include "game/scene/Helpers.h"
#include "game/scene/TownBox.h"
#include "game/scene/Scene.h"
#include "game/session/Game.h"
#include "game/session/ScreenMakers.h"
#include "game/town/MapObjects.h"
#include "game/town/SubjectRenderable.h"
#include "framework/app/KivoAppBase.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"

#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string screen_mover_path = "root/common/arrive_controllers/interface_screens";
const std::string home_screen_path = "root/gui/game_screens/home";

// The links are tested from the scene outwards, since each one is reached through the one before
// it.
bool in_session(const logic::BaseSceneObject& object)
{
    return object.scene() != nullptr && object.scene()->game() != nullptr &&
           object.scene()->game()->session() != nullptr;
}

// Outside a session the action is dropped without a word, so callers need not test for one.
void post(logic::BaseSceneObject& object, const logic::BaseAction& action)
{
    if (in_session(object))
        object.dispatcher().dispatch(action);
}

// The action carries a plain pointer; the hero's own shared pointer to the screen is what he holds
// it by and later resets.
void post_attach(logic::BaseSceneObject& object, quobel::Control* control)
{
    post(object, logic::AttachControlAction(control, 2, 0));
}

// Puts the control at its hidden point above the screen and starts its show.
void slide_in(MoveControlsController& mover, const std::string& name, quobel::Control& control)
{
    // The present position is taken as the shown one, so the control must be in its final place
    // before the call. A control 200 high is hidden at y = -200, with its lower edge on the top of
    // the screen.
    const math::Point2<int> shown = control.position();
    const math::Point2<int> hidden{shown.x, -control.dimensions().height};
    mover.add_control(name, &control, shown, hidden);
    control.set_position(hidden);
    mover.show(name);
}

// Falls back to 800 by 600 when no application object exists.
math::Dimensions2<int> window_dimensions()
{
    if (Kivo::gApp)
        return {Kivo::gApp->width, Kivo::gApp->height};
    return {800, 600};
}

void centre(quobel::Control& control)
{
    // A 300 by 200 control in an 800 by 600 window goes to (250, 200); one larger than the window
    // gets a negative corner.
    const math::Dimensions2<int> window = window_dimensions();
    const math::Dimensions2<int> size = control.dimensions();
    control.set_position({(window.width - size.width) / 2, (window.height - size.height) / 2});
}

// Whole rounds of rest, saturated where the quotient leaves the int range.
int rest_rounds(float unspent, float round_units)
{
    // 50 unspent units in rounds of 20 give 2.5, cut to 2 whole rounds.
    const float rounds = unspent / round_units;
    // The negated test also catches NaN. Converting a float outside the int range is undefined, so
    // such values must not reach the cast.
    if (!(rounds < static_cast<float>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounds);
}

} // namespace

// Walking is paid in time units, and the same cost decides how much morale the vehicle gives or
// takes. Morale is limited only at the top here. Time units may drop below zero, which
// day_end_step() treats like zero.
void HeroSceneObject::WalkListener::on_walked(float dt)
{
    const float cost = hero_->time_units_k * dt;
    const float fun = hero_->vehicle_fun(cost);
    hero_->params.time_units -= cost;
    hero_->params.morale = std::min(hero_->params.morale + fun, hero_->max_morale());
}

// Null when there is no scene or it is of another class, so callers test the result.
Scene* HeroSceneObject::town() const
{
    return dynamic_cast<Scene*>(scene());
}

// Gives 0 without a scene or a game, the same answer as for difficulty 0.
std::uint32_t HeroSceneObject::game_mode() const
{
    const logic::BaseScene* owner = scene();
    const auto* game = owner ? dynamic_cast<const Game*>(owner->game()) : nullptr;
    return game ? game->difficulty : 0u;
}

bool HeroSceneObject::news_paid_up() const
{
    const Scene* map = town();
    return map != nullptr && map->discounts() && map->discounts()->is_subscribed();
}

// Runs each frame but asks the alarm only when the countdown is spent. on_action() arms it with a
// countdown of zero, so the first step of a walk with a target already asks.
void HeroSceneObject::check_hunger(float dt)
{
    if (!hunger_check_pending)
        return;
    // No target means the walk is over, and the pending check goes with it.
    if (walker.target().empty()) {
        hunger_check_pending = false;
        return;
    }
    hunger_check_countdown -= time_units_k * dt;
    if (hunger_check_countdown > 0.0f)
        return;
    if (Scene* map = town(); map != nullptr && map->not_eat_alarm().alarm(1.0f)) {
        post(*this, logic::BaseAction(not_eat_alarm_id));
        // Clearing the target ends the walk, and clearing the flag keeps the alarm from being
        // raised again until another walk arms it.
        walker.set_target("", false);
        hunger_check_pending = false;
    }
    // With time_units_k 1 and steps of 0.25 the countdown restarts at 0.75, and the alarm is asked
    // again three steps later.
    hunger_check_countdown = 1.0f - time_units_k * dt;
}

// Called every frame. It waits for the night report to be closed, then drops it, so the rest runs
// once per report.
void HeroSceneObject::morning()
{
    if (!night_report || !screen_closed(night_report.get()))
        return;
    news_prompt.reset();
    news_screen.reset();
    night_report.reset();
    Scene* map = town();
    const std::shared_ptr<DiscountsSceneObject> discounts = map ? map->discounts() : nullptr;
    // A subscriber gets the news page. Others are asked to subscribe only when end_day() found the
    // subscription still running and it has lapsed since.
    if (discounts && discounts->discounts_enabled) {
        if (discounts->is_subscribed()) {
            news_screen = make_screen(news_page_screen, map);
            if (news_screen) {
                post_attach(*this, news_screen.get());
                if (screen_mover)
                    slide_in(*screen_mover, news_screen_name, *news_screen);
                play_scene_sound("morning_news", *map);
            }
        } else if (news_notice_pending) {
            // The box is still made without a skin, only with an empty text.
            quobel::Skin* skin = quobel::Skin::instance();
            news_prompt = std::make_shared<gui::MessageBoxControl>();
            load_town_box(*news_prompt, "cant_continue", "yes; no", map,
                          skin ? skin->text("root/messages/@news_not_subscribed") : u"");
            centre(*news_prompt);
            post_attach(*this, news_prompt.get());
        }
    }
    // Reached with neither window when discounts are off, when there is nothing to ask, or when no
    // news page could be made. With a news page waked_up_id waits for close_news().
    if (!news_screen && !news_prompt)
        post(*this, logic::BaseAction(waked_up_id));
}

// Any answer but "yes" just drops the closed box.
void HeroSceneObject::answer_news_prompt()
{
    if (!news_prompt || !news_prompt->is_closed())
        return;
    if (news_prompt->result() == "yes")
        if (Scene* map = town()) {
            // The walk to the newspaper's building is asked for as an action record, run by the
            // scene like one from its content.
            NamedProperties go("move_hero_to_building");
            go.set_string("building_name", "gazeta");
            go.set_float("action_delay", -1.0f);
            go.set_bool("instantly", false);
            go.set_bool("call_on_arrive", true);
            map->run_actions({go});
        }
    news_prompt.reset();
}

// Takes several frames: the first after the page is closed starts the hiding, the next ones wait,
// and once it is hidden the page is dropped and the hero wakes up. Without a mover all this
// happens at once.
void HeroSceneObject::close_news()
{
    if (!news_screen || !screen_closed(news_screen.get()))
        return;
    if (!screen_mover || screen_mover->is_hidden(news_screen_name)) {
        news_screen.reset();
        post(*this, logic::BaseAction(waked_up_id));
    } else if (!screen_mover->is_hiding(news_screen_name)) {
        screen_mover->hide(news_screen_name);
    }
}

// Turns the time left unspent into rest. Only game mode 0 gains from it, but the unspent time is
// used up in the other modes too.
void HeroSceneObject::relax_at_home()
{
    if (!(unspent_time_units > 0.0f))
        return;
    Scene* map = town();
    if (game_mode() == 0 && map != nullptr) {
        float round_units = 20.0f;
        float relax_value = 20.0f;
        // Without the common properties the defaults of 20 stand; a holder must not be made for a
        // missing manager.
        if (quobel::PropertyManagers::find_by_id(quobel::common_property_manager_id) != nullptr) {
            quobel::QuobelPropertyHolder home(home_screen_path, quobel::common_property_manager_id);
            round_units = home.get_float("relax_time_units", 20.0f);
            relax_value = home.get_float("relax_value", 20.0f);
        }
        // Keeps a zero or negative round from content out of the division.
        if (round_units > 0.0f) {
            const float rounds = static_cast<float>(rest_rounds(unspent_time_units, round_units));
            // The night's figures record the whole gain, even where the maximum cuts what the hero
            // receives.
            night_values.rest_morale = rounds * relax_morale_gain(*map, relax_value);
            night_values.rest_magic = rounds * relax_magic_gain(*map);
            params.morale = std::min(params.morale + night_values.rest_morale, max_morale());
            params.magic_units = std::min(params.magic_units + night_values.rest_magic, max_magic_units());
        }
    }
    // A part round is lost: of 50 units in rounds of 20 the last 10 give nothing.
    unspent_time_units = 0.0f;
}

// The order of the steps matters: rest comes first, the time penalty is worked out from the morale
// after it, and pets and hunger change the morale only after that.
void HeroSceneObject::end_day()
{
    Scene* map = town();
    if (map == nullptr)
        return;
    // Cleared before relax_at_home(), which writes the first figures into it.
    night_values = NightValues();
    relax_at_home();
    params.time_units = 0.0f;

    // A home that names no building still has its night, only the hero
    // stays where he is.
    const BuildingSceneObject* home = map->find_building(params.home);
    if (home == nullptr) {
        // The flag keeps a level with a wrong home from logging the warning every night.
        if (!homeless_logged_)
            vanto::warning_log().line() << "hero: the home \"" << params.home
                                        << "\" names no building; the day ends where the hero stands"
                                        << std::endl;
        homeless_logged_ = true;
    } else if (game_mode() == 1) {
        walker.set_target(home->subject_point(), true);
    } else {
        walker.set_target("", false);
    }

    // Nothing below changes the skills or the base maxima, so these values hold to the end of the
    // method.
    const float max_t = max_time_units();
    const float max_m = max_morale();
    const float max_g = max_magic_units();

    if (map->furnitures()) {
        std::vector<const FurnitureDataProp*> owned;
        map->furnitures()->owned_items(owned);
        // An item with magic 2 gives 10 units. Items with zero, negative or NaN magic are passed
        // over.
        for (const FurnitureDataProp* item : owned) {
            if (!(item->magic > 0.0f))
                continue;
            const float gain = 5.0f * item->magic;
            params.magic_units = std::min(params.magic_units + gain, max_g);
            night_values.furniture_magic += gain;
        }
    }
    // Morale under 80% costs half the missing share of the day: with both maxima 100 and morale 60
    // the penalty is (100 - 60) * 0.5 = 20. At 80 there is none.
    if (params.morale < 0.8f * max_m)
        night_values.morale_time_penalty = (max_t - max_t * params.morale / max_m) * 0.5f;
    // A day without food costs a quarter of the maximum morale and an eighth of the day: with both
    // maxima 100 that is 25 morale and (100 - 75) * 0.5 = 12.5 time units.
    if (!params.ate_today) {
        night_values.not_eat_morale = 0.25f * max_m;
        night_values.not_eat_time_penalty = (max_t - max_t * ((max_m - night_values.not_eat_morale) / max_m)) * 0.5f;
    }
    // With the two examples above the new day has 100 - 32.5 = 67.5 units. The floor of a quarter
    // also keeps the value above zero, since day_end_step() would otherwise end the day again.
    params.time_units = std::max(
        max_t - (night_values.morale_time_penalty + night_values.not_eat_time_penalty), 0.25f * max_t);
    if (map->pets()) {
        std::vector<const PetDataProp*> owned;
        map->pets()->owned_items(owned);
        // Pets cheer the hero after the time was set, so their gain does not make this day longer.
        for (const PetDataProp* pet : owned) {
            const float gain = 5.0f * pet->morale;
            params.morale = std::min(params.morale + gain, max_m);
            night_values.pets_morale += gain;
        }
    }
    // Taken after the pets' gain was capped: morale 95 of 100 with a gain of 10 stands at 100 and
    // falls to 75, where the other order would leave 80.
    params.morale = std::max(params.morale - night_values.not_eat_morale, 0.0f);
    params.ate_today = false;
    // Read before new_day_id goes out, so it tells of the day that ended; morning() compares it
    // with the subscription as it is then.
    news_notice_pending = news_paid_up();
    // Zero means that no bonus is running. Clearing both fields ends the bonus, also for
    // activate(), which would put bonus_speed back.
    if (speed_before_bonus != 0.0f) {
        walker.set_speed(std::min(speed_before_bonus, WayWalkController::max_speed));
        speed_before_bonus = 0.0f;
        bonus_speed = 0.0f;
    }
    // Posted when the new day's time, morale and magic are settled, so listeners find the final
    // values.
    post(*this, logic::BaseAction(new_day_id));

    // on_action() answers a record of this name by hiding the stat screen.
    NamedProperties close("close_screen");
    close.set_float("action_delay", -1.0f);
    map->run_actions({close});

    night_report = make_screen(night_report_screen, map, night_values);
    if (!night_report)
        return;
    centre(*night_report);
    post_attach(*this, night_report.get());
}

// The screen is attached before it slides in; without a mover it stays where its maker put it.
void HeroSceneObject::open_stat_screen()
{
    Scene* map = town();
    if (map == nullptr)
        return;
    stat_screen = make_screen(stat_screen_maker, map);
    if (!stat_screen)
        return;
    post_attach(*this, stat_screen.get());
    if (screen_mover)
        slide_in(*screen_mover, stat_screen_name, *stat_screen);
}

void HeroSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.id == custom_action_id) {
        // The id is what tells the action's class, so the cast may only follow this comparison.
        const NamedProperties& record = static_cast<const logic::CustomAction&>(action).properties;
        std::string name;
        if (record.name() == "open_screen" && record.get_string("name", name) && name == "stat")
            open_stat_screen();
        else if (record.name() == "close_screen" && stat_screen && screen_mover)
            screen_mover->hide(stat_screen_name);
    } else if (action.id == hero_begin_moving_to_building_id) {
        // Every new walk first cancels the check of the one before. It is armed again only when
        // the alarm says the hero cannot go to the building's point.
        hunger_check_countdown = 0.0f;
        hunger_check_pending = false;
        const auto& moving = static_cast<const HeroBeginMovingAction&>(action);
        Scene* map = town();
        const BuildingSceneObject* building = map ? map->find_building(moving.building) : nullptr;
        if (building != nullptr && !map->not_eat_alarm().can_go_to(building->subject_point()))
            hunger_check_pending = true;
    } else if (action.id == character_modified_id) {
        // Both resets are needed: forgetting the figure makes give_head_picture() draw the new
        // head at the next update.
        if (renderable()) {
            renderable()->set_image(nullptr);
            headed_.reset();
        }
    } else if (action.id == increase_hero_speed_id) {
        walker.set_speed(walker.speed() * 2.0f);
    } else if (action.id == cheat_add_gold_id) {
        // Goes through set_money(), so the gold also counts as earned.
        params.set_money(params.money + 10000.0f);
    }
}

// The handler holds a plain pointer to the hero, so the registrator must not outlive his activity;
// deactivate() drops it.
void HeroSceneObject::subscribe_actions()
{
    if (!in_session(*this))
        return;
    action_registrator = std::make_shared<logic::PacketActionRegistrator>(dispatcher());
    auto handler = [this](const logic::BaseAction& action) { on_action(action); };
    for (const vanto::NameId& id : {custom_action_id, hero_begin_moving_to_building_id, character_modified_id,
                                    increase_hero_speed_id, cheat_add_gold_id})
        action_registrator->add_handler(id, handler);
}

void HeroSceneObject::day_step(float dt)
{
    if (screen_mover)
        screen_mover->update(dt);
    // The screen is dropped only after it has slid out, and one on its way in is kept.
    if (stat_screen && (!screen_mover || screen_mover->is_hidden(stat_screen_name)) &&
        (!screen_mover || !screen_mover->is_showing(stat_screen_name)))
        stat_screen.reset();
}

// The closed windows of the last night are dealt with first. A new day end waits until the hero
// has left the building he visits, even when his time is spent.
void HeroSceneObject::day_end_step()
{
    morning();
    answer_news_prompt();
    close_news();
    const Scene* map = town();
    if (map != nullptr && params.time_units <= 0.0f && map->visited_building().empty())
        end_day();
}

// Made once and kept through deactivate(), so a second activation uses the same mover.
void HeroSceneObject::make_screen_mover()
{
    if (!screen_mover)
        screen_mover = std::make_shared<MoveControlsController>(screen_mover_path, quobel::common_property_manager_id);
}

} // namespace vanto::quobel_game::vor_lane
