#pragma once

// The character image-set builder that start-up installs: the hero's
// picture for the sets "boy_set" and "girl_set", each with its fixed choice
// of part variants.

#include <memory>
#include <string>

namespace vanto::quobel_game {
class BaseImageLoader;
}

namespace vanto::quobel_game::vor_lane {

class SubjectImage;

// Makes `image` for the subject "hero" from the hero's character folder with
// the loader, then chooses the variants (n: the part's variant count):
// "boy_set": body 0, rod n-1, head the smaller of n-1 and 7, shoe, pantaloons
// and shirt n-1, pillow 0; "girl_set": body 0, rod and head n-1, shoe n-2,
// skirt 0, shirt n-1.  A part with too few variants for its choice keeps
// none.  Any other set name: nothing.
void build_hero_image_set(const std::string& set_name, const std::shared_ptr<BaseImageLoader>& loader,
                          SubjectImage& image);

// Installs build_hero_image_set as the process-wide character image-set
// builder.
void install_hero_image_set_builder();

} // namespace vanto::quobel_game::vor_lane
