#pragma once

// The scene's own media: the folder "data/game/levels/<scene>" as one
// resource group, two loader adapters over it, and the reader of the
// folder's "layer_positions.xml".

#include "game_framework/NamedProperties.h"
#include "game_framework/gui/ResourceLoaders.h"
#include "game_framework/logic/BaseSceneObject.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vanto::quobel_game {
class ResourcesLoader;
}

namespace vanto::quobel_game::vor_lane {

// The one rule for scene names, which become folder and file names and come
// from saved games: at least one character, each of a-z, 0-9 or "_".
bool is_valid_scene_name(std::string_view name);

class SceneResourcesObject : public logic::BaseSceneObject {
public:
    SceneResourcesObject();
    ~SceneResourcesObject() override;

    // u32 0; the group is made again from the folder, not saved.
    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    void on_attached() override;
    void activate() override;

    // Makes the group once from the scene's folder.  A scene whose name
    // breaks the name rule gets an empty group (and a log line), so it counts
    // as loaded and reads nothing outside the level folders.  Nothing while
    // the object is in no scene.
    void ensure_loader();
    const std::shared_ptr<ResourcesLoader>& loader() const { return loader_; }

    // Empty while there is no group or no such name.
    std::shared_ptr<Kivo::Image> get_image_resource(const std::string& name);
    std::shared_ptr<quobel::a3d::Animation> get_animation_resource(const std::string& name);

private:
    std::shared_ptr<ResourcesLoader> loader_;
};

class SceneResourcesImageLoader : public BaseImageLoader {
public:
    explicit SceneResourcesImageLoader(const std::shared_ptr<SceneResourcesObject>& resources)
        : resources_(resources)
    {
    }
    std::shared_ptr<Kivo::Image> load(const std::string& name) override;

private:
    std::weak_ptr<SceneResourcesObject> resources_;
};

class SceneResourcesAnimationLoader : public BaseAnimationLoader {
public:
    explicit SceneResourcesAnimationLoader(const std::shared_ptr<SceneResourcesObject>& resources)
        : resources_(resources)
    {
    }
    std::shared_ptr<quobel::a3d::Animation> load(const std::string& name) override;

private:
    std::weak_ptr<SceneResourcesObject> resources_;
};

std::shared_ptr<BaseImageLoader> make_scene_image_loader(const std::shared_ptr<SceneResourcesObject>& resources);
std::shared_ptr<BaseAnimationLoader> make_scene_animation_loader(
    const std::shared_ptr<SceneResourcesObject>& resources);

// The layout records of a scene's objects, by lower-case object name.
class LayerPositions {
public:
    // Reads folder + "/layer_positions.xml"; false (and no records) when it
    // cannot be read or has no "root".  With merge_shadows each "<name>_shadow"
    // record becomes the "shadow_offset" of its object and leaves the map.
    bool load(const std::string& folder, bool merge_shadows);
    // Copies the record into `out`; false and `out` unchanged when absent.
    bool get(const std::string& name, NamedProperties& out) const;

    const std::map<std::string, NamedProperties>& records() const { return records_; }

private:
    std::map<std::string, NamedProperties> records_;
};

} // namespace vanto::quobel_game::vor_lane
