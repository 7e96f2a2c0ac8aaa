#pragma once

// The theatre's performances, by group (a group per theatre building): what
// a view costs and gives, the views of each performance today and the
// programme of the day, drawn by weight once per day.

#include "game/catalogues/Catalogues.h"
#include "game_framework/logic/ActionDispatcher.h"

namespace vanto::quobel_game::vor_lane {

struct PerformanceDataProp {
    std::string name;
    // The programme takes up to three performances of each sub-group.
    std::string sub_group;
    float probability = 1.0f;
    float price = 100.0f;
    float time = 5.0f;
    float morale = 5.0f;
    float magic_units = 0.0f;
    float needs_k = 0.25f;
    std::uint32_t learn_spell_views_count = 5;
    std::string spell_group;
    std::string spell_name;
    std::uint32_t skill_views_count = 3;
    std::string skill_name;
    std::uint32_t skill_value = 1;
    std::shared_ptr<quobel::QuobelPropertyHolder> holder;
};

class PerformancesSceneObject : public GroupedCatalogue<PerformanceDataProp> {
public:
    static constexpr std::uint32_t version = 0;
    // Most performances drawn from one sub-group.
    static constexpr int draws_per_sub_group = 3;
    using PerformanceDataProp = vor_lane::PerformanceDataProp;

    PerformancesSceneObject()
        : GroupedCatalogue(kept_catalogue_keys<PerformancesSceneObject>("performances", "performances", "performances"))
    {
    }
    PerformancesSceneObject(const PerformancesSceneObject& other);
    ~PerformancesSceneObject() override;

    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;
    void activate() override;
    void deactivate() override;

    // Views today; 0 (and nothing inserted) when none.
    std::uint32_t view_count(const std::string& group, const std::string& name) const;
    // The group's programme of the day, drawn at the first request of the
    // day (an empty one is drawn again).
    const std::vector<std::string>& todays_programme(const std::string& group);

    // "new_day" clears the day's views and programmes; "performance_viewed"
    // counts a view.
    void on_action(const logic::BaseAction& action);

    GroupCounts views;
    std::map<std::string, std::vector<std::string>> programme;

protected:
    // The handler of a group's "performances" list: the group's records made anew.
    void on_performances_changed(const std::string& list, const std::weak_ptr<GroupData>& group)
    {
        on_items_changed(list, group);
    }
    void on_item_list_changed(const std::string& list, const std::weak_ptr<GroupData>& group) override
    {
        on_performances_changed(list, group);
    }
    void bind_record(const std::shared_ptr<PerformanceDataProp>& record) override;

private:
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
};

// c = total x 100 rounded half away from zero, in the int range (0 for not
// a number): the modulus of the programme's draw.
int programme_draw_modulus(float total);

} // namespace vanto::quobel_game::vor_lane
