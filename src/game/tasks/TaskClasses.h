#pragma once

namespace vanto::quobel_game::vor_lane {

// Links the factories of the task list and of the task kinds into every
// program that calls it; always true.
bool task_classes_linked();

} // namespace vanto::quobel_game::vor_lane
