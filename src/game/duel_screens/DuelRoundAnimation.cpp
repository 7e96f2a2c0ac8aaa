/*
 * Turns the outcome of one duel round into a timeline of spell animations and plays it back.
 * start() sorts the active spells of both sides into tables by element and queues entries, each
 * with a delay taken from the running clock_. on_update() counts those delays down, advances the
 * entries that have begun, releases the damage of at most one hit per call and removes what has
 * finished. hero_damage() and opponent_damage() read that released damage, so they must be polled
 * between updates. Once finished is set, the win or loss animations are appended after the loser's
 * last hit. The object kills itself when the timeline is empty.
 */
#include "game/duel_screens/DuelRoundAnimation.h"

#include "game/base/GamePaths.h"
#include "game/duel/DuelIds.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game_framework/Identifiers.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <optional>
#include <string>

namespace vanto::quobel_game::vor_lane {

namespace {

// Element -> whether its spell was added this round.
using SpellTable = std::map<std::string, bool>;

// The flag kept per element tells spells added this round from those still active from earlier
// rounds; start() treats the two differently.
struct SideTables {
    SpellTable defence;
    SpellTable attack;
};

// Works on a snapshot, so start() can erase what it has dealt with and leave the participant
// untouched. Two spells of one side with the same kind and element share a slot, and the later
// key's flag wins.
SideTables tables_of(const DuelParticipant& side)
{
    SideTables tables;
    std::vector<std::string> keys;
    side.active_spell_keys(keys);
    for (const std::string& key : keys) {
        const std::shared_ptr<BaseDuelSpell> spell = side.find_active_spell(key);
        // A null spell fails both casts, as does a spell of another kind, and is left out of the
        // tables.
        if (const auto* defence = dynamic_cast<const DefenceDuelSpell*>(spell.get()))
            tables.defence[defence->type()] = side.added_this_round(spell.get());
        else if (const auto* attack = dynamic_cast<const AttackDuelSpell*>(spell.get()))
            tables.attack[attack->type()] = side.added_this_round(spell.get());
    }
    return tables;
}

// The first attack added this round whose element the other side shields.
std::optional<std::string> attack_on_shield(const SpellTable& attacks, const SpellTable& defences)
{
    // Only the attack has to be new; a shield from any round counts. The map is ordered, so with
    // several matches the alphabetically first element is returned. It is returned as a copy,
    // which lets the caller erase the table nodes and still use it.
    for (const auto& [element, added] : attacks)
        if (added && defences.count(element) != 0)
            return element;
    return std::nullopt;
}

const DuelState& empty_state()
{
    // Static because the renderable keeps a pointer to the state it is given; a temporary would
    // leave that pointer dangling.
    static const DuelState none;
    return none;
}

const DuelState& scene_duel(Scene& scene)
{
    return scene.duel_opponents() ? scene.duel_opponents()->duel : empty_state();
}

} // namespace

std::string duel_spell_animation_name(const std::string& side, const std::string& element, const std::string& kind)
{
    return duel_animation_folder + side + "_" + element + "_" + kind;
}

float duel_hit_delay(const std::string& attacker, const std::string& defender, const std::string& element)
{
    // Without the common property manager there is no layout to read, and the hit starts just as
    // the shot ends.
    if (quobel::PropertyManagers::find_by_id(common_property_manager_id) == nullptr)
        return 0.0f;
    quobel::QuobelPropertyHolder holder(duel_effects_layout_path() + "/damage_after_attack_delay/" + attacker + "_" +
                                            defender,
                                        common_property_manager_id);
    return holder.get_float(element, 0.0f);
}

// ---- the round ----------------------------------------------------------------

DuelRoundSpellsRenderable::DuelRoundSpellsRenderable(Scene& scene, std::shared_ptr<Kivo::Image> opponent_texture)
    : DuelRoundSpellsRenderable(
          scene_duel(scene), [&scene](const std::string& name) { return scene.scene_animation(name); },
          std::move(opponent_texture))
{
}

// Stores the address of the state, not a copy, so the state must still exist when start() reads
// both sides from it.
DuelRoundSpellsRenderable::DuelRoundSpellsRenderable(const DuelState& state, AnimationLookup animations,
                                                     std::shared_ptr<Kivo::Image> opponent_texture,
                                                     HitDelayLookup hit_delay)
    : state_(&state), animations_(std::move(animations)), hit_delay_(std::move(hit_delay)),
      opponent_texture_(std::move(opponent_texture))
{
}

DuelRoundSpellsRenderable::~DuelRoundSpellsRenderable() = default;

// Only builds the entry; the caller appends it and moves clock_ on, since some entries overlap and
// others follow one another.
DuelRoundSpellsRenderable::Entry DuelRoundSpellsRenderable::make_entry(const std::string& name, float delay,
                                                                       bool keeps_idle, bool hero,
                                                                       bool opponent_figure)
{
    Entry entry;
    entry.name = name;
    entry.animation = std::make_shared<quobel::a3d::AnimationRender>();
    if (animations_)
        entry.animation->set_animation(animations_(name));
    // Puts the current opponent's picture into animations that show the opponent's figure; without
    // a texture the animation keeps its own.
    if (opponent_figure && opponent_texture_)
        entry.animation->set_texture("@character_texture", opponent_texture_);
    entry.delay = delay;
    entry.keeps_idle = keeps_idle;
    entry.hero_side = hero;
    return entry;
}

float DuelRoundSpellsRenderable::duration(const Entry& entry) const
{
    return entry.animation ? entry.animation->play_time() : 0.0f;
}

// Queues one attack at clock_ and moves the clock past it. For example, with clock_ at 1, a shot
// of 2 s, a hit delay of 0.2 and a hit of 1 s, the shield starts at 2, the hit at 3.2, and clock_
// ends at 4.2. Without the animation the hit starts at clock_ itself.
void DuelRoundSpellsRenderable::attack(const std::string& attacker, const std::string& defender,
                                       const std::string& element, const DuelRoundEffects& defender_effects,
                                       bool with_animation, bool on_shield)
{
    const bool hero_attacks = attacker == hero_side;
    const bool hero_defends = defender == hero_side;
    float hit_at = clock_;
    if (with_animation) {
        Entry shot = make_entry(duel_spell_animation_name(attacker, element, "attack"), clock_, hero_attacks,
                                hero_attacks, !hero_attacks);
        const float shot_time = duration(shot);
        // The shield goes up halfway through the shot. It is queued before the shot and therefore
        // drawn beneath it, as on_draw() follows the list order.
        if (on_shield)
            entries_.push_back(make_entry(duel_spell_animation_name(defender, element, "defence"),
                                          clock_ + 0.5f * shot_time, true, hero_defends, false));
        entries_.push_back(std::move(shot));
        clock_ += shot_time;
        hit_at = clock_ + (hit_delay_ ? hit_delay_(attacker, defender, element) : 0.0f);
    }
    // The damage comes from the defender's effects, so a fully absorbed attack shows its shot but
    // no hit.
    const float damage = defender_effects.element_damage(element);
    if (damage > 0.0f) {
        Entry hit = make_entry(duel_spell_animation_name(defender, element, "damage"), hit_at, hero_defends,
                               hero_defends, !hero_defends);
        hit.is_damage = true;
        hit.damage[defender] = damage;
        // The maximum keeps the clock from falling back before the end of the shot if the
        // configured delay is negative.
        clock_ = with_animation ? std::max(clock_, hit_at + duration(hit)) : clock_ + duration(hit);
        entries_.push_back(std::move(hit));
    }
}

void DuelRoundSpellsRenderable::new_defence(const std::string& defender, const std::string& element)
{
    Entry shield =
        make_entry(duel_spell_animation_name(defender, element, "defence"), clock_, true, defender == hero_side, false);
    clock_ += duration(shield);
    entries_.push_back(std::move(shield));
}

void DuelRoundSpellsRenderable::start(const DuelRoundEffects& hero, const DuelRoundEffects& opponent,
                                      bool hero_skipped)
{
    // The order of the steps below is the order on screen, since each one starts at the clock_
    // left by the one before.
    SideTables ours = tables_of(state_->hero);
    SideTables theirs = tables_of(state_->opponent);
    clock_ = 0.0f;

    // Attacks that meet a shield: all of the hero's first.
    for (;;) {
        // Each pass settles one pair and erases both halves, so the loop ends. The erased attack
        // isn't played again below, and a shield raised this round isn't raised a second time; it
        // also answers just one attack.
        if (const auto element = attack_on_shield(ours.attack, theirs.defence)) {
            attack(hero_side, opponent_side, *element, opponent, true, true);
            ours.attack.erase(*element);
            theirs.defence.erase(*element);
        } else if (const auto other = attack_on_shield(theirs.attack, ours.defence)) {
            attack(opponent_side, hero_side, *other, hero, true, true);
            theirs.attack.erase(*other);
            ours.defence.erase(*other);
        } else {
            break;
        }
    }
    // The rest of this round's attacks, then those of earlier rounds (their
    // hits only).
    for (const bool this_round : {true, false})
        for (auto* side : {&ours, &theirs}) {
            const bool hero_attacks = side == &ours;
            for (auto it = side->attack.begin(); it != side->attack.end();) {
                // The first pass takes the new attacks of both sides, the second the old ones.
                if (it->second != this_round) {
                    ++it;
                    continue;
                }
                attack(hero_attacks ? hero_side : opponent_side, hero_attacks ? opponent_side : hero_side, it->first,
                       hero_attacks ? opponent : hero, this_round, false);
                // Erased only after attack() returns, because it->first is passed to it by
                // reference.
                it = side->attack.erase(it);
            }
        }
    // The shields raised this round.
    for (auto* side : {&ours, &theirs})
        for (const auto& [element, added] : side->defence)
            if (added)
                new_defence(side == &ours ? hero_side : opponent_side, element);
    if (hero_skipped)
        entries_.push_back(make_entry(duel_animation_folder + hero_side + "_fail_attack", clock_, true, true, false));
}

// Called on each update until it succeeds. It waits until a hit on the loser stands at the front
// with no other such hit behind it.
void DuelRoundSpellsRenderable::queue_outcome()
{
    if (entries_.empty())
        return;
    const Entry& first = entries_.front();
    // The outcome waits for the last hit on the loser; what the loser would
    // still have done after it (a counter-attack on the winner) is dropped.
    const auto hits_loser = [this](const Entry& entry) { return entry.is_damage && entry.hero_side != won; };
    // An entry belongs to the loser when its side differs from the result: on a win the hits on
    // the opponent match, on a loss those on the hero.
    if (!hits_loser(first))
        return;
    for (auto it = std::next(entries_.begin()); it != entries_.end(); ++it)
        if (hits_loser(*it))
            return;
    entries_.erase(std::next(entries_.begin()), entries_.end());
    // Set even if no outcome animation is found, so the timeline is cut only once.
    outcome_queued_ = true;
    // The outcome follows the end of that hit, which may have begun.
    const float end = first.delay + std::max(0.0f, duration(first) - first.animation->get_time());
    const auto append = [this](const std::string& name, float delay, bool keeps_idle, bool hero, bool figure) {
        // Reports whether the animation exists, as the next one is timed by it. With end at 1,
        // "you_win" starts at 3 after a defeat animation, or at 1 without one.
        if (!animations_ || !animations_(name))
            return false;
        entries_.push_back(make_entry(name, delay, keeps_idle, hero, figure));
        return true;
    };
    if (won) {
        const bool defeat = append(duel_animation_folder + "opponent_defeat", end, false, false, true);
        append(duel_animation_folder + "you_win", defeat ? end + 2.0f : end, false, true, false);
    } else {
        append(duel_animation_folder + "you_lose", end, true, true, false);
    }
}

void DuelRoundSpellsRenderable::on_update(float dt)
{
    ScopeProfiler scope("DuelRoundSpellsRenderable::on_update");
    show_idle_ = true;
    // Released damage lasts for a single update; a reader that skips one misses the hit.
    released_.clear();
    if (finished && !outcome_queued_)
        queue_outcome();
    bool released_one = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->delay > 0.0f) {
            // Clamped to exactly 0, which on_draw() compares against. The entry starts to advance
            // on the next update, and the rest of dt is dropped.
            it->delay = std::max(0.0f, it->delay - dt);
            ++it;
            continue;
        }
        // One hit lands per frame; a hit that waits for its turn stays in
        // the timeline until it has landed, so that no damage goes unshown.
        bool waiting_hit = false;
        if (!it->damage.empty()) {
            if (released_one) {
                waiting_hit = true;
            } else {
                released_ = std::move(it->damage);
                // A moved-from map has no guaranteed content; clearing it makes sure the same hit
                // isn't released twice.
                it->damage.clear();
                released_one = true;
            }
        }
        it->animation->update(dt);
        // An entry with no play time is removed on its first update after the delay, but a waiting
        // hit stays even if its animation has run out.
        if (!waiting_hit && !(duration(*it) > it->animation->get_time())) {
            it = entries_.erase(it);
            continue;
        }
        if (!it->keeps_idle)
            show_idle_ = false;
        ++it;
    }
    if (entries_.empty())
        kill();
}

