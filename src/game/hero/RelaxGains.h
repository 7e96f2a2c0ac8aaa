#pragma once

// What one round of rest at home gives, from the furniture the hero owns.

namespace vanto::quobel_game::vor_lane {

class Scene;

// The relax value plus the morale of every owned furniture item.
float relax_morale_gain(const Scene& scene, float relax_value);
// The sum of the owned furniture's magic values that are above 0.
float relax_magic_gain(const Scene& scene);

} // namespace vanto::quobel_game::vor_lane
