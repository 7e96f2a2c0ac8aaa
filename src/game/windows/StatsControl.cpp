/*
 * Shows one panel per skill of the hero and a description that follows the cursor. The constructor
 * reads the hero's values once, so fresh numbers need a new control. Cursor moves pass through
 * stat_from_point(), which tests the same panels that on_draw() paints, and hovered_ together with
 * description_ remembers between events what is shown.
 */
#include "game/windows/StatsControl.h"

#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/interface/ImageProgressSpots.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/interface/WindowSupport.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/utils.h"
#include "framework/display/Image.h"

namespace vanto::quobel_game::vor_lane {

StatsControl::StatsControl(const std::string& path, const std::string& manager_id, Scene* scene) : scene_(scene)
{
    // Leaves panels_ empty, so nothing is drawn and stat_from_point() finds no skill.
    if (scene_ == nullptr || !windows_laid_out())
        return;
    holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path, manager_id);
    background_ = scene_->scene_image("gui/windows/stats/stats_background");
    if (window_design_mode() && background_ && holder_)
        holder_->set_dimensions({background_->GetWidth(), background_->GetHeight()});
    const HeroSceneObject* hero = scene_->hero().get();
    if (hero == nullptr)
        return;
    const std::shared_ptr<BaseImageLoader> images = make_scene_picture_loader(*scene_);
    const std::shared_ptr<BaseFontLoader> fonts = make_game_font_loader(*scene_);
    for (const std::string& skill : hero->skills.names()) {
        auto data = std::make_shared<StatData>();
        data->skill = skill;
        const std::string own = path + "/skills/" + skill;
        data->holder = std::make_shared<quobel::QuobelPropertyHolder>(own, manager_id);
        data->panel.set_origin(data->holder->get_point("position", {0, 0}));
        const float value = hero->stat_value(skill);
        const float max = hero->stat_max(skill);
        // Icon, title and values take their layout from the shared skill_panel node, so they sit
        // alike in all panels; the bar and the panel's origin come from the skill's own node.
        data->panel.add_spot(gui::make_image_spot_with_image(scene_->scene_image("gui/windows/stats/icons/" + skill),
                                                             path + "/skill_panel/icon", manager_id, images));
        data->panel.add_spot(gui::make_text_spot_with_text(window_text("root/skill_names/@" + skill),
                                                           path + "/skill_panel/title", manager_id, fonts));
        data->panel.add_spot(gui::make_image_spot(own + "/progress_back", manager_id, images));
        data->panel.add_spot(create_image_progress_spot(own + "/progress", images, progress_share(value, max)));
        TextParams params;
        // Just the text is rounded: the bar gets the raw numbers, so 4.6 of 10 reads as 5 while
        // the bar stands at the share of 4.6.
        put_int_param(params, u"%value%", round_to_int(value));
        put_int_param(params, u"%max_value%", round_to_int(max));
        data->panel.add_spot(gui::make_text_spot_with_text(window_format("root/common/@skill_values", params),
                                                           path + "/skill_panel/values", manager_id, fonts));
        panels_[skill] = data;
    }
}

StatsControl::~StatsControl()
{
    drop_description();
}

void StatsControl::drop_description()
{
    // Detaching comes before the release because post_attach() was given a bare pointer; freeing
    // the tooltip first could leave it attached after its end.
    if (description_)
        description_->detach();
    description_.reset();
}

std::string StatsControl::stat_from_point(const math::Point2<int>& point)
{
    const math::Point2<int> own = absolute_position();
    const math::Point2<int> at{point.x - own.x, point.y - own.y};
    for (const auto& [skill, data] : panels_) {
        const math::Point2<int> origin = data->panel.origin();
        const math::Point2<int> top_left = data->panel.top_left();
        const math::Point2<int> extent = data->panel.extent();
        // The extent counts from the panel's origin, not from its top left corner, and the right
        // and bottom edges lie outside. With origin (100, 50), top left (4, 2) and extent (60, 30)
        // the hit area is x 104 to 159 and y 52 to 79. Where panels overlap, the first skill in
        // the map's name order wins.
        if (origin.x + top_left.x <= at.x && at.x < origin.x + extent.x && origin.y + top_left.y <= at.y &&
            at.y < origin.y + extent.y)
            return skill;
    }
    return {};
}

quobel::AcceptResult StatsControl::accepts(const quobel::events::Event& event)
{
    return accept_all(event);
}

quobel::HandleResult StatsControl::handle(const quobel::events::Event& event)
{
    // The event already has a handler, so the cursor counts as being elsewhere and the description
    // goes.
    if (event.handler() != nullptr) {
        hovered_.clear();
        drop_description();
        return false;
    }
    const auto* move = dynamic_cast<const quobel::PositionEvent*>(&event);
    if (move == nullptr)
        return false;
    const math::Point2<int> at = move->position();
    if (!inside(at)) {
        hovered_.clear();
        drop_description();
        return false;
    }
    const std::string skill = stat_from_point(at);
    if (skill.empty()) {
        drop_description();
    } else if (scene_ != nullptr) {
        // The tooltip is kept while the cursor stays on one skill and just moves along. hovered_
        // still holds the skill of the previous move here, so it must be updated after this test.
        if (skill != hovered_ || !description_) {
            drop_description();
            description_ = make_tooltip(*scene_, window_text("root/skill_desc/@" + skill), 400);
        }
        place_tooltip_above(at, *description_);
        post_attach(*scene_, description_.get(), 2, 0);
    }
    hovered_ = skill;
    return false;
}

void StatsControl::on_draw(Kivo::Graphics& g)
{
    if (background_)
        quobel::draw_image(background_.get(), &g, 0.0f, 0.0f);
    for (const auto& [skill, data] : panels_)
        data->panel.draw(g);
}

} // namespace vanto::quobel_game::vor_lane
