/*
 * Saves and loads the food catalogue's base state and ties each food record to its property node.
 */
#include "game/catalogues/FoodsSceneObject.h"

#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

namespace vanto::quobel_game::vor_lane {

using vanto::properties::make_value_updater;

void FoodsSceneObject::write(vanto::io::OStream& stream) const
{
    stream << std::uint32_t{0};
    SceneObject::write(stream);
}

void FoodsSceneObject::read(vanto::io::IStream& stream)
{
    // Read to step past the version word; no branch depends on it.
    std::uint32_t read_version = 0;
    stream >> read_version;
    SceneObject::read(stream);
}

void FoodsSceneObject::bind_record(const std::shared_ptr<FoodDataProp>& r)
{
    // The record's holder must be set before this call. Each field's initial value serves as the
    // default.
    quobel::QuobelPropertyHolder& h = *r->holder;
    r->price = h.get_float("price", r->price, make_value_updater(r->price));
    r->time = h.get_float("time", r->time, make_value_updater(r->time));
    r->morale = h.get_float("morale", r->morale, make_value_updater(r->morale));
    r->food = h.get_bool("food", r->food, make_value_updater(r->food));
}

} // namespace vanto::quobel_game::vor_lane
