#include "game/catalogues/FurnituresSceneObject.h"

#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

using vanto::properties::make_value_updater;

void FurnituresSceneObject::write(vanto::io::OStream& stream) const
{
    stream << version;
    SceneObject::write(stream);
    write_group_name_sets(stream, owned_);
}

void FurnituresSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t read_version = 0;
    stream >> read_version;
    SceneObject::read(stream);
    if (stream.good())
        read_group_name_sets(stream, owned_);
}

void FurnituresSceneObject::bind_settings()
{
    morale_bonus_ = holder()->get_float("morale_bonus", 0.0f, make_value_updater(morale_bonus_));
}

void FurnituresSceneObject::bind_record(const std::shared_ptr<FurnitureDataProp>& r)
{
    quobel::QuobelPropertyHolder& h = *r->holder;
    r->sub_group = h.text("sub_group", r->sub_group, make_value_updater(r->sub_group));
    r->price = h.get_float("price", r->price, make_value_updater(r->price));
    r->morale = h.get_float("morale", r->morale, make_value_updater(r->morale));
    r->magic = h.get_float("magic", r->magic, make_value_updater(r->magic));
}

bool FurnituresSceneObject::has_items(const std::vector<std::string>& names, const std::string& group,
                                      std::uint32_t needed) const
{
    return count_passing(names, needed, [&](const std::string& name) { return has_item(group, name); });
}

void FurnituresSceneObject::remove_item(const std::string& group, const std::string& name)
{
    if (find_item(group, name) == nullptr || !has_item(group, name))
        return;
    auto it = owned_.find(group);
    it->second.erase(name);
    if (it->second.empty())
        owned_.erase(it);
}

void FurnituresSceneObject::owned_items(std::vector<const FurnitureDataProp*>& out) const
{
    out.clear();
    for (const std::string& group : group_names_) {
        const std::uint32_t count = item_count(group);
        for (std::uint32_t i = 0; i < count; ++i) {
            const FurnitureDataProp* item = item_at(group, i);
            if (item != nullptr && has_item(group, item->name))
                out.push_back(item);
        }
    }
}

void FurnituresSceneObject::sub_groups(const std::string& group, std::vector<std::string>& out) const
{
    out.clear();
    std::set<std::string> found;
    const std::uint32_t count = item_count(group);
    for (std::uint32_t i = 0; i < count; ++i)
        if (const FurnitureDataProp* item = item_at(group, i))
            found.insert(item->sub_group);
    out.assign(found.begin(), found.end());
}

void FurnituresSceneObject::items_of_sub_group(const std::string& sub_group, const std::string& group,
                                               std::vector<const FurnitureDataProp*>& out) const
{
    out.clear();
    const std::uint32_t count = item_count(group);
    for (std::uint32_t i = 0; i < count; ++i)
        if (const FurnitureDataProp* item = item_at(group, i); item != nullptr && item->sub_group == sub_group)
            out.push_back(item);
}

} // namespace vanto::quobel_game::vor_lane
