#include "game/town/SceneObjectRenderable.h"

#include "framework/display/Image.h"
#include "game_framework/dialogs/DialogPageImageSpot.h"

namespace vanto::quobel_game::vor_lane {

std::shared_ptr<BaseRenderable> as_base_renderable(const std::shared_ptr<SceneObjectRenderableInterface>& renderable)
{
    if (!renderable)
        return nullptr;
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

} // namespace vanto::quobel_game::vor_lane
