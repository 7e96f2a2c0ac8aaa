#pragma once

// What the tests of the game, the session and the saved games share: a
// recording of the scene actions, a process-wide profiles folder under a
// scratch user-data folder, and a scene factory that gives every scene a
// hero and a resources object.

#include "game/base/GamePaths.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/session/Game.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/ScratchFolder.h"
#include "quobel/AppPaths.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace session_test {

namespace logic = vanto::quobel_game::logic;
using vanto::quobel_game::vor_lane::Game;
using vanto::quobel_game::vor_lane::HeroSceneObject;
using vanto::quobel_game::vor_lane::Scene;
using vanto::quobel_game::vor_lane::SceneResourcesObject;

// "attach_scene main", "detach_scene main", ... in order of dispatch.
class SceneActions {
public:
    explicit SceneActions(logic::ActionDispatcher& dispatcher) : registrator_(dispatcher)
    {
        for (const auto& id : {logic::attach_scene_id, logic::detach_scene_id})
            registrator_.add_handler(id, [this](const logic::BaseAction& action) {
                const auto& scene_action = static_cast<const logic::SceneAction&>(action);
                lines.push_back(action.id.name() + " " + (scene_action.scene ? scene_action.scene->name() : "-"));
                scenes.push_back(scene_action.scene);
            });
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    std::vector<std::string> lines;
    std::vector<std::shared_ptr<logic::BaseScene>> scenes;

private:
    logic::PacketActionRegistrator registrator_;
};

// The user-data folder of this test process, made on first use and deleted
// at exit; the profiles folder lies inside it.  Every call points the
// game's paths at it again, since another test of the same process may
// have pointed them at a folder of its own.
inline void point_user_data_at(const std::string& folder)
{
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    vanto::quobel::reset_paths();
    vanto::quobel::set_path_postfix("Tarvik/Vorlane/tansyworks");
    vanto::quobel_game::vor_lane::reset_user_folders();
}

// Points the game's user-data paths at `folder` for one test and back at
// what they were when it ends.
class UserDataScope {
public:
    explicit UserDataScope(const std::string& folder)
    {
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            old_ = old;
        point_user_data_at(folder);
    }
    ~UserDataScope()
    {
        if (old_)
            point_user_data_at(*old_);
        else {
            unsetenv("XDG_DATA_HOME");
            vanto::quobel::reset_paths();
            vanto::quobel_game::vor_lane::reset_user_folders();
        }
    }
    UserDataScope(const UserDataScope&) = delete;
    UserDataScope& operator=(const UserDataScope&) = delete;

private:
    std::optional<std::string> old_;
};

inline const std::string& user_data_folder()
{
    static const platform_test::ScratchFolder folder;
    point_user_data_at(folder.path());
    return folder.path();
}

// The scene's objects' classes, in order.
inline std::vector<std::string> types_of(const Scene& scene)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < scene.object_count(); ++i) {
        const auto object = scene.object_at(i);
        const auto* raw = object.get();
        out.push_back(raw ? typeid(*raw).name() : "null");
    }
    return out;
}

// The scene's first object of the class T; null without one.
template <class T>
std::shared_ptr<T> object_of(const Scene& scene)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (auto typed = std::dynamic_pointer_cast<T>(scene.object_at(i)))
            return typed;
    return nullptr;
}

// A scene with a hero and its own resources object, as the level gives.
inline std::shared_ptr<Scene> furnished_scene(const std::string& name)
{
    auto scene = std::make_shared<Scene>(name);
    if (!scene->resources())
        scene->add_object(std::make_shared<SceneResourcesObject>());
    if (!scene->hero())
        scene->add_object(std::make_shared<HeroSceneObject>());
    return scene;
}

class FurnishedGame : public Game {
public:
    vanto::quobel_game::vor_lane::SceneFactory scene_factory() const override { return furnished_scene; }
};

} // namespace session_test
