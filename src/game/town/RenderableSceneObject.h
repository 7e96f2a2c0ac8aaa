#pragma once

// Objects placed on the town map: a named picture with a position, a deep
// level and a visibility (RenderableSceneObject), and one the pointer can
// touch, with a cursor and scripts run on enter, leave and click
// (MaterialSceneObject).

#include "game/base/GameEvents.h"
#include "game/town/SceneObjectRenderable.h"
#include "game_framework/logic/BaseAction.h"
#include "game_framework/NamedProperties.h"
#include "game/scene/SceneObject.h"
#include "vanto/math/Point2.h"
#include "vanto/math/Vector2.h"

#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class QuobelPropertyHolder;
class RectanglePropertyHolder;
}

namespace vanto::quobel_game::vor_lane {

class TownScene;

class RenderableSceneObject : public SceneObject {
public:
    RenderableSceneObject() = default;
    explicit RenderableSceneObject(std::string name) : name_(std::move(name)) {}
    // A copy shares the source's renderable and is in no scene.
    RenderableSceneObject(const RenderableSceneObject& other);

    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    // Waits for the scene's resources, then builds the renderable once.
    void on_update(float dt) override;
    // Reads "position", "deep_level" and "visible" (the last only the first
    // time); in design mode they stay bound, so edits move the object.
    void activate() override;
    void deactivate() override;
    void on_resources_loaded() override { rebuild_renderable(); }

    // An image renderable when the scene's resources hold an image of the
    // object's name, else an a3d renderable over an animation of that name,
    // else empty.
    virtual std::shared_ptr<SceneObjectRenderableInterface> create_renderable();
    // Called after a new renderable has been placed and posted.
    virtual void on_renderable_created() {}
    // Kills the renderable, makes a new one, places it and posts it on
    // layer 0.  In design mode an object without a picture is told of in a
    // box and shown as a red 100 x 100 square, and a node that keeps the
    // default 50 x 50 takes the picture's size.
    void rebuild_renderable();

    const std::shared_ptr<SceneObjectRenderableInterface>& renderable() const { return renderable_; }
    const std::string& name() const { return name_; }
    const math::Point2<int>& position() const { return position_; }
    int deep_level() const { return deep_level_; }
    bool visible() const { return visible_; }
    bool visibility_initialised() const { return visibility_initialised_; }

    void set_position(const math::Point2<int>& position);
    void set_deep_level(int level);
    void set_visible(bool visible);

    // "root/scenes/" + scene name + "/objects/" + name; empty in no scene.
    std::string object_path() const;

protected:
    TownScene* town() const;
    // The design-mode holder of the object's node; null outside design mode.
    quobel::RectanglePropertyHolder* design_holder() const { return holder_.get(); }

private:
    void bind_design_holder(const std::string& node);

    std::string name_;
    math::Point2<int> position_{0, 0};
    int deep_level_ = 0;
    bool visible_ = true;
    bool visibility_initialised_ = false;
    std::shared_ptr<SceneObjectRenderableInterface> renderable_;
    // Design mode: the object's node, whose edits reach the object at once.
    std::shared_ptr<quobel::RectanglePropertyHolder> holder_;
};

class MaterialSceneObject : public RenderableSceneObject {
public:
    MaterialSceneObject() = default;
    explicit MaterialSceneObject(std::string name) : RenderableSceneObject(std::move(name)) {}
    MaterialSceneObject(const MaterialSceneObject&) = default;

    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    void activate() override;
    void deactivate() override;
    void on_resources_loaded() override;

    virtual void on_over();
    virtual void on_leave();
    // The point is the pointer in map coordinates.
    virtual void on_click(const math::Point2<int>& point);
    virtual void on_release(const math::Point2<int>& point) { (void)point; }
    // The input area when there is one, else the renderable; false without
    // either.
    virtual bool hit_test(const math::Point2<int>& point) const;

    const std::string& cursor() const { return cursor_; }
    bool hovered() const { return hovered_; }
    // Set by a save that carried a cursor of its own; activation then keeps
    // it instead of reading "cursor".
    bool cursor_overridden() const { return cursor_overridden_; }
    const std::vector<NamedProperties>& click_actions() const { return click_actions_; }
    const std::vector<NamedProperties>& over_actions() const { return over_actions_; }
    const std::vector<NamedProperties>& leave_actions() const { return leave_actions_; }
    const std::shared_ptr<Kivo::Image>& input_image() const { return input_image_; }
    const math::Vector2<int>& input_offset() const { return input_offset_; }

protected:
    // The image "inputs/" + name + "_input" of the scene's resources, which
    // then decides hit tests, with its "input_offset" from the position.
    void load_input_area();

private:
    void run(const std::vector<NamedProperties>& actions);
    void leave_if_hovered();

    std::string cursor_{"normal", 6};
    std::vector<NamedProperties> click_actions_;
    std::vector<NamedProperties> over_actions_;
    std::vector<NamedProperties> leave_actions_;
    bool cursor_overridden_ = false;
    bool hovered_ = false;
    std::shared_ptr<Kivo::Image> input_image_;
    math::Vector2<int> input_offset_{0, 0};
    // Design mode: the holders whose "actions" rebuild the three lists.
    std::shared_ptr<quobel::QuobelPropertyHolder> click_holder_;
    std::shared_ptr<quobel::QuobelPropertyHolder> over_holder_;
    std::shared_ptr<quobel::QuobelPropertyHolder> leave_holder_;
};

// "click_material_object": the clicked object, as its scene holds it.
struct ClickMaterialObjectAction : logic::BaseAction {
    explicit ClickMaterialObjectAction(std::shared_ptr<MaterialSceneObject> object_)
        : BaseAction(click_material_object_id), object(std::move(object_))
    {
    }
    std::shared_ptr<MaterialSceneObject> object;
};

} // namespace vanto::quobel_game::vor_lane
