#pragma once

// The root of the running game logic: the action dispatcher every action
// travels through, the game resources, the current user with the user's
// profile objects, and the attached game.

#include "game_framework/logic/ActionDispatcher.h"

#include <memory>

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::logic {

class BaseGame;
class User;

class BaseGameSession {
public:
    BaseGameSession() = default;
    BaseGameSession(const BaseGameSession&) = delete;
    BaseGameSession& operator=(const BaseGameSession&) = delete;
    // Releases the game, the user and the resources, then the dispatcher.  It
    // does not detach the game: whoever ends the run does that first.
    virtual ~BaseGameSession();

    void set_resources(std::shared_ptr<GameResources> resources) { resources_ = std::move(resources); }
    std::shared_ptr<GameResources> resources() const { return resources_; }
    std::shared_ptr<User> user() const { return user_; }
    std::shared_ptr<BaseGame> game() const { return game_; }
    ActionDispatcher& dispatcher() { return dispatcher_; }

    // The old user's profile objects leave the session, the new user's join
    // it (in name order); the same user again rejoins.
    void set_user(std::shared_ptr<User> user);
    // Detaches an attached game first; dispatches "attach_game" once the game
    // is linked, then activates it.
    void attach_game(std::shared_ptr<BaseGame> game, bool push_now);
    void detach_game();
    // The game, then the user's profile objects, then on_update.
    void update(float dt);

protected:
    virtual void on_user_changed() {}
    virtual void on_update(float dt) { (void)dt; }
    virtual void on_game_attached() {}
    virtual void on_game_detaching() {}

private:
    ActionDispatcher dispatcher_; // first, so it goes last
    std::shared_ptr<GameResources> resources_;
    std::shared_ptr<User> user_;
    std::shared_ptr<BaseGame> game_;
};

} // namespace vanto::quobel_game::logic
