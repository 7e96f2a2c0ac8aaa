#pragma once

namespace vanto::g {

// Links the registered factories of the animation classes into every program
// that uses them; always true.
bool animation_factories_linked();

} // namespace vanto::g
