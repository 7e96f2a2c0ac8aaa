/*
 * Resolves a duel round by round through a DuelRoundHost, which supplies the catalogue, the hero's
 * stats and the shared DuelState. choose_opponent_spell picks by the round counter, which
 * resolve_duel_round advances after each round. Each side gathers its own DuelRoundEffects, and
 * these are applied only once both sides' spells have acted. A win or loss resets the state before
 * finish_duel tells the host; the prize is settled separately by pay_duel_prize.
 */
#include "game/duel/DuelRound.h"

#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/duel/DuelIds.h"
#include "game/scene/SceneObject.h"
#include "game_framework/NamedProperties.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/properties/PropertyManager.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

// The duel spells the spell's battle node lists.
std::vector<std::shared_ptr<BaseDuelSpell>> duel_spells_of(const std::string& scene, const std::string& spell)
{
    std::vector<std::shared_ptr<BaseDuelSpell>> spells;
    const std::string battle = duel_spell_battle_path(scene, spell);
    properties::PropertyManager* manager = quobel::PropertyManagers::find_by_id(scene);
    if (manager == nullptr)
        return spells;
    quobel::QuobelPropertyHolder holder(battle, scene);
    for (const std::string& kind : split_list(holder.text("spells", "")))
        if (std::shared_ptr<BaseDuelSpell> made = create_duel_spell(scene, kind, spell))
            spells.push_back(std::move(made));
    return spells;
}

void add_defence(DuelRoundEffects& effects, const ElementTable& table)
{
    for (const auto& [element, value] : table)
        effects.defence[element] += value;
}

void add_goods_defences(const DuelRoundHost& host, const DuelParticipant& side, DuelRoundEffects& effects)
{
    for (const auto& [group, name] : side.items())
        if (const std::optional<ElementTable> defence = host.goods_defence(group, name))
            add_defence(effects, *defence);
}

// A side without a morale entry counts as beaten. The test is for exactly 0, which works for the
// opponent because cap_stat has just raised anything negative to 0.
bool morale_gone(const DuelParticipant& side)
{
    const auto found = side.stats().find(morale_stat);
    return found == side.stats().end() || found->second == 0.0f;
}

// min(cap, value), then 0 or more.
void cap_stat(DuelParticipant& side, const std::string& name, float cap)
{
    float value = std::min(cap, side.stat(name));
    if (value < 0.0f)
        value = 0.0f;
    side.set_stat(name, value);
}

void end_duel(DuelState& state)
{
    state.in_progress = false;
    state.round = 0;
}

} // namespace

float duel_spell_cost(float use_units, float discipline, float max_discipline, bool hint)
{
    // Full discipline halves the price. 20 units at discipline 50 of 100 cost 20 - 20 x 0.5 x 0.5
    // = 15, and 17.25 with the hint.
    const float ratio = max_discipline > 0.0f ? discipline / max_discipline : 0.0f;
    float cost = use_units - use_units * ratio * 0.5f;
    if (hint)
        cost *= 1.15f;
    return cost;
}

