/*
 * Gives map objects their picture, an image or an a3d animation, behind one interface for placing,
 * measuring and hit testing. Buildings add a play state on top: updates advance the time and
 * decide between looping and coming to rest, and drawing reads the same two flags to choose
 * whether to glow.
 */
#include "game/town/SceneObjectRenderable.h"

#include "framework/display/Image.h"
#include "game/scene/SceneObject.h"
#include "game_framework/dialogs/DialogPageImageSpot.h"

namespace vanto::quobel_game::vor_lane {

std::shared_ptr<BaseRenderable> as_base_renderable(const std::shared_ptr<SceneObjectRenderableInterface>& renderable)
{
    if (!renderable)
        return nullptr;
    // The aliasing constructor points at the base part but shares the existing owner, so either
    // pointer keeps the whole object alive. A new owner made from the raw address would delete it
    // twice.
    return std::shared_ptr<BaseRenderable>(renderable, &renderable->base());
}

ImageSceneObjectRenderable::ImageSceneObjectRenderable(std::shared_ptr<Kivo::Image> image)
    : ImageRenderable(std::move(image))
{
}

bool ImageSceneObjectRenderable::hit_test(const math::Point2<int>& point) const
{
    if (!image())
        return false;
    const math::Point2<int> at = ImageRenderable::position();
    // Moves the map point into the picture's own pixels: with the picture at (100, 70), the point
    // (110, 75) tests pixel (10, 5).
    return gui::is_image_point_opaque(*image(), math::Point2<int>(point.x - at.x, point.y - at.y));
}

A3dSceneObjectRenderable::A3dSceneObjectRenderable(const quobel::a3d::AnimationRef& animation)
{
    set_animation(animation);
}

void A3dSceneObjectRenderable::set_position(const math::Point2<int>& position)
{
    position_ = position;
    Animation3DRenderable::set_position(position);
}

math::Dimensions2<int> A3dSceneObjectRenderable::dimensions() const
{
    if (!player().has_animation())
        return {};
    const math::FloatRect box = player().out_box();
    // An animation that draws nothing has an empty box.
    const auto side = [](float from, float to) { return to > from ? round_to_int(to - from) : 0; };
    return {side(box.min.x, box.max.x), side(box.min.y, box.max.y)};
}

void A3dBuildingRenderable::on_update(float dt)
{
    if (!animating)
        return;
    A3dSceneObjectRenderable::on_update(dt);
    const float length = play_time();
    if (time() < length)
        return;
    if (stop_at_end) {
        animating = false;
        // Cleared so that a later start loops again instead of ending after one cycle.
        stop_at_end = false;
        set_time(0);
    } else {
        // Keeps the overshoot so the loop stays even: time 2.1 in a cycle of 2.0 goes on at 0.1.
        set_time(time() - length);
    }
}

void A3dBuildingRenderable::on_draw(Kivo::Graphics& g)
{
    A3dSceneObjectRenderable::on_draw(g);
    if (!animating || stop_at_end)
        return;
    quobel::a3d::AnimationRender& p = player();
    // The glow pass borrows the player of the ordinary pass, so colour and mode are saved here and
    // put back after it.
    const quobel::a3d::Animation::Rgba colour = p.get_color();
    const int mode = p.draw_mode();
    p.set_color(255, 255, 255, 50);
    p.set_draw_mode(1);
    p.draw(g);
    p.set_color(colour.r, colour.g, colour.b, colour.a);
    p.set_draw_mode(mode);
}

} // namespace vanto::quobel_game::vor_lane
