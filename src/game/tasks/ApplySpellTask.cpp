/*
 * Counts the spell events that match the goal and marks the task complete when enough have come.
 * Activation binds the goal keys and then subscribes on_action(), which does the counting, and the
 * running count is saved after the base part so that a loaded task carries on from it.
 */
#include "game/tasks/ApplySpellTask.h"

#include "game/base/GameEvents.h"
#include "game/base/DesignPickers.h"
#include "game/tasks/EventTaskHelpers.h"
#include "game/tasks/SavedParts.h"

namespace vanto::quobel_game::vor_lane {

using namespace task_helpers;

void ApplySpellTaskSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    BaseTaskSceneObject::write(stream);
    stream.write_u32(applied_count);
}

void ApplySpellTaskSceneObject::read(io::IStream& stream)
{
    read_untested_version(stream);
    if (!stream.good())
        return;
    BaseTaskSceneObject::read(stream);
    // Read into a local first, so a save that ends before the count leaves applied_count as it
    // was.
    std::uint32_t applied = 0;
    if (stream.read_u32(applied))
        applied_count = applied;
}

void ApplySpellTaskSceneObject::activate()
{
    BaseTaskSceneObject::activate();
    bind_text(property_holder, "spell_group", spell_group);
    bind_text(property_holder, "spell_name", spell_name);
    bind_count(property_holder, "count", 1, count);
    register_group_selecters(property_holder.get(), "spell_group", "spell_name", "spell_groups", "spell");
    action_registrator = listen(*this, spell_applied_id, [this](const logic::BaseAction& a) { on_action(a); });
}

void ApplySpellTaskSceneObject::deactivate()
{
    deactivate_with_registrator();
}

void ApplySpellTaskSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.id != spell_applied_id || complete)
        return;
    // The framework's record: the spell's group ("global" for the map's own
    // spells) and its name.
    const auto& applied = static_cast<const logic::SpellAppliedAction&>(action);
    // An empty name or group matches everything: group "global" without a name counts each of the
    // map's own spells.
    if ((spell_name.empty() || spell_name == applied.spell) && (spell_group.empty() || spell_group == applied.kind))
        ++applied_count;
    complete = applied_count >= count;
}

std::u16string ApplySpellTaskSceneObject::description() const
{
    const quobel::Skin::Replacements replacements{
        {u"%name%", skin_text("root/spell_names/@" + spell_name)},
        {u"%count%", decimal(count)},
    };
    // A named spell with a count of 3 gives "root/tasks/@apply_spell_count"; a count of 1 leaves
    // the suffix off.
    std::string key = spell_name.empty() ? "root/tasks/@apply_any_spell" : "root/tasks/@apply_spell";
    if (count > 1)
        key += "_count";
    return skin_format(key, replacements);
}

} // namespace vanto::quobel_game::vor_lane
