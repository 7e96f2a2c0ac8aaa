#include "game/scene/SceneSupport.h"

#include "game/scene/Scene.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"

#include "quobel/gui/Skin.h"

namespace vanto::quobel_game::vor_lane {

namespace {

class ScenePictureLoader : public BaseImageLoader {
public:
    explicit ScenePictureLoader(const Scene& scene) : scene_(scene) {}
    std::shared_ptr<Kivo::Image> load(const std::string& name) override { return scene_.scene_image(name); }

private:
    const Scene& scene_;
};

std::u16string widen_key(const std::string& key)
{
    return std::u16string(key.begin(), key.end());
}

} // namespace

std::shared_ptr<BaseImageLoader> scene_picture_loader(const Scene& scene)
{
    return std::make_shared<ScenePictureLoader>(scene);
}

std::u16string skin_text_or_key(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(key) : widen_key(key);
}

void dispatch_scene_action(const Scene& scene, const logic::BaseAction& action)
{
    if (scene.game() == nullptr || scene.game()->session() == nullptr)
        return;
    scene.dispatcher().dispatch(action);
}

} // namespace vanto::quobel_game::vor_lane
