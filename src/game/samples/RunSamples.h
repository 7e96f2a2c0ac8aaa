#pragma once

// The interim sample runs behind --sample-screens and --sample-game: the
// start user logged in, the layer's application with the sample game or the
// earlier sample screens.

#include "game/app/CommandLine.h"

#include <optional>
#include <string_view>
#include <vector>

namespace vanto::quobel_game::vor_lane {

// The expectations a script of the sample runs may name.
const std::vector<std::string_view>& sample_expectation_names();

int run_samples(const CommandLineOptions& options, int argc, char** argv,
                std::optional<std::vector<InputCommand>> script);

} // namespace vanto::quobel_game::vor_lane
