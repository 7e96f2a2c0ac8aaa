#pragma once

// The lists the property window offers, in design mode, for the keys that
// name something of the running game: the groups of each catalogue, the
// items of the group chosen in the same node, the hero's skills, and fixed
// lists of jobs, map characters, duel opponents, screens and kinds.
//
// The catalogue lists hold no pointer into the game: each refresh asks the
// running scene anew, so a scene that ends under them does no harm.

#include "game/base/DesignPickers.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vanto::quobel_game::vor_lane {

class Scene;

// How the design tools find the running scene: current_scene() unless a
// source is set (empty restores it).
using DesignSceneSource = std::function<std::shared_ptr<Scene>()>;
void set_design_scene_source(DesignSceneSource source);
std::shared_ptr<Scene> design_scene();

// A list rebuilt at every refresh from the running scene; empty without one.
class SceneListSelecter : public vanto::properties::StringListPropertyValueSelecter {
public:
    std::size_t count() override;
    // Empty past the last refresh's count.
    std::string item(std::size_t index) override;

protected:
    virtual void fill(Scene& scene, std::vector<std::string>& out) = 0;

private:
    std::vector<std::string> values_;
};

// The groups of one catalogue.
class CatalogueGroupsSelecter : public SceneListSelecter {
public:
    using Groups = std::function<const std::vector<std::string>*(Scene&)>;
    explicit CatalogueGroupsSelecter(Groups groups) : groups_(std::move(groups)) {}

protected:
    void fill(Scene& scene, std::vector<std::string>& out) override;

private:
    Groups groups_;
};

// The items of the group that a key of the owner's node names; the group is
// read at every refresh, so the list follows the group just chosen.
class CatalogueItemsSelecter : public SceneListSelecter {
public:
    using Items = std::function<void(Scene&, const std::string& group, std::vector<std::string>&)>;
    CatalogueItemsSelecter(std::string node_path, std::string group_property, std::string manager_id,
                           bool first_flag, bool second_flag, Items items);

    bool option1() const override { return first_flag_; }
    bool option2() const override { return second_flag_; }
    bool option3() const override { return second_flag_; }

    const std::string& node_path() const { return node_path_; }
    const std::string& group_property() const { return group_property_; }
    const std::string& manager_id() const { return manager_id_; }

protected:
    void fill(Scene& scene, std::vector<std::string>& out) override;

private:
    std::string node_path_;
    std::string group_property_;
    std::string manager_id_;
    bool first_flag_;
    bool second_flag_;
    Items items_;
};

class ClothingGroupsPVS : public CatalogueGroupsSelecter {
public:
    ClothingGroupsPVS();
};
class ClothingPVS : public CatalogueItemsSelecter {
public:
    ClothingPVS(std::string node_path, std::string group_property, std::string manager_id, bool first_flag,
                bool second_flag);
};
class FoodGroupsPVS : public CatalogueGroupsSelecter {
public:
    FoodGroupsPVS();
};
class FoodPVS : public CatalogueItemsSelecter {
public:
    FoodPVS(std::string node_path, std::string group_property, std::string manager_id);
};
class FurnitureGroupsPVS : public CatalogueGroupsSelecter {
public:
    FurnitureGroupsPVS();
};
class FurniturePVS : public CatalogueItemsSelecter {
public:
    FurniturePVS(std::string node_path, std::string group_property, std::string manager_id, bool first_flag,
                 bool second_flag);
};
class GoodsGroupsPVS : public CatalogueGroupsSelecter {
public:
    GoodsGroupsPVS();
};
class GoodsPVS : public CatalogueItemsSelecter {
public:
    GoodsPVS(std::string node_path, std::string group_property, std::string manager_id, bool first_flag,
             bool second_flag);
};
class PerformanceGroupsPVS : public CatalogueGroupsSelecter {
public:
    PerformanceGroupsPVS();
};
class PerformancePVS : public CatalogueItemsSelecter {
public:
    PerformancePVS(std::string node_path, std::string group_property, std::string manager_id, bool first_flag,
                   bool second_flag);
};
class PetGroupsPVS : public CatalogueGroupsSelecter {
public:
    PetGroupsPVS();
};
class PetPVS : public CatalogueItemsSelecter {
public:
    PetPVS(std::string node_path, std::string group_property, std::string manager_id, bool first_flag,
           bool second_flag);
};
class SkillCourseGroupsPVS : public CatalogueGroupsSelecter {
public:
    SkillCourseGroupsPVS();
};
class SkillCoursePVS : public CatalogueItemsSelecter {
public:
    SkillCoursePVS(std::string node_path, std::string group_property, std::string manager_id, bool first_flag,
                   bool second_flag);
};
class VehicleGroupsPVS : public CatalogueGroupsSelecter {
public:
    VehicleGroupsPVS();
};
class VehiclesPVS : public CatalogueItemsSelecter {
public:
    VehiclesPVS(std::string node_path, std::string group_property, std::string manager_id, bool first_flag,
                bool second_flag);
};

