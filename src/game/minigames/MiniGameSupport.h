#pragma once

// What the map mini games share: the renderable that shows a spots panel,
// taking the map over from its input handler and the HUD and giving it back,
// the scene's game resources and the one road by which they play a sound.

#include "game_framework/render/BaseRenderable.h"
#include "game_framework/screens/SpotsPanel.h"

#include <functional>
#include <memory>
#include <string>

namespace vanto::quobel_game {
class BaseFontLoader;
class GameResources;
}

namespace vanto::quobel_game::logic {
class BaseSceneObject;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

// A renderable that owns a spots panel and draws it; the panel starts empty.
class SpotsPanelRenderable : public BaseRenderable {
public:
    gui::SpotsPanel& panel() { return panel_; }

protected:
    void on_update(float dt) override { panel_.update(dt); }
    void on_draw(Kivo::Graphics& g) override { panel_.draw(g); }

private:
    gui::SpotsPanel panel_;
};

// The town scene the object is in, or null.
Scene* mini_game_scene(const logic::BaseSceneObject& object);

// The map input handler stops taking input and the HUD's switchable parts
// (panel buttons, current task, discounts button) hide.
void take_over_map(Scene& scene);
// The map input handler takes input again and the HUD's parts show as their
// switches say.
void give_back_map(Scene& scene);

// The game resources of the session the scene's game is in; empty when a
// link is missing.
std::shared_ptr<GameResources> scene_game_resources(const Scene& scene);
std::shared_ptr<BaseFontLoader> scene_font_loader(const Scene& scene);

// Plays a named sound of the scene once: the scene's sound resource
// "sounds/<name>" when its resources know it, else the level's sound file.
void play_mini_game_sound(const std::string& name, Scene& scene);

// Replaces how play_mini_game_sound plays (tests record the names); an empty
// function restores the scene's sounds.
using MiniGameSoundPlayer = std::function<void(const std::string& name, Scene& scene)>;
void set_mini_game_sound_player(MiniGameSoundPlayer player);

} // namespace vanto::quobel_game::vor_lane
