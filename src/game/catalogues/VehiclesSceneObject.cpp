/*
 * Keeps vehicle records and a cache of the lowest and highest speed and fun factor among them,
 * scanned on demand. The setters for those two fields, a change of the group list and deactivation
 * mark the cache stale; speed_share and fun_share refresh it before use. The plain minimum and
 * maximum getters do not scan, so update_ranges has to run before they are read.
 */
#include "game/catalogues/VehiclesSceneObject.h"

#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <limits>

namespace vanto::quobel_game::vor_lane {

using vanto::properties::make_property_value_updater;
using vanto::properties::make_value_updater;

void VehiclesSceneObject::write(vanto::io::OStream& stream) const
{
    stream << std::uint32_t{0};
    SceneObject::write(stream);
}

void VehiclesSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t read_version = 0;
    stream >> read_version;
    SceneObject::read(stream);
}

void VehiclesSceneObject::deactivate()
{
    GroupedCatalogue::deactivate();
    ranges_valid_ = false;
}

void VehiclesSceneObject::on_groups_changed(const std::string& list)
{
    ranges_valid_ = false;
    GroupedCatalogue::on_groups_changed(list);
}

void VehiclesSceneObject::bind_settings()
{
    morale_bonus_ = holder()->get_float("morale_bonus", 0.0f, make_value_updater(morale_bonus_));
}

void VehiclesSceneObject::bind_record(const std::shared_ptr<VehicleDataProp>& r)
{
    quobel::QuobelPropertyHolder& h = *r->holder;
    const std::weak_ptr<VehicleDataProp> weak = r;
    // Price is in no range, so a plain updater will do. Speed and fun factor go through setters
    // because a change to them must also make the cached ranges stale.
    r->price = h.get_float("price", r->price, make_value_updater(r->price));
    h.get_float("speed", r->speed, make_property_value_updater<float>([this, weak](float v) { set_speed(v, weak); }));
    h.get_float("fun_factor", r->fun_factor,
                make_property_value_updater<float>([this, weak](float v) { set_fun_factor(v, weak); }));
}

void VehiclesSceneObject::set_speed(float value, const std::weak_ptr<VehicleDataProp>& record)
{
    if (const std::shared_ptr<VehicleDataProp> r = record.lock()) {
        r->speed = value;
        ranges_valid_ = false;
    }
}

void VehiclesSceneObject::set_fun_factor(float value, const std::weak_ptr<VehicleDataProp>& record)
{
    if (const std::shared_ptr<VehicleDataProp> r = record.lock()) {
        r->fun_factor = value;
        ranges_valid_ = false;
    }
}

void VehiclesSceneObject::update_ranges()
{
    if (ranges_valid_)
        return;
    ranges_valid_ = true;
    // The start values are inside out, so the first vehicle replaces them, and with no vehicles
    // low stays above high, which share takes as the sign of an empty catalogue. lowest() is the
    // most negative float; min() would be a tiny positive one.
    max_speed_ = max_fun_factor_ = std::numeric_limits<float>::lowest();
    min_speed_ = min_fun_factor_ = std::numeric_limits<float>::max();
    for (const auto& [group_name, group] : groups_)
        for (const auto& [name, r] : group->items) {
            if (r->speed > max_speed_)
                max_speed_ = r->speed;
            if (r->speed < min_speed_)
                min_speed_ = r->speed;
            if (r->fun_factor > max_fun_factor_)
                max_fun_factor_ = r->fun_factor;
            if (r->fun_factor < min_fun_factor_)
                min_fun_factor_ = r->fun_factor;
        }
}

float VehiclesSceneObject::share(float value, float low, float high)
{
    if (low > high)
        return 0.0f; // no vehicles
    // Equal ends would divide by zero below. With ends 50 and 150, a value of 100 gives 50 / 100 =
    // 0.5; the value must lie between the ends for the result to stay within 0 to 1.
    if (!(high > low))
        return 1.0f;
    return (value - low) / (high - low);
}

float VehiclesSceneObject::speed_share(float speed)
{
    update_ranges();
    return share(speed, min_speed_, max_speed_);
}

float VehiclesSceneObject::fun_share(float fun_factor)
{
    update_ranges();
    return share(fun_factor, min_fun_factor_, max_fun_factor_);
}

} // namespace vanto::quobel_game::vor_lane
