/*
 * Builds a panel of push buttons with one message line under them, and the home screen on top of
 * that panel. The constructor places the message from fixed numbers first and then, if the common
 * layout is loaded, from layout and language properties; add_button makes the same choice between
 * a laid-out and a plain button. The home screen adds a single button, whose click writes the
 * hero's time values, closes the screen and posts an event, in that order.
 */
#include "game/interface/BuildingContentControls.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GameEvents.h"
#include "game/app/GamePaths.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/Helpers.h"
#include "game/interface/NotEatAlarm.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneActions.h"
#include "game/scene/SceneObject.h"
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

// ---- The stand-in panel of the home ----------

namespace {

// The trailing slash lets a kind be appended directly: "home" gives
// "root/gui/standin_buttons/home".
const std::string standin_path = "root/gui/standin_buttons/";

// Drops the action silently when the scene, its game or the session is missing, so callers need no
// check of their own.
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
    // Without the common layout the fixed places above stay in force and layout_ is left null.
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
        // The text control is given a raw pointer, so the shared one is kept here to hold the font
        // alive alongside it.
        message_font_ = font;
        message_->set_font(font.get());
    }
}

StandinButtonsControl::~StandinButtonsControl() = default;

// The returned reference stays good when further buttons are added, because the container holds
// pointers and growing it does not move the buttons.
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
    // A laid-out button is centred again after its label changes; a plain one fails the cast and
    // is left as it is.
    if (auto* laid_out = dynamic_cast<gui::StringPushButtonProp*>(&button))
        laid_out->center_in_area();
}

void StandinButtonsControl::show_message(const std::u16string& text) { message_->set_text(text); }

const std::u16string& StandinButtonsControl::message() const { return message_->text(); }

// -- Home

HomeScreenControl::HomeScreenControl(Scene* scene) : StandinButtonsControl(scene, "dom", "home", "home")
{
    add_button("sleep", skin_text("root/buttons/@sleep"), [this] { sleep(); });
}

void HomeScreenControl::close_panels()
{
    show_message({});
}

void HomeScreenControl::sleep()
{
    // Taken once at the start, so the steps after close_screen use this local and no member of the
    // control.
    Scene* town = scene();
    HeroSceneObject* hero = hero_of(town);
    if (hero == nullptr)
        return;
    // The night's rest counts the time left as time at home.
    hero->unspent_time_units = hero->params.time_units;
    // Must follow the copy above, or the saved value would be zero: with 6 units left,
    // unspent_time_units becomes 6 and then time_units 0.
    hero->params.time_units = 0.0f;
    town->run_actions({NamedProperties("close_screen")});
    post(town, logic::BaseAction(sleepped_id));
}

} // namespace vanto::quobel_game::vor_lane
