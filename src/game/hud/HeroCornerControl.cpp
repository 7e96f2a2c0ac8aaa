/*
 * Draws the corner picture with an apple picked from the hero's meal state and remaining time, and
 * offers a tooltip over that apple. on_draw asks apple_state for the picture and starts or stops
 * the blinking; step_blink only advances the timer, so the two have to be called in turn for a
 * blink to show. handle stores the pointer's position, which tooltip later tests against the
 * apple's rectangle.
 */
#include "game/hud/HeroCornerControl.h"

#include "game/scene/SceneSupport.h"
#include "game/hero/HeroSceneObject.h"
#include "game/hud/HudSupport.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/scene/Scene.h"

#include "framework/graphics/Graphics.h"
#include "game_framework/resources/GameResources.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/Tooltip.h"

#include <algorithm>
#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string tooltip_node = "root/common/tooltips/tooltip";

} // namespace

AppleState apple_state(bool ate_today, float time_units, float max_time_units)
{
    if (ate_today)
        return {0, false};
    float r = 0.0f;
    if (max_time_units > 0.0f && std::isfinite(time_units / max_time_units))
        r = std::clamp(time_units / max_time_units, 0.0f, 1.0f);
    const int n = HeroCornerControl::apple_count - 1;
    const int index = static_cast<int>(static_cast<float>(n) * (1.0f - r)) + 1;
    if (index >= HeroCornerControl::apple_count)
        return {-1, false};
    return {index, r < 0.5f / static_cast<float>(n)};
}

HeroCornerControl::HeroCornerControl(quobel::Control* parent, Scene* scene, const std::string& layout_root)
    : scene_(scene), node_(layout_root + "/hero_corner")
{
    if (parent != nullptr)
        parent->add_child(this);
    if (has_property_manager(quobel::common_property_manager_id)) {
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, node_, quobel::common_property_manager_id);
        apple_holder_ =
            std::make_unique<quobel::RectanglePropertyHolder>(node_ + "/apple", quobel::common_property_manager_id);
    }
    back_ = hud_image(scene, "gui/interface/hero_corner_back");
    for (int i = 0; i < apple_count; ++i)
        apples_[static_cast<std::size_t>(i)] = hud_image(scene, "gui/interface/apples/level_" + std::to_string(i));
}

HeroCornerControl::~HeroCornerControl() = default;

void HeroCornerControl::step_blink(float dt)
{
    if (!blinking_)
        return;
    // The timer falls from 0.5 to below -0.5 and then jumps back to 0.5. on_draw shows the apple
    // while it is above 0, so the apple is on for half a second and off for about as long.
    blink_timer_ -= dt;
    if (blink_timer_ < -blink_half_period)
        blink_timer_ = blink_half_period;
}

quobel::AcceptResult HeroCornerControl::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::PositionEvent*>(&event) != nullptr;
}

quobel::HandleResult HeroCornerControl::handle(const quobel::events::Event& event)
{
    if (const auto* move = dynamic_cast<const quobel::PositionEvent*>(&event))
        cursor_ = move->position();
    return false;
}

math::Point2<int> HeroCornerControl::apple_position() const
{
    return apple_holder_ ? apple_holder_->position() : math::Point2<int>{0, 0};
}

math::Dimensions2<int> HeroCornerControl::apple_dimensions() const
{
    return apple_holder_ ? apple_holder_->dimensions() : math::Dimensions2<int>{0, 0};
}

std::shared_ptr<quobel::Control> HeroCornerControl::tooltip()
{
    const math::Point2<int> at = absolute_position();
    const math::Point2<int> apple = apple_position();
    const math::Dimensions2<int> size = apple_dimensions();
    // The pointer is in absolute coordinates, so the corner's own position is added to the
    // apple's. The right and bottom edges are outside: a corner at 10 with an apple at 5 and 20
    // wide covers x from 15 to 34.
    const bool on_apple = cursor_.x >= at.x + apple.x && cursor_.x < at.x + apple.x + size.width &&
                          cursor_.y >= at.y + apple.y && cursor_.y < at.y + apple.y + size.height;
    const HeroSceneObject* hero = scene_ != nullptr ? scene_->hero().get() : nullptr;
    if (hero == nullptr || !inside(cursor_) || !on_apple ||
        !has_property_manager(quobel::common_property_manager_id) ||
        !has_property_manager(quobel::lang_property_manager_id))
        return quobel::Control::tooltip();
    quobel::QuobelPropertyHolder common(tooltip_node, quobel::common_property_manager_id);
    quobel::QuobelPropertyHolder language(tooltip_node, quobel::lang_property_manager_id);
    auto tooltip = std::make_shared<quobel::Tooltip>(tooltip_node);
    tooltip->set_background(hud_image(scene_, common.text("frame_image", "")).get());
    auto text = std::make_shared<quobel::StaticText>();
    text->set_dimensions({1024, 0});
    std::string key = "root/common/@want_eat";
    // Having eaten takes precedence over the alarm, so the alarm's text appears only on a day
    // without a meal.
    if (hero->params.ate_today)
        key = "root/common/@eat_today";
    else if (scene_->not_eat_alarm_shown())
        key = "root/common/@can_go_eat_only";
    text->set_text(skin_text_or_key(key));
    text->set_color(language.get_color("color", Kivo::Color(255, 255, 255, 255)));
    if (const std::shared_ptr<GameResources> resources = scene_game_resources(*scene_))
        text->set_font(resources->get_font(language.text("font", "")).get());
    text->fit_to_text();
    tooltip->set_content(text);
    return tooltip;
}

void HeroCornerControl::on_draw(Kivo::Graphics& g)
{
    if (back_)
        g.DrawImage(back_.get(), 0, 0);
    // Cleared before the early returns below, so that drawn_apple reports -1 also in the off phase
    // of a blink or without a hero.
    drawn_apple_ = -1;
    const HeroSceneObject* hero = scene_ != nullptr ? scene_->hero().get() : nullptr;
    if (hero == nullptr)
        return;
    const AppleState state = apple_state(hero->params.ate_today, hero->params.time_units, hero->max_time_units());
    // Only images 1 to 3 change the blink state. The timer is reset when blinking switches, so an
    // apple that begins to blink starts with its visible half.
    if (state.index > 0) {
        if (state.blink != blinking_) {
            blinking_ = state.blink;
            blink_timer_ = blink_half_period;
        }
        if (blinking_ && blink_timer_ <= 0.0f)
            return;
    }
    if (state.index < 0)
        return;
    drawn_apple_ = state.index;
    if (const auto& apple = apples_[static_cast<std::size_t>(state.index)]) {
        const math::Point2<int> at = apple_position();
        g.DrawImage(apple.get(), at.x, at.y);
    }
}

} // namespace vanto::quobel_game::vor_lane
