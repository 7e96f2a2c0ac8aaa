#pragma once

// The spells cast in a duel.  Every spell writes its own version, then the
// part of each base down to BaseDuelSpell.

#include "vanto/io/Object.h"

#include <cstdint>

namespace vanto::quobel_game::vor_lane {

class BaseDuelSpell : public io::Object {
public:
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
};

// A spell that lasts some rounds.
class DurationDuelSpell : public BaseDuelSpell {
public:
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
};

#define VORLANE_DUEL_SPELL(Kind)                                                                                       \
    class Kind : public DurationDuelSpell {                                                                            \
    public:                                                                                                            \
        static constexpr std::uint32_t version = 0;                                                                    \
        void write(io::OStream& stream) const override;                                                                \
        void read(io::IStream& stream) override;                                                                       \
    }

VORLANE_DUEL_SPELL(AttackDuelSpell);
VORLANE_DUEL_SPELL(DefenceDuelSpell);
VORLANE_DUEL_SPELL(HealDuelSpell);
VORLANE_DUEL_SPELL(ChangeManaDuelSpell);

#undef VORLANE_DUEL_SPELL

// Links the factories of the duel classes into every program that calls it;
// always true.
bool duel_classes_linked();

} // namespace vanto::quobel_game::vor_lane
