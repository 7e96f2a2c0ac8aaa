#pragma once

// The furniture of the town's shops, by group and sub-group, and what the
// hero owns of it.

#include "game/catalogues/Catalogues.h"

namespace vanto::quobel_game::vor_lane {

struct FurnitureDataProp {
    std::string name;
    std::string sub_group;
    float price = 100.0f;
    // Added to every relax while owned.
    float morale = 5.0f;
    // Magic units of every relax (and five times that every night) while
    // owned; only values above 0 count.
    float magic = 0.0f;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder;
};

class FurnituresSceneObject : public GroupedCatalogue<FurnitureDataProp>, public OwnedItemsCatalogue {
public:
    static constexpr std::uint32_t version = 0;
    using FurnitureDataProp = vor_lane::FurnitureDataProp;

    FurnituresSceneObject() : GroupedCatalogue("furnitures", "groups", "furnitures") {}

    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    float morale_bonus() const { return morale_bonus_; }

    using OwnedItemsCatalogue::has_items;
    // True as soon as `needed` of the names are owned (0: all of them).
    bool has_items(const std::vector<std::string>& names, const std::string& group, std::uint32_t needed) const;
    // Takes an owned, defined item out of its group; the group goes with its
    // last item.
    void remove_item(const std::string& group, const std::string& name);
    // The owned records in catalogue order (owned names without a record
    // are left out).
    void owned_items(std::vector<const FurnitureDataProp*>& out) const;
    // The distinct sub-groups of the group's records, ascending.
    void sub_groups(const std::string& group, std::vector<std::string>& out) const;
    // The group's records of the sub-group, in list order.
    void items_of_sub_group(const std::string& sub_group, const std::string& group,
                            std::vector<const FurnitureDataProp*>& out) const;

    // Owned item names by group; the furniture screen adds its purchases.
    std::map<std::string, std::set<std::string>>& owned() { return owned_; }
    const std::map<std::string, std::set<std::string>>& owned() const { return owned_; }

protected:
    void bind_settings() override;
    void bind_record(const std::shared_ptr<FurnitureDataProp>& record) override;

private:
    float morale_bonus_ = 0.0f;
};

} // namespace vanto::quobel_game::vor_lane
