#pragma once

// The process-wide builder of character pictures: given a character set's
// name and an image loader it fills a character image.  Start-up installs
// it; the character screens and the game call it through this one function
// object, which is empty until then.

#include <functional>
#include <memory>
#include <string>

namespace vanto::quobel_game {
class BaseImageLoader;
}

namespace vanto::quobel_game::vor_lane {

class SubjectImage;

using CharacterImageSetBuilder = std::function<void(
    const std::string& set_name, const std::shared_ptr<BaseImageLoader>& loader, SubjectImage& image)>;

CharacterImageSetBuilder& character_image_set_callback();

} // namespace vanto::quobel_game::vor_lane
