#pragma once

// Guides a first game through its first day: the town hall, a job, a shift
// that reaches the money goal, a meal, the first night and a reminder to
// eat, each stage with its dialog and a marker over the building to go to
// next (clicks on the other buildings answer with a message box instead).
// Beside that chain it shows hints once each: the buildings' descriptions,
// morale, the global spells and mana, the task list button, skill courses,
// low morale and the not-eaten alarm; it keeps the duel screen's hint flags.
// While it runs the HUD's mini-window buttons stay hidden; they come back
// after the first night, or at once in a game without the tutorial.

#include "game/base/DuelHintFlags.h"
#include "game/base/NameSet.h"
#include "game/scene/SceneObject.h"
#include "game_framework/logic/BaseAction.h"
#include "vanto/math/Point2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vanto::quobel_game {
class Animation3DRenderable;
namespace logic {
class PacketActionRegistrator;
}
namespace gui {
class DialogControl;
class MessageBoxControl;
} // namespace gui
} // namespace vanto::quobel_game

namespace vanto::quobel_game::vor_lane {

class Scene;

class TutorialSceneObject : public SceneObject {
public:
    static constexpr std::uint32_t version = 12;

    TutorialSceneObject();
    TutorialSceneObject(const TutorialSceneObject&) = delete;
    TutorialSceneObject& operator=(const TutorialSceneObject&) = delete;
    ~TutorialSceneObject() override;

    void write(io::OStream& stream) const override;
    // Versions 0 to 12; what a version lacks keeps its value.
    void read(io::IStream& stream) override;

    void on_update(float dt) override;
    // Hides the HUD's mini-window buttons.
    void on_attached() override;
    // Takes the click answers from the buildings, which must not outlive it.
    void on_detached() override;
    void activate() override;
    void deactivate() override;
    // The marker and the click answers of the stored target, again.
    void on_resources_loaded() override;

    void on_action(const logic::BaseAction& action);

    // Makes the building the one to go to: the marker over it, and every
    // other building answers a click with the message of the text key.  An
    // empty building takes the marker and the answers away.
    void set_target(const std::string& building, const std::string& text_key);
    // The answer of a building other than the target: always handled.
    bool on_other_building_click(const std::string& building);
    // Every stage and every hint is done.
    bool is_complete() const;

    // Saved.
    bool started = false;
    bool town_hall_visited = false;
    bool job_chosen = false;
    bool earn_money_shown = false;
    bool money_goal_reached = false;
    bool first_shift_done = false;
    bool ate = false;
    bool first_night_done = false;
    bool eat_reminder_shown = false;
    bool morale_hint_shown = false;
    bool spell_help_shown = false;
    bool mana_hint_shown = false;
    bool spell_help_due = false;
    bool mana_hint_due = false;
    bool task_button_hint_shown = false;
    NameSet undescribed_buildings;
    std::string target_building;
    bool earn_money_balloon_done = false;
    std::string target_text_key;
    DuelTutorialFlags duel_hints;
    bool course_hint_shown = false;
    bool low_morale_hint_shown = false;
    bool not_eat_hint_shown = false;

    // Not saved: they start again after a load.
    bool task_panel_shown = false;
    bool go_work_done = false;
    bool go_sleep_shown = false;
    bool select_job_due = false;
    bool go_work_balloon_done = false;
    bool heading_to_job = false;
    bool job_screen_page_done = false;
    bool new_spell_hint_due = false;
    float town_hall_reminder_time = 3.0f;

    const std::shared_ptr<Animation3DRenderable>& target_marker() const { return target_marker_; }
    const std::shared_ptr<gui::MessageBoxControl>& message_box() const { return message_box_; }

private:
    Scene* town() const;
    bool in_session() const;
    void start();
    void update_stages(Scene& scene, float dt);
    void update_hints(Scene& scene);
    void clear_click_answers();
    void show(const std::string& dialog, float delay = 0.0f);
    void advance_shown_dialog();
    void describe_building(const std::string& group);
    void open_message_box(const std::u16string& text);
    void check_money_goal();
    void end_first_night(Scene& scene);
    bool hero_sent_to(const std::string& building) const;
    std::string job_building() const;

    std::shared_ptr<Animation3DRenderable> target_marker_;
    std::shared_ptr<gui::MessageBoxControl> message_box_;
    std::shared_ptr<logic::PacketActionRegistrator> action_registrator_;
};

// The payload of "skill_course_enrolled": the course and the rectangle of
// its control on the screen.
struct SkillCourseEnrolledAction : logic::BaseAction {
    SkillCourseEnrolledAction(std::string group_, std::string name_, int left_, int top_, int right_, int bottom_);
    std::string group;
    std::string name;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Points the "baloon" spot of every page of the dialog that has one at the
// point (in screen coordinates), then sets the flips that are given.
void point_dialog_balloons(gui::DialogControl& dialog, const math::Point2<int>& point,
                           std::optional<bool> flip_horizontal = std::nullopt,
                           std::optional<bool> flip_vertical = std::nullopt);
// Points the shown dialog's balloons at the building of the hero's job, at
// its "position" under "root/common/tutorial/building_baloon_pos/"; nothing
// without a job, its building or a shown dialog.
void point_balloons_at_job_building(Scene& scene);

// "tutorial_played": the user flag of a player who has been through the
// first night of a tutorial.
const std::string& tutorial_played_flag();

// Links the tutorial's factory into every program that calls it; always true.
bool tutorial_classes_linked();

} // namespace vanto::quobel_game::vor_lane
