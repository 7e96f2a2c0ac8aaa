/*
 * Plays the frames of one image as a page spot. A changed setting only empties player_;
 * build_player makes a new one from the stored values at the next draw or hit, which also starts
 * the animation anew. on_update drives the player, and on_draw hands it the spot's position and
 * alpha. While player_ is set, image_ has to be kept as well.
 */
#include "game_framework/dialogs/DialogPageAnimationSpot.h"

#include "game_framework/dialogs/DialogPageImageSpot.h"
#include "game_framework/dialogs/DialogResources.h"
#include "quobel/animation/AnimationData.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueUpdater.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"

#include <algorithm>

namespace vanto::quobel_game::gui {

using properties::make_property_value_updater;

DialogPageAnimationSpot::DialogPageAnimationSpot(DialogResources* resources, quobel::Control* control,
                                                 const std::string& node_name, const std::string& manager_id)
    : resources_(resources)
{
    holder_ = std::make_unique<quobel::PropertySpotHolder>(&frame_spot_rect_, control, node_name, manager_id);
    quobel::PropertySpotHolder& h = *holder_;
    bind_page_keys(h, die_on_page_value_, &common_resource_, false);
    h.text("image", "", make_property_value_updater<const std::string&>([this](const std::string& v) {
               image_name_ = v;
               player_.reset();
           }));
    h.get_point("position", {0, 0}, make_property_value_updater<const math::Point2<int>&>(
                                        [this](const math::Point2<int>& p) { set_position(p); }));
    h.get_float("play_time", 1.0f, make_property_value_updater<float>([this](float v) {
                    play_time_ = v;
                    player_.reset();
                }));
    h.get_bool("loop", false, make_property_value_updater<bool>([this](bool v) {
                   loop_ = v;
                   player_.reset();
               }));
    h.get_int("cols", 1, make_property_value_updater<int>([this](int v) {
                  // A count of 0 or less becomes 1, so the grid has at least one cell.
                  cols_ = std::max(v, 1);
                  player_.reset();
              }));
    h.get_int("rows", 1, make_property_value_updater<int>([this](int v) {
                  rows_ = std::max(v, 1);
                  player_.reset();
              }));
}

DialogPageAnimationSpot::~DialogPageAnimationSpot() = default;

void DialogPageAnimationSpot::build_player()
{
    // The old player goes first, since it still points to the image that the next line replaces.
    player_.reset();
    image_ = resources_ ? resources_->image(image_name_, common_resource_) : nullptr;
    // player_ stays empty, so the next draw or hit asks for the image again.
    if (!image_)
        return;
    // A frame is at least one pixel: more cells than pixels would only make
    // empty frames, by the million for a mistyped count.
    image_->columns = std::min(cols_, std::max(image_->GetWidth(), 1));
    // 500 rows on an image 64 pixels high become 64.
    image_->rows = std::min(rows_, std::max(image_->GetHeight(), 1));
    auto player = std::make_shared<quobel::AnimationSpot>();
    player->set_image(image_.get());
    // The frame size depends on the image's columns and rows, so both have to be set by now.
    holder_->set_dimensions(quobel::animation_frame_size(*player));
    player->set_loop(loop_);
    player->set_play_time(play_time_);
    // A pass without loop ends on its last frame, which stays shown.
    player->set_hide_when_stopped(false);
    player->play();
    player_ = std::move(player);
}

void DialogPageAnimationSpot::on_update(float dt)
{
    DialogPageSpot::on_update(dt);
    // A stopped player gets no more steps, so the correction below runs once at the end of a pass.
    if (!player_ || !player_->is_playing())
        return;
    player_->update(dt);
    if (!player_->is_playing())
        player_->set_time(player_->play_time());
}

bool DialogPageAnimationSpot::inside(const math::Point2<int>& point)
{
    if (!player_)
        build_player();
    if (!player_)
        return false;
    // image_ is not empty here, because build_player sets player_ only after it has an image.
    return is_image_point_opaque(*image_, saturating_difference(point, position()));
}

void DialogPageAnimationSpot::on_draw(Kivo::Graphics& g)
{
    ScopeProfiler scope("DialogPageAnimationSpot::on_draw");
    if (!player_)
        build_player();
    if (!player_)
        return;
    // The player has a position and alpha of its own; handing them over at each draw lets the spot
    // move and fade without a new player.
    player_->set_position(position());
    player_->set_alpha(alpha());
    player_->draw(&g);
}

} // namespace vanto::quobel_game::gui
