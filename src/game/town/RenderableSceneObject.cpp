/*
 * Gives named town map objects their placement, picture and reactions to the pointer. Activation
 * fills fields from the scene's property node, or binds them to live holders in design mode. The
 * picture comes later, when resources are loaded, and then takes over the stored position, level
 * and visibility. Setters therefore write the field first and touch the renderable just when there
 * is one. On top of that, the material layer loads click, over and leave action lists, runs them
 * through the scene, and keeps a hover flag so that an entered object can be left properly on
 * teardown.
 */
#include "game/town/RenderableSceneObject.h"

#include "game/base/GameEvents.h"
#include "game/base/Options.h"
#include "game/town/SceneObjectPart.h"
#include "game/town/TownFactories.h"
#include "game/town/TownScene.h"

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "game/town/SceneObjectRenderable.h"
#include "platform/text/CodePage.h"
#include "platform/window/MessageBox.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/RectanglePropertyHolder.h"
#include "game_framework/dialogs/DialogPageImageSpot.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseScene.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/properties/ValueText.h"
#include "vanto/properties/ValueUpdater.h"
#include "vanto/log/Fallbacks.h"

#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace vanto::quobel_game::vor_lane {

namespace {

[[maybe_unused]] const bool factories_linked = town_factories_linked();

// The key's value read by the text rule of its type; false when the scene
// has no such key or the text does not hold a value.
template <class T>
bool read_property(const TownScene* town, const std::string& node, const std::string& key, T& out)
{
    // An empty node is what object_path() returns outside a scene, so it counts as a missing key.
    if (town == nullptr || node.empty())
        return false;
    const std::optional<std::string> text = town->property_text(node, key);
    if (!text)
        return false;
    // Parsing goes into a local so that out stays untouched on failure. Callers rely on this: they
    // preload out with the current value, which then serves as the default.
    T value{};
    if (!vanto::properties::ValueText<T>::parse(*text, value))
        return false;
    out = value;
    return true;
}

} // namespace

// holder_ is not copied: its updaters capture the source's this, so a shared holder would send
// edits to the wrong object.
RenderableSceneObject::RenderableSceneObject(const RenderableSceneObject& other)
    : SceneObject(other),
      name_(other.name_),
      position_(other.position_),
      deep_level_(other.deep_level_),
      visible_(other.visible_),
      visibility_initialised_(other.visibility_initialised_),
      renderable_(other.renderable_)
{
}

TownScene* RenderableSceneObject::town() const
{
    return town_scene_of(*this);
}

std::string RenderableSceneObject::object_path() const
{
    if (scene() == nullptr)
        return {};
    // For scene "town" and object "shop" this gives "root/scenes/town/objects/shop".
    return "root/scenes/" + scene()->name() + "/objects/" + name_;
}

void RenderableSceneObject::write(vanto::io::OStream& stream) const
{
    write_head(stream, 2);
    // Position and level are not saved, because activate() takes them from the scene's properties
    // again. The field order must match read().
    stream << name_ << visibility_initialised_ << visible_;
}

void RenderableSceneObject::read(vanto::io::IStream& stream)
{
    const std::uint32_t version = read_head(stream);
    stream >> name_;
    // Version 0 holds just the name, version 1 adds the initialised flag and version 2 the
    // visibility. A field missing from an older stream keeps the value the object already has.
    if (version >= 1)
        stream >> visibility_initialised_;
    if (version >= 2)
        stream >> visible_;
}

void RenderableSceneObject::on_update(float dt)
{
    SceneObject::on_update(dt);
}

void RenderableSceneObject::activate()
{
    SceneObject::activate();
    TownScene* scene = town();
    const std::string node = object_path();
    // The test for an empty node must precede the manager lookup: a non-empty path proves that
    // scene() is not null.
    if (design_mode_value.value() && !node.empty() && quobel::PropertyManagers::find_by_id(this->scene()->name())) {
        bind_design_holder(node);
        return;
    }
    math::Point2<int> position = position_;
    read_property(scene, node, "position", position);
    set_position(position);
    int level = deep_level_;
    read_property(scene, node, "deep_level", level);
    set_deep_level(level);
    // The "visible" property counts on the first activation alone. Afterwards the object's own
    // state wins: one hidden during play and saved with the flag set stays hidden after loading,
    // even if the property says true.
    if (!visibility_initialised_) {
        bool shown = visible_;
        read_property(scene, node, "visible", shown);
        set_visible(shown);
    } else if (renderable_) {
        renderable_->base().set_visible(visible_);
    }
    visibility_initialised_ = true;
}

