#pragma once

// The courses a building teaches (the college's): a plate per course of
// the course group named after the building, in catalogue order, those a
// level script has not opened left out.  The lesson that completes a
// course raises the hero's skills; a course whose requirements are unmet
// explains the first missing item or course that can be had and offers to
// walk the hero to where it is had (a course of this same building only
// says so).  The tooltip lists what the course raises and its requirements.

#include "game/building_screens/LearningListControl.h"

#include <memory>
#include <string>

namespace vanto::quobel_game::vor_lane {

struct SkillCourseDataProp;

class SkillCoursesButtonsControl : public LearningListControl {
public:
    SkillCoursesButtonsControl(Scene* scene, std::string building);
    ~SkillCoursesButtonsControl() override;

    const std::string& building_name() const override { return building_; }

    // The tooltip's lines of the course: its name, what it raises and its
    // requirements; false for a course the catalogue lacks.
    bool fill_tooltip(gui::SpotsPanel& panel, const std::string& course);
    // The plate of the course, the last one first; none when it is not
    // listed.
    const ButtonData* find_button(const std::string& course) const;
    // The resource name of the course's icon pictures without the look:
    // the course's own, or the one of the first skill it raises.
    std::string icon_base(const SkillCourseDataProp& course) const;

protected:
    void add_lessons() override;
    std::shared_ptr<quobel::Tooltip> make_button_tooltip(const ButtonData& button) override;

    bool find_lesson(const std::string& group, const std::string& name, Lesson& lesson) const override;
    bool lesson_progress(const std::string& group, const std::string& name, float& progress) const override;
    void set_lesson_progress(const std::string& group, const std::string& name, float progress) override;
    bool lesson_available(const std::string& group, const std::string& name) const override;
    bool lesson_learned(const std::string& group, const std::string& name) const override;
    void on_enrolled(const std::string& group, const std::string& name) override;
    void on_learned(const std::string& group, const std::string& name) override;
    bool explain_requirements(const std::string& group, const std::string& name) override;
    std::string charging_place() const override { return building_; }
    const Words& words() const override;

private:
    std::string building_;
};

} // namespace vanto::quobel_game::vor_lane
