/*
 * Builds duel spells from property nodes, saves and loads them, counts down their rounds and turns
 * them into entries of a DuelRoundEffects. create_duel_spell picks the class by kind, and make
 * binds the node and reads its values. The owner has to be set before the first question about the
 * duration, because the charm bonus is worked out once, at that moment. The intellect bonus of
 * attacks and defences is instead worked out afresh each time they act. Effects are added to what
 * is already there, so several spells in one round build up.
 */
#include "game/duel/DuelSpells.h"

#include "game/base/GamePaths.h"
#include "game/duel/DuelParticipant.h"
#include "game/scene/SceneObject.h"
#include "game/tasks/SavedParts.h"
#include "game_framework/NamedProperties.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/ValueUpdater.h"

#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

// Reads the version and drops it unchecked. It still has to be consumed, or the fields after it
// would be read four bytes too early.
void skip_version(io::IStream& stream)
{
    std::uint32_t version = 0;
    stream.read_u32(version);
}

std::u16string spell_decimal(long long value)
{
    return widen(std::to_string(value));
}

// Without a skin the bare key is shown and the replacements are not used.
std::u16string format(const std::string& key, const quobel::Skin::Replacements& replacements)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->format_text(key, replacements) : widen(key);
}

std::string trim_right(const std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                       text[end - 1] == '\n'))
        --end;
    return text.substr(0, end);
}

} // namespace

// --- Round effects ------------------------------------------------------------

float DuelRoundEffects::element_damage(const std::string& element) const
{
    const auto attacked = attack.find(element);
    if (attacked == attack.end())
        return 0.0f;
    const auto defended = defence.find(element);
    if (defended == defence.end())
        return attacked->second;
    const float damage = attacked->second - defended->second;
    return damage < 0.0f ? 0.0f : damage;
}

// Each element is cut off at 0 by itself, so spare defence in one does not help another: attacks
// of 10 and 3 against defences of 4 and 9 give 6 + 0 = 6.
float DuelRoundEffects::total_damage() const
{
    float total = 0.0f;
    for (const auto& entry : attack)
        total += element_damage(entry.first);
    return total;
}

float abs_float(float value)
{
    return std::fabs(value);
}

// --- Base ---------------------------------------------------------------------

BaseDuelSpell::BaseDuelSpell(const BaseDuelSpell& other) : owner_(other.owner_), path_(other.path_) {}

BaseDuelSpell& BaseDuelSpell::operator=(const BaseDuelSpell& other)
{
    if (this != &other) {
        owner_ = other.owner_;
        path_ = other.path_;
        // The old binding belongs to the former path, so it is dropped and the spell continues
        // with plain values.
        holder_.reset();
    }
    return *this;
}

BaseDuelSpell::~BaseDuelSpell() = default;

// The path is kept even when the scene has no manager. holder() is then null on a new spell, and
// the make methods leave the values at their defaults.
void BaseDuelSpell::bind(const std::string& scene, const std::string& path)
{
    path_ = path;
    if (quobel::PropertyManagers::find_by_id(scene))
        holder_ = std::make_shared<quobel::QuobelPropertyHolder>(path, scene);
}

float BaseDuelSpell::owner_stat(const char* name) const
{
    return owner_ != nullptr ? owner_->stat(name) : 0.0f;
}

float BaseDuelSpell::owner_ratio(const char* stat, const char* max_stat) const
{
    const float max = owner_stat(max_stat);
    return max > 0.0f ? owner_stat(stat) / max : 0.0f;
}

// Neither the owner nor the binding is written, so a newly loaded spell gets no stat bonuses until
// set_owner is called.
void BaseDuelSpell::write(io::OStream& stream) const
{
    stream.write_u32(0);
    stream << path_;
}

void BaseDuelSpell::read(io::IStream& stream)
{
    skip_version(stream);
    stream >> path_;
}

// --- Duration -----------------------------------------------------------------

void DurationDuelSpell::bind_duration()
{
    if (holder())
        duration_ = static_cast<std::uint32_t>(
            holder()->get_int("duration", 0, properties::make_value_updater(duration_)));
}

void DurationDuelSpell::write(io::OStream& stream) const
{
    stream.write_u32(0);
    BaseDuelSpell::write(stream);
    stream.write_u32(duration_);
    // Saved along with the duration so that a spell already lengthened by charm is not lengthened
    // again after loading.
    stream << static_cast<std::uint8_t>(duration_computed_ ? 1 : 0);
}

void DurationDuelSpell::read(io::IStream& stream)
{
    skip_version(stream);
    BaseDuelSpell::read(stream);
    stream.read_u32(duration_);
    std::uint8_t computed = 0;
    stream.read_u8(computed);
    duration_computed_ = computed != 0;
}

