#pragma once

// The ministry's spells: a plate per spell of every group of the spell
// catalogue, the groups one after the other.  A learned spell serves the
// duels or the town map; nothing else about the hero changes.  A spell
// whose requirements are unmet explains the first missing skill, item or
// course that can be had and offers to walk the hero to where it is had.
// The tooltip tells what the spell does, the magic it needs and its
// requirements.

#include "game/base/GameEvents.h"
#include "game/building_screens/LearningListControl.h"

#include <memory>
#include <string>

namespace vanto::quobel_game::vor_lane {

// "spell_learned" for the spell's group and name.
ItemEventAction make_spell_learned_action(const std::string& group, const std::string& spell);

class SpellButtonsControl : public LearningListControl {
public:
    explicit SpellButtonsControl(Scene* scene);
    ~SpellButtonsControl() override;

    const std::string& building_name() const override;

    // The tooltip's lines of the spell; false for a spell the catalogue
    // lacks.
    bool fill_tooltip(gui::SpotsPanel& panel, const std::string& group, const std::string& spell);
    // The hovered spell's tooltip: its lines on the panel tooltip; empty for
    // a spell the catalogue lacks.
    std::shared_ptr<quobel::Tooltip> build_spell_tooltip(const std::string& group, const std::string& spell);

protected:
    void add_lessons() override;
    std::shared_ptr<quobel::Tooltip> make_button_tooltip(const ButtonData& button) override;

    bool find_lesson(const std::string& group, const std::string& name, Lesson& lesson) const override;
    bool lesson_progress(const std::string& group, const std::string& name, float& progress) const override;
    void set_lesson_progress(const std::string& group, const std::string& name, float progress) override;
    bool lesson_available(const std::string& group, const std::string& name) const override;
    bool lesson_learned(const std::string& group, const std::string& name) const override;
    void on_learned(const std::string& group, const std::string& name) override;
    bool explain_requirements(const std::string& group, const std::string& name) override;
    std::string charging_place() const override { return building_name(); }
    const Words& words() const override;
};

} // namespace vanto::quobel_game::vor_lane
