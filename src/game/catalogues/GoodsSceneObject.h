#pragma once

// The goods the hero buys once and keeps, by group: price, whether they are
// on sale from the start, the skills owning them improves (value and
// maximum), duel defence, and the sleep and relax values.  The catalogue
// keeps what the hero owns, what level scripts put on sale, and what each
// owned item actually changed on the hero, so that taking it away gives
// back exactly that.

#include "game/catalogues/Catalogues.h"
#include "game_framework/logic/ActionDispatcher.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vanto::quobel_game::vor_lane {

struct GoodsDataProp {
    struct SkillChange {
        float value = 0.0f;
        float max_value = 0.0f;
    };
    std::string name;
    float price = 100.0f;
    bool enabled = true;
    std::map<std::string, SkillChange> improved_skills;
    std::map<std::string, float> defence;
    std::map<std::string, float> sleep;
    std::map<std::string, float> relax;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder;
    std::shared_ptr<quobel::QuobelPropertyHolder> improved_holder;
    std::shared_ptr<quobel::QuobelPropertyHolder> sleep_holder;
    std::shared_ptr<quobel::QuobelPropertyHolder> relax_holder;
    // The holders of the skill nodes whose values follow the property tree.
    std::vector<std::shared_ptr<quobel::QuobelPropertyHolder>> improved_bindings;
    std::vector<std::shared_ptr<quobel::QuobelPropertyHolder>> sleep_bindings;
    std::vector<std::shared_ptr<quobel::QuobelPropertyHolder>> relax_bindings;
};

class GoodsSceneObject : public GroupedCatalogue<GoodsDataProp>, public OwnedItemsCatalogue {
public:
    // 1: the goods put on sale; 2: the changes each owned item made.
    static constexpr std::uint32_t version = 2;
    using Changes = std::map<std::string, GoodsDataProp::SkillChange>;

    GoodsSceneObject() : GroupedCatalogue(kept_catalogue_keys<GoodsSceneObject>("goods", "groups", "goods")) {}
    GoodsSceneObject(const GoodsSceneObject& other);
    ~GoodsSceneObject() override;

    void write(vanto::io::OStream& stream) const override;
    // Versions 0 to 2; the first failure stops the reader.
    void read(vanto::io::IStream& stream) override;
    void activate() override;
    void deactivate() override;

    const GoodsDataProp* find_goods(const std::string& group, const std::string& name) const
    {
        return find_item(group, name);
    }
    // Gives the item to the scene's hero (improving his skills) once.
    void add_item(const std::string& group, const std::string& name);
    // Takes an owned item away, with the changes it made.
    void remove_item(const std::string& group, const std::string& name);
    using OwnedItemsCatalogue::has_items;
    // True as soon as `needed` of the names are owned (0: all of them); a
    // name listed twice counts twice.
    bool has_items(const std::vector<std::string>& names, const std::string& group, std::uint32_t needed) const;
    void set_enabled(const std::string& group, const std::string& name, bool enabled);
    bool is_enabled(const std::string& group, const std::string& name) const;

    float morale_bonus() const { return morale_bonus_; }
    const std::map<std::string, std::set<std::string>>& owned() const { return owned_; }
    // What the owned item changed on the hero; null when nothing is recorded
    // (a block saved before the changes were kept: the full bonus counts).
    const Changes* applied(const std::string& group, const std::string& name) const;

protected:
    // The handler of a group's "goods" list: the group's records made anew.
    void on_goods_changed(const std::string& list, const std::weak_ptr<GroupData>& group)
    {
        on_items_changed(list, group);
    }
    void on_item_list_changed(const std::string& list, const std::weak_ptr<GroupData>& group) override
    {
        on_goods_changed(list, group);
    }
    void bind_record(const std::shared_ptr<GoodsDataProp>& record) override;
    void bind_settings() override;
    // The updaters of an item's sub-lists, bound with the item's record: the
    // improved skills, the duel defence and the sleep and relax values.
    void on_improved_skills_changed(const std::string& list, const std::weak_ptr<GoodsDataProp>& record);
    void on_defence_changed(const std::string& list, const std::weak_ptr<GoodsDataProp>& record);
    void on_sleep_changed(const std::string& list, const std::weak_ptr<GoodsDataProp>& record);
    void on_relax_changed(const std::string& list, const std::weak_ptr<GoodsDataProp>& record);

private:
    void on_action(const logic::BaseAction& action);
    // One holder per listed skill under the node, its "value" in `values`.
    void bind_skill_values(const std::string& list, const std::string& node,
                           std::vector<std::shared_ptr<quobel::QuobelPropertyHolder>>& bindings,
                           std::map<std::string, float>& values);

    std::map<std::string, std::set<std::string>> enabled_;
    std::map<std::pair<std::string, std::string>, Changes> applied_;
    float morale_bonus_ = 0.0f;
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace vanto::quobel_game::vor_lane
