#pragma once

// What the town-map objects and the catalogues ask of the town scene.  The
// scene implements this next to its own base; an object whose scene does not
// (or that is in no scene) gets the neutral answers below.

#include "game_framework/NamedProperties.h"
#include "quobel/animation/A3dModel.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game::logic {
class BaseSceneObject;
}

namespace vanto::quobel_game::vor_lane {

class RenderableSceneObject;
class BuildingSceneObject;

class TownScene {
public:
    virtual ~TownScene() = default;

    // The scene's resource set.
    virtual bool scene_resources_loaded() const { return true; }
    virtual std::shared_ptr<Kivo::Image> scene_image(const std::string& name) const
    {
        (void)name;
        return nullptr;
    }
    virtual quobel::a3d::AnimationRef scene_animation(const std::string& name) const
    {
        (void)name;
        return nullptr;
    }

    // The text of a key of a node of the scene's property manager; none when
    // the node or the key is missing.
    virtual std::optional<std::string> property_text(const std::string& node, const std::string& key) const
    {
        (void)node;
        (void)key;
        return std::nullopt;
    }
    // The scripts listed under a node ("actions" and one child per name).
    virtual std::vector<NamedProperties> load_actions(const std::string& node) const
    {
        (void)node;
        return {};
    }
    // Checks each script's conditions, then queues or posts it.
    virtual void run_actions(const std::vector<NamedProperties>& actions) { (void)actions; }

    // Re-files a map object in the depth list after its deep level changed.
    virtual void reorder_object(RenderableSceneObject& object) { (void)object; }

    virtual BuildingSceneObject* find_building(const std::string& name) const
    {
        (void)name;
        return nullptr;
    }
    virtual void set_visited_building(const std::string& name) { (void)name; }
    virtual bool opponent_dialog_active() const { return false; }
    virtual std::set<std::string>& blocked_points() { return no_blocked_points_; }
    virtual int day() const { return 0; }

private:
    std::set<std::string> no_blocked_points_;
};

// The town scene of an object, or null when its scene is not one.
TownScene* town_scene_of(const logic::BaseSceneObject& object);

} // namespace vanto::quobel_game::vor_lane
