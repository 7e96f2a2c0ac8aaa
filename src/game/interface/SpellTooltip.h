#pragma once

// The tooltip of a spell: its name, a line for each of its duel effects
// (or its description when it has none) and the magic it needs, drawn once
// into a picture inside the common info frame.  The spell list adds the
// spell's requirements and places the tooltip itself; the duel screen gets
// it unplaced, with no requirement lines.

#include "game_framework/screens/SpotsPanel.h"

#include <memory>
#include <string>

namespace vanto::quobel {
class Tooltip;
}

namespace vanto::quobel_game::vor_lane {

class Scene;
struct SpellDataProp;

// The layout node of the spell tooltip.
std::string spell_tooltip_layout_path();

// Adds the title, the description lines and the magic line of the spell to
// the panel and returns the y below the last line.  The list's lines stand
// one under the other, "desc_lines_offset" apart; the duel's lines step
// "desc_offset_y" each, whatever their heights.
long long add_spell_tooltip_lines(gui::SpotsPanel& panel, Scene& scene, const SpellDataProp& spell, bool list_lines);

// The duel screen's tooltip of the spell: sized to its content, without a
// parent or a place, owning its picture.
std::shared_ptr<quobel::Tooltip> create_spell_tooltip_info(Scene& scene, const SpellDataProp& spell);

} // namespace vanto::quobel_game::vor_lane