// The first call replaces the base duration with the lengthened one, and later calls return what
// is left of it. With no owner at that first call the ratio is 0, and the bonus is not made up for
// later.
std::uint32_t DurationDuelSpell::effective_duration()
{
    if (duration_computed_)
        return duration_;
    // In float, step by step: 10 rounds at charm 70 of 100 last 17.
    const float d = static_cast<float>(duration_);
    duration_computed_ = true;
    const float bonus = owner_ratio("charm", "max_charm") * d;
    const float lengthened = std::trunc(d + bonus);
    // Written as a negated test so that a NaN also ends up as 0. The upper limit is needed because
    // converting a float of 2^32 or more to 32 bits is undefined.
    if (!(lengthened > 0.0f))
        duration_ = 0;
    else
        duration_ = lengthened >= 4294967296.0f ? 0xFFFFFFFFu : static_cast<std::uint32_t>(lengthened);
    return duration_;
}

// Fixes the lengthened duration first, then counts down from it: with 3 rounds left it returns 3
// and leaves 2. At 0 it stays at 0, since an unsigned decrement would wrap around.
std::uint32_t DurationDuelSpell::next_round()
{
    const std::uint32_t left = effective_duration();
    if (left > 0)
        --duration_;
    return left;
}

// Not a pure query: the first call may settle the charm bonus, so the owner must already be set.
bool DurationDuelSpell::is_finished()
{
    return effective_duration() == 0;
}

// --- Element and value spells -------------------------------------------------

void ElementDuelSpell::make(const std::string& scene, const std::string& path)
{
    // Must come first, because the reads below and in bind_duration go through the holder it
    // creates.
    bind(scene, path);
    if (holder()) {
        type_ = holder()->text("type", "", properties::make_value_updater(type_));
        value_ = holder()->get_float("value", 0.0f, properties::make_value_updater(value_));
    }
    bind_duration();
}

void ElementDuelSpell::write(io::OStream& stream) const
{
    DurationDuelSpell::write(stream);
    stream << type_ << value_;
}

void ElementDuelSpell::read(io::IStream& stream)
{
    DurationDuelSpell::read(stream);
    stream >> type_ >> value_;
}

std::u16string ElementDuelSpell::describe(const std::string& group)
{
    // A duration of 3 picks the type's "_duration" text, 1 or 0 the plain one. duration() is the
    // stored count, so describing a spell does not set off the charm bonus.
    const std::string attribute = type_ + (duration() > 1 ? "_duration" : "");
    return format(duel_spell_desc_key(group, attribute),
                  {{u"%value%", spell_decimal(round_to_int(value_))}, {u"%duration%", spell_decimal(duration())}});
}

void ValueDuelSpell::make(const std::string& scene, const std::string& path)
{
    bind(scene, path);
    if (holder())
        value_ = holder()->get_float("value", 0.0f, properties::make_value_updater(value_));
    bind_duration();
}

void ValueDuelSpell::write(io::OStream& stream) const
{
    DurationDuelSpell::write(stream);
    stream << value_;
}

void ValueDuelSpell::read(io::IStream& stream)
{
    DurationDuelSpell::read(stream);
    stream >> value_;
}

std::u16string ValueDuelSpell::describe(const std::string& group, const std::string& attribute, float shown_value)
{
    const std::string key = duel_spell_desc_key(group, attribute + (duration() > 1 ? "_duration" : ""));
    return format(key, {{u"%value%", spell_decimal(round_to_int(shown_value))}, {u"%duration%", spell_decimal(duration())}});
}

// --- The four kinds -----------------------------------------------------------

#define VORLANE_DUEL_SPELL_PARTS(Kind, Base)                                                                           \
    void Kind::write(io::OStream& stream) const                                                                        \
    {                                                                                                                  \
        stream.write_u32(version);                                                                                     \
        Base::write(stream);                                                                                           \
    }                                                                                                                  \
    void Kind::read(io::IStream& stream)                                                                               \
    {                                                                                                                  \
        skip_version(stream);                                                                                          \
        if (stream.good())                                                                                             \
            Base::read(stream);                                                                                        \
    }

// The parts nest, and reading must follow the same order. An attack is stored as its version, the
// duration part's version, the base part's version, the path, the duration, the computed flag, the
// type and the value. If the first version cannot be read, the base parts are left alone.
VORLANE_DUEL_SPELL_PARTS(AttackDuelSpell, ElementDuelSpell)
VORLANE_DUEL_SPELL_PARTS(DefenceDuelSpell, ElementDuelSpell)
VORLANE_DUEL_SPELL_PARTS(HealDuelSpell, ValueDuelSpell)
VORLANE_DUEL_SPELL_PARTS(ChangeManaDuelSpell, ValueDuelSpell)

