#pragma once

// The scene's hero: name, faculty, look, money, time units and skills, and
// the walker (of his subject base) that moves him on the town map.

#include "game/hero/SkillSet.h"
#include "game/hero/SubjectSceneObject.h"

#include <memory>
#include <string>

namespace vanto::quobel_game::vor_lane {

class SubjectImage;

class HeroSceneObject : public SubjectSceneObject {
public:
    HeroSceneObject() : SubjectSceneObject("hero") {}

    static constexpr std::uint32_t version = 0;

    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
    // Shows the figure; a hero who stands nowhere yet is placed at the
    // level's "hero_point" and walks to the last way point.
    void on_resources_loaded() override;

    std::u16string name;
    std::string faculty;
    // The character picture and the character set it is drawn from.
    std::shared_ptr<SubjectImage> image;
    std::string look_set;
    // The faculty's bonuses were given to the hero.
    bool faculty_applied = false;
    float time_units = 0.0f;
    float base_max_time_units = 100.0f;
    bool ate_today = false;
    float time_units_factor = 1.0f;
    SkillSet skills;

    void set_appearance(std::shared_ptr<SubjectImage> picture, const std::string& set_name);
    // Gives the hero his faculty's bonuses once.
    void apply_faculty();

    float money() const { return money_; }
    float money_earned() const { return money_earned_; }
    // An increase is also added to the money earned.
    void set_money(float amount);

    // The base maximum plus two per point of "discipline".
    float max_time_units() const;

private:
    float money_ = 0.0f;
    float money_earned_ = 0.0f;
};

} // namespace vanto::quobel_game::vor_lane
