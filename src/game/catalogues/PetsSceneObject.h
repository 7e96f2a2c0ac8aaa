#pragma once

// The town's pets, by group and sub-group, the pets the hero owns, and the
// layered picture in which the pet shop shows them (its choices of variant
// and colours are saved with the game).

#include "game/catalogues/Catalogues.h"
#include "game/subject/SubjectImage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vanto::quobel_game::vor_lane {

struct PetDataProp {
    std::string name;
    std::string sub_group;
    float price = 100.0f;
    // Five times this is the morale the pet gives each night while owned.
    float morale = 5.0f;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder;
};

class PetsSceneObject : public OwnedGroupedCatalogue<PetDataProp> {
public:
    // 1: the picture's choices.
    static constexpr std::uint32_t version = 1;
    using PetDataProp = vor_lane::PetDataProp;

    PetsSceneObject() : OwnedGroupedCatalogue(kept_catalogue_keys<PetsSceneObject>("pets", "groups", "pets")) {}
    PetsSceneObject(const PetsSceneObject& other);
    ~PetsSceneObject() override;

    void write(vanto::io::OStream& stream) const override;
    // Versions 0 and 1; a version-0 block keeps the picture's choices.
    void read(vanto::io::IStream& stream) override;
    void deactivate() override;
    // Builds the picture from the level's "character/zooshop" folder.
    void on_resources_loaded() override;

    float morale_bonus() const { return morale_bonus_; }

    SubjectImage& pets_image() { return pets_image_; }
    const SubjectImage& pets_image() const { return pets_image_; }

protected:
    void bind_settings() override;
    // The handler of a group's "pets" list: the group's records made anew.
    void on_pets_changed(const std::string& list, const std::weak_ptr<GroupData>& group)
    {
        on_items_changed(list, group);
    }
    void on_item_list_changed(const std::string& list, const std::weak_ptr<GroupData>& group) override
    {
        on_pets_changed(list, group);
    }
    void bind_record(const std::shared_ptr<PetDataProp>& record) override;

private:
    float morale_bonus_ = 0.0f;
    SubjectImage pets_image_;
};

// The folder of the pets' picture in the scene's level.
std::string pets_picture_folder(const std::string& scene);

} // namespace vanto::quobel_game::vor_lane
