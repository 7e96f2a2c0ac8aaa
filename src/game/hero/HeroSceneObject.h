#pragma once

// The scene's hero: name, stat block, skills, faculty, look, and the walker
// (of his subject base) that moves him on the town map.

#include "game/hero/SkillSet.h"
#include "game/hero/SubjectSceneObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace vanto::quobel {
class Control;
class QuobelPropertyHolder;
} // namespace vanto::quobel

namespace vanto::quobel_game::vor_lane {

class SubjectImage;

// The hero's stats.  Money raised through set_money counts as earned.
struct HeroParams {
    static constexpr std::uint32_t version = 1;

    std::string job;
    std::string home;
    float money = 0.0f;
    bool ate_today = false;
    // Wages and learning are halved; only a saved game sets it.
    bool gains_halved = false;
    float time_units = 0.0f;
    float base_max_time_units = 100.0f;
    float magic_units = 0.0f;
    float base_max_magic_units = 100.0f;
    float morale = 0.0f;
    float base_max_morale = 100.0f;
    float money_earned = 0.0f;

    // An increase is also added to the money earned; no decrease lowers it.
    void set_money(float amount);

    void write(vanto::io::OStream& stream) const;
    // Money earned is read from version 1 on.
    void read(vanto::io::IStream& stream);
};

// The day's offer at one place: its share off the price.
struct PlaceOffer {
    std::string place;
    float discount = 0.0f;
};

// Up to a quarter off at full charm (none without a charm maximum, the
// share clamped to [0, 1]), then the offer's share when it is for the
// building (clamped to [0, 1]); rounded half away from zero.
float discounted_price(float price, float charm, float charm_max, const PlaceOffer* offer,
                       const std::string& building);

class HeroSceneObject : public SubjectSceneObject {
public:
    HeroSceneObject() : SubjectSceneObject("hero") {}

    static constexpr std::uint32_t version = 6;

    void write(io::OStream& stream) const override;
    // Versions 0 to 6.
    void read(io::IStream& stream) override;
    // Shows the figure; a hero who stands nowhere yet is placed at the
    // level's "hero_point".
    void on_resources_loaded() override;

    // The first update reads the hero node; every update walks, records the
    // atelier's parts once and gives the map figure its head picture.
    void on_update(float dt) override;
    void activate() override;
    void deactivate() override;

    // Empties the skills, then gives each named skill its "value" and
    // "max_value" from the hero node's "skills/<name>" node.
    void read_skills(const std::string& text);

    std::u16string name = u"Unonimous";
    HeroParams params;
    SkillSet skills;
    // The character picture and the character set it is drawn from.
    std::shared_ptr<SubjectImage> image;
    std::string look_set;
    // The picture is created from its set and in use.
    bool image_created = false;
    // -1: never placed in the high-score table.
    std::int32_t high_score_place = -1;
    // The variant each part of the clothing group "atelie" had when first
    // recorded.
    std::map<std::string, std::int32_t> atelie_part_sets;
    bool atelie_recorded = false;
    std::string faculty;
    // Time units spent per second of walking.
    float time_units_k = 1.0f;
    // The walking speed before a speed bonus (0: no bonus), and the bonus.
    float speed_before_bonus = 0.0f;
    float bonus_speed = 0.0f;
    float unspent_time_units = 0.0f;
    bool hunger_check_pending = false;
    float hunger_check_countdown = 0.0f;
    bool news_notice_pending = false;
    // The first update reads the hero node.
    bool needs_init = true;
    std::shared_ptr<quobel::Control> news_screen;
    std::shared_ptr<quobel::Control> news_prompt;

    // "time_units", "magic_units" and "morale" address the stat block, any
    // other name a skill.
    float stat_value(const std::string& stat) const;
    float stat_max(const std::string& stat) const;
    // The base maximum plus two per point of "discipline".
    float max_time_units() const;
    // The base maximum plus three per point of "magic_strength".
    float max_magic_units() const;
    // The base maximum plus one per point of "health".
    float max_morale() const;
    // Raises the maximum by delta_max (a stat's base maximum no lower than
    // 1), then the value by delta_value, kept at or below the maximum; no
    // lower bound.  A skill the hero lacks is made.
    void add_stat(const std::string& stat, float delta_value, float delta_max);

    // What the hero pays in the building, with the scene's offer of the day
    // (drawn when not yet drawn today; none without an offer catalogue).
    float discounted_price(float price, const std::string& building) const;
    // Morale gained on the road for that many time units: (fun factor - 1)
    // times the cost, the fun factor of the hero's vehicle (1 without).
    float vehicle_fun(float cost) const;

    void set_appearance(std::shared_ptr<SubjectImage> picture, const std::string& set_name);
    // Adds the faculty's starting skill values; a stat that was full stays
    // full.
    void apply_faculty();
    // The walking speed becomes the bonus (capped) until the day ends.
    void set_speed_bonus(float speed);
    bool atelie_part_set(const std::string& part, std::int32_t& index) const;
    bool news_shown() const { return news_screen != nullptr || news_prompt != nullptr; }

    // The first update's reading of the hero node (also for a hero that
    // is in no scene yet: the scene of that name).
    void initialise(const std::string& scene_name, bool design_mode);

    float money() const { return params.money; }
    float money_earned() const { return params.money_earned; }
    void set_money(float amount) { params.set_money(amount); }

private:
    // Once the picture is made: the variant it shows of each part that the
    // atelier dresses.
    void record_atelie_parts();
    void give_head_picture();

    std::string scene_name_;
    // The hero node, kept while the skill list is followed.
    std::shared_ptr<quobel::QuobelPropertyHolder> hero_node_;
    // The map figure that has its head picture.
    std::weak_ptr<SubjectRenderable> headed_;
};

} // namespace vanto::quobel_game::vor_lane
