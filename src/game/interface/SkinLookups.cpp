/*
 * Wraps the skin, property manager and scene lookups so that callers need no null checks of their
 * own. Both singletons may be absent: a missing skin turns a text into its widened key, and a
 * missing manager makes has_common_layout() false, which callers test before they build spots.
 */
#include "game/interface/SkinLookups.h"

#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"

namespace vanto::quobel_game::vor_lane {

namespace {

// Forwards picture requests to the scene by reference, so it must not be used once the scene is
// destroyed.
class ScenePictures : public BaseImageLoader {
public:
    explicit ScenePictures(const Scene& scene) : scene_(scene) {}
    std::shared_ptr<Kivo::Image> load(const std::string& name) override { return scene_.scene_image(name); }

private:
    const Scene& scene_;
};

} // namespace

bool has_common_layout()
{
    const quobel::PropertyManagers* managers = quobel::PropertyManagers::instance();
    return managers != nullptr && managers->find(quobel::common_property_manager_id) != nullptr;
}

std::u16string skin_text(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(key) : widen(key);
}

std::u16string skin_format(const std::string& key, const TextParams& params)
{
    quobel::Skin* skin = quobel::Skin::instance();
    // Without a skin the parameters are dropped and only the key is returned.
    return skin ? skin->format_text(key, params) : widen(key);
}

std::shared_ptr<BaseImageLoader> make_scene_image_loader(const Scene& scene)
{
    return std::make_shared<ScenePictures>(scene);
}

} // namespace vanto::quobel_game::vor_lane
