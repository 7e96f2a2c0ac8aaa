/*
 * Sorts a start into one of three outcomes and turns the outcome into the process's exit status.
 */
#include "game/app/StartOutcome.h"

namespace vanto::quobel_game::vor_lane {

int exit_status(StartOutcome outcome)
{
    switch (outcome) {
    case StartOutcome::ran:
        return 0;
    case StartOutcome::handed_over:
        return 2;
    case StartOutcome::fatal_failure:
        break;
    }
    return 1;
}

StartOutcome start_outcome(bool initialised, std::optional<int> exit_code)
{
    if (exit_code && *exit_code != 0)
        return StartOutcome::fatal_failure;
    if (initialised)
        return StartOutcome::ran;
    // Here the code is absent or 0: 0 means a hand-over, absent means failure.
    return exit_code ? StartOutcome::handed_over : StartOutcome::fatal_failure;
}

} // namespace vanto::quobel_game::vor_lane
