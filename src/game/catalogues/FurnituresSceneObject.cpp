/*
 * Saves and loads the furniture catalogue with the owned names, and ties its settings and records
 * to their property nodes. The stream holds the version, the base object and then the owned sets,
 * and read must keep that order.
 */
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
    // Skipped after a failed base read, so owned_ keeps its contents.
    if (stream.good())
        read_group_name_sets(stream, owned_);
}

void FurnituresSceneObject::bind_settings()
{
    morale_bonus_ = holder()->get_float("morale_bonus", 0.0f, make_value_updater(morale_bonus_));
}

void FurnituresSceneObject::bind_record(const std::shared_ptr<FurnitureDataProp>& r)
{
    // Needs the record's holder to be set already.
    quobel::QuobelPropertyHolder& h = *r->holder;
    r->sub_group = h.text("sub_group", r->sub_group, make_value_updater(r->sub_group));
    r->price = h.get_float("price", r->price, make_value_updater(r->price));
    r->morale = h.get_float("morale", r->morale, make_value_updater(r->morale));
    r->magic = h.get_float("magic", r->magic, make_value_updater(r->magic));
}

} // namespace vanto::quobel_game::vor_lane
