#pragma once

// The root of the game framework's saved model objects.

#include "vanto/io/Object.h"

namespace vanto::quobel_game::logic {

class BaseObject : public vanto::io::Object {
};

} // namespace vanto::quobel_game::logic
