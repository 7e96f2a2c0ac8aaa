#pragma once

// A player of the installation: a display name, the key that names the
// user's folder, a set of named flags and the user's profile objects, which
// are active while the user is the session's current user.

#include "game_framework/logic/BaseObject.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace vanto::quobel_game::logic {

class BaseGameSession;

class BaseProfileObject : public BaseObject {
public:
    explicit BaseProfileObject(std::string name) : name_(std::move(name)) {}

    // Deactivates the object when it has a session, then activates it in the
    // new one (unless null): the same session again re-activates it.
    void set_session(BaseGameSession* session);
    BaseGameSession* session() const { return session_; }
    const std::string& name() const { return name_; }
    void update(float dt) { on_update(dt); }

    virtual void on_update(float dt) { (void)dt; }
    virtual void on_activate() {}
    virtual void on_deactivate() {}

private:
    std::string name_;
    BaseGameSession* session_ = nullptr;
};

// The user's profile objects by name.
class ProfileObjects {
public:
    using Table = std::map<std::string, std::shared_ptr<BaseProfileObject>>;

    // Adds the object under its own name unless the name is taken; false
    // then (and for an empty pointer).
    bool add(std::shared_ptr<BaseProfileObject> object);
    bool contains(const std::string& name) const { return objects_.count(name) != 0; }
    std::shared_ptr<BaseProfileObject> find(const std::string& name) const;
    const Table& objects() const { return objects_; }
    void clear() { objects_.clear(); }

    // Version 0, the count, then name and shared object per entry.
    void write(vanto::io::OStream& stream) const;
    // Empties the table, then reads up to the first stream failure.
    void read(vanto::io::IStream& stream);

private:
    Table objects_;
};

class User {
public:
    User(std::u16string name, std::string key) : name_(std::move(name)), key_(std::move(key)) {}

    const std::u16string& name() const { return name_; }
    const std::string& key() const { return key_; }

    void set_flag(const std::string& flag) { flags_.insert(flag); }
    void reset_flag(const std::string& flag) { flags_.erase(flag); }
    void clear_flags() { flags_.clear(); }
    bool has_flag(const std::string& flag) const { return flags_.count(flag) != 0; }
    const std::set<std::string>& flags() const { return flags_; }

    ProfileObjects& profile_objects() { return objects_; }
    const ProfileObjects& profile_objects() const { return objects_; }

    // The user file: version 0, the flags in sorted order, the profile objects.
    void write(vanto::io::OStream& stream) const;
    // Replaces the flags and the objects; the version numbers are not checked.
    void read(vanto::io::IStream& stream);

private:
    std::u16string name_;
    std::string key_;
    std::set<std::string> flags_;
    ProfileObjects objects_;
};

} // namespace vanto::quobel_game::logic
