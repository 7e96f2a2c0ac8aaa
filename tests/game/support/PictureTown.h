#pragma once

// The sample town's scene whose pictures come from a table the test fills,
// so screens that take their pictures through the scene can be built
// without the packed content.

#include "game/scene/Scene.h"

#include <map>
#include <memory>
#include <string>

namespace scene_test {

struct PictureTown : vanto::quobel_game::vor_lane::Scene {
    PictureTown() : Scene("main") {}
    std::shared_ptr<Kivo::Image> scene_image(const std::string& name) const override
    {
        auto it = images.find(name);
        return it != images.end() ? it->second : nullptr;
    }
    std::map<std::string, std::shared_ptr<Kivo::Image>> images;
};

} // namespace scene_test
