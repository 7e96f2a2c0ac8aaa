#include "game/interface/BuildingContentControls.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GameEvents.h"
#include "game/app/GamePaths.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/FoodsSceneObject.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/Helpers.h"
#include "game/interface/NotEatAlarm.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneActions.h"
#include "game/scene/SceneObject.h"
#include "game/tasks/DuelFoodJobFunTasks.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/MapCharacterSceneObject.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/resources/GameResources.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/StringButton.h"

#include <algorithm>
#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

bool has_common_layout()
{
    const quobel::PropertyManagers* managers = quobel::PropertyManagers::instance();
    return managers && managers->find(quobel::common_property_manager_id);
}

} // namespace

// ---- The stand-in panels of the jobs, the food places and the home ----------

namespace {

const std::string standin_path = "root/gui/standin_buttons/";

std::u16string skin_text(const std::string& key)
{
    vanto::quobel::Skin* skin = vanto::quobel::Skin::instance();
    return skin ? skin->text(key) : widen(key);
}

// The amount as the panels show it: whole numbers without a fraction.
std::u16string amount_text(float amount)
{
    return widen(std::to_string(round_to_int(amount)));
}

void post(Scene* scene, const logic::BaseAction& action)
{
    if (scene != nullptr && scene->game() != nullptr && scene->game()->session() != nullptr)
        scene->dispatcher().dispatch(action);
}

HeroSceneObject* hero_of(Scene* scene) { return scene != nullptr ? scene->hero().get() : nullptr; }

} // namespace

StandinButtonsControl::StandinButtonsControl(Scene* scene, std::string building, const std::string& kind,
                                             const std::string& layout_key)
    : BuildingContentControl(scene, std::move(building), layout_key), path_(standin_path + kind)
{
    set_position({0, 0});
    set_dimensions({400, 210});
    message_ = std::make_unique<quobel::StaticText>(this);
    message_->set_position({20, 170});
    message_->set_dimensions({360, 24});
    if (!has_common_layout())
        return;
    layout_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, quobel::common_property_manager_id);
    vanto::quobel::QuobelPropertyHolder layout(path_ + "/message", quobel::common_property_manager_id);
    message_->set_position(layout.get_point("position", {20, 170}));
    message_->set_dimensions(layout.get_dimensions("dimensions", {360, 24}));
    const std::shared_ptr<GameResources> resources = scene ? get_game_resources(*scene) : nullptr;
    vanto::quobel::QuobelPropertyHolder texts(path_ + "/message", quobel::lang_property_manager_id);
    message_->set_color(texts.get_color("color", Kivo::Color(255, 255, 255, 255)));
    if (std::shared_ptr<Kivo::Font> font = resources ? resources->get_font(texts.text("font", "")) : nullptr) {
        message_font_ = font;
        message_->set_font(font.get());
    }
}

StandinButtonsControl::~StandinButtonsControl() = default;

quobel::StringPushButton& StandinButtonsControl::add_button(const std::string& slot, const std::u16string& label,
                                                            std::function<void()> on_click)
{
    std::unique_ptr<quobel::StringPushButton> button;
    if (has_common_layout()) {
        const std::shared_ptr<GameResources> resources = scene() ? get_game_resources(*scene()) : nullptr;
        button = make_menu_button(*this, backs_, path_ + "/" + slot, menu_button_style_path(), label, resources);
    } else {
        button = std::make_unique<quobel::StringPushButton>(this);
    }
    set_label(*button, label);
    button->set_on_click(std::move(on_click));
    buttons_.push_back(std::move(button));
    return *buttons_.back();
}

void StandinButtonsControl::set_label(quobel::StringPushButton& button, const std::u16string& label)
{
    button.set_label(label);
    if (auto* laid_out = dynamic_cast<gui::StringPushButtonProp*>(&button))
        laid_out->center_in_area();
}

void StandinButtonsControl::show_message(const std::u16string& text) { message_->set_text(text); }

const std::u16string& StandinButtonsControl::message() const { return message_->text(); }

