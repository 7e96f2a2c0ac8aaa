#pragma once

// The action lists of the level scripts: the loader turns one list of the
// property files into action records, the runner checks each record's
// conditions and posts it as a "custom_action", at once or after its delay
// through the scene's delayed-action queue.

#include "game_framework/NamedProperties.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vanto::properties {
class StringsContainerPropertyValueSelecter;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

// Fills `out` with one record per item of `list` (";"-separated): the kind,
// its parameters with their defaults, "action_delay", "conditions",
// "conditions_prop_base", "prop_base" and "property_manager_id".
void load_actions(const std::string& prop_base, const std::string& list, const std::string& manager_id,
                  std::vector<NamedProperties>& out);
void load_actions(const std::string& prop_base, const std::string& list, const std::string& manager_id,
                  std::list<NamedProperties>& out);

// The design-mode picker of the action kinds, in the order they are offered.
std::shared_ptr<properties::StringsContainerPropertyValueSelecter> scene_action_names();

// True when at least one record passed its conditions.
bool run_actions(const std::vector<NamedProperties>& actions, Scene& scene);
bool run_actions(const std::list<NamedProperties>& actions, Scene& scene);

} // namespace vanto::quobel_game::vor_lane