void DuelRoundSpellsRenderable::on_draw(Kivo::Graphics& g)
{
    for (const Entry& entry : entries_)
        if (entry.delay == 0.0f)
            entry.animation->draw(g);
}

// Each hit carries damage for one defender, so at most one of the two getters is above zero after
// an update.
float DuelRoundSpellsRenderable::hero_damage() const
{
    const auto found = released_.find(hero_side);
    return found == released_.end() ? 0.0f : found->second;
}

float DuelRoundSpellsRenderable::opponent_damage() const
{
    const auto found = released_.find(opponent_side);
    return found == released_.end() ? 0.0f : found->second;
}

// ---- the damage number -------------------------------------------------------------

std::u16string AttackedValueRenderable::text_of(float value)
{
    // The minus sign is added here, so the value is expected as positive damage: 12 becomes "-12".
    return u"-" + widen(std::to_string(round_to_int(value)));
}

AttackedValueRenderable::AttackedValueRenderable(const Scene& scene, float value, const std::string& node)
    : FloatValueRenderable(scene, duel_animation_folder + "damage_value", text_of(value), node,
                           common_property_manager_id)
{
}

AttackedValueRenderable::AttackedValueRenderable(const quobel::a3d::AnimationRef& animation, float value,
                                                 const std::string& node,
                                                 const std::shared_ptr<BaseFontLoader>& fonts)
    : FloatValueRenderable(animation, text_of(value), node, common_property_manager_id, fonts)
{
}

} // namespace vanto::quobel_game::vor_lane
