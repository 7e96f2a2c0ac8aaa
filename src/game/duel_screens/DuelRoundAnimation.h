#pragma once

// What a resolved duel round shows: the attacks of both sides, the shields
// that catch them, the hits with the damage they took, the shields raised
// this round, the hero's failed cast after a skipped round and, when the
// round ended the duel, the opponent's defeat and the win or the loss.  The
// round's timeline is built once from the duel state and the round's
// effects; the screen plays it, reads the damage of each hit in the frame it
// lands, and hides the idle opponent figure while the opponent's own figure
// plays.  A missing animation lasts 0 and draws nothing.

#include "game/duel/DuelRound.h"
#include "game/minigames/FloatingValue.h"
#include "game_framework/render/BaseRenderable.h"
#include "quobel/animation/AnimationRender.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

inline const std::string duel_animation_folder{"gui/windows/duel/"};
inline const std::string hero_side{"hero"};
inline const std::string opponent_side{"opponent"};

// "gui/windows/duel/<side>_<element>_<kind>".
std::string duel_spell_animation_name(const std::string& side, const std::string& element, const std::string& kind);

// The delay from an attack's end to its hit, from the duel layout's
// effects node ("damage_after_attack_delay/<attacker>_<defender>", a float
// per element, default 0).
float duel_hit_delay(const std::string& attacker, const std::string& defender, const std::string& element);

class DuelRoundSpellsRenderable : public BaseRenderable {
public:
    using AnimationLookup = std::function<quobel::a3d::AnimationRef(const std::string& name)>;
    using HitDelayLookup =
        std::function<float(const std::string& attacker, const std::string& defender, const std::string& element)>;

    struct Entry {
        std::shared_ptr<quobel::a3d::AnimationRender> animation;
        float delay = 0.0f;
        bool keeps_idle = true;
        std::map<std::string, float> damage;
        bool is_damage = false;
        bool hero_side = false;
        std::string name; // the animation's resource name
    };

    // The duel's animations from the scene's resources, the hit delays from
    // the layout.
    DuelRoundSpellsRenderable(Scene& scene, std::shared_ptr<Kivo::Image> opponent_texture);
    DuelRoundSpellsRenderable(const DuelState& state, AnimationLookup animations,
                              std::shared_ptr<Kivo::Image> opponent_texture, HitDelayLookup hit_delay = duel_hit_delay);
    ~DuelRoundSpellsRenderable() override;

    // Builds the round's timeline from the active spells of both sides.
    void start(const DuelRoundEffects& hero, const DuelRoundEffects& opponent, bool hero_skipped);

    // Set by the round resolution when the round ended the duel.
    bool finished = false;
    bool won = false;

    float hero_damage() const;
    float opponent_damage() const;
    bool show_idle() const { return show_idle_; }
    bool outcome_queued() const { return outcome_queued_; }
    const std::list<Entry>& entries() const { return entries_; }

protected:
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

private:
    struct Side;
    Entry make_entry(const std::string& name, float delay, bool keeps_idle, bool hero_side, bool opponent_figure);
    float duration(const Entry& entry) const;
    void queue_outcome();
    // The steps of the timeline; each returns nothing and moves the clock.
    void attack(const std::string& attacker, const std::string& defender, const std::string& element,
                const DuelRoundEffects& defender_effects, bool with_animation, bool on_shield);
    void new_defence(const std::string& defender, const std::string& element);

    const DuelState* state_ = nullptr;
    AnimationLookup animations_;
    HitDelayLookup hit_delay_;
    std::shared_ptr<Kivo::Image> opponent_texture_;
    bool outcome_queued_ = false;
    std::list<Entry> entries_;
    bool show_idle_ = true;
    std::map<std::string, float> released_;
    float clock_ = 0.0f;
};

// The damage of a hit floating up: "-" and the damage rounded half away
// from zero in "gui/windows/duel/damage_value".
class AttackedValueRenderable : public FloatValueRenderable {
public:
    AttackedValueRenderable(const Scene& scene, float value, const std::string& node);
    AttackedValueRenderable(const quobel::a3d::AnimationRef& animation, float value, const std::string& node,
                            const std::shared_ptr<BaseFontLoader>& fonts);
    // "-" and the value rounded half away from zero.
    static std::u16string text_of(float value);
};

} // namespace vanto::quobel_game::vor_lane
