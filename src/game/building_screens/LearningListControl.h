#pragma once

// What the college's course list and the ministry's spell list share: a
// scrolled grid of plates, one per course or spell, each showing whether it
// is learned, begun (with its share filled and in per cent) or still to be
// paid for, and the lesson a click gives.  The first lesson of a course or
// spell costs its price; every lesson costs its time units and adds
// progress that grows with the hero's skill and morale; the lesson that
// fills it completes it.  Resting the cursor on a plate shows its tooltip
// and previews on the HUD the time units a lesson would leave.  Working a
// shift ("job_maked") changes the hero's money and time, so the plates are
// rebuilt at the next update.

#include "game/interface/ScrolledListControl.h"
#include "game/interface/RequirementTexts.h"
#include "game_framework/screens/SpotsPanel.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game::logic {
class PacketActionRegistrator;
}

namespace vanto::quobel_game::vor_lane {

class ImageProgressButtonSpot;

class LearningListControl : public ScrolledListControl {
public:
    // One plate: what it teaches, by group and name.
    struct LessonButton : ButtonData {
        std::string group;
    };
    // What a lesson of a course or spell asks and gives.
    struct Lesson {
        float price = 0.0f;
        float time = 0.0f;
        float learn_units = 0.0f;
        // The skill whose share speeds the lesson up.
        std::string skill;
    };
    // How a lesson ended.
    enum class Outcome {
        none,            // nothing to learn there, or the alarm of hunger
        unmet,           // the requirements were explained
        no_time,         // "not_enough_time_units", sleep offered
        no_money,        // "not_enough_money"
        already_learned, // "already_learned"
        progressed,      // a lesson taken, not yet complete
        completed,       // the lesson completed it
    };

    LearningListControl(Scene& scene, const std::string& layout_key, std::string back_image, std::string title_key);
    ~LearningListControl() override;

    // The click on a plate: a lesson, or the explanation of what is missing.
    Outcome take_lesson(const std::string& group, const std::string& name, bool available);
    // A worked shift changed the hero's money and time: the plates are
    // rebuilt at the next update.
    void on_job_maked() { set_buttons_dirty(); }

    // The time units a lesson would leave, clamped to the hero's maximum,
    // when the HUD previews them: enough time, the requirements met and not
    // learned yet.
    std::optional<float> time_preview(const std::string& group, const std::string& name) const;
    void show_time_preview(const std::string& group, const std::string& name);
    void clear_time_preview();

    // The per cent a progress shows: truncated, 100 when nothing is to be
    // learned, saturated.
    static int percent(float progress, float learn_units);
    // The progress after a lesson of that gain: never below the old one,
    // never above the whole, a number however the hero's stats stand.
    static float progress_after(float progress, float gain, float learn_units);

    // The tooltip's place for its height: its bottom-left corner on
    // "left_bottom_pos" of the tooltip node (100, 500 by default).
    math::Point2<int> tooltip_corner(int height) const;

    // The lesson sound the last lesson played.
    const std::string& last_sound() const { return last_sound_; }

    void on_draw(Kivo::Graphics& graphics) override;

protected:
    // --- What the kind decides ---
    virtual bool find_lesson(const std::string& group, const std::string& name, Lesson& lesson) const = 0;
    // False while nothing was learned of it.
    virtual bool lesson_progress(const std::string& group, const std::string& name, float& progress) const = 0;
    virtual void set_lesson_progress(const std::string& group, const std::string& name, float progress) = 0;
    virtual bool lesson_available(const std::string& group, const std::string& name) const = 0;
    virtual bool lesson_learned(const std::string& group, const std::string& name) const = 0;
    // The first lesson was paid (before "money_spent").
    virtual void on_enrolled(const std::string& group, const std::string& name) { (void)group, (void)name; }
    // The lesson completed it.
    virtual void on_learned(const std::string& group, const std::string& name) = 0;
    // Opens the box about the first missing thing; false when nothing can
    // be done about any.
    virtual bool explain_requirements(const std::string& group, const std::string& name) = 0;
    // The place that charges and discounts ("money_spent").
    virtual std::string charging_place() const = 0;
    // "skill_course" or "spell": the message and the sound keys.
    struct Words {
        std::string complete_prc;
        std::string complete;
        std::string started_sound;
        std::string continue_sound;
        std::string complete_sound;
        // The in-progress text of a plate, with "%percent%".
        std::string in_progress;
        // The heading of the tooltip's requirements.
        std::string requirements_text;
    };
    virtual const Words& words() const = 0;

    // Adds the plates (add_lesson_button for each), after the list's back
    // was read again.
    virtual void add_lessons() = 0;
    void add_buttons() final;

    // The in-progress spot of a plate at the layout path, filled to the
    // fraction, its pictures from the scene's resources.
    std::shared_ptr<ImageProgressButtonSpot> make_progress_button_spot(const std::string& path, float fraction) const;
    // Builds the plate of a course or spell in its state and adds it; its
    // name text and the four icon pictures are the kind's.
    void add_lesson_button(const std::string& group, const std::string& name, const Lesson& lesson, bool available,
                           const std::u16string& label, const std::string& label_node,
                           const std::array<std::shared_ptr<Kivo::Image>, 4>& icons);

    // The lines of the requirements under the node, with their check
    // images, from the running y on; each row after the first steps
    // "requirements_y_offset".
    void add_requirement_rows(gui::SpotsPanel& panel, const std::vector<RequirementText>& lines, long long y);
    std::string tooltip_path() const { return layout_path() + "/tooltip"; }

    math::Point2<int> tooltip_position(const quobel::Tooltip& tooltip) override;
    void on_tooltip_changed(const ButtonData* button) override;
    void on_buttons_rebuilt() override;
    // A press on a plate takes its tooltip away but not its time preview,
    // which the lesson's rebuild shows again for the time then left.
    bool keeps_hover_on_press() const override { return true; }

    static std::u16string decimal(long long value);

private:
    std::string back_image_;
    std::shared_ptr<Kivo::Image> back_;
    gui::SpotsPanel title_;
    std::unique_ptr<logic::PacketActionRegistrator> job_maked_;
    std::string last_sound_;
};

} // namespace vanto::quobel_game::vor_lane
