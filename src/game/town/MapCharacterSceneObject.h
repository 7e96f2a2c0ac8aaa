#pragma once

// A person on the town map who wants money, a goods item or a learned skill
// course from the hero.  Pointing at it grows a thought bubble; a click
// sends the hero beside it, where a message box tells the goal, and a "yes"
// pays it and raises "map_character_complete" with the character's name.

#include "game/town/RenderableSceneObject.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/render/BaseRenderable.h"
#include "quobel/animation/AnimationRender.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel_game::logic {
class PacketActionRegistrator;
}

namespace vanto::quobel_game::gui {
class MessageBoxControl;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

// "map_character_complete" (and "relaxed"): the character's or the place's
// name.
struct NameEventAction : logic::BaseAction {
    NameEventAction(vanto::NameId id_, std::string name_) : BaseAction(id_), name(std::move(name_)) {}
    std::string name;
};

class MapCharacterSceneObject : public MaterialSceneObject {
public:
    static constexpr std::uint32_t version = 2;

    // The bubble over a pointed character: it grows while shown and shrinks
    // away (and dies) once hidden.
    class GoalThinkRenderable : public BaseRenderable {
    public:
        GoalThinkRenderable(quobel::a3d::AnimationRef animation, math::Point2<int> position);

        const quobel::a3d::AnimationRef& animation() const { return animation_; }
        float time = 0.0f;
        bool showing = true;
        math::Point2<int> position{0, 0};

    protected:
        void on_update(float dt) override;
        void on_visibility_changed() override;
        void on_draw(Kivo::Graphics& g) override;

    private:
        quobel::a3d::AnimationRef animation_;
        quobel::a3d::AnimationRender player_;
    };

    MapCharacterSceneObject() = default;
    explicit MapCharacterSceneObject(std::string name) : MaterialSceneObject(std::move(name)) {}
    ~MapCharacterSceneObject() override;

    void write(vanto::io::OStream& stream) const override;
    // Versions 0 to 2; fields a version lacks keep their values.
    void read(vanto::io::IStream& stream) override;

    void on_update(float dt) override;
    void activate() override;
    void deactivate() override;
    void on_renderable_created() override;
    void on_over() override;
    void on_leave() override;
    void on_click(const math::Point2<int>& point) override;
    void on_custom_action(const logic::BaseAction& action);

    // Shows or hides the character; a shown one occupies its way point.
    void set_visible(bool visible);
    void set_money_goal(float amount) { money = amount; }
    // The item goes on sale.
    void set_item_goal(const std::string& group, const std::string& item);
    void set_skill_course_goal(const std::string& group, const std::string& course);

    // The hero can give what the character wants now.
    bool goal_met() const;
    // The conversation at the character's side.
    void show_goal_message();

    std::string subject_point;
    float money = 0.0f;
    std::string item_group;
    std::string item_name;
    std::string course_group;
    std::string course_name;
    std::string destination;
    bool goal_hidden = true;
    bool introduced = false;
    std::vector<NamedProperties> after_introduce_actions;
    math::Point2<int> goal_think_offset{0, 0};
    std::shared_ptr<GoalThinkRenderable> bubble;
    std::shared_ptr<gui::MessageBoxControl> message_box;

private:
    enum class Goal { none, money, item, course };
    Goal goal() const;
    Scene* map() const;
    void hide_bubble();
    quobel::a3d::AnimationRef bubble_animation() const;

    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
    // The node's holders while the scene's property file is open.
    std::shared_ptr<quobel::QuobelPropertyHolder> node_holder_;
    std::shared_ptr<quobel::QuobelPropertyHolder> after_introduce_holder_;
};

} // namespace vanto::quobel_game::vor_lane
