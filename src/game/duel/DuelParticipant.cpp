/*
 * Keeps one side of a duel and carries it through rounds and saves. Active spells add their work
 * to a DuelRoundEffects, apply_effects turns such a sum into stat changes and lost morale, and
 * end_round ages the spells and drops the spent ones. Spells are keyed by path and never stored
 * null, which lets the loops call them unchecked, and each is told which participant owns it.
 */
#include "game/duel/DuelParticipant.h"

#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/io/SharedRefs.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

// The least a stat takes: an empty name and the value.
constexpr std::uint32_t stat_min_bytes = 8;
// An empty path and the reference's tag.
constexpr std::uint32_t spell_min_bytes = 8;
// The version word and two empty names.
constexpr std::uint32_t item_min_bytes = 12;

} // namespace

// A copy shares the spell objects, and copying leaves their owner as it was; rebind_spells makes
// the side it is called on their owner.
DuelParticipant::DuelParticipant(const DuelParticipant& other) = default;
DuelParticipant& DuelParticipant::operator=(const DuelParticipant& other) = default;

float DuelParticipant::stat(const std::string& name) const
{
    const auto found = stats_.find(name);
    return found == stats_.end() ? 0.0f : found->second;
}

void DuelParticipant::add_stat(const std::string& name, float value)
{
    // The lookup creates a missing stat at 0, so a change of -3 to an unknown name leaves a stored
    // 0.
    float& stat = stats_[name];
    stat += value;
    if (stat < 0.0f)
        stat = 0.0f;
}

void DuelParticipant::add_spell(const std::shared_ptr<BaseDuelSpell>& spell)
{
    if (!spell)
        return;
    // The path is the key, so an active spell with the same path gives way to this one. The set
    // below holds plain addresses that are compared and never followed.
    active_spells_[spell->path()] = spell;
    spell->set_owner(this);
    added_this_round_.insert(spell.get());
}

void DuelParticipant::add_item(const std::string& group, const std::string& name)
{
    items_.emplace_back(group, name);
}

void DuelParticipant::apply_spells_to_self(DuelRoundEffects& effects)
{
    for (auto& [path, spell] : active_spells_)
        spell->apply_to_self(effects);
}

void DuelParticipant::apply_spells_to_opponent(DuelRoundEffects& effects)
{
    for (auto& [path, spell] : active_spells_)
        spell->apply_to_opponent(effects);
}

void DuelParticipant::apply_effects(const DuelRoundEffects& effects)
{
    // The order matters because each add stops at 0. With morale 10, a change of +5 and damage of
    // 12, this order leaves 3; taking the damage first would stop at 0 and end at 5.
    for (const auto& [name, change] : effects.stat_changes)
        add_stat(name, change);
    const float damage = effects.total_damage();
    if (damage > 0.0f)
        add_stat("morale", -damage);
}

void DuelParticipant::end_round()
{
    // Cleared before spells are erased, so no address of a spell freed below stays in the set. A
    // spell added this round is counted down with the rest.
    added_this_round_.clear();
    for (auto& [path, spell] : active_spells_)
        spell->next_round();
    for (auto it = active_spells_.begin(); it != active_spells_.end();) {
        if (it->second->is_finished())
            it = active_spells_.erase(it);
        else
            ++it;
    }
}

void DuelParticipant::active_spell_keys(std::vector<std::string>& out) const
{
    out.clear();
    for (const auto& entry : active_spells_)
        out.push_back(entry.first);
}

std::shared_ptr<BaseDuelSpell> DuelParticipant::find_active_spell(const std::string& path) const
{
    const auto found = active_spells_.find(path);
    return found == active_spells_.end() ? nullptr : found->second;
}

void DuelParticipant::rebind_spells()
{
    for (auto& entry : active_spells_)
        entry.second->set_owner(this);
}

// The layout is positional: read takes the fields back in exactly this order, so a change here
// needs a matching one there, told apart by the version.
void DuelParticipant::write(io::OStream& stream) const
{
    stream.write_u32(version);
    stream << name_;
    stream.write_u32(static_cast<std::uint32_t>(stats_.size()));
    for (const auto& [name, value] : stats_)
        stream << name << value;
    stream.write_u32(static_cast<std::uint32_t>(active_spells_.size()));
    for (const auto& [path, spell] : active_spells_)
        stream << path << spell;
    stream.write_u32(static_cast<std::uint32_t>(items_.size()));
    for (const auto& [group, name] : items_) {
        stream.write_u32(0);
        stream << group << name;
    }
}

void DuelParticipant::read(io::IStream& stream)
{
    std::uint32_t read_version = 0;
    stream.read_u32(read_version);
    stream >> name_;
    stats_.clear();
    active_spells_.clear();
    added_this_round_.clear();
    // A body without items (version 0) leaves the side without any.
    items_.clear();
    std::uint32_t count = 0;
    if (stream.read_count(count, false, stat_min_bytes)) {
        // The reserve is capped: a count of 1000 sets aside room for 64, and the rest grows only
        // as entries really arrive.
        stats_.reserve(std::min<std::uint32_t>(count, 64));
        for (std::uint32_t i = 0; i < count && stream.good(); ++i) {
            // Written from the map in order: each is read where it goes, at
            // the end.
            auto& [name, value] = stats_.push_back_unsettled();
            stream >> name >> value;
            if (stream.good())
                stats_.settle_back();
            else
                stats_.drop_back();
        }
    }
    if (stream.good() && stream.read_count(count, false, spell_min_bytes))
        for (std::uint32_t i = 0; i < count && stream.good(); ++i) {
            std::string path;
            std::shared_ptr<BaseDuelSpell> spell;
            stream >> path >> spell;
            if (!stream.good())
                break;
            // A null would break the loops that call spells unchecked. The fail bit also makes the
            // items below be skipped.
            if (!spell) {
                stream.setstate(io::Stream::fail_bit);
                break;
            }
            // Paths were written in map order, so the end is the right hint; a repeated path keeps
            // the later spell.
            active_spells_.insert_or_assign(active_spells_.end(), std::move(path), std::move(spell));
        }
    if (stream.good() && read_version >= 1) {
        if (stream.read_count(count, true, item_min_bytes)) {
            items_.reserve(std::min<std::uint32_t>(count, 256));
            // Each item is read where the list keeps it; one the stream
            // fails in is dropped.
            for (std::uint32_t i = 0; i < count && stream.good(); ++i) {
                std::uint32_t item_version = 0;
                // The word is not used afterwards, but it must be taken off the stream or the
                // group would be read from the wrong place.
                stream.read_u32(item_version);
                auto& [group, name] = items_.emplace_back();
                stream >> group >> name;
                if (!stream.good())
                    items_.pop_back();
            }
        }
    }
    // Runs after a failed read too, so spells that did arrive have this side as owner.
    rebind_spells();
}

} // namespace vanto::quobel_game::vor_lane
