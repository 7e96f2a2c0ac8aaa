#pragma once

// One goal of a task set.  A task knows the set that listed it, its id within
// the set (which names its kind and its node of the level), and whether its
// goal is met.  While active it holds its node of the scene's level, from
// which the kind reads its goal keys.

#include "game/scene/SceneObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vanto::quobel {
class QuobelPropertyHolder;
}

namespace vanto::quobel_game::logic {
class PacketActionRegistrator;
}

namespace vanto::quobel_game::vor_lane {

class BaseTaskSceneObject : public SceneObject {
public:
    BaseTaskSceneObject();
    BaseTaskSceneObject(std::string task_set, std::string id);
    // A copy keeps the set, the id and the flag, not the bindings.
    BaseTaskSceneObject(const BaseTaskSceneObject& other);
    BaseTaskSceneObject& operator=(const BaseTaskSceneObject&) = delete;
    ~BaseTaskSceneObject() override;

    // The part every task kind writes after its own version: a version word,
    // the scene object's part, the set name, the id and the complete flag.
    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;

    // Binds the task to its node (a missing node or level leaves the holder
    // unbound and every key at its default).  `complete` keeps its value.
    void activate() override;
    // Drops the binding; `complete` keeps its value.
    void deactivate() override;

    // The task's text for the task lists.
    virtual std::u16string description() const = 0;
    // Where the task is done: a building of the town, or a key of the task's
    // own for tasks done anywhere.
    virtual std::string target_name() const = 0;

    // "root/scenes/" + scene + "/tasks/" + set + "/tasks/" + id; empty in no
    // scene.
    std::string node_path() const;
    const std::shared_ptr<quobel::QuobelPropertyHolder>& holder() const { return property_holder; }

    std::string task_set_name;
    std::string task_id;
    bool complete = false;

protected:
    // The deactivation of the kinds that hear game events: the base's, then
    // the subscriptions go.
    void deactivate_with_registrator();
    // The hero's home, where the home kinds are done.
    static std::string home_target_name() { return "dom"; }

    std::shared_ptr<quobel::QuobelPropertyHolder> property_holder;
    std::shared_ptr<logic::PacketActionRegistrator> action_registrator;
};

// The task of that id for the set: its kind is the id without a trailing
// number ("get_job_2" is a "get_job" task); the task keeps the whole id.
// Empty when the kind is none the game knows.
std::shared_ptr<BaseTaskSceneObject> create_task(const std::string& task_set, const std::string& id);
// The kind an id names.
std::string task_kind(const std::string& id);

// A task kind with nothing of its own to save: its version word, then the
// task part.  It has no text and no place yet.
class PlainTaskSceneObject : public BaseTaskSceneObject {
public:
    static constexpr std::uint32_t version = 0;

    using BaseTaskSceneObject::BaseTaskSceneObject;

    void write(io::OStream& stream) const override { write_kind_version_0(stream); }
    void read(io::IStream& stream) override { read_kind_version(stream); }
    std::u16string description() const override { return {}; }
    std::string target_name() const override { return {}; }

protected:
    // The save of these kinds: the version word 0, then the task part.
    void write_kind_version_0(io::OStream& stream) const;
    // Reads the version word without testing it, then the task part.
    void read_kind_version(io::IStream& stream);
};

} // namespace vanto::quobel_game::vor_lane
