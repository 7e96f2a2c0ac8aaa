#pragma once

// The spells cast in a duel: attacks and defences by element, heals and
// changes of magic units, each lasting some rounds.  A spell of the spells
// catalogue lists its duel spells under its battle node; each is made from
// that node, scaled by its caster's stats, counts its rounds down and
// writes its effects into a side's round effects.  Every spell writes its
// own version, then the part of each base down to BaseDuelSpell.

#include "vanto/io/Object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel {
class QuobelPropertyHolder;
}

namespace vanto::quobel_game::vor_lane {

class DuelParticipant;

// What one side undergoes in one round; entries start at 0.
struct DuelRoundEffects {
    std::map<std::string, float> defence;      // by element
    std::map<std::string, float> attack;       // by element
    std::map<std::string, float> stat_changes; // "morale", "magic_units"

    // The attack of the element less its defence, never below 0; the attack
    // itself where there is no defence, and 0 where there is no attack.
    float element_damage(const std::string& element) const;
    // The damage of every attacking element.
    float total_damage() const;
};

float abs_float(float value);

class BaseDuelSpell : public io::Object {
public:
    BaseDuelSpell() = default;
    // A copy takes every value and the owner (until its participant binds
    // it) but not the node's binding: the node's updaters write into the
    // spell they were made for, so a copy keeps the values it was made with,
    // as a spell read from a save does.
    BaseDuelSpell(const BaseDuelSpell& other);
    BaseDuelSpell& operator=(const BaseDuelSpell& other);
    ~BaseDuelSpell() override;

    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;

    virtual std::u16string description() = 0;
    // Called at the end of every round the spell is active in: the rounds
    // left before the call.
    virtual std::uint32_t next_round() = 0;
    virtual void apply_to_self(DuelRoundEffects& effects) = 0;
    virtual void apply_to_opponent(DuelRoundEffects& effects) = 0;
    virtual bool is_finished() = 0;

    const std::string& path() const { return path_; }
    DuelParticipant* owner() const { return owner_; }
    void set_owner(DuelParticipant* owner) { owner_ = owner; }

protected:
    // Binds the spell to its node in the scene's property manager (when
    // that manager exists).
    void bind(const std::string& scene, const std::string& path);
    quobel::QuobelPropertyHolder* holder() const { return holder_.get(); }
    // The owner's stat; 0 without an owner or such a stat.
    float owner_stat(const char* name) const;
    // stat / max_stat, 0 when the maximum is 0 or less.
    float owner_ratio(const char* stat, const char* max_stat) const;

private:
    DuelParticipant* owner_ = nullptr;
    std::string path_;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder_;
};

// A spell that lasts some rounds; the caster's charm lengthens it once.
class DurationDuelSpell : public BaseDuelSpell {
public:
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;

    std::uint32_t next_round() override;
    bool is_finished() override;
    std::uint32_t effective_duration();

    std::uint32_t duration() const { return duration_; }
    bool duration_computed() const { return duration_computed_; }

protected:
    void bind_duration();

private:
    std::uint32_t duration_ = 0;
    bool duration_computed_ = false;
};

// Attacks and defences of an element.
class ElementDuelSpell : public DurationDuelSpell {
public:
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
    const std::string& type() const { return type_; }
    float value() const { return value_; }
    void make(const std::string& scene, const std::string& path);

protected:
    std::u16string describe(const std::string& group);

private:
    std::string type_;
    float value_ = 0.0f;
};

// Heals and changes of magic units.
class ValueDuelSpell : public DurationDuelSpell {
public:
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
    float value() const { return value_; }
    void make(const std::string& scene, const std::string& path);

protected:
    std::u16string describe(const std::string& group, const std::string& attribute, float shown_value);

private:
    float value_ = 0.0f;
};

class AttackDuelSpell : public ElementDuelSpell {
public:
    static constexpr std::uint32_t version = 0;
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
    std::u16string description() override;
    void apply_to_self(DuelRoundEffects& effects) override;
    void apply_to_opponent(DuelRoundEffects& effects) override;
    // value + trunc(intellect / max_intellect x value).
    float attack_value() const;
};

class DefenceDuelSpell : public ElementDuelSpell {
public:
    static constexpr std::uint32_t version = 0;
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
    std::u16string description() override;
    void apply_to_self(DuelRoundEffects& effects) override;
    void apply_to_opponent(DuelRoundEffects& effects) override;
    // value + intellect / max_intellect x value.
    float defence_value() const;
};

class HealDuelSpell : public ValueDuelSpell {
public:
    static constexpr std::uint32_t version = 0;
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
    std::u16string description() override;
    void apply_to_self(DuelRoundEffects& effects) override;
    void apply_to_opponent(DuelRoundEffects& effects) override;
};

class ChangeManaDuelSpell : public ValueDuelSpell {
public:
    static constexpr std::uint32_t version = 0;
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
    std::u16string description() override;
    void apply_to_self(DuelRoundEffects& effects) override;
    void apply_to_opponent(DuelRoundEffects& effects) override;
};

// A new duel spell of the kind ("attack", "defence", "heal", "change_mana";
// trailing blanks ignored) bound to its node under the spell's battle node;
// empty for any other kind.
std::shared_ptr<BaseDuelSpell> create_duel_spell(const std::string& scene, const std::string& kind,
                                                 const std::string& spell);
// The description lines of the spell's duel spells; the spell's global
// description when it has none.
void read_duel_spells(std::vector<std::u16string>& out, const std::string& scene, const std::string& spell);

// Links the factories of the duel classes into every program that calls it;
// always true.
bool duel_classes_linked();

} // namespace vanto::quobel_game::vor_lane
