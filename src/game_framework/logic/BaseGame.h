#pragma once

// A game: owns its game objects (the scenes) and is attached to at most one
// session; its objects are active while it is attached.

#include "game_framework/logic/BaseGameObject.h"
#include "vanto/io/Object.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace vanto::quobel_game::logic {

class ActionDispatcher;
class BaseGameSession;

class BaseGame : public vanto::io::Object {
public:
    BaseGame() = default;
    BaseGame(const BaseGame&) = delete;
    BaseGame& operator=(const BaseGame&) = delete;
    ~BaseGame() override;

    // Version 0, then the objects as shared references.
    void write(vanto::io::OStream& stream) const override;
    // Removes the current objects (with their hooks), then reads; read
    // objects of an attached game are activated.
    void read(vanto::io::IStream& stream) override;

    virtual void on_update(float dt) { (void)dt; }
    virtual void on_object_added(const std::shared_ptr<BaseGameObject>& object) { (void)object; }
    virtual void on_object_removed(const std::shared_ptr<BaseGameObject>& object) { (void)object; }
    // Activate or deactivate every object (the session calls them on attach
    // and detach).
    virtual void activate();
    virtual void deactivate();

    // The objects' updates, then the game's own on_update.
    void update(float dt);

    void add_object(std::shared_ptr<BaseGameObject> object);
    std::shared_ptr<BaseGameObject> remove_object(BaseGameObject* object);
    std::size_t object_count() const { return objects_.size(); }
    // Raises std::out_of_range for a bad index.
    const std::shared_ptr<BaseGameObject>& object_at(std::size_t index) const;

    BaseGameSession* session() const { return session_; }
    // The session's dispatcher; raises a logic error while detached.
    ActionDispatcher& dispatcher() const;

private:
    friend class BaseGameSession;
    BaseGameSession* session_ = nullptr;
    std::vector<std::shared_ptr<BaseGameObject>> objects_;
};

} // namespace vanto::quobel_game::logic
