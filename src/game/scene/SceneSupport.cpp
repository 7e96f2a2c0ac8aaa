/*
 * Gives controls access to a scene they do not own: pictures come through a loader that forwards
 * to the scene, and actions reach its dispatcher only when its game has a session.
 */
#include "game/scene/SceneSupport.h"

#include "game/scene/Scene.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"

namespace vanto::quobel_game::vor_lane {

namespace {

class ScenePictureLoader : public BaseImageLoader {
public:
    explicit ScenePictureLoader(const Scene& scene) : scene_(scene) {}
    std::shared_ptr<Kivo::Image> load(const std::string& name) override { return scene_.scene_image(name); }

private:
    // A plain reference, so sharing the loader does not keep the scene alive.
    const Scene& scene_;
};

} // namespace

std::shared_ptr<BaseImageLoader> scene_picture_loader(const Scene& scene)
{
    return std::make_shared<ScenePictureLoader>(scene);
}

void dispatch_scene_action(const Scene& scene, const logic::BaseAction& action)
{
    if (scene.game() == nullptr || scene.game()->session() == nullptr)
        return;
    scene.dispatcher().dispatch(action);
}

} // namespace vanto::quobel_game::vor_lane
