#pragma once

// Spend an amount at each of a list of buildings, the map icon that shows
// what is still to spend where, and the newspaper subscription task.

#include "framework/graphics/Color.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game_framework/render/BaseRenderable.h"
#include "vanto/math/Point2.h"
#include "vanto/math/Vector2.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Font;
}

namespace vanto::quobel {
class QuobelPropertyHolder;
namespace a3d {
class Animation;
}
} // namespace vanto::quobel

namespace vanto::quobel_game::logic {
struct BaseAction;
}

namespace vanto::quobel_game::vor_lane {

class SpendMoneyIconRenderable;

// The display names of the buildings ("root/building_names/@" + name),
// joined with ", ".
std::u16string building_display_names(const std::vector<std::string>& names);

class SpendMoneyTaskSceneObject : public BaseTaskSceneObject {
public:
    static constexpr std::uint32_t version = 1;

    SpendMoneyTaskSceneObject();
    SpendMoneyTaskSceneObject(std::string task_set, std::string id);
    // The icon belongs to one task: copies go through the stream.
    SpendMoneyTaskSceneObject(const SpendMoneyTaskSceneObject&) = delete;
    ~SpendMoneyTaskSceneObject() override;

    // Version 1: the task part, what is left per building, whether the keys
    // were read, the building list and the amount.  Version 0 has no list
    // and no amount: both are rebuilt from what was left.
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;

    // The first activation reads "buildings" and "need_spend"; every one
    // hears "money_spent".
    void activate() override;
    // Takes the icon off the map.
    void deactivate() override;
    // Puts the icon on the map.
    void on_resources_loaded() override;

    std::u16string description() const override;
    std::string target_name() const override { return "spend_money"; }

    void on_action(const logic::BaseAction& action);

    // Each rebuilds what is left from scratch: every building wants the
    // whole amount.
    void set_buildings(const std::string& list);
    void set_need_spend(int amount);
    // What is left to spend at the building; 0 for one that wants nothing.
    float remaining_amount(const std::string& building) const;

    std::vector<std::string> buildings;
    std::int32_t need_spend = 50;
    std::map<std::string, float> remaining;
    bool keys_read = false;
    const std::shared_ptr<SpendMoneyIconRenderable>& icon() const { return icon_; }

private:
    void refill();

    std::shared_ptr<SpendMoneyIconRenderable> icon_;
};

// Over each building that still wants money: the current-task animation and
// the amount left there.
class SpendMoneyIconRenderable : public BaseRenderable {
public:
    explicit SpendMoneyIconRenderable(SpendMoneyTaskSceneObject& owner);
    ~SpendMoneyIconRenderable() override;

    // The font of the game's resources; none for an unknown name.
    void set_font(const std::string& name);

    // The amount as the icon shows it: rounded half up (0.4 shows 0), the
    // integers' ends beyond them.
    static std::int32_t shown_amount(float amount);
    // "root/common/@spend_money" with the shown amount.
    static std::u16string amount_text(float amount);

    const std::shared_ptr<Kivo::Font>& font() const { return font_; }
    const Kivo::Color& color() const { return color_; }
    const math::Vector2<int>& offset() const { return offset_; }
    float time() const { return time_; }
    // The way points found so far by building.
    const std::map<std::string, math::Point2<int>>& point_cache() const { return point_cache_; }
    // The current task's sign; empty when the scene's resources lack it.
    const std::shared_ptr<quobel::a3d::Animation>& animation() const { return animation_; }

protected:
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

private:
    math::Point2<int> position_of(const std::string& building);

    SpendMoneyTaskSceneObject* owner_;
    Kivo::Color color_{255, 255, 255, 255};
    std::shared_ptr<Kivo::Font> font_;
    math::Vector2<int> offset_{0, 0};
    std::shared_ptr<quobel::QuobelPropertyHolder> common_holder_;
    std::shared_ptr<quobel::QuobelPropertyHolder> lang_holder_;
    std::map<std::string, math::Point2<int>> point_cache_;
    std::shared_ptr<quobel::a3d::Animation> animation_;
    float time_ = 0.0f;
};

// Subscribe to the newspaper.
class SubscribeNewsTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void on_update(float dt) override;
    std::u16string description() const override;
    // The newspaper's building.
    std::string target_name() const override { return "gazeta"; }
};

} // namespace vanto::quobel_game::vor_lane
