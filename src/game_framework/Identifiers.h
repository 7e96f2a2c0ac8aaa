#pragma once

// The game framework's action identifiers and shared texts.  Identifiers are
// interned by name, so every unit that builds one of these names gets the
// same action; the intern table is made on first use, so the order in which
// units start does not matter.

#include "vanto/NameId.h"

#include <string>

namespace vanto::quobel_game {

// The game screen system's actions.
inline const vanto::NameId attach_game_id{"attach_game"};
inline const vanto::NameId detach_game_id{"detach_game"};
inline const vanto::NameId set_cursor_id{"set_cursor"};
inline const vanto::NameId pause_id{"pause"};
inline const vanto::NameId resume_id{"resume"};
// The game screen's.
inline const vanto::NameId attach_input_handler_id{"attach_input_handler"};
inline const vanto::NameId detach_input_handler_id{"detach_input_handler"};
inline const vanto::NameId add_renderable_id{"add_renderable"};
inline const vanto::NameId attach_control_id{"attach_control"};
// The application's.
inline const vanto::NameId app_got_focus_id{"app_got_focus"};
inline const vanto::NameId app_lost_focus_id{"app_lost_focus"};

// The standard cursor's name ("none" hides the cursor, any other name is a
// custom cursor).
inline const std::string normal_cursor_name{"normal"};
inline const std::string lang_property_manager_id{"lang_property_manager_id"};
inline const std::string common_property_manager_id{"common_property_manager_id"};
// The per-folder resource list.
inline const std::string resource_list_file_name{"common.xml"};

} // namespace vanto::quobel_game
