#pragma once

// A scene: a game object that owns an ordered list of scene objects and
// tells them, and its own hooks, when they come, go, activate and
// deactivate.
//
// On insertion: object on_attached, object activate (active scene), scene
// on_object_added, scene on_object_activated (active scene).  On removal:
// scene on_object_removed, object deactivate and scene on_object_deactivated
// (active scene), object on_detached.

#include "game_framework/logic/BaseGameObject.h"
#include "game_framework/logic/BaseSceneObject.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel_game::logic {

class BaseScene : public BaseGameObject {
public:
    BaseScene() = default;
    explicit BaseScene(std::string name) : name_(std::move(name)) {}
    BaseScene(const BaseScene&) = delete;
    BaseScene& operator=(const BaseScene&) = delete;
    // Removes every object with its hooks, so none keeps a pointer here.
    ~BaseScene() override;

    // Version 0, the name, the objects as shared references.
    void write(vanto::io::OStream& stream) const override;
    // Removes the current objects (with their hooks), then reads; read
    // objects of an active scene are activated.
    void read(vanto::io::IStream& stream) override;

    void on_update(float dt) override;
    void activate() override;
    void deactivate() override;

    virtual void on_object_added(const std::shared_ptr<BaseSceneObject>& object) { (void)object; }
    virtual void on_object_removed(const std::shared_ptr<BaseSceneObject>& object) { (void)object; }
    virtual void on_object_activated(const std::shared_ptr<BaseSceneObject>& object) { (void)object; }
    virtual void on_object_deactivated(const std::shared_ptr<BaseSceneObject>& object) { (void)object; }

    void add_object(std::shared_ptr<BaseSceneObject> object);
    // An object in another scene leaves it first; an index past the end appends.
    void insert_object(std::shared_ptr<BaseSceneObject> object, std::size_t index);
    // Empty, and no hook, when the object is not in this scene.
    std::shared_ptr<BaseSceneObject> remove_object(BaseSceneObject* object);
    std::shared_ptr<BaseSceneObject> find_object(const BaseSceneObject* object) const;

    const std::string& name() const { return name_; }
    std::size_t object_count() const { return objects_.size(); }
    // Raises std::out_of_range for a bad index.
    const std::shared_ptr<BaseSceneObject>& object_at(std::size_t index) const;
    bool active() const { return active_; }

private:
    void adopt_read(std::vector<std::shared_ptr<BaseSceneObject>> read);

    std::string name_;
    std::vector<std::shared_ptr<BaseSceneObject>> objects_;
    bool active_ = false;
};

} // namespace vanto::quobel_game::logic
