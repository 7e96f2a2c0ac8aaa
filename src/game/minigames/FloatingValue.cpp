/*
 * Renders a text once into a small picture, puts it on an animation as a texture, and from then on
 * only runs that animation. All the work is in the second constructor; updates and draws go
 * straight to the player until its time is up.
 */
#include "game/minigames/FloatingValue.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/scene/Scene.h"
#include "game_framework/screens/SpotsPanel.h"

namespace vanto::quobel_game::vor_lane {

namespace {

constexpr int picture_side = 50;

} // namespace

FloatValueRenderable::FloatValueRenderable(const Scene& scene, const std::string& animation,
                                           const std::u16string& text, const std::string& node,
                                           const std::string& manager_id)
    : FloatValueRenderable(scene.scene_animation(animation), text, node, manager_id, scene_font_loader(scene))
{
}

FloatValueRenderable::FloatValueRenderable(const quobel::a3d::AnimationRef& animation,
                                           const std::u16string& text, const std::string& node,
                                           const std::string& manager_id,
                                           const std::shared_ptr<BaseFontLoader>& fonts)
{
    player_.set_animation(animation);
    if (!player_.has_animation()) {
        // Without an animation there is no play time to wait for, so the object dies before any
        // picture is made.
        kill();
        return;
    }
    gui::SpotsPanel panel;
    auto spot = gui::make_text_spot_with_text(text, node + "/value", manager_id, fonts);
    panel.add_spot(spot);
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(picture_side, picture_side);
    image->Clear();
    const math::Dimensions2<int> size = spot->dimensions();
    // Half the spare room goes on each side: a text 20 wide starts at 15, and one 60 wide at -5,
    // losing both edges equally.
    panel.set_origin({(picture_side - size.width) / 2, (picture_side - size.height) / 2});
    Kivo::Graphics g(image.get());
    panel.draw(g);
    player_.set_texture("@Damage_value", image);
}

void FloatValueRenderable::on_update(float dt)
{
    player_.update(dt);
    if (!(player_.play_time() > player_.get_time()))
        kill();
}

void FloatValueRenderable::on_draw(Kivo::Graphics& g)
{
    player_.draw(g);
}

} // namespace vanto::quobel_game::vor_lane
