#pragma once

// Starting a helper program detached from this process, for the backends.

#include <string>
#include <vector>

namespace platform::detail {

// Runs argv[0] (searched on PATH) with the arguments as given, no shell,
// without waiting for it and without leaving a zombie.  False when it could
// not be started.
bool SpawnDetached(const std::vector<std::string>& argv);

} // namespace platform::detail
