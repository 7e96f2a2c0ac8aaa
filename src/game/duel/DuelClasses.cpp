#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/duel/DuelSpells.h"
#include "game/tasks/SavedParts.h"

namespace vanto::quobel_game::vor_lane {

namespace {

const SavedClass<DuelOpponentsSceneObject> duel_opponents_scene_object("DuelOpponentsSceneObject");
const SavedClass<AttackDuelSpell> attack_duel_spell("AttackDuelSpell");
const SavedClass<DefenceDuelSpell> defence_duel_spell("DefenceDuelSpell");
const SavedClass<HealDuelSpell> heal_duel_spell("HealDuelSpell");
const SavedClass<ChangeManaDuelSpell> change_mana_duel_spell("ChangeManaDuelSpell");

// A base's version word, read back without a test.
void skip_base_version(io::IStream& stream)
{
    std::uint32_t version = 0;
    stream.read_u32(version);
}

} // namespace

void DuelOpponentsSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    write_scene_object_part(stream);
}

void DuelOpponentsSceneObject::read(io::IStream& stream)
{
    read_version(stream, version);
    if (stream.good())
        read_scene_object_part(stream);
}

void BaseDuelSpell::write(io::OStream& stream) const
{
    stream.write_u32(0);
}

void BaseDuelSpell::read(io::IStream& stream)
{
    skip_base_version(stream);
}

void DurationDuelSpell::write(io::OStream& stream) const
{
    stream.write_u32(0);
    BaseDuelSpell::write(stream);
}

void DurationDuelSpell::read(io::IStream& stream)
{
    skip_base_version(stream);
    BaseDuelSpell::read(stream);
}

#define VORLANE_DUEL_SPELL_PARTS(Kind)                                                                                 \
    void Kind::write(io::OStream& stream) const                                                                        \
    {                                                                                                                  \
        stream.write_u32(version);                                                                                     \
        DurationDuelSpell::write(stream);                                                                              \
    }                                                                                                                  \
    void Kind::read(io::IStream& stream)                                                                               \
    {                                                                                                                  \
        read_version(stream, version);                                                                                 \
        if (stream.good())                                                                                             \
            DurationDuelSpell::read(stream);                                                                           \
    }

VORLANE_DUEL_SPELL_PARTS(AttackDuelSpell)
VORLANE_DUEL_SPELL_PARTS(DefenceDuelSpell)
VORLANE_DUEL_SPELL_PARTS(HealDuelSpell)
VORLANE_DUEL_SPELL_PARTS(ChangeManaDuelSpell)

#undef VORLANE_DUEL_SPELL_PARTS

bool duel_classes_linked()
{
    return true;
}

} // namespace vanto::quobel_game::vor_lane
