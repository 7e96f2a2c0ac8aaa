#pragma once

// The picture of a map object: an image or an a3d animation, placed at the
// object's position, with a hit test on its non-transparent pixels.

#include "game_framework/render/Animation3DRenderable.h"
#include "game_framework/render/ImageRenderable.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"

#include <memory>

namespace vanto::quobel_game::vor_lane {

class SceneObjectRenderableInterface {
public:
    virtual ~SceneObjectRenderableInterface() = default;

    virtual BaseRenderable& base() = 0;
    virtual math::Point2<int> position() const = 0;
    virtual void set_position(const math::Point2<int>& position) = 0;
    // The picture's size; (0, 0) when it has none.
    virtual math::Dimensions2<int> dimensions() const = 0;
    // The point in map coordinates.
    virtual bool hit_test(const math::Point2<int>& point) const = 0;
};

// The renderable as the render layers hold it, sharing the object's owner.
std::shared_ptr<BaseRenderable> as_base_renderable(const std::shared_ptr<SceneObjectRenderableInterface>& renderable);

class ImageSceneObjectRenderable : public ImageRenderable, public SceneObjectRenderableInterface {
public:
    explicit ImageSceneObjectRenderable(std::shared_ptr<Kivo::Image> image);

    BaseRenderable& base() override { return *this; }
    math::Point2<int> position() const override { return ImageRenderable::position(); }
    void set_position(const math::Point2<int>& position) override { ImageRenderable::set_position(position); }
    math::Dimensions2<int> dimensions() const override { return image_size(); }
    bool hit_test(const math::Point2<int>& point) const override;
};

class A3dSceneObjectRenderable : public Animation3DRenderable, public SceneObjectRenderableInterface {
public:
    explicit A3dSceneObjectRenderable(const quobel::a3d::AnimationRef& animation);

    BaseRenderable& base() override { return *this; }
    math::Point2<int> position() const override { return position_; }
    void set_position(const math::Point2<int>& position) override;
    // The size of the player's drawn box at its current time.
    math::Dimensions2<int> dimensions() const override;
    bool hit_test(const math::Point2<int>& point) const override { return Animation3DRenderable::hit_test(point); }

private:
    math::Point2<int> position_;
};

// A building's animation: it rests on the frame of its time while not
// animating; animating, it loops and glows (drawn a second time, additive);
// told to stop at the end, it stops glowing at once, finishes its cycle and
// rests at time 0.
class A3dBuildingRenderable : public A3dSceneObjectRenderable {
public:
    using A3dSceneObjectRenderable::A3dSceneObjectRenderable;

    bool animating = true;
    bool stop_at_end = false;

protected:
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;
};

} // namespace vanto::quobel_game::vor_lane
