#pragma once

// An a3d animation's textures straight from the application's archives.

#include "framework/app/KivoAppBase.h"
#include "quobel/animation/TextureCache.h"

#include <string>

namespace test_support {

class PakTextures : public vanto::quobel::a3d::TextureImageSource {
public:
    explicit PakTextures(Kivo::KivoAppBase& app) : app_(app) {}
    vanto::quobel::a3d::ImageRef get_image(const std::string& path, bool) override
    {
        return vanto::quobel::a3d::ImageRef(app_.GetImage(path));
    }

private:
    Kivo::KivoAppBase& app_;
};

} // namespace test_support
