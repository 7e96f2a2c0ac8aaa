#pragma once

// Every class a saved game can hold registers its factory under its fixed
// key.  Calling this keeps every unit with such a factory in a program that
// links the game statically (a reader of saved games, a fuzz target).

namespace vanto::quobel_game::vor_lane {

bool saved_game_classes_linked();

} // namespace vanto::quobel_game::vor_lane