// "time_units", "magic_units", "morale", then the hero's skills in the order
// of his skill set.
class SkillsPropertyValueSelecter : public SceneListSelecter {
public:
    SkillsPropertyValueSelecter(bool first_flag, bool second_flag) : first_flag_(first_flag), second_flag_(second_flag)
    {
    }
    bool option1() const override { return first_flag_; }
    bool option2() const override { return second_flag_; }
    bool option3() const override { return second_flag_; }

protected:
    void fill(Scene& scene, std::vector<std::string>& out) override;

private:
    bool first_flag_;
    bool second_flag_;
};

SelecterRef make_clothing_groups_selecter();
SelecterRef make_food_groups_selecter();
SelecterRef make_furniture_groups_selecter();
SelecterRef make_goods_groups_selecter();
SelecterRef make_performance_groups_selecter();
SelecterRef make_pet_groups_selecter();
SelecterRef make_skill_course_groups_selecter();
SelecterRef make_spell_groups_selecter();
SelecterRef make_vehicle_groups_selecter();

SelecterRef make_clothing_selecter(const std::string& node_path, const std::string& group_property,
                                   const std::string& manager_id, bool first_flag, bool second_flag);
SelecterRef make_furniture_selecter(const std::string& node_path, const std::string& group_property,
                                    const std::string& manager_id, bool first_flag, bool second_flag);
SelecterRef make_goods_selecter(const std::string& node_path, const std::string& group_property,
                                const std::string& manager_id, bool first_flag, bool second_flag);
SelecterRef make_performance_selecter(const std::string& node_path, const std::string& group_property,
                                      const std::string& manager_id, bool first_flag, bool second_flag);
SelecterRef make_pet_selecter(const std::string& node_path, const std::string& group_property,
                              const std::string& manager_id, bool first_flag, bool second_flag);
SelecterRef make_skill_course_selecter(const std::string& node_path, const std::string& group_property,
                                       const std::string& manager_id, bool first_flag, bool second_flag);
SelecterRef make_vehicle_selecter(const std::string& node_path, const std::string& group_property,
                                  const std::string& manager_id, bool first_flag, bool second_flag);
SelecterRef make_food_selecter(const std::string& node_path, const std::string& group_property,
                               const std::string& manager_id);
SelecterRef make_spell_selecter(const std::string& node_path, const std::string& group_property,
                                const std::string& manager_id);
// The spells of one group, fixed when made; read at every refresh.
SelecterRef make_spells_by_group_selecter(const std::string& group);
SelecterRef make_skills_selecter(bool first_flag, bool second_flag);

// Fixed lists: those that read the game take their snapshot now and are
// empty while no game runs.
SelecterRef make_jobs_selecter();
SelecterRef make_map_characters_selecter();
SelecterRef make_duel_opponents_selecter();
SelecterRef make_special_duel_opponents_selecter();
SelecterRef make_condition_kinds_selecter();
SelecterRef make_screen_names_selecter();
SelecterRef make_building_screen_selecter();
SelecterRef make_task_kinds_selecter();

// The screens a script can open: "tasks; use_spell; stat; task_progress".
const std::vector<std::string>& screen_names();

// Registers every list above, and the map pickers and the way-point editor,
// under their kinds in the table of design-mode pickers.
void install_design_pickers();

} // namespace vanto::quobel_game::vor_lane
