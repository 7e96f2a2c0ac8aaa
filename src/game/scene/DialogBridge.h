#pragma once

// The game's side of the dialogs: the page-action dispatcher that runs a
// page's actions in the scene through the action-script runner, and the
// resources that find a dialog's named pictures, animations and fonts among
// the game's resources or the scene's own.  Neither keeps what it points to
// alive: once the scene or its resources are gone they run and find nothing.

#include "game_framework/dialogs/DialogResources.h"

#include <list>
#include <memory>
#include <string>

namespace vanto::quobel_game::vor_lane {

class Scene;
class SceneResourcesObject;

class DialogPageSceneActionDispatcher : public gui::DialogPageActionDispatcher {
public:
    DialogPageSceneActionDispatcher() = default;
    explicit DialogPageSceneActionDispatcher(std::weak_ptr<Scene> scene) : scene_(std::move(scene)) {}

    // u32 0, then the scene as a shared reference (empty once it is gone).
    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    // Checks, queues or posts the page's actions in the scene.
    void dispatch(const std::list<NamedProperties>& actions) override;

    std::shared_ptr<Scene> scene() const { return scene_.lock(); }

private:
    std::weak_ptr<Scene> scene_;
};

class DialogResources : public gui::DialogResources {
public:
    DialogResources() = default;
    explicit DialogResources(std::weak_ptr<SceneResourcesObject> resources) : resources_object_(std::move(resources))
    {
    }

    // u32 0, then the resources object as a shared reference.
    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    // Common: the game resources of the session the scene runs in;
    // otherwise the scene's own group.
    std::shared_ptr<Kivo::Image> image(const std::string& name, bool common) override;
    std::shared_ptr<quobel::a3d::Animation> animation(const std::string& name, bool common) override;
    // Only the game has fonts: empty unless common.
    std::shared_ptr<Kivo::Font> font(const std::string& name, bool common) override;

    std::shared_ptr<SceneResourcesObject> resources_object() const { return resources_object_.lock(); }

private:
    std::weak_ptr<SceneResourcesObject> resources_object_;
};

// Calling it links this unit's saved classes into a program.
bool dialog_bridge_classes_linked();

} // namespace vanto::quobel_game::vor_lane
