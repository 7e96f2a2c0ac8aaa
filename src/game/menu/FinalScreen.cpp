/*
 * Shows the end-of-game scene with the hero and the opponents painted into its place pictures,
 * then brings in a congratulation and the credits roll as the scene's own clock passes their start
 * times. A select press creates the high scores window, and `arrive_` slides it in from above.
 * on_update polls that window's `back_pressed`, slides it out again, runs `on_closed` and turns
 * the fade downwards until `finished` is set. The window belongs to this screen but is linked as a
 * child by raw pointer, so it is detached before it is released.
 */
#include "game/menu/FinalScreen.h"

#include "game/catalogues/OpponentsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/base/ControlMovers.h"
#include "game/scene/Helpers.h"
#include "game/base/MenuIds.h"
#include "game/menu/HighScoresScreen.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/session/GameSession.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/LayoutSize.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Events.h"
#include "quobel/utils.h"
#include "vanto/properties/ValueUpdater.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"

#include <string>

namespace vanto::quobel_game::vor_lane {

namespace {

constexpr const char* credits_path = "root/common/credits";
const std::string task_winner_highscore_arrive_path = arrive_controllers_root + "/task_winner_highscore";

} // namespace

// A null picture still yields a cleared image of the full size, so the caller has a blank texture
// to set for a place without a picture.
std::shared_ptr<Kivo::Image> render_picture_texture(const math::Dimensions2<int>& size,
                                                    const math::Vector2<int>& offset, Kivo::Image* picture,
                                                    float scale)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(size.width, size.height);
    image->Clear();
    if (picture != nullptr) {
        Kivo::Graphics g(image.get());
        quobel::draw_image_scaled_alpha(picture, &g, static_cast<float>(offset.x), static_cast<float>(offset.y), 1.0f,
                                        scale, 0);
    }
    return image;
}

FinalScreenControl::FinalScreenControl(Scene& scene)
    : scene_(scene), scene_player_(std::make_unique<quobel::a3d::AnimationRender>()),
      congratulation_(std::make_unique<quobel::a3d::AnimationRender>()),
      arrive_(std::make_unique<MoveControlsController>(task_winner_highscore_arrive_path,
                                                       quobel::common_property_manager_id)),
      holder_(std::make_unique<quobel::QuobelPropertyHolder>(credits_path, quobel::common_property_manager_id)),
      roll_(*holder_)
{
    congratulation_start_time = holder_->get_float("congratulation_start_time", 6.0f,
                                                   properties::make_value_updater(congratulation_start_time));
    credits_start_time =
        holder_->get_float("credits_start_time", 10.0f, properties::make_value_updater(credits_start_time));

    const std::shared_ptr<GameResources> resources = get_game_resources(scene);
    const std::shared_ptr<SceneResourcesObject> scene_resources = get_scene_resources(scene);
    if (resources) {
        roll_.image = resources->get_image("credits/credits_image");
        scene_player_->set_animation(resources->get_animation("credits/credits"));
    }
    // Only the block above can load an animation, so `resources` is known to be non-null in here.
    if (scene_player_->has_animation()) {
        quobel::a3d::AnimationRender& p = *scene_player_;
        p.set_texture("@final_frame_cup", resources->get_image("credits/final_frame_cup"));
        p.set_texture("@final_Frame_flowers", resources->get_image("credits/final_Frame_flowers"));
        if (const std::shared_ptr<HeroSceneObject>& hero = scene.hero()) {
            std::shared_ptr<Kivo::Image> picture = hero->image ? hero->image->create_image() : nullptr;
            // The set name selects the offset property: a set called "red" reads "red_offset".
            // Without a hero image the key is just "_offset" and the picture stays null, which
            // gives a blank first place.
            const std::string key = hero->image ? hero->image->set_name() : std::string();
            const math::Dimensions2<int> size = holder_->get_dimensions("hero_dimensions", {172, 398});
            const math::Vector2<int> offset = holder_->get_vector(key + "_offset", {0, 0});
            p.set_texture("@1_place_opponent", render_picture_texture(size, offset, picture.get(), 1.0f));
        }
        if (const std::shared_ptr<OpponentsSceneObject>& opponents = scene.opponents()) {
            // The hero has the first place, so counting starts at 2 and follows the order of the
            // opponents list. The first opponent gets the key "2_place_opponent", which names its
            // "_dim" and "_scale" properties and, with "@" in front, its texture.
            int place = 2;
            for (const std::string& name : opponents->opponents()) {
                const std::string key = std::to_string(place++) + "_place_opponent";
                const math::Dimensions2<int> size = holder_->get_dimensions(key + "_dim", {172, 398});
                const float scale = holder_->get_float(key + "_scale", 0.2f);
                std::shared_ptr<Kivo::Image> picture = scene.characters().get_character(name).create_image();
                p.set_texture("@" + key, render_picture_texture(size, {0, 0}, picture.get(), scale));
            }
        }
    }
    if (scene_resources)
        congratulation_->set_animation(scene_resources->get_animation_resource("gui/windows/final/congratulation"));
    set_dimensions(gui::application_layout_size());
    roll_.scroll_offset = static_cast<float>(dimensions().height);
}

