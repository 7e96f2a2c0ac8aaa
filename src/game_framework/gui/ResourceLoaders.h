#pragma once

// The loaders through which spots, buttons, text markup and message boxes
// ask for images, fonts and animations by resource name, without knowing
// where they come from.  Each answers an empty pointer for a name it does
// not know; the game's implementations look the names up in its resources.

#include <memory>
#include <string>

namespace Kivo {
class Font;
class Image;
} // namespace Kivo

namespace vanto::quobel::a3d {
class Animation;
}

namespace vanto::quobel_game {

class BaseImageLoader {
public:
    virtual ~BaseImageLoader() = default;
    virtual std::shared_ptr<Kivo::Image> load(const std::string& name) = 0;
};

class BaseFontLoader {
public:
    virtual ~BaseFontLoader() = default;
    virtual std::shared_ptr<Kivo::Font> load(const std::string& name) = 0;
};

class BaseAnimationLoader {
public:
    virtual ~BaseAnimationLoader() = default;
    virtual std::shared_ptr<quobel::a3d::Animation> load(const std::string& name) = 0;
};

} // namespace vanto::quobel_game
