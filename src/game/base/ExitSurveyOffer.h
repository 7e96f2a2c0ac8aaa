#pragma once

// The survey offered when the player leaves: at the main menu's exit and
// once the game's chain of task sets has run out.  The application installs
// the offer for as long as it runs; without it nothing is offered.

#include <functional>

namespace vanto::quobel_game::vor_lane {

// True when the survey's screen was put up.
using ExitSurveyOffer = std::function<bool()>;

// Replaces the offer installed before; an empty one removes it.
void set_exit_survey_offer(ExitSurveyOffer offer);
// Offers the survey; false when none is installed or it was not shown.
bool offer_exit_survey();

} // namespace vanto::quobel_game::vor_lane
