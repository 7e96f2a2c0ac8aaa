#pragma once

// The running game: its game objects are the scenes.  It keeps the current
// scene and the one that becomes current at the next update, counts the play
// time and holds the values of the whole game that are saved with it.

#include "game/scene/SceneAssembly.h"
#include "game_framework/logic/BaseGame.h"

#include <cstdint>
#include <memory>

namespace vanto::quobel_game::logic {
struct BaseAction;
class PacketActionRegistrator;
} // namespace vanto::quobel_game::logic

namespace vanto::quobel_game::vor_lane {

class Scene;

class Game : public logic::BaseGame {
public:
    static constexpr std::uint32_t version = 3;

    Game();
    ~Game() override;

    // Version 3, the framework part, the names of the current and the
    // pending scene, both scenes, then the game's values.
    void write(vanto::io::OStream& stream) const override;
    // Versions 0 to 3; values an older version lacks keep a new game's.  A
    // scene name that breaks the scene-name rule fails the stream.
    void read(vanto::io::IStream& stream) override;

    // Counts the play time, switches to the pending scene and ends a
    // finished game.
    void on_update(float dt) override;
    void activate() override;
    void deactivate() override;

    // Makes a new, empty scene of a given name.
    virtual SceneFactory scene_factory() const;

    // Builds the scene "main" and makes it the pending scene; false when no
    // scene was made.
    bool start_main_scene();

    // "restart_current_scene": rebuilds the current scene from its level
    // data, keeping its loaded resources and the hero's look and faculty.
    // Nothing happens without a current scene with a hero, or before the
    // character pictures can be built.
    void on_action(const logic::BaseAction& action);

    float play_time = 0.0f;
    // While set, the next update ends the game.
    bool finished = false;
    // Set by the game screen while nothing loads and no intro or fade runs;
    // not saved.
    bool running = false;
    // 0 normal, 1 hardcore.
    std::uint32_t difficulty = 0;
    bool tutorial = true;
    std::int32_t score = 0;
    std::shared_ptr<Scene> current_scene;
    std::shared_ptr<Scene> pending_scene;

private:
    void leave_current_scene();
    void restart_current_scene();

    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

// Keeps this unit's factory in programs that link the game statically.
bool game_classes_linked();

// Whether the games made from now on start with the tutorial: on, unless a
// scripted run turns it off for its games.
void set_tutorial_in_new_games(bool on);
bool tutorial_in_new_games_on();

} // namespace vanto::quobel_game::vor_lane
