#pragma once

// How the start of a run ended, and the process's exit status for it.

#include <optional>

namespace vanto::quobel_game::vor_lane {

enum class StartOutcome {
    ran,           // the framework started and its main loop ran
    handed_over,   // another copy of the game was running and was told instead
    fatal_failure, // the framework's start failed (reported to the player)
};

// 0 for a run, 1 for a failed start, 2 for a hand-over to the running copy
// (this start ran nothing).
int exit_status(StartOutcome outcome);

// From the framework's state after its start: whether its initialisation
// finished, and the exit code it asked for, if any.  A start that
// asked for a non-zero code, or stopped without finishing and without a
// code, failed; one that stopped asking for 0 handed over.
StartOutcome start_outcome(bool initialised, std::optional<int> exit_code);

} // namespace vanto::quobel_game::vor_lane
