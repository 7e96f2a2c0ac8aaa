#pragma once

// The shopping goals: buying a given item, any item of a shop, any item of
// a sub-group or any item at all.  Each hears its shop's purchase event;
// all but the super-market goal also count what the hero already owns when
// the task becomes active (for vehicles: a current one at least as dear).

#include "game/tasks/BaseTaskSceneObject.h"

#include <string>

namespace vanto::quobel_game::logic {
struct BaseAction;
}

namespace vanto::quobel_game::vor_lane {

class BuyClothingTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void activate() override;
    void deactivate() override;
    std::u16string description() const override;
    std::string target_name() const override { return clothing_group; }
    void on_action(const logic::BaseAction& action);

    std::string clothing_group;
    std::string clothing_sub_group;
    std::string clothing_name;
};

class BuyFurnitureTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void activate() override;
    void deactivate() override;
    // An item with a text of its own shows that text as it stands.
    std::u16string description() const override;
    std::string target_name() const override { return furniture_group; }
    void on_action(const logic::BaseAction& action);

    std::string furniture_group;
    std::string furniture_sub_group;
    std::string furniture_name;
};

class BuyPetTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void activate() override;
    void deactivate() override;
    std::u16string description() const override;
    std::string target_name() const override { return pet_group; }
    void on_action(const logic::BaseAction& action);

    std::string pet_group;
    std::string pet_sub_group;
    std::string pet_name;
};

class BuyGoodsTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void activate() override;
    void deactivate() override;
    std::u16string description() const override;
    std::string target_name() const override { return goods_group; }
    void on_action(const logic::BaseAction& action);

    std::string goods_group;
    std::string goods_name;
};

// Also done by a vehicle that costs at least as much as the one asked for.
class BuyVehicleTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void activate() override;
    void deactivate() override;
    std::u16string description() const override;
    std::string target_name() const override { return vehicle_group; }
    void on_action(const logic::BaseAction& action);

    std::string vehicle_group;
    std::string vehicle_name;
};

// Done by the first purchase at the super market while active.
class BuySuperMarketItemTaskSceneObject : public PlainTaskSceneObject {
public:
    using PlainTaskSceneObject::PlainTaskSceneObject;

    void activate() override;
    void deactivate() override;
    std::u16string description() const override;
    std::string target_name() const override { return "alchim"; }
    void on_action(const logic::BaseAction& action);
};

} // namespace vanto::quobel_game::vor_lane
