/*
 * Static SavedClass objects, built before main, pair each duel class with its name; a call to
 * duel_classes_linked makes a linker take this object file, and so those constructors, from a
 * static library.
 */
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

} // namespace

bool duel_classes_linked()
{
    return true;
}

} // namespace vanto::quobel_game::vor_lane
