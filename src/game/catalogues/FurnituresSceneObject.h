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

class FurnituresSceneObject : public OwnedGroupedCatalogue<FurnitureDataProp> {
public:
    static constexpr std::uint32_t version = 0;
    using FurnitureDataProp = vor_lane::FurnitureDataProp;

    FurnituresSceneObject()
        : OwnedGroupedCatalogue(kept_catalogue_keys<FurnituresSceneObject>("furnitures", "groups", "furnitures")) {}

    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    float morale_bonus() const { return morale_bonus_; }

protected:
    void bind_settings() override;
    // The handler of a group's "furnitures" list: the group's records made anew.
    void on_furnitures_changed(const std::string& list, const std::weak_ptr<GroupData>& group)
    {
        on_items_changed(list, group);
    }
    void on_item_list_changed(const std::string& list, const std::weak_ptr<GroupData>& group) override
    {
        on_furnitures_changed(list, group);
    }
    void bind_record(const std::shared_ptr<FurnitureDataProp>& record) override;

private:
    float morale_bonus_ = 0.0f;
};

} // namespace vanto::quobel_game::vor_lane
