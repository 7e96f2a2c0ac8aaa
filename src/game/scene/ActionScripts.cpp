#include "game/scene/ActionScripts.h"

namespace vanto::quobel_game::vor_lane {

void load_actions(const std::string&, const std::string&, const std::string&, std::vector<NamedProperties>& out)
{
    out.clear();
}

void load_actions(const std::string&, const std::string&, const std::string&, std::list<NamedProperties>& out)
{
    out.clear();
}

bool run_actions(const std::vector<NamedProperties>&, Scene&)
{
    return false;
}

bool run_actions(const std::list<NamedProperties>&, Scene&)
{
    return false;
}

} // namespace vanto::quobel_game::vor_lane