void resolve_duel_round(DuelRoundHost& host, std::string opponent_spell, std::string hero_spell, bool hint_used)
{
    host.begin_round();
    DuelState& state = host.duel_state();
    const DuelOpponentRecord* record = host.find_opponent(host.opponent_name());
    // Used when the opponent has no record, and must live as long as record may point to it. Its
    // zeros mean no discount, no mana for skipping and caps of 0.
    const DuelOpponentRecord none;
    if (record == nullptr)
        record = &none;
    DuelRoundEffects hero_effects;
    DuelRoundEffects opponent_effects;
    bool hero_skipped = false;
    bool opponent_skipped = false;

    // The hero pays.
    const std::optional<float> hero_units = hero_spell.empty() ? std::nullopt : host.spell_use_units(hero_spell);
    const float hero_cost = hero_units ? duel_spell_cost(*hero_units, host.hero_stat(discipline_stat),
                                                         host.hero_stat_max(discipline_stat), hint_used)
                                       : 0.0f;
    // An empty name, a spell the catalogue lacks and one the hero cannot afford all end in the
    // skip branch. Mana equal to the cost is enough: 15 units pay for a cost of 15 and leave 0.
    if (hero_units && state.hero.stat(magic_units_stat) >= hero_cost) {
        state.hero.set_stat(magic_units_stat, std::max(0.0f, state.hero.stat(magic_units_stat) - hero_cost));
    } else {
        hero_skipped = true;
        hero_spell.clear();
        // The regained mana goes into the round's effects, not straight to the stat. The prc value
        // is a plain factor: 0.1 with a maximum of 80 gives 8.
        hero_effects.stat_changes[magic_units_stat] += host.hero_max_magic_units() * host.skip_round_mana_prc();
    }

    // The opponent pays; its discipline is a percentage.
    const std::optional<float> opponent_units =
        opponent_spell.empty() ? std::nullopt : host.spell_use_units(opponent_spell);
    const float opponent_cost =
        opponent_units ? duel_spell_cost(*opponent_units, record->discipline, 100.0f, false) : 0.0f;
    if (opponent_units && state.opponent.stat(magic_units_stat) >= opponent_cost) {
        state.opponent.set_stat(magic_units_stat,
                                std::max(0.0f, state.opponent.stat(magic_units_stat) - opponent_cost));
    } else {
        opponent_skipped = true;
        opponent_spell.clear();
        opponent_effects.stat_changes[magic_units_stat] += host.skip_round_mana_prc() * record->magic_units;
    }

    // The cast spells become duel spells.
    const std::string scene = host.scene_name();
    if (!hero_skipped)
        for (const auto& spell : duel_spells_of(scene, hero_spell))
            state.hero.add_spell(spell);
    if (!opponent_skipped)
        for (const auto& spell : duel_spells_of(scene, opponent_spell))
            state.opponent.add_spell(spell);

    // Defences of the worn clothing and the chosen goods.
    for (const ElementTable& table : host.worn_clothing_defences())
        add_defence(hero_effects, table);
    add_goods_defences(host, state.hero, hero_effects);
    add_goods_defences(host, state.opponent, opponent_effects);

    // The spells act, then the effects are applied.
    state.hero.apply_spells_to_self(hero_effects);
    state.opponent.apply_spells_to_self(opponent_effects);
    // From here each side writes into the other's effects. Both act before either apply_effects,
    // so a side beaten this round still gets its attack in.
    state.hero.apply_spells_to_opponent(opponent_effects);
    state.opponent.apply_spells_to_opponent(hero_effects);
    state.hero.apply_effects(hero_effects);
    state.opponent.apply_effects(opponent_effects);

    host.start_round_animation(hero_effects, opponent_effects, hero_skipped);

    state.hero.end_round();
    state.opponent.end_round();
    ++state.round;

    // The hero's results are capped on their way to the host, while the opponent is capped in the
    // duel state itself: morale 63 against a record of 50 becomes 50.
    host.set_hero_morale(std::min(host.hero_max_morale(), state.hero.stat(morale_stat)));
    host.set_hero_magic_units(std::min(host.hero_max_magic_units(), state.hero.stat(magic_units_stat)));
    cap_stat(state.opponent, morale_stat, record->morale);
    cap_stat(state.opponent, magic_units_stat, record->magic_units);

    // The opponent first: both at 0 is a win.
    if (morale_gone(state.opponent)) {
        host.dispatch_duel_win();
        end_duel(state);
        host.next_opponent();
        host.finish_duel(true, true);
    } else if (morale_gone(state.hero)) {
        end_duel(state);
        host.finish_duel(false, true);
    }
}

std::string choose_opponent_spell(DuelRoundHost& host)
{
    const DuelOpponentRecord* record = host.find_opponent(host.opponent_name());
    // The empty test also keeps the modulo below from dividing by 0. With three entries, round 4
    // picks entry 1. An empty result makes resolve_duel_round skip the opponent's turn.
    if (record == nullptr || record->strategy.empty())
        return {};
    return record->strategy[host.duel_state().round % record->strategy.size()];
}

// Takes the same steps as the win branch of resolve_duel_round, but passes animated as false
// because no round animation is started here.
void cheat_duel_win(DuelRoundHost& host)
{
    host.dispatch_duel_win();
    end_duel(host.duel_state());
    host.next_opponent();
    host.finish_duel(true, false);
}

bool any_spell_not_enough_mana(const DuelRoundHost& host, const std::vector<std::string>& spells)
{
    const float discipline = host.hero_stat(discipline_stat);
    const float max_discipline = host.hero_stat_max(discipline_stat);
    // Unknown spells are passed over and an empty list gives false. A cost equal to the mana is
    // affordable, matching the test in resolve_duel_round.
    for (const std::string& spell : spells)
        if (const std::optional<float> units = host.spell_use_units(spell))
            if (duel_spell_cost(*units, discipline, max_discipline, true) > host.hero_magic_units())
                return true;
    return false;
}

void pay_duel_prize(DuelRoundHost& host)
{
    const DuelOpponentRecord* record = host.find_opponent(host.opponent_name());
    host.set_hero_morale(host.hero_max_morale());
    const float before = host.hero_money();
    const float after = before + (record ? record->win_prize : 0.0f);
    host.set_hero_money(after);
    // Only a real rise counts as earned: a prize of 50 on top of 100 adds 50, while a prize of 0
    // adds nothing.
    if (after > before)
        host.add_total_earned(after - before);
    host.select_special_opponent("");
}

// With count 5 and cycle_to 2, index 4 leads to 2, so the wrap passes over entries 0 and 1.
// cycle_to is not checked against count.
std::size_t next_regular_index(std::size_t index, std::size_t count, std::size_t cycle_to)
{
    ++index;
    return index >= count ? cycle_to : index;
}

} // namespace vanto::quobel_game::vor_lane
