#pragma once

// The dishes and treats of the food buildings, by group.

#include "game/catalogues/Catalogues.h"

namespace vanto::quobel_game::vor_lane {

struct FoodDataProp {
    std::string name;
    float price = 100.0f;
    float time = 5.0f;
    float morale = 5.0f;
    // A meal that counts as the day's eating; otherwise a treat.
    bool food = true;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder;
};

class FoodsSceneObject : public GroupedCatalogue<FoodDataProp> {
public:
    using FoodDataProp = vor_lane::FoodDataProp;

    FoodsSceneObject() : GroupedCatalogue(kept_catalogue_keys<FoodsSceneObject>("foods", "groups", "foods")) {}

    // Two version words, nothing else: the catalogue keeps no state.
    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

protected:
    // The handler of a group's "foods" list: the group's records made anew.
    void on_foods_changed(const std::string& list, const std::weak_ptr<GroupData>& group)
    {
        on_items_changed(list, group);
    }
    void on_item_list_changed(const std::string& list, const std::weak_ptr<GroupData>& group) override
    {
        on_foods_changed(list, group);
    }
    void bind_record(const std::shared_ptr<FoodDataProp>& record) override;
};

} // namespace vanto::quobel_game::vor_lane
