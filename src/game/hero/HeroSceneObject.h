#pragma once

// The scene's hero: name, stat block, skills, faculty, look, and the walker
// (of his subject base) that moves him on the town map.

#include "game/hero/SkillSet.h"
#include "game/hero/SubjectSceneObject.h"
#include "game/town/MapIcons.h"
#include "vanto/util/SortedVectorMap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace vanto::quobel {
class Control;
class QuobelPropertyHolder;
} // namespace vanto::quobel

namespace vanto::quobel_game::logic {
struct BaseAction;
class PacketActionRegistrator;
} // namespace vanto::quobel_game::logic

namespace vanto::quobel_game::gui {
class MessageBoxControl;
}

namespace vanto::quobel_game::vor_lane {

class SubjectImage;
class Scene;
class MoveControlsController;

// What a day end hands to the night report, in the report's order.
struct NightValues {
    float rest_morale = 0.0f;
    float rest_magic = 0.0f;
    float pets_morale = 0.0f;
    float furniture_magic = 0.0f;
    float not_eat_morale = 0.0f;
    float not_eat_time_penalty = 0.0f;
    float morale_time_penalty = 0.0f;
};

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
    // Turns the hero's walking into spent time units and the vehicle's fun.
    class WalkListener : public WayWalkController::WalkListener {
    public:
        explicit WalkListener(HeroSceneObject* hero) : hero_(hero) {}
        void on_walked(float dt) override;

    private:
        HeroSceneObject* hero_;
    };

    // The names under which the screens slide.
    static constexpr const char* stat_screen_name = "stat_screen";
    static constexpr const char* news_screen_name = "news_screen";
    // The makers of the screens he opens: the night report (given the
    // night's values), the stat screen and the newspaper page.
    static constexpr const char* night_report_screen = "night_report";
    static constexpr const char* stat_screen_maker = "stat_screen";
    static constexpr const char* news_page_screen = "news_page";

    HeroSceneObject();
    // The walk listener points back at its own hero.
    HeroSceneObject(const HeroSceneObject&) = delete;
    HeroSceneObject& operator=(const HeroSceneObject&) = delete;
    ~HeroSceneObject() override;

    static constexpr std::uint32_t version = 7;

    void write(io::OStream& stream) const override;
    // Versions 0 to 7; version 7 adds the time units left over by an early
    // sleep and the pending newspaper prompt.
    void read(io::IStream& stream) override;
    // Shows the figure; a hero who stands nowhere yet is placed at the
    // level's "hero_point".
    void on_resources_loaded() override;

    // The first update reads the hero node; every update walks, checks
    // the way against hunger, slides the screens, records the atelier's
    // parts once, runs the morning and the day end and gives the map figure
    // its head picture.
    void on_update(float dt) override;
    void activate() override;
    void deactivate() override;
    void on_action(const logic::BaseAction& action);

    // The night: rest, gains and penalties, the next day's time units,
    // "new_day" and the night report.  The frame step runs it when the time
    // units are spent and no building screen is open.
    void end_day();
    // The rest from time units left over by an early sleep.
    void relax_at_home();
    // 0 casual, 1 hardcore (casual outside a game).
    std::uint32_t game_mode() const;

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
    // The same place under the name the winner and statistics screens use.
    std::int32_t& last_high_score_place = high_score_place;
    // The variant each part of the clothing group "atelie" had when first
    // recorded.
    vanto::SortedVectorMap<std::string, std::int32_t> atelie_part_sets;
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
    std::shared_ptr<gui::MessageBoxControl> news_prompt;
    std::shared_ptr<quobel::Control> stat_screen;
    std::shared_ptr<quobel::Control> night_report;
    // The values of the last day end.
    NightValues night_values;
    WalkListener walk_listener{this};
    std::shared_ptr<MoveControlsController> screen_mover;
    std::shared_ptr<logic::PacketActionRegistrator> action_registrator;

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
    // is in no scene yet: the scene of that name); in a town with a task
    // set it then begins the node's start task set.
    void initialise(const std::string& scene_name, bool design_mode);

    float money() const { return params.money; }
    float money_earned() const { return params.money_earned; }
    void set_money(float amount) { params.set_money(amount); }

private:
    void check_hunger(float dt);
    void subscribe_actions();
    void make_screen_mover();
    // The screen mover's step, and the statistics screen let go once hidden.
    void day_step(float dt);
    // The morning, the newspaper and the day end.
    void day_end_step();
    void morning();
    void answer_news_prompt();
    void close_news();
    void open_stat_screen();
    bool news_paid_up() const;
    Scene* town() const;

    // Once the picture is made: the variant it shows of each part that the
    // atelier dresses.
    void record_atelie_parts();
    void give_head_picture();

    std::string scene_name_;
    // The hero node, kept while the skill list is followed.
    std::shared_ptr<quobel::QuobelPropertyHolder> hero_node_;
    // The map figure that has its head picture.
    std::weak_ptr<SubjectRenderable> headed_;
    HeroMapIcons map_icons_;
    // A home that names no building is logged once.
    bool homeless_logged_ = false;
};

} // namespace vanto::quobel_game::vor_lane
