/*
 * Links a user and a game to the session, keeping the game's back pointer and the profile objects'
 * session pointers in step. A game is linked before its attach action goes out and unlinked only
 * after its detach action, so handlers of either can reach the session through the game. Updating
 * and detaching hold their own references, since a hook may replace the game or user meanwhile.
 */
#include "game_framework/logic/BaseGameSession.h"

#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/User.h"

namespace vanto::quobel_game::logic {

BaseGameSession::~BaseGameSession()
{
    if (game_)
        game_->session_ = nullptr; // nobody may reach a dead session through it
    game_.reset();
    user_.reset();
    resources_.reset();
}

void BaseGameSession::set_user(std::shared_ptr<User> user)
{
    if (user_) {
        for (const auto& [name, object] : user_->profile_objects().objects())
            object->set_session(nullptr);
    }
    user_ = std::move(user);
    on_user_changed();
    if (user_) {
        for (const auto& [name, object] : user_->profile_objects().objects())
            object->set_session(this);
    }
}

void BaseGameSession::attach_game(std::shared_ptr<BaseGame> game, bool push_now)
{
    if (game_)
        detach_game();
    if (!game)
        return;
    game_ = game;
    game_->session_ = this;
    dispatcher_.dispatch(AttachGameAction(game, push_now));
    game->activate();
    on_game_attached();
}

void BaseGameSession::detach_game()
{
    if (!game_)
        return;
    on_game_detaching();
    const std::shared_ptr<BaseGame> game = game_;
    game->deactivate();
    dispatcher_.dispatch(DetachGameAction(game));
    game->session_ = nullptr;
    // Cleared only if it still holds this game, so that one put in its place by a hook stays.
    if (game_ == game)
        game_.reset();
}

void BaseGameSession::update(float dt)
{
    if (const std::shared_ptr<BaseGame> game = game_)
        game->update(dt);
    if (const std::shared_ptr<User> user = user_) {
        for (const auto& [name, object] : user->profile_objects().objects())
            object->update(dt);
    }
    on_update(dt);
}

} // namespace vanto::quobel_game::logic