// -- Food

FoodButtonsControl::FoodButtonsControl(Scene* scene, std::string building)
    : StandinButtonsControl(scene, std::move(building), "foods", "food")
{
    const FoodsSceneObject* foods = scene ? scene->foods().get() : nullptr;
    const HeroSceneObject* hero = hero_of(scene);
    if (foods == nullptr)
        return;
    constexpr std::uint32_t places = 3;
    const std::uint32_t count = std::min(foods->item_count(building_name()), places);
    for (std::uint32_t i = 0; i < count; ++i) {
        const FoodDataProp* item = foods->item_at(building_name(), i);
        if (item == nullptr)
            continue;
        const std::string name = item->name;
        const float price = hero ? hero->discounted_price(item->price, building_name()) : item->price;
        add_button("food_" + std::to_string(i + 1), skin_text("root/food_names/@" + name) + u" " + amount_text(price),
                   [this, name] { eat(name); });
    }
}

bool FoodButtonsControl::eat(const std::string& food)
{
    Scene* town = scene();
    HeroSceneObject* hero = hero_of(town);
    const FoodDataProp* item = town && town->foods() ? town->foods()->find_item(building_name(), food) : nullptr;
    if (hero == nullptr || item == nullptr)
        return false;
    HeroParams& params = hero->params;
    if (item->food && params.ate_today) {
        // A second meal only for an eat-food task that still wants it.
        bool wanted = false;
        if (town->tasks())
            for (const auto& task : town->tasks()->tasks()) {
                const auto* eat_task = dynamic_cast<const EatFoodTaskSceneObject*>(task.get());
                wanted = eat_task != nullptr && !eat_task->complete &&
                         (eat_task->food_group.empty() || eat_task->food_group == building_name()) &&
                         (eat_task->food_name.empty() || eat_task->food_name == food);
                if (wanted)
                    break;
            }
        if (!wanted) {
            show_message(skin_text("root/common/@already_eaten"));
            return false;
        }
    }
    const float price = hero->discounted_price(item->price, building_name());
    const float money = params.money - price;
    const bool no_time = params.time_units == 0.0f;
    const float time = params.time_units - item->time;
    if (money < 0.0f) {
        show_message(skin_text("root/common/@not_enough_money"));
        return false;
    }
    if (time < 0.0f && no_time) {
        show_message(skin_text("root/common/@not_enough_time_units"));
        return false;
    }
    show_message({});
    if (params.morale < hero->max_morale())
        post(town, StatParamEffectAction(get_stat_param_effect_id, morale_stat));
    post(town, StatParamEffectAction(spend_stat_param_effect_id, time_units_stat));
    hero->set_money(money);
    params.time_units = std::max(time, 0.0f);
    params.morale = std::min(params.morale + item->morale, hero->max_morale());
    if (item->food)
        params.ate_today = true;
    post(town, MoneySpentAction(building_name(), price));
    if (item->food) {
        post(town, ItemEventAction(food_eaten_id, building_name(), food));
        play_scene_sound("eat_food", *town);
        show_message(skin_text("root/common/@tasty"));
    } else {
        post(town, NameEventAction(relaxed_id, building_name()));
        play_scene_sound("relax_" + building_name(), *town);
        show_message(skin_text("root/common/@relaxy"));
    }
    return true;
}

// -- Home

HomeScreenControl::HomeScreenControl(Scene* scene) : StandinButtonsControl(scene, "dom", "home", "home")
{
    add_button("sleep", skin_text("root/buttons/@sleep"), [this] { sleep(); });
}

void HomeScreenControl::sleep()
{
    Scene* town = scene();
    HeroSceneObject* hero = hero_of(town);
    if (hero == nullptr)
        return;
    // The night's rest counts the time left as time at home.
    hero->unspent_time_units = hero->params.time_units;
    hero->params.time_units = 0.0f;
    town->run_actions({NamedProperties("close_screen")});
    post(town, logic::BaseAction(sleepped_id));
}

} // namespace vanto::quobel_game::vor_lane
