#pragma once

// Actions: a record that starts with an interned identifier and may carry a
// payload.  The identifier alone tells a handler which record it holds.

#include "vanto/NameId.h"

namespace vanto::quobel_game::logic {

struct BaseAction {
    explicit BaseAction(vanto::NameId action_id) : id(action_id) {}

    vanto::NameId id;
};

} // namespace vanto::quobel_game::logic
