/*
 * Gives the map mini games a way to find their scene, hold the map's input and HUD panels, reach
 * the session's resources and play sounds. Taking over raises the input handler's suspend count
 * and giving back lowers it, so the two calls must come in pairs. A sound goes to the replacement
 * player if one is set, else to the scene's loaded resources, else to the level's sound file.
 */
#include "game/minigames/MiniGameSupport.h"

#include "game/base/GamePaths.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/MapInput.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/resources/ResourcesLoader.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/Sound.h"

namespace vanto::quobel_game::vor_lane {

namespace {

// A function-local static is built on first use, so it can be set or read whatever order other
// static objects start in.
MiniGameSoundPlayer& sound_player()
{
    static MiniGameSoundPlayer player;
    return player;
}

InputHandler* map_input(Scene& scene)
{
    return dynamic_cast<InputHandler*>(scene.input_handler().get());
}

} // namespace

Scene* mini_game_scene(const logic::BaseSceneObject& object)
{
    return dynamic_cast<Scene*>(object.scene());
}

void take_over_map(Scene& scene)
{
    // Adding to the count, instead of setting it, leaves suspensions made elsewhere in force when
    // this one is given back.
    if (InputHandler* input = map_input(scene))
        input->set_suspend_count(input->suspend_count() + 1);
    if (const auto& hud = scene.interface_object())
        hud->set_panels_allowed(false);
}

void give_back_map(Scene& scene)
{
    if (InputHandler* input = map_input(scene))
        input->set_suspend_count(input->suspend_count() - 1);
    if (const auto& hud = scene.interface_object())
        hud->set_panels_allowed(true);
}

std::shared_ptr<GameResources> scene_game_resources(const Scene& scene)
{
    logic::BaseGame* game = scene.game();
    if (game == nullptr || game->session() == nullptr)
        return nullptr;
    return game->session()->resources();
}

std::shared_ptr<BaseFontLoader> scene_font_loader(const Scene& scene)
{
    return gui::make_font_loader(scene_game_resources(scene));
}

void play_mini_game_sound(const std::string& name, Scene& scene)
{
    if (sound_player()) {
        sound_player()(name, scene);
        return;
    }
    if (const auto& resources = scene.resources()) {
        if (const auto& loader = resources->loader()) {
            const int id = loader->get_sound_id(sound_resource_name(name));
            // An unknown id falls through to the level's file, as does a scene without resources
            // or a loader.
            if (id != quobel::invalid_sound_id) {
                quobel::play_sound(id, false);
                return;
            }
        }
    }
    quobel::play_sound(level_sound_file_path(scene.name(), name), false, false);
}

void set_mini_game_sound_player(MiniGameSoundPlayer player)
{
    sound_player() = std::move(player);
}

} // namespace vanto::quobel_game::vor_lane
