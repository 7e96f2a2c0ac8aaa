#pragma once

// The magic shop's potions, by group (a group per shop building), each with
// the furniture the hero must own to buy it, and how many of each the hero
// holds.

#include "game/catalogues/Catalogues.h"

namespace vanto::quobel_game::vor_lane {

class FurnituresSceneObject;

struct SuperMarketItemDataProp {
    std::string name;
    float price = 100.0f;
    float morale = 5.0f;
    float time_units = 5.0f;
    float magic_units = 0.0f;
    // The furniture group of `furnitures` (the level data spells the key so).
    std::string requiered_furniture_group = "lavka_chudes";
    std::set<std::string> furnitures;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder;
};

class SuperMarketSceneObject : public GroupedCatalogue<SuperMarketItemDataProp> {
public:
    static constexpr std::uint32_t version = 0;
    using ItemDataProp = SuperMarketItemDataProp;

    SuperMarketSceneObject()
        : GroupedCatalogue(kept_catalogue_keys<SuperMarketSceneObject>("super_market", "groups", "items")) {}

    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    // Held of the item; 0 (and nothing inserted) when never bought.
    std::uint32_t owned_count(const std::string& group, const std::string& name) const;
    // Every furniture the item needs is owned in its furniture group.
    bool has_required_furniture(const ItemDataProp& item, const FurnituresSceneObject& furnitures) const;

    // Held counts by group and item; the shop and the kitchen change them.
    GroupCounts counts;

protected:
    void bind_record(const std::shared_ptr<ItemDataProp>& record) override;

private:
    void on_required_furnitures_changed(const std::string& list, const std::weak_ptr<ItemDataProp>& record);
};

} // namespace vanto::quobel_game::vor_lane
