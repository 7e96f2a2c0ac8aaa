/*
 * One function-local static holds the survey callback; setting overwrites it, and offering tests
 * it for emptiness before the call, answering false when empty.
 */
#include "game/base/ExitSurveyOffer.h"

#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

ExitSurveyOffer& installed_offer()
{
    static ExitSurveyOffer offer;
    return offer;
}

} // namespace

void set_exit_survey_offer(ExitSurveyOffer offer)
{
    installed_offer() = std::move(offer);
}

bool offer_exit_survey()
{
    const ExitSurveyOffer& offer = installed_offer();
    return offer && offer();
}

} // namespace vanto::quobel_game::vor_lane
