#pragma once

namespace vanto::quobel_game::vor_lane {

// Links the factory of the hero's saved class into every program that
// calls it; always true.
bool hero_classes_linked();

} // namespace vanto::quobel_game::vor_lane
