/*
 * Owns the game's objects and carries them through attaching, activation, updates and removal. An
 * object's back pointer to its game marks membership, and a present session decides whether
 * joining or leaving objects are activated or deactivated at once. Passes over the objects run on
 * a copy of the list, so objects may come and go from within their own calls. Actions travel from
 * object to game to session, whose dispatcher delivers them.
 */
#include "game_framework/logic/BaseGame.h"

#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/logic/ObjectList.h"
#include "vanto/Exception.h"

#include <algorithm>
#include <stdexcept>

namespace vanto::quobel_game::logic {

ActionDispatcher& BaseGameObject::dispatcher() const
{
    if (game_ == nullptr)
        vanto::throw_logic_error(vanto::SourceLocation::current(), "the game object is in no game");
    return game_->dispatcher();
}

BaseGame::~BaseGame()
{
    // Going through remove_object gives each object its detach calls and clears its back pointer,
    // which matters when others still share it.
    while (!objects_.empty())
        remove_object(objects_.front().get());
}

ActionDispatcher& BaseGame::dispatcher() const
{
    if (session_ == nullptr)
        vanto::throw_logic_error(vanto::SourceLocation::current(), "the game is attached to no session");
    return session_->dispatcher();
}

void BaseGame::write(vanto::io::OStream& stream) const
{
    // The leading number pairs with the one read() takes before the object list, so both must
    // change together.
    stream.write_u32(0);
    write_object_list(stream, objects_);
}

void BaseGame::read(vanto::io::IStream& stream)
{
    while (!objects_.empty())
        remove_object(objects_.front().get());
    std::uint32_t version = 0;
    stream.read_u32(version);
    for (auto& object : read_object_list<BaseGameObject>(stream)) {
        if (object->game_ != nullptr)
            continue; // listed twice in the stream
        object->game_ = this;
        objects_.push_back(object);
        if (session_ != nullptr)
            object->activate();
    }
}

void BaseGame::activate()
{
    // The copy keeps every object alive during the pass, and the check on game_ skips those
    // removed by an earlier object's call.
    const auto pass = objects_;
    for (const auto& object : pass)
        if (object->game_ == this)
            object->activate();
}

void BaseGame::deactivate()
{
    const auto pass = objects_;
    for (const auto& object : pass)
        if (object->game_ == this)
            object->deactivate();
}

void BaseGame::update(float dt)
{
    // An object added during this pass is not in the copy and gets its first update in the next
    // one. The game's own step comes after its objects.
    const auto pass = objects_;
    for (const auto& object : pass)
        if (object->game_ == this)
            object->on_update(dt);
    on_update(dt);
}

void BaseGame::add_object(std::shared_ptr<BaseGameObject> object)
{
    if (!object)
        return;
    // An object belongs to one game at a time. Adding it again to the same game moves it to the
    // end of the list.
    if (object->game_ != nullptr)
        object->game_->remove_object(object.get());
    object->game_ = this;
    objects_.push_back(object);
    object->on_attached();
    if (session_ != nullptr)
        object->activate();
    on_object_added(object);
}

std::shared_ptr<BaseGameObject> BaseGame::remove_object(BaseGameObject* object)
{
    auto found = std::find_if(objects_.begin(), objects_.end(),
                              [object](const auto& entry) { return entry.get() == object; });
    if (object == nullptr || found == objects_.end())
        return {};
    // Holds the object through the calls below even if the list had the last reference. The back
    // pointer is cleared only after them, so they can still reach the game.
    std::shared_ptr<BaseGameObject> kept = *found;
    on_object_removed(kept);
    if (session_ != nullptr)
        kept->deactivate();
    kept->on_detached();
    kept->game_ = nullptr;
    // Searched again because the calls above may have changed the list and invalidated the first
    // iterator.
    found = std::find(objects_.begin(), objects_.end(), kept);
    if (found != objects_.end())
        objects_.erase(found);
    return kept;
}

const std::shared_ptr<BaseGameObject>& BaseGame::object_at(std::size_t index) const
{
    if (index >= objects_.size())
        vanto::raise(vanto::SourceLocation::current(), std::out_of_range("BaseGame::object_at: bad index"));
    return objects_[index];
}

} // namespace vanto::quobel_game::logic
