#pragma once

// The vehicles the hero can buy, by group: price, walking speed and the fun
// factor that turns travel time into morale, with the lowest and highest
// speed and fun over all vehicles for the shop's bars.

#include "game/catalogues/Catalogues.h"

namespace vanto::quobel_game::vor_lane {

struct VehicleDataProp {
    std::string name;
    float price = 100.0f;
    float speed = 100.0f;
    float fun_factor = 1.0f;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder;
};

class VehiclesSceneObject : public GroupedCatalogue<VehicleDataProp> {
public:
    using VehicleDataProp = vor_lane::VehicleDataProp;

    VehiclesSceneObject()
        : GroupedCatalogue(kept_catalogue_keys<VehiclesSceneObject>("vehicles", "groups", "vehicles")) {}

    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;
    void deactivate() override;

    float morale_bonus() const { return morale_bonus_; }

    // Scans the records when a record changed since the last scan.
    void update_ranges();
    float min_speed() const { return min_speed_; }
    float max_speed() const { return max_speed_; }
    float min_fun_factor() const { return min_fun_factor_; }
    float max_fun_factor() const { return max_fun_factor_; }
    bool ranges_valid() const { return ranges_valid_; }
    // Where the value stands between the lowest and the highest, 0 to 1:
    // 1 when all vehicles share it, 0 without vehicles.
    float speed_share(float speed);
    float fun_share(float fun_factor);

protected:
    void on_groups_changed(const std::string& list) override;
    void bind_settings() override;
    // The handler of a group's "vehicles" list: the group's records made anew.
    void on_vehicles_changed(const std::string& list, const std::weak_ptr<GroupData>& group)
    {
        on_items_changed(list, group);
    }
    void on_item_list_changed(const std::string& list, const std::weak_ptr<GroupData>& group) override
    {
        on_vehicles_changed(list, group);
    }
    void bind_record(const std::shared_ptr<VehicleDataProp>& record) override;

private:
    void set_speed(float value, const std::weak_ptr<VehicleDataProp>& record);
    void set_fun_factor(float value, const std::weak_ptr<VehicleDataProp>& record);
    float share(float value, float low, float high);

    float morale_bonus_ = 0.0f;
    float min_speed_ = 0.0f;
    float min_fun_factor_ = 0.0f;
    float max_speed_ = 0.0f;
    float max_fun_factor_ = 0.0f;
    bool ranges_valid_ = false;
};

} // namespace vanto::quobel_game::vor_lane
