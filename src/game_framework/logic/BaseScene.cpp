/*
 * Takes a scene's objects through joining, activation, updates, saving and leaving. An object's
 * scene_ pointer is the test of membership: it is set before the joining hooks run and cleared
 * after the leaving ones, so hooks can reach the scene and its dispatcher. Update and activation
 * passes walk a copy of the list and check scene_ before each call, because a hook may add or
 * remove objects meanwhile. Objects read from a stream get no on_attached or on_object_added, only
 * activation if the scene is active.
 */
#include "game_framework/logic/BaseScene.h"

#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/ObjectList.h"
#include "vanto/Exception.h"

#include <algorithm>
#include <stdexcept>

namespace vanto::quobel_game::logic {

ActionDispatcher& BaseSceneObject::dispatcher() const
{
    if (scene_ == nullptr)
        vanto::throw_logic_error(vanto::SourceLocation::current(), "the scene object is in no scene");
    return scene_->dispatcher();
}

BaseScene::~BaseScene()
{
    // A derived scene is already gone here, so the scene hooks that run are this class's empty
    // ones, while the objects' own hooks run in full.
    while (!objects_.empty())
        remove_object(objects_.front().get());
}

void BaseScene::write(vanto::io::OStream& stream) const
{
    stream.write_u32(0);
    stream.write_string(name_);
    write_object_list(stream, objects_);
}

void BaseScene::read(vanto::io::IStream& stream)
{
    while (!objects_.empty())
        remove_object(objects_.front().get());
    std::uint32_t version = 0;
    stream.read_u32(version);
    std::string name;
    stream.read_string(name);
    if (stream.good())
        name_ = std::move(name);
    adopt_read(read_object_list<BaseSceneObject>(stream));
}

void BaseScene::adopt_read(std::vector<std::shared_ptr<BaseSceneObject>> read)
{
    objects_.reserve(objects_.size() + read.size());
    for (auto& object : read) {
        if (object->scene_ != nullptr)
            continue; // listed twice in the stream
        object->scene_ = this;
        if (!active_) {
            objects_.push_back(std::move(object));
            continue;
        }
        objects_.push_back(object);
        object->activate();
        on_object_activated(object);
    }
}

void BaseScene::on_update(float dt)
{
    const auto pass = objects_;
    for (const auto& object : pass)
        if (object->scene_ == this)
            object->on_update(dt);
}

void BaseScene::activate()
{
    // Set before the pass: an object added by a hook is not in the copy, so insert_object must see
    // the scene as active and activate it.
    active_ = true;
    const auto pass = objects_;
    for (const auto& object : pass) {
        if (object->scene_ != this)
            continue;
        object->activate();
        on_object_activated(object);
    }
}

void BaseScene::deactivate()
{
    active_ = false;
    const auto pass = objects_;
    for (const auto& object : pass) {
        if (object->scene_ != this)
            continue;
        object->deactivate();
        on_object_deactivated(object);
    }
}

void BaseScene::add_object(std::shared_ptr<BaseSceneObject> object)
{
    insert_object(std::move(object), objects_.size());
}

void BaseScene::insert_object(std::shared_ptr<BaseSceneObject> object, std::size_t index)
{
    if (!object)
        return;
    if (object->scene_ != nullptr)
        object->scene_->remove_object(object.get());
    // Clamped only after the removal, which shortens this list if the object was already in it:
    // moving one of 3 objects to index 3 gives min(3, 2) = 2, the end.
    index = std::min(index, objects_.size());
    object->scene_ = this;
    objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(index), object);
    object->on_attached();
    if (active_)
        object->activate();
    on_object_added(object);
    if (active_)
        on_object_activated(object);
}

std::shared_ptr<BaseSceneObject> BaseScene::remove_object(BaseSceneObject* object)
{
    if (object == nullptr || object->scene_ != this)
        return {};
    auto found = std::find_if(objects_.begin(), objects_.end(),
                              [object](const auto& entry) { return entry.get() == object; });
    if (found == objects_.end())
        return {};
    // Keeps the object alive through the hooks and after its entry is erased, and goes to the
    // caller.
    std::shared_ptr<BaseSceneObject> kept = *found;
    on_object_removed(kept);
    if (active_) {
        kept->deactivate();
        on_object_deactivated(kept);
    }
    kept->on_detached();
    kept->scene_ = nullptr;
    // The hooks may have changed the list: find the entry again.
    found = std::find(objects_.begin(), objects_.end(), kept);
    if (found != objects_.end())
        objects_.erase(found);
    return kept;
}

std::shared_ptr<BaseSceneObject> BaseScene::find_object(const BaseSceneObject* object) const
{
    for (const auto& entry : objects_)
        if (entry.get() == object)
            return entry;
    return {};
}

const std::shared_ptr<BaseSceneObject>& BaseScene::object_at(std::size_t index) const
{
    if (index >= objects_.size())
        vanto::raise(vanto::SourceLocation::current(), std::out_of_range("BaseScene::object_at: bad index"));
    return objects_[index];
}

} // namespace vanto::quobel_game::logic
