/*
 * Keeps the shop's potions as records bound to level properties and, apart from them, a public
 * table of how many the hero holds. Of the two, write and read here add only the table to the base
 * state. The furniture condition is stored as names in the record and answered by asking the
 * furniture catalogue.
 */
#include "game/catalogues/SuperMarketSceneObject.h"

#include "game/catalogues/FurnituresSceneObject.h"
#include "game/base/DesignPickers.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

namespace vanto::quobel_game::vor_lane {

using vanto::properties::make_property_value_updater;
using vanto::properties::make_value_updater;

void SuperMarketSceneObject::write(vanto::io::OStream& stream) const
{
    stream << version;
    SceneObject::write(stream);
    write_group_counts(stream, counts);
}

void SuperMarketSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t read_version = 0;
    stream >> read_version;
    SceneObject::read(stream);
    // The counts follow the base state in the stream, so they are read only when that part came
    // through; otherwise the table keeps what it had.
    if (stream.good())
        read_group_counts(stream, counts);
}

void SuperMarketSceneObject::bind_record(const std::shared_ptr<ItemDataProp>& r)
{
    quobel::QuobelPropertyHolder& h = *r->holder;
    r->price = h.get_float("price", r->price, make_value_updater(r->price));
    r->morale = h.get_float("morale", r->morale, make_value_updater(r->morale));
    r->time_units = h.get_float("time_units", r->time_units, make_value_updater(r->time_units));
    r->magic_units = h.get_float("magic_units", r->magic_units, make_value_updater(r->magic_units));
    r->requiered_furniture_group = h.text("requiered_furniture_group", r->requiered_furniture_group,
                                          make_value_updater(r->requiered_furniture_group));
    // Held weakly, so a list change that arrives after the record is gone does nothing. The value
    // text() returns is not used: the set is filled by the callback alone.
    const std::weak_ptr<ItemDataProp> weak = r;
    h.text("furnitures", "", make_property_value_updater<const std::string&>([this, weak](const std::string& list) {
               on_required_furnitures_changed(list, weak);
           }));
    if (design_selecters_on())
        register_selecter(h.name(), "furnitures",
                          make_picker("furniture",
                                      {h.name(), "requiered_furniture_group", h.manager_id(), true, false}));
}

void SuperMarketSceneObject::on_required_furnitures_changed(const std::string& list,
                                                            const std::weak_ptr<ItemDataProp>& record)
{
    const std::shared_ptr<ItemDataProp> r = record.lock();
    if (!r)
        return;
    // Cleared first so that names taken off the list do not linger; the set keeps a repeated name
    // once.
    r->furnitures.clear();
    for (const std::string& name : split_list(list))
        r->furnitures.insert(name);
}

std::uint32_t SuperMarketSceneObject::owned_count(const std::string& group, const std::string& name) const
{
    auto g = counts.find(group);
    if (g == counts.end())
        return 0;
    auto it = g->second.find(name);
    return it == g->second.end() ? 0 : it->second;
}

bool SuperMarketSceneObject::has_required_furniture(const ItemDataProp& item,
                                                    const FurnituresSceneObject& furnitures) const
{
    // An empty set passes, and one missing piece is enough to refuse. The group is read from the
    // item at each check, so changing it needs no rebuild of the set.
    for (const std::string& name : item.furnitures)
        if (!furnitures.has_item(item.requiered_furniture_group, name))
            return false;
    return true;
}

} // namespace vanto::quobel_game::vor_lane