FinalScreenControl::~FinalScreenControl()
{
    if (high_scores_)
        high_scores_->detach();
}

quobel::AcceptResult FinalScreenControl::accepts(const quobel::events::Event& event)
{
    (void)event;
    return quobel::AcceptResult(true);
}

quobel::HandleResult FinalScreenControl::handle(const quobel::events::Event& event)
{
    // `high_scores_` blocks a second window while one is open; `leaving` blocks a new one during
    // the fade, when `high_scores_` has already been reset.
    if (dynamic_cast<const quobel::SelectPressEvent*>(&event) == nullptr || high_scores_ || leaving)
        return quobel::HandleResult(true);
    auto* session = dynamic_cast<GameSession*>(scene_.game() ? scene_.game()->session() : nullptr);
    if (session == nullptr)
        return quobel::HandleResult(true);
    high_scores_ = make_high_scores_screen(*session);
    add_child(high_scores_.get());
    const math::Point2<int> shown = high_scores_->layout_position();
    // The hidden place is one window height above the top: a window 500 high waits at y -500. It
    // is put there before show(), or it would start from its layout place.
    const math::Point2<int> hidden{shown.x, -high_scores_->dimensions().height};
    arrive_->add_control(highscore_screen_name, high_scores_.get(), shown, hidden);
    high_scores_->set_position(hidden);
    arrive_->show(highscore_screen_name);
    return quobel::HandleResult(true);
}

void FinalScreenControl::on_update(float dt)
{
    // The clock is read before scene_player_ advances below, so the roll first moves one update
    // after its start time is reached. The congratulation is checked after the advance and starts
    // in the same update.
    if (scene_player_->get_time() >= credits_start_time)
        roll_.scroll(dt, dimensions().height);
    arrive_->update(dt);
    // Closing is spread over updates. The first to see `back_pressed` calls hide(), those that
    // find the window still hiding wait, and the one that finds it hidden runs `on_closed`, starts
    // the fade and drops the window. `high_scores_` is then null, so the callback runs once.
    if (high_scores_ && high_scores_->back_pressed) {
        if (arrive_->is_hidden(highscore_screen_name)) {
            if (on_closed)
                on_closed();
            leaving = true;
            high_scores_->detach();
            high_scores_.reset();
        } else if (!arrive_->is_hiding(highscore_screen_name)) {
            arrive_->hide(highscore_screen_name);
        }
    }
    // Alpha starts at 1, so until `leaving` is set this only holds it there. A `leaving` set just
    // above already counts in this step; with a dt of 0.25 the fade is over in four updates.
    if (fade_step(alpha, leaving, dt))
        finished = true;
    scene_player_->update(dt);
    if (scene_player_->get_time() >= congratulation_start_time)
        congratulation_->update(dt);
}

void FinalScreenControl::on_draw(Kivo::Graphics& graphics)
{
    // The painting order is the stacking order: scene, congratulation, then the roll on top.
    draw_faded(*scene_player_, graphics, alpha);
    if (scene_player_->get_time() >= congratulation_start_time)
        draw_faded(*congratulation_, graphics, alpha);
    if (scene_player_->get_time() >= credits_start_time)
        roll_.draw(graphics, dimensions().width, alpha);
}

std::shared_ptr<FinalScreenControl> make_final_screen(Scene& scene) { return std::make_shared<FinalScreenControl>(scene); }

} // namespace vanto::quobel_game::vor_lane
