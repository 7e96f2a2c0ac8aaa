#pragma once

// The names the duel screens and the spell-casting screen share: the spell
// group of duel spells, the controls of their layouts, the cursor and the
// answers of their dialogs, and their layout paths.

#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"

#include <string>

namespace vanto::quobel_game::vor_lane {

inline const std::string duel_spell_group{"duel"};
inline const std::string spells_book_control_name{"spells_book_control"};
inline const std::string spells_book_button_name{"spells_book_button"};
inline const std::string skip_button_name{"skip_button"};
inline const std::string stat_control_name{"stat_control"};
// The cursor, the buttons and the answer are GameEvents.h's.

// The duel's duel stats beside the two of GameEvents.h.
inline const std::string discipline_stat{"discipline"};
inline const std::string charm_stat{"charm"};
inline const std::string intellect_stat{"intellect"};
inline const std::string max_discipline_stat{"max_discipline"};
inline const std::string max_charm_stat{"max_charm"};
inline const std::string max_intellect_stat{"max_intellect"};

inline std::string duel_effects_layout_path()
{
    return game_screens_layout_root() + "/duel_2/effects";
}

inline std::string duel_prepare_screen_layout_path()
{
    return game_screens_layout_root() + "/duel/prepare_screen";
}

} // namespace vanto::quobel_game::vor_lane
