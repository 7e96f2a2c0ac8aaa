#pragma once

// The rules of one duel round over a host that the duel screen implements:
// both sides pay the mana of their spells (or skip and regain some), the
// cast spells become duel spells, worn clothing and chosen goods add their
// defences, the active spells act, morale takes the damage, the results go
// back to the hero and the duel is won, lost or goes on.

#include "game/duel/DuelParticipant.h"
#include "game/session/ScreenMakers.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vanto::quobel_game::vor_lane {

// An opponent of the stadium as its record in the level tells it.
struct DuelTutorialFlags;

// What the duel's rules ask of the duel screen they open: its close, and
// the first game's hints it shows once each (null: none).
class DuelWindow : public ClosingScreen {
public:
    virtual void set_hint_flags(DuelTutorialFlags* flags) = 0;
};

struct DuelOpponentRecord {
    std::string name;
    float win_prize = 0.0f;
    float magic_units = 0.0f;
    float morale = 0.0f;
    float discipline = 0.0f; // a percentage
    std::vector<std::string> strategy;
    float charm = 0.0f;
    float intellect = 0.0f;
};

// The duel in progress; the sides stay after the duel until the next one.
struct DuelState {
    bool in_progress = false;
    std::uint32_t round = 0;
    DuelParticipant hero{"hero"};
    DuelParticipant opponent;
};

using ElementTable = std::map<std::string, float>;

class DuelRoundHost {
public:
    virtual ~DuelRoundHost() = default;

    // The screen.
    virtual std::string opponent_name() const = 0;
    virtual float skip_round_mana_prc() const = 0;
    // Clears the shields panel's round-over flag.
    virtual void begin_round() = 0;
    // Makes a new round animation and starts it.
    virtual void start_round_animation(const DuelRoundEffects& hero, const DuelRoundEffects& opponent,
                                       bool hero_skipped) = 0;
    // finished with won or lost; the round animation shows it when one runs.
    virtual void finish_duel(bool won, bool animated) = 0;

    // The scene.
    virtual std::string scene_name() const = 0;
    virtual DuelState& duel_state() = 0;
    virtual const DuelOpponentRecord* find_opponent(const std::string& name) const = 0;
    // The next regular opponent, unless a special one is selected.
    virtual void next_opponent() = 0;
    virtual void select_special_opponent(const std::string& name) = 0;
    // The mana a duel spell of the catalogue costs; none for an unknown one.
    virtual std::optional<float> spell_use_units(const std::string& spell) const = 0;
    // The defences of every worn clothing item, in catalogue order.
    virtual std::vector<ElementTable> worn_clothing_defences() const = 0;
    // The defence of a goods item; none for one the catalogue lacks.
    virtual std::optional<ElementTable> goods_defence(const std::string& group, const std::string& name) const = 0;
    virtual void dispatch_duel_win() = 0;

    // The hero.
    virtual float hero_stat(const std::string& name) const = 0;
    virtual float hero_stat_max(const std::string& name) const = 0;
    virtual float hero_max_magic_units() const = 0;
    virtual float hero_max_morale() const = 0;
    virtual float hero_magic_units() const = 0;
    virtual void set_hero_morale(float value) = 0;
    virtual void set_hero_magic_units(float value) = 0;
    virtual float hero_money() const = 0;
    virtual void set_hero_money(float value) = 0;
    virtual void add_total_earned(float value) = 0;
};

// u - u x (d / dmax) x 0.5, times 1.15 with the hint; a maximum of 0 or
// less gives no discount.
float duel_spell_cost(float use_units, float discipline, float max_discipline, bool hint);

void resolve_duel_round(DuelRoundHost& host, std::string opponent_spell, std::string hero_spell, bool hint_used);
// The strategy entry of the round (round mod its length); empty without one.
std::string choose_opponent_spell(DuelRoundHost& host);
// An immediate win: "duel_win", the duel ends and the next regular opponent
// comes.
void cheat_duel_win(DuelRoundHost& host);
// Whether some of the spells costs more than the hero's magic units, the
// hint's factor included.
bool any_spell_not_enough_mana(const DuelRoundHost& host, const std::vector<std::string>& spells);
// The prize of a won duel, paid when its result is closed: full morale, the
// money (and the total earned by as much as it rose), no special opponent.
void pay_duel_prize(DuelRoundHost& host);

// The regular opponent after the one at index: the next one, and cycle_to
// after the last.
std::size_t next_regular_index(std::size_t index, std::size_t count, std::size_t cycle_to);

} // namespace vanto::quobel_game::vor_lane
