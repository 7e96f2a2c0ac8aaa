#pragma once

// The buildings, the hero's home and the people on the town map.
//
// A building sends the hero to its way point when its click scripts ask
// ("move_hero_to_building"), runs its arrival scripts when he gets there,
// opens its screen on a visit ("visit_building") and follows that screen
// until it is closed ("close_screen").  A locked building ("enabled" false,
// or "enable_building" with "enable" false) shows its locked picture under
// drifting clouds and refuses clicks; unlocking blows the clouds away once
// no task screen is in the way.  An open building shows its icon over its
// way point.

#include "game/town/MapCharacterSceneObject.h"
#include "game/town/RenderableSceneObject.h"
#include "vanto/math/Vector2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel {
class Control;
class QuobelPropertyHolder;
} // namespace vanto::quobel

namespace vanto::quobel_game {
class ImageRenderable;
class Animation3DRenderable;
namespace logic {
class PacketActionRegistrator;
struct BaseAction;
}
namespace gui {
class MessageBoxControl;
}
} // namespace vanto::quobel_game

namespace vanto::quobel_game::vor_lane {

class Scene;
class BaseMainBuildingScreenControl;

// A walk of the hero to the way point is about to start: the HUD's time and
// morale previews make way for the spend previews of that walk (what time
// is left, what morale the vehicle's fun brings).  Nothing without a HUD or
// a route.
void show_walk_spend_previews(Scene& scene, const std::string& point);

class BuildingSceneObject : public MaterialSceneObject {
public:
    static constexpr std::uint32_t version = 2;

    BuildingSceneObject();
    explicit BuildingSceneObject(std::string name);
    // A copy keeps the settings and the saved state, not the bindings,
    // screens or renderables.
    BuildingSceneObject(const BuildingSceneObject& other);
    ~BuildingSceneObject() override;

    void write(vanto::io::OStream& stream) const override;
    // Versions 0 to 2; a field a version lacks keeps its value.
    void read(vanto::io::IStream& stream) override;

    void on_update(float dt) override;
    void activate() override;
    void deactivate() override;

    // The building's picture, or the locked one ("locked_buildings/" +
    // name) while locked: an image, else an a3d animation standing on its
    // first frame.
    std::shared_ptr<SceneObjectRenderableInterface> create_renderable() override;
    // The icon over the way point while open, the clouds while locked.
    void on_renderable_created() override;
    // Nothing while the click filter refuses the building; a locked building
    // plays "building_locked" and blinks its tooltip instead of running its
    // scripts.
    void on_click(const math::Point2<int>& point) override;
    // Shows the tooltip and previews the walk there, unless a dialog is
    // shown (then the pointer's entry counts for nothing); leaving takes
    // both away.
    void on_over() override;
    void on_leave() override;

    // Locks (false) or unlocks (true) the building; from then on the state
    // is the action's and is saved.  The same state again changes nothing.
    void set_enabled(bool enabled);

    // The way point at the building's door ("subject_point").
    const std::string& subject_point() const { return subject_point_; }
    void set_subject_point(std::string point) { subject_point_ = std::move(point); }
    const std::string& screen_name() const { return screen_name_; }
    const std::string& screen_group() const { return screen_group_; }
    // False while the building is locked.
    bool enabled() const { return enabled_; }
    bool enabled_by_action() const { return enabled_by_action_; }
    bool unlock_pending() const { return unlock_pending_; }
    float scale() const { return scale_; }
    float clouds_scale() const { return clouds_scale_; }
    const math::Vector2<int>& clouds_offset() const { return clouds_offset_; }
    const std::string& clouds() const { return clouds_; }
    void set_clouds(std::string clouds) { clouds_ = std::move(clouds); }
    // The extra tooltip line of a locked building.
    const std::u16string& disabled_reason() const { return disabled_reason_; }
    void set_disabled_reason(std::u16string reason) { disabled_reason_ = std::move(reason); }
    bool call_on_arrive() const { return call_on_arrive_; }
    // The hero is taken elsewhere (a teleport): his arrival here no longer
    // opens the building.
    void cancel_arrival() { call_on_arrive_ = false; }
    const std::vector<NamedProperties>& arrive_actions() const { return arrive_actions_; }

    // While set and true for the building's name, a click does nothing.
    using ClickFilter = std::function<bool(const std::string& building)>;
    const ClickFilter& click_filter() const { return click_filter_; }
    void set_click_filter(ClickFilter filter) { click_filter_ = std::move(filter); }