#undef VORLANE_DUEL_SPELL_PARTS

float AttackDuelSpell::attack_value() const
{
    // Only the bonus is truncated, not the value. At intellect 50 of 100 a value of 15 gains 7 and
    // gives 22, while defence_value keeps the fraction and gives 22.5.
    return value() + std::trunc(owner_ratio("intellect", "max_intellect") * value());
}

std::u16string AttackDuelSpell::description()
{
    return describe("attack");
}

void AttackDuelSpell::apply_to_self(DuelRoundEffects&) {}

void AttackDuelSpell::apply_to_opponent(DuelRoundEffects& effects)
{
    effects.attack[type()] += attack_value();
}

float DefenceDuelSpell::defence_value() const
{
    return value() + owner_ratio("intellect", "max_intellect") * value();
}

std::u16string DefenceDuelSpell::description()
{
    return describe("defence");
}

void DefenceDuelSpell::apply_to_self(DuelRoundEffects& effects)
{
    effects.defence[type()] += defence_value();
}

void DefenceDuelSpell::apply_to_opponent(DuelRoundEffects&) {}

std::u16string HealDuelSpell::description()
{
    return describe("heal", "desc", value());
}

void HealDuelSpell::apply_to_self(DuelRoundEffects& effects)
{
    effects.stat_changes["morale"] += value();
}

void HealDuelSpell::apply_to_opponent(DuelRoundEffects&) {}

std::u16string ChangeManaDuelSpell::description()
{
    // The sign picks the text and the number is shown without it, so -5 reads as a decrease of 5.
    // A value of 0 uses the "decrease" text.
    return describe("change_mana", value() > 0.0f ? "increase" : "decrease", abs_float(value()));
}

void ChangeManaDuelSpell::apply_to_self(DuelRoundEffects& effects)
{
    // The sign decides who is touched: +10 refills the caster here, while -10 is added to the
    // other side's effects in apply_to_opponent. A value of 0 changes nobody.
    if (value() > 0.0f)
        effects.stat_changes["magic_units"] += value();
}

void ChangeManaDuelSpell::apply_to_opponent(DuelRoundEffects& effects)
{
    if (value() < 0.0f)
        effects.stat_changes["magic_units"] += value();
}

// --- Making and describing ----------------------------------------------------

std::shared_ptr<BaseDuelSpell> create_duel_spell(const std::string& scene, const std::string& kind,
                                                 const std::string& spell)
{
    const std::string name = trim_right(kind);
    const std::string path = duel_spell_battle_path(scene, spell) + "/" + kind;
    if (name == "attack" || name == "defence") {
        // Held as ElementDuelSpell because make is not part of BaseDuelSpell; the value spells
        // below have their own version of it.
        std::shared_ptr<ElementDuelSpell> made;
        if (name == "attack")
            made = std::make_shared<AttackDuelSpell>();
        else
            made = std::make_shared<DefenceDuelSpell>();
        made->make(scene, path);
        return made;
    }
    if (name == "heal" || name == "change_mana") {
        std::shared_ptr<ValueDuelSpell> made;
        if (name == "heal")
            made = std::make_shared<HealDuelSpell>();
        else
            made = std::make_shared<ChangeManaDuelSpell>();
        made->make(scene, path);
        return made;
    }
    return {};
}

// The spells made here live only long enough to be described. They have no owner, so the lines
// show the catalogue's own values and durations, without any bonus from stats.
void read_duel_spells(std::vector<std::u16string>& out, const std::string& scene, const std::string& spell)
{
    out.clear();
    const std::string battle = duel_spell_battle_path(scene, spell);
    if (properties::PropertyManager* manager = quobel::PropertyManagers::find_by_id(scene);
        manager != nullptr && manager->find(battle) != nullptr) {
        quobel::QuobelPropertyHolder holder(battle, scene);
        for (const std::string& kind : split_list(holder.text("spells", "")))
            if (std::shared_ptr<BaseDuelSpell> made = create_duel_spell(scene, kind, spell))
                out.push_back(made->description());
    }
    // Also reached when the node lists only unknown kinds, so the caller gets at least one line.
    if (out.empty()) {
        quobel::Skin* skin = quobel::Skin::instance();
        out.push_back(skin ? skin->text(global_spell_desc_key(spell)) : widen(global_spell_desc_key(spell)));
    }
}

} // namespace vanto::quobel_game::vor_lane
