/*
 * Moves a game from scene to scene by a handoff: a start or a restart only fills pending_scene,
 * and the next on_update takes the old scene out, puts the new one in and dispatches a detach and
 * an attach for them. Activation and deactivation dispatch the same actions for the scene that is
 * current at that moment. Saving and reading follow one fixed field order, with the scene names
 * ahead of the scenes so that the level properties are loaded before the scenes are read. A
 * finished game leaves its session at the end of on_update.
 */
#include "game/session/Game.h"

#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/session/CharacterImageSet.h"
#include "game/session/SavedGames.h"
#include "game/subject/SubjectImage.h"
#include "game/tasks/SavedParts.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/ConfigStore.h"
#include "vanto/io/SharedRefs.h"
#include "vanto/log/Channels.h"

#include <string>
#include <vector>

namespace vanto::quobel_game::vor_lane {

namespace {

const SavedClass<Game> game_factory("Game");

bool design_mode()
{
    return design_mode_value.value();
}

} // namespace

bool game_classes_linked()
{
    return true;
}

CharacterImageSetBuilder& character_image_set_callback()
{
    // Built on the first call, so installing the builder does not depend on the order in which
    // units are initialised.
    static CharacterImageSetBuilder builder;
    return builder;
}

namespace {
bool tutorial_in_new_games = true;
} // namespace

void set_tutorial_in_new_games(bool on) { tutorial_in_new_games = on; }

bool tutorial_in_new_games_on() { return tutorial_in_new_games; }

// The switch is copied once, so changing it later leaves existing games alone; reading a version 3
// save overwrites the copy.
Game::Game() : tutorial(tutorial_in_new_games) {}

Game::~Game() = default;

void Game::write(vanto::io::OStream& stream) const
{
    using vanto::io::operator<<;
    stream.write_u32(version);
    BaseGame::write(stream);
    std::vector<std::string> names;
    if (current_scene)
        names.push_back(current_scene->name());
    if (pending_scene)
        names.push_back(pending_scene->name());
    // Holds zero to two names, the current scene's before the pending one's; read() needs them
    // before it reaches the scenes.
    stream.write_strings(names);
    stream << current_scene << pending_scene;
    stream << play_time;
    stream << finished;
    stream.write_u32(difficulty);
    // The cast keeps the bits of a negative score: -1 goes out as 4294967295.
    stream.write_u32(static_cast<std::uint32_t>(score));
    stream << tutorial;
}

void Game::read(vanto::io::IStream& stream)
{
    using vanto::io::operator>>;
    const std::uint32_t v = read_version(stream, version);
    BaseGame::read(stream);
    std::vector<std::string> names;
    stream.read_strings(names);
    for (const std::string& name : names) {
        // The names become file names.
        if (!is_valid_scene_name(name)) {
            vanto::warning_log().line() << "a saved game names the scene '" << name << "'" << std::endl;
            // Failing the stream is how the caller learns of the bad name; the game is left partly
            // read.
            stream.setstate(vanto::io::Stream::fail_bit);
            return;
        }
        load_level_properties(name);
    }
    stream >> current_scene >> pending_scene;
    // The scenes carry names of their own, apart from the list checked above, and a restart later
    // builds from them, so they pass the same check.
    for (const auto* scene : {current_scene.get(), pending_scene.get()}) {
        if (scene != nullptr && !is_valid_scene_name(scene->name())) {
            vanto::warning_log().line() << "a saved game holds the scene '" << scene->name() << "'" << std::endl;
            stream.setstate(vanto::io::Stream::fail_bit);
            return;
        }
    }
    stream >> play_time;
    stream >> finished;
    // Each field is read only from the version that introduced it: a version 1 save gives its
    // difficulty, while score stays 0 and tutorial stays as the constructor set it.
    if (v >= 1)
        stream.read_u32(difficulty);
    if (v >= 2)
        stream >> score;
    if (v >= 3)
        stream >> tutorial;
}

SceneFactory Game::scene_factory() const
{
    return [](const std::string& name) { return std::make_shared<Scene>(name); };
}

bool Game::start_main_scene()
{
    std::shared_ptr<Scene> scene;
    create_main_scene(start_level_name, scene_factory(), scene);
    if (!scene)
        return false;
    // Replaces a scene that was already waiting; on failure above, the waiting one stays.
    pending_scene = std::move(scene);
    return true;
}

void Game::leave_current_scene()
{
    // The local pointer keeps the scene alive through the dispatch and the removal, while handlers
    // already find current_scene empty.
    const std::shared_ptr<Scene> old = std::move(current_scene);
    current_scene.reset();
    if (session() != nullptr)
        dispatcher().dispatch(logic::SceneAction(detach_scene_id, old));
    remove_object(old.get());
}

void Game::on_update(float dt)
{
    play_time += dt;
    if (pending_scene) {
        std::string old_name;
        if (current_scene) {
            // Copied now, because current_scene is empty once the scene has been left.
            old_name = current_scene->name();
            leave_current_scene();
            // A restart brings in a scene of the same name, which still needs these properties, so
            // they are unloaded only when the name changes.
            if (old_name != pending_scene->name() && !design_mode())
                unload_level_properties(old_name);
        }
        current_scene = std::move(pending_scene);
        pending_scene.reset();
        // Added before the dispatch, so handlers of the attach action find the scene among the
        // game's objects.
        add_object(current_scene);
        if (session() != nullptr)
            dispatcher().dispatch(logic::SceneAction(attach_scene_id, current_scene));
    }
    // Runs after the switch, so a scene that became current in this same update is detached again
    // at once.
    if (finished) {
        if (current_scene)
            leave_current_scene();
        logic::BaseGameSession* session = this->session();
        if (session == nullptr)
            return;
        // The user is taken before the detach, since the saved game is deleted for that user
        // afterwards.
        const std::shared_ptr<logic::User> user = session->user();
        session->detach_game(); // this game lives on in the caller's hands
        if (user)
            delete_saved_game(*user);
    }
}

void Game::activate()
{
    BaseGame::activate();
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(dispatcher());
    registrator_->add_handler(restart_current_scene_id, [this](const logic::BaseAction& action) { on_action(action); });
    // on_update announces only a scene that changes, so one that is already current, as after
    // reading a save, is announced here.
    if (current_scene)
        dispatcher().dispatch(logic::SceneAction(attach_scene_id, current_scene));
}

void Game::deactivate()
{
    BaseGame::deactivate();
    // The scene is announced as detached but stays in current_scene, so a later activate() can
    // attach it again.
    if (current_scene && session() != nullptr)
        dispatcher().dispatch(logic::SceneAction(detach_scene_id, current_scene));
    registrator_.reset();
    running = false;
}

void Game::on_action(const logic::BaseAction& action)
{
    if (action.id == restart_current_scene_id)
        restart_current_scene();
}

void Game::restart_current_scene()
{
    const std::shared_ptr<Scene> old_scene = current_scene;
    const std::shared_ptr<HeroSceneObject> old_hero = old_scene ? old_scene->hero() : nullptr;
    if (!old_hero) {
        vanto::warning_log().line() << "the scene cannot restart: there is no scene or no hero" << std::endl;
        return;
    }
    const CharacterImageSetBuilder& build_image = character_image_set_callback();
    // Checked before anything is changed, so a refused restart leaves the old scene whole.
    if (!build_image) {
        vanto::warning_log().line() << "the scene cannot restart: no character pictures can be built" << std::endl;
        return;
    }
    const std::string set_name = old_hero->look_set;
    const std::string faculty = old_hero->faculty;

    const std::shared_ptr<SceneResourcesObject> old_resources = old_scene->resources();
    if (old_resources)
        old_scene->remove_object(old_resources.get());

    std::shared_ptr<Scene> fresh;
    create_main_scene(old_scene->name(), scene_factory(), fresh);
    if (!fresh) {
        // The build failed and the old scene plays on, so it gets its resources back at the front.
        if (old_resources)
            old_scene->insert_object(old_resources, 0);
        return;
    }
    pending_scene = fresh;

    // The two scenes exchange their resources, so the loaded ones carry over.
    const std::shared_ptr<SceneResourcesObject> fresh_resources = fresh->resources();
    if (fresh_resources)
        fresh->remove_object(fresh_resources.get());
    if (old_resources)
        fresh->insert_object(old_resources, 0);
    // The old scene stays current until the next update and holds the fresh resources object
    // meanwhile.
    if (fresh_resources)
        old_scene->insert_object(fresh_resources, 0);

    const std::shared_ptr<HeroSceneObject> hero = fresh->hero();
    // Without a hero the new scene still becomes current; only the look and the faculty are not
    // carried over.
    if (!hero)
        return;
    auto image = std::make_shared<SubjectImage>();
    build_image(set_name, std::make_shared<gui::GameResourcesImageLoader>(session()->resources()), *image);
    hero->set_appearance(image, set_name);
    hero->faculty = faculty;
    // The faculty is applied here only to a hero that is already initialised; otherwise just the
    // field is set.
    if (!hero->needs_init)
        hero->apply_faculty();
}

} // namespace vanto::quobel_game::vor_lane