    // The tooltip drawn while the pointer is over the building; the blink
    // after a click on a locked building hides and shows it.
    const std::shared_ptr<ImageSceneObjectRenderable>& tooltip() const { return tooltip_; }
    void set_tooltip(std::shared_ptr<ImageSceneObjectRenderable> tooltip);
    bool blink_active() const { return blink_active_; }
    int blink_count() const { return blink_count_; }

    const std::shared_ptr<Animation3DRenderable>& clouds_renderable() const { return clouds_renderable_; }
    const std::shared_ptr<ImageRenderable>& icon_renderable() const { return icon_renderable_; }

    // The building's screen while it is open, and the main building screen
    // while it comes in and while it leaves.
    const std::shared_ptr<quobel::Control>& open_screen() const { return open_screen_; }
    const std::shared_ptr<BaseMainBuildingScreenControl>& opening_screen() const { return opening_screen_; }
    const std::shared_ptr<BaseMainBuildingScreenControl>& closing_screen() const { return closing_screen_; }
    // The message box of the visit bonus while it is shown.
    const std::shared_ptr<gui::MessageBoxControl>& message_box() const { return message_box_; }
    void set_message_box(std::shared_ptr<gui::MessageBoxControl> box) { message_box_ = std::move(box); }

protected:
    Scene* town_scene() const;
    // Plays a sound of the scene (none outside one).
    virtual void play_sound(const std::string& name);
    // The picture of a resource name: an image, else an a3d animation at the
    // building's scale standing at time 0, else none.
    std::shared_ptr<SceneObjectRenderableInterface> make_picture(const std::string& resource);

private:
    void dispatch(const logic::BaseAction& action);
    void on_custom_action(const NamedProperties& record);
    void move_hero(const NamedProperties& record);
    void visit();
    // The bonus of the discount of the day for visiting this building.
    void grant_visit_bonus();
    void close_screen();
    void check_arrival();
    void blow_clouds_away();
    void blink(float dt);
    void set_scale(float scale);
    void set_clouds_scale(float scale);
    void clear_spend_preview();
    void drop_renderables();

    std::string subject_point_;
    std::string screen_name_;
    std::string screen_group_;
    bool enabled_ = true;
    float scale_ = 1.0f;
    float clouds_scale_ = 1.0f;
    std::string clouds_{"clouds", 6};
    std::u16string disabled_reason_;
    ClickFilter click_filter_;
    math::Vector2<int> clouds_offset_{0, 0};
    bool call_on_arrive_ = false;
    bool enabled_by_action_ = false;
    bool unlock_pending_ = false;
    std::shared_ptr<ImageSceneObjectRenderable> tooltip_;
    std::shared_ptr<Animation3DRenderable> clouds_renderable_;
    std::shared_ptr<ImageRenderable> icon_renderable_;
    bool blink_active_ = false;
    float blink_timer_ = 0.0f;
    int blink_count_ = 0;
    std::shared_ptr<quobel::Control> open_screen_;
    std::shared_ptr<gui::MessageBoxControl> message_box_;
    std::shared_ptr<BaseMainBuildingScreenControl> opening_screen_;
    std::shared_ptr<BaseMainBuildingScreenControl> closing_screen_;
    std::vector<NamedProperties> arrive_actions_;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder_;
    std::shared_ptr<quobel::QuobelPropertyHolder> arrive_holder_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

// The hero's home: its picture follows the home upgrade level, changing at
// each "home_upgrade".
class HomeSceneObject : public BuildingSceneObject {
public:
    static constexpr std::uint32_t version = 0;

    HomeSceneObject();
    explicit HomeSceneObject(std::string name);
    HomeSceneObject(const HomeSceneObject& other);
    ~HomeSceneObject() override;

    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;
    void activate() override;
    void deactivate() override;
    // After the first completed level "home_upgrades/" + name + "_2", and
    // so on; before it the building's own picture.
    std::shared_ptr<SceneObjectRenderableInterface> create_renderable() override;

    // "home_upgrades/" + name + "_" + (level + 1), the level in 64 bits;
    // empty for level 0 (or below).
    static std::string upgrade_picture_name(const std::string& name, std::int64_t level);

private:
    std::shared_ptr<logic::PacketActionRegistrator> registrator_home_;
};

} // namespace vanto::quobel_game::vor_lane
