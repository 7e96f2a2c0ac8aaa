/*
 * Moves profile objects between sessions and stores a user's flags and profile objects in a
 * stream. The table is keyed by name: add refuses a taken name, while read lets a later entry
 * replace an earlier one. A user's stream holds a version, the flags, then the table with a
 * version of its own, and write and read must keep the same order.
 */
#include "game_framework/logic/User.h"

#include "vanto/io/SharedRefs.h"

namespace vanto::quobel_game::logic {

void BaseProfileObject::set_session(BaseGameSession* session)
{
    // The old session is still set during on_deactivate and the new one already during
    // on_activate, so both hooks can use session().
    if (session_ != nullptr)
        on_deactivate();
    session_ = session;
    if (session_ != nullptr)
        on_activate();
}

bool ProfileObjects::add(std::shared_ptr<BaseProfileObject> object)
{
    if (!object || contains(object->name()))
        return false;
    // Copied before the object is moved into the table.
    const std::string name = object->name();
    objects_.emplace(name, std::move(object));
    return true;
}

std::shared_ptr<BaseProfileObject> ProfileObjects::find(const std::string& name) const
{
    auto it = objects_.find(name);
    return it != objects_.end() ? it->second : nullptr;
}

void ProfileObjects::write(vanto::io::OStream& stream) const
{
    stream.write_u32(0);
    stream.write_u32(static_cast<std::uint32_t>(objects_.size()));
    for (const auto& [name, object] : objects_) {
        if (!stream.good())
            break;
        stream.write_string(name);
        stream << object;
    }
}

void ProfileObjects::read(vanto::io::IStream& stream)
{
    objects_.clear();
    std::uint32_t version = 0;
    stream.read_u32(version);
    std::uint32_t count = 0;
    if (!stream.read_count(count, true, 12))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        stream.read_string(name);
        if (!stream.good())
            break;
        std::shared_ptr<BaseProfileObject> object;
        stream >> object;
        if (!stream.good())
            break;
        if (object) // an object of a class this program lacks is left out
            objects_[name] = std::move(object);
    }
}

void User::write(vanto::io::OStream& stream) const
{
    stream.write_u32(0);
    stream.write_string_set(flags_);
    objects_.write(stream);
}

void User::read(vanto::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream.read_u32(version);
    flags_.clear();
    stream.read_string_set(flags_);
    objects_.read(stream);
}

} // namespace vanto::quobel_game::logic
