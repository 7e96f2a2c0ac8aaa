#include "game/hero/FacultyParams.h"

#include <memory>

namespace vanto::quobel_game::vor_lane {

namespace {
std::unique_ptr<FacultyParams>& the_params()
{
    static std::unique_ptr<FacultyParams> params;
    return params;
}
} // namespace

FacultyParams& FacultyParams::instance()
{
    auto& params = the_params();
    if (!params)
        params.reset(new FacultyParams());
    return *params;
}

void FacultyParams::destroy()
{
    the_params().reset();
}

} // namespace vanto::quobel_game::vor_lane
