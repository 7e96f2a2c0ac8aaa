/*
 * Plays the credits as an animated scene with a tall image scrolling over it, both drawn with one
 * shared alpha. Construction binds the scroll settings, loads the pictures and parks the roll at
 * the screen's bottom edge. From then on on_update moves the roll, steps the fade and advances the
 * scene, and on_draw paints the result. A select press just raises `leaving`; the fade then runs
 * down over later updates until `finished` is raised for the owner to see.
 */
#include "game/menu/CreditsScreen.h"

#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/LayoutSize.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Events.h"
#include "quobel/utils.h"
#include "vanto/properties/ValueUpdater.h"

#include "framework/display/Image.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

constexpr const char* credits_path = "root/common/credits";

// The prize and place pictures of the scene; the credits leave them blank.
constexpr const char* credits_textures[] = {"@final_frame_cup",   "@final_Frame_flowers", "@1_place_opponent",
                                            "@2_place_opponent", "@3_place_opponent",   "@4_place_opponent",
                                            "@5_place_opponent"};

} // namespace

// --- Shared -----------------------------------------------------------------

CreditsRoll::CreditsRoll(quobel::QuobelPropertyHolder& holder)
{
    scroll_speed = holder.get_float("scroll_speed", 50.0f, properties::make_value_updater(scroll_speed));
    credits_image_x_offset =
        holder.get_int("credits_image_x_offset", 0, properties::make_value_updater(credits_image_x_offset));
}

void CreditsRoll::scroll(float dt, int screen_height)
{
    // With a speed of 50 and a dt of 0.1 the image climbs 5 pixels. An image 2000 high restarts
    // once the offset reaches -2000; overshoot is dropped, since the offset is set and not
    // wrapped.
    scroll_offset -= scroll_speed * dt;
    if (image && static_cast<float>(image->GetHeight()) + scroll_offset <= 0.0f)
        scroll_offset = static_cast<float>(screen_height);
}

void CreditsRoll::draw(Kivo::Graphics& graphics, int screen_width, float alpha) const
{
    if (!image)
        return;
    const int x = (screen_width - image->GetWidth()) / 2 + credits_image_x_offset;
    // The offset is cut to whole pixels for drawing only, so 10.7 draws at 10. The fraction stays
    // in scroll_offset, and steps under a pixel still add up.
    quobel::draw_image_alpha(image.get(), &graphics, static_cast<float>(x),
                             static_cast<float>(static_cast<int>(scroll_offset)), alpha, 0);
}

bool fade_step(float& alpha, bool leaving, float dt)
{
    // Only the way out reports true, and it does so again on each further call at 0. From 0.3 a
    // step of 0.5 while leaving gives -0.2, which becomes 0 and done; from 0.9 a step of 0.2
    // inwards is clamped from 1.1 to 1.
    bool done = false;
    if (leaving) {
        alpha -= dt;
        if (alpha <= 0.0f) {
            alpha = 0.0f;
            done = true;
        }
    } else {
        alpha += dt;
    }
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    return done;
}

void draw_faded(quobel::a3d::AnimationRender& player, Kivo::Graphics& graphics, float alpha)
{
    if (!player.has_animation())
        return;
    // Adding 0.5 rounds to the nearest value: alpha 0.5 gives 128. Alpha has to lie in [0, 1], as
    // fade_step leaves it, for the result to stay within 0 to 255.
    player.set_color(255, 255, 255, static_cast<int>(alpha * 255.0f + 0.5f));
    player.draw(graphics);
}

// --- The credits ------------------------------------------------------------

CreditsScreenControl::CreditsScreenControl(const std::shared_ptr<GameResources>& resources)
    : holder_(std::make_unique<quobel::QuobelPropertyHolder>(credits_path, quobel::common_property_manager_id)),
      scene_(std::make_unique<quobel::a3d::AnimationRender>()), roll_(*holder_)
{
    if (resources) {
        roll_.image = resources->get_image("credits/credits_image");
        scene_->set_animation(resources->get_animation("credits/credits"));
    }
    if (scene_->has_animation())
        for (const char* texture : credits_textures)
            scene_->set_texture(texture, nullptr);
    set_dimensions(gui::application_layout_size());
    roll_.scroll_offset = static_cast<float>(dimensions().height);
}

// Defaulted here, where the types behind the unique_ptr members are complete; the header only
// declares them.
CreditsScreenControl::~CreditsScreenControl() = default;

quobel::AcceptResult CreditsScreenControl::accepts(const quobel::events::Event& event)
{
    (void)event;
    return quobel::AcceptResult(true);
}

quobel::HandleResult CreditsScreenControl::handle(const quobel::events::Event& event)
{
    if (dynamic_cast<const quobel::SelectPressEvent*>(&event) != nullptr)
        leaving = true;
    return quobel::HandleResult(true);
}

void CreditsScreenControl::on_update(float dt)
{
    roll_.scroll(dt, dimensions().height);
    if (fade_step(alpha, leaving, dt))
        finished = true;
    scene_->update(dt);
}

void CreditsScreenControl::on_draw(Kivo::Graphics& graphics)
{
    draw_faded(*scene_, graphics, alpha);
    roll_.draw(graphics, dimensions().width, alpha);
}

std::shared_ptr<CreditsScreenControl> make_credits_screen(const std::shared_ptr<GameResources>& resources)
{
    return std::make_shared<CreditsScreenControl>(resources);
}

} // namespace vanto::quobel_game::vor_lane
