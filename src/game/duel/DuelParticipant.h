#pragma once

// One side of the duel in progress: the hero or the opponent, with its duel
// stats, its active duel spells (one per spell node: a spell cast again
// replaces its earlier duel spells), the spells of this round and the items
// chosen for the duel.  Copies share their spells.

#include "game/duel/DuelSpells.h"
#include "vanto/util/SortedVectorMap.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vanto::io {
class IStream;
class OStream;
} // namespace vanto::io

namespace vanto::quobel_game::vor_lane {

class DuelParticipant {
public:
    static constexpr std::uint32_t version = 1;

    DuelParticipant() = default;
    explicit DuelParticipant(std::string name) : name_(std::move(name)) {}
    DuelParticipant(const DuelParticipant& other);
    DuelParticipant& operator=(const DuelParticipant& other);

    const std::string& name() const { return name_; }
    // 0 for a stat the side lacks.
    float stat(const std::string& name) const;
    const vanto::SortedVectorMap<std::string, float>& stats() const { return stats_; }
    // Adds the value to the stat (0 when missing) and keeps it at 0 or more.
    void add_stat(const std::string& name, float value);
    void set_stat(const std::string& name, float value) { stats_[name] = value; }

    void add_spell(const std::shared_ptr<BaseDuelSpell>& spell);
    void add_item(const std::string& group, const std::string& name);
    const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

    void apply_spells_to_self(DuelRoundEffects& effects);
    void apply_spells_to_opponent(DuelRoundEffects& effects);
    // The stat changes, then the damage off morale; nothing below 0.
    void apply_effects(const DuelRoundEffects& effects);
    // Counts every active spell's round down and drops the finished ones.
    void end_round();

    void active_spell_keys(std::vector<std::string>& out) const;
    std::shared_ptr<BaseDuelSpell> find_active_spell(const std::string& path) const;
    const std::map<std::string, std::shared_ptr<BaseDuelSpell>>& active_spells() const { return active_spells_; }
    bool added_this_round(const BaseDuelSpell* spell) const { return added_this_round_.count(spell) != 0; }
    void rebind_spells();

    // Version 1: name, stats, active spells, items.  Version 0 has no items;
    // an item count of -2 is followed by the real count.  Counts are bounded
    // by the bytes left, and a spell of another class fails the read.
    void write(io::OStream& stream) const;
    void read(io::IStream& stream);

private:
    std::string name_;
    vanto::SortedVectorMap<std::string, float> stats_;
    std::map<std::string, std::shared_ptr<BaseDuelSpell>> active_spells_;
    std::set<const BaseDuelSpell*> added_this_round_;
    std::vector<std::pair<std::string, std::string>> items_;
};

} // namespace vanto::quobel_game::vor_lane
