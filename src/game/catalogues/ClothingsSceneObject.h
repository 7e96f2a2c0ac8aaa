#pragma once

// The clothes the hero can buy and wear, by group, and what he owns and
// wears.  A group's clothes lie under the hero's character set, so that a
// boy and a girl see different clothes in one group; the groups are bound on
// the first lookup after activation, when the hero's look is known.  Each
// item dresses one part slot (its sub-group): wearing an item takes off the
// one of the same slot, and its skill bonuses stay on the hero while it is
// worn.  What wearing actually changed on each skill is kept, so that taking
// the item off gives back exactly that.

#include "game/catalogues/Catalogues.h"
#include "game/subject/PartColor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vanto::quobel_game::vor_lane {

struct ClothingDataProp {
    std::string name;
    // The part slot the item dresses.
    std::string sub_group;
    float price = 100.0f;
    // Added to the hero's skill while the item is worn.
    std::map<std::string, float> skills;
    // Duel element to the defence the item gives.
    std::map<std::string, float> defence;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder;
};

// A bought item and the colours its part had when it was bought.
struct OwnedClothing {
    std::string name;
    PartColors colors;
};

class ClothingsSceneObject : public GroupedCatalogue<ClothingDataProp> {
public:
    // 1: what each worn item changed on the hero.
    static constexpr std::uint32_t version = 1;
    using Changes = std::map<std::string, float>;

    ClothingsSceneObject()
        : GroupedCatalogue(kept_catalogue_keys<ClothingsSceneObject>("clothings", "groups", "clothings")) {}
    ClothingsSceneObject(const ClothingsSceneObject& other);
    ~ClothingsSceneObject() override;

    void write(vanto::io::OStream& stream) const override;
    // Versions 0 and 1; the first failure stops the reader.  The hero is
    // not touched: his saved skills hold the worn bonuses.
    void read(vanto::io::IStream& stream) override;
    void activate() override;
    void deactivate() override;

    // Binds the groups once after activation; while the scene has no hero
    // or the hero no look, nothing is bound and the next lookup tries again.
    void load_groups();
    bool groups_loaded() const { return groups_loaded_; }
    // The character set the groups were bound under.
    const std::string& look_set() const { return look_set_; }

    std::uint32_t clothing_count(const std::string& group);
    // The index must be below clothing_count.
    const ClothingDataProp* clothing_at(const std::string& group, std::uint32_t index);
    const ClothingDataProp* find_clothing(const std::string& group, const std::string& name);
    // The distinct sub-groups of the group's items, ascending.
    void sub_groups(const std::string& group, std::vector<std::string>& out);
    // The group's items of that sub-group, in list order (repeats kept).
    void clothings_of_sub_group(const std::string& sub_group, const std::string& group,
                                std::vector<std::string>& out);

    // Records a purchase; buying again moves the item to the end with the
    // new colours.
    void add_owned(const std::string& name, const std::string& group, const PartColors& colors);
    std::uint32_t owned_count(const std::string& group) const;
    // -1 when the group holds no such record.
    std::int32_t owned_index(const std::string& group, const std::string& name) const;
    // The index must be below owned_count; an unknown group gives an empty
    // name or list.
    const std::string& owned_at(const std::string& group, std::uint32_t index) const;
    const PartColors& owned_colors(const std::string& group, std::uint32_t index) const;
    bool has_clothing(const std::string& group, const std::string& name) const;

    // Wears a listed item (owned or not) after taking off the worn one of
    // its sub-group; an item already worn goes to the end of the list.
    void put_on(const std::string& group, const std::string& name);
    // Takes a worn item off and gives back what it changed.
    void take_off(const std::string& group, const std::string& name);
    std::uint32_t worn_count(const std::string& group) const;
    // The index must be below worn_count; an unknown group gives an empty
    // name.
    const std::string& worn_at(const std::string& group, std::uint32_t index) const;
    // What the worn item changed on the hero; null when nothing is recorded
    // (a block saved before the changes were kept: the full bonus counts).
    const Changes* applied(const std::string& group, const std::string& name) const;

    float morale_bonus() const { return morale_bonus_; }
    const std::map<std::string, std::vector<OwnedClothing>>& owned() const { return owned_; }
    const std::map<std::string, std::vector<std::string>>& worn() const { return worn_; }

protected:
    void add_group(const std::string& name) override;
    // The handler of a group's "clothings" list: the group's records made anew.
    void on_clothings_changed(const std::string& list, const std::weak_ptr<GroupData>& group)
    {
        on_items_changed(list, group);
    }
    void on_item_list_changed(const std::string& list, const std::weak_ptr<GroupData>& group) override
    {
        on_clothings_changed(list, group);
    }
    void bind_record(const std::shared_ptr<ClothingDataProp>& record) override;
    // The updaters of an item's "skills" and "defence" lists, bound with the
    // item's record.
    void on_skills_changed(const std::string& list, const std::weak_ptr<ClothingDataProp>& record);
    void on_defence_changed(const std::string& list, const std::weak_ptr<ClothingDataProp>& record);

private:
    void read_entry_values(const std::string& list, const std::weak_ptr<ClothingDataProp>& record,
                           const char* sub_node, std::map<std::string, float> ClothingDataProp::*values);

    std::map<std::string, std::vector<OwnedClothing>> owned_;
    std::map<std::string, std::vector<std::string>> worn_;
    std::map<std::pair<std::string, std::string>, Changes> applied_;
    float morale_bonus_ = 0.0f;
    bool groups_loaded_ = false;
    std::string look_set_;
};

} // namespace vanto::quobel_game::vor_lane