void RenderableSceneObject::bind_design_holder(const std::string& node)
{
    using vanto::properties::make_property_value_updater;
    // 50 by 50 is a placeholder size, which rebuild_renderable() recognises and replaces with the
    // size of the real picture.
    holder_ = std::make_shared<quobel::RectanglePropertyHolder>(node, this->scene()->name(), position_,
                                                                math::Dimensions2<int>{50, 50});
    quobel::RectanglePropertyHolder& h = *holder_;
    // The updater captures a bare this, which holds because the object owns the holder and drops
    // it in deactivate().
    set_position(h.get_point("position", position_,
                             make_property_value_updater<const math::Point2<int>&>(
                                 [this](const math::Point2<int>& p) { set_position(p); })));
    set_deep_level(h.get_int("deep_level", deep_level_,
                             make_property_value_updater<int>([this](int level) { set_deep_level(level); })));
    if (!visibility_initialised_)
        set_visible(
            h.get_bool("visible", visible_, make_property_value_updater<bool>([this](bool shown) { set_visible(shown); })));
    else if (renderable_)
        renderable_->base().set_visible(visible_);
    visibility_initialised_ = true;
}

void RenderableSceneObject::deactivate()
{
    SceneObject::deactivate();
    holder_.reset();
    if (renderable_) {
        // The renderable was also handed out through AddRenderableAction, so it is killed
        // explicitly before this pointer lets go of it.
        renderable_->base().kill();
        renderable_.reset();
    }
}

std::shared_ptr<SceneObjectRenderableInterface> RenderableSceneObject::create_renderable()
{
    TownScene* scene = town();
    if (scene == nullptr)
        return nullptr;
    // An image takes precedence over an animation of the same name. With neither, the miss is
    // noted and the caller gets null.
    if (std::shared_ptr<Kivo::Image> image = scene->scene_image(name_))
        return std::make_shared<ImageSceneObjectRenderable>(std::move(image));
    if (quobel::a3d::AnimationRef animation = scene->scene_animation(name_))
        return std::make_shared<A3dSceneObjectRenderable>(animation);
    vanto::note_fallback("image", name_);
    return nullptr;
}

void RenderableSceneObject::rebuild_renderable()
{
    if (renderable_)
        renderable_->base().kill();
    renderable_ = create_renderable();
    // Just the placeholder size is overwritten, so a rectangle of other dimensions, say 80 by 50,
    // survives a rebuild.
    if (renderable_ && holder_ && holder_->dimensions() == math::Dimensions2<int>{50, 50})
        holder_->set_dimensions(renderable_->dimensions());
    // In design mode a missing picture is reported and replaced by a 100 by 100 red square, so the
    // object can still be seen and placed. Outside design mode it simply stays without a picture.
    if (!renderable_ && design_mode_value.value()) {
        platform::MessageBoxRequest box;
        box.caption = u"Error";
        box.text = u"scene object resource not found: " + platform::Cp1251ToWide(name_);
        box.icon = platform::MessageBoxIcon::Warning;
        platform::ShowMessageBox(box);
        auto square = std::make_shared<Kivo::MemoryImage>();
        std::vector<std::uint32_t> red(100 * 100, 0xFFFF0000u);
        square->SetBits(red.data(), 100, 100, true);
        renderable_ = std::make_shared<ImageSceneObjectRenderable>(std::move(square));
    }
    if (!renderable_)
        return;
    // Values set before the picture existed live only in the fields. They are applied before the
    // renderable is handed over for display, so it does not arrive with default placement.
    renderable_->set_position(position_);
    renderable_->base().set_level(deep_level_);
    if (TownScene* scene = town())
        scene->reorder_object(*this);
    renderable_->base().set_visible(visible_);
    dispatcher().dispatch(logic::AddRenderableAction(as_base_renderable(renderable_), 0, 0));
    // Comes last so that an override finds the picture already placed and added; it is not reached
    // when there is no picture.
    on_renderable_created();
}

void RenderableSceneObject::set_position(const math::Point2<int>& position)
{
    position_ = position;
    if (renderable_)
        renderable_->set_position(position);
}

void RenderableSceneObject::set_deep_level(int level)
{
    deep_level_ = level;
    if (renderable_)
        renderable_->base().set_level(level);
    // The scene's order depends on the object's level rather than its picture, so this happens
    // even without a renderable.
    if (TownScene* scene = town())
        scene->reorder_object(*this);
}

void RenderableSceneObject::set_visible(bool visible)
{
    // Leaves visibility_initialised_ alone: a value set before the first activation is a default
    // that the "visible" property can still override.
    visible_ = visible;
    if (renderable_)
        renderable_->base().set_visible(visible);
}

// Material objects.

void MaterialSceneObject::write(vanto::io::OStream& stream) const
{
    // This layer's own version goes ahead of the base class data, which has its own head; read()
    // follows the same sequence.
    stream << std::uint32_t{0};
    RenderableSceneObject::write(stream);
    stream << cursor_overridden_;
    // The cursor is stored only when overridden, so the flag must be read first to know whether a
    // string follows.
    if (cursor_overridden_)
        stream << cursor_;
    stream << hovered_;
}

void MaterialSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream >> version;
    RenderableSceneObject::read(stream);
    stream >> cursor_overridden_;
    if (cursor_overridden_)
        stream >> cursor_;
    stream >> hovered_;
}

