/*
 * Defines the shared texts in two main kinds: full property paths, which begin with "root/", and
 * bare names of windows, screens, controls and buttons. Being inline, each is one object for the
 * whole program, however many units include it. They are built during static initialization, so
 * another global may use them in its initializer only when this header is included above it.
 */
#pragma once

// The names the HUD and the menu screens share: mover and control ids,
// layout roots, the movers' layout nodes and the answers of their dialogs.

#include <string>

namespace vanto::quobel_game::vor_lane {

// The movers' speeds.
inline const std::string arrive_controllers_root{"root/common/arrive_controllers"};
// These four repeat the root's text instead of joining it, so a change to the root must be made in
// each.
inline const std::string interface_screens_arrive_path{"root/common/arrive_controllers/interface_screens"};
inline const std::string exit_button_arrive_path{"root/common/arrive_controllers/exit_button"};
inline const std::string common_arrive_path{"root/common/arrive_controllers/common"};
inline const std::string simple_arrive_path{"root/common/arrive_controllers/simple"};

inline const std::string stat_mini_window_name{"stat_mini_window"};
inline const std::string tasks_mini_window_name{"tasks_mini_window"};
inline const std::string task_progress_mini_window_name{"task_progress_mini_window"};
inline const std::string news_screen_name{"news_screen"};
// Differs from highscores_screen_name by a single letter; the two are separate names.
inline const std::string highscore_screen_name{"highscore_screen"};
inline const std::string options_screen_name{"options_screen"};
inline const std::string highscores_screen_name{"highscores_screen"};
inline const std::string new_or_continue_game_screen_name{"new_or_continue_game_screen"};
inline const std::string confirm_new_game_screen_name{"confirm_new_game_screen"};
inline const std::string back_control_name{"back_control"};
inline const std::string profiles_control_name{"profiles_control"};
inline const std::string select_button_name{"select_button"};
inline const std::string delete_button_name{"delete_button"};
inline const std::string new_button_name{"new_button"};
inline const std::string buy_button_name{"buy_button"};

// The last part is not always the screen's name: "new_or_continue_game_screen" has its layout
// under "root/gui/new_or_continue_game".
inline const std::string game_menu_layout_root{"root/gui/game_menu"};
inline const std::string main_menu_layout_root{"root/gui/main_menu"};
inline const std::string new_or_continue_game_layout_root{"root/gui/new_or_continue_game"};
inline const std::string new_player_layout_root{"root/gui/new_player"};
inline const std::string options_layout_root{"root/gui/options"};
inline const std::string select_player_layout_root{"root/gui/select_player"};

// The setting that shows the exit survey before the window closes.
inline const std::string survey_mode_setting{"app/@survey_mode"};

} // namespace vanto::quobel_game::vor_lane
