#pragma once

// The condition evaluator of level scripts: whether every condition of one
// conditions list holds for the state of the scene (a random chance, a mark,
// a skill value, owned goods or furniture, learned courses, mastered jobs).

#include "game_framework/NamedProperties.h"

#include <string>

namespace vanto::quobel_game::vor_lane {

class Scene;

// The kind of a condition: its name without a trailing run of digits and one
// underscore directly before it ("random_2" and "random2" are "random").  A
// name of digits only is kept whole.
std::string condition_kind(const std::string& name);

// Reads "conditions", "conditions_prop_base" and "property_manager_id" from
// the record; true when any of them is missing, when the list is empty or
// when every condition holds.  The conditions are evaluated in list order
// and the first that fails ends the walk, so later "random" conditions draw
// nothing.  Each condition's parameters are read from the node
// conditions_prop_base + "/" + name of that manager; a manager that does not
// exist reads as all defaults.  Unknown kinds always hold.
bool check_conditions(const NamedProperties& record, Scene& scene);

} // namespace vanto::quobel_game::vor_lane