void MaterialSceneObject::activate()
{
    RenderableSceneObject::activate();
    TownScene* scene = town();
    const std::string node = object_path();
    // An overridden cursor survives reactivation; otherwise it starts from "normal" each time, so
    // a value from an earlier activation cannot linger when the key is absent.
    if (!cursor_overridden_) {
        cursor_ = "normal";
        read_property(scene, node, "cursor", cursor_);
    }
    if (scene == nullptr || node.empty())
        return;
    click_actions_ = scene->load_actions(node + "/on_click_actions");
    over_actions_ = scene->load_actions(node + "/on_over_actions");
    leave_actions_ = scene->load_actions(node + "/on_leave_actions");
    // In design mode every list is built again whenever its "actions"
    // change, so an edit reaches the object at once.
    const std::string& manager_id = this->scene()->name();
    if (!design_mode_value.value() || !quobel::PropertyManagers::find_by_id(manager_id))
        return;
    struct ActionList {
        const char* node;
        std::vector<NamedProperties>* actions;
        std::shared_ptr<quobel::QuobelPropertyHolder>* holder;
    };
    const ActionList lists[] = {{"/on_click_actions", &click_actions_, &click_holder_},
                                {"/on_over_actions", &over_actions_, &over_holder_},
                                {"/on_leave_actions", &leave_actions_, &leave_holder_}};
    for (const ActionList& entry : lists) {
        // The updater outlives this loop and the local table, so it copies the path and the list
        // pointer. That pointer leads to a member and stays valid as long as the object.
        const std::string path = node + entry.node;
        std::vector<NamedProperties>* list = entry.actions;
        auto& holder = *entry.holder;
        holder = std::make_shared<quobel::QuobelPropertyHolder>(path, manager_id);
        holder->text("actions", "",
                     vanto::properties::make_property_value_updater<const std::string&>(
                         [this, list, path](const std::string&) {
                             if (TownScene* town_scene = town())
                                 *list = town_scene->load_actions(path);
                         }));
    }
}

void MaterialSceneObject::deactivate()
{
    // Must precede the base call, so that the leave actions run while the object is still active
    // and has its picture.
    leave_if_hovered();
    RenderableSceneObject::deactivate();
    click_holder_.reset();
    over_holder_.reset();
    leave_holder_.reset();
}

void MaterialSceneObject::on_resources_loaded()
{
    rebuild_renderable();
    // The hover flag may have been restored by read(), when the pointer need not be over the
    // object any more.
    leave_if_hovered();
    load_input_area();
}

void MaterialSceneObject::load_input_area()
{
    TownScene* scene = town();
    // The input image is optional: object "shop" looks for "inputs/shop_input", and without it
    // hit_test() falls back to the picture.
    input_image_ = scene ? scene->scene_image("inputs/" + name() + "_input") : nullptr;
    if (!input_image_)
        return;
    if (quobel::RectanglePropertyHolder* holder = design_holder())
        input_offset_ = holder->get_vector("input_offset", input_offset_,
                                           vanto::properties::make_property_value_updater<const math::Vector2<int>&>(
                                               [this](const math::Vector2<int>& offset) { input_offset_ = offset; }));
    else
        read_property(scene, object_path(), "input_offset", input_offset_);
}

void MaterialSceneObject::leave_if_hovered()
{
    if (!hovered_)
        return;
    // Cleared before the actions run, so that a script leading back here cannot run them a second
    // time.
    hovered_ = false;
    run(leave_actions_);
}

void MaterialSceneObject::run(const std::vector<NamedProperties>& actions)
{
    if (actions.empty())
        return;
    if (TownScene* scene = town())
        scene->run_actions(actions);
}

void MaterialSceneObject::on_over()
{
    hovered_ = true;
    run(over_actions_);
}

void MaterialSceneObject::on_leave()
{
    hovered_ = false;
    run(leave_actions_);
}

void MaterialSceneObject::on_click(const math::Point2<int>& point)
{
    (void)point;
    run(click_actions_);
    // The scene is asked for the shared pointer that owns this object. Outside a scene the action
    // is still dispatched, carrying null.
    std::shared_ptr<logic::BaseSceneObject> self = scene() ? scene()->find_object(this) : nullptr;
    dispatcher().dispatch(ClickMaterialObjectAction(std::dynamic_pointer_cast<MaterialSceneObject>(self)));
}

bool MaterialSceneObject::hit_test(const math::Point2<int>& point) const
{
    if (input_image_) {
        const int x0 = position().x + input_offset_.x;
        const int y0 = position().y + input_offset_.y;
        // The upper bounds are exclusive. With position 100, offset -10 and width 40, x from 90 to
        // 129 is accepted, and x 95 tests image column 5. This check also keeps the opacity lookup
        // inside the image.
        if (point.x < x0 || point.x >= x0 + input_image_->width || point.y < y0 || point.y >= y0 + input_image_->height)
            return false;
        return gui::is_image_point_opaque(*input_image_, math::Point2<int>(point.x - x0, point.y - y0));
    }
    return renderable() && renderable()->hit_test(point);
}

} // namespace vanto::quobel_game::vor_lane
